// QuendLightingStyleManager: the manager of the lighting-style bin (one column). It applies a style's lights to a
// scene, copies and deletes styles, handles the drops and double clicks of the lighting-style docks and of the
// viewer, and reads and writes lighting-style libraries (".kdi": one "QuendLightingStyle" block per placed style, each
// holding its own "SceneX" block of lights; no scene block at the outer level).
//
//     QuendLightingStyleManager* styles = currentLightingStyleManager();
//     styles->applyStyle(style, scene);            // false, and nothing changed, when the scene has more lights
//     styles->loadLibrary(file, false);            // appended below the rows in use
//
// The manager owns its bin and the bin its styles. The lighting-styles tab is reached through StylePages.
#pragma once

#include "bins/StyleManager.h"

#include <cstdint>
#include <memory>

namespace qx {

class QuendLightingStyle;

class QuendLightingStyleManager : public StyleManager {
public:
    static constexpr int32_t kClashPrompt = 171;

    QuendLightingStyleManager();
    ~QuendLightingStyleManager() override;

    Registry& keywordTable() override { return classKeywords(); }
    const char* className() const override { return "QuendLightingStyleManager"; }
    static Registry& classKeywords();
    const char* swatchClassName() const override { return "QuendLightingStyle"; }
    std::unique_ptr<QuendBinItem> makeStreamSwatch(SceneX* owner) override;
    bool acceptsSceneBlock() const override { return false; }

    // Assigns the style's lights to the scene's lights index by index (the style's lights first take the scene's
    // names), with one undo level; the lights tab is refilled and the viewer redrawn. False, with nothing changed,
    // without a style, scene or style scene, or when the style has fewer lights than the scene.
    bool applyStyle(QuendLightingStyle* style, SceneX* scene);
    // Deletes the selected styles, or every style; the tab is refreshed.
    void deleteItems(bool selectedOnly);
    // Deletes every style (the project document's clear).
    void clearBin();
    bool onDockDrop(SwatchDock* source, SwatchDock* target) override;
    // A copy of style under a free variant of its name (copy mode 5), at the first free row when place is set, else
    // unplaced. Answers the copy, owned by the bin.
    QuendLightingStyle* addCopy(QuendLightingStyle* style, bool place);
    // The viewer's drop of a style: applied to the document's scene, the dropped style selected alone.
    void dropOnViewer(QuendLightingStyle* style);

    // Reads the library whole first; only then is the bin emptied (replace) or the library appended below the rows
    // in use, with one question (UI string 171) for the first clash of names. 0, or -1 when the file could not be
    // read (nothing of it is then taken).
    [[nodiscard]] int32_t loadLibrary(DiskFile& in, bool replace);
    // The same into a scene given (the document's scene, for loadLibrary).
    [[nodiscard]] int32_t loadLibraryInto(SceneX& scene, DiskFile& in, bool replace);
    int32_t saveLibrary(DiskFile& out) override;

private:
    void refreshTab();
};

// The current application's lighting-style manager, or null.
QuendLightingStyleManager* currentLightingStyleManager();

} // namespace qx
