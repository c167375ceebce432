#include "scene/member/SceneCopy.h"

#include "scene/doc/SceneX.h"
#include "scene/member/MemberClassTable.h"
#include "scene/member/SceneInterface.h"
#include "scene/member/SceneMember.h"
#include "scene/member/TransformNode.h"

#include <cstdio>
#include <cstring>

namespace qx {

namespace {

bool isGroup(const SceneMember& member) {
    return std::strcmp(member.className(), "Group") == 0;
}

// These are shared by every scene and never duplicated: a copy always reuses the target's member of the name.
bool isAlwaysReused(const SceneMember& member) {
    return std::strcmp(member.className(), "ProfileL") == 0 || std::strcmp(member.name(), "defaultMtl") == 0 ||
           std::strcmp(member.name(), "defaultObjXStyle") == 0;
}

SceneMember* liveMember(SceneInterface& scene, const char* name) {
    const Registry::Entry* e = scene.nameRegistry().find(name);
    return e != nullptr ? static_cast<SceneMember*>(e->value) : nullptr;
}

bool sameClass(const SceneMember& a, const SceneMember& b) {
    return std::strcmp(a.className(), b.className()) == 0;
}

} // namespace

int32_t SceneMember::renameUnique(SceneInterface* owner, SceneMember* member, const char* newName) {
    if (owner == nullptr || member == nullptr || newName == nullptr) return -1;
    if (!owner->isLiveName(newName)) {
        member->rename(newName);
        return 0;
    }
    const char* current = member->name();
    if (std::strcmp(current, newName) == 0) return 0;
    if (liveMember(*owner, current) == member) {
        // A member named "base.2" asked to take "base" keeps its name: it is already that name's free variant.
        if (const char* dot = std::strrchr(current, '.')) {
            size_t k = static_cast<size_t>(dot - current);
            if (k >= 1 && std::strncmp(current, newName, k) == 0) return 0;
        }
    }
    char name[SceneInterface::kNameBufferSize];
    std::snprintf(name, sizeof name, "%s", newName);
    owner->uniqueName(name);
    member->rename(name);
    return 0;
}

bool sceneHasName(SceneInterface& scene, const char* name) {
    return scene.nameRegistry().contains(name) != 0;
}

void makeFreeName(SceneInterface& scene, const char* base, char* out) {
    // The base is cut so that the number always fits: a cut number could repeat a taken name for ever.
    constexpr int32_t kLongestBase = SceneInterface::kNameBufferSize - 1 - 11;
    int32_t n = 1;
    std::snprintf(out, SceneInterface::kNameBufferSize, "%.*s%d", kLongestBase, base, n);
    while (sceneHasName(scene, out) && n < INT32_MAX)
        std::snprintf(out, SceneInterface::kNameBufferSize, "%.*s%d", kLongestBase, base, ++n);
}

SceneMember* copyObjectIntoScene(SceneX& scene, SceneMember& source, CopyMode mode, const char* newName) {
    if (isAlwaysReused(source)) mode = CopyMode::kReuse;
    SceneMember* existing = liveMember(scene, source.name());
    // A member of another class that holds the name is never returned for, nor overwritten by, the source; the copy
    // then takes a free variant of the name.
    const bool nameHeldByOther = existing != nullptr && !sameClass(*existing, source);
    if (nameHeldByOther) existing = nullptr;
    if (mode == CopyMode::kReuse && existing != nullptr) {
        // Fails only for a null scene, member or name, none of which this can be.
        if (newName != nullptr) (void)SceneMember::renameUnique(&scene, existing, newName);
        return existing;
    }
    if (static_cast<int32_t>(mode) < 0 || static_cast<int32_t>(mode) > 5 || isGroup(source)) return nullptr;
    const MemberClass* ops = findMemberClass(source.className());
    if (ops == nullptr || ops->copyWithMode == nullptr) return nullptr;
    SceneMember* result = nullptr;
    if ((mode == CopyMode::kOverwrite || mode == CopyMode::kRestore) && existing != nullptr) {
        if (ops->assign == nullptr) return nullptr;
        ops->assign(*existing, source, mode);
        result = existing;
    } else {
        CopyMode made = mode;
        if (nameHeldByOther && (mode == CopyMode::kOverwrite || mode == CopyMode::kRestore)) made = CopyMode::kCopy;
        result = ops->copyWithMode(scene, source, made);
    }
    // Both were checked just before; a name that cannot be made unique leaves the copy's own.
    if (result != nullptr && newName != nullptr) (void)SceneMember::renameUnique(&scene, result, newName);
    return result;
}

SceneMember* findOrCopyObject(SceneX& scene, SceneMember& prototype, const char* name) {
    SceneMember* existing = liveMember(scene, name);
    if (existing != nullptr && sameClass(*existing, prototype)) return existing;
    // A member of another class keeps its name; the new member takes a free variant.
    char free[SceneInterface::kNameBufferSize];
    std::snprintf(free, sizeof free, "%s", name);
    if (existing != nullptr) scene.uniqueName(free);
    if (isGroup(prototype)) return new Group(&scene, free);
    const MemberClass* ops = findMemberClass(prototype.className());
    if (ops == nullptr || ops->copyNamed == nullptr) return nullptr;
    return ops->copyNamed(scene, free, prototype);
}

SceneMember* findOrCopyNamedObject(SceneX& scene, SceneMember& prototype) {
    char name[SceneInterface::kNameBufferSize];
    std::snprintf(name, sizeof name, "%s", prototype.name());
    return findOrCopyObject(scene, prototype, name);
}

} // namespace qx
