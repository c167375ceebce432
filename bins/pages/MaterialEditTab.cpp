/*
 * Builds and runs the page on which one material swatch is edited, below a scrolling window onto
 * the material bin. loadMaterial and replaceEditedSwatch choose edited_, and updateControls copies
 * its values into the controls. In the other direction onCommand hands each control's event to a
 * handler that writes to edited_, and refreshCurrentSwatch then repaints what shows the material.
 * The bin docks hold no position of their own in the bin: refreshBin fills them from the scroll
 * position. Three pieces of state link separate events: pristine_ (new and untouched),
 * undoGesture_ (the slider being dragged) and nameEdited_ (typing not yet applied).
 */
#include "bins/pages/MaterialEditTab.h"

#include "bins/QuendMaterialManager.h"
#include "bins/QuendMaterialStyle.h"
#include "bins/StyleBin.h"
#include "bins/SwatchDock.h"
#include "bins/pages/MaterialPageSet.h"
#include "bins/pages/MaterialPaletteTab.h"
#include "bins/pages/PageHelpers.h"
#include "kt/controls/ktCheckbox.h"
#include "kt/controls/ktColorControl.h"
#include "kt/controls/ktDropper.h"
#include "kt/controls/ktEditField.h"
#include "kt/controls/ktMenu.h"
#include "kt/controls/ktPictureButton.h"
#include "kt/controls/ktPictureChooser.h"
#include "kt/controls/ktScrollbar.h"
#include "kt/controls/ktSlider.h"
#include "kt/draw/PictureResource.h"
#include "kt/draw/ktColor.h"
#include "kt/window/ModalLoop.h"
#include "platform/win32/Win32.h"
#include "scene/core/Registry.h"
#include "scene/doc/SceneX.h"
#include "scene/io/DiskFile.h"
#include "scene/material/MaterialX.h"
#include "scene/member/SceneCopy.h"
#include "scene/ports/UiServices.h"
#include "scene/ports/ktPicture.h"
#include "setup/names/UserNames.h"
#include "setup/selection/SelectionState.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

namespace qx {

namespace {

constexpr int32_t kCommandsTitleString = 134, kNewString = 135, kDuplicateString = 136, kSaveToBinString = 137,
                  kClearMapString = 138, kKeepUsedPrompt = 161;
constexpr int32_t kSeparatorPicture = 311;
constexpr int32_t kInitialColor = 9, kFillColor = 6;
// Answers of showAlert as loadLibrary reads them. An answer that is neither of these counts as
// "No".
constexpr int32_t kYes = 1, kCancel = 3;
// The bin window's page step, in rows.
constexpr int32_t kScrollPage = 3;
// Brightness is a fraction in the material and hundredths on its slider.
constexpr double kPercent = 100.0;
// The scene's material that loadMaterial copies when it makes a new one.
constexpr const char* kDefaultMaterial = "defaultMtl";
constexpr const char* kNoMapTitle = "-";

// The swatch's map slots in the page's order: colour, bump, reflection, transparency.
constexpr QuendMaterialStyle::MapSlot kSlots[MaterialEditTab::kMapSlots] = {
    QuendMaterialStyle::kColorMapSlot, QuendMaterialStyle::kBumpMapSlot, QuendMaterialStyle::kReflectionMapSlot,
    QuendMaterialStyle::kTransparencyMapSlot};
// Entry i belongs to slot i of kSlots, so both tables must keep the same order.
constexpr int32_t kChooserTops[MaterialEditTab::kMapSlots] = {221, 300, 337, 374};

// One row of the slider table. The constructor places each slider at top and picks the member that
// keeps it by id.
struct SliderSpec {
    int32_t id;
    const char* title;
    int32_t top;
    double minimum, maximum, initial;
    bool curved;
};
// The order of the rows is free, but a new slider needs its own case in the constructor's switch
// as well: an id without one falls to the default there and would replace the reflectivity slider.
// Brightness runs from 0 to 100 here although the material stores a fraction.
constexpr SliderSpec kSliders[] = {
    {MaterialEditTab::kSharpnessId, "Highlight Sharpness", 245, 2.0, 200.0, 20.0, true},
    {MaterialEditTab::kBrightnessId, "Highlight Brightness", 270, 0.0, 100.0, 0.0, false},
    {MaterialEditTab::kBumpinessId, "Bumpiness", 300, -100.0, 100.0, 0.0, false},
    {MaterialEditTab::kTransparencyId, "Transparency", 338, 0.0, 100.0, 0.0, false},
    {MaterialEditTab::kReflectivityId, "Reflectivity", 376, 0.0, 100.0, 0.0, false},
};

} // namespace

// The order of construction matters. The controls take this window as their parent, so create()
// comes first; refreshBin needs the docks and the scroll bar; the dropper needs the colour
// control.
MaterialEditTab::MaterialEditTab(const ktRect& rect, ktWindow* parent)
    : QuendTabBase(rect, parent), application_(&currentApplication()) {
    binDocks_.reserve(kBinRows * kBinColumns);
    create();
    separator_ = std::make_unique<ktPictureButton>(pageBox(-2, 180, 318, 6), this, -1, 0);
    separator_->setNormalPicture(kSeparatorPicture);
    separator_->setOnPicture(kSeparatorPicture);
    separator_->setPressedPicture(kSeparatorPicture);
    separator_->setDisabledPicture(kSeparatorPicture);
    for (int32_t r = 0; r < kBinRows; ++r) {
        for (int32_t c = 0; c < kBinColumns; ++c) {
            // Docks are numbered row by row, so the dock at row r, column c has offset kBinColumns
            // * r + c both in its id and in binDocks_. onDockClick subtracts kFirstBinDockId to
            // get the index back.
            auto dock = std::make_unique<SwatchDock>(pageBox(kDockSide * c, kDockSide * r, kDockSide, kDockSide), this,
                                                     kFirstBinDockId + kBinColumns * r + c, SwatchDock::kMaterialKind,
                                                     true, false);
            dock->setCell(r, c);
            binDocks_.push_back(std::move(dock));
        }
    }
    scrollBar_ = std::make_unique<ktScrollbar>(pageBox(300, 0, 16, 180), this, kScrollBarId, true, 0, 0, 0);
    // The page enters itself as the editor before the set attaches to the manager. The destructor
    // undoes the two in the same order.
    if (MaterialPageSet* pages = materialPageSlots(application_)) {
        pages->editor = this;
        pages->attachToManager();
    }
    // Safe to call only from here on, because it reads the scroll bar and writes to all the docks.
    refreshBin(true);
    nameField_ =
        std::make_unique<ktEditField>(pageBox(6, 196, 176, 18), this, kNameFieldId, false, false, false, false, 0);
    for (const SliderSpec& s : kSliders) {
        auto slider = std::make_unique<ktSlider>(s.title, pageBox(1, s.top, 131, 24), this, s.id, s.minimum, s.maximum,
                                                 s.initial, 0, 1, false, s.curved);
        // The slider is moved into exactly one member, by which slider() and updateControls find
        // it later.
        switch (s.id) {
        case kSharpnessId:
            sharpnessSlider_ = std::move(slider);
            break;
        case kBrightnessId:
            brightnessSlider_ = std::move(slider);
            break;
        case kBumpinessId:
            bumpinessSlider_ = std::move(slider);
            break;
        case kTransparencyId:
            transparencySlider_ = std::move(slider);
            break;
        default:
            reflectivitySlider_ = std::move(slider);
            break;
        }
    }
    commandsMenu_ = std::make_unique<ktMenu>(pageBox(185, 197, 125, 17), this, kCommandsMenuId, false, false, false);
    commandsMenu_->appendItem(pageText(kNewString), kNewItem);
    commandsMenu_->appendItem(pageText(kDuplicateString), kDuplicateItem);
    commandsMenu_->appendItem(pageText(kSaveToBinString), kSaveToBinItem);
    commandsMenu_->appendItem(pageText(kClearMapString), kClearMapItem);
    commandsMenu_->selectIndex(0);
    commandsMenu_->setLabel(pageText(kCommandsTitleString), false);
    bigDock_ = std::make_unique<SwatchDock>(pageBox(235, 221, 60, 60), this, kLargeDockId, SwatchDock::kMaterialKind,
                                            true, true);
    colorControl_ =
        std::make_unique<ktColorControl>(pageBox(37, 222, 26, 20), this, "", kColorId, ktColor(kInitialColor));
    // The dropper works through the colour control. onCommand therefore treats both ids alike and
    // reads the colour from colorControl_.
    dropper_ = std::make_unique<ktDropper>(pageBox(68, 222, 20, 20), this, kDropperId, colorControl_.get());
    addCaption(pageBox(11, 226, 28, 20), this, "Color", 0, 0, nullptr, false);
    // The index i ties a row together: chooser, checkbox and pop-up get their first id plus i, and
    // kSlots[i] is the map slot they edit. onCommand subtracts the first id to find the slot
    // again.
    for (int32_t i = 0; i < kMapSlots; ++i) {
        const int32_t top = kChooserTops[i];
        const auto at = static_cast<size_t>(i);
        mapChoosers_[at] = std::make_unique<ktPictureChooser>(pageBox(138, top, 37, 32), this, kFirstChooserId + i);
        mapBoxes_[at] =
            std::make_unique<ktCheckbox>(pageBox(178, top - 2, 16, 14), this, "", kFirstBoxId + i, true, false);
        mapPopups_[at] =
            std::make_unique<ktMenu>(pageBox(178, top + 15, 40, 17), this, kFirstPopupId + i, false, false, false);
        mapPopups_[at]->hideMarks();
    }
    // Gives each pop-up its "no layer map" item at index 0, which the other methods select to show
    // that a slot has no layer map.
    layerMapPopupTitle();
}

// The docks are emptied before the unsaved swatch is removed from the bin, so that no dock of this
// page still points at it. The set's editor entry is cleared only if it is still this page, since
// another editor may have taken the place.
MaterialEditTab::~MaterialEditTab() {
    MaterialPageSet* pages = materialPageSlots(application_);
    if (pages != nullptr && pages->editor == this) pages->editor = nullptr;
    for (auto& dock : binDocks_) dock->setItem(nullptr, false);
    bigDock_->setItem(nullptr, false);
    // A new material nobody saved goes with the editor; the bin keeps the placed ones.
    QuendMaterialManager* m = &currentApplication() == application_ ? manager() : nullptr;
    // m is null when the current application is not the one this page was made for, and then no
    // bin is touched. The contains check covers a swatch that has already left the bin.
    if (m != nullptr && edited_ != nullptr && !edited_->isPlaced() && m->bin().contains(edited_))
        m->bin().removeItem(edited_);
    edited_ = nullptr;
    // Comes after the editor entry was cleared, so that the set can see this page is gone.
    if (pages != nullptr) pages->detachWhenEmpty();
}

// Asked for afresh on each call instead of being kept, and it can be null, so callers test it
// before use.
QuendMaterialManager* MaterialEditTab::manager() const {
    return currentMaterialManager();
}

// Gives null for an id that is no slider. onSlider uses the result untested, so it may only be
// called with the five slider ids.
ktSlider* MaterialEditTab::slider(int32_t id) const {
    switch (id) {
    case kSharpnessId:
        return sharpnessSlider_.get();
    case kBrightnessId:
        return brightnessSlider_.get();
    case kBumpinessId:
        return bumpinessSlider_.get();
    case kTransparencyId:
        return transparencySlider_.get();
    case kReflectivityId:
        return reflectivitySlider_.get();
    default:
        return nullptr;
    }
}

// An index outside the window gives null instead of an error. refreshCurrentSwatch relies on this
// for swatches that are scrolled out of view.
SwatchDock* MaterialEditTab::binDock(int32_t k) const {
    if (k < 0 || k >= static_cast<int32_t>(binDocks_.size())) return nullptr;
    return binDocks_[static_cast<size_t>(k)].get();
}

int32_t MaterialEditTab::scrollValue() const {
    return scrollBar_->position();
}

// ---- Loading a material

void MaterialEditTab::loadMaterial(QuendMaterialStyle* swatch) {
    QuendMaterialManager* m = manager();
    // Leaving a swatch lowers its material's default flag in two cases: at once if the swatch is
    // still pristine, otherwise only if the manager does not keep it and it has no row in the bin.
    // Loading the swatch already being edited skips all this.
    if (edited_ != nullptr && edited_ != swatch) {
        MaterialX* old = edited_->material();
        if (pristine_) {
            if (old != nullptr) old->setDefaultFlag(false);
        } else if (m == nullptr || !m->offerToKeepReplaced(edited_)) {
            if (old != nullptr && edited_->row() == -1) old->setDefaultFlag(false);
        }
    }
    // Null asks for a new material, which takes a free name in the scene and the values of the
    // default material.
    if (swatch == nullptr) {
        SceneX* scene = pageScene();
        if (scene == nullptr || m == nullptr) return;
        char name[SceneInterface::kNameBufferSize];
        makeFreeName(*scene, QuendMaterialStyle::kDefaultName, name);
        MaterialX* prototype = scene->findMaterial(kDefaultMaterial);
        // Scene text may lack the default material: it is made again with the factory values, as a new scene has it.
        if (prototype == nullptr && scene->findMember(kDefaultMaterial) == nullptr) {
            // Reached only if no member at all has the default name, so the name cannot clash with
            // one of another kind.
            prototype = new MaterialX(scene, kDefaultMaterial);
            prototype->setDefaultFlag(true);
        }
        // The prototype is still null when a member that is not a material holds the default name.
        // The new material then starts from the constructor's own values.
        auto* material = prototype != nullptr ? new MaterialX(scene, name, *prototype) : new MaterialX(scene, name);
        edited_ = m->addMaterial(material);
        // Lets a later load drop this material without asking. onCommand clears it as soon as an
        // edit reaches its common ending.
        pristine_ = true;
    } else if (swatch != edited_) {
        edited_ = swatch;
        pristine_ = false;
    }
    // Ends any slider gesture, so the first change to the newly loaded material records an undo
    // level of its own.
    undoGesture_ = 0;
    if (edited_ != nullptr)
        if (MaterialX* material = edited_->material()) material->setDefaultFlag(true);
    bigDock_->setItem(edited_, true);
    unselectChoosers();
    updateControls();
}

// Unlike loadMaterial, this asks nothing about the swatch it replaces and leaves that one's
// default flag and pristine_ as they are. With null the large dock empties, while the other
// controls keep their last values because updateControls returns early.
void MaterialEditTab::replaceEditedSwatch(QuendMaterialStyle* swatch) {
    edited_ = swatch;
    undoGesture_ = 0;
    if (edited_ != nullptr)
        if (MaterialX* material = edited_->material()) material->setDefaultFlag(true);
    bigDock_->setItem(edited_, true);
    unselectChoosers();
    updateControls();
}

// Drops the pointer without touching the swatch itself. Until another one is loaded, onCommand
// still serves scrolling and dock clicks but ignores the editing controls.
void MaterialEditTab::forgetEditedSwatch() {
    edited_ = nullptr;
    undoGesture_ = 0;
    bigDock_->setItem(nullptr, true);
}

void MaterialEditTab::reset() {
    loadMaterial(nullptr);
    refreshBin(true);
}

void MaterialEditTab::updateControls() {
    if (edited_ == nullptr) return;
    nameField_->setText(edited_->name());
    // The field's own notice of the text just shown is no edit of the user's.
    nameEdited_ = false;
    sharpnessSlider_->setValue(edited_->getHighlightSharpness());
    // A stored 0.35 shows as 35, and onSlider divides by the same factor on the way back. The
    // other sliders show the stored value unscaled.
    brightnessSlider_->setValue(edited_->getHighlightBrightness() * kPercent);
    bumpinessSlider_->setValue(edited_->getBumpiness());
    transparencySlider_->setValue(edited_->getTransparency());
    reflectivitySlider_->setValue(edited_->getReflectivity());
    // The starting colour stands if getColor writes nothing.
    ktColor colour(kFillColor);
    edited_->getColor(colour);
    colorControl_->setColorQuiet(colour);
    colorControl_->redraw();
    for (int32_t i = 0; i < kMapSlots; ++i) {
        const QuendMaterialStyle::MapSlot slot = kSlots[i];
        // A slot without a map shows the empty chooser.
        (void)fillLayerMapPopup(edited_->mapImage(slot), edited_->mapThumbnail(slot), mapChooser(i), mapBox(i),
                                edited_->mapEnabled(slot), mapPopup(i));
    }
    unselectChoosers();
}

// Shows one slot's map in its chooser, checkbox and pop-up. A name starting with '|' is looked up
// as a layer map: kLayerMapPrefix followed by "3" gives the title "3" and selects the item "Layer
// Map 3". Other names, and null, select item 0 and keep the thumbnail passed in. Returns whether
// the box ended up checked; the swatch itself is not changed.
bool MaterialEditTab::fillLayerMapPopup(const char* imageName, ktPicture* thumbnail, ktPictureChooser* chooser,
                                        ktCheckbox* box, bool enabled, ktMenu* popup) {
    // Owns the layer map picture until the function returns, since thumbnail only points at it
    // when chooser->setMap is called.
    std::unique_ptr<ktPicture> layerPicture;
    if (imageName != nullptr && imageName[0] == '|') {
        std::string digits;
        int32_t index = 0;
        const size_t prefix = std::strlen(kLayerMapPrefix);
        if (std::strncmp(imageName, kLayerMapPrefix, prefix) == 0 && std::strlen(imageName) > prefix) {
            digits = imageName + prefix;
            const std::string item = std::string("Layer Map ") + digits;
            char entry[ktMenu::kTextEntrySize];
            // The text must match what layerMapName appended, apart from upper and lower case.
            // Without a match index stays 0.
            for (int32_t k = 0; k < popup->itemCount(); ++k) {
                if (popup->itemText(k, entry) && strcasecmp(entry, item.c_str()) == 0) {
                    index = k;
                    break;
                }
            }
        }
        popup->selectIndex(index);
        popup->setLabel(digits.c_str(), true);
        if (index != 0) {
            layerPicture = pictureFromResource(instance(), kLayerMapPicture);
            thumbnail = layerPicture.get();
        } else {
            // The name refers to a layer map the pop-up does not list, so the box is shown
            // unchecked, though the title still gives the number.
            enabled = false;
        }
    } else {
        popup->setLabel(kNoMapTitle, true);
        popup->selectIndex(0);
    }
    if (enabled)
        box->check();
    else
        box->uncheck();
    box->redraw();
    chooser->setMap(imageName, thumbnail);
    chooser->redraw();
    return enabled;
}

// ---- The bin window

void MaterialEditTab::refreshBin(bool redraw) {
    QuendMaterialManager* m = manager();
    if (m == nullptr) return;
    StyleBin& bin = m->bin();
    bin.updateRowCount();
    // The last position keeps one empty row below the last one, to drop into.
    scrollBar_->setMinimum(0);
    // With 7 rows (0 to 6) the maximum is 5, so the window's first two rows then show rows 5 and
    // 6. With fewer than two rows the maximum stays 0.
    scrollBar_->setMaximum(std::max(bin.rows() - 2, 0));
    scrollBar_->setPageStep(kScrollPage);
    // The bin may have shrunk since the last refresh, so the old position is brought back into the
    // new range before the docks are filled from it.
    scrollBar_->setPosition(std::clamp(scrollBar_->position(), scrollBar_->minimum(), scrollBar_->maximum()));
    const int32_t first = scrollBar_->position();
    for (int32_t k = 0; k < kBinRows * kBinColumns; ++k) {
        SwatchDock* dock = binDock(k);
        // Dock k shows the bin cell k / kBinColumns rows below the scroll position. An empty cell
        // gives null, which clears the dock.
        dock->setItem(bin.itemAt(first + k / kBinColumns, k % kBinColumns), redraw);
        if (redraw) dock->redraw();
    }
}

void MaterialEditTab::redrawBinDocks() {
    for (auto& dock : binDocks_) dock->paintNow();
}

void MaterialEditTab::redrawLargeDock() {
    bigDock_->paintNow();
}

void MaterialEditTab::redrawSwatches() {
    redrawBinDocks();
    redrawLargeDock();
}

// Called after an edit. The thumbnail is marked out of date first, so the redraws that follow do
// not show the old picture.
void MaterialEditTab::refreshCurrentSwatch() {
    if (edited_ == nullptr) return;
    edited_->markThumbnailDirty();
    if (edited_->isPlaced()) {
        // With the scroll position at 4, a swatch in row 5, column 2 is at dock kBinColumns + 2.
        // One in row 3 gives a negative index, for which binDock returns null.
        const int32_t k = (edited_->row() - scrollValue()) * kBinColumns + edited_->column();
        if (SwatchDock* dock = binDock(k)) dock->redraw();
    }
    bigDock_->redraw();
    const MaterialPageSet& pages = materialPagesOf(application_);
    SelectionState* selection = materialSelection();
    if (selection == nullptr) return;
    bool shown = false;
    for (int32_t i = 0; i < MaterialPaletteTab::kWells; ++i) {
        const NameRef* m = selection->dockMaterial(i);
        // The wells refer to materials by name, so a well shows this material if the names are
        // equal.
        if (m == nullptr || std::strcmp(m->name(), edited_->name()) != 0) continue;
        shown = true;
        if (pages.palette != nullptr) pages.palette->well(i)->redraw();
    }
    // The viewer is redrawn only if one of the wells holds the material, even when the palette
    // page itself is not open.
    if (shown) redrawCurrentViewer();
}

// Takes the pop-ups back to their single "none" item. It must run before layerMapName is called
// for a new list, as it removes whatever was appended earlier.
void MaterialEditTab::layerMapPopupTitle() {
    for (auto& popup : mapPopups_) {
        popup->removeAll();
        popup->appendItem(kNoLayerMap, kNoLayerMapValue);
        popup->selectIndex(0);
        popup->setLabel(kNoMapTitle, true);
    }
}

// Layer map n carries the value n + 1, and onLayerMapChoice subtracts the 1 again. Changing the
// item text here means changing the search in fillLayerMapPopup too.
void MaterialEditTab::layerMapName(int32_t n) {
    char item[32];
    std::snprintf(item, sizeof item, "Layer Map %d", n);
    for (auto& popup : mapPopups_) popup->appendItem(item, n + 1);
}

// ---- Events

void MaterialEditTab::unselectChoosers() {
    for (auto& chooser : mapChoosers_) chooser->setSelected(false);
}

void MaterialEditTab::paintSelection() {
    redrawSwatches();
    if (MaterialPaletteTab* palette = materialPagesOf(application_).palette) palette->redrawWells();
}

void MaterialEditTab::setMap(int32_t slot, const char* path, const ktPicture* picture) {
    // A name that is no map leaves the slot empty, as the chooser then shows.
    (void)edited_->setMap(kSlots[slot], path, picture);
}

// Like setMap, this needs a swatch being edited and does not test for one. onCommand and
// doMaterialCommand return early when there is none.
void MaterialEditTab::setMapEnabled(int32_t slot, bool on) {
    edited_->setMapEnabled(kSlots[slot], on);
}

void MaterialEditTab::onSlider(int32_t id) {
    const double v = slider(id)->value();
    // One level for the whole drag: the notifications while the button stays down, and the one its release sends,
    // share the level of the first.
    const bool held = IsMouseButtonDown();
    bool record = true;
    // In a drag the first notification finds another value here, records and stores the id. Later
    // ones find their own id and do not record, and the one sent on release also sets it back to
    // 0. A change made without the mouse button records each time and leaves 0.
    if (undoGesture_ == id) {
        record = false;
        if (!held) undoGesture_ = 0;
    } else {
        undoGesture_ = held ? id : 0;
    }
    switch (id) {
    case kSharpnessId:
        edited_->setHighlightSharpness(v, record);
        break;
    case kBrightnessId:
        edited_->setHighlightBrightness(v / kPercent, record);
        break;
    case kBumpinessId:
        edited_->setBumpiness(v, record);
        break;
    case kTransparencyId:
        edited_->setTransparency(v, record);
        break;
    default:
        edited_->setReflectivity(v, record);
        break;
    }
}

// The field sends 0 when its text changes, which is only noted, and 1 when the entry is to be
// applied.
void MaterialEditTab::onNameField(int32_t value) {
    if (value == 0) {
        nameEdited_ = true;
        return;
    }
    // Only an edit of the user's renames: clicking into the field and out leaves even a long name whole.
    if (value != 1 || !nameEdited_) return;
    nameEdited_ = false;
    // Room for one character more than the limit plus the terminator, so an overlong name is
    // noticed and refused instead of being cut to a valid length.
    char typed[Registry::kMaxNameLength + 2] = {};
    win32::GetWindowTextA(nameField_->handle(), typed, sizeof typed);
    if (typed[0] == '\0' || std::strlen(typed) > static_cast<size_t>(Registry::kMaxNameLength)) return;
    // An unchanged name stops here, as does one the naming rules do not allow.
    if (std::strcmp(typed, edited_->name()) == 0 || !isAllowedUserName(typed)) return;
    if (!edited_->rename(typed)) return;
    redrawLargeDock();
}

void MaterialEditTab::onChooserClick(int32_t slot) {
    ktPictureChooser* chooser = mapChooser(slot);
    // A chooser without a picture cannot be selected, so the Clear Map command has nothing to act
    // on there.
    if (chooser->thumbnail() == nullptr) return;
    for (int32_t i = 0; i < kMapSlots; ++i) mapChooser(i)->setSelected(i == slot);
}

// The chooser's id arrives in the event's value, not in its id, so it is checked against the range
// before it is used as an index.
void MaterialEditTab::onMapChosen(int32_t chooserId) {
    const int32_t slot = chooserId - kFirstChooserId;
    if (slot < 0 || slot >= kMapSlots) return;
    ktPictureChooser* chooser = mapChooser(slot);
    mapBox(slot)->check();
    mapBox(slot)->redraw();
    PathName* path = chooser->mapPath();
    setMap(slot, path != nullptr ? path->c_str() : nullptr, chooser->thumbnail());
    setMapEnabled(slot, mapBox(slot)->isChecked());
    for (int32_t i = 0; i < kMapSlots; ++i) mapChooser(i)->setSelected(i == slot);
    // The chosen map replaces any layer map the slot had, so the pop-up goes back to "none".
    mapPopup(slot)->selectIndex(0);
    mapPopup(slot)->setLabel(kNoMapTitle, true);
    mapPopup(slot)->redraw();
}

// For the value 4, n is 3: the slot gets the name kLayerMapPrefix followed by "3", the title
// becomes "3" and the box is checked. The "none" value empties the slot and unchecks the box.
void MaterialEditTab::onLayerMapChoice(int32_t slot, int32_t value) {
    ktCheckbox* box = mapBox(slot);
    ktMenu* popup = mapPopup(slot);
    ktPictureChooser* chooser = mapChooser(slot);
    if (value > kNoLayerMapValue) {
        const int32_t n = value - 1;
        box->check();
        char name[32];
        std::snprintf(name, sizeof name, "%s%d", kLayerMapPrefix, n);
        std::unique_ptr<ktPicture> picture = pictureFromResource(instance(), kLayerMapPicture);
        setMap(slot, name, picture.get());
        chooser->setMap(name, picture.get());
        char title[16];
        std::snprintf(title, sizeof title, "%d", n);
        popup->setLabel(title, true);
    } else {
        box->uncheck();
        setMap(slot, nullptr, nullptr);
        popup->selectIndex(0);
        popup->setLabel(kNoMapTitle, true);
        chooser->setMap(nullptr, nullptr);
    }
    box->redraw();
    popup->redraw();
    chooser->redraw();
    unselectChoosers();
    // Passes the state the box was given above on to the swatch, so the two agree.
    setMapEnabled(slot, box->isChecked());
}

void MaterialEditTab::onScroll(ktEvent& e) {
    scrollBar_->setPosition(binScrollPosition(*scrollBar_, e, kScrollPage));
    refreshBin(true);
}

void MaterialEditTab::onDockClick(int32_t id, bool shift) {
    QuendMaterialManager* m = manager();
    if (m == nullptr) return;
    SwatchDock* dock = id == kLargeDockId ? bigDock_.get() : binDock(id - kFirstBinDockId);
    // Clicking an empty dock passes null, so clickSelect decides what such a click does to the
    // selection.
    m->bin().clickSelect(dock != nullptr ? dock->item() : nullptr, shift);
    paintSelection();
}

bool MaterialEditTab::onCommand(ktEvent& e) {
    // Ids past the last bin dock are turned away first. That is why the later test against
    // kFirstBinDockId alone is enough to recognise a bin dock.
    if (e.id > kLastBinDockId) return false;
    if (e.id == kScrollBarId) {
        onScroll(e);
        return false;
    }
    if (e.id == kLargeDockId || e.id >= kFirstBinDockId) {
        onDockClick(e.id, e.shift);
        return false;
    }
    // Before the first material is loaded the other controls have nothing to act on.
    if (edited_ == nullptr) return false;
    // Stays true for events that may have changed the material. The commands menu and the name
    // field return before the common ending and do their own repainting.
    bool finish = true;
    switch (e.id) {
    case kSharpnessId:
    case kBrightnessId:
    case kBumpinessId:
    case kTransparencyId:
    case kReflectivityId:
        onSlider(e.id);
        break;
    case kCommandsMenuId:
        doMaterialCommand(e);
        // The menu lists actions, not a state, so it goes back to its first item after each one.
        commandsMenu_->selectIndex(0);
        return false;
    case kColorId:
    case kDropperId:
        edited_->setColor(colorControl_->color());
        break;
    case ktPictureChooser::kMapChosenCommand:
        onMapChosen(e.value);
        break;
    case kNameFieldId:
        onNameField(e.value);
        return false;
    default:
        if (e.id >= kFirstChooserId && e.id < kFirstChooserId + kMapSlots) {
            onChooserClick(e.id - kFirstChooserId);
            // Selecting a chooser only marks it on the page, so the material does not count as
            // edited.
            finish = false;
        } else if (e.id >= kFirstBoxId && e.id < kFirstBoxId + kMapSlots) {
            setMapEnabled(e.id - kFirstBoxId, mapBox(e.id - kFirstBoxId)->isChecked());
        } else if (e.id >= kFirstPopupId && e.id < kFirstPopupId + kMapSlots) {
            onLayerMapChoice(e.id - kFirstPopupId, e.value);
        }
        break;
    }
    if (finish) {
        // From now on loadMaterial lets the manager offer to keep this material before another
        // replaces it.
        pristine_ = false;
        refreshCurrentSwatch();
    }
    return false;
}

// A click on the page's background clears both selections, the chosen map and the swatches picked
// in the bin.
bool MaterialEditTab::onMouseDown(ktEvent&) {
    unselectChoosers();
    if (QuendMaterialManager* m = manager()) m->bin().deselectAll();
    paintSelection();
    return false;
}

// ---- Commands

void MaterialEditTab::clearSelectedMap() {
    for (int32_t i = 0; i < kMapSlots; ++i) {
        // onChooserClick leaves at most one chooser selected, so the loop stops after the first it
        // finds.
        if (!mapChooser(i)->isSelected()) continue;
        setMap(i, nullptr, nullptr);
        setMapEnabled(i, false);
        const QuendMaterialStyle::MapSlot slot = kSlots[i];
        // A slot without a map shows the empty chooser.
        (void)fillLayerMapPopup(edited_->mapImage(slot), edited_->mapThumbnail(slot), mapChooser(i), mapBox(i),
                                edited_->mapEnabled(slot), mapPopup(i));
        break;
    }
    unselectChoosers();
    refreshCurrentSwatch();
}

void MaterialEditTab::doMaterialCommand(ktEvent& e) {
    QuendMaterialManager* m = manager();
    if (m == nullptr || edited_ == nullptr) return;
    switch (e.value) {
    case kNewItem:
        loadMaterial(nullptr);
        return;
    case kDuplicateItem:
        // If the bin makes no copy, the present swatch stays in the editor.
        if (QuendMaterialStyle* copy = m->bin().addCopy(edited_, false)) loadMaterial(copy);
        return;
    case kSaveToBinItem:
        // Row -1 means the swatch has no cell in the bin yet. One that is already filed is left
        // where it is.
        if (edited_->row() == -1) {
            (void)m->bin().placeItem(edited_, -2, -2); // the edited swatch is the bin's own, so it is filed
            refreshBin(true);
        }
        return;
    case kClearMapItem:
        clearSelectedMap();
        return;
    default:
        return;
    }
}

// Closes gaps in reading order. If row 0 holds A, an empty cell, B and C, then B moves to column
// 1, and C to column 2, which B has just left. Swatches before the first gap stay put.
void MaterialEditTab::closeUpBin(StyleBin& bin) {
    bin.updateRowCount();
    const int32_t rows = bin.rows();
    bool gap = false;
    for (int32_t r = 0; r < rows; ++r) {
        for (int32_t c = 0; c < bin.columns(); ++c) {
            QuendBinItem* swatch = bin.itemAt(r, c);
            if (swatch == nullptr) {
                // Stays set for the rest of the walk, because each move leaves a free cell behind
                // for the next swatch.
                gap = true;
                continue;
            }
            if (!gap) continue;
            int32_t row = 0, column = 0;
            bin.firstFreeCell(row, column);
            swatch->setBinPosition(row, column);
        }
    }
    // Counted again because the moves may have emptied the last rows.
    bin.updateRowCount();
}

// Loads a library into the bin, in place of its contents or in addition to them. The question and
// the file dialog come before any change, so leaving either one changes nothing.
void MaterialEditTab::loadLibrary(bool replace) {
    QuendMaterialManager* m = manager();
    if (m == nullptr) return;
    StyleBin& bin = m->bin();
    bool keepUsed = false;
    if (replace) {
        bool anyPlaced = false;
        for (int32_t i = 0; i < bin.count() && !anyPlaced; ++i) anyPlaced = bin.item(i)->isPlaced();
        // With nothing placed in the bin there is nothing to keep, so the question is skipped.
        if (anyPlaced) {
            const int32_t answer = showAlert(topWindow(), pageText(kKeepUsedPrompt), "Yes", "No", "Cancel", 0);
            if (answer == kCancel) return;
            keepUsed = answer == kYes;
        }
    }
    char path[UiServices::kPathSize] = {};
    if (!uiServices().openDialog(kMaterialLibraryFiles, kOpenPrompt, path)) return;
    DiskFile file(path);
    if (file.openRead() != 0) {
        uiServices().showMessageBox(kUnreadableLibrary);
        return;
    }
    // The unused swatches go, and the used ones close up, only once the library was read whole: a cancelled
    // dialog or a bad file leaves the bin as it was.
    auto keepOnlyUsed = [m] {
        m->selectAllUnused();
        m->deleteItems(true);
        closeUpBin(m->bin());
    };
    // "Yes" loads without replacing and hands over keepOnlyUsed to clear out the unused swatches.
    // "No" replaces the whole bin. Appending passes false and no callback, so the present swatches
    // stay.
    const int32_t result =
        keepUsed ? m->loadLibrary(file, false, keepOnlyUsed) : m->loadLibrary(file, replace && !keepUsed);
    file.close();
    if (result != 0) uiServices().showMessageBox(kUnreadableLibrary);
}

void MaterialEditTab::saveBin() {
    saveBinLibrary(manager(), kMaterialLibraryFiles, kSavePrompt, kUnsavedLibrary);
}

void MaterialEditTab::doBinCommand(ktEvent& e) {
    QuendMaterialManager* m = manager();
    if (m == nullptr) return;
    StyleBin& bin = m->bin();
    switch (e.value) {
    case kDuplicateSelectedItem: {
        // The list of selected swatches is fetched once, before the first copy is made.
        for (QuendBinItem* swatch : selectedSwatches(bin))
            (void)bin.addCopy(dynamic_cast<QuendMaterialStyle*>(swatch), true); // a copy the bin refuses is not made
        refreshBin(true);
        return;
    }
    case kSelectUnusedItem:
        m->selectAllUnused();
        paintSelection();
        return;
    case kDeleteSelectedItem:
        // True limits the deletion to selected swatches; keepOnlyUsed depends on this after
        // selecting the unused ones. Clearing the bin passes false.
        m->deleteItems(true);
        return;
    case kLoadItem:
    case kAppendItem:
        // Load and Append differ only in this flag: Load replaces the bin's contents, Append adds
        // to them.
        loadLibrary(e.value == kLoadItem);
        return;
    case kSaveBinItem:
        saveBin();
        return;
    case kClearBinItem:
        m->deleteItems(false);
        refreshBin(true);
        return;
    default:
        return;
    }
}

} // namespace qx
