// Helpers over scene nodes that several commands share: the names of the groups that carry the effect's transform
// sets, pivot recentring of those groups, marking the two default members after a scene is read, centring lists of
// objects on the world origin, and ConvexVolume, the six-plane volume of a rubber-band selection.
//
//   char name[32];
//   makeGroupName(3, name, sizeof name);                 // "|QUEND_GROUP3"
//   centerObjects(objects, count, true);                 // centre of the list to the origin, heights kept
//   ConvexVolume v({n0, f0}, {n1, f1}, {n2, f2}, {n3, f3});  // near and far ends of the four edges
//   if (object.touchesVolume(v)) ...
#pragma once

#include "scene/math/Plane.h"
#include "scene/math/Vector3.h"
#include "scene/mesh/MeshSink.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qx {

class MappedObject;
class SceneInterface;
class TransformNode;

inline constexpr const char* kGroupNamePrefix = "|QUEND_GROUP";

// The prefix followed by n in decimal, cut to size.
void makeGroupName(int32_t n, char* out, size_t size);
// The number after the prefix's length of characters (the prefix itself is not compared); 0 for a name shorter
// than the prefix or when no number follows.
int32_t groupNumberFromName(const char* name);
// Whether the name begins with the prefix (case counts).
bool isGroupName(const char* name);

// One more than the number of transform sets the effect declares: set by the host glue when it declares its
// parameters, 1 before that.
int32_t transformSetLimit();
void setTransformSetLimit(int32_t limit);
// For tests: back to 1.
void resetTransformSetLimit();

// -1 when n is negative or above the transform-set limit (the limit itself is accepted) or the scene has no group
// of that number; otherwise that group's pivot recentring result.
int32_t recenterGroupPivot(SceneInterface& scene, int32_t n, bool zToZero);
// Recentres the pivot of every selected group.
void recenterSelectedGroupPivots(SceneInterface& scene, bool zToZero);
// Gives the default mark to the material "defaultMtl" and the object style "defaultObjXStyle" when the scene holds
// them.
void markDefaultObjects(SceneInterface& scene);

Vector3 pivotInWorld(TransformNode& node);
// Exact when the parent frame is neither rotated nor scaled.
void movePivotToWorldPoint(TransformNode& node, const Vector3& target);
// The centre of the union of the objects' world boxes; (0, 0, 0) for none.
Vector3 centerOfObjects(MappedObject* const* objects, int32_t count);
// Moves the node by the world offset that brings the centre of its object children to the origin (in x and y only
// with keepZ).
void centerChildObjects(TransformNode& node, bool keepZ);
// Moves every object by the same world offset, so that the centre of the whole list goes to the origin.
void centerObjects(MappedObject* const* objects, int32_t count, bool keepZ);

class ConvexVolume {
public:
    struct Edge {
        Vector3 nearPoint, farPoint;
    };

    // Zero planes, inside which every point lies; the corners are not set.
    ConvexVolume() = default;
    // Corners 0..3 are the near points, 4..7 the far points. Corners 0-1, 0-2, 1-3 and 2-3 are the sides of the
    // near face; their order decides which side of each plane is the inside.
    ConvexVolume(const Edge& a, const Edge& b, const Edge& c, const Edge& d);

    void buildPlanes();
    // 1 when a vertex of the mesh is inside (or on) all six planes, or some polygon keeps an area after clipping
    // against them; else 0.
    int32_t touchesMesh(const MeshSink& mesh) const;
    // Clips the polygon against the six planes in order, keeping only what is strictly inside; 1 when at least
    // three points remain (the list then holds them), else 0.
    int32_t clipPolygon(std::vector<Vector3>& points) const;
    // The set of planes the point is inside or on, bit k for plane k.
    int32_t insideCode(const Vector3& p) const;

    Vector3 corners[8];
    Plane planes[6];
};

} // namespace qx
