// The rebuild test and the build entry points of ObjectX. The pipeline that fills the mesh from the face loops, the
// caps and the edge sweep is not in yet: until it is, a build fails and the mesh stays as it is.
#include "scene/profile/Profile.h"
#include "shapes/object/ObjectX.h"

namespace qx {

bool ObjectX::needsRebuild(int32_t quality) {
    if ((flags_ & kRebuildForced) != 0) return true;
    Profile* f = face();
    if (f != nullptr && f->stamp() != builtFaceStamp_) return true;
    // The style's two change counters and its edge profiles' stamps join the test with the build.
    return qualityDiffers(quality, flags_) != 0;
}

int32_t ObjectX::buildMesh(int32_t quality) {
    (void)quality;
    return -1;
}

int32_t ObjectX::ensureBuilt(int32_t quality) {
    if (needsRebuild(quality)) {
        int32_t r = buildMesh(quality);
        if (r != 0) return r;
    }
    if ((flags_ & kBoundsStale) != 0) {
        bounds_.reset();
        for (int32_t i = 0; i < mesh_.vertexCount(); ++i) bounds_.extend(mesh_.getVertex(i));
        flags_ &= ~kBoundsStale;
    }
    return 0;
}

} // namespace qx
