/*
 * Connects the material bin with the editor, the palette wells and the scene. A dock drop is
 * sorted by where it starts and ends, and becomes a well assignment, a change of the edited swatch
 * or a new bin cell. Deleting and loading work around a protection flag on the edited swatch's
 * material, which counts as a use and so keeps it from being purged. Code that wants to know
 * whether a material is really in use therefore clears that flag before asking. A library load
 * merges the file's scene into the document first and only then builds swatches for the merged
 * materials.
 */
#include "bins/QuendMaterialManager.h"

#include "bins/QuendMaterialStyle.h"
#include "bins/StyleBin.h"
#include "kt/geometry/ktPoint.h"
#include "kt/geometry/ktRect.h"
#include "kt/window/ModalLoop.h"
#include "scene/camera/CameraX.h"
#include "scene/doc/SceneMerge.h"
#include "scene/doc/SceneX.h"
#include "scene/doc/UndoHistory.h"
#include "scene/io/DiskFile.h"
#include "scene/material/MaterialX.h"
#include "scene/member/MappedObject.h"
#include "scene/member/SceneCopy.h"
#include "scene/ports/ApplicationPort.h"
#include "scene/project/QuendSceneManager.h"
#include "setup/selection/SelectionState.h"
#include "setup/strings/UIStrings.h"
#include "setup/viewer/ObjectPicking.h"

#include <algorithm>
#include <string>
#include <vector>

namespace qx {

namespace {

constexpr int32_t kKeepPrompt = 159;
constexpr int32_t kCopyPrompt = 160;
constexpr int32_t kClashPrompt = 164;
constexpr int32_t kYes = 1;

SceneX* currentScene() {
    QuendSceneManager* document = currentApplication().document();
    return document != nullptr ? document->scene() : nullptr;
}

// The range includes both ends, 10801 to 10806, and a null dock is no well. The two tests below
// treat null the same way, so a drop without a target matches none of them.
bool isWell(const SwatchDock* dock) {
    return dock != nullptr && dock->id() >= QuendMaterialManager::kFirstWellId &&
           dock->id() <= QuendMaterialManager::kLastWellId;
}

bool isLargeDock(const SwatchDock* dock) {
    return dock != nullptr && dock->id() == QuendMaterialManager::kLargeDockId;
}

bool isBinDock(const SwatchDock* dock) {
    return dock != nullptr && dock->id() >= QuendMaterialManager::kFirstBinDockId &&
           dock->id() <= QuendMaterialManager::kLastBinDockId;
}

QuendMaterialStyle* materialSwatch(QuendBinItem* item) {
    return dynamic_cast<QuendMaterialStyle*>(item);
}

// A catalogue prompt with the name put in place of its "%s"; the name is never read as a format.
std::string promptWithName(int32_t id, const char* name) {
    const char* text = uiString(id);
    std::string prompt = text != nullptr ? text : "";
    // Only the first "%s" is replaced, a null name leaves nothing in its place, and a prompt
    // without the mark is returned as it is.
    const size_t at = prompt.find("%s");
    if (at != std::string::npos) prompt.replace(at, 2, name != nullptr ? name : "");
    return prompt;
}

} // namespace

Registry& QuendMaterialManager::classKeywords() {
    return kindKeywords<QuendMaterialManager>();
}

QuendMaterialManager* currentMaterialManager() {
    return dynamic_cast<QuendMaterialManager*>(currentApplication().binManager(BinKind::kMaterials));
}

QuendMaterialManager::QuendMaterialManager() : StyleManager(StyleBin::kMaterialColumns) {
    classKeywords();
}

QuendMaterialManager::~QuendMaterialManager() = default;

std::unique_ptr<QuendBinItem> QuendMaterialManager::makeStreamSwatch(SceneX* owner) {
    return std::make_unique<QuendMaterialStyle>(owner);
}

// True also when the target already is the edited material: there is nothing to copy then, and the
// request still counts as met.
bool QuendMaterialManager::copyEditedMaterial(MaterialX& target) {
    QuendMaterialStyle* edited = pages().editedSwatch();
    if (edited == nullptr || edited->material() == nullptr) return false;
    if (edited->material() != &target) copyMaterialInto(*edited, target);
    return true;
}

MaterialPages& QuendMaterialManager::pages() {
    return pages_ != nullptr ? *pages_ : standIn_;
}

void QuendMaterialManager::clear() {
    emptyBin();
}

// Makes an unplaced swatch that refers to the given scene material. The swatch's constructor
// removes a swatch named like the material from the current manager's bin, so callers must not go
// on using a pointer to such a swatch after this call. The returned pointer belongs to the bin.
QuendMaterialStyle* QuendMaterialManager::addMaterial(MaterialX* material) {
    SceneX* scene = currentScene();
    if (material == nullptr || scene == nullptr) return nullptr;
    auto swatch = std::make_unique<QuendMaterialStyle>(scene, material, CopyMode::kReuse);
    if (QuendBinItem* existing = bin().findByName(swatch->name())) {
        existing->setName(*swatch->nameRef(), nullptr);
        return materialSwatch(existing);
    }
    // Kept before the move, because the unique_ptr is empty once the bin has taken the swatch.
    QuendMaterialStyle* added = swatch.get();
    bin().append(std::move(swatch));
    added->setBinPosition(-1, -1);
    bin().updateRowCount();
    return added;
}

void QuendMaterialManager::dropOnViewer(QuendMaterialStyle* swatch, const ktRect& client, const ktPoint& point) {
    if (swatch == nullptr) return;
    SceneX* scene = currentScene();
    if (scene == nullptr) return;
    const int32_t w = client.right() - client.left();
    // The height also turns the point upside down for picking: in a view 200 high, y 0 becomes 199
    // and y 199 becomes 0.
    const int32_t h = client.bottom() - client.top();
    MappedObject* hit = nullptr;
    // Picking counts rows from the bottom of the view.
    const int32_t slot = applyToObjectAt(scene->findCamera("dflt_cam"), w, h, point.x(), h - 1 - point.y(), hit);
    // A negative slot means that there is nothing to assign to at this point.
    if (slot < 0) return;
    SelectionState* selection = pages().selection();
    if (selection == nullptr) return;
    int32_t index = 0;
    bool assigned = false;
    // A selection takes precedence: if at least one object is selected the material goes to the
    // selection, and the object under the pointer counts only when nothing is selected.
    if (selection->nextSelectedObject(index) != nullptr)
        assigned = selection->setDockMaterial(slot, *swatch->nameRef());
    else if (hit != nullptr && isObjectKind(hit))
        assigned = selection->setDockMaterialOf(hit, slot, *swatch->nameRef());
    if (assigned) pages().refreshPalette();
}

// Selects the swatches whose material has no use left, ready for deletion. The edited swatch and
// those shown in a palette well are passed over, as is a swatch without a material.
void QuendMaterialManager::selectAllUnused() {
    StyleBin& b = bin();
    b.deselectAll();
    MaterialPages& p = pages();
    QuendMaterialStyle* edited = p.editedSwatch();
    for (int32_t i = 0; i < b.count(); ++i) {
        auto* swatch = materialSwatch(b.item(i));
        if (swatch == nullptr || swatch == edited) continue;
        MaterialX* m = swatch->material();
        if (m == nullptr || p.paletteUsesMaterial(swatch)) continue;
        // The question goes to the scene that owns the material, not to the current document.
        auto* scene = dynamic_cast<SceneX*>(m->owner());
        if (scene == nullptr) continue;
        // The swatch's own protection must not count as a use.
        const bool flag = m->isDefaultObject();
        m->setDefaultFlag(false);
        if (!scene->isReferenced(m)) b.clickSelect(swatch, true);
        // Put back whether or not the swatch was selected, so the search leaves the material's
        // protection as it found it.
        m->setDefaultFlag(flag);
    }
}

void QuendMaterialManager::deleteItems(bool selectedOnly) {
    StyleBin& b = bin();
    MaterialPages& p = pages();
    QuendMaterialStyle* edited = p.editedSwatch();
    // Runs from the end because removing a swatch moves the later ones down by one.
    for (int32_t i = b.count() - 1; i >= 0; --i) {
        QuendBinItem* swatch = b.item(i);
        if (swatch == nullptr) break;
        if (selectedOnly && swatch->selectionState() == QuendBinItem::kNotSelected) continue;
        // A swatch still on show in the editor or a well is not destroyed: it only loses its cell
        // and its selection, and those pages can go on pointing at it.
        if (swatch == edited || p.paletteUsesMaterial(swatch)) {
            swatch->setBinPosition(-1, -1);
            swatch->deselect();
            if (swatch == edited) {
                // Set before the purge further down, which could otherwise take the edited
                // material once no object uses it.
                if (MaterialX* m = edited->material()) m->setDefaultFlag(true);
            }
        } else {
            b.removeItem(swatch);
        }
    }
    // Counted afresh, since the loop has both removed and deselected swatches.
    int32_t selected = 0;
    for (int32_t i = 0; i < b.count(); ++i) selected += b.item(i)->selectionState() != QuendBinItem::kNotSelected;
    b.setSelectedCount(selected);
    if (SceneX* scene = currentScene()) {
        // The history goes first, so that no undo step is left that refers to a material the purge
        // removes.
        clearUndoHistory(*scene);
        scene->purgeUnused(1);
    }
    b.updateRowCount();
    p.refreshEditorBin();
    p.redrawWells();
}

// Asks only about an unplaced swatch whose material nothing in the scene uses, as that is the one
// the user would lose. True means the swatch was filed in the bin.
bool QuendMaterialManager::offerToKeepReplaced(QuendBinItem* item) {
    auto* swatch = materialSwatch(item);
    MaterialX* m = swatch != nullptr ? swatch->material() : nullptr;
    if (m == nullptr || swatch->row() != -1) return false;
    // Cleared before the check because the flag itself would count as a reference, and the
    // question would then not come up.
    m->setDefaultFlag(false);
    SceneX* scene = currentScene();
    if (scene == nullptr || scene->isReferenced(m)) return false;
    const std::string prompt = promptWithName(kKeepPrompt, swatch->name());
    if (showAlert(binQuestionOwner(), prompt.c_str(), "Yes", "No", nullptr, 0) != kYes) return false;
    (void)bin().placeItem(swatch, -2, -2); // the swatch is the bin's own, so it is filed
    pages().refreshEditorBin();
    return true;
}

QuendMaterialStyle* QuendMaterialManager::copyIfInBin(QuendMaterialStyle* swatch) {
    if (swatch == nullptr) return nullptr;
    QuendBinItem* first = bin().findByName(swatch->name());
    // A swatch in the bin without a cell is no reason to ask; only one the user can see there is.
    if (first == nullptr || first->row() < 0) return swatch;
    const std::string prompt = promptWithName(kCopyPrompt, swatch->name());
    if (showAlert(binQuestionOwner(), prompt.c_str(), "Yes", "No", nullptr, 0) != kYes) return swatch;
    return new QuendMaterialStyle(swatch->owner(), *swatch, swatch->name(), CopyMode::kCopyAnew);
}

bool QuendMaterialManager::onDockDrop(SwatchDock* source, SwatchDock* target) {
    if (source == nullptr || source->kind() != SwatchDock::kMaterialKind) return false;
    if (target != nullptr && target->kind() != SwatchDock::kMaterialKind) return false;
    MaterialPages& p = pages();
    StyleBin& b = bin();
    const bool copyRequest = source->altAtPress();

    // Noted before the drop gives the dock another swatch, and acted on at the end, when the old
    // one may have lost its last use. The large dock is left out because loadMaterial makes the
    // same offer for the swatch it replaces.
    QuendBinItem* replaced = nullptr;
    if (target != nullptr && !isLargeDock(target) && target->item() != nullptr && !target->item()->isPlaced())
        replaced = target->item();

    // The bin cell a bin dock stands for: its place among the fifteen docks, below the editor's scroll row.
    auto fileAt = [&](QuendBinItem* swatch, SwatchDock* dock) {
        // With five columns, for example, dock 10937 has place 7, which is one row below the
        // scroll row and column 2. The row is capped at kMaxCell.
        const int32_t place = dock->id() - kFirstBinDockId;
        const int32_t row = std::min(p.editorScrollRow() + place / StyleBin::kMaterialColumns, QuendBinItem::kMaxCell);
        if (!b.placeItem(swatch, row, place % StyleBin::kMaterialColumns) && !b.contains(swatch)) delete swatch;
    };

    auto* dragged = materialSwatch(source->item());
    // Between two wells a plain drag moves the swatch, so the source is emptied after the target
    // is filled. With Alt the source keeps its swatch and the target gets a copy.
    if (isWell(source) && isWell(target)) {
        if (dragged != nullptr) {
            if (copyRequest) {
                p.setWell(target, b.addCopy(dragged, false));
            } else {
                p.setWell(target, dragged);
                p.setWell(source, nullptr);
            }
        }
    } else if (source != target && dragged != nullptr) {
        QuendMaterialStyle* dropped = dragged;
        bool handled = false;
        // Alt on the editor or the viewer writes the dragged values into the edited swatch, which
        // stays the edited one. On other targets Alt only swaps the dragged swatch for a copy,
        // which then takes the same paths as a plain drop.
        if (copyRequest) {
            if (target == nullptr || isLargeDock(target)) {
                dragged->applyTo(p.editedSwatch());
                p.redrawLargeDock();
                handled = true;
            } else {
                dropped = b.addCopy(dragged, false);
            }
        }
        if (!handled && dropped != nullptr) {
            if (target == nullptr || isLargeDock(target)) {
                // A drag that begins at the large dock carries the edited swatch already, so there
                // is nothing to load.
                if (!isLargeDock(source)) p.loadMaterial(dropped);
            } else if (isLargeDock(source) && isWell(target)) {
                p.setWell(target, dropped);
            } else if (isBinDock(target)) {
                // Coming from the editor or a well, the name may already have a cell in the bin,
                // so the user is asked about a copy. A drag between bin docks just moves the
                // swatch.
                QuendMaterialStyle* filed = isLargeDock(source) || isWell(source) ? copyIfInBin(dropped) : dropped;
                fileAt(filed, target);
                p.refreshEditorBin();
                // A different pointer means the user chose a copy: the dock the drag came from
                // switches to it, and the original keeps its place in the bin.
                if (filed != dropped) {
                    if (isLargeDock(source))
                        p.loadMaterial(filed);
                    else
                        p.setWell(source, filed);
                }
            } else if (isBinDock(source) && isWell(target)) {
                p.setWell(target, dropped);
            }
        }
    }

    // The bin is asked first because the drop may have removed the noted swatch; contains needs
    // only the pointer.
    if (replaced != nullptr && b.contains(replaced)) offerToKeepReplaced(replaced);

    selectAlone(target != nullptr && !isLargeDock(target) ? target->item() : nullptr);
    p.redrawWells();
    p.redrawEditorSwatches();
    return true;
}

int32_t QuendMaterialManager::materialConflictAnswer(SceneMember& existing, SceneMember&) {
    // Only a clash of two materials is the user's question; other members of the library take free names.
    if (existing.kind() != SceneMember::kMaterial) return kMergeRename;
    const char* text = uiString(kClashPrompt);
    const int32_t button =
        showAlert(binQuestionOwner(), text != nullptr ? text : "", "Replace old", "Rename new", "Ignore new", 0);
    // Any result other than the first two buttons counts as "Ignore new". The sticky bit is added
    // for material clashes alone, so an earlier rename of another kind of member does not settle
    // the question.
    const int32_t choice = button == 1 ? kMergeReplace : button == 2 ? kMergeRename : kMergeIgnore;
    return kMergeSticky | choice;
}

int32_t QuendMaterialManager::loadLibrary(DiskFile& in, bool replace, const std::function<void()>& beforeMerge) {
    SceneX* scene = currentScene();
    if (scene == nullptr) return -1;
    MaterialPages& p = pages();
    // The library is read whole into a bin and scene of its own first: a file that fails part-way changes nothing.
    std::unique_ptr<StyleBin> loaded;
    if (readLibrary(in, loaded) != 0) return -1;
    SceneX* library = scratchScene();
    if (beforeMerge) beforeMerge();

    // The edited material loses its protection for the merge. It is set again at the end on
    // whichever swatch is edited by then, which may be a replacement from the library.
    MaterialX* editedMaterial = p.editedSwatch() != nullptr ? p.editedSwatch()->material() : nullptr;
    if (editedMaterial != nullptr) editedMaterial->setDefaultFlag(false);
    if (replace) deleteItems(false);

    ProjectImageSearch search;
    // An image found nowhere keeps an empty path (its map shows nothing); the library is merged all the same.
    (void)library->relinkImageFiles(&search);
    // The user's answer sticks for the rest of the merge, which answers it (0 when nothing was asked).
    const int32_t answer = mergeScene(*scene, *library, materialConflictAnswer, nullptr, false);
    // The answer arrives as the sticky bit combined with the choice, so the bit is masked off
    // before the comparison.
    const bool ignoreNew = (answer & ~kMergeSticky) == kMergeIgnore;

    StyleBin& b = bin();
    // Read after the optional deletion. With 4 rows in use, a library swatch at row 2 goes to row
    // 6, while an unplaced one keeps -1.
    const int32_t rowOffset = b.rows();
    if (!ignoreNew) {
        // Walks the library's materials and joins by name: each needs a swatch in the loaded bin
        // and a material in the merged scene, otherwise it is passed over.
        for (int32_t i = 0; i < library->materialCount(); ++i) {
            MaterialX* incoming = library->material(i);
            auto* swatch = materialSwatch(loaded->findByName(incoming->name()));
            MaterialX* live = scene->findMaterial(incoming->name());
            if (swatch == nullptr || live == nullptr) continue;
            int32_t row = swatch->isPlaced() ? std::min(swatch->row() + rowOffset, QuendBinItem::kMaxCell) : -1;
            int32_t column = swatch->isPlaced() ? swatch->column() : -1;
            auto fresh = std::make_unique<QuendMaterialStyle>(scene, *swatch, live->name(), CopyMode::kReuse);
            QuendMaterialStyle* edited = p.editedSwatch();
            QuendBinItem* old = b.findByName(fresh->name());
            if (old != nullptr) {
                if (old->isPlaced()) {
                    row = old->row();
                    column = old->column();
                }
                // Taken out, not removed, so that the old swatch lives to the end of this block.
                // The editor can let go of it first, and it gets another name before its
                // destructor clears the flag of the material it names.
                std::unique_ptr<QuendBinItem> gone = b.takeItem(old);
                if (old == edited) p.replaceEditedSwatch(fresh.get());
                // The replaced swatch's material is the one the new swatch names: it keeps its protection.
                gone->setName(NameRef(globalNameRegistry(), "unnamed", nullptr), nullptr);
            }
            QuendMaterialStyle* raw = fresh.release();
            if (!b.placeItem(raw, row, column) && !b.contains(raw)) delete raw;
        }
    }
    // Comes after the loop, which still reads the loaded bin and the library scene.
    endLoad(loaded);

    if (QuendMaterialStyle* edited = p.editedSwatch())
        if (MaterialX* m = edited->material()) m->setDefaultFlag(true);
    p.redrawWells();
    p.refreshEditorBin();
    return 0;
}

// Collects the materials of the placed swatches in a temporary scene, which must live until
// writeLibrary returns. Unplaced swatches, such as one that is only being edited, are left out.
int32_t QuendMaterialManager::saveLibrary(DiskFile& out) {
    auto library = std::make_unique<SceneX>(kLibrarySceneName);
    for (int32_t i = 0; i < bin().count(); ++i) {
        auto* swatch = materialSwatch(bin().item(i));
        if (swatch == nullptr || !swatch->isPlaced()) continue;
        // The copy is the library scene's, which keeps it.
        if (MaterialX* m = swatch->material()) (void)copyObjectIntoScene(*library, *m, CopyMode::kReuse, nullptr);
    }
    return writeLibrary(out, library.get());
}

} // namespace qx
