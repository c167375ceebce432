// Undo history of a scene: a short ring of levels, each recording what one edit is about to change (or has just
// created), so that the edit can be undone and redone.
//
// A level keeps copies of the affected members in a private snapshot scene, or only names where names suffice
// (renames, set assignments, selections). Callers record before they change members and after they create them:
//
//   saveUndoObject(light, false);      // before moving the light
//   light->transform().setTranslate(...);
//   undo(scene);                       // the light is back; redo(scene) moves it again
//
// The ring holds depth levels plus one spare level, into which undo and redo capture the state the opposite step
// will need before they restore; the capture then takes the restored level's place.
#pragma once

#include "scene/core/Array.h"
#include "scene/core/PtrArray.h"
#include "scene/core/Registry.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace qx {

class SceneMember;
class SceneX;

class UndoLevel {
public:
    enum Kind : int32_t {
        kCreated = 0,
        kDeleted = 1,
        kSelection = 2,
        kChanged = 3,
        kRename = 4,
        kSetAssignment = 5,
    };

    UndoLevel();
    ~UndoLevel();
    UndoLevel(const UndoLevel&) = delete;
    UndoLevel& operator=(const UndoLevel&) = delete;

    // Releases the names, then deletes the snapshot whose table some of them point into.
    void clear();

    int32_t kind = kChanged;
    // 1 when recorded from a list (names then come in pairs: member name, group number text) and for selections.
    int32_t listFlag = 0;
    // The snapshot copies were deep snapshots (copy mode 5) instead of copies (mode 3).
    bool deep = false;
    std::unique_ptr<SceneX> snapshot;
    Array<NameRef> names;
};

class UndoHistory {
public:
    static constexpr int32_t kDefaultDepth = 5;
    // A depth comes from stored preferences; each level is a small object made up front, so a depth from a damaged
    // file must not be able to ask for millions of them.
    static constexpr int32_t kMaxDepth = 1000;

    UndoHistory();
    ~UndoHistory();
    UndoHistory(const UndoHistory&) = delete;
    UndoHistory& operator=(const UndoHistory&) = delete;

    int32_t undoCount() const { return undoCount_; }
    int32_t redoCount() const { return redoCount_; }
    int32_t depth() const { return depth_; }
    // Level i, 0 .. depth (depth is the spare level); null when there is no such level.
    UndoLevel* level(int32_t i) const;

    // The position to record into, forgetting every redo level and, when full, the oldest level; -1 at depth 0.
    int32_t pushLevel();
    void dropRedoLevels();
    void clearLevel(int32_t i);
    void fillLevel(int32_t i, int32_t kind, int32_t listFlag, std::unique_ptr<SceneX> snapshot);
    void swapLevels(int32_t i, int32_t j);
    // Clears every level; both counts become 0.
    void clear();
    // Forgets the history and makes depth + 1 new levels (none for a depth of 0 or less). A depth above kMaxDepth
    // is taken as kMaxDepth. Raises the standard allocation exception when the levels cannot be made.
    void setDepth(int32_t n);

    // Restores the newest level (undo) or reapplies the next one (redo). The kind of the member last touched, or -1
    // when there was nothing to do or no member was touched.
    int32_t undo(SceneX& scene);
    int32_t redo(SceneX& scene);

    // Fills level i from members (the recorders' work); raises the standard allocation exception.
    void recordMembers(int32_t i, int32_t kind, SceneMember* const* members, int32_t count, bool list, bool deep);
    void recordRename(int32_t i, const char* oldName, const char* newName);
    void recordSetAssignment(int32_t i, SceneMember* const* members, int32_t count);
    void recordSelection(int32_t i, SceneX& scene);
    // A level was recorded at the position pushLevel gave.
    void commitLevel() { ++undoCount_; }

private:
    void capture(SceneX& scene, const UndoLevel& from, bool forRedo);
    int32_t restore(SceneX& scene, UndoLevel& level, bool redo);
    void deleteLevels();

    std::vector<std::unique_ptr<UndoLevel>> levels_;
    int32_t undoCount_ = 0;
    int32_t redoCount_ = 0;
    int32_t depth_ = 0;
};

// Recorders. Each finds the history of the scene that owns the member (or the list's first member), making it when
// missing, and records one level. Running out of memory while recording clears the whole history: the edit goes on
// without an undo level, rather than leaving half a level behind. A changed group (a transform set, which is never
// copied between scenes) is recorded by its transform and flags. A list of objects, lights or styles is passed as it
// is: it becomes a list of members on the way in.
void saveUndoCreated(SceneMember* member);
void saveUndoCreatedList(const PtrArrayOf<SceneMember>& members);
void saveUndoDeletedList(const PtrArrayOf<SceneMember>& members);
void saveUndoObject(SceneMember* member, bool deep);
void saveUndoObjects(const PtrArrayOf<SceneMember>& members, bool deep);
void saveUndoRename(SceneX& scene, const char* oldName, const char* newName);
void saveUndoGroupChange(const PtrArrayOf<SceneMember>& members);

int32_t undo(SceneX& scene);
int32_t redo(SceneX& scene);
// Both 0 when the scene has no history; asking does not make one.
void getUndoState(SceneX& scene, int32_t& undoCount, int32_t& redoCount);
void clearUndoHistory(SceneX& scene);
void setUndoDepth(SceneX& scene, int32_t n);

} // namespace qx
