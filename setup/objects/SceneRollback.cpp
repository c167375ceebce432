#include "setup/objects/SceneRollback.h"

#include "scene/member/SceneMember.h"

namespace qx {

namespace {

// Objects go first, so that nothing still names the profiles, styles and materials that follow; groups go after the
// objects that may have been put under them.
constexpr int32_t kRemovalOrder[SceneX::kListCount] = {
    SceneMember::kObject,   SceneMember::kGroup,     SceneMember::kLight,
    SceneMember::kCamera,   SceneMember::kProfile,   SceneMember::kObjectStyle,
    SceneMember::kMaterial, SceneMember::kImageMap,  SceneMember::kImageFile,
};

} // namespace

SceneRollback::SceneRollback(SceneX& scene) : scene_(scene) {
    for (int32_t kind = 0; kind < SceneX::kListCount; ++kind) counts_[kind] = scene.memberCount(kind);
}

void SceneRollback::removeAdded() {
    for (int32_t kind : kRemovalOrder) {
        // A member removes itself from its list when it is deleted.
        while (scene_.memberCount(kind) > counts_[kind]) delete scene_.memberAt(kind, scene_.memberCount(kind) - 1);
    }
}

} // namespace qx
