/*
 * Builds a line in both its forms and finds crossings from signed distances. set derives the
 * normal and offset that offsetBy and the intersection tests rely on, so origin or direction
 * changed directly leaves them stale.
 */
#include "scene/math/Line2.h"

#include <cmath>

namespace qx {

void Line2::set(const Point2& p, const Point2& q) {
    origin = p;
    direction = q - p;
    // Below this squared length the direction is too short to give a trustworthy normal.
    if (direction.dot(direction) > 1e-5)
        normal = direction.perpendicular().normalized();
    else
        normal = Point2(1, 0);
    offset = -normal.dot(origin);
}

double Line2::parameterOf(const Point2& p) const {
    double dd = direction.dot(direction);
    if (dd == 0) return 0;
    return (p - origin).dot(direction) / dd;
}

Line2 Line2::offsetBy(double d) const {
    Line2 r = *this;
    r.origin = origin + normal * d;
    // The normal is unchanged, but the offset depends on the origin and must follow it.
    r.offset = -normal.dot(r.origin);
    return r;
}

int32_t Line2::intersectSegments(const Line2& b, double* t) const {
    double d0 = signedDistance(b.origin);
    double d1 = signedDistance(b.origin + b.direction);
    // Equal distances mean b is parallel or has no length; the division below would be by zero.
    if (d0 == d1) return 0;
    // Distances 3 and -1 give u = 0.75, three quarters along b.
    double u = d0 / (d0 - d1);
    if (!(u >= 0 && u <= 1)) return 0;
    double e0 = b.signedDistance(origin);
    double e1 = b.signedDistance(origin + direction);
    if (std::fabs(e0 - e1) < 1e-5) return 0;
    double s = e0 / (e0 - e1);
    if (!(s >= 0 && s <= 1)) return 0;
    if (t) *t = s;
    return 1;
}

int32_t Line2::intersectLines(const Line2& b, Point2& point) const {
    double e0 = b.signedDistance(origin);
    double e1 = b.signedDistance(origin + direction);
    // The difference also shrinks with this line's length, so a very short direction counts as
    // parallel; point is then left untouched.
    if (std::fabs(e0 - e1) < 1e-5) return 0;
    point = origin + direction * (e0 / (e0 - e1));
    return 1;
}

} // namespace qx
