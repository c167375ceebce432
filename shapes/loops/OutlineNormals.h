// Outline normals of closed point loops, and the blunting of sharp doubled tips before a bevel is swept along them.
// An outline normal points to the right of the direction of travel: out of a counter-clockwise outline and into a
// clockwise hole, away from the filled side in both cases.
#pragma once

#include "scene/core/Array.h"
#include "scene/math/Point2.h"

#include <cstdint>

namespace qx {

class PolyShape2;

// The loops of a shape as plain point lists; the last point of a loop connects back to the first.
class PointLoops {
public:
    PointLoops() = default;
    explicit PointLoops(const PolyShape2& shape) { fromShape(shape); }

    // -1 when a loop runs into a deleted record (the loops read before it stay).
    int32_t fromShape(const PolyShape2& shape);
    // Clears the shape and adds every loop with fresh outline normals.
    void fillShape(PolyShape2& shape) const;

    Array<Array<Point2>> loops{0, 10};
};

// One outline normal per point; a corner whose edges turn back on each other gets the zero vector.
void computeLoopNormals(const Array<Point2>& points, Array<Point2>& normals);

// Whether the corner pair i, i + 1 of a loop is a sharp doubled tip turning left; with both outputs given, also the
// points where the tip is cut back by cutBack along its two edges.
bool isSpike(const Array<Point2>& loop, const Array<int32_t>& flags, int32_t i, double cosLimit, double cutBack,
             Point2* P1 = nullptr, Point2* P2 = nullptr);

} // namespace qx
