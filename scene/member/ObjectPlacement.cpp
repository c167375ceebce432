/*
 * Repositions scene nodes in world space and tests meshes against a six-plane selection volume.
 * The centring helpers merge world boxes into one centre, then carry each node's world matrix by
 * the opposite offset and convert the result back to a matrix under its parent. Group pivots are
 * reached by numbered name, bounded by a process-wide limit, or through the selection. The volume
 * derives its planes from eight corners, and the mesh test tries cheap per-vertex plane codes
 * before clipping a polygon.
 */
#include "scene/member/ObjectPlacement.h"

#include "scene/core/NumberText.h"
#include "scene/member/MappedObject.h"
#include "scene/member/SceneInterface.h"
#include "scene/member/TransformNode.h"

#include <cstdio>
#include <cstring>

namespace qx {

namespace {

int32_t gTransformSetLimit = 1;

// The corners passed to Plane::fromPoints for each of the six planes.
constexpr int32_t kPlaneCorners[6][3] = {{1, 0, 2}, {7, 6, 4}, {6, 2, 0}, {7, 5, 1}, {5, 4, 0}, {7, 3, 2}};

void markDefault(SceneInterface& scene, const char* name, int32_t kind) {
    // An entry can exist without a member, when a name is only referred to, so the value is tested
    // for null. The kind test keeps the mark off a member of another kind that holds the name.
    Registry::Entry* entry = scene.nameRegistry().find(name);
    if (entry == nullptr) return;
    while (entry->forward) entry = entry->forward;
    auto* member = static_cast<SceneMember*>(entry->value);
    if (member != nullptr && member->kind() == kind) member->setDefaultFlag(true);
}

// Carries the world placement of node by -c and writes it back as a local matrix under its parent.
void moveInWorld(TransformNode& node, const Vector3& c) {
    // The left factor applies first: a point goes through the node's world placement and is then
    // shifted by -c. Swapping the factors would shift along the node's own axes instead.
    Matrix4 M = Matrix4::multiply(node.worldMatrix(), Matrix4::translationMatrix(-c));
    TransformNode* parent = node.parent();
    Matrix4 parentWorld = parent != nullptr ? parent->worldMatrix() : Matrix4::identity();
    // World is local times parent world, so multiplying by the parent's inverse on the right
    // leaves the local matrix. A node without a parent uses the identity and stores M itself.
    node.transform().setMatrix(Matrix4::multiply(M, parentWorld.inverse()));
}

} // namespace

void makeGroupName(int32_t n, char* out, size_t size) {
    std::snprintf(out, size, "%s%d", kGroupNamePrefix, n);
}

int32_t groupNumberFromName(const char* name) {
    const size_t prefix = std::strlen(kGroupNamePrefix);
    const size_t length = std::strlen(name);
    // Without this test, length - prefix would wrap around to a huge unsigned count for a short
    // name.
    if (length < prefix) return 0;
    // A result of 0 is ambiguous: it stands for group 0 as well as for a name without a number,
    // and other text as long as the prefix is skipped just the same. Call isGroupName first when
    // that matters.
    int32_t n = 0;
    parseInt(name + prefix, length - prefix, n);
    return n;
}

bool isGroupName(const char* name) {
    return std::strncmp(name, kGroupNamePrefix, std::strlen(kGroupNamePrefix)) == 0;
}

int32_t transformSetLimit() {
    return gTransformSetLimit;
}

void setTransformSetLimit(int32_t limit) {
    gTransformSetLimit = limit;
}

void resetTransformSetLimit() {
    gTransformSetLimit = 1;
}

int32_t recenterGroupPivot(SceneInterface& scene, int32_t n, bool zToZero) {
    // With the initial limit of 1, numbers 0 and 1 pass and 2 is refused.
    if (n < 0 || n > gTransformSetLimit) return -1;
    char name[64];
    makeGroupName(n, name, sizeof name);
    Group* group = scene.findGroup(name);
    if (group == nullptr) return -1;
    return static_cast<TransformNode*>(group)->recenterPivot(zToZero);
}

void recenterSelectedGroupPivots(SceneInterface& scene, bool zToZero) {
    // A copy: recentring may change what the selection holds.
    std::vector<SceneMember*> selection;
    for (int32_t i = 0; i < scene.selectionCount(); ++i) selection.push_back(scene.selected(i));
    for (SceneMember* member : selection)
        if (member != nullptr && member->className()[0] == 'G' && member->isHierarchyKind())
            // A group without objects has no centre and keeps its pivot.
            (void)static_cast<TransformNode*>(member)->recenterPivot(zToZero);
}

void markDefaultObjects(SceneInterface& scene) {
    markDefault(scene, "defaultMtl", SceneMember::kMaterial);
    markDefault(scene, "defaultObjXStyle", SceneMember::kObjectStyle);
}

Vector3 pivotInWorld(TransformNode& node) {
    return Matrix4::transformPoint(node.worldMatrix(), node.transform().origin());
}

void movePivotToWorldPoint(TransformNode& node, const Vector3& target) {
    // The offset is measured in world space but added to the local translation, so the whole node
    // moves with its pivot. A pivot at x = 1 with a target at x = 4 adds 3 to the x translation.
    Vector3 offset = target - pivotInWorld(node);
    node.transform().setTranslate(node.transform().translate() + offset);
}

Vector3 centerOfObjects(MappedObject* const* objects, int32_t count) {
    // The centre is that of the merged box, not an average over objects: boxes spanning 0 to 2 and
    // 8 to 10 give 5, however many objects share the first span.
    Box3 all;
    for (int32_t i = 0; i < count; ++i) all.extendByBox(objects[i]->worldBoundsAt(0));
    if (all.x.isEmpty() || all.y.isEmpty() || all.z.isEmpty()) return Vector3(0, 0, 0);
    return all.center();
}

void centerChildObjects(TransformNode& node, bool keepZ) {
    std::vector<MappedObject*> objects;
    for (int32_t i = 0; i < node.childCount(); ++i) {
        TransformNode* c = node.child(i);
        // Only direct children count, and the kind test is what makes the downcast valid.
        if (c != nullptr && c->kind() == SceneMember::kObject) objects.push_back(static_cast<MappedObject*>(c));
    }
    Vector3 c = centerOfObjects(objects.data(), static_cast<int32_t>(objects.size()));
    if (keepZ) c.z = 0;
    moveInWorld(node, c);
}

void centerObjects(MappedObject* const* objects, int32_t count, bool keepZ) {
    // Taken once, before the first move; measuring again inside the loop would give later objects
    // a different offset.
    Vector3 c = centerOfObjects(objects, count);
    if (keepZ) c.z = 0;
    for (int32_t i = 0; i < count; ++i) moveInWorld(*objects[i], c);
}

ConvexVolume::ConvexVolume(const Edge& a, const Edge& b, const Edge& c, const Edge& d) {
    const Edge* edges[4] = {&a, &b, &c, &d};
    for (int32_t i = 0; i < 4; ++i) {
        corners[i] = edges[i]->nearPoint;
        corners[i + 4] = edges[i]->farPoint;
    }
    buildPlanes();
}

// Must run again after the corners are changed, since the tests read only the planes. The first
// two planes are the near and far faces, the other four the sides.
void ConvexVolume::buildPlanes() {
    for (int32_t k = 0; k < 6; ++k)
        planes[k].fromPoints(corners[kPlaneCorners[k][0]], corners[kPlaneCorners[k][1]], corners[kPlaneCorners[k][2]]);
}

// A point outside plane 2 alone gives 63 - 4 = 59; 63 means inside or on all six.
int32_t ConvexVolume::insideCode(const Vector3& p) const {
    int32_t code = 0;
    for (int32_t k = 0; k < 6; ++k)
        if (planes[k].distance(p) <= 0) code |= 1 << k;
    return code;
}

int32_t ConvexVolume::touchesMesh(const MeshSink& mesh) const {
    const int32_t vertexCount = mesh.vertexCount();
    std::vector<int32_t> codes(static_cast<size_t>(vertexCount > 0 ? vertexCount : 0));
    int32_t all = 0;
    for (int32_t i = 0; i < vertexCount; ++i) {
        int32_t code = insideCode(mesh.getVertex(i));
        if (code == 63) return 1;
        codes[static_cast<size_t>(i)] = code;
        all |= code;
    }
    // Some plane has every vertex strictly outside it.
    if (all != 63) return 0;

    std::vector<int32_t> indices;
    std::vector<Vector3> points;
    for (int32_t i = 0; i < mesh.polygonCount(); ++i) {
        int32_t n = 0;
        // The first call fetches only the corner count, so that the index buffer is large enough
        // before the second call fills it.
        mesh.getPolygon(i, nullptr, nullptr, &n, nullptr, nullptr, nullptr, nullptr, nullptr);
        indices.resize(static_cast<size_t>(n > 0 ? n : 0));
        mesh.getPolygon(i, nullptr, nullptr, &n, indices.data(), nullptr, nullptr, nullptr, nullptr);
        int32_t polygonCode = 0;
        points.clear();
        for (int32_t index : indices) {
            // A bad index would read past the end of codes, so that corner is left out of the
            // polygon.
            if (index < 0 || index >= vertexCount) continue;
            polygonCode |= codes[static_cast<size_t>(index)];
            points.push_back(mesh.getVertex(index));
        }
        // A code of 63 only says that each plane has some corner on its inner side, perhaps a
        // different corner each time, so clipping has to decide.
        if (polygonCode == 63 && clipPolygon(points)) return 1;
    }
    return 0;
}

int32_t ConvexVolume::clipPolygon(std::vector<Vector3>& points) const {
    std::vector<Vector3> out;
    std::vector<double> d;
    // Each pass clips against one plane and hands its output to the next, so the number of points
    // can change between passes.
    for (int32_t k = 0; k < 6; ++k) {
        const size_t n = points.size();
        d.resize(n);
        for (size_t i = 0; i < n; ++i) d[i] = planes[k].distance(points[i]);
        out.clear();
        for (size_t i = 0; i < n; ++i) {
            size_t prev = i == 0 ? n - 1 : i - 1;
            // Opposite signs mean that the edge crosses the plane. Distances -1 and 3 give the
            // fraction -1 / (-1 - 3) = 0.25, a quarter of the way from the previous point. The
            // crossing goes in before the current point to keep the outline in order.
            if (d[prev] * d[i] < 0)
                out.push_back(points[prev] + (points[i] - points[prev]).scaled(d[prev] / (d[prev] - d[i])));
            if (d[i] < 0) out.push_back(points[i]);
        }
        if (out.size() < 3) return 0;
        points.swap(out);
    }
    return 1;
}

} // namespace qx
