// A loop for the crossing-count tests: a square with a slot cut up into it (the slot narrower than the insets the
// tests reach) and a notch in its top, with corners every quarter of each edge, so that a change in one place leaves
// most walls as they were.
#pragma once

#include "scene/core/Array.h"
#include "scene/math/Point2.h"

#include <cstdint>

namespace qx::test {

inline Array<Point2> slottedSquare() {
    Array<Point2> outline(0, 40);
    for (const Point2& p : {Point2(0, 0), Point2(4, 0), Point2(4, 6), Point2(4.5, 6), Point2(4.5, 0), Point2(10, 0),
                            Point2(10, 10), Point2(6, 10), Point2(5, 9), Point2(4, 10), Point2(0, 10)})
        outline.append(p);
    Array<Point2> fine(0, 80);
    for (int32_t i = 0; i < outline.count(); ++i) {
        const Point2 a = outline[i], b = outline[(i + 1) % outline.count()];
        for (int32_t k = 0; k < 4; ++k) fine.append(a + (b - a) * (k / 4.0));
    }
    return fine;
}

} // namespace qx::test
