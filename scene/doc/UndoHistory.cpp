/*
 * Records scene edits as levels and steps back and forth through them. A recorder finds the
 * history through the member's owner, takes a position from pushLevel, fills that level with
 * copies or names, and commits it. In levels_ the undo levels come first, the redo levels follow
 * directly, and the slot at index depth_ is the spare. An undo or redo first captures the present
 * state into the spare, then restores its level, clears it and swaps the two, so the capture
 * becomes the level for the opposite step. Members are found again mostly by name, because an
 * undone or redone step may have deleted and recreated them.
 */
#include "scene/doc/UndoHistory.h"

#include "scene/doc/SceneMerge.h"
#include "scene/doc/SceneX.h"
#include "scene/member/ObjectPlacement.h"
#include "scene/member/SceneCopy.h"
#include "scene/member/SceneMember.h"
#include "scene/member/TransformNode.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace qx {

namespace {

// Gives the number in the name of the parent group. The answer is 0 both for group 0 and for a
// member that is no object or has no group as parent, so callers can't tell these apart.
int32_t groupNumberOf(SceneMember& member) {
    if (member.kindId() != SceneMember::kObject) return 0;
    const NameRef& parent = static_cast<TransformNode&>(member).parentRef();
    return isGroupName(parent.name()) ? groupNumberFromName(parent.name()) : 0;
}

// Reads back the decimal text the recorders store in a name entry, so "3" gives 3. Text without a
// leading number gives 0, which then means the first group.
int32_t parseGroupNumber(const char* text) {
    return static_cast<int32_t>(std::strtol(text, nullptr, 10));
}

// The name of member entry k of a level: every entry for one member, every other entry for a list.
int32_t memberEntryCount(const UndoLevel& level) {
    // A list level holds pairs, so four names make two members. This doesn't hold for selection
    // levels, which set listFlag but store bare names; restore walks those directly.
    return level.listFlag != 0 ? (level.names.count() + 1) / 2 : level.names.count();
}
// In a list level, entry 1 is names[2], with its group number in names[3]; in a single-member
// level, entry 1 would be names[1].
const NameRef& memberEntry(const UndoLevel& level, int32_t k) {
    return level.names[level.listFlag != 0 ? 2 * k : k];
}
// A single-member level stores no group number, so the answer is 0 and an object brought back from
// it goes to the first group.
int32_t groupEntry(const UndoLevel& level, int32_t k) {
    if (level.listFlag == 0 || 2 * k + 1 >= level.names.count()) return 0;
    return parseGroupNumber(level.names[2 * k + 1].name());
}

// The conflict answer handed to mergeScene when a changed level is restored: the recorded copy has
// to win over the scene's member of the same name.
int32_t alwaysReplace(SceneMember&, SceneMember&) {
    return kMergeReplace;
}

// Objects brought back go under the group they were in, when the scene still has it, and become current.
void placeObject(SceneX& scene, SceneMember& member, int32_t group) {
    // Other kinds are left alone, which also keeps the cast to TransformNode below valid.
    if (member.kindId() != SceneMember::kObject) return;
    if (group >= 0 && group < scene.groupCount()) {
        // A set is never below an object, so the move cannot make a loop; a refusal would leave the object where it is.
        if (Group* g = scene.group(group)) (void)static_cast<TransformNode&>(member).setParent(g->nameRef());
    }
    // Runs for each object in turn, so after A and then B are brought back, B is entry 0 of the
    // selection and thus current.
    scene.moveToFrontOfSelection(&member);
}

// Groups are not copied between scenes (a set's group is never merged), so a level keeps a group of the same name in
// its snapshot holding the set's transform and flags; restoring gives them back to the scene's group of that name.
void snapshotGroup(SceneX& snapshot, Group& group) {
    // A group already kept under this name is overwritten, not added twice. A new one registers
    // itself with the snapshot, which owns it from then on, so the bare new needs no delete.
    if (Group* kept = snapshot.findGroup(group.name()))
        kept->copyFrom(group);
    else
        new Group(&snapshot, group.name(), group);
}

// The groups to keep are chosen by the level in from, but their values come from current when that
// scene still has a group of the name. Otherwise, or without a current scene, the level's own
// values are copied on.
void snapshotGroups(SceneX& snapshot, SceneX& from, SceneX* current) {
    for (int32_t i = 0; i < from.groupCount(); ++i) {
        Group* kept = from.group(i);
        Group* now = current != nullptr ? current->findGroup(kept->name()) : nullptr;
        snapshotGroup(snapshot, now != nullptr ? *now : *kept);
    }
}

void restoreGroups(SceneX& scene, SceneX& snapshot) {
    for (int32_t i = 0; i < snapshot.groupCount(); ++i) {
        Group* kept = snapshot.group(i);
        // A group that has left the scene since the recording is skipped; it is not created again.
        if (Group* group = scene.findGroup(kept->name())) {
            group->copyFrom(*kept);
            group->markChanged();
        }
    }
}

// The owner is known only through its interface, hence the dynamic_cast. A null result makes
// record do nothing. Asking creates the history when the scene has none yet.
UndoHistory* historyOf(SceneMember* member) {
    if (member == nullptr) return nullptr;
    auto* scene = dynamic_cast<SceneX*>(member->owner());
    return scene != nullptr ? scene->undoHistory() : nullptr;
}

// Runs one recording; a level that cannot be built completely is no level at all, and the history is cleared.
template <class F>
void record(UndoHistory* history, F&& fill) {
    if (history == nullptr) return;
    try {
        const int32_t i = history->pushLevel();
        if (i < 0) return;
        // The level is counted only after fill returns, so a half-filled one never becomes an undo
        // step. By then pushLevel has already dropped the redo levels, and the oldest undo level
        // if the ring was full.
        fill(i);
        history->commitLevel();
    } catch (const std::bad_alloc&) {
        history->clear();
    }
}

std::vector<SceneMember*> membersOf(const PtrArrayOf<SceneMember>& list) {
    std::vector<SceneMember*> out;
    out.reserve(static_cast<size_t>(list.count()));
    for (int32_t k = 0; k < list.count(); ++k) out.push_back(list.at(k));
    return out;
}

// The first member decides which scene's history is used, so the whole list must belong to one
// scene. An empty list records nothing and leaves the redo levels in place.
void recordList(const PtrArrayOf<SceneMember>& members, int32_t kind, bool deep) {
    if (members.count() == 0) return;
    UndoHistory* h = historyOf(members.at(0));
    record(h, [&](int32_t i) {
        // The pointer array is built inside the recording, so running out of memory here also ends
        // in a cleared history instead of reaching the caller.
        const std::vector<SceneMember*> list = membersOf(members);
        h->recordMembers(i, kind, list.data(), static_cast<int32_t>(list.size()), true, deep);
    });
}

} // namespace

UndoLevel::UndoLevel() : names(0, 10) {}

// Goes through clear so that the names are released before the snapshot, whatever the order in
// which the fields are declared.
UndoLevel::~UndoLevel() {
    clear();
}

void UndoLevel::clear() {
    names.clear();
    snapshot.reset();
}

UndoHistory::UndoHistory() {
    setDepth(kDefaultDepth);
}

UndoHistory::~UndoHistory() {
    deleteLevels();
}

void UndoHistory::deleteLevels() {
    levels_.clear();
}

// The upper bound is the number of levels made, depth_ + 1, so the spare is reachable here too.
UndoLevel* UndoHistory::level(int32_t i) const {
    return i >= 0 && i < static_cast<int32_t>(levels_.size()) ? levels_[static_cast<size_t>(i)].get() : nullptr;
}

int32_t UndoHistory::pushLevel() {
    if (depth_ < 1) return -1;
    dropRedoLevels();
    // With depth 5 and five undo levels, level 0 is emptied and turned round to index 4, the count
    // drops to 4, and 4 is returned; commitLevel then makes it 5 again. The rotation stops before
    // index depth_, so the spare stays in its place.
    if (undoCount_ >= depth_) {
        levels_[0]->clear();
        // The cleared oldest level becomes the newest: the ring turns by one.
        std::rotate(levels_.begin(), levels_.begin() + 1, levels_.begin() + depth_);
        --undoCount_;
    }
    // The count is not raised here: until commitLevel runs, the position lies just past the undo
    // levels.
    return undoCount_;
}

void UndoHistory::dropRedoLevels() {
    // The redo levels start right behind the undo levels: with three undo and two redo levels,
    // this clears indexes 3 and 4.
    for (int32_t k = undoCount_; k < undoCount_ + redoCount_; ++k) clearLevel(k);
    redoCount_ = 0;
}

void UndoHistory::clearLevel(int32_t i) {
    if (UndoLevel* l = level(i)) l->clear();
}

// Resets a level for new use. The names are left empty for the caller to append, and deep is false
// until the caller sets it. The recorders index levels_ right after this call, so they need a
// position that exists.
void UndoHistory::fillLevel(int32_t i, int32_t kind, int32_t listFlag, std::unique_ptr<SceneX> snapshot) {
    UndoLevel* l = level(i);
    if (l == nullptr) return;
    l->clear();
    l->kind = kind;
    l->listFlag = listFlag;
    l->deep = false;
    l->snapshot = std::move(snapshot);
}

// Exchanges the owning pointers, not the contents, so a reference to a level object stays valid
// but its index changes.
void UndoHistory::swapLevels(int32_t i, int32_t j) {
    if (level(i) == nullptr || level(j) == nullptr) return;
    std::swap(levels_[static_cast<size_t>(i)], levels_[static_cast<size_t>(j)]);
}

void UndoHistory::clear() {
    for (const std::unique_ptr<UndoLevel>& l : levels_) l->clear();
    undoCount_ = 0;
    redoCount_ = 0;
}

void UndoHistory::setDepth(int32_t n) {
    deleteLevels();
    undoCount_ = 0;
    redoCount_ = 0;
    // Stays 0 until all levels exist. If an allocation throws halfway, the history behaves as one
    // of depth 0: pushLevel answers -1, and undo and redo do nothing.
    depth_ = 0;
    if (n <= 0) return;
    if (n > kMaxDepth) n = kMaxDepth;
    // The bound is inclusive to make the spare: a depth of 5 gives six levels, indexes 0 to 5.
    for (int32_t k = 0; k <= n; ++k) {
        levels_.push_back(std::make_unique<UndoLevel>());
    }
    depth_ = n;
}

// Copies each member into a fresh snapshot scene and notes its name. With list set, the group
// number follows as text, because the parent group itself is not copied along with an object.
void UndoHistory::recordMembers(int32_t i, int32_t kind, SceneMember* const* members, int32_t count, bool list,
                                bool deep) {
    fillLevel(i, kind, list ? 1 : 0, std::make_unique<SceneX>());
    UndoLevel& l = *levels_[static_cast<size_t>(i)];
    l.deep = deep;
    // The names live in the snapshot's own table, so they stay readable when the scene's members
    // are gone. They must therefore be released before the snapshot.
    Registry& names = l.snapshot->nameRegistry();
    for (int32_t k = 0; k < count; ++k) {
        SceneMember* m = members[k];
        if (m->kindId() == SceneMember::kGroup)
            snapshotGroup(*l.snapshot, static_cast<Group&>(*m));
        else
            copyObjectIntoScene(*l.snapshot, *m, deep ? CopyMode::kSnapshot : CopyMode::kCopy, nullptr);
        l.names.append(NameRef(names, m->name()));
        if (list) {
            char number[16];
            std::snprintf(number, sizeof number, "%d", groupNumberOf(*m));
            l.names.append(NameRef(names, number));
        }
    }
}

// Stores the old name first and the new one second. Restoring looks up the second and renames it
// to the first, so this order matters.
void UndoHistory::recordRename(int32_t i, const char* oldName, const char* newName) {
    fillLevel(i, UndoLevel::kRename, 0, std::make_unique<SceneX>());
    UndoLevel& l = *levels_[static_cast<size_t>(i)];
    l.names.append(NameRef(l.snapshot->nameRegistry(), oldName));
    l.names.append(NameRef(l.snapshot->nameRegistry(), newName));
}

// Needs no snapshot, since only the parent changes. The name entries therefore refer to the table
// of the scene that owns the members.
void UndoHistory::recordSetAssignment(int32_t i, SceneMember* const* members, int32_t count) {
    fillLevel(i, UndoLevel::kSetAssignment, 1, nullptr);
    UndoLevel& l = *levels_[static_cast<size_t>(i)];
    for (int32_t k = 0; k < count; ++k) {
        SceneMember* m = members[k];
        char number[16];
        std::snprintf(number, sizeof number, "%d", groupNumberOf(*m));
        l.names.append(m->nameRef());
        l.names.append(NameRef(m->owner()->nameRegistry(), number));
    }
}

// Keeps the selected names in selection order, without group numbers, although listFlag is 1.
void UndoHistory::recordSelection(int32_t i, SceneX& scene) {
    fillLevel(i, UndoLevel::kSelection, 1, nullptr);
    UndoLevel& l = *levels_[static_cast<size_t>(i)];
    for (int32_t k = 0; k < scene.selectionCount(); ++k) l.names.append(scene.selected(k)->nameRef());
}

// Fills the spare level with what the opposite step will need to come back to the scene as it is now.
void UndoHistory::capture(SceneX& scene, const UndoLevel& from, bool forRedo) {
    const int32_t spare = depth_;
    UndoLevel& c = *levels_[static_cast<size_t>(spare)];
    switch (from.kind) {
    case UndoLevel::kCreated:
    case UndoLevel::kDeleted:
    case UndoLevel::kChanged: {
        fillLevel(spare, from.kind, from.listFlag, std::make_unique<SceneX>());
        const bool changed = from.kind == UndoLevel::kChanged;
        // The deep flag carries over only when a changed level is being undone; a capture made
        // during a redo is not deep.
        c.deep = changed && !forRedo && from.deep;
        if (from.snapshot != nullptr) {
            // For a created or deleted level the recorded copies are simply handed on, as they are
            // what the opposite step needs. For a changed level the scene is passed too, since the
            // present state has to be kept.
            mergeScene(*c.snapshot, *from.snapshot, nullptr, changed ? &scene : nullptr, c.deep);
            snapshotGroups(*c.snapshot, *from.snapshot, changed ? &scene : nullptr);
        }
        // Makes new entries in the capture's own table. Sharing the old entries would tie them to
        // the snapshot that is cleared once the step is done.
        for (const NameRef& n : from.names) c.names.append(NameRef(c.snapshot->nameRegistry(), n.name()));
        break;
    }
    case UndoLevel::kSelection:
        recordSelection(spare, scene);
        break;
    case UndoLevel::kRename:
        fillLevel(spare, UndoLevel::kRename, from.listFlag, std::make_unique<SceneX>());
        if (from.names.count() >= 2) {
            // The pair is turned round for the way back. Renaming a to b records (a, b); undo
            // finds b and names it a, while the capture (b, a) lets redo find a and name it b.
            c.names.append(NameRef(c.snapshot->nameRegistry(), from.names[1].name()));
            c.names.append(NameRef(c.snapshot->nameRegistry(), from.names[0].name()));
        }
        break;
    case UndoLevel::kSetAssignment:
        fillLevel(spare, UndoLevel::kSetAssignment, from.listFlag, nullptr);
        // Takes the members from the level but their group numbers from the scene as it is now. A
        // member no longer found is left out with its number, so the pairs stay aligned.
        for (int32_t k = 0; k + 1 < from.names.count(); k += 2) {
            SceneMember* m = scene.findMember(from.names[k].name());
            if (m == nullptr) continue;
            char number[16];
            std::snprintf(number, sizeof number, "%d", groupNumberOf(*m));
            c.names.append(m->nameRef());
            c.names.append(NameRef(scene.nameRegistry(), number));
        }
        break;
    default:
        fillLevel(spare, from.kind, from.listFlag, nullptr);
        break;
    }
}

// Applies one level to the scene and gives the kind of the last member it noted, or -1. It must
// run after capture, which reads the state that is overwritten here.
int32_t UndoHistory::restore(SceneX& scene, UndoLevel& l, bool redo) {
    int32_t result = -1;
    // Undoing a creation and redoing a deletion take the members away; the other two bring them back.
    const bool removes = (l.kind == UndoLevel::kCreated) != redo;
    switch (l.kind) {
    case UndoLevel::kCreated:
    case UndoLevel::kDeleted:
        if (removes) {
            scene.clearSelection();
            for (int32_t k = 0; k < memberEntryCount(l); ++k) {
                SceneMember* m = scene.findMember(memberEntry(l, k).name());
                // A member already gone is skipped, and the rest of the level is still carried
                // out.
                if (m == nullptr) continue;
                result = m->kindId();
                scene.deleteMember(m);
            }
        } else {
            for (int32_t k = 0; k < memberEntryCount(l); ++k) {
                SceneMember* copy = l.snapshot != nullptr ? l.snapshot->findMember(memberEntry(l, k).name()) : nullptr;
                if (copy == nullptr) continue;
                SceneMember* back = copyObjectIntoScene(scene, *copy, CopyMode::kRestore, nullptr);
                if (back == nullptr) continue;
                result = back->kindId();
                if (back->kindId() != SceneMember::kObject) continue;
                if (redo) {
                    // A redone creation goes into the first set and leaves the selection alone.
                    // Refused only for a loop, which a set above a new member cannot make.
                    if (scene.groupCount() > 0)
                        (void)static_cast<TransformNode*>(back)->setParent(scene.group(0)->nameRef());
                } else {
                    placeObject(scene, *back, groupEntry(l, k));
                }
            }
        }
        break;
    case UndoLevel::kSelection:
        scene.clearSelection();
        for (const NameRef& n : l.names) {
            // An entry that no longer leads to a member is skipped. The selection was just cleared
            // and held each member once when recorded, so no toggle meets a member that is already
            // selected.
            if (auto* m = n.objectAs<SceneMember>()) scene.toggleSelect(m);
        }
        break;
    case UndoLevel::kChanged:
        if (l.names.count() > 0) {
            // Only the first recorded member sets the result, even when the level holds several.
            if (SceneMember* first = scene.findMember(l.names[0].name())) result = first->kindId();
        }
        if (l.snapshot != nullptr) {
            mergeScene(scene, *l.snapshot, alwaysReplace, nullptr, l.deep);
            // Groups are not merged between scenes, so their transforms and flags are given back
            // in a separate pass.
            restoreGroups(scene, *l.snapshot);
        }
        break;
    case UndoLevel::kRename:
        if (l.names.count() >= 2) {
            if (SceneMember* m = scene.findMember(l.names[1].name())) {
                result = m->kindId();
                m->rename(l.names[0].name());
            }
        }
        break;
    case UndoLevel::kSetAssignment:
        for (int32_t k = 0; k + 1 < l.names.count(); k += 2) {
            SceneMember* m = scene.findMember(l.names[k].name());
            if (m == nullptr) continue;
            const int32_t group = parseGroupNumber(l.names[k + 1].name());
            // A group number the scene no longer has leaves the parent as it is, yet the member
            // still moves to the front of the selection.
            if (m->isHierarchyKind() && group >= 0 && group < scene.groupCount()) {
                // Refused only for a loop: the member then stays where it is, as the level found it.
                if (Group* g = scene.group(group)) (void)static_cast<TransformNode*>(m)->setParent(g->nameRef());
            }
            scene.moveToFrontOfSelection(m);
        }
        break;
    default:
        break;
    }
    return result;
}

int32_t UndoHistory::undo(SceneX& scene) {
    if (undoCount_ <= 0 || depth_ < 1) return -1;
    // With three undo levels this is index 2. After the step the capture sits at index 2 as the
    // first redo level, two undo levels remain, and the emptied level is the new spare.
    UndoLevel& l = *levels_[static_cast<size_t>(undoCount_ - 1)];
    try {
        capture(scene, l, false);
    } catch (const std::bad_alloc&) {
        // Without the capture the step could not be redone: forget the history and leave the scene as it is.
        clear();
        return -1;
    }
    --undoCount_;
    const int32_t result = restore(scene, l, false);
    clearLevel(undoCount_);
    swapLevels(undoCount_, depth_);
    ++redoCount_;
    return result;
}

int32_t UndoHistory::redo(SceneX& scene) {
    if (redoCount_ <= 0 || depth_ < 1) return -1;
    // The next level to redo lies directly behind the undo levels, where the latest undo swapped
    // its capture in. Afterwards the swap puts the new capture at the same index, and raising
    // undoCount_ makes it the newest undo level.
    UndoLevel& r = *levels_[static_cast<size_t>(undoCount_)];
    try {
        capture(scene, r, true);
    } catch (const std::bad_alloc&) {
        clear();
        return -1;
    }
    --redoCount_;
    const int32_t result = restore(scene, r, true);
    clearLevel(undoCount_);
    swapLevels(undoCount_, depth_);
    ++undoCount_;
    return result;
}

void saveUndoCreated(SceneMember* member) {
    UndoHistory* h = historyOf(member);
    record(h, [&](int32_t i) { h->recordMembers(i, UndoLevel::kCreated, &member, 1, false, false); });
}

void saveUndoCreatedList(const PtrArrayOf<SceneMember>& members) {
    recordList(members, UndoLevel::kCreated, false);
}

void saveUndoDeletedList(const PtrArrayOf<SceneMember>& members) {
    recordList(members, UndoLevel::kDeleted, false);
}

void saveUndoObject(SceneMember* member, bool deep) {
    UndoHistory* h = historyOf(member);
    record(h, [&](int32_t i) { h->recordMembers(i, UndoLevel::kChanged, &member, 1, false, deep); });
}

void saveUndoObjects(const PtrArrayOf<SceneMember>& members, bool deep) {
    recordList(members, UndoLevel::kChanged, deep);
}

// Takes the scene instead of a member, as only the two names are needed. Undo looks the member up
// by newName.
void saveUndoRename(SceneX& scene, const char* oldName, const char* newName) {
    UndoHistory* h = scene.undoHistory();
    record(h, [&](int32_t i) { h->recordRename(i, oldName, newName); });
}

void saveUndoGroupChange(const PtrArrayOf<SceneMember>& members) {
    if (members.count() == 0) return;
    UndoHistory* h = historyOf(members.at(0));
    record(h, [&](int32_t i) {
        const std::vector<SceneMember*> list = membersOf(members);
        h->recordSetAssignment(i, list.data(), static_cast<int32_t>(list.size()));
    });
}

// Asking for the history creates it if needed; a new one has no levels recorded, so the answer is
// then -1.
int32_t undo(SceneX& scene) {
    return scene.undoHistory()->undo(scene);
}

int32_t redo(SceneX& scene) {
    return scene.undoHistory()->redo(scene);
}

void getUndoState(SceneX& scene, int32_t& undoCount, int32_t& redoCount) {
    undoCount = 0;
    redoCount = 0;
    if (!scene.hasUndoHistory()) return;
    undoCount = scene.undoHistory()->undoCount();
    redoCount = scene.undoHistory()->redoCount();
}

void clearUndoHistory(SceneX& scene) {
    if (scene.hasUndoHistory()) scene.undoHistory()->clear();
}

void setUndoDepth(SceneX& scene, int32_t n) {
    scene.undoHistory()->setDepth(n);
}

} // namespace qx
