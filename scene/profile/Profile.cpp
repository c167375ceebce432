/*
 * Holds the constructors that hand a profile's owner, name and kind to SceneMember, and the rule
 * by which a curve-based profile reuses or rebuilds its outlines.
 */
#include "scene/profile/Profile.h"

#include "scene/core/ChangeStamp.h"

namespace qx {

Profile::Profile(SceneInterface* owner, const char* name) : SceneMember(owner, kProfile, name) {}

Profile::Profile(SceneInterface* owner, const char* name, const Profile&) : SceneMember(owner, kProfile, name) {}

Profile::Profile(SceneInterface* owner, const Profile& source, CopyMode mode) : SceneMember(owner, source, mode) {}

const PolyMesh2* OutlineCache::get(const InputProfile2& curves, double flat, double creaseDegrees,
                                   uint32_t& changeStamp, uint32_t* stampOut) {
    if (cachedStamp == 0 || changeStamp != cachedStamp || flat != flatness) {
        flatness = flat;
        // Stays invalid until the build succeeds, so after a failed flatten the next call tries
        // again.
        cachedStamp = 0;
        outlines.clear();
        if (curves.flatten(flat, creaseDegrees, outlines) != 0) return nullptr;
        for (int32_t i = 0; i < outlines.polygonCount(); ++i) outlines.measurePolygon(i);
        // Raised even when only the flatness differed, so holders of the old stamp notice the new
        // outlines.
        changeStamp = bumpStamp(changeStamp);
        cachedStamp = changeStamp;
    }
    if (stampOut) *stampOut = changeStamp;
    return &outlines;
}

Box2 outlineBounds(const PolyMesh2& outlines) {
    Box2 box;
    for (int32_t i = 0; i < outlines.polygonCount(); ++i) {
        Box2 b = outlines.polygonBounds(i);
        // An empty box has no real corners, and its limits must not stretch the result.
        if (b.x.isEmpty()) continue;
        box.extend(b.x.min, b.y.min);
        box.extend(b.x.max, b.y.max);
    }
    return box;
}

Box2 OutlineCache::bounds() const {
    return outlineBounds(outlines);
}

} // namespace qx
