/*
 * Builds the panel's viewer, menus and picture buttons and turns their commands into work on the
 * scene, the selection and the Set-Up window's pages. A child's command reaches onCommand by id,
 * is carried out or passed on there, and often ends in a redraw request to viewer_. The views, set
 * and light popups occupy one spot, so showPopup swaps them and shownPopup_ remembers which is up.
 * currentSet_ follows the set popup through selectSet, and refresh brings both in line with the
 * viewer's set number.
 */
#include "setup/window/EffectControlsPanel.h"

#include "host/Application.h"
#include "host/ApplicationServices.h"
#include "kt/controls/ktButton.h"
#include "kt/controls/ktMenu.h"
#include "kt/controls/ktPictureButton.h"
#include "kt/draw/ktDevice.h"
#include "kt/draw/ktDrawingItem.h"
#include "scene/doc/SceneX.h"
#include "scene/member/TransformNode.h"
#include "scene/ports/ApplicationPort.h"
#include "scene/ports/RenderViewPort.h"
#include "scene/project/QuendSceneManager.h"
#include "setup/selection/SelectionState.h"
#include "setup/strings/UIStrings.h"
#include "setup/viewer/Manipulator.h"
#include "setup/viewer/ViewerController.h"
#include "setup/viewer/ViewerParts.h"
#include "setup/viewer/ViewerToolPalette.h"
#include "setup/window/SetupCommands.h"
#include "setup/window/SetupMainWindow.h"

#include <cstdio>

namespace qx {

namespace {

// ktRect takes edges, not sizes: box(9, 4, 300, 200) becomes ktRect(9, 4, 309, 204).
ktRect box(int32_t left, int32_t top, int32_t width, int32_t height) {
    return ktRect(left, top, left + width, top + height);
}

constexpr int32_t kLightGrey = 8;

// Gives null both without a document and when the document has no scene, so callers test the
// result before using it.
SceneX* documentScene() {
    QuendSceneManager* doc = currentApplication().document();
    return doc != nullptr ? doc->scene() : nullptr;
}

// A null group slot is skipped, so the loop may run over gaps in the group list.
void recenterAllGroupPivots(SceneX& scene) {
    for (int32_t i = 0; i < scene.groupCount(); ++i)
        if (Group* group = scene.group(i)) (void)group->recenterPivot(false); // a group without members keeps its pivot
}

// One row of the picture button table; a disabled picture of 0 means the button is given none.
struct PictureSpec {
    int32_t id;
    ktRect rect;
    int32_t normal, pressed, disabled;
};

} // namespace

// Each child must land in the slot its id gives, because menu() and pictureButton() find it by
// subtracting the first id of its range. A new menu or button therefore needs its id, its slot and
// the range check there to change together.
EffectControlsPanel::EffectControlsPanel(const ktRect& rect, ktWindow* parent, SetupMainWindow* setupWindow,
                                         int32_t setCount, const ViewerPorts& viewer, const SetupCommands* commands)
    : QuendPaneBase(rect, parent), setupWindow_(setupWindow), commands_(commands) {
    viewer_ = std::make_unique<ViewerController>(box(9, 4, 300, 200), box(8, 214, 303, 22), this, true, viewer);

    ktMenu* objectMenu = (menus_[0] = std::make_unique<ktMenu>(box(8, 240, 72, 17), this, kObjectMenu, false, false,
                                                               false))
                             .get();
    objectMenu->setLabel(uiString(142), false);
    objectMenu->appendItem(uiString(143), 11010);
    objectMenu->appendItem(uiString(144), 11011);
    objectMenu->appendSeparator();
    objectMenu->appendItem(uiString(146), 11013);
    objectMenu->appendItem(uiString(147), 11014);
    objectMenu->selectIndex(0);

    ktMenu* views =
        (menus_[1] = std::make_unique<ktMenu>(box(90, 240, 82, 17), this, kViewsMenu, false, false, false)).get();
    views->setLabel(uiString(45), false);

    // The item values are the set numbers themselves, with 0 for no set. kRecenterPivot (17)
    // shares this value space, so setCount has to stay below 17, or choosing set 17 would run the
    // pivot command.
    ktMenu* sets =
        (menus_[2] = std::make_unique<ktMenu>(box(90, 240, 82, 17), this, kSetPopup, false, false, false)).get();
    sets->appendItem("None selected", 0);
    for (int32_t k = 1; k <= setCount; ++k) {
        char text[32];
        std::snprintf(text, sizeof text, "Set %d", k);
        sets->appendItem(text, k);
    }
    sets->appendSeparator();
    sets->appendItem("Recenter Pivot", kRecenterPivot);
    sets->selectIndex(0);
    sets->setLabel("None selected", false);
    // This popup and the light popup have the same rectangle as the views menu, so both start
    // hidden.
    sets->hide();

    ktMenu* lights =
        (menus_[3] = std::make_unique<ktMenu>(box(90, 240, 82, 17), this, kLightPopup, false, false, false)).get();
    lights->appendItem("Light 1", 1);
    lights->appendItem("Light 2", 2);
    lights->appendItem("Light 3", 3);
    lights->selectIndex(0);
    lights->hide();

    // The rows follow the order of the button ids, since row i goes to buttons_[i] and is looked
    // up as id - kHelpButton.
    const PictureSpec pictures[] = {
        {kHelpButton, box(181, 240, 18, 16), 326, 325, 0},
        {kUpdateCameraButton, box(245, 240, 18, 16), 327, 328, 355},
        {kUpdateLightsButton, box(269, 240, 18, 16), 329, 330, 336},
        {kOpenSetUpButton, box(293, 240, 18, 16), 337, 338, 0},
    };
    for (size_t i = 0; i < 4; ++i) {
        const PictureSpec& p = pictures[i];
        buttons_[i] = std::make_unique<ktPictureButton>(p.rect, this, p.id, 0);
        buttons_[i]->setNormalPicture(p.normal);
        buttons_[i]->setPressedPicture(p.pressed);
        if (p.disabled != 0) buttons_[i]->setDisabledPicture(p.disabled);
    }
    addCaption(box(207, 240, 36, 16), this, "Update:", 1, 0, nullptr, false);

    // Has to name the one popup not hidden above; otherwise the first switch would hide the wrong
    // one and leave two overlapping.
    shownPopup_ = views;
    currentSet_ = 0;
}

// The children are freed while the panel they have as parent still exists, the viewer last.
// shownPopup_ points into menus_ and must not be used once they are gone.
EffectControlsPanel::~EffectControlsPanel() {
    for (auto& b : buttons_) b.reset();
    for (auto& m : menus_) m.reset();
    viewer_.reset();
}

// The ids are consecutive, so kSetPopup gives 12003 - 12001 = 2, the slot of the set popup. Ids
// outside the range give null.
ktMenu* EffectControlsPanel::menu(int32_t id) const {
    if (id < kObjectMenu || id > kLightPopup) return nullptr;
    return menus_[static_cast<size_t>(id - kObjectMenu)].get();
}

// Works as menu() does, from kHelpButton: 12008 - 12005 = 3 is the last slot.
ktPictureButton* EffectControlsPanel::pictureButton(int32_t id) const {
    if (id < kHelpButton || id > kOpenSetUpButton) return nullptr;
    return buttons_[static_cast<size_t>(id - kHelpButton)].get();
}

// ---- Modes

void EffectControlsPanel::showPopup(ktMenu* wanted, bool force) {
    // With force, a popup that is already up is hidden and shown again. The wanted menu must not
    // be null.
    if (wanted == shownPopup_ && !force) return;
    if (shownPopup_ != nullptr) shownPopup_->hide();
    shownPopup_ = wanted;
    wanted->show();
}

void EffectControlsPanel::showObjectMode(bool force) {
    showPopup(menu(kSetPopup), force);
}

void EffectControlsPanel::showLightMode(bool force) {
    showPopup(menu(kLightPopup), force);
}

void EffectControlsPanel::showCameraMode(bool force) {
    // Runs before showPopup, so the list is refreshed even when the views menu is already up and
    // showPopup returns early.
    refillViewsMenu();
    showPopup(menu(kViewsMenu), force);
}

void EffectControlsPanel::refillViewsMenu() {
    ktMenu* views = menu(kViewsMenu);
    if (commands_ != nullptr && commands_->fillViewsMenu) {
        commands_->fillViewsMenu(*views);
    }
    // Set after the filler has run, so the heading stays the same whatever the filler did to the
    // label. Without a filler the items are left as they are.
    views->setLabel(uiString(45), false);
}

// ---- Camera and light controls

void EffectControlsPanel::enableCameraControls(bool allowed) {
    // Null if the palette is of another type; the mode button and the allowed flag are then left
    // alone, while the menu and the update button still change.
    auto* palette = dynamic_cast<ViewerToolPalette*>(viewer_->toolPalette());
    ktMenu* views = menu(kViewsMenu);
    ktPictureButton* update = pictureButton(kUpdateCameraButton);
    if (allowed) {
        if (palette != nullptr) palette->enableCameraButton(true);
        update->enable();
        views->enable();
    } else {
        if (palette != nullptr) palette->enableCameraButton(false);
        update->disable();
        views->disable();
        // Camera mode must not stay current once it is forbidden, so object mode is forced. This
        // goes through the palette's base interface and needs no cast, but does need the viewer to
        // have a palette.
        viewer_->toolPalette()->selectMode(ViewerToolPalettePart::kObjectButton, true, false);
    }
    if (palette != nullptr) palette->setCameraAllowed(allowed);
}

// The light counterpart of enableCameraControls: the same steps on the light button, the light
// popup and its update button, also falling back to object mode when forbidden.
void EffectControlsPanel::enableLightControls(bool allowed) {
    auto* palette = dynamic_cast<ViewerToolPalette*>(viewer_->toolPalette());
    ktMenu* lights = menu(kLightPopup);
    ktPictureButton* update = pictureButton(kUpdateLightsButton);
    if (allowed) {
        if (palette != nullptr) palette->enableLightButton(true);
        update->enable();
        lights->enable();
    } else {
        if (palette != nullptr) palette->enableLightButton(false);
        update->disable();
        lights->disable();
        viewer_->toolPalette()->selectMode(ViewerToolPalettePart::kObjectButton, true, false);
    }
    if (palette != nullptr) palette->setLightsAllowed(allowed);
}

// ---- Sets

void EffectControlsPanel::selectSet(int32_t n) {
    ktMenu* sets = menu(kSetPopup);
    // Changes only what the panel shows and remembers; selecting the set's objects in the scene is
    // the work of the free function qx::selectSet.
    sets->selectValue(n);
    currentSet_ = n;
    char text[ktMenu::kTextEntrySize] = "None selected";
    // A number with no item in the menu still gets a readable label, though currentSet_ keeps the
    // number.
    if (!sets->textOfValue(n, text)) std::snprintf(text, sizeof text, "None selected");
    sets->setLabel(text, false);
}

void EffectControlsPanel::refresh() {
    // The viewer's number is the source here: above 0 it is shown and selected in the scene,
    // otherwise the popup goes back to "None selected" and the scene selection is not touched.
    const int32_t n = viewer_->setNumber();
    SceneX* scene = documentScene();
    SelectionState* selection = currentSelectionState();
    if (n > 0) {
        selectSet(n);
        // The panel's own state is set just above; an empty set selects nothing.
        if (scene != nullptr && selection != nullptr) (void)qx::selectSet(*scene, selection->pages(), n);
    } else {
        selectSet(0);
    }
}

// ---- Commands

bool EffectControlsPanel::onCommand(ktEvent& e) {
    EffectApplication* app = currentEffectApplication();
    switch (e.id) {
    case kObjectMenu:
        if (setupWindow_ != nullptr) {
            if (SetupPage* objectPage = setupWindow_->page(SetupPageSlot::kObject)) objectPage->command(e.id, e.value);
        }
        viewer_->requestRedraw();
        break;
    case kViewsMenu:
        // A command that arrives while the composition's control of the camera has the menu
        // disabled is dropped before it reaches the presets page.
        if (menu(kViewsMenu)->isDisabled()) break;
        if (setupWindow_ != nullptr) {
            if (SetupPage* presets = setupWindow_->page(SetupPageSlot::kCameraPresets)) presets->command(e.id, e.value);
        }
        // Filled again once the page has handled the command, so the menu lists what the filler
        // gives afterwards.
        refillViewsMenu();
        viewer_->requestRedraw();
        break;
    case kSetPopup:
        if (e.value <= 0) {
            if (SelectionState* selection = currentSelectionState()) selection->deselectAll();
            selectSet(0);
        } else if (e.value == kRecenterPivot) {
            if (SceneX* scene = documentScene()) recenterAllGroupPivots(*scene);
            // "Recenter Pivot" is an action, not a set, so the popup is put back on the set that
            // was current before it was chosen.
            selectSet(currentSet_);
            viewer_->requestRedraw();
        } else {
            SceneX* scene = documentScene();
            SelectionState* selection = currentSelectionState();
            // The qx:: is needed: inside the class, the plain name finds the member selectSet,
            // which takes only a number.
            const bool found =
                scene != nullptr && selection != nullptr && qx::selectSet(*scene, selection->pages(), e.value);
            // If the set could not be selected, the popup returns to 0 instead of naming a set
            // that is not selected.
            selectSet(found ? e.value : 0);
            viewer_->requestRedraw();
        }
        break;
    case kLightPopup: {
        if (menu(kLightPopup)->isDisabled()) break;
        ViewerController* current = currentViewerController();
        Manipulator* manipulator = current != nullptr ? current->manipulator() : nullptr;
        if (manipulator == nullptr) break;
        SceneX* scene = documentScene();
        // In a scene with three lights, values 1 and 2 are used as they are, while 3 is not below
        // lightCount() and gives 0.
        int32_t index = 0;
        // An index the scene has no light of means light 0.
        if (e.value >= 1 && e.value <= 3 && scene != nullptr && e.value < scene->lightCount()) index = e.value;
        manipulator->selectLight(index);
        viewer_->requestRedraw();
        break;
    }
    case kHelpButton:
        if (commands_ != nullptr && commands_->showHelp) commands_->showHelp(kHelpPicture);
        break;
    case kUpdateCameraButton:
        if (app != nullptr) applicationServices().popViewerCamera(*app, app->setupPushed());
        viewer_->requestRedraw();
        break;
    case kUpdateLightsButton:
        if (app != nullptr) applicationServices().popLights(*app, app->setupPushed());
        viewer_->requestRedraw();
        break;
    case kOpenSetUpButton: {
        if (app == nullptr) break;
        QuendSceneManager* doc = app->sceneManager();
        RenderViewPort* view = doc != nullptr ? &doc->renderView() : nullptr;
        // Read before the Set-Up window runs, since the window may change the mode. The view
        // pointer is used again afterwards, so the document has to outlive the run.
        const bool wireframe = view != nullptr && view->drawState.lightingMode == 0;
        // The window's answer is its edits, already in the scene; only the draw mode is compared below.
        (void)app->run();
        // Restores only the choice between wireframe and shaded. From 0 to 2 goes back to 0; from
        // 1 to 0 becomes 2, not 1; from 1 to 2 is left alone.
        if (view != nullptr && (view->drawState.lightingMode == 0) != wireframe)
            view->drawState.lightingMode = wireframe ? 0 : 2;
        // The window may have left another set chosen, so the popup is matched to the viewer's
        // number before the redraw.
        refresh();
        viewer_->requestRedraw();
        break;
    }
    default:
        break;
    }
    return false;
}

bool EffectControlsPanel::onKeyDown(ktEvent& e) {
    (void)viewer_->handleKey(e); // a key the viewer does not take goes no further
    return false;
}

// The order matters: the grey goes down first, the background brush may cover it, and the frame is
// drawn last so that neither fill hides it.
bool EffectControlsPanel::onDraw(ktEvent&) {
    ktDevice device(this, true);
    if (device.hdc() == nullptr) return false;
    ktRect client;
    clientRect(client);
    ktBrush lightGrey{ktColor(kLightGrey)};
    device.fillRect(client, lightGrey);
    (void)fillBackground(device); // a window without a background brush keeps the grey just filled
    // One pixel outside the viewer on each side: the viewer spans 9, 4 to 309, 204 and the frame
    // 8, 3 to 310, 205.
    drawViewerFrame(device, ktRect(8, 3, 310, 205));
    return false;
}

// Frees nothing; the children stay until the destructor.
bool EffectControlsPanel::onDestroy(ktEvent&) {
    return false;
}

} // namespace qx
