/*
 * Connects the material editor, the palette and the material manager through one set for each
 * application, kept in that application's page record and made on first request. A page writes its
 * pointer into the set and then calls attachToManager; when it goes it clears the pointer and then
 * calls detachWhenEmpty. The manager's calls are passed on to whichever page is registered, and a
 * page that is absent turns them into no action or a null, 0 or false answer. The free functions
 * at the end do the same for requests that name no page, and act on the current application's
 * editor.
 */
#include "bins/pages/MaterialPageSet.h"

#include "bins/PageRecord.h"
#include "bins/QuendMaterialStyle.h"
#include "bins/SwatchDock.h"
#include "bins/pages/MaterialEditTab.h"
#include "bins/pages/MaterialPaletteTab.h"
#include "setup/selection/SelectionState.h"

#include <memory>

namespace qx {

namespace {
// What an application without a page record shows: no pages.
const MaterialPageSet kNoMaterialPages;
} // namespace

void MaterialPaletteCommands::clearAllSplits() {
    if (SelectionState* selection = materialSelection()) selection->clearAllSplits();
}

void MaterialPaletteCommands::swapMaterials() {
    if (MaterialPaletteTab* palette = currentMaterialPages().palette) palette->swapMaterials();
}

void MaterialPaletteCommands::deleteSelectedMaterials() {
    if (MaterialPaletteTab* palette = currentMaterialPages().palette) palette->deleteSelectedMaterials();
}

// The set is created by the first lookup, not by the first page, so reading through
// materialPagesOf also leaves an empty set in the record.
MaterialPageSet* materialPageSlots(const ApplicationPort* application) {
    PageRecord* record = pageRecordOf(application);
    if (record == nullptr) return nullptr;
    if (!record->materials) record->materials = std::make_unique<MaterialPageSet>();
    // Only this function fills the slot, and always with a MaterialPageSet.
    return static_cast<MaterialPageSet*>(record->materials.get());
}

// Falls back to a shared empty set, so callers test only the editor and palette pointers, never
// the set itself.
const MaterialPageSet& materialPagesOf(const ApplicationPort* application) {
    const MaterialPageSet* pages = materialPageSlots(application);
    return pages != nullptr ? *pages : kNoMaterialPages;
}

const MaterialPageSet& currentMaterialPages() {
    return materialPagesOf(&currentApplication());
}

SelectionState* materialSelection() {
    return currentSelectionState();
}

void MaterialPageSet::attachToManager() {
    if (QuendMaterialManager* manager = currentMaterialManager()) manager->setPages(this);
}

// The leaving page must have cleared its own pointer first, or the early return keeps the set
// attached. The manager is released only while it still points to this set, so a set attached
// since then stays.
void MaterialPageSet::detachWhenEmpty() {
    if (editor != nullptr || palette != nullptr) return;
    QuendMaterialManager* manager = currentMaterialManager();
    if (manager != nullptr && &manager->pages() == this) manager->setPages(nullptr);
}

QuendMaterialStyle* MaterialPageSet::editedSwatch() {
    return editor != nullptr ? editor->editedSwatch() : nullptr;
}

void MaterialPageSet::loadMaterial(QuendMaterialStyle* swatch) {
    if (editor != nullptr) editor->loadMaterial(swatch);
}

void MaterialPageSet::replaceEditedSwatch(QuendMaterialStyle* swatch) {
    if (editor != nullptr) editor->replaceEditedSwatch(swatch);
}

int32_t MaterialPageSet::editorScrollRow() {
    return editor != nullptr ? editor->scrollValue() : 0;
}

void MaterialPageSet::refreshEditorBin() {
    if (editor != nullptr) editor->refreshBin(true);
}

void MaterialPageSet::redrawEditorSwatches() {
    if (editor != nullptr) editor->redrawSwatches();
}

void MaterialPageSet::redrawLargeDock() {
    if (editor != nullptr) editor->redrawLargeDock();
}

bool MaterialPageSet::paletteUsesMaterial(const QuendBinItem* swatch) {
    if (palette == nullptr || swatch == nullptr) return false;
    return palette->usesMaterial(*const_cast<QuendBinItem*>(swatch)->nameRef());
}

// The slot is the well's id less the first well's id: 10803 - 10801 gives slot 2. The palette
// ignores a result outside 0 to 5.
void MaterialPageSet::setWell(SwatchDock* well, QuendMaterialStyle* swatch) {
    if (palette != nullptr && well != nullptr) palette->setWell(well->id() - MaterialPaletteTab::kFirstWellId, swatch);
}

void MaterialPageSet::refreshPalette() {
    if (palette != nullptr) palette->refresh();
}

void MaterialPageSet::redrawWells() {
    if (palette != nullptr) palette->redrawWells();
}

SelectionState* MaterialPageSet::selection() {
    return materialSelection();
}

// The result says whether the request is a material one, not whether an editor acted on it: a
// known request returns true even with no editor.
bool answerMaterialPageRequest(SetupRequest what, int32_t argument) {
    MaterialEditTab* editor = currentMaterialPages().editor;
    switch (what) {
    case SetupRequest::kMaterialEditRefreshBin:
        if (editor != nullptr) editor->refreshBin(argument != 0);
        return true;
    case SetupRequest::kMaterialEditReset:
        if (editor != nullptr) editor->reset();
        return true;
    case SetupRequest::kMaterialEditForgetSwatch:
        if (editor != nullptr) editor->forgetEditedSwatch();
        return true;
    default:
        return false;
    }
}

// Numbers outside 1 to 10 are skipped, so {0, 3, 11} lists only layer map 3. The edited swatch is
// loaded again last, once the names are in place.
void showConnectedLayerMaps(const int32_t* maps, int32_t count) {
    MaterialEditTab* editor = currentMaterialPages().editor;
    if (editor == nullptr) return;
    editor->layerMapPopupTitle();
    for (int32_t i = 0; i < count; ++i)
        if (maps[i] >= 1 && maps[i] <= MaterialEditTab::kLayerMaps) editor->layerMapName(maps[i]);
    editor->loadMaterial(editor->editedSwatch());
}

} // namespace qx
