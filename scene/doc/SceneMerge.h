// Merging one scene into another by name: how a library file joins a bin's scene, and how an undo step puts a
// recorded snapshot back.
//
// Kinds are merged in the order cameras, lights, image files, image maps, materials, profiles, object styles,
// objects (what a member names arrives before it); groups are never merged. A member whose name a live member of
// the target already holds is a clash, and the caller's callback answers it:
//
//   1 ignore the new member, 2 replace (the target's member takes the new settings), 4 rename (the new member is
//   added under a name free in both scenes), 8 skip this member and the rest of its kind; or-ed with 0x10 the
//   answer sticks for every later clash of the merge, of any kind, without asking again.
//
//   int32_t answer = mergeScene(binScene, libraryScene, askUser, nullptr, false);
#pragma once

#include <cstdint>
#include <functional>

namespace qx {

class SceneMember;
class SceneX;

enum MergeAnswer : int32_t {
    kMergeIgnore = 1,
    kMergeReplace = 2,
    kMergeRename = 4,
    kMergeSkip = 8,
    kMergeSticky = 0x10,
};

// Asked with the target's member and the member being merged; answers a MergeAnswer (any other value ignores). A
// caller whose answers depend on earlier ones of the same merge keeps them in what the callback captures.
using MergeClashCallback = std::function<int32_t(SceneMember& existing, SceneMember& incoming)>;

// Merges every member of source into target. When overrideScene holds a live member of a source member's name,
// that member is merged in its place. Deep merges copy with the deep snapshot mode. Answers the last answer.
// Raises the standard allocation exception when memory runs out; members merged before stay in the target.
int32_t mergeScene(SceneX& target, SceneX& source, MergeClashCallback callback, SceneX* overrideScene, bool deep);

// Merges one member and answers the answer to carry on. The override scene is passed along unused. A member merged
// under a new name is renamed in its own scene first, so that its copy carries the name.
int32_t mergeObjectByName(SceneX& target, SceneX& source, SceneX* overrideScene, MergeClashCallback callback,
                          SceneMember& member, int32_t answer, bool deep);

} // namespace qx
