/*
 * Builds the set-up window's controls and routes what the user does in them to the pages, the
 * viewer and the scene. Commands and keys lead to showPage, which swaps the right-hand page
 * together with its bin menu, to placeLowerPage and showPalette, which share the lower-left area,
 * or to undoOnce and redoOnce, whose change kind installScene passes on to the pages concerned.
 * The members currentLower_, currentRight_ and currentBinMenu_ record what is visible, and
 * switching relies on them to hide the right thing. A run is bracketed by backupScene before it
 * and restoreOnCancel after it; accepted_, set when the run ends, decides whether the backup is
 * read back. A page slot may be empty, so pages are tested for null before use.
 */
#include "setup/window/SetupMainWindow.h"

#include "host/HostMemory.h"
#include "kt/controls/ktButton.h"
#include "kt/controls/ktCheckbox.h"
#include "kt/controls/ktMenu.h"
#include "kt/controls/ktTabs.h"
#include "kt/draw/PictureDrawing.h"
#include "kt/draw/PictureResource.h"
#include "kt/draw/ktDevice.h"
#include "kt/draw/ktDrawingItem.h"
#include "kt/window/ModalLoop.h"
#include "render/control/RenderControl.h"
#include "render/frontend/RenderView.h"
#include "scene/camera/CameraX.h"
#include "scene/core/SystemErrors.h"
#include "scene/doc/SceneX.h"
#include "scene/doc/UndoHistory.h"
#include "scene/member/SceneCopy.h"
#include "scene/ports/ApplicationPort.h"
#include "scene/ports/UiServices.h"
#include "scene/project/QuendSceneManager.h"
#include "setup/selection/SelectionState.h"
#include "setup/strings/UIStrings.h"
#include "setup/viewer/ViewerController.h"
#include "setup/window/SetupCommands.h"
#include "platform/win32/Constants.h"
#include "platform/win32/User.h"

#include <cctype>
#include <new>

namespace qx {

namespace {

// The layout gives rectangles as left, top, width and height.
ktRect box(int32_t left, int32_t top, int32_t width, int32_t height) {
    // The last two arguments become the right and bottom edges: box(9, 24, 300, 200) gives 9, 24,
    // 309, 224.
    return ktRect(left, top, left + width, top + height);
}

constexpr int32_t kSkinPicture = 102;
constexpr int32_t kBlack = 6;
constexpr int32_t kMidGrey = 7;
// Both are Windows virtual-key codes, compared with the whole of e.key in onKeyDown; read as a
// character, 46 would be a full stop.
constexpr int32_t kDeleteKey = 46;
constexpr int32_t kBackspaceKey = 8;

// Bin menus: a UI string and the item's value; string 0 is a separator line.
struct BinItem {
    int32_t text;
    int32_t value;
};
// An initializer_list does not own its elements. The specs work because they are initialised in
// place in a namespace-scope constant, which keeps the element arrays alive for the whole program.
struct BinMenuSpec {
    int32_t id;
    int32_t title;
    std::initializer_list<BinItem> items;
};
// The order matters: binMenus_[i] is built from kBinMenus[i], and binMenu() relies on the same
// index in both, so a new entry also needs a larger binMenus_ and longer loops. Item values repeat
// between menus (10312 is in all four), so a value means something only together with its menu id.
const BinMenuSpec kBinMenus[] = {
    {SetupMainWindow::kLightBinMenu,
     114,
     {{115, 10310}, {0, 0}, {116, 10312}, {117, 10314}, {0, 0}, {119, 10316}, {120, 10317}, {121, 10318},
      {122, 10319}}},
    {SetupMainWindow::kLightingStyleBinMenu,
     123,
     {{124, 10309}, {125, 10310}, {0, 0}, {126, 10312}, {128, 10314}, {0, 0}, {130, 10316}, {131, 10317},
      {132, 10318}, {133, 10319}}},
    {SetupMainWindow::kObjectStyleBinMenu,
     102,
     {{103, 10309}, {104, 10310}, {105, 10311}, {0, 0}, {106, 10312}, {107, 10313}, {108, 10314}, {0, 0},
      {110, 10316}, {111, 10317}, {112, 10318}, {113, 10319}}},
    {SetupMainWindow::kMaterialBinMenu,
     93,
     {{94, 10312}, {95, 10313}, {96, 10314}, {0, 0}, {98, 10316}, {99, 10317}, {100, 10318}, {101, 10319}}},
};

// Right-area page numbers to their slots, and the page that owns each bin menu.
SetupPageSlot rightSlot(int32_t page) {
    // Indexed by the right-area page numbers, so the order must follow kShapePage to
    // kLightingStylesPage: page 3 gives kImportedObject, page 4 gives kLightEdit.
    static const SetupPageSlot slots[] = {SetupPageSlot::kShape,          SetupPageSlot::kMaterialEdit,
                                          SetupPageSlot::kObjectStyles,   SetupPageSlot::kImportedObject,
                                          SetupPageSlot::kLightEdit,      SetupPageSlot::kLightingStyles};
    // There is no range check here; showPage turns away numbers outside 0 to 5 before it calls.
    return slots[page];
}

SetupPageSlot binOwner(int32_t menuId) {
    switch (menuId) {
    case SetupMainWindow::kLightBinMenu:
        return SetupPageSlot::kLightEdit;
    case SetupMainWindow::kLightingStyleBinMenu:
        return SetupPageSlot::kLightingStyles;
    case SetupMainWindow::kObjectStyleBinMenu:
        return SetupPageSlot::kObjectStyles;
    // Reached for the material bin menu: onCommand calls this with the four bin menu ids alone.
    default:
        return SetupPageSlot::kMaterialEdit;
    }
}

// May be null, and so may the document's scene; callers test for it before use.
QuendSceneManager* document() {
    return currentApplication().document();
}

} // namespace

// Makes the viewer first, then the pages, then the controls around them. The selection and the
// commands are kept as plain pointers and are not owned, so they must outlive the window. What is
// left visible at the end has to agree with the initial values of currentLower_, currentRight_ and
// currentBinMenu_.
SetupMainWindow::SetupMainWindow(const ktRect& rect, const char* title, bool dialogFrame, SelectionState* selection,
                                 const ViewerPorts& viewer, const SetupCommands* commands,
                                 const SetupPageFactories* pages)
    : QuendPaneBase(rect, title, dialogFrame), selection_(selection), commands_(commands) {
    setBackgroundPicture(kSkinPicture);
    viewer_ = std::make_unique<ViewerController>(box(9, 24, 300, 200), box(8, 234, 303, 22), this, false, viewer);

    for (int32_t i = 0; i < kSetupPageSlotCount; ++i) {
        const auto slot = static_cast<SetupPageSlot>(i);
        // The order of the SetupPageSlot enumerators picks the area: slots up to and including
        // kMaterialPalette go to the lower left, later ones to the right.
        const ktRect area = i <= static_cast<int32_t>(SetupPageSlot::kMaterialPalette) ? box(8, 256, 304, 137)
                                                                                         : box(323, 21, 316, 414);
        // Without factories the slot stays null, which setPageVisible and sendToPage accept.
        if (pages != nullptr) pages_[static_cast<size_t>(i)] = pages->make(slot, area, this);
        // The two pages left visible are the initial currentLower_ and currentRight_. If they
        // differed, the first switch would hide the wrong page and leave two on top of each other.
        if (slot != SetupPageSlot::kCameraPresets && slot != SetupPageSlot::kShape) setPageVisible(slot, false);
    }

    boxes_[0] = std::make_unique<ktCheckbox>(box(8, 3, 95, 17), this, "Scene Preview", kScenePreviewBox, true, false);
    boxes_[1] =
        std::make_unique<ktCheckbox>(box(107, 3, 95, 17), this, "Material Set-Up", kMaterialSetUpBox, true, false);
    boxes_[2] = std::make_unique<ktCheckbox>(box(229, 3, 95, 17), this, "Palette", kPaletteBox, true, false);
    scenePreviewBox_ = boxes_[0].get();
    materialSetUpBox_ = boxes_[1].get();
    paletteBox_ = boxes_[2].get();
    scenePreviewBox_->check();

    tabs_[0] = std::make_unique<ktTabs>(box(327, 4, 191, 15), this, kObjectAreaTabs);
    objectAreaTabs_ = tabs_[0].get();
    // A tab's index is its page number here: tabs 0, 1 and 2 are the shape, material and object
    // style pages. The imported object page, number 3, has no tab of its own and uses the first.
    objectAreaTabs_->addTab(134, 51);
    objectAreaTabs_->addTab(135, 70);
    objectAreaTabs_->addTab(133, 58);
    objectAreaTabs_->selectTab(0);
    tabs_[1] = std::make_unique<ktTabs>(box(327, 4, 192, 15), this, kLightAreaTabs);
    lightAreaTabs_ = tabs_[1].get();
    // These tabs count from kLightEditPage, so tab 0 is page 4 and tab 1 is page 5.
    lightAreaTabs_->addTab(187, 49);
    lightAreaTabs_->addTab(186, 143);
    lightAreaTabs_->selectTab(0);
    // Both strips take up the same place; the window starts on an object-area page, so the light
    // strip waits hidden.
    lightAreaTabs_->hide();

    // The four menus lie on the same rectangle and showPage shows at most one of them. All start
    // hidden because the shape page has no bin menu.
    for (size_t i = 0; i < 4; ++i) {
        binMenus_[i] = std::make_unique<ktMenu>(box(527, 2, 108, 17), this, kBinMenus[i].id, false, false, false);
        buildBinMenus(*binMenus_[i]);
        binMenus_[i]->hide();
    }

    struct ButtonSpec {
        int32_t id;
        const char* label;
        ktRect rect;
    };
    // Listed in the order of the ids from kUndoButton on, because button() works out the index
    // from the id.
    const ButtonSpec buttons[] = {
        {kUndoButton, "Undo", box(8, 404, 50, 23)},     {kRedoButton, "Redo", box(68, 404, 50, 23)},
        {kHelpButton, "?", box(128, 404, 22, 23)},      {kCancelButton, "Cancel", box(161, 404, 70, 23)},
        {kOkButton, uiString(3), box(240, 404, 70, 23)},
    };
    for (size_t i = 0; i < 5; ++i)
        buttons_[i] = std::make_unique<ktButton>(buttons[i].rect, this, buttons[i].label, buttons[i].id, true);

    // Two upright lines set the help button apart from its neighbours, and a bar two pixels high
    // runs under the tabs, ending where the right-hand pages begin at 21.
    addFill(box(123, 404, 1, 23), this, ktColor(kBlack));
    addFill(box(155, 404, 1, 23), this, ktColor(kBlack));
    addFill(box(323, 19, 316, 2), this, ktColor(kBlack));
}

// Takes the children down in the reverse of the order they were made: buttons first, the pages
// from the last slot to the first, the viewer at the end. Plain pointers such as scenePreviewBox_
// and currentBinMenu_ are stale once their owners are reset, so nothing may use them after that.
// The backup handle has to be given back to the host by hand.
SetupMainWindow::~SetupMainWindow() {
    releaseBackup();
    for (auto& b : buttons_) b.reset();
    for (auto& m : binMenus_) m.reset();
    for (auto& t : tabs_) t.reset();
    for (auto& b : boxes_) b.reset();
    for (auto it = pages_.rbegin(); it != pages_.rend(); ++it) it->reset();
    viewer_.reset();
}

// Finds the id's place in kBinMenus and returns the menu at the same index, or null for an id that
// is not a bin menu.
ktMenu* SetupMainWindow::binMenu(int32_t id) const {
    for (size_t i = 0; i < 4; ++i)
        if (kBinMenus[i].id == id) return binMenus_[i].get();
    return nullptr;
}

// The button ids are consecutive, so the offset is the index: kCancelButton, 11104, less 11101
// gives buttons_[3]. Other ids give null.
ktButton* SetupMainWindow::button(int32_t id) const {
    if (id < kUndoButton || id > kOkButton) return nullptr;
    return buttons_[static_cast<size_t>(id - kUndoButton)].get();
}

bool SetupMainWindow::paletteShown() const {
    return paletteVisible_;
}

// Fills the menu from the spec that has its id. The old items go first, so it can be called again
// on a filled menu without doubling them; a menu whose id has no spec is left as it is.
void SetupMainWindow::buildBinMenus(ktMenu& menu) {
    for (const BinMenuSpec& spec : kBinMenus) {
        if (spec.id != menu.id()) continue;
        menu.removeAll();
        menu.setLabel(uiString(spec.title), false);
        for (const BinItem& item : spec.items) {
            if (item.text == 0) {
                menu.appendSeparator();
            } else {
                menu.appendItem(uiString(item.text), item.value);
            }
        }
        menu.selectIndex(0);
    }
}

// An empty slot is passed over, so mode switches work in a window made without pages.
void SetupMainWindow::setPageVisible(SetupPageSlot slot, bool visible) {
    SetupPage* p = page(slot);
    if (p == nullptr) return;
    if (visible) {
        p->window()->show();
    } else {
        p->window()->hide();
    }
}

// A command for an empty slot is dropped without notice; callers that need another way, such as
// Ctrl+A, test the page themselves.
void SetupMainWindow::sendToPage(SetupPageSlot slot, int32_t id, int32_t value) {
    if (SetupPage* p = page(slot)) p->command(id, value);
}

bool SetupMainWindow::ctrlHeld() const {
    return isControlDown();
}

// ---- Pages

void SetupMainWindow::showPage(int32_t index, bool force) {
    // Taken before anything changes. While one of the two object pages is up, the number asked for
    // is used as it stands, so a caller can still switch between them.
    const bool objectPageShown = currentRight_ == SetupPageSlot::kShape || currentRight_ == SetupPageSlot::kImportedObject;
    if ((index == kShapePage || index == kImportedObjectPage) && !objectPageShown) {
        // Coming from another page the object area shows the page that fits the current object: the imported
        // object page for a model without a style, the shape page otherwise (without a current object too: the
        // last object page comes back).
        const bool imported = selection_ != nullptr && selection_->currentObject() != nullptr &&
                              selection_->currentStyle() == nullptr;
        // For example, page 0 asked for from the material page becomes 3 when the current object
        // has no style, and 3 becomes 0 when it has one.
        index = imported ? kImportedObjectPage : kShapePage;
    }
    // Must come before rightSlot, which indexes its table unchecked.
    if (index < kShapePage || index > kLightingStylesPage) return;
    // Stays null for the shape and imported object pages, which have no bin; the menu shown before
    // is then hidden.
    ktMenu* menu = nullptr;
    switch (index) {
    case kShapePage:
    case kImportedObjectPage:
        // Each area remembers its last page, so showObjectMode, showCameraMode and showLightMode
        // can come back to it.
        objectAreaPage_ = index;
        break;
    case kMaterialEditPage:
        menu = binMenu(kMaterialBinMenu);
        objectAreaPage_ = index;
        break;
    case kObjectStylesPage:
        menu = binMenu(kObjectStyleBinMenu);
        objectAreaPage_ = index;
        break;
    case kLightEditPage:
        menu = binMenu(kLightBinMenu);
        lightAreaPage_ = index;
        break;
    default:
        menu = binMenu(kLightingStyleBinMenu);
        lightAreaPage_ = index;
        break;
    }
    const SetupPageSlot slot = rightSlot(index);
    // With force, a page already in place is hidden, shown and told again, which makes it take up
    // the scene afresh.
    if (slot != currentRight_ || force) {
        // The old page has to be hidden before currentRight_ is overwritten, as that member is the
        // only record of which page is up.
        setPageVisible(currentRight_, false);
        currentRight_ = slot;
        setPageVisible(slot, true);
        // Hidden, the window switches pages as a scene read back puts its mode back (Cancel's restore): nothing is
        // shown, and the page takes up what it shows when the next run opens on it.
        if (SetupPage* p = page(slot); p != nullptr && !isHidden()) p->shown();
    }
    // Judged apart from the page: going from the shape page to the imported object page changes
    // the slot, but the menu is null both times and nothing happens here.
    if (menu != currentBinMenu_ || force) {
        if (currentBinMenu_ != nullptr) currentBinMenu_->hide();
        currentBinMenu_ = nullptr;
        if (menu != nullptr) {
            currentBinMenu_ = menu;
            menu->show();
        }
    }
}

// The palette covers the lower-left area without changing currentLower_, so closing it brings back
// the page it replaced. The check box is set here as well, which keeps it right when the call does
// not come from a click on it.
void SetupMainWindow::showPalette(bool show) {
    if (show) {
        paletteBox_->check();
        setPageVisible(currentLower_, false);
        setPageVisible(SetupPageSlot::kMaterialPalette, true);
        if (SetupPage* p = page(SetupPageSlot::kMaterialPalette)) p->shown();
    } else {
        paletteBox_->uncheck();
        setPageVisible(SetupPageSlot::kMaterialPalette, false);
        setPageVisible(currentLower_, true);
    }
    paletteVisible_ = show;
}

void SetupMainWindow::placeLowerPage(SetupPageSlot slot, bool force) {
    // An open palette wins over an unforced request, which is dropped whole: currentLower_ keeps
    // its old value too.
    if (paletteVisible_ && !force) return;
    if (force) {
        paletteBox_->uncheck();
        setPageVisible(SetupPageSlot::kMaterialPalette, false);
        paletteVisible_ = false;
    }
    // Hiding comes before showing, so a request for the slot already in place still ends with it
    // visible.
    setPageVisible(currentLower_, false);
    currentLower_ = slot;
    setPageVisible(slot, true);
}

void SetupMainWindow::showObjectMode(bool force) {
    placeLowerPage(SetupPageSlot::kObject, force);
    lightAreaTabs_->hide();
    objectAreaTabs_->show();
    // Forced, so the page is refreshed even when it is already up.
    showPage(objectAreaPage_, true);
    viewer_->syncToolButtons();
}

void SetupMainWindow::showLightMode(bool force) {
    // The lights page gets the viewer's camera before it is put on show.
    if (SetupPage* lights = page(SetupPageSlot::kLights)) lights->modeEntered(viewer_->viewerCamera());
    placeLowerPage(SetupPageSlot::kLights, force);
    objectAreaTabs_->hide();
    lightAreaTabs_->show();
    // Not forced: coming from the object area the slot differs and the page is switched anyway,
    // while a light page already up is left alone.
    showPage(lightAreaPage_, false);
    viewer_->syncToolButtons();
}

// Camera mode has a lower page of its own but none on the right, where it uses the object area's
// tabs and last page.
void SetupMainWindow::showCameraMode(bool force) {
    placeLowerPage(SetupPageSlot::kCameraPresets, force);
    if (SetupPage* presets = page(SetupPageSlot::kCameraPresets)) presets->modeEntered(viewer_->viewerCamera());
    lightAreaTabs_->hide();
    objectAreaTabs_->show();
    showPage(objectAreaPage_, true);
    viewer_->syncToolButtons();
}

void SetupMainWindow::viewBoxes(bool scenePreview) {
    // The two boxes are a pair of radio buttons over the view the viewer shows. A click on the box already on
    // changes nothing: the viewer takes a second request for the material view as the way back to the scene. A view
    // the viewer refuses (no style to set up) leaves the boxes on the view it does show.
    const int32_t wanted = scenePreview ? ViewerController::kSceneView : ViewerController::kMaterialSetupView;
    if (viewer_->viewKind() != wanted) viewer_->setViewKind(wanted);
    // Asked again after the request, because the viewer may have refused it; the boxes follow the
    // answer, not the click.
    const bool material = viewer_->viewKind() == ViewerController::kMaterialSetupView;
    if (material) {
        scenePreviewBox_->uncheck();
        materialSetUpBox_->check();
    } else {
        materialSetUpBox_->uncheck();
        scenePreviewBox_->check();
    }
    // The palette goes with the view: it opens for the material view and closes for the scene.
    showPalette(material);
}

// ---- Commands and keys

bool SetupMainWindow::onCommand(ktEvent& e) {
    switch (e.id) {
    case kScenePreviewBox:
        viewBoxes(true);
        break;
    case kMaterialSetUpBox:
        viewBoxes(false);
        break;
    case kPaletteBox:
        showPalette(paletteBox_->isChecked());
        break;
    case kLightBinMenu:
    case kLightingStyleBinMenu:
    case kObjectStyleBinMenu:
    case kMaterialBinMenu:
        // The menu id travels with the value, since the same value occurs in several bins.
        sendToPage(binOwner(e.id), e.id, e.value);
        break;
    case kObjectAreaTabs:
        // Tested before the range check below, which would turn it away: the strip has three tabs,
        // 0 to 2, and this page is number 3.
        if (e.value == kImportedObjectPage) {
            objectAreaTabs_->selectTab(0);
            showPage(kImportedObjectPage, false);
        } else if (e.value >= 0 && e.value < objectAreaTabs_->tabCount()) {
            objectAreaTabs_->selectTab(e.value);
            showPage(e.value, false);
        }
        break;
    case kLightAreaTabs:
        if (e.value >= 0 && e.value < lightAreaTabs_->tabCount()) {
            lightAreaTabs_->selectTab(e.value);
            // Tab 1 plus 4 gives page 5, the lighting styles.
            showPage(e.value + kLightEditPage, false);
        }
        break;
    case kUndoButton:
        undoOnce();
        break;
    case kRedoButton:
        redoOnce();
        break;
    case kHelpButton:
        showHelp();
        invalidate();
        redraw();
        break;
    case kCancelButton:
        // Set before the modal loop ends, since restoreOnCancel goes by it afterwards.
        accepted_ = false;
        endModal();
        break;
    case kOkButton:
        // Reads the key at the moment of the click, not the label, so a render starts even if
        // onIdle has not yet changed the button to "Test".
        if (ctrlHeld()) {
            testRender();
        } else {
            accepted_ = true;
            endModal();
        }
        break;
    default:
        break;
    }
    return false;
}

// A close from outside (the window manager's close box, Alt+F4) is Cancel: the window only hides when its run ends,
// so that the run returns and the window can open again. Without a backup to go back to, Cancel is unavailable and
// the close is refused: the person chooses Ok.
bool SetupMainWindow::onMessage(ktEvent& e) {
    if (e.msg != win32::WM_CLOSE) return ktWindow::onMessage(e);
    // backupScene disables the button when it fails, so the button's state also tells whether a
    // close may count as Cancel.
    if (button(kCancelButton) != nullptr && !button(kCancelButton)->isDisabled()) {
        accepted_ = false;
        endModal();
    }
    return false;
}

bool SetupMainWindow::onKeyDown(ktEvent& e) {
    if (e.ctrl) {
        // Cut to one byte and made unsigned because toupper is undefined for other negative values
        // than EOF. Upper and lower case then meet in one case label: 'z' and 'Z' both undo.
        switch (std::toupper(static_cast<unsigned char>(e.key & 0xFF))) {
        case 'A':
            // Every visible object, the object page's "Select All".
            if (page(SetupPageSlot::kObject) != nullptr) {
                // Sent as the page's own popup command, so key and popup take the same path; the
                // branch below serves a window without an object page.
                sendToPage(SetupPageSlot::kObject, kObjectSelectionPopup, kSelectAllValue);
            } else if (selection_ != nullptr) {
                selection_->selectAll(true);
                viewer_->requestRedraw();
            }
            return false;
        case 'E':
            // Two tests are needed: there may be no commands at all, or this one may be unset.
            if (commands_ != nullptr && commands_->exportModel) commands_->exportModel();
            return false;
        case 'I':
            if (commands_ != nullptr && commands_->importModel) commands_->importModel();
            return false;
        // Swallowed here; through the default branch it would reach the viewer.
        case 'N':
            return false;
        case 'S':
            // SaveProject writes beside the file, so a failed or cancelled save leaves the earlier project whole.
            if (QuendSceneManager* doc = document()) (void)doc->saveProject("", false);
            return false;
        case 'Y':
            redoOnce();
            return false;
        case 'Z':
            if (e.shift) {
                redoOnce();
            } else {
                undoOnce();
            }
            return false;
        default:
            (void)viewer_->handleKey(e); // a key the viewer does not take goes no further
            return false;
        }
    }
    // Goes to the object page whichever mode or page is up. With Ctrl held this is not reached, as
    // the branch above returns in every case.
    if (e.key == kDeleteKey || e.key == kBackspaceKey) {
        sendToPage(SetupPageSlot::kObject, kObjectDelete, 0);
        return false;
    }
    (void)viewer_->handleKey(e); // a key the viewer does not take goes no further
    return false;
}

// Relabels Ok while Ctrl is down. okShowsTest_ remembers the label in place, so it is set once per
// change and not on each idle call.
void SetupMainWindow::onIdle() {
    const bool ctrl = ctrlHeld();
    ktButton* ok = button(kOkButton);
    if (ctrl && !okShowsTest_) {
        ok->setLabel("Test");
        okShowsTest_ = true;
    } else if (!ctrl && okShowsTest_) {
        ok->setLabel(uiString(3));
        okShowsTest_ = false;
    }
}

// ---- Undo and redo

void SetupMainWindow::undoOnce() {
    QuendSceneManager* doc = document();
    SceneX* scene = doc != nullptr ? doc->scene() : nullptr;
    int32_t undoCount = 0;
    int32_t redoCount = 0;
    // Without a scene both counts stay 0, so the beep below covers that case too, and *scene is
    // reached only when scene is not null.
    if (scene != nullptr) getUndoState(*scene, undoCount, redoCount);
    if (undoCount == 0) {
        win32::MessageBeep(win32::MB_ICONEXCLAMATION);
        return;
    }
    // undo returns the kind of change it made, and installScene refreshes what that kind touches.
    installScene(undo(*scene));
}

void SetupMainWindow::redoOnce() {
    QuendSceneManager* doc = document();
    SceneX* scene = doc != nullptr ? doc->scene() : nullptr;
    int32_t undoCount = 0;
    int32_t redoCount = 0;
    if (scene != nullptr) getUndoState(*scene, undoCount, redoCount);
    if (redoCount == 0) {
        win32::MessageBeep(win32::MB_ICONEXCLAMATION);
        return;
    }
    // Works like undoOnce, with the redo count as the test.
    installScene(redo(*scene));
}

// Tells the pages that show the changed part of the scene, then asks the viewer for a redraw.
// Kinds not listed refresh nothing.
void SetupMainWindow::installScene(int32_t changeKind) {
    switch (changeKind) {
    case 0:
    case 1:
    case 4:
    case 8:
        // The page and the selection catch up with the scene before the redraw is asked for.
        if (SetupPage* p = page(SetupPageSlot::kObject)) p->sceneChanged(changeKind);
        if (selection_ != nullptr) selection_->update();
        viewer_->requestRedraw();
        break;
    case 2:
        if (SetupPage* p = page(SetupPageSlot::kLights)) p->sceneChanged(changeKind);
        viewer_->requestRedraw();
        break;
    case 3:
        viewer_->requestRedraw();
        break;
    case 5:
    case 7:
        if (SetupPage* p = page(SetupPageSlot::kMaterialEdit)) p->sceneChanged(changeKind);
        if (SetupPage* p = page(SetupPageSlot::kMaterialPalette)) p->sceneChanged(changeKind);
        viewer_->requestRedraw();
        break;
    default:
        break;
    }
}

// ---- Help, test render

void SetupMainWindow::showHelp() {
    if (commands_ != nullptr && commands_->showHelp) commands_->showHelp(kHelpPicture);
}

void SetupMainWindow::testRender() {
    HostMemory& memory = hostMemory();
    // The block is only a probe: it is given back at once, and its use is to find out before the
    // render starts whether the host still has that much memory. The bad_alloc is thrown outside
    // the try below and so reaches the caller.
    PF_Handle probe = memory.newHandle(kRenderProbeSize);
    if (probe == nullptr) throw std::bad_alloc();
    memory.dispose(probe);

    auto* viewWindow = dynamic_cast<ktWindow*>(viewer_->window());
    const int32_t width = viewer_->window()->clientWidth() + 1;
    const int32_t height = viewer_->window()->clientHeight() + 1;
    QuendSceneManager* doc = document();
    // Without a document, or with a view of another type, no test render takes place.
    auto* view = doc != nullptr ? dynamic_cast<RenderView*>(&doc->renderView()) : nullptr;
    if (view == nullptr) return;
    std::unique_ptr<ktPicture> picture;
    try {
        // The preference is worded the other way round: 0 for hiding means the render window is
        // shown.
        const bool showWindow = currentApplication().preferences().hideGLRenderWindows == 0;
        RenderControl control(windowKeyState());
        picture = view->renderToPicture(control, width, height, true, showWindow);
    } catch (...) {
        // A render that fails leaves the ordinary view in place.
        picture.reset();
    }
    if (!picture) return;
    // Counted as soon as there is a picture, before the drawing step; a failed render changes none
    // of the three values.
    ++testRenders_;
    lastTestWidth_ = width;
    lastTestHeight_ = height;
    if (viewWindow == nullptr) return;
    ktDevice device(viewWindow, true);
    if (device.hdc() != nullptr) drawPictureAt(device, *picture, 0, 0);
}

// ---- Cancel backup

void SetupMainWindow::releaseBackup() {
    // The cameras and the handle form one backup and go together. Clearing the handle afterwards
    // lets this be called any number of times without disposing of it twice.
    cancelCameras_.reset();
    if (cancelBackup_ == nullptr) return;
    hostMemory().dispose(cancelBackup_);
    cancelBackup_ = nullptr;
}

// Drops any earlier backup, writes the project to a new host handle and keeps the fixed cameras
// beside it. On failure nothing is kept, the user is told and Cancel is disabled.
void SetupMainWindow::backupScene() {
    releaseBackup();
    QuendSceneManager* doc = document();
    if (doc == nullptr || doc->scene() == nullptr) return;
    HostMemory& memory = hostMemory();
    cancelBackup_ = memory.newHandle(kBackupSize);
    bool written = false;
    if (cancelBackup_ != nullptr) {
        try {
            // A result of 0 means success. Running out of memory counts as a failed backup; other
            // exceptions go on to the caller, and the handle stays in cancelBackup_ until the next
            // releaseBackup.
            written = doc->writeToHandle(memory, cancelBackup_, 0, true, true) == 0;
        } catch (const std::bad_alloc&) {
            written = false;
        }
    }
    if (written) {
        keepFixedCameras(*doc->scene());
        // An earlier run whose backup failed may have left the button disabled.
        button(kCancelButton)->enable();
        return;
    }
    // A partly written handle must not remain, because hasBackup and restoreOnCancel test only for
    // null.
    releaseBackup();
    uiServices().showMessageBox(kBackupFailedText);
    button(kCancelButton)->disable();
}

// Keeps the cameras in a small scene of its own, where restoreOnCancel can find them by name.
// Names the scene does not have are skipped.
void SetupMainWindow::keepFixedCameras(SceneX& scene) {
    cancelCameras_ = std::make_unique<SceneX>("##Cancel cameras##");
    for (const char* name : kFixedCameras)
        if (CameraX* camera = scene.findCamera(name)) {
            auto* copy = dynamic_cast<CameraX*>(findOrCopyNamedObject(*cancelCameras_, *camera));
            // Brings the copy to the camera's present values; the comparison keeps a camera from
            // being assigned to itself.
            if (copy != nullptr && copy != camera) copy->assign(*camera);
        }
}

void SetupMainWindow::restoreOnCancel() {
    // After Ok, or without a backup, the scene stays as it is and only the backup goes.
    if (accepted_ || cancelBackup_ == nullptr) {
        releaseBackup();
        return;
    }
    QuendSceneManager* doc = document();
    int32_t failure = 0;
    if (doc != nullptr && doc->loadFromHandle(hostMemory(), cancelBackup_, true, 0, false) != 0) {
        // If the backup cannot be read, a new scene takes its place. Its result is 0 when that
        // worked, and then no error is thrown.
        failure = doc->newScene(nullptr, true);
    } else if (doc != nullptr && doc->scene() != nullptr && cancelCameras_ != nullptr) {
        // A run that ends without Ok leaves the project as it was, its fixed cameras too.
        for (const char* name : kFixedCameras) {
            // Must follow the load, which would overwrite the cameras. A camera missing on either
            // side is left out.
            CameraX* kept = cancelCameras_->findCamera(name);
            CameraX* camera = doc->scene()->findCamera(name);
            if (kept != nullptr && camera != nullptr) camera->assign(*kept);
        }
    }
    // Released before the throw, so an error does not leave the backup behind.
    releaseBackup();
    if (failure != 0) throw eQuendError{failure};
}

// ---- Scene sync, lights tab

void SetupMainWindow::syncFromScene() {
    // The pages go first, because the viewer's axis mode below is read from the object page once
    // it has caught up.
    for (auto& p : pages_)
        if (p) p->syncFromScene();
    if (SetupPage* objectPage = page(SetupPageSlot::kObject))
        viewer_->setObjectAxisMode(objectPage->dragUsingObjectAxes());
    if (QuendSceneManager* doc = document()) doc->refreshAllBins();
    // Boxes and view are set directly: viewBoxes would leave out the viewer's call when the wanted
    // view is already up.
    materialSetUpBox_->uncheck();
    scenePreviewBox_->check();
    viewer_->setViewKind(0);
    showPalette(false);
    showPalette(false);
}

void SetupMainWindow::showCurrentPage() {
    // Makes up for the shown() call that showPage leaves out while the window is hidden.
    if (SetupPage* p = page(currentRight_)) p->shown();
}

void SetupMainWindow::refreshLightsTab() {
    if (SetupPage* lights = page(SetupPageSlot::kLights)) lights->resetShadows();
}

// ---- Drawing

bool SetupMainWindow::onDraw(ktEvent&) {
    ktPaintDevice device(this);
    if (device.hdc() == nullptr) return true;
    if (background() != nullptr) {
        drawPictureAt(device, *background(), 0, 0);
    } else {
        (void)fillBackground(device); // a window without a background brush shows what the device held
    }
    // The viewer at box(9, 24, 300, 200) ends at 309 and 224, so the black lines run at x 8 and
    // 309 and y 23 and 224, with the grey ones at x 310 and y 225. Drawn after the background,
    // which would cover it.
    drawViewerFrame(device, ktRect(8, 23, 310, 225));
    return true;
}

void drawViewerFrame(ktDevice& device, const ktRect& frame) {
    // These lines use the pen the device already holds, so they have to come before the grey pen
    // is selected.
    device.moveTo(frame.left(), frame.top());
    device.lineTo(frame.right() - 1, frame.top());
    device.lineTo(frame.right() - 1, frame.bottom() - 1);
    device.lineTo(frame.left(), frame.bottom() - 1);
    device.lineTo(frame.left(), frame.top());
    const ktColor grey(kMidGrey);
    ktPen pen(1, &grey);
    pen.selectInto(&device);
    // The shadow lies one pixel further out and starts one pixel in from the top and left corners,
    // which gives the frame its raised look.
    device.moveTo(frame.right(), frame.top() + 1);
    device.lineTo(frame.right(), frame.bottom());
    device.lineTo(frame.left() + 1, frame.bottom());
}

bool SetupMainWindow::onDestroy(ktEvent&) {
    return false;
}

} // namespace qx
