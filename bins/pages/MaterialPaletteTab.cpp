/*
 * Shows the selection's six material slots as wells and writes changes back to them. Data runs
 * both ways: refresh reads the slots and puts the matching bin swatches into the wells, while
 * setWell and applyWell send a well's swatch back to the selection and redraw the viewer. An empty
 * well and the default material stand for each other in both directions. Which wells are selected
 * is not kept here but in the swatches, so a click here repaints the editor's swatches too, and
 * swapping or deleting reads the swatches' selection states.
 */
#include "bins/pages/MaterialPaletteTab.h"

#include "bins/QuendMaterialManager.h"
#include "bins/QuendMaterialStyle.h"
#include "bins/StyleBin.h"
#include "bins/SwatchDock.h"
#include "bins/pages/MaterialEditTab.h"
#include "bins/pages/MaterialPageSet.h"
#include "bins/pages/PageHelpers.h"
#include "kt/controls/ktCheckbox.h"
#include "kt/controls/ktPictureButton.h"
#include "kt/window/ModalLoop.h"
#include "kt/window/ktEvent.h"
#include "platform/win32/Win32.h"
#include "scene/core/Registry.h"
#include "scene/doc/SceneX.h"
#include "scene/material/MaterialX.h"
#include "scene/member/SceneMember.h"
#include "setup/selection/SelectionState.h"

#include <cstring>

namespace qx {

namespace {

struct Place {
    int32_t x, y;
};
// Two rows of three, 99 apart across and 68 apart down, listed in slot order.
constexpr Place kWellPlaces[MaterialPaletteTab::kWells] = {{13, 6}, {112, 6}, {211, 6}, {13, 74}, {112, 74}, {211, 74}};
constexpr int32_t kWellSide = 60, kHandleSide = 13;
// The handles sit at the lower right of their wells; each shows its slot's number, 1 to 6.
constexpr int32_t kHandleOffset = 67, kHandleDrop = 44;
// Indexed by slot, not in numeric order: slot 0 shows picture 185 and slot 5 picture 180, so the
// number cannot be computed from the slot.
constexpr int32_t kHandlePictures[MaterialPaletteTab::kWells] = {185, 181, 182, 183, 184, 180};
// A handle carries its slot's number onto the viewer.
constexpr int32_t kSlotPayload = 2;

} // namespace

// The page is created before its wells and handles because they take it as their parent.
// Registration comes last, when the wells exist, since the manager can reach them through the set
// from then on.
MaterialPaletteTab::MaterialPaletteTab(const ktRect& rect, ktWindow* parent)
    : QuendTabBase(rect, parent), application_(&currentApplication()) {
    create();
    for (int32_t i = 0; i < kWells; ++i) {
        const auto at = static_cast<size_t>(i);
        const Place p = kWellPlaces[i];
        wells_[at] = std::make_unique<SwatchDock>(pageBox(p.x, p.y, kWellSide, kWellSide), this, kFirstWellId + i,
                                                  SwatchDock::kMaterialKind, true, true);
        // For slot 0 the handle starts at 13 + 67 = 80 across and 6 + 44 = 50 down, which is 7 to
        // the right of the well's edge at 73.
        slotHandles_[at] =
            std::make_unique<ktPictureButton>(pageBox(p.x + kHandleOffset, p.y + kHandleDrop, kHandleSide, kHandleSide),
                                              this, kFirstHandleId + i, kSlotPayload);
        slotHandles_[at]->setNormalPicture(kHandlePictures[i]);
    }
    if (MaterialPageSet* pages = materialPageSlots(application_)) {
        pages->palette = this;
        pages->attachToManager();
    }
}

// The registration is cleared only if it is still this page's, so a palette that has since taken
// the place stays registered. detachWhenEmpty must follow, because it does nothing while a page
// pointer is set.
MaterialPaletteTab::~MaterialPaletteTab() {
    MaterialPageSet* pages = materialPageSlots(application_);
    if (pages != nullptr && pages->palette == this) pages->palette = nullptr;
    for (auto& w : wells_) w->setItem(nullptr, false);
    if (pages != nullptr) pages->detachWhenEmpty();
}

SwatchDock* MaterialPaletteTab::well(int32_t slot) const {
    return slot >= 0 && slot < kWells ? wells_[static_cast<size_t>(slot)].get() : nullptr;
}

ktPictureButton* MaterialPaletteTab::slotHandle(int32_t slot) const {
    return slot >= 0 && slot < kWells ? slotHandles_[static_cast<size_t>(slot)].get() : nullptr;
}

// Looks through the owner's native child windows first and its own child list second. With no
// owner, no such control, or one that is not a check box, the answer is false.
bool MaterialPaletteTab::paletteBoxTicked() const {
    ktWindow* owner = parent();
    if (owner == nullptr) return false;
    ktWindow* found = nullptr;
    // The window's controls answer their own ids; the native child ids need not be those.
    for (win32::HWND h = win32::GetWindow(owner->handle(), win32::GW_CHILD); h != nullptr && found == nullptr;
         h = win32::GetWindow(h, win32::GW_HWNDNEXT)) {
        ktWindow* child = windowOf(h);
        if (child != nullptr && child->id() == kPaletteBoxId) found = child;
    }
    for (int32_t i = 0; found == nullptr && i < owner->childCount(); ++i)
        if (owner->childAt(i)->id() == kPaletteBoxId) found = owner->childAt(i);
    auto* paletteBox = dynamic_cast<ktCheckbox*>(found);
    return paletteBox != nullptr && paletteBox->isChecked();
}

// Rebuilds the wells from the selection's slots without writing to them. With no selection state,
// all six wells become empty.
void MaterialPaletteTab::refresh() {
    QuendMaterialManager* manager = currentMaterialManager();
    SelectionState* selection = materialSelection();
    for (int32_t i = 0; i < kWells; ++i) {
        const NameRef* m = selection != nullptr ? selection->dockMaterial(i) : nullptr;
        QuendMaterialStyle* swatch = nullptr;
        // The default material is shown as an empty well; applyWell does the reverse and assigns
        // the default for an empty well.
        if (m != nullptr && std::strcmp(m->name(), kDefaultMaterial) != 0 && manager != nullptr) {
            swatch = dynamic_cast<QuendMaterialStyle*>(manager->bin().findByName(m->name()));
            // A material that the scene has but the bin lacks is added to the bin here, so a
            // refresh can make the bin grow.
            if (swatch == nullptr) {
                SceneX* scene = pageScene();
                MaterialX* material = scene != nullptr ? scene->findMaterial(m->name()) : nullptr;
                if (material != nullptr) swatch = manager->addMaterial(material);
            }
        }
        well(i)->setItem(swatch, true);
    }
    SceneMember* current = selection != nullptr ? selection->currentObject() : nullptr;
    // Only an object whose class name is "ObjectP" loses slots 1 to 5, and only while the box is
    // ticked. Slot 0 is never hidden, and the other slots are shown again as soon as either
    // condition fails.
    const bool onlyFirst =
        paletteBoxTicked() && current != nullptr && std::strcmp(current->className(), "ObjectP") == 0;
    for (int32_t i = 1; i < kWells; ++i) {
        if (onlyFirst) {
            well(i)->hide();
            slotHandle(i)->hide();
        } else {
            well(i)->show();
            slotHandle(i)->show();
        }
    }
    if (onlyFirst) {
        // Hidden and shown again, so the page repaints without the hidden slots.
        hide();
        show();
    }
}

void MaterialPaletteTab::setWell(int32_t slot, QuendMaterialStyle* swatch) {
    SwatchDock* w = well(slot);
    if (w == nullptr) return;
    w->setItem(swatch, true);
    applyWell(slot);
}

// Sends what the well holds now to the selection, so the well must be filled first, as setWell and
// swapMaterials do.
void MaterialPaletteTab::applyWell(int32_t slot) {
    SwatchDock* w = well(slot);
    SelectionState* selection = materialSelection();
    if (w == nullptr || selection == nullptr) return;
    if (QuendBinItem* swatch = w->item()) {
        // A refusal (declined, or no object selected) changes nothing.
        (void)selection->setDockMaterial(slot, *swatch->nameRef());
    } else if (SceneX* scene = pageScene()) {
        NameRef defaultMaterial(scene->nameRegistry(), kDefaultMaterial, nullptr);
        // A refusal (declined, or no object selected) changes nothing.
        (void)selection->setDockMaterial(slot, defaultMaterial);
    }
    redrawCurrentViewer();
}

void MaterialPaletteTab::redrawWells() {
    for (auto& w : wells_) w->paintNow();
}

// Compares names, not NameRef objects, so two references with the same name count as the same
// material. Slots without a material are passed over.
bool MaterialPaletteTab::usesMaterial(const NameRef& material) const {
    SelectionState* selection = materialSelection();
    if (selection == nullptr) return false;
    for (int32_t i = 0; i < kWells; ++i) {
        const NameRef* m = selection->dockMaterial(i);
        if (m != nullptr && std::strcmp(m->name(), material.name()) == 0) return true;
    }
    return false;
}

// Needs one well whose swatch is kSelected and one whose swatch is kAddedToSelection; otherwise it
// shows an alert and changes nothing. The search runs until both are found, so a later match
// replaces an earlier one meanwhile: with wells 0 and 2 selected and 3 added, wells 2 and 3 are
// swapped.
void MaterialPaletteTab::swapMaterials() {
    int32_t primary = -1, secondary = -1;
    for (int32_t i = 0; i < kWells && (primary < 0 || secondary < 0); ++i) {
        QuendBinItem* swatch = well(i)->item();
        if (swatch == nullptr) continue;
        if (swatch->selectionState() == QuendBinItem::kSelected) primary = i;
        if (swatch->selectionState() == QuendBinItem::kAddedToSelection) secondary = i;
    }
    if (primary < 0 || secondary < 0) {
        (void)showAlert(topWindow(), pageText(kSwapAlert), "Ok", nullptr, nullptr, 0); // one button: nothing to choose
        return;
    }
    // Both swatches are read before either well changes, since filling the first well would lose
    // the one it held.
    QuendBinItem* first = well(primary)->item();
    QuendBinItem* second = well(secondary)->item();
    well(primary)->setItem(second, true);
    applyWell(primary);
    well(secondary)->setItem(first, true);
    applyWell(secondary);
}

// Resets the slots of the selected wells to the default material; no swatch is removed from the
// bin. The selection states must be read before deselectAll clears them. The loop changes only the
// selection's slots, and refresh then brings the wells into line.
void MaterialPaletteTab::deleteSelectedMaterials() {
    SelectionState* selection = materialSelection();
    SceneX* scene = pageScene();
    if (selection != nullptr && scene != nullptr) {
        NameRef defaultMaterial(scene->nameRegistry(), kDefaultMaterial, nullptr);
        for (int32_t i = 0; i < kWells; ++i) {
            QuendBinItem* swatch = well(i)->item();
            if (swatch != nullptr && swatch->selectionState() != QuendBinItem::kNotSelected)
                // A refusal (declined, or no object selected) changes nothing.
                (void)selection->setDockMaterial(i, defaultMaterial);
        }
    }
    if (QuendMaterialManager* manager = currentMaterialManager()) manager->bin().deselectAll();
    refresh();
    if (MaterialEditTab* editor = materialPagesOf(application_).editor) editor->redrawSwatches();
    redrawCurrentViewer();
}

void MaterialPaletteTab::paintSelection() {
    redrawWells();
    if (MaterialEditTab* editor = materialPagesOf(application_).editor) editor->redrawSwatches();
}

// Answers only the ids 10801 to 10806; the handles begin at 10807 and fall outside. An empty well
// passes a null swatch to the click selection.
bool MaterialPaletteTab::onCommand(ktEvent& e) {
    if (e.id < kFirstWellId || e.id >= kFirstWellId + kWells) return false;
    QuendMaterialManager* manager = currentMaterialManager();
    if (manager == nullptr) return false;
    manager->bin().clickSelect(well(e.id - kFirstWellId)->item(), e.shift);
    paintSelection();
    return false;
}

bool MaterialPaletteTab::onMouseDown(ktEvent&) {
    if (QuendMaterialManager* manager = currentMaterialManager()) manager->bin().deselectAll();
    paintSelection();
    return false;
}

} // namespace qx
