/*
 * Builds unit-normal planes from three points or a polygon outline, reporting degenerate input as
 * -1 with the zero plane left in place.
 */
#include "scene/math/Plane.h"

namespace qx {

int32_t Plane::fromPoints(const Vector3& p0, const Vector3& p1, const Vector3& p2) {
    Vector3 n = (p1 - p0).cross(p2 - p0);
    double len = n.length();
    if (len == 0) {
        *this = Plane();
        return -1;
    }
    normal = n.scaled(1.0 / len);
    offset = -p0.dot(normal);
    return 0;
}

int32_t Plane::fromPolygon(const Vector3* points, int32_t count) {
    *this = Plane();
    if (count < 3) return -1;
    Vector3 n(0, 0, 0);
    for (int32_t i = 0; i < count; ++i) {
        const Vector3& c = points[i];
        const Vector3& p = points[i == 0 ? count - 1 : i - 1];
        // Summed over all edges, n is twice the enclosed area along the normal: the
        // counter-clockwise unit square in z = 0 gives (0, 0, 2).
        n.x += (p.y - c.y) * (p.z + c.z);
        n.y += (p.z - c.z) * (p.x + c.x);
        n.z += (p.x - c.x) * (p.y + c.y);
    }
    double len = n.length();
    if (len == 0) return -1;
    normal = n.scaled(1.0 / len);
    double sum = 0;
    for (int32_t i = 0; i < count; ++i) sum += normal.dot(points[i]);
    offset = -sum / count;
    return 0;
}

} // namespace qx
