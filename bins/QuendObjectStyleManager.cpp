/*
 * Runs the bin of object-style swatches: applying them to objects, moving or copying them between
 * docks, deleting them, and loading and saving style libraries. Swatches only name styles that a
 * scene owns, so most operations change the bin and the current scene in step and then refresh the
 * tab, if there is one. A swatch's default flag protects its style from purging, which is why
 * swatches are removed before a purge. Loading merges a library's styles into the scene first and
 * then builds swatches for the merged styles.
 */
#include "bins/QuendObjectStyleManager.h"

#include "bins/QuendObjectStyle.h"
#include "bins/StyleBin.h"
#include "bins/StylePages.h"
#include "bins/SwatchDock.h"
#include "kt/geometry/ktPoint.h"
#include "kt/geometry/ktRect.h"
#include "kt/window/ModalLoop.h"
#include "scene/camera/CameraX.h"
#include "scene/doc/SceneMerge.h"
#include "scene/doc/SceneX.h"
#include "scene/doc/UndoHistory.h"
#include "scene/io/DiskFile.h"
#include "scene/member/MappedObject.h"
#include "scene/member/SceneCopy.h"
#include "scene/profile/Profile.h"
#include "scene/project/QuendSceneManager.h"
#include "scene/style/ObjectXStyle.h"
#include "setup/selection/SelectionState.h"
#include "setup/strings/UIStrings.h"
#include "setup/viewer/ObjectPicking.h"
#include "shapes/object/ObjectX.h"

#include <algorithm>
#include <new>
#include <utility>
#include <vector>

namespace qx {

namespace {

SceneX* currentScene() {
    QuendSceneManager* document = currentApplication().document();
    return document != nullptr ? document->scene() : nullptr;
}

QuendObjectStyle* styleSwatch(QuendBinItem* item) {
    return dynamic_cast<QuendObjectStyle*>(item);
}

StyleRowsPage* tab() {
    return currentStylePages().objectStyles;
}

// Any result other than 1 or 2 counts as ignore, so a dialog that ends without one of those
// answers leaves the existing member alone.
int32_t askClash(int32_t prompt) {
    const char* text = uiString(prompt);
    const int32_t button =
        showAlert(binQuestionOwner(), text != nullptr ? text : "", "Replace old", "Rename new", "Ignore new", 0);
    return button == 1 ? kMergeReplace : button == 2 ? kMergeRename : kMergeIgnore;
}

// Whether an extruded object of the profile's scene builds its face from the profile.
bool isFaceOfAnObject(SceneMember& profile) {
    auto* scene = dynamic_cast<SceneX*>(profile.owner());
    if (scene == nullptr) return false;
    for (int32_t i = 0; i < scene->objectCount(); ++i) {
        auto* object = dynamic_cast<ObjectX*>(scene->object(i));
        // Compares identity, not names: only the very profile an object uses as its face counts.
        if (object != nullptr && static_cast<SceneMember*>(object->face()) == &profile) return true;
    }
    return false;
}

} // namespace

QuendObjectStyleManager* currentObjectStyleManager() {
    return dynamic_cast<QuendObjectStyleManager*>(currentApplication().binManager(BinKind::kObjectStyles));
}

void markObjectStyleNeedsUpdate(const char* styleName) {
    if (QuendObjectStyleManager* manager = currentObjectStyleManager()) manager->markNeedsUpdate(styleName);
}

SelectionState* styleSelection() {
    return currentSelectionState();
}

Registry& QuendObjectStyleManager::classKeywords() {
    return kindKeywords<QuendObjectStyleManager>();
}

QuendObjectStyleManager::QuendObjectStyleManager() : StyleManager(StyleBin::kObjectStyleColumns) {
    classKeywords();
}

QuendObjectStyleManager::~QuendObjectStyleManager() = default;

std::unique_ptr<QuendBinItem> QuendObjectStyleManager::makeStreamSwatch(SceneX* owner) {
    return std::make_unique<QuendObjectStyle>(owner);
}

void QuendObjectStyleManager::refreshTab() {
    if (StyleRowsPage* page = tab()) page->refreshRows(true);
}

void QuendObjectStyleManager::redrawWells() {
    if (StyleRowsPage* page = tab()) page->redrawWells();
}

// A null name, or a style with no swatch in the bin, is ignored, so callers may report an edit to
// any style. The mark is set even when no tab is there to show it.
void QuendObjectStyleManager::markNeedsUpdate(const char* styleName) {
    if (styleName == nullptr) return;
    NameRef name(globalNameRegistry(), styleName, nullptr);
    auto* swatch = styleSwatch(bin().findByName(name));
    if (swatch == nullptr) return;
    swatch->setNeedsUpdate(true);
    if (StyleRowsPage* page = tab()) page->updateMarker(swatch);
}

// False tells the caller that nothing was applied, whether the style, the selection or a suitable
// object was lacking. dropFromViewer relies on this to try the object under the pointer instead.
bool QuendObjectStyleManager::applyToSelected(QuendObjectStyle* swatch) {
    ObjectXStyle* style = swatch != nullptr ? swatch->style() : nullptr;
    SelectionState* selection = styleSelection();
    if (style == nullptr || selection == nullptr) return false;
    return selection->applyStyleToSelected(style);
}

void QuendObjectStyleManager::dropOnViewer(QuendObjectStyle* swatch, const ktRect& client, const ktPoint& point) {
    SceneX* scene = currentScene();
    if (swatch == nullptr || scene == nullptr) return;
    const int32_t w = client.right() - client.left();
    // The height also turns the pointer's row over for picking: in a view 480 high, row 0 at the
    // top becomes 479 and row 479 becomes 0.
    const int32_t h = client.bottom() - client.top();
    MappedObject* hit = nullptr;
    int32_t polygon = -1;
    // Picking counts rows from the bottom of the view, as the material drop does.
    if (!pickObjectAt(scene->findCamera("dflt_cam"), w, h, point.x(), h - 1 - point.y(), hit, polygon)) return;
    if (hit == nullptr || !isExtrudedObject(hit)) return;
    ObjectXStyle* style = swatch->style();
    if (style == nullptr) return;
    // The swatch's style may belong to another scene, so the object is given a member of its own
    // scene, found or copied in.
    SceneMember* inScene = findOrCopyObject(*scene, *style, style->name());
    if (inScene == nullptr) return;
    // Recorded after the last check that can give up and before the object changes, so a drop that
    // misses leaves no undo level behind.
    saveUndoObject(hit, true);
    if (auto* object = dynamic_cast<ObjectX*>(static_cast<SceneMember*>(hit))) object->setStyle(inScene->name());
}

void QuendObjectStyleManager::dropFromViewer(QuendObjectStyle* swatch, const ktRect& client, const ktPoint& point) {
    if (swatch == nullptr) return;
    // The selection comes first. The object under the pointer is tried only when applying to the
    // selection reports failure.
    if (!applyToSelected(swatch)) dropOnViewer(swatch, client, point);
    selectAlone(swatch);
    redrawWells();
}

void QuendObjectStyleManager::deleteItems(bool selectedOnly) {
    // Removal must come before the purge: a swatch's destructor clears its style's default flag,
    // and until then the purge would keep the style.
    removeSwatches(selectedOnly);
    if (SceneX* scene = currentScene()) {
        // Emptied before the purge, so no undo level recorded earlier outlasts the members the
        // purge takes away.
        clearUndoHistory(*scene);
        scene->purgeUnused(1);
    }
    bin().updateRowCount();
    refreshTab();
}

void QuendObjectStyleManager::clearBin() {
    emptyBin();
}

// The copy has a style of its own, made under the source's name as a snapshot in the same scene.
// Pass false for place when the caller will choose the cell itself, as a dock drop does.
QuendObjectStyle* QuendObjectStyleManager::addCopy(QuendObjectStyle* swatch, bool place) {
    if (swatch == nullptr) return nullptr;
    return styleSwatch(fileCopy(
        std::make_unique<QuendObjectStyle>(swatch->owner(), *swatch, swatch->name(), CopyMode::kSnapshot), place));
}

void QuendObjectStyleManager::selectAllUnused() {
    StyleBin& b = bin();
    b.deselectAll();
    for (int32_t i = 0; i < b.count(); ++i) {
        auto* swatch = styleSwatch(b.item(i));
        ObjectXStyle* style = swatch != nullptr ? swatch->style() : nullptr;
        auto* scene = style != nullptr ? dynamic_cast<SceneX*>(style->owner()) : nullptr;
        // A swatch whose style is gone has no scene to ask, so it stays unselected.
        if (scene == nullptr) continue;
        // The swatch's own protection must not count as a use.
        const bool flag = style->isDefaultObject();
        style->setDefaultFlag(false);
        if (!scene->isReferenced(style)) b.clickSelect(swatch, true);
        // Restored to the value found, not simply set, so the test leaves the style as it was.
        style->setDefaultFlag(flag);
    }
}

// False means the drop is not one for this bin, and nothing has changed. True means it was
// handled, even if no object took the style or the bin refused the cell.
bool QuendObjectStyleManager::onDockDrop(SwatchDock* source, SwatchDock* target) {
    if (source == nullptr || source->kind() != SwatchDock::kObjectStyleKind) return false;
    if (target != nullptr && target->kind() != SwatchDock::kObjectStyleKind) return false;
    auto* dragged = styleSwatch(source->item());
    if (dragged == nullptr) return false;
    StyleBin& b = bin();
    // No target dock means the swatch was dropped elsewhere, which applies it to the selection.
    if (target == nullptr) {
        if (ObjectXStyle* style = dragged->style()) {
            // With nothing selected the drop changes nothing.
            if (SelectionState* selection = styleSelection()) (void)selection->applyStyleToSelected(style);
        }
        b.deselectAll();
        redrawWells();
        return true;
    }
    // A drop back on the source dock skips the placing and only selects the swatch.
    if (target != source) {
        // With Alt held at the press a copy is placed and the original keeps its cell; otherwise
        // the swatch itself moves. The copy is made unplaced because placeItem below gives it its
        // cell.
        QuendObjectStyle* placed = source->altAtPress() ? addCopy(dragged, false) : dragged;
        if (placed == nullptr) throw std::bad_alloc();
        int32_t row = 0, column = 0;
        StyleRowsPage* page = tab();
        dropCell(*target, page != nullptr ? page->scrollRow() : 0, row, column);
        (void)b.placeItem(placed, row, column); // a swatch the bin refuses stays where it was
        refreshTab();
    }
    selectAlone(target->item());
    redrawWells();
    return true;
}

int32_t QuendObjectStyleManager::objectStyleConflictAnswer(ClashAnswers& answers, SceneMember& existing,
                                                           SceneMember& incoming) {
    switch (incoming.kind()) {
    case SceneMember::kObjectStyle:
        // Zero means not asked yet. The first clashing style puts the question and its answer
        // serves the rest of the merge, so ten clashing styles ask once. Materials keep a separate
        // answer.
        if (answers.style == 0) answers.style = askClash(kStyleClashPrompt);
        return answers.style;
    case SceneMember::kMaterial:
        if (answers.material == 0) answers.material = askClash(kMaterialClashPrompt);
        return answers.material;
    case SceneMember::kProfile:
        // An incoming edge replaces an edge of that name, but never the face an object is built from: that one
        // stays, and the incoming profile takes a free name.
        return isFaceOfAnObject(existing) ? kMergeRename : kMergeReplace;
    default:
        // Other kinds are never asked about: both members stay, the incoming one under a free
        // name.
        return kMergeRename;
    }
}

int32_t QuendObjectStyleManager::loadLibrary(DiskFile& in, bool replace, const std::function<void()>& beforeMerge) {
    SceneX* scene = currentScene();
    if (scene == nullptr) return -1;
    return loadLibraryInto(*scene, in, replace, beforeMerge);
}

int32_t QuendObjectStyleManager::loadLibraryInto(SceneX& target, DiskFile& in, bool replace,
                                                 const std::function<void()>& beforeMerge) {
    SceneX* scene = &target;
    // The library is read whole into a bin and scene of its own first: a file that fails part-way changes nothing.
    std::unique_ptr<StyleBin> loaded;
    // Returning here leaves the scene and bin untouched, and beforeMerge is not called, so that
    // callback runs only for a library that was read whole.
    if (readLibrary(in, loaded) != 0) return -1;
    if (beforeMerge) beforeMerge();
    StyleBin& b = bin();
    if (replace) {
        // Replacing follows the order of deleteItems: swatches, undo history, purge. Doing it
        // before the merge keeps styles that are about to go from raising clashes.
        removeSwatches(false);
        clearUndoHistory(*scene);
        scene->purgeUnused(1);
        b.updateRowCount();
        refreshTab();
    }
    SceneX* library = scratchScene();
    ClashAnswers answers;
    // The answer is the last clash's; the clash answers themselves are kept in answers.
    (void)mergeScene(
        *scene, *library,
        [&answers](SceneMember& existing, SceneMember& incoming) {
            return objectStyleConflictAnswer(answers, existing, incoming);
        },
        nullptr, false);
    // If no style clashed the answer is still zero, so this is false and every loaded swatch may
    // be filed.
    const bool ignoreClashing = answers.style == kMergeIgnore;

    // Taken once before the loop, so all the loaded swatches shift by the same number of rows and
    // keep their arrangement.
    const int32_t rowOffset = loadRowOffset();
    for (int32_t i = 0; i < library->objectStyleCount(); ++i) {
        SceneMember* incoming = library->objectStyle(i);
        auto* saved = styleSwatch(loaded->findByName(incoming->name()));
        SceneMember* live = scene->findObjectStyle(incoming->name());
        // A swatch is filed only when the library had one for the style and the target scene now
        // holds a style of that name.
        if (saved == nullptr || live == nullptr) continue;
        int32_t row = -1, column = -1;
        loadedCell(*saved, rowOffset, row, column);
        if (QuendBinItem* old = b.findByName(live->name())) {
            if (ignoreClashing) continue;
            // The new swatch takes over the old one's cell: if the file says row 5, column 1 and
            // the old swatch sits at row 2, column 0, it goes to row 2, column 0.
            if (old->isPlaced()) {
                row = old->row();
                column = old->column();
            }
            // Ownership passes to this block, so the old swatch is destroyed at its end, before
            // the fresh one is built.
            std::unique_ptr<QuendBinItem> gone = b.takeItem(old);
            // The old swatch named the style the new one names: going, it must not take that one's protection.
            if (gone) gone->setName(NameRef(globalNameRegistry(), "unnamed", nullptr), nullptr);
        }
        auto fresh = std::make_unique<QuendObjectStyle>(scene, *saved, live->name(), CopyMode::kReuse);
        // Ownership is released only once the bin accepts the swatch; a refused one is destroyed
        // at the end of this turn.
        if (b.placeItem(fresh.get(), row, column)) (void)fresh.release(); // the bin holds the swatch from here on
        b.updateRowCount();
    }
    // Called after the loop because the loop still reads the library scene and the loaded bin.
    endLoad(loaded);
    refreshTab();
    return 0;
}

// Builds a temporary scene holding only the styles that swatches name, and writes the bin with it.
// Swatches without a style add nothing. The scene and its copies are destroyed on return, so
// writeLibrary merely borrows the pointer.
int32_t QuendObjectStyleManager::saveLibrary(DiskFile& out) {
    auto library = std::make_unique<SceneX>(kLibrarySceneName);
    for (int32_t i = 0; i < bin().count(); ++i) {
        auto* swatch = styleSwatch(bin().item(i));
        if (ObjectXStyle* style = swatch != nullptr ? swatch->style() : nullptr)
            // The copy is the library scene's, which keeps it.
            (void)copyObjectIntoScene(*library, *style, CopyMode::kReuse, nullptr);
    }
    return writeLibrary(out, library.get());
}

} // namespace qx
