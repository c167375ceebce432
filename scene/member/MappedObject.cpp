/*
 * Gives a transformable object its mapping settings and hard shading angle, writes them to a scene
 * stream, and answers picking, bounds and volume queries against its mesh. Every constructor runs
 * resetMapping, and the copying ones then run copyMapping over those defaults. Picking and volume
 * tests carry the query into local space through the inverse world matrix, so the mesh's vertices
 * stay as they are; world bounds go the other way, from local corners outward.
 */
#include "scene/member/MappedObject.h"

#include "scene/io/SceneStream.h"
#include "scene/member/ObjectPlacement.h"

#include <vector>

namespace qx {

namespace {

// Shared by the whole process. resetMapping copies it into an object, so a later change leaves the
// angles of existing objects alone.
double gDefaultHardShadingAngle = 20.0;

// Indexed by mapType_, so the order here must match the values of the MAP_TYPE_ constants.
const char* const kMapTypeNames[] = {"MAP_TYPE_UV", "MAP_TYPE_PLANAR", "MAP_TYPE_CYLINDRICAL", "MAP_TYPE_SPHERICAL",
                                     "MAP_TYPE_CUBIC"};

int32_t writeVectorLine(SceneStream& stream, const char* keyword, const Vector3& v) {
    return stream.writeNumbersLine(keyword, {v.x, v.y, v.z});
}

int32_t writeFlagLine(SceneStream& stream, const char* keyword, uint8_t value) {
    stream.setLine("%s %d\n", keyword, value != 0 ? 1 : 0);
    return stream.writeLine();
}

// The vertex positions of one polygon, fetched through the sink interface.
void polygonPoints(const MeshSink& mesh, int32_t i, std::vector<int32_t>& indices, std::vector<Vector3>& points) {
    int32_t n = 0;
    // The first call passes no index buffer and only learns the count; the second fills the buffer
    // once it has been sized. A negative count is treated as 0.
    mesh.getPolygon(i, nullptr, nullptr, &n, nullptr, nullptr, nullptr, nullptr, nullptr);
    indices.resize(static_cast<size_t>(n > 0 ? n : 0));
    mesh.getPolygon(i, nullptr, nullptr, &n, indices.data(), nullptr, nullptr, nullptr, nullptr);
    points.clear();
    for (int32_t index : indices) points.push_back(mesh.getVertex(index));
}

// Whether the line through start along dir passes outside the polygon: the triple products of the edges with the
// line change sign. Edges shorter than 0.001 say nothing.
bool passesOutside(const std::vector<Vector3>& points, const Vector3& start, const Vector3& dir) {
    bool nonNegative = false, negative = false;
    const size_t n = points.size();
    for (size_t k = 0; k < n; ++k) {
        const Vector3& a = points[k];
        const Vector3& b = points[(k + 1) % n];
        Vector3 edge = b - a;
        if (edge.length() < 0.001) continue;
        // The sign tells on which side of this edge the line runs. A line through the inside of a
        // convex outline keeps one sign all the way round, whichever way the outline winds; a
        // product of exactly 0 counts as non-negative.
        double s = edge.cross(start - a).dot(dir);
        (s >= 0 ? nonNegative : negative) = true;
        if (nonNegative && negative) return true;
    }
    return false;
}

} // namespace

MappedObject::MappedObject(SceneInterface* owner, const char* name) : TransformNode(owner, kObject, name) {
    resetMapping();
}

MappedObject::MappedObject(SceneInterface* owner, const char* name, const MappedObject& source)
    : TransformNode(owner, kObject, name, source) {
    resetMapping();
    copyMapping(source);
}

MappedObject::MappedObject(SceneInterface* owner, const MappedObject& source, CopyMode mode)
    : TransformNode(owner, kObject, source, mode) {
    resetMapping();
    copyMapping(source);
}

double MappedObject::defaultHardShadingAngle() {
    return gDefaultHardShadingAngle;
}

void MappedObject::setDefaultHardShadingAngle(double angle) {
    gDefaultHardShadingAngle = angle;
}

void MappedObject::resetMapping() {
    hardShadingAngle_ = gDefaultHardShadingAngle;
    mapAutoFit_ = 1;
    mapType_ = MAP_TYPE_UV;
    mapScale_ = Vector3(1, 1, 1);
    mapPosition_ = Vector3(0, 0, 0);
    mapRotation_ = Vector3(0, 0, 0);
    mapRepeatX_ = mapRepeatY_ = 0;
    mapMirrorX_ = mapMirrorY_ = 0;
    mapProportional_ = 1;
}

// A new mapping field has to be added here as well as in resetMapping, or copies would silently
// keep its default.
void MappedObject::copyMapping(const MappedObject& source) {
    copyFrom(source);
    hardShadingAngle_ = source.hardShadingAngle_;
    mapAutoFit_ = source.mapAutoFit_;
    mapType_ = source.mapType_;
    mapScale_ = source.mapScale_;
    mapPosition_ = source.mapPosition_;
    mapRotation_ = source.mapRotation_;
    mapRepeatX_ = source.mapRepeatX_;
    mapRepeatY_ = source.mapRepeatY_;
    mapMirrorX_ = source.mapMirrorX_;
    mapMirrorY_ = source.mapMirrorY_;
    mapProportional_ = source.mapProportional_;
}

// The base class writes its lines first. The first non-zero result stops the writing and goes back
// to the caller, so the lines after it are not written.
int32_t MappedObject::write(SceneStream& stream) {
    int32_t r = TransformNode::write(stream);
    if (r != 0) return r;
    // Every negative angle is written as the same -1.0, so its exact value does not survive a
    // save.
    if (hardShadingAngle_ < 0) {
        stream.setLine("hardShadingAngle -1.0\n");
        r = stream.writeLine();
    } else {
        r = stream.writeNumbersLine("hardShadingAngle", {hardShadingAngle_});
    }
    if (r != 0) return r;
    if ((r = writeFlagLine(stream, "mapAutoFit", mapAutoFit_)) != 0) return r;
    // The check guards the name table: a type outside 0 to 4 writes no mapType line at all.
    if (mapType_ >= 0 && mapType_ <= 4) {
        stream.setLine("mapType \"%s\"\n", kMapTypeNames[mapType_]);
        if ((r = stream.writeLine()) != 0) return r;
    }
    if ((r = writeVectorLine(stream, "mapScale", mapScale_)) != 0) return r;
    if ((r = writeVectorLine(stream, "mapPosition", mapPosition_)) != 0) return r;
    if ((r = writeVectorLine(stream, "mapRotation", mapRotation_)) != 0) return r;
    if ((r = writeFlagLine(stream, "mapRepeatX", mapRepeatX_)) != 0) return r;
    if ((r = writeFlagLine(stream, "mapRepeatY", mapRepeatY_)) != 0) return r;
    if ((r = writeFlagLine(stream, "mapMirrorX", mapMirrorX_)) != 0) return r;
    if ((r = writeFlagLine(stream, "mapMirrorY", mapMirrorY_)) != 0) return r;
    return writeFlagLine(stream, "mapProportional", mapProportional_);
}

// A value that cannot be read leaves the angle as it was, and the handler still returns 0.
int32_t MappedObject::readHardShadingAngle(SceneStream& stream, Serializable& object) {
    double angle = 0;
    if (stream.readDouble(angle) == 0) static_cast<MappedObject&>(object).setHardShadingAngle(angle, false);
    return 0;
}

// Only a true value acts: it adds the object to its owner's selection. A false value does not
// deselect, and an object without an owner is left alone.
int32_t MappedObject::readSelected(SceneStream& stream, Serializable& object) {
    int32_t on = 0;
    auto& self = static_cast<MappedObject&>(object);
    if (stream.readBool(on) == 0 && on != 0 && self.owner() != nullptr) self.owner()->addToSelection(&self);
    return 0;
}

int32_t MappedObject::discardBool(SceneStream& stream, Serializable&) {
    int32_t value = 0;
    (void)stream.readBool(value); // skipped, read or not
    return 0;
}

int32_t MappedObject::discardToken(SceneStream& stream, Serializable&) {
    char token[SceneStream::kTokenSize];
    (void)stream.readToken(token, sizeof token); // skipped, read or not
    return 0;
}

int32_t MappedObject::discardVector(SceneStream& stream, Serializable&) {
    Vector3 v;
    (void)stream.readVector3(v); // the value is dropped either way; a line without one is no error
    return 0;
}

// Both spellings of each mapping keyword, with and without Cmd, are bound to handlers that consume
// the value and drop it. Reading these lines therefore changes no mapping field.
void MappedObject::declareMappingKeywords() {
    for (const char* key :
         {"mapAutoFitCmd", "mapRepeatXCmd", "mapRepeatYCmd", "mapMirrorXCmd", "mapMirrorYCmd", "mapProportionalCmd",
          "mapAutoFit", "mapRepeatX", "mapRepeatY", "mapMirrorX", "mapMirrorY", "mapProportional"})
        registerKeyword(key, discardBool);
    registerKeyword("mapTypeCmd", discardToken);
    registerKeyword("mapType", discardToken);
    for (const char* key :
         {"mapScaleCmd", "mapPositionCmd", "mapRotationCmd", "mapScale", "mapPosition", "mapRotation"})
        registerKeyword(key, discardVector);
}

int32_t MappedObject::pick(const Vector3& start, const Vector3& end) {
    int32_t polygon = -1;
    double t = 0;
    return pickMesh(start, end, polygon, t);
}

// Finds the polygon hit nearest to start and returns 1, or returns 0 with polygon at -1 and t
// untouched. t is the fraction of the way from start to end; an affine transform keeps such
// fractions, so the value found in local space also holds for the world segment.
int32_t MappedObject::pickMesh(const Vector3& start, const Vector3& end, int32_t& polygon, double& t) {
    polygon = -1;
    double best = 1.0;
    Matrix4 toLocal = worldMatrix().inverse();
    Vector3 s = Matrix4::transformPoint(toLocal, start), e = Matrix4::transformPoint(toLocal, end);
    Box3 bounds;
    localBounds(bounds, 0);
    // The box of the whole mesh is tested first, so a clear miss returns before the mesh is even
    // fetched.
    if (!segmentHitsBox(s, e, bounds)) return 0;
    MeshSink* mesh = getMesh(0, nullptr);
    if (mesh == nullptr) return 0;
    const Vector3 dir = e - s;
    std::vector<int32_t> indices;
    std::vector<Vector3> points;
    for (int32_t i = 0; i < mesh->polygonCount(); ++i) {
        polygonPoints(*mesh, i, indices, points);
        Box3 box;
        for (const Vector3& p : points) box.extend(p);
        // Cheap rejections come before the plane is computed: first the polygon's own box, then
        // the edge signs.
        if (!segmentHitsBox(s, e, box)) continue;
        if (passesOutside(points, s, dir)) continue;
        Plane plane;
        plane.fromPolygon(points.data(), static_cast<int32_t>(points.size()));
        if (!plane.isValid()) continue;
        double d0 = plane.distance(s), d1 = plane.distance(e);
        // Equal distances mean the segment runs parallel to the plane, and the division below
        // would be by zero.
        if (d0 == d1) continue;
        // The signed distance changes linearly along the segment, so with d0 = 3 and d1 = -1 the
        // crossing lies at 3 / 4 = 0.75.
        double u = d0 / (d0 - d1);
        // Since best starts at 1.0 and the comparison is strict, a crossing exactly at the end
        // point does not count, and of two equal hits the lower polygon index wins.
        if (u >= 0 && u <= 1 && u < best) {
            polygon = i;
            t = u;
            best = u;
        }
    }
    return polygon != -1 ? 1 : 0;
}

Box3 MappedObject::worldBoundsAt(int32_t quality) {
    Box3 local, out;
    localBounds(local, quality);
    // An empty box holds the 1e20 sentinels, which would turn into huge but real-looking bounds if
    // transformed, so an empty result is returned instead.
    if (local.x.isEmpty() || local.y.isEmpty() || local.z.isEmpty()) return out;
    Vector3 corners[8];
    local.corners(corners);
    Matrix4 W = worldMatrix();
    // All eight corners are needed because a rotation can make any of them the extreme one. The
    // result encloses the rotated box and may be larger than the tightest fit around the mesh.
    for (const Vector3& c : corners) out.extend(Matrix4::transformPoint(W, c));
    return out;
}

int32_t MappedObject::touchesVolume(const ConvexVolume& volume) {
    Matrix4 toLocal = worldMatrix().inverse();
    ConvexVolume local;
    for (int32_t i = 0; i < 8; ++i) local.corners[i] = Matrix4::transformPoint(toLocal, volume.corners[i]);
    // Must follow the loop, so that the planes are built from the corners already moved into local
    // space.
    local.buildPlanes();
    MeshSink* mesh = getMesh(0, nullptr);
    // An object without a mesh touches nothing.
    return mesh != nullptr ? local.touchesMesh(*mesh) : 0;
}

} // namespace qx
