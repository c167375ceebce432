/*
 * Edits the light picked in the lights tab and manages the light bin shown above it. loadLight
 * puts a light's values into the controls and wraps the light in a swatch for the large dock.
 * Changes come back through onCommand, which saves undo, writes to the light and then repaints the
 * large dock, the preview and the viewer. The light is not stored as a member: editedLight asks
 * the lights tab for it at the time of use. On the bin side, refreshBin maps the scroll position
 * to bin items and doBinCommand answers the bin menu.
 */
#include "bins/pages/LightEditTab.h"

#include "bins/QuendLightManager.h"
#include "bins/QuendLightStyle.h"
#include "bins/StyleBin.h"
#include "bins/SwatchDock.h"
#include "bins/pages/LightsTab.h"
#include "bins/pages/PageHelpers.h"
#include "bins/pages/QuendLightingViewer.h"
#include "kt/controls/ktCheckbox.h"
#include "kt/controls/ktColorControl.h"
#include "kt/controls/ktDropper.h"
#include "kt/controls/ktEditField.h"
#include "kt/controls/ktMenu.h"
#include "kt/controls/ktPictureButton.h"
#include "kt/controls/ktScrollbar.h"
#include "kt/controls/ktSlider.h"
#include "kt/draw/ktColor.h"
#include "kt/window/ModalLoop.h"
#include "platform/win32/Win32.h"
#include "scene/camera/LightX.h"
#include "scene/core/Registry.h"
#include "scene/doc/SceneX.h"
#include "scene/doc/UndoHistory.h"
#include "scene/io/DiskFile.h"
#include "scene/member/SceneCopy.h"
#include "scene/ports/ApplicationPort.h"
#include "scene/ports/UiServices.h"
#include "scene/project/QuendSceneManager.h"
#include "setup/names/UserNames.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qx {

namespace {

constexpr int32_t kCommandsTitleString = 139, kSaveLightString = 140;
constexpr int32_t kDividerPicture = 311;
constexpr int32_t kWhite = 9, kFrameLine = 7;
// Sliders show hundredths of intensity and darkness.
constexpr double kPercent = 100.0;
// The bin docks' page step, in rows.
constexpr int32_t kScrollPage = 3;

// A 16-bit channel of a colour component: x 65536, truncated, held to 0 .. 65535.
int32_t channelWord(float c) {
    // 0.5 gives 32768, while 1.0 gives 65536 and needs the upper limit to become 65535.
    const double v = std::floor(static_cast<double>(c) * 65536.0);
    // Written as a negated test so that NaN also ends here, since converting NaN to an integer is
    // undefined.
    if (!(v > 0)) return 0;
    return v > 65535.0 ? 65535 : static_cast<int32_t>(v);
}

} // namespace

// The window is created first because the controls take it as their parent. The page enters itself
// in the application's page slots at the end, when the controls that loadLight and refreshBin use
// exist.
LightEditTab::LightEditTab(const ktRect& rect, ktWindow* parent)
    : QuendTabBase(rect, parent), application_(&currentApplication()) {
    create();
    for (int32_t r = 0; r < kBinRows; ++r) {
        for (int32_t c = 0; c < kBinColumns; ++c) {
            // Ids and vector places both run row by row: row 2, column 4 gets 10715 + 14 = 10729,
            // which is kLastBinDockId. binDock and onBinDockClick rely on this order.
            auto dock = std::make_unique<SwatchDock>(pageBox(kDockSide * c, kDockSide * r, kDockSide, kDockSide), this,
                                                     kFirstBinDockId + kBinColumns * r + c, SwatchDock::kLightKind,
                                                     true, false);
            dock->setCell(r, c);
            binDocks_.push_back(std::move(dock));
        }
    }
    // Sits right of the grid (5 x 60 = 300) and is as tall as its three rows. The range stays 0 to
    // 0 until refreshBin sets it.
    scrollBar_ = std::make_unique<ktScrollbar>(pageBox(300, 0, 16, 180), this, kScrollBarId, true, 0, 0, 0);
    divider_ = std::make_unique<ktPictureButton>(pageBox(-2, 180, 318, 6), this, -1, 0);
    // One picture serves all four states, so the divider looks the same whatever state the button
    // is in.
    divider_->setNormalPicture(kDividerPicture);
    divider_->setOnPicture(kDividerPicture);
    divider_->setPressedPicture(kDividerPicture);
    divider_->setDisabledPicture(kDividerPicture);
    commandsMenu_ = std::make_unique<ktMenu>(pageBox(181, 191, 121, 17), this, kCommandsMenuId, false, false, false);
    commandsMenu_->appendItem(pageText(kSaveLightString), kSaveLightItem);
    commandsMenu_->selectIndex(0);
    commandsMenu_->setLabel(pageText(kCommandsTitleString), false);
    nameField_ =
        std::make_unique<ktEditField>(pageBox(6, 191, 140, 18), this, kNameFieldId, false, false, false, false, 0);
    bigDock_ =
        std::make_unique<SwatchDock>(pageBox(205, 215, 60, 60), this, kLargeDockId, SwatchDock::kLightKind, true, true);
    colorControl_ = std::make_unique<ktColorControl>(pageBox(57, 217, 28, 20), this, "", kColorId, ktColor(kWhite));
    dropper_ = std::make_unique<ktDropper>(pageBox(88, 217, 20, 20), this, kDropperId, colorControl_.get());
    addCaption(pageBox(27, 223, 28, 20), this, "Color", 0, 0, nullptr, false);
    intensitySlider_ = std::make_unique<ktSlider>("Light Intensity", pageBox(18, 260, 148, 28), this, kIntensityId, 0.0,
                                                  100.0, 100.0, 0, 1, true, false);
    shadowBox_ =
        std::make_unique<ktCheckbox>(pageBox(10, 305, 92, 15), this, "Shadow Casting", kShadowBoxId, true, false);
    // The four lines frame the shadow sliders. The top line starts at x 100 and the left one at y
    // 322, which leaves the upper left corner open for the shadow checkbox.
    const ktColor line(kFrameLine);
    addFill(pageBox(100, 312, 70, 1), this, line);
    addFill(pageBox(170, 312, 1, 75), this, line);
    addFill(pageBox(16, 386, 155, 1), this, line);
    addFill(pageBox(16, 322, 1, 65), this, line);
    darknessSlider_ = std::make_unique<ktSlider>("Shadow Darkness", pageBox(18, 326, 148, 24), this, kDarknessId, 0.0,
                                                 100.0, 70.0, 0, 1, false, false);
    softnessSlider_ = std::make_unique<ktSlider>("Shadow Softness", pageBox(18, 350, 148, 24), this, kSoftnessId, 1.0,
                                                 20.0, 8.0, 0, 1, false, false);
    if (LightPages* pages = lightPageSlots(application_)) pages->lightEditor = this;
}

// The slot is cleared only while it still names this page, so a page registered later keeps its
// entry. The docks hold plain pointers to their items, and currentSwatch_ is declared after
// bigDock_ and would be destroyed before it, so the docks are emptied first.
LightEditTab::~LightEditTab() {
    LightPages* pages = lightPageSlots(application_);
    if (pages != nullptr && pages->lightEditor == this) pages->lightEditor = nullptr;
    bigDock_->setItem(nullptr, false);
    currentSwatch_.reset();
    for (auto& dock : binDocks_) dock->setItem(nullptr, false);
}

// Gives null for a place outside the grid; otherwise row 1, column 2 is entry 7.
SwatchDock* LightEditTab::binDock(int32_t row, int32_t column) const {
    if (row < 0 || row >= kBinRows || column < 0 || column >= kBinColumns) return nullptr;
    return binDocks_[static_cast<size_t>(row * kBinColumns + column)].get();
}

// Null when no lights tab is registered or it has no current light, so callers must test the
// result.
LightX* LightEditTab::editedLight() const {
    LightsTabPage* tab = lightPagesOf(application_).lightsTab;
    return tab != nullptr ? tab->currentLight() : nullptr;
}

bool LightEditTab::isLargeDock(const SwatchDock* dock) const {
    return dock != nullptr && dock == bigDock_.get();
}

// The bin row shown in the top dock row; dock row r shows bin row binScrollRow() + r.
int32_t LightEditTab::binScrollRow() const {
    return scrollBar_->position();
}

// The large dock lets go of the swatch before it is destroyed. The light stays as it is, and the
// page has no swatch until the next loadLight.
void LightEditTab::dropCurrentSwatch() {
    if (!currentSwatch_) return;
    bigDock_->setItem(nullptr, true);
    currentSwatch_.reset();
}

// The thumbnail is marked stale before the paint, so that the dock does not show the old picture
// again.
void LightEditTab::refreshCurrentSwatch() {
    if (!currentSwatch_) return;
    currentSwatch_->markThumbnailDirty();
    bigDock_->paintNow();
}

// The old swatch leaves the dock before it is destroyed, and the new one is made before the dock
// gets it. Clearing undoGesture_ makes the first change to the new light record its own undo
// level.
void LightEditTab::loadLight(LightX* light) {
    bigDock_->setItem(nullptr, true);
    currentSwatch_.reset();
    undoGesture_ = 0;
    nameEdited_ = false;
    // A light whose owner is not a SceneX is treated like no light: the name is emptied and the
    // controls are disabled.
    SceneX* scene = light != nullptr ? dynamic_cast<SceneX*>(light->owner()) : nullptr;
    if (light != nullptr && scene != nullptr) {
        currentSwatch_ = std::make_unique<QuendLightStyle>(scene, light, CopyMode::kReuse);
        bigDock_->setItem(currentSwatch_.get(), true);
        nameField_->setText(light->name());
        const ColorRGBA& c = light->color();
        colorControl_->setColorQuiet(ktColor(channelWord(c.r), channelWord(c.g), channelWord(c.b)));
        // Intensity and darkness are fractions in the light and hundredths on the sliders, so 0.7
        // shows as 70. Softness is shown in its own unit, without scaling.
        intensitySlider_->setValue(light->intensity() * kPercent);
        darknessSlider_->setValue(light->shadowDarkness() * kPercent);
        softnessSlider_->setValue(light->shadowSoftness());
    } else {
        nameField_->setText("");
    }
    enableLightControls(scene != nullptr ? light : nullptr);
    // The field's own notice of the text just shown is no edit of the user's.
    nameEdited_ = false;
}

// Handles three cases: no light, the ambient light, and any other light. The shadow sliders are
// enabled only in the last case, and only if the light casts shadows.
void LightEditTab::enableLightControls(LightX* light) {
    if (light == nullptr) {
        // No light to edit (a scene without lights): nothing here may act.
        nameField_->disable();
        colorControl_->disable();
        intensitySlider_->disable();
        shadowBox_->uncheck();
        shadowBox_->disable();
        darknessSlider_->disable();
        softnessSlider_->disable();
        return;
    }
    colorControl_->enable();
    intensitySlider_->enable();
    // The ambient light is recognised by its name alone, so the name field is locked for it. Its
    // colour and intensity stay editable, but it has no shadow settings here.
    if (std::strcmp(light->name(), LightsTab::kAmbientName) == 0) {
        nameField_->disable();
        shadowBox_->uncheck();
        shadowBox_->disable();
        darknessSlider_->disable();
        softnessSlider_->disable();
        return;
    }
    nameField_->enable();
    shadowBox_->enable();
    if (light->castsShadow()) {
        shadowBox_->check();
        darknessSlider_->enable();
        softnessSlider_->enable();
    } else {
        shadowBox_->uncheck();
        darknessSlider_->disable();
        softnessSlider_->disable();
    }
}

// Fetches the docks' items again from the bin, so it must follow a change of the bin's contents or
// of the scroll position. Without a manager the docks keep what they show.
void LightEditTab::refreshBin(bool redraw) {
    QuendLightManager* manager = currentLightManager();
    if (manager == nullptr) return;
    StyleBin& bin = manager->bin();
    bin.updateRowCount();
    // The last position shows the last row in the middle of the grid, with an empty row below it for drops.
    scrollBar_->setMinimum(0);
    // With 7 rows the maximum is 5: the docks then show rows 5, 6 and 7, and row 7 is the empty
    // one. Fewer than three rows give 0, never a negative maximum.
    scrollBar_->setMaximum(std::max(bin.rows() - 2, 0));
    scrollBar_->setPageStep(kScrollPage);
    const int32_t first = scrollBar_->position();
    for (int32_t r = 0; r < kBinRows; ++r) {
        for (int32_t c = 0; c < kBinColumns; ++c) binDock(r, c)->setItem(bin.itemAt(first + r, c), redraw);
    }
}

// Repaints the items the docks already hold, which is enough after a change of selection; new
// contents need refreshBin.
void LightEditTab::redrawBinDocks() {
    for (auto& dock : binDocks_) dock->paintNow();
}

bool LightEditTab::onMouseDown(ktEvent&) {
    if (QuendLightManager* manager = currentLightManager()) manager->bin().deselectAll();
    redrawBinDocks();
    return false;
}

// Must run before the caller changes the light, because the saved state is the one undo returns
// to. In an intensity drag the first change saves and sets undoGesture_ to 10706, later ones with
// the button down return early, and one with the button up sets it back to 0. A change made with
// no button down saves a level of its own.
void LightEditTab::recordUndo(int32_t controlId) {
    LightX* light = editedLight();
    if (light == nullptr) return;
    const bool held = IsMouseButtonDown();
    if (undoGesture_ == controlId) {
        // The same drag goes on, or its release closes it: one level for the whole gesture.
        if (!held) undoGesture_ = 0;
        return;
    }
    saveUndoObject(light, false);
    undoGesture_ = held ? controlId : 0;
}

// Value 0 marks the text as edited and value 1 tries to commit it; other values do nothing. The
// flag is cleared before the checks, so a refused name is not tried again until the field reports
// another edit.
void LightEditTab::onNameField(int32_t value) {
    if (value == 0) {
        nameEdited_ = true;
        return;
    }
    if (value != 1 || !nameEdited_) return;
    nameEdited_ = false;
    LightX* light = editedLight();
    SceneX* scene = pageScene();
    if (light == nullptr || scene == nullptr) return;
    // The whole text the field holds, not the first 63 characters a field hands out: a long name stays whole.
    char typed[Registry::kMaxNameLength + 2] = {};
    // The buffer has room for one character more than the limit. A name that is too long therefore
    // arrives with a length above kMaxNameLength and is refused below instead of being cut to fit.
    win32::GetWindowTextA(nameField_->handle(), typed, sizeof typed);
    if (typed[0] == '\0' || std::strlen(typed) > static_cast<size_t>(Registry::kMaxNameLength)) return;
    // An unchanged name is dropped here without an undo level, as is one the scene already uses or
    // that is not allowed.
    if (std::strcmp(typed, light->name()) == 0 || sceneHasName(*scene, typed) || !isAllowedUserName(typed)) return;
    // Comes before the rename, while light->name() still gives the old name.
    saveUndoRename(*scene, light->name(), typed);
    light->rename(typed);
    if (LightsTabPage* tab = lightPagesOf(application_).lightsTab) tab->renameCurrentItem(light->name());
}

// The caller has checked that the id lies in the dock range, so the index is valid: 10722 gives 7,
// the dock at row 1, column 2. All docks are repainted because a click can change the selection of
// other swatches too.
void LightEditTab::onBinDockClick(int32_t id, bool shift) {
    QuendLightManager* manager = currentLightManager();
    if (manager == nullptr) return;
    const int32_t index = id - kFirstBinDockId;
    SwatchDock* dock = binDocks_[static_cast<size_t>(index)].get();
    manager->bin().clickSelect(dock->item(), shift);
    redrawBinDocks();
}

// The new position is set before refreshBin, which reads it back to choose the first row.
void LightEditTab::onScroll(ktEvent& e) {
    if (!isBinScroll(e)) return;
    scrollBar_->setPosition(binScrollPosition(*scrollBar_, e, kScrollPage));
    refreshBin(true);
}

// A case that ends in break goes on to the shared repaint at the bottom, while one that returns
// skips it. The test at the top lets the cases use the light without checking it again.
bool LightEditTab::onCommand(ktEvent& e) {
    LightX* light = editedLight();
    if (light == nullptr || e.id == kLargeDockId) return false;
    switch (e.id) {
    case kCommandsMenuId:
        if (e.value == kSaveLightItem) {
            // A light the bin cannot file leaves the bin as it was.
            if (QuendLightManager* manager = currentLightManager()) (void)manager->addLight(light, -2, -2);
            // Shows the new swatch and brings the scroll range up to date with the bin's row
            // count.
            refreshBin(true);
            return false;
        }
        break;
    case kNameFieldId:
        onNameField(e.value);
        return false;
    case kColorId:
    // The dropper was built with the colour control, so both ids read the colour from that
    // control.
    case kDropperId: {
        const ktColor& c = colorControl_->color();
        const ColorRGBA colour(c.r() / 65535.0f, c.g() / 65535.0f, c.b() / 65535.0f, 1.0f);
        // Compared first so that a notice without a change costs no undo level. Alpha is always
        // written as 1 and is not compared.
        if (colour.r != light->color().r || colour.g != light->color().g || colour.b != light->color().b) {
            saveUndoObject(light, false);
            light->setColor(colour);
        }
        break;
    }
    case kIntensityId: {
        // A slider value of 50 becomes 0.5. The comparison comes before recordUndo, so only a real
        // change can open a gesture.
        const double v = intensitySlider_->value() / kPercent;
        if (v != light->intensity()) {
            recordUndo(e.id);
            light->setIntensity(v);
        }
        break;
    }
    case kDarknessId: {
        const double v = darknessSlider_->value() / kPercent;
        if (v != light->shadowDarkness()) {
            recordUndo(e.id);
            light->setShadowDarkness(v);
        }
        break;
    }
    case kSoftnessId: {
        const double v = std::trunc(softnessSlider_->value());
        // Softness is a whole number: 8.7 becomes 8. The clamp keeps the conversion within the
        // range of int32_t, and a value that is not finite becomes 1, the slider's minimum.
        const int32_t softness = std::isfinite(v) ? static_cast<int32_t>(std::clamp(v, -1e6, 1e6)) : 1;
        if (softness != light->shadowSoftness()) {
            recordUndo(e.id);
            light->setShadowSoftness(softness);
        }
        break;
    }
    case kShadowBoxId: {
        // Saved before the flag changes. Unlike the sliders, the checkbox has no drag to group, so
        // each of its notices records a level.
        saveUndoObject(light, false);
        const bool on = shadowBox_->isChecked();
        light->setCastsShadow(on);
        if (on) {
            darknessSlider_->enable();
            softnessSlider_->enable();
        } else {
            darknessSlider_->disable();
            softnessSlider_->disable();
        }
        // The light menu's item style depends on whether the light casts shadows.
        if (LightsTabPage* tab = lightPagesOf(application_).lightsTab) tab->restyleItems();
        break;
    }
    case kScrollBarId:
        onScroll(e);
        return false;
    default:
        // The dock ids lie above kDropperId, so after the click is handled the next line returns
        // without the shared repaint.
        if (e.id >= kFirstBinDockId && e.id <= kLastBinDockId) onBinDockClick(e.id, e.shift);
        if (e.id < kCommandsMenuId || e.id > kDropperId) return false;
        break;
    }
    // The swatch can be missing after dropCurrentSwatch. When there is one, its thumbnail must be
    // stale before the large dock paints.
    if (currentSwatch_) currentSwatch_->markThumbnailDirty();
    if (LightsTabPage* tab = lightPagesOf(application_).lightsTab) tab->preview()->redraw();
    bigDock_->paintNow();
    redrawCurrentViewer();
    return false;
}

void LightEditTab::doBinCommand(ktEvent& e) {
    QuendLightManager* manager = currentLightManager();
    if (manager == nullptr) return;
    StyleBin& bin = manager->bin();
    switch (e.value) {
    case kApplyItem: {
        QuendLightStyle* chosen = nullptr;
        // Takes the first selected light style in bin order; further selected swatches are
        // ignored.
        for (int32_t i = 0; i < bin.count() && chosen == nullptr; ++i) {
            if (bin.item(i)->selectionState() == QuendBinItem::kSelected)
                chosen = dynamic_cast<QuendLightStyle*>(bin.item(i));
        }
        if (chosen == nullptr || !currentSwatch_) return;
        chosen->applyTo(*currentSwatch_);
        // The pointer is taken before the call because loadLight destroys currentSwatch_ and
        // builds a new one. Loading the light again brings the controls to the applied values.
        LightX* light = currentSwatch_->light();
        loadLight(light);
        if (LightsTabPage* tab = lightPagesOf(application_).lightsTab) tab->preview()->redraw();
        refreshCurrentSwatch();
        redrawCurrentViewer();
        return;
    }
    case kDuplicateItem: {
        // The selection is collected once, before the first copy is added, and the docks are
        // refreshed once after the last.
        for (QuendBinItem* swatch : selectedSwatches(bin))
            (void)manager->addCopy(dynamic_cast<QuendLightStyle*>(swatch)); // a copy the bin refuses is not made
        refreshBin(true);
        return;
    }
    case kDeleteItem:
        manager->deleteItems(true);
        return;
    case kLoadItem:
    case kAppendItem:
        // The two commands differ only in the flag: Load replaces, Append does not.
        loadLibrary(e.value == kLoadItem);
        return;
    case kSaveBinItem:
        saveBin();
        return;
    case kClearBinItem:
        manager->deleteItems(false);
        refreshBin(true);
        return;
    default:
        return;
    }
}

void LightEditTab::loadLibrary(bool replace) {
    QuendLightManager* manager = currentLightManager();
    // The lambda uses manager without a test of its own, so readBinLibrary is told whether there
    // is one. It captures locals by reference and must not outlive this call.
    readBinLibrary(kLightLibraryFiles, kOpenPrompt, kUnreadableLibrary, manager != nullptr,
                   [&](DiskFile& file) { return manager->loadLibrary(file, replace); });
}

void LightEditTab::saveBin() {
    saveBinLibrary(currentLightManager(), kLightLibraryFiles, kSavePrompt, kUnsavedLibrary);
}

} // namespace qx
