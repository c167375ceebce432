// Line2: a 2D line through two points, kept both as origin + t * direction (t = 0 at the start, 1 at the end) and in
// normal form, normal . p + offset being the signed distance of p. The left of the direction of travel is positive.
#pragma once

#include "scene/math/Point2.h"

#include <cstdint>

namespace qx {

struct Line2 {
    Point2 origin, direction, normal;
    double offset = 0;

    Line2() = default;
    Line2(const Point2& p, const Point2& q) { set(p, q); }

    void set(const Point2& p, const Point2& q);

    double signedDistance(const Point2& p) const { return normal.dot(p) + offset; }
    bool isOnPositiveSide(const Point2& p) const { return signedDistance(p) >= 0; }
    double directionLengthSquared() const { return direction.dot(direction); }
    // 0 for a line of zero length.
    double parameterOf(const Point2& p) const;
    Point2 pointAt(double t) const { return origin + direction * t; }
    // The parallel line moved by d along the normal.
    Line2 offsetBy(double d) const;

    // 1 when the two segments cross, end points included; t receives the parameter on this segment.
    int32_t intersectSegments(const Line2& b, double* t = nullptr) const;
    // 1 with the crossing of the two infinite lines, 0 when they are parallel.
    int32_t intersectLines(const Line2& b, Point2& point) const;
};

} // namespace qx
