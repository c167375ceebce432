// MaterialPageSet: how the material editor, the material palette and the material manager of one application find
// one another. Each page registers itself in the page record of the application that is current when it is built
// and leaves when it goes; the set is the manager's MaterialPages, so the manager's drops, loads and deletes reach the
// pages of its own window, and the pages reach each other through it.
//
//     const MaterialPageSet& pages = currentMaterialPages();
//     if (pages.editor != nullptr) pages.editor->refreshBin(true);
//
// The application's page record owns its set, and outlives the manager's pointer to it (the bins keep both, and the
// manager goes first); the pages and the selection state are not owned.
#pragma once

#include "bins/QuendMaterialManager.h"
#include "scene/ports/ApplicationPort.h"
#include "setup/viewer/ViewerParts.h"

#include <cstdint>

namespace qx {

class MaterialEditTab;
class MaterialPaletteTab;
class SelectionState;

class MaterialPageSet : public MaterialPages {
public:
    QuendMaterialStyle* editedSwatch() override;
    void loadMaterial(QuendMaterialStyle* swatch) override;
    void replaceEditedSwatch(QuendMaterialStyle* swatch) override;
    int32_t editorScrollRow() override;
    void refreshEditorBin() override;
    void redrawEditorSwatches() override;
    void redrawLargeDock() override;
    bool paletteUsesMaterial(const QuendBinItem* swatch) override;
    void setWell(SwatchDock* well, QuendMaterialStyle* swatch) override;
    void refreshPalette() override;
    void redrawWells() override;
    SelectionState* selection() override;

    // Makes this set the pages of the current application's material manager (when it has one).
    void attachToManager();
    // Leaves the manager to its stand-in once neither page is left.
    void detachWhenEmpty();

    MaterialEditTab* editor = nullptr;
    MaterialPaletteTab* palette = nullptr;
};

// The profile-editing palette's menu, answered by the selection and the current application's material palette (the
// module's Set-Up services hand it to their viewers).
class MaterialPaletteCommands : public PaletteCommands {
public:
    void clearAllSplits() override;
    void swapMaterials() override;
    void deleteSelectedMaterials() override;
};

// The set of an application / of the current application (no pages when it keeps no page record).
const MaterialPageSet& materialPagesOf(const ApplicationPort* application);
const MaterialPageSet& currentMaterialPages();
// Where a page registers under an application: the set of its page record, or null when it keeps no record.
MaterialPageSet* materialPageSlots(const ApplicationPort* application);

// The current application's selection state (its Set-Up side owns it); null: none (the palette shows empty wells
// and assigns nothing).
SelectionState* materialSelection();

// The document's material requests (refresh the bin, reset the editor, forget its swatch): true when the request is
// one of them (answered when the current application's window has the editor).
bool answerMaterialPageRequest(SetupRequest what, int32_t argument);

// The parameter sync's layer-map menu rebuild: the editor's pop-ups list the layer maps whose layers hold pixels
// (numbers 1 to 10, in order) and the edited material is shown again.
void showConnectedLayerMaps(const int32_t* maps, int32_t count);

} // namespace qx
