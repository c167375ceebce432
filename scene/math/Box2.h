// Box2: an axis-aligned 2D box of two ranges.
#pragma once

#include "scene/math/Point2.h"
#include "scene/math/Range.h"

namespace qx {

struct Box2 {
    Range x, y;

    Box2() = default;
    // Neither range is reordered.
    Box2(double x0, double y0, double x1, double y1) {
        x.set(x0, x1);
        y.set(y0, y1);
    }

    void extend(const Point2& p) { extend(p.x, p.y); }
    void extend(double px, double py) {
        x.extend(px);
        y.extend(py);
    }
};

} // namespace qx
