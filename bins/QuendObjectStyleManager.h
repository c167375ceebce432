// QuendObjectStyleManager: the manager of the object-style bin (one column). It marks swatches out of date when the
// object commands edit a style, applies a swatch's style to the selected objects or to the extruded object under a
// point of the viewer, copies and deletes swatches (clearing the undo history and purging what nothing uses), handles
// the drops of the object-style docks, and reads and writes object-style libraries (".kts": an "ObjectStyleLib"
// scene block with the style of every swatch, then one block per placed swatch).
//
//     QuendObjectStyleManager* styles = currentObjectStyleManager();
//     styles->markNeedsUpdate("gold");            // the swatch of "gold" shows its marker
//     styles->loadLibrary(file, false);           // appended below the rows in use
//
// The manager owns its bin and the bin its swatches. The selection state is the current application's (its Set-Up
// side's); the object-styles tab is reached through StylePages.
#pragma once

#include "bins/StyleManager.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace qx {

class QuendObjectStyle;
class SceneMember;
class SelectionState;
class ktPoint;
class ktRect;

class QuendObjectStyleManager : public StyleManager {
public:
    static constexpr int32_t kStyleClashPrompt = 167;
    static constexpr int32_t kMaterialClashPrompt = 168;
    static constexpr const char* kLibrarySceneName = "ObjectStyleLib";

    QuendObjectStyleManager();
    ~QuendObjectStyleManager() override;

    Registry& keywordTable() override { return classKeywords(); }
    const char* className() const override { return "QuendObjectStyleManager"; }
    static Registry& classKeywords();
    const char* swatchClassName() const override { return "QuendObjectStyle"; }
    std::unique_ptr<QuendBinItem> makeStreamSwatch(SceneX* owner) override;

    // The swatch of the style's name is out of date; the tab shows its marker.
    void markNeedsUpdate(const char* styleName);
    // The swatch's style to the selected objects: true when it went to at least one.
    bool applyToSelected(QuendObjectStyle* swatch);
    // The swatch's style to the extruded object under point of the client rectangle, with one deep undo level.
    void dropOnViewer(QuendObjectStyle* swatch, const ktRect& client, const ktPoint& point);
    // The whole drop of a swatch on the viewer: the selection first, else the object under the point; then the
    // swatch selected alone and the docks repainted.
    void dropFromViewer(QuendObjectStyle* swatch, const ktRect& client, const ktPoint& point);
    // Deletes the selected swatches, or every one; the undo history is cleared and what nothing uses purged.
    void deleteItems(bool selectedOnly);
    // Deletes every swatch (the project document's clear); the scene is left alone.
    void clearBin();
    bool onDockDrop(SwatchDock* source, SwatchDock* target) override;
    // A copy of swatch with its style copied under a free name (copy mode 5), at the first free row when place is
    // set, else unplaced; owned by the bin.
    QuendObjectStyle* addCopy(QuendObjectStyle* swatch, bool place);
    // Selects every swatch whose style nothing in the scene uses.
    void selectAllUnused();

    // Reads the library whole first; only then is the bin emptied (replace) and the library merged, with one
    // question for the first style clash (UI string 167) and one for the first material clash (168). 0, or -1 when
    // the file could not be read (nothing of it is then taken). beforeMerge, when given, runs once the whole file
    // was read and before anything of the bin changes: a step that must happen only when the load goes ahead.
    [[nodiscard]] int32_t loadLibrary(DiskFile& in, bool replace, const std::function<void()>& beforeMerge = {});
    // The same into a scene given (the document's scene, for loadLibrary).
    [[nodiscard]] int32_t loadLibraryInto(SceneX& scene, DiskFile& in, bool replace,
                                          const std::function<void()>& beforeMerge = {});
    int32_t saveLibrary(DiskFile& out) override;

    // The user's answers of one library merge, per kind of clashing member: 0 until asked. Each load makes its own,
    // so an answer holds for every later clash of its kind in that load only.
    struct ClashAnswers {
        int32_t style = 0;
        int32_t material = 0;
    };
    // The clash callback of the library merge: the answer to a clash of styles or of materials is asked once per
    // load and kept in answers.
    static int32_t objectStyleConflictAnswer(ClashAnswers& answers, SceneMember& existing, SceneMember& incoming);

private:
    void refreshTab();
    void redrawWells();
};

// The current application's object-style manager, or null.
QuendObjectStyleManager* currentObjectStyleManager();
// The object commands' notice that they edited the named style (SelectionPages::objectStyleManagerMarkNeedsUpdate
// answers with it): the current application's manager marks its swatch.
void markObjectStyleNeedsUpdate(const char* styleName);
// The current application's selection state (its Set-Up side's), or null.
SelectionState* styleSelection();

} // namespace qx
