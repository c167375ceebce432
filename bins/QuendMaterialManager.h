// QuendMaterialManager: the manager of the material bin. Besides the library files it shares with the other
// managers (StyleManager), it makes swatches for scene materials, handles the drops and double clicks of every
// material dock (the palette's six wells, the material editor's large dock and its fifteen bin docks) and of the
// viewer, selects unused swatches, deletes swatches, and offers to keep a swatch that leaves a well or the editor.
//
//     QuendMaterialManager* materials = currentMaterialManager();
//     materials->setPages(&setupPages);            // the editor and palette answer through MaterialPages
//     materials->onDockDrop(binDock, well);        // a bin swatch dropped on a palette well
//
// The manager owns its bin and the bin its swatches. The pages are not owned; without them a stand-in answers.
#pragma once

#include "bins/StyleManager.h"
#include "setup/prefs/QuendPreferences.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace qx {

class MaterialX;
class QuendBinItem;
class QuendMaterialStyle;
class SceneMember;
class SelectionState;
class ktRect;
class ktPoint;

// What the material manager needs of the material editor, the material palette and the selection. The Set-Up
// window installs its own; the stand-in has no edited swatch, no wells and no selection.
class MaterialPages {
public:
    virtual ~MaterialPages() = default;
    // The material editor: its current swatch (shown in the large dock), making a swatch the edited one (with the
    // keep offer for the one it replaces) or switching to one without that offer, its scroll row, its redraws.
    virtual QuendMaterialStyle* editedSwatch() { return nullptr; }
    virtual void loadMaterial(QuendMaterialStyle* swatch) { (void)swatch; }
    virtual void replaceEditedSwatch(QuendMaterialStyle* swatch) { (void)swatch; }
    virtual int32_t editorScrollRow() { return 0; }
    virtual void refreshEditorBin() {}
    virtual void redrawEditorSwatches() {}
    virtual void redrawLargeDock() {}
    // The material palette: whether a well of the current object shows the swatch's material; putting a swatch
    // (or none) into a well, which assigns its material (or the default material) to the selected objects; the
    // wells refreshed from the current object, or only redrawn.
    virtual bool paletteUsesMaterial(const QuendBinItem* swatch) {
        (void)swatch;
        return false;
    }
    virtual void setWell(SwatchDock* well, QuendMaterialStyle* swatch) {
        (void)well;
        (void)swatch;
    }
    virtual void refreshPalette() {}
    virtual void redrawWells() {}
    virtual SelectionState* selection() { return nullptr; }
};

class QuendMaterialManager : public StyleManager, public EditedMaterialCopier {
public:
    static constexpr int32_t kFirstWellId = 10801;
    static constexpr int32_t kLastWellId = 10806;
    static constexpr int32_t kLargeDockId = 10923;
    static constexpr int32_t kFirstBinDockId = 10930;
    static constexpr int32_t kLastBinDockId = 10944;
    static constexpr const char* kLibrarySceneName = "MaterialLib";

    QuendMaterialManager();
    ~QuendMaterialManager() override;

    Registry& keywordTable() override { return classKeywords(); }
    const char* className() const override { return "QuendMaterialManager"; }
    static Registry& classKeywords();
    const char* swatchClassName() const override { return "QuendMaterialStyle"; }
    std::unique_ptr<QuendBinItem> makeStreamSwatch(SceneX* owner) override;

    void setPages(MaterialPages* pages) { pages_ = pages; }
    MaterialPages& pages();

    // Deletes every swatch (the project document's clear).
    void clear();
    QuendMaterialStyle* addMaterial(MaterialX* material);
    void dropOnViewer(QuendMaterialStyle* swatch, const ktRect& client, const ktPoint& point);
    void selectAllUnused();
    void deleteItems(bool selectedOnly);
    bool offerToKeepReplaced(QuendBinItem* swatch);
    // The swatch itself, or (after asking) a new copy the caller owns.
    QuendMaterialStyle* copyIfInBin(QuendMaterialStyle* swatch);
    bool onDockDrop(SwatchDock* source, SwatchDock* target) override;
    // "Save material as default": the edited swatch's material, with its maps, into "defaultMtl"; false without an
    // edited swatch.
    bool copyEditedMaterial(MaterialX& target) override;

    // 0, or -1 when the file could not be read (nothing of it is then taken). beforeMerge, when given, runs once
    // the whole file was read and before anything of the bin changes: a step that must happen only when the load
    // goes ahead.
    [[nodiscard]] int32_t loadLibrary(DiskFile& in, bool replace, const std::function<void()>& beforeMerge = {});
    int32_t saveLibrary(DiskFile& out) override;

    // The clash callback of a library load: asks at the first clash of two materials; the answer sticks for the rest
    // of the merge.
    static int32_t materialConflictAnswer(SceneMember& existing, SceneMember& incoming);

private:
    MaterialPages* pages_ = nullptr;
    // What answers while no pages are set: nothing shown, nothing selected.
    MaterialPages standIn_;
};

// The current application's material manager, or null.
QuendMaterialManager* currentMaterialManager();

} // namespace qx
