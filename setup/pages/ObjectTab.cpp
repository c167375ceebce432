/*
 * Lays out the object page's controls and turns their events into calls on the selection state,
 * the scene document, the viewer and the page links. Commands arrive at handleEvent, from a
 * control or through runCommand, and most end with an update of the selection state and a viewer
 * redraw. The way back runs through fillSelectionMenu, which lists the objects, and
 * enableForSelection, which sets marks, boxes and the set label. Objects and popup items are
 * matched by name, so the menu has to be filled before it can be marked.
 */
#include "setup/pages/ObjectTab.h"

#include "kt/draw/ktColor.h"
#include "kt/draw/ktDevice.h"
#include "kt/draw/ktDrawingItem.h"
#include "kt/geometry/ktRect.h"
#include "scene/member/MappedObject.h"
#include "scene/member/ObjectPlacement.h"
#include "scene/member/SceneInterface.h"
#include "scene/ports/ApplicationPort.h"
#include "scene/project/QuendSceneManager.h"
#include "setup/pages/PageLinks.h"
#include "setup/pages/QuendPrefsDialog.h"
#include "setup/selection/SelectionState.h"
#include "setup/strings/UIStrings.h"
#include "setup/viewer/ViewerController.h"

#include <cstdio>
#include <cstring>

namespace qx {

namespace {

// Standard interface colours of the grooved divider and the frame's shadow line.
constexpr int32_t kMidGrey = 7;
constexpr int32_t kWhite = 9;

// The opening in the frame's top edge, from the page's left, with its ticks.
constexpr int32_t kOpeningLeft = 47;
constexpr int32_t kOpeningRight = 71;
constexpr int32_t kTickHeight = 4;

// Controls are given by position and size while ktRect takes edges: box(7, 27, 100, 17) spans 7 to
// 107 across and 27 to 44 down.
ktRect box(int32_t left, int32_t top, int32_t width, int32_t height) {
    return ktRect(left, top, left + width, top + height);
}

// An id without a string gives an empty text, so the menus and labels here are not handed null.
const char* text(int32_t id) {
    const char* t = uiString(id);
    return t != nullptr ? t : "";
}

// Used after the commands that replace or empty the scene; without a viewer controller there are
// no buttons to bring in line.
void syncViewerButtons() {
    if (ViewerController* controller = currentViewerController()) {
        controller->syncToolButtons();
        controller->syncModeButtons();
    }
}

} // namespace

void ObjectTab::fillObjectMenu(ktMenu& menu) {
    menu.appendItem(text(143), kCreateVectorShape);
    menu.appendItem(text(144), kCreateLayerCycle);
    menu.appendSeparator();
    menu.appendItem(text(146), kImportModel);
    menu.appendItem(text(147), kExportModel);
}

ObjectTab::ObjectTab(const ktRect& rect, ktWindow* parent, PageLinks* links) : QuendTabBase(rect, parent) {
    if (links != nullptr) links_ = links;
    create();
    objectMenu_ = std::make_unique<ktMenu>(box(7, 27, 100, 17), this, kObjectMenu, false, false, false);
    fillObjectMenu(*objectMenu_);
    objectMenu_->selectIndex(0);
    objectMenu_->setLabel(text(142), true);
    userPrefsButton_ = std::make_unique<ktButton>(box(7, 57, 100, 17), this, "User Prefs", kUserPrefs, false);
    clearObjectsButton_ = std::make_unique<ktButton>(box(7, 80, 100, 17), this, "Clear Objects", kClearObjects, false);
    clearSceneButton_ = std::make_unique<ktButton>(box(7, 103, 100, 17), this, "Clear Scene", kClearScene, false);
    resetButton_ = std::make_unique<ktButton>(box(139, 80, 50, 17), this, "Reset", kReset, false);
    moveToCenterButton_ =
        std::make_unique<ktButton>(box(199, 80, 90, 17), this, "Move To Center", kMoveToCenter, false);
    deleteButton_ = std::make_unique<ktButton>(box(139, 103, 50, 17), this, "Delete", kDelete, false);
    duplicateButton_ = std::make_unique<ktButton>(box(199, 103, 90, 17), this, "Duplicate", kDuplicate, false);

    selectionPopup_ = std::make_unique<ktMenu>(box(130, 33, 125, 17), this, kSelectionPopup, false, false, false);
    // A virtual call made in a constructor runs this class's version, even when a subclass
    // overrides it.
    fillSelectionMenu();

    setPopup_ = std::make_unique<ktMenu>(box(256, 33, 36, 17), this, kSetPopup, false, false, false);
    // Set 0 is offered too: the groups run from 0 to the highest set number.
    const int32_t highest = transformSetLimit() - 1;
    // With a limit of 4 the items are "Set 0" to "Set 3" with values 1 to 4. The value is the set
    // plus one, which handleEvent takes off again, and the position equals the set number, which
    // showCurrentSet relies on.
    for (int32_t n = 0; n <= highest; ++n) {
        char item[32];
        std::snprintf(item, sizeof item, "Set %d", n);
        setPopup_->appendItem(item, n + 1);
    }
    setPopup_->selectIndex(0);
    setPopup_->setLabel("0", true);

    makeInvisibleBox_ =
        std::make_unique<ktCheckbox>(box(140, 53, 112, 20), this, text(157), kMakeInvisible, true, false);
    objectAxesBox_ = std::make_unique<ktCheckbox>(box(140, 10, 142, 17), this, text(158), kObjectAxes, true, false);
    // Two one-pixel columns side by side, grey at 121 and white at 122, give the divider its
    // grooved look.
    addFill(box(121, 9, 1, 122), this, ktColor(kMidGrey));
    addFill(box(122, 9, 1, 122), this, ktColor(kWhite));
}

ObjectTab::ObjectTab(ktWindow* parent, PageLinks* links)
    : ObjectTab(box(kLeft, kTop, kWidth, kHeight), parent, links) {}

ObjectTab::~ObjectTab() = default;

// Rebuilds the whole popup: the fixed items, then one per object with values counting from 1. The
// loop does not change index itself; objectEntry moves it on and ends the walk by returning false.
// Without a selection state only the fixed items remain.
void ObjectTab::fillSelectionMenu() {
    ktMenu& menu = *selectionPopup_;
    menu.removeAll();
    menu.appendItem("None Selected", kNoneSelected);
    menu.appendItem("Select All", kSelectAll);
    menu.appendItem("Select Invisible", kSelectInvisible);
    menu.appendSeparator();
    if (SelectionState* state = selection()) {
        char name[SceneInterface::kNameBufferSize];
        int32_t index = 0;
        int32_t value = 1;
        while (state->objectEntry(index, name, nullptr, nullptr)) menu.appendItem(name, value++);
    }
    menu.selectIndex(0);
}

// Looks each object up by name, so one the menu does not hold yet is passed over until the menu is
// refilled. The popup then shows the first selected object, and falls back to item 0, "None
// Selected", when there is no state, no selection or no item of that name.
void ObjectTab::syncSelectionPopup() {
    ktMenu& menu = *selectionPopup_;
    SelectionState* state = selection();
    if (state != nullptr) {
        char name[SceneInterface::kNameBufferSize];
        bool selected = false, enabled = true;
        int32_t index = 0;
        while (state->objectEntry(index, name, &selected, &enabled)) {
            const int32_t item = menu.indexOfText(name);
            if (item >= 0) menu.setStyleAt(item, selected, !enabled, false);
        }
        char first[SceneInterface::kNameBufferSize];
        if (state->firstSelectedName(first)) {
            const int32_t item = menu.indexOfText(first);
            if (item >= 0) {
                menu.selectIndex(item);
                return;
            }
        }
    }
    menu.selectIndex(0);
}

// Set 2 selects the third item, since the popup was filled from set 0 up, and the label then reads
// just "2". Without a selection state the set counts as 0.
void ObjectTab::showCurrentSet() {
    SelectionState* state = selection();
    const int32_t set = state != nullptr ? state->currentSet() : 0;
    // An object can sit in a group numbered beyond the sets this host offers (a project made elsewhere): the popup
    // then keeps its item and only its text tells the number.
    if (set >= 0 && set < setPopup_->itemCount()) setPopup_->selectIndex(set);
    char shown[16];
    std::snprintf(shown, sizeof shown, "%d", set);
    setPopup_->setLabel(shown, true);
}

// Without a current object the five object controls are disabled and only the popup is refreshed;
// the boxes' marks and the set label stay as they were, having no object to describe.
void ObjectTab::enableForSelection() {
    SelectionState* state = selection();
    const bool current = state != nullptr && state->currentObject() != nullptr;
    ktControl* controls[] = {makeInvisibleBox_.get(), duplicateButton_.get(), moveToCenterButton_.get(),
                             deleteButton_.get(), resetButton_.get()};
    for (ktControl* c : controls) {
        if (current)
            c->enable();
        else
            c->disable();
    }
    syncSelectionPopup();
    if (!current) return;
    syncCheckBoxes();
    showCurrentSet();
}

// "Make Invisible" is the reverse of the object's enabled flag: cleared first, then checked only
// for a current object that is disabled. The axes box follows the set-up viewer's mode and is
// unchecked when there is no viewer.
void ObjectTab::syncCheckBoxes() {
    makeInvisibleBox_->uncheck();
    SelectionState* state = selection();
    SceneMember* current = state != nullptr ? state->currentObject() : nullptr;
    // The cast is unchecked and relies on the current object being a MappedObject.
    if (current != nullptr && !static_cast<MappedObject*>(current)->isEnabled()) makeInvisibleBox_->check();
    ViewerPort* viewer = currentApplication().setupViewer();
    if (viewer != nullptr && viewer->objectAxisMode())
        objectAxesBox_->check();
    else
        objectAxesBox_->uncheck();
}

bool ObjectTab::objectAxesChecked() {
    return objectAxesBox_->isChecked();
}

// Both Illustrator commands record undo and differ only in the second flag, which asks for a
// layer-cycling object. An unknown value creates nothing.
void ObjectTab::createFromMenu(ktEvent& e) {
    PageLinks& links = *links_;
    switch (e.value) {
    case kCreateVectorShape:
        links.openIllustratorFile(true, false);
        break;
    case kCreateLayerCycle:
        links.openIllustratorFile(true, true);
        break;
    case kCreateText:
        links.createTextObject();
        break;
    case kImportModel:
        links.importModel();
        break;
    case kExportModel:
        links.exportModel();
        break;
    default:
        break;
    }
}

// Goes through the virtual handleEvent, so a subclass's handling applies here too. For example,
// kSelectionPopup with kNoneSelected deselects everything. Only the menu and the two popups read
// value; for the two check boxes the handler looks at the box itself.
void ObjectTab::runCommand(int32_t id, int32_t value, bool shift) {
    ktEvent e(this);
    e.id = id;
    e.value = value;
    e.shift = shift;
    (void)handleEvent(e); // a command no handler takes changes nothing
}

void ObjectTab::redrawMainWindow() {
    if (ktWindow* top = topWindow()) {
        top->invalidate();
        top->update();
    }
}

// Returns false for a command it handled and true for an unknown id, which also skips the update
// and the redraw. State and document may each be null: the commands that need the missing one then
// change nothing, while the others still work.
bool ObjectTab::handleEvent(ktEvent& e) {
    SelectionState* state = selection();
    PageLinks& links = *links_;
    QuendSceneManager* document = currentApplication().document();
    // Most commands end with the selection state brought up to date and a viewer redraw.
    bool update = true;
    switch (e.id) {
    case kUserPrefs:
        // The dialog is modal, so the redraw of the main window waits until it has closed.
        showPreferencesDialog(links);
        redrawMainWindow();
        break;
    case kClearScene:
        // With no path it falls back to the default scene and answers 0.
        if (document != nullptr) (void)document->newScene(nullptr, true);
        syncViewerButtons();
        break;
    case kClearObjects:
        if (document != nullptr) document->clearObjects();
        syncViewerButtons();
        redrawMainWindow();
        break;
    case kReset:
        if (state != nullptr) state->resetTransform();
        update = false;
        break;
    case kDuplicate:
        if (state != nullptr) state->duplicateSelected();
        // The scene's names have changed, so the popup is rebuilt before update() below leads to
        // marking items by name; the other way round, a new object would have no item to mark.
        fillSelectionMenu();
        break;
    case kMoveToCenter:
        if (state != nullptr) state->moveToCenter(false);
        update = false;
        break;
    case kDelete:
        if (state != nullptr) state->deleteSelected();
        fillSelectionMenu();
        break;
    case kObjectMenu:
        createFromMenu(e);
        redrawMainWindow();
        break;
    case kSelectionPopup:
        if (state == nullptr) break;
        if (e.value == kNoneSelected) {
            state->deselectAll();
        } else if (e.value == kSelectAll) {
            state->selectAll(true);
        } else if (e.value == kSelectInvisible) {
            state->selectAll(false);
        } else {
            // An object's item carries only a running number, so the value is turned back into the
            // item's text and the object is found by that name.
            char name[ktMenu::kTextEntrySize];
            // The name came from the menu just now; a member gone since selects nothing.
            if (selectionPopup_->textOfValue(e.value, name)) (void)state->selectByIndex(name, e.shift);
        }
        break;
    case kSetPopup:
        // Choosing "Set 2" sends 3, which becomes set 2 here. The label is then read back from the
        // selection state, so it tells the set in force and not merely the one picked.
        if (state != nullptr) state->assignToSet(e.value - 1, nullptr, true);
        showCurrentSet();
        break;
    case kMakeInvisible:
        if (state != nullptr) state->setInvisible(makeInvisibleBox_->isChecked());
        // The popup's marks include the disabled state, and this command skips update(), so they
        // are refreshed directly.
        syncSelectionPopup();
        update = false;
        break;
    case kObjectAxes:
        if (ViewerPort* viewer = currentApplication().currentViewer())
            viewer->setObjectAxisMode(objectAxesBox_->isChecked());
        update = false;
        break;
    default:
        return true;
    }
    // Reset, Move To Center and the two check boxes have cleared the flag and go straight to the
    // viewer redraw.
    if (update && state != nullptr) state->update();
    links.requestViewerRedraw();
    return false;
}

bool ObjectTab::draw(ktEvent&) {
    ktPaintDevice device(this);
    if (!device.hdc()) return false;
    fillBackground(device);
    ktRect r;
    clientRect(r);
    // In a client area of 304 by 137 the frame runs from 0, 3 to 302, 135, open at the top between
    // x 47 and 71.
    const int32_t left = r.left(), top = r.top() + 3, right = r.right() - 2, bottom = r.bottom() - 2;
    // The frame in the device's pen, its top edge open where a title would sit, with ticks at the opening's ends.
    device.moveTo(left + kOpeningLeft, top - kTickHeight);
    device.lineTo(left + kOpeningLeft, top);
    device.lineTo(left, top);
    device.lineTo(left, bottom);
    device.lineTo(right, bottom);
    device.lineTo(right, top);
    device.lineTo(left + kOpeningRight, top);
    // A GDI line leaves out its end point, so this tick aims one pixel further up to come out as
    // high as the first, which began on its topmost pixel.
    device.lineTo(left + kOpeningRight, top - kTickHeight - 1);
    // The shadow line inside the frame's right and bottom edges.
    ktColor grey(kMidGrey);
    ktPen pen(1, &grey);
    pen.selectInto(&device);
    // In the same 304 by 137 area this line runs down x 303 and back along y 136, one pixel beyond
    // the frame's 302 and 135.
    device.moveTo(r.right() - 1, r.top() + 4);
    device.lineTo(r.right() - 1, r.bottom() - 1);
    device.lineTo(r.left() + 1, r.bottom() - 1);
    return false;
}

} // namespace qx
