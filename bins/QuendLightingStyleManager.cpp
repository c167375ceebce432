/*
 * Applies stored sets of lights to the open scene and looks after the bin that holds them. A drop
 * ends either in applyStyle, which renames the style's lights to match the scene and then copies
 * them over the scene's own, or in a bin cell. A library load reads the file into a separate bin
 * and then carries the styles across one by one as fresh copies. The document's scene is looked up
 * on each call and may be null; the tab page may be absent too, so it is tested at each use.
 */
#include "bins/QuendLightingStyleManager.h"

#include "bins/LightPages.h"
#include "bins/QuendLightingStyle.h"
#include "bins/StyleBin.h"
#include "bins/StylePages.h"
#include "bins/SwatchDock.h"
#include "kt/window/ModalLoop.h"
#include "scene/camera/LightX.h"
#include "scene/core/PtrArray.h"
#include "scene/doc/SceneX.h"
#include "scene/doc/UndoHistory.h"
#include "scene/io/DiskFile.h"
#include "scene/member/SceneCopy.h"
#include "scene/project/QuendSceneManager.h"
#include "setup/strings/UIStrings.h"
#include "setup/viewer/ViewerController.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <utility>

namespace qx {

namespace {

// Apart from 0, the values are the button positions that showAlert returns for the clash question,
// so its result is stored without translation.
enum ClashAnswer : int32_t { kNotAsked = 0, kReplaceOld = 1, kRenameNew = 2, kIgnoreNew = 3 };

// Null without a document: applyStyle refuses a null scene, loadLibrary answers -1 and saveLibrary
// falls back on a scene of its own.
SceneX* currentScene() {
    QuendSceneManager* document = currentApplication().document();
    return document != nullptr ? document->scene() : nullptr;
}

// Null for a null item as well as for a swatch of another class, so one test by the caller covers
// both.
QuendLightingStyle* lightingStyle(QuendBinItem* item) {
    return dynamic_cast<QuendLightingStyle*>(item);
}

StyleRowsPage* tab() {
    return currentStylePages().lightingStyles;
}

} // namespace

QuendLightingStyleManager* currentLightingStyleManager() {
    return dynamic_cast<QuendLightingStyleManager*>(currentApplication().binManager(BinKind::kLightingStyles));
}

Registry& QuendLightingStyleManager::classKeywords() {
    return kindKeywords<QuendLightingStyleManager>();
}

QuendLightingStyleManager::QuendLightingStyleManager() : StyleManager(StyleBin::kLightingStyleColumns) {
    classKeywords();
}

QuendLightingStyleManager::~QuendLightingStyleManager() = default;

std::unique_ptr<QuendBinItem> QuendLightingStyleManager::makeStreamSwatch(SceneX* owner) {
    return std::make_unique<QuendLightingStyle>(owner, nullptr);
}

void QuendLightingStyleManager::refreshTab() {
    if (StyleRowsPage* page = tab()) page->refreshRows(true);
}

bool QuendLightingStyleManager::applyStyle(QuendLightingStyle* style, SceneX* scene) {
    if (style == nullptr || scene == nullptr || style->scene() == nullptr) return false;
    SceneX& lights = *style->scene();
    // A style with fewer lights than the scene cannot give every light its values: refused before anything of the
    // style or the scene changes.
    if (lights.lightCount() < scene->lightCount()) return false;
    // Example of a swap: the scene has lights A, B and the style has B, A. At index 0 the style's
    // second light gives up the name A for a free variant and the first becomes A; at index 1 the
    // name B is free, so the second light takes it at once.
    for (int32_t i = 0; i < scene->lightCount(); ++i) {
        LightX* target = scene->light(i);
        LightX* source = lights.light(i);
        if (target == nullptr || source == nullptr) return false;
        if (std::strcmp(source->name(), target->name()) == 0) continue;
        // The style's lights take the scene's names index by index; a namesake further on steps aside first.
        if (LightX* namesake = lights.findLight(target->name())) {
            char free[SceneInterface::kNameBufferSize];
            makeFreeName(lights, target->name(), free);
            namesake->rename(free);
        }
        source->rename(target->name());
    }
    // All the scene's lights are saved in one call, before the first copy changes any of them, so
    // a single undo brings the whole set back.
    PtrArrayOf<LightX> targets;
    for (int32_t i = 0; i < scene->lightCount(); ++i) targets.push(scene->light(i));
    saveUndoObjects(targets, false);
    const int32_t count = std::min(scene->lightCount(), lights.lightCount());
    // The names agree index by index from here on, which lets the overwriting copy land on the
    // scene's own light instead of adding another.
    for (int32_t i = 0; i < count; ++i) {
        if (copyObjectIntoScene(*scene, *lights.light(i), CopyMode::kOverwrite, nullptr) == nullptr)
            throw std::bad_alloc();
    }
    if (LightsTabPage* lightsTab = currentLightPages().lightsTab) lightsTab->fillLightMenu();
    if (ViewerController* controller = currentViewerController()) controller->requestRedraw();
    return true;
}

void QuendLightingStyleManager::deleteItems(bool selectedOnly) {
    removeSwatches(selectedOnly);
    bin().updateRowCount();
    refreshTab();
}

void QuendLightingStyleManager::clearBin() {
    emptyBin();
}

QuendLightingStyle* QuendLightingStyleManager::addCopy(QuendLightingStyle* style, bool place) {
    if (style == nullptr) return nullptr;
    return lightingStyle(fileCopy(
        std::make_unique<QuendLightingStyle>(style->owner(), *style, style->name(), CopyMode::kSnapshot), place));
}

// True means the drop was dealt with here, even when the style did not fit the scene. False means
// a dock of another kind or a source without a lighting style, and nothing has changed.
bool QuendLightingStyleManager::onDockDrop(SwatchDock* source, SwatchDock* target) {
    if (source == nullptr || source->kind() != SwatchDock::kLightingStyleKind) return false;
    if (target != nullptr && target->kind() != SwatchDock::kLightingStyleKind) return false;
    QuendLightingStyle* dragged = lightingStyle(source->item());
    if (dragged == nullptr) return false;
    StyleBin& b = bin();
    // Without a target dock the drop is meant for the scene, and no swatch stays selected
    // afterwards.
    if (target == nullptr) {
        (void)applyStyle(dragged, currentScene()); // a style that does not fit the scene leaves it as it was
        b.deselectAll();
        if (StyleRowsPage* page = tab()) page->redrawWells();
        return true;
    }
    // A swatch dropped back on its own dock is not moved; it is only selected below.
    if (target != source) {
        int32_t row = 0, column = 0;
        StyleRowsPage* page = tab();
        dropCell(*target, page != nullptr ? page->scrollRow() : 0, row, column);
        // With Alt the copy is first filed at a free row and then moved to the cell under the
        // pointer, so a refused cell leaves it at that free row. Without Alt the dragged swatch
        // itself moves.
        QuendLightingStyle* placed = source->altAtPress() ? addCopy(dragged, true) : dragged;
        if (placed != nullptr) (void)b.placeItem(placed, row, column); // a swatch the bin refuses stays where it was
        refreshTab();
    }
    // The dock is asked for its item after the placement and refresh, since it may show another
    // swatch than before the drop.
    selectAlone(target->item());
    if (StyleRowsPage* page = tab()) page->redrawWells();
    return true;
}

void QuendLightingStyleManager::dropOnViewer(QuendLightingStyle* style) {
    if (style == nullptr) return;
    (void)applyStyle(style, currentScene()); // a style that does not fit the scene leaves it as it was
    selectAlone(style);
    if (StyleRowsPage* page = tab()) page->redrawWells();
}

int32_t QuendLightingStyleManager::loadLibrary(DiskFile& in, bool replace) {
    SceneX* scene = currentScene();
    if (scene == nullptr) return -1;
    return loadLibraryInto(*scene, in, replace);
}

int32_t QuendLightingStyleManager::loadLibraryInto(SceneX& target, DiskFile& in, bool replace) {
    SceneX* scene = &target;
    // The library is read whole into a bin of its own first: a file that fails part-way changes nothing.
    std::unique_ptr<StyleBin> loaded;
    if (readLibrary(in, loaded) != 0) return -1;
    StyleBin& b = bin();
    if (replace) {
        removeSwatches(false);
        b.updateRowCount();
        refreshTab();
    }
    // Taken after the optional emptying, so a replacing load does not count the rows of the styles
    // just removed.
    const int32_t rowOffset = loadRowOffset();
    int32_t answer = kNotAsked;
    for (int32_t i = 0; i < loaded->count(); ++i) {
        QuendLightingStyle* incoming = lightingStyle(loaded->item(i));
        if (incoming == nullptr || incoming->scene() == nullptr) continue;
        int32_t row = -1, column = -1;
        loadedCell(*incoming, rowOffset, row, column);
        // Looks in the bin as it grows, so a style also clashes with one of the same name that
        // this loop added earlier.
        if (QuendBinItem* old = b.findByName(incoming->name())) {
            if (answer == kNotAsked) {
                const char* text = uiString(kClashPrompt);
                answer = showAlert(binQuestionOwner(), text != nullptr ? text : "", "Replace old", "Rename new", "Ignore new", 0);
                // Any other result counts as "Ignore new". That also moves the answer off
                // kNotAsked, so the question comes up once per load.
                if (answer != kReplaceOld && answer != kRenameNew) answer = kIgnoreNew;
            }
            if (answer == kIgnoreNew) continue;
            if (answer == kReplaceOld) {
                // A replacement takes over the cell of the style it replaces: if the old one sat
                // at row 3, the new one goes there and not below the rows in use. When the old one
                // was unplaced, the cell computed above stands.
                if (old->isPlaced()) {
                    row = old->row();
                    column = old->column();
                }
                b.removeItem(old);
            }
        }
        auto fresh = std::make_unique<QuendLightingStyle>(scene, *incoming, incoming->name(), CopyMode::kCopyAnew);
        if (b.placeItem(fresh.get(), row, column)) (void)fresh.release(); // the bin holds the swatch from here on
    }
    // Must follow the loop, which reads the incoming styles out of this bin.
    endLoad(loaded);
    b.updateRowCount();
    refreshTab();
    return 0;
}

int32_t QuendLightingStyleManager::saveLibrary(DiskFile& out) {
    // The stream's base object only; every style carries its own scene.
    SceneX* scene = currentScene();
    // Declared outside the call so that it lives until the library is written; it is used only
    // when no document is open.
    SceneX stand("LightingStyleLib");
    return writeLibrary(out, scene != nullptr ? scene : &stand);
}

} // namespace qx
