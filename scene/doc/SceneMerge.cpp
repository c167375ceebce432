/*
 * Carries the members of one scene into another, kind by kind, and settles name clashes through a
 * callback. mergeScene hands each member to mergeObjectByName along with the answer of the call
 * before, so that value is the only state running through a merge. Copying and overwriting are
 * left to copyObjectIntoScene; the code here picks the mode and, for a rename, the name. The
 * source can change too, as a renamed member keeps its new name there.
 */
#include "scene/doc/SceneMerge.h"

#include "scene/doc/SceneX.h"
#include "scene/member/SceneCopy.h"
#include "scene/member/SceneInterface.h"
#include "scene/member/SceneMember.h"

#include <cstdio>
#include <cstring>

namespace qx {

namespace {

// What a member names is merged before the member: cameras, lights, image files, image maps, materials, profiles,
// object styles, objects.
const int32_t kMergeOrder[] = {SceneMember::kCamera,      SceneMember::kLight,    SceneMember::kImageFile,
                               SceneMember::kImageMap,    SceneMember::kMaterial, SceneMember::kProfile,
                               SceneMember::kObjectStyle, SceneMember::kObject};

// Members that pass this test are settled before the clash test, so the callback is never asked
// about them.
bool isShared(const SceneMember& member) {
    return std::strcmp(member.className(), "ProfileL") == 0 || std::strcmp(member.name(), "defaultMtl") == 0 ||
           std::strcmp(member.name(), "defaultObjXStyle") == 0;
}

} // namespace

int32_t mergeObjectByName(SceneX& target, SceneX& source, SceneX* overrideScene, MergeClashCallback callback,
                          SceneMember& member, int32_t answer, bool deep) {
    (void)overrideScene;
    const CopyMode newMode = deep ? CopyMode::kSnapshot : CopyMode::kCopy;
    if (isShared(member)) {
        copyObjectIntoScene(target, member, CopyMode::kReuse, nullptr);
        return answer;
    }
    SceneMember* existing = target.findMember(member.name());
    if (existing == nullptr) {
        copyObjectIntoScene(target, member, newMode, nullptr);
        return answer;
    }
    // Without a sticky answer, a clash between different classes, or one with no callback, becomes
    // a rename.
    int32_t choice = (answer & kMergeSticky) != 0 ? answer : kMergeRename;
    if ((answer & kMergeSticky) == 0 && callback != nullptr &&
        std::strcmp(existing->className(), member.className()) == 0)
        choice = callback(*existing, member);
    switch (choice & ~kMergeSticky) {
    case kMergeReplace:
        copyObjectIntoScene(target, member, CopyMode::kRestore, nullptr);
        break;
    case kMergeRename: {
        char name[SceneInterface::kNameBufferSize];
        std::snprintf(name, sizeof name, "%s", member.name());
        target.uniqueName2(&source, name);
        // Under the new name the lookup in copyObjectIntoScene finds no holder, so a fresh copy is
        // made.
        member.rename(name);
        copyObjectIntoScene(target, member, newMode, nullptr);
        break;
    }
    default:
        break;
    }
    // A sticky 0x18 goes back whole, so mergeScene's test for a plain 8 fails: its loops run on,
    // and each later clash drops into the default case.
    if ((choice & kMergeSticky) != 0) return choice;
    return choice == kMergeSkip ? kMergeSkip : answer;
}

int32_t mergeScene(SceneX& target, SceneX& source, MergeClashCallback callback, SceneX* overrideScene, bool deep) {
    int32_t answer = 0;
    for (int32_t kind : kMergeOrder) {
        for (int32_t i = 0; i < source.memberCount(kind); ++i) {
            SceneMember* member = source.memberAt(kind, i);
            if (overrideScene != nullptr) {
                if (SceneMember* other = overrideScene->findMember(member->name())) member = other;
            }
            answer = mergeObjectByName(target, source, overrideScene, callback, *member, answer, deep);
            // A skip is carried on like any answer, so each later kind merges its first member and stops too,
            // until a sticky answer takes its place.
            if (answer == kMergeSkip) break;
        }
    }
    return answer;
}

} // namespace qx
