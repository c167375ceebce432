#include "bins/QuendLightManager.h"

#include "bins/LightPages.h"
#include "bins/QuendLightStyle.h"
#include "bins/StyleBin.h"
#include "bins/SwatchDock.h"
#include "scene/camera/LightX.h"
#include "scene/core/Registry.h"
#include "scene/doc/SceneMerge.h"
#include "scene/doc/SceneX.h"
#include "scene/project/QuendSceneManager.h"
#include "setup/viewer/ViewerController.h"

#include <algorithm>
#include <vector>

namespace qx {

namespace {

QuendLightStyle* lightSwatch(QuendBinItem* item) {
    return dynamic_cast<QuendLightStyle*>(item);
}

SceneX* sceneOf(SceneMember& member) {
    return dynamic_cast<SceneX*>(member.owner());
}

LightEditorPage* lightEditor() {
    return currentLightPages().lightEditor;
}

void refreshEditorBin() {
    if (LightEditorPage* editor = lightEditor()) editor->refreshBin(true);
}

} // namespace

QuendLightManager* currentLightManager() {
    return dynamic_cast<QuendLightManager*>(currentApplication().binManager(BinKind::kLights));
}

SceneX* currentLightBinScene() {
    QuendSceneManager* document = currentApplication().document();
    return document != nullptr ? document->lightBinScene() : nullptr;
}

Registry& QuendLightManager::classKeywords() {
    return kindKeywords<QuendLightManager>();
}

QuendLightManager::QuendLightManager() : StyleManager(StyleBin::kLightColumns) {
    classKeywords();
}

QuendLightManager::~QuendLightManager() = default;

std::unique_ptr<QuendBinItem> QuendLightManager::makeStreamSwatch(SceneX* owner) {
    return std::make_unique<QuendLightStyle>(owner);
}

QuendLightStyle* QuendLightManager::addLight(LightX* light, int32_t row, int32_t column) {
    SceneX* lightBin = currentLightBinScene();
    if (light == nullptr || lightBin == nullptr) return nullptr;
    auto swatch = std::make_unique<QuendLightStyle>(lightBin, light, CopyMode::kCopyAnew);
    QuendLightStyle* made = swatch.get();
    if (bin().placeItem(made, row, column)) {
        (void)swatch.release(); // the bin holds the swatch from here on
        return made;
    }
    // A swatch of the bin already stands for that light (one of the light-bin scene): it is the one filed, where the
    // new one would have gone: the cell asked for, or for the first free cell its own cell, or the first free one
    // when it has none.
    QuendLightStyle* twin = lightSwatch(bin().findByName(made->name()));
    swatch.reset();
    if (twin == nullptr) return nullptr;
    // The twin is in the bin already, so this only moves it, and keeps its light from purging again (the dropped
    // swatch's end has just cleared that).
    (void)bin().placeItem(twin, row, column);
    return twin;
}

QuendLightStyle* QuendLightManager::addCopy(QuendLightStyle* swatch) {
    if (swatch == nullptr) return nullptr;
    auto copy = std::make_unique<QuendLightStyle>(swatch->owner(), *swatch, swatch->name(), CopyMode::kSnapshot);
    QuendLightStyle* made = copy.get();
    if (bin().placeItem(made, -2, -2)) {
        (void)copy.release(); // the bin holds the copy from here on
        return made;
    }
    QuendLightStyle* twin = lightSwatch(bin().findByName(made->name()));
    copy.reset();
    if (twin != nullptr) twin->setBinPosition(twin->row(), twin->column());
    return twin;
}

void QuendLightManager::deleteItems(bool selectedOnly) {
    deleteSwatches(currentLightBinScene(), selectedOnly);
}

void QuendLightManager::deleteSwatches(SceneX* lightBin, bool selectedOnly) {
    for (int32_t i = bin().count() - 1; i >= 0; --i) {
        QuendBinItem* swatch = bin().item(i);
        if (selectedOnly && swatch->selectionState() == QuendBinItem::kNotSelected) continue;
        // Only the bin's own copies go with their swatches, never a light of the edited scene.
        if (LightX* light = lightSwatch(swatch) != nullptr ? lightSwatch(swatch)->light() : nullptr;
            light != nullptr && lightBin != nullptr && sceneOf(*light) == lightBin) {
            delete light;
        }
        bin().removeItem(swatch);
    }
    bin().updateRowCount();
    refreshEditorBin();
}

void QuendLightManager::clearBin() {
    emptyBin();
}

bool QuendLightManager::onDockDrop(SwatchDock* source, SwatchDock* target) {
    if (source == nullptr || source->kind() != SwatchDock::kLightKind) return false;
    if (target != nullptr && target->kind() != SwatchDock::kLightKind) return false;
    QuendLightStyle* dragged = lightSwatch(source->item());
    if (dragged == nullptr) return false;
    LightEditorPage* editor = lightEditor();
    QuendLightStyle* edited = editor != nullptr ? editor->editedSwatch() : nullptr;

    if (target == nullptr || (edited != nullptr && target->item() == edited)) {
        if (edited != nullptr && dragged->light() != nullptr) {
            dragged->applyTo(*edited);
            editor->loadLight(edited->light());
            if (LightsTabPage* tab = currentLightPages().lightsTab) tab->refreshPreview();
            if (ViewerController* controller = currentViewerController()) controller->requestRedraw();
        }
    } else if (source != target) {
        int32_t row = 0, column = 0;
        dropCell(*target, editor != nullptr ? editor->binScrollRow() : 0, row, column);
        if (edited != nullptr && dragged == edited) {
            if (edited->light() == nullptr) return false;
            (void)addLight(edited->light(), row, column); // a light the bin cannot file leaves the bin as it was
        } else {
            QuendLightStyle* moved = source->altAtPress() ? addCopy(dragged) : dragged;
            // A swatch the bin refuses stays where it was.
            if (moved != nullptr) (void)bin().placeItem(moved, row, column);
        }
        refreshEditorBin();
    }

    bin().deselectAll();
    bin().setSelectedCount(0);
    const bool toLargeDock = editor != nullptr && editor->isLargeDock(target);
    if (target != nullptr && !toLargeDock) {
        if (QuendBinItem* shown = target->item(); shown != nullptr && bin().contains(shown)) {
            shown->select();
            bin().setSelectedCount(1);
        }
    }
    if (editor != nullptr) editor->redrawBinDocks();
    return true;
}

int32_t QuendLightManager::renameOnClash(SceneMember&, SceneMember&) {
    return kMergeRename | kMergeSticky;
}

int32_t QuendLightManager::loadLibrary(DiskFile& in, bool replace) {
    SceneX* lightBin = currentLightBinScene();
    if (lightBin == nullptr) return -1;
    return loadLibraryInto(*lightBin, in, replace);
}

int32_t QuendLightManager::loadLibraryInto(SceneX& target, DiskFile& in, bool replace) {
    SceneX* lightBin = &target;
    // The library is read whole into a bin and scene of its own first: a file that fails part-way changes nothing.
    std::unique_ptr<StyleBin> loaded;
    if (readLibrary(in, loaded) != 0) return -1;
    if (replace) deleteSwatches(lightBin, false);
    SceneX* library = scratchScene();
    // The answer is the last clash's, and renameOnClash always renames: every light arrives.
    (void)mergeScene(*lightBin, *library, renameOnClash, nullptr, false);

    const int32_t rowOffset = loadRowOffset();
    for (int32_t i = 0; i < library->lightCount(); ++i) {
        LightX* incoming = library->light(i);
        LightX* merged = lightBin->findLight(incoming->name());
        QuendLightStyle* saved = lightSwatch(loaded->findByName(incoming->name()));
        // A swatch whose name stands for no light of the library (a second scene block named it otherwise) is dropped.
        if (merged == nullptr || saved == nullptr || saved->light() == nullptr) continue;
        int32_t row = -1, column = -1;
        loadedCell(*saved, rowOffset, row, column);
        auto fresh = std::make_unique<QuendLightStyle>(lightBin, *saved, merged->name(), CopyMode::kReuse);
        QuendLightStyle* made = fresh.get();
        if (bin().placeItem(made, row, column)) {
            (void)fresh.release(); // the bin holds the swatch from here on
        } else {
            fresh.reset();
            if (QuendLightStyle* twin = lightSwatch(bin().findByName(merged->name())))
                twin->setBinPosition(twin->row(), twin->column());
        }
    }
    endLoad(loaded);
    bin().updateRowCount();
    refreshEditorBin();
    return 0;
}

int32_t QuendLightManager::saveLibrary(DiskFile& out) {
    SceneX* lightBin = currentLightBinScene();
    if (lightBin == nullptr) return -1;
    // The whole light-bin scene goes first, then the placed swatches; the scene stays the document's.
    return writeLibrary(out, lightBin);
}

} // namespace qx
