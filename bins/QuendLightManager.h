// QuendLightManager: the manager of the light bin. Its swatches stand for copies of lights kept in the project's
// light-bin scene; it saves scene lights into the bin, copies and moves swatches, applies a swatch to the edited
// light through the docks, deletes swatches together with their lights, and reads and writes light libraries
// (".ktl": the whole light-bin scene, then the placed swatches).
//
//     QuendLightManager* lights = currentLightManager();
//     lights->addLight(sceneLight, -2, -2);         // a copy at the first free cell
//     lights->onDockDrop(binDock, largeDock);       // applied to the edited light
//     lights->loadLibrary(file, false);             // appended below the rows in use
//
// The manager owns its bin and the bin its swatches; the light-bin scene belongs to the project document. The light
// editor and the lights tab are reached through LightPages.
#pragma once

#include "bins/StyleManager.h"

#include <cstdint>
#include <memory>

namespace qx {

class LightX;
class QuendBinItem;
class QuendLightStyle;
class SceneMember;
class SceneX;

class QuendLightManager : public StyleManager {
public:
    QuendLightManager();
    ~QuendLightManager() override;

    Registry& keywordTable() override { return classKeywords(); }
    const char* className() const override { return "QuendLightManager"; }
    static Registry& classKeywords();
    const char* swatchClassName() const override { return "QuendLightStyle"; }
    std::unique_ptr<QuendBinItem> makeStreamSwatch(SceneX* owner) override;

    // Saves light into the bin at (row, column) (-2, -2: the first free cell) as a copy in the light-bin scene (a
    // light of that scene is named itself, and when a swatch of the bin names it already, that swatch is the one
    // filed). Answers the bin's swatch of it; null without a light-bin scene.
    QuendLightStyle* addLight(LightX* light, int32_t row, int32_t column);
    // A deep copy of swatch's light under a free name, filed at the first free cell; the copy.
    QuendLightStyle* addCopy(QuendLightStyle* swatch);
    // Deletes the swatches (only the selected ones, or all) with their lights, from the last to the first.
    void deleteItems(bool selectedOnly);
    // Deletes every swatch; the lights stay in the light-bin scene (the project document's clear).
    void clearBin();
    bool onDockDrop(SwatchDock* source, SwatchDock* target) override;

    // Reads a light library whole first; only then are the bin's lights replaced (replace) or the library appended
    // below the bin's rows. 0, or -1 when the file could not be read (nothing of it is then taken).
    [[nodiscard]] int32_t loadLibrary(DiskFile& in, bool replace);
    // The same into a light-bin scene given (the document's, for loadLibrary).
    [[nodiscard]] int32_t loadLibraryInto(SceneX& lightBin, DiskFile& in, bool replace);
    [[nodiscard]] int32_t saveLibrary(DiskFile& out) override;

    // The clash answer of a library merge: always a free name, for every clash, without asking.
    static int32_t renameOnClash(SceneMember& existing, SceneMember& incoming);

private:
    // Deletes the swatches with those of their lights that live in lightBin.
    void deleteSwatches(SceneX* lightBin, bool selectedOnly);
};

// The current application's light manager, or null.
QuendLightManager* currentLightManager();
// The current project document's light-bin scene, or null.
SceneX* currentLightBinScene();

} // namespace qx
