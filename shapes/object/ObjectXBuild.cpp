// The rebuild test and the mesh build of ObjectX: face loops, caps, edge sweep and tangent frames (shapes/build), the
// input stamps recorded by each build and the pivot moved to the centre of the new mesh.
#include "scene/core/ChangeStamp.h"
#include "scene/math/Box3.h"
#include "scene/math/Matrix4.h"
#include "scene/profile/Profile.h"
#include "scene/style/ObjectXStyle.h"
#include "shapes/build/FaceLoops.h"
#include "shapes/build/MeshBuild.h"
#include "shapes/build/PreviewDrawing.h"
#include "shapes/build/TangentFrames.h"
#include "shapes/loops/PolyShape2.h"
#include "shapes/object/ObjectX.h"

#include <cstring>

namespace qx {

namespace {

// A style's edge profile that names nothing counts as stamp 0 and has no curves to sweep.
uint32_t stampOf(Profile* p) {
    return p != nullptr ? p->stamp() : 0;
}

// The box of a mesh's vertices, gathered in a box of its own: extending the object's member in place, every step
// read the box back from memory, since a vertex might have been part of it.
Box3 vertexBounds(const PolyMesh& mesh) {
    Box3 box;
    const int32_t n = mesh.vertexCount();
    for (int32_t i = 0; i < n; ++i) box.extend(mesh.getVertex(i));
    return box;
}

// What the build asks of an object style.
class StyleInputs : public BuildStyle {
public:
    explicit StyleInputs(ObjectXStyle& s) : style(s) {}

    StyleValues values() override {
        StyleValues v;
        v.partMask = style.partMask();
        v.depth = style.depth();
        v.frontFaceOffset = style.frontFaceOffset();
        v.spikeAngle = style.spikeAngle();
        v.pullBackDistance = style.pullBackDistance();
        v.perimXScale = style.perimXScale();
        v.holeXScale = style.holeXScale();
        v.mitreMethod = style.mitreMethod();
        v.frontSection = style.frontMtlidx();
        v.backSection = style.backMtlidx();
        return v;
    }
    int32_t edgeCurveCount(bool isPerim) override {
        const InputProfile2* in = edgeInput(isPerim);
        return in != nullptr ? in->curveCount() : -1;
    }
    const PolyMesh2* edgeCurves(bool isPerim, double step, double crease) override {
        return isPerim ? style.perimCurves(step, crease) : style.holeCurves(step, crease);
    }
    const InputProfile2* edgeInput(bool isPerim) override {
        Profile* p = isPerim ? style.perimProfile() : style.holeProfile();
        return p != nullptr ? p->inputProfile() : nullptr;
    }
    const MtlIntervalSet* edgeIntervals(bool isPerim, int32_t curve) override {
        return isPerim ? style.perimProperty(curve) : style.holeProperty(curve);
    }

private:
    ObjectXStyle& style;
};

} // namespace

bool ObjectX::needsRebuild(int32_t quality) {
    if ((flags_ & kRebuildForced) != 0) return true;
    Profile* f = face();
    if (f != nullptr && f->stamp() != builtFaceStamp_) return true;
    if (ObjectXStyle* s = ObjectXStyle::resolve(style_)) {
        if (s->changeCounter(0) != builtCapsCounter_) return true;
        if (s->changeCounter(1) != builtEdgeCounter_) return true;
        if (stampOf(s->perimProfile()) != builtPerimStamp_) return true;
        if (stampOf(s->holeProfile()) != builtHoleStamp_) return true;
    }
    return qualityDiffers(quality, flags_) != 0;
}

BuildSettings ObjectX::buildSettings(int32_t quality, bool preview) const {
    BuildSettings how;
    how.quality = quality;
    // A round profile becomes segments twice over: its arcs are flattened at the quality's step (the face at half of
    // it, as the face is seen whole), then, with meshing on, its segments are split to the meshing length.
    how.edgeStep = quality == 1 ? flatRender_ : flatPreview_;
    how.faceStep = how.edgeStep * 0.5;
    how.creaseDegrees = hardShadingAngle();
    how.meshingOn = meshingOn_ != 0;
    how.tile = preview ? draftTileResolution_ : bestTileResolution_;
    how.edgeMeshing = preview ? draftEdgeMeshing_ : bestEdgeMeshing_;
    return how;
}

int32_t ObjectX::faceOutlines(const BuildSettings& how, PolyShape2& shape) {
    auto* member = face_.objectAs<SceneMember>();
    if (faceLoopsFromProfile(member, face_.name(), how.faceStep, how.creaseDegrees, &builtFaceStamp_, shape) != 0)
        return -1;
    ObjectXStyle* s = ObjectXStyle::resolve(style_);
    if (s == nullptr) return finishFaceLoops(shape, 0, 0, 0);
    return finishFaceLoops(shape, s->frontFaceOffset(), s->spikeAngle(), s->pullBackDistance());
}

void ObjectX::computeTangents() {
    tangentsStale_ = false;
    qx::computeTangents(mesh_, tangents_, bitangents_);
}

int32_t ObjectX::buildMesh(int32_t quality) {
    mesh_.clear();
    for (Array<Vector3>* a : {&worldVertices_, &worldNormals_, &tangents_, &bitangents_}) a->setGrowStep(100);
    ObjectXStyle* style = ObjectXStyle::resolve(style_);
    if (style == nullptr) return -1;

    const bool capsDirty = (face() != nullptr && face()->stamp() != builtFaceStamp_) ||
                           style->changeCounter(0) != builtCapsCounter_ || qualityDiffers(quality, flags_) != 0 ||
                           (flags_ & kRebuildForced) != 0;
    const uint32_t builtAtBest = quality != 0 ? kBuiltAtBest : 0;
    // What the last drawing was is read once: every step of this build samples alike.
    const BuildSettings how = buildSettings(quality, previewDrawing());

    PolyShape2 loops;
    if (faceOutlines(how, loops) < 0) {
        // Nothing to build: an empty object at the origin. The edge stamps stay unrecorded, so the next request
        // tries again.
        flags_ = (flags_ & ~(kRebuildForced | kBuiltAtBest)) | kBoundsStale | kWorldCachesStale | builtAtBest;
        tangentsStale_ = true;
        builtCapsCounter_ = style->changeCounter(0);
        builtEdgeCounter_ = style->changeCounter(1);
        bounds_.set(Vector3(), Vector3());
        flags_ &= ~kBoundsStale;
        transform().setOrigin(Vector3());
        transform().setOrder("trs");
        meshStamp_ = bumpStamp(meshStamp_);
        return 0;
    }

    StyleInputs inputs(*style);
    if (capsDirty) capsStamp_ = bumpStamp(capsStamp_);
    Box3 box;
    if (buildCapsAndSides(loops, capsDirty, inputs, how, capMesh_, mesh_, &box) != 0) return -1;
    // The frames cost a fifth of a build and only bump-mapped shading reads them: they follow on first use.
    tangentsStale_ = true;

    flags_ = (flags_ & ~(kRebuildForced | kBuiltAtBest)) | kBoundsStale | kWorldCachesStale | builtAtBest;
    builtCapsCounter_ = style->changeCounter(0);
    builtEdgeCounter_ = style->changeCounter(1);
    builtPerimStamp_ = stampOf(style->perimProfile());
    builtHoleStamp_ = stampOf(style->holeProfile());
    // The box the build gathered from the vertices as it wrote them: asking ensureBuilt would build again, without
    // end, should an input's stamp move under the build itself (one profile serving as both face and edge, flattened
    // at two steps).
    bounds_ = box;
    flags_ &= ~kBoundsStale;

    // The pivot moves to the middle of the new mesh (a text face keeps its own origin in x and y) while the object
    // stays where it is in the world.
    const Matrix4 M = transform().matrix();
    Vector3 pivot((bounds_.x.min + bounds_.x.max) * 0.5, (bounds_.y.min + bounds_.y.max) * 0.5,
                  (bounds_.z.min + bounds_.z.max) * 0.5);
    if (face() != nullptr && std::strcmp(face()->className(), "ProfileT") == 0) pivot = Vector3(0, 0, pivot.z);
    transform().setOrigin(pivot);
    transform().setOrder("trs");
    transform().setMatrix(M);

    meshStamp_ = bumpStamp(meshStamp_);
    // The last mesh's frames go now rather than linger until the first use of the new ones.
    tangents_.setCount(0);
    bitangents_.setCount(0);
    for (Array<Vector3>* a : {&worldVertices_, &worldNormals_, &tangents_, &bitangents_}) a->shrink();
    return 0;
}

int32_t ObjectX::ensureBuilt(int32_t quality) {
    if (needsRebuild(quality)) {
        int32_t r = buildMesh(quality);
        if (r != 0) return r;
    }
    if ((flags_ & kBoundsStale) != 0) {
        bounds_ = vertexBounds(mesh_);
        flags_ &= ~kBoundsStale;
    }
    return 0;
}

} // namespace qx
