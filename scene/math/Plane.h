// Plane: the points p with normal . p + offset = 0, the normal of unit length. The zero plane (normal (0, 0, 0),
// offset 0) stands for a degenerate input.
#pragma once

#include "scene/core/Array.h"
#include "scene/math/Vector3.h"

#include <cstdint>

namespace qx {

struct Plane {
    Vector3 normal = Vector3(0, 0, 0);
    double offset = 0;

    // 0 and the plane through the points, the normal by the right-hand rule over p0, p1, p2; -1 and the zero plane
    // when they are collinear.
    int32_t fromPoints(const Vector3& p0, const Vector3& p1, const Vector3& p2);
    // 0 and Newell's plane of a polygon, which averages over all its points and so tolerates slightly non-planar
    // outlines; -1 and the zero plane for fewer than three points or no area.
    int32_t fromPolygon(const Vector3* points, int32_t count);
    int32_t fromPolygon(const Array<Vector3>& points) { return fromPolygon(points.data(), points.count()); }

    double distance(const Vector3& p) const { return normal.dot(p) + offset; }
    bool isValid() const { return normal.dot(normal) > 0; }
};

} // namespace qx
