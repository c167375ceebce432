/*
 * Shows the name and source file of the selected object and runs the commands on it: statistics,
 * reload, replace and rename. showObject fills the texts and calls enableControls, which picks the
 * usable and visible controls by the class of the current object and of its face. onCommand sends
 * each button or finished name to its handler and then asks the viewer to redraw. The selection
 * state comes from services() at each use and may be null, which the methods here test before
 * using it.
 */
#include "setup/subpanels/ObjectStatsPanel.h"

#include "kt/controls/ktButton.h"
#include "kt/controls/ktEditField.h"
#include "kt/draw/ktColor.h"
#include "kt/window/ModalLoop.h"
#include "scene/doc/SceneX.h"
#include "scene/doc/UndoHistory.h"
#include "scene/math/Transform.h"
#include "scene/member/SceneCopy.h"
#include "scene/member/SceneMember.h"
#include "scene/profile/Profile.h"
#include "setup/names/UserNames.h"
#include "setup/selection/SelectionPages.h"
#include "setup/selection/SelectionState.h"
#include "setup/subpanels/ObjectPanelServices.h"
#include "setup/subpanels/QuendStatsWindow.h"
#include "setup/viewer/ViewerController.h"
#include "shapes/object/ObjectX.h"

#include <cstring>
#include <string>

namespace qx {

namespace {

constexpr const char* kNoSelection = "You must have a selection";
constexpr const char* kCannotReloadModel = "Unable to reload the selected object(s).";
constexpr const char* kCannotReloadArt =
    "You can only \"Reload\" object(s) that have been created with the \"Load By Layers\" option turned on.";
constexpr const char* kReplaceOneOnly = "You can only replace a single object at a time.";
constexpr const char* kReplaceNothing = "Select an object to be replaced.";
constexpr const char* kReplaceWrongKind = "Selected type of object cannot be replaced.";
constexpr const char* kNameTaken = "That name already exists. Please choose another.";
constexpr const char* kNameReserved =
    "Names may not be empty, begin with \"|\" or end with \"\\\". Please choose another.";

// Matches the exact class name, and null matches nothing; the casts to ObjectX below rely on it.
bool isClass(const SceneMember* member, const char* name) {
    return member != nullptr && std::strcmp(member->className(), name) == 0;
}

void showEnabled(ktButton* button, bool enabled) {
    if (enabled)
        button->enable();
    else
        button->disable();
}

void showVisible(ktWindow* window, bool visible) {
    if (visible)
        window->show();
    else
        window->hide();
}

void requestViewerRedraw() {
    if (ViewerController* controller = currentViewerController()) controller->requestRedraw();
}

} // namespace

ObjectStatsPanel::ObjectStatsPanel(ktWindow* parent, ObjectPanelServices* services)
    : ObjectStatsPanel(ktRect(kLeft, kTop, kLeft + kWidth, kTop + kHeight), parent, services) {}

ObjectStatsPanel::ObjectStatsPanel(const ktRect& rect, ktWindow* parent, ObjectPanelServices* services)
    : ObjectSubPanel(rect, parent, services) {
    create();
    nameField_ = std::make_unique<ktEditField>(ktRect(10, 1, 153, 19), this, kNameField, false, false, false, false, 0);
    statsButton_ = std::make_unique<ktButton>(ktRect(10, 25, 53, 42), this, "Stats", kStatsButton, false);
    reloadButton_ = std::make_unique<ktButton>(ktRect(57, 25, 105, 42), this, "Reload", kReloadButton, false);
    replaceButton_ = std::make_unique<ktButton>(ktRect(108, 25, 156, 42), this, "Replace", kReplaceButton, false);
    fileLabel_ = addCaption(ktRect(10, 43, 34, 59), this, "File:", 0, 2, nullptr, false);
    const ktColor white(9);
    fileNameCaption_ = addCaption(ktRect(44, 42, 154, 58), this, "", 0, 2, &white, true);
    fileRule_ = addFill(ktRect(44, 59, 159, 60), this, ktColor(6));
    statsButton_->disable();
    reloadButton_->disable();
    replaceButton_->disable();
}

ObjectStatsPanel::~ObjectStatsPanel() {
    nameField_.reset();
    statsButton_.reset();
    reloadButton_.reset();
    replaceButton_.reset();
}

// The object only tells whether something is selected; name and file are read from the selection
// state, not from it.
void ObjectStatsPanel::showObject(SceneMember* object) {
    if (object == nullptr) {
        fileNameCaption_->setText("");
        setFieldText(nameField_.get(), "");
        enableControls(false);
        return;
    }
    char name[SceneInterface::kNameBufferSize];
    char file[SceneInterface::kNameBufferSize];
    // Also covers the case without a selection state, where neither call is made and both texts
    // must still be valid strings.
    name[0] = file[0] = '\0';
    if (SelectionState* selection = services().selection()) {
        (void)selection->firstSelectedName(name); // with nothing selected the name stays empty, as it was set
        (void)selection->sourceFileName(file);    // with nothing selected the name stays empty, as it was set
    }
    setFieldText(nameField_.get(), name);
    fileNameCaption_->setText(file);
    enableControls(true);
}

void ObjectStatsPanel::loadFromProfile(Profile*) {}

void ObjectStatsPanel::enableControls(bool on) {
    SceneMember* current = currentObject();
    Profile* face = isClass(current, "ObjectX") ? static_cast<ObjectX*>(current)->face() : nullptr;
    // Turning off touches the three buttons only; what is shown or hidden stays as it was.
    if (!on) {
        statsButton_->disable();
        reloadButton_->disable();
        replaceButton_->disable();
        return;
    }
    statsButton_->enable();
    showEnabled(reloadButton_.get(), current != nullptr);
    showEnabled(replaceButton_.get(), current != nullptr);
    // For a hidden panel only the enabling above is done; its children's visibility waits for a
    // call while it is shown.
    if (isHidden()) return;
    const bool text = face != nullptr && std::strcmp(face->className(), "ProfileT") == 0;
    showVisible(fileNameCaption_, !text);
    showVisible(fileRule_, !text);
    showVisible(fileLabel_, !text);
    // True for an ObjectX whose face is not a ProfileT, and for an ObjectP; a text face, another
    // class or no object hides both buttons.
    const bool fileButtons = (face != nullptr && !text) || (face == nullptr && isClass(current, "ObjectP"));
    showVisible(reloadButton_.get(), fileButtons);
    showVisible(replaceButton_.get(), fileButtons);
}

// Every command that passes the busy test ends in a redraw, even one that was refused or has an id
// unknown here.
bool ObjectStatsPanel::onCommand(ktEvent& e) {
    if (isBusy()) return false;
    switch (e.id) {
    case kStatsButton:
        openStats();
        break;
    case kReloadButton:
        reload();
        break;
    case kReplaceButton:
        replace();
        break;
    case kNameField:
        if (e.value == 1) rename();
        break;
    default:
        break;
    }
    requestViewerRedraw();
    return false;
}

void ObjectStatsPanel::openStats() {
    SelectionState* selection = services().selection();
    // Only the success of the query counts; the transform itself is not used.
    Transform transform;
    if (selection == nullptr || !selection->currentTransform(transform)) {
        (void)showAlert(this, kNoSelection, "Cancel", nullptr, nullptr, 0); // one button: nothing to choose
    } else {
        auto window = std::make_unique<QuendStatsWindow>(ktRect(0, 0, kStatsWidth, kStatsHeight), "Object Stats",
                                                         givenServices());
        // A window that found no object made no native window and has nothing to wait for.
        if (window->handle() != nullptr) (void)runModal(window->handle());
    }
    // Runs after either branch; by then the stats window has left its scope and is destroyed.
    services().redrawSetupWindow();
}

// 0 ends without a word; any other code brings one message, worded by the class of the current
// object.
void ObjectStatsPanel::reload() {
    if (services().reloadObjects() == 0) return;
    showMessageBox(isClass(currentObject(), "ObjectP") ? kCannotReloadModel : kCannotReloadArt);
}

void ObjectStatsPanel::replace() {
    SceneMember* current = currentObject();
    // Starts as the wrong kind, so a class with no file command gets that message without a call
    // to the services.
    int32_t code = kCodeWrongKind;
    if (isClass(current, "ObjectX"))
        code = services().replaceIllustratorFile();
    else if (isClass(current, "ObjectP"))
        code = services().replaceModelFile();
    switch (code) {
    case kCodeManySelected:
        showMessageBox(kReplaceOneOnly);
        break;
    case kCodeNoCurrentObject:
        showMessageBox(kReplaceNothing);
        break;
    case kCodeWrongKind:
        showMessageBox(kReplaceWrongKind);
        break;
    // 0 and the codes of a cancelled or failed file choice end here without a message.
    default:
        break;
    }
}

void ObjectStatsPanel::rename() {
    SelectionState* selection = services().selection();
    SceneMember* first = selection != nullptr ? selection->firstSelected() : nullptr;
    SceneX* scene = selection != nullptr ? selection->scene() : nullptr;
    if (first == nullptr || scene == nullptr) return;
    // The whole text: a long name the user did not change reads back equal and is left alone.
    const std::string typed = fieldText(nameField_.get());
    // Copied because it is needed after this: for the comparison, for the undo record and to put
    // back after a refusal.
    const std::string old = first->name();
    // sceneHasName is given no object to leave out, so an unchanged name has to end here or it
    // would be reported as taken.
    if (typed == old) return;
    const char* refusal = nullptr;
    if (typed.empty() || !isAllowedUserName(typed.c_str()))
        refusal = kNameReserved;
    else if (sceneHasName(*scene, typed.c_str()))
        refusal = kNameTaken;
    if (refusal != nullptr) {
        refuse(kNameField, typed, refusal);
        selection->update();
        setFieldText(nameField_.get(), old);
        // The field holds the old name again: the next refusal is a new one.
        accept(kNameField);
        return;
    }
    // Recorded before the object changes, with both names.
    saveUndoRename(*scene, old.c_str(), typed.c_str());
    first->rename(typed.c_str());
    // Filled after the rename, when the object already bears its new name.
    selection->pages().objectTabFillSelectionMenu();
    selection->update();
}

} // namespace qx
