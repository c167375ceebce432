// IntRect: a view's edges in window pixels as the viewer's tools read them: x0 the left column, x1 the right column,
// y0 the bottom row and y1 the top row, in window coordinates whose rows count downward. A w x h view is
// (0, w - 1, h - 1, 0), so (y - y0) / (y1 - y0) grows upward from 0 at the bottom to 1 at the top.
#pragma once

#include <cstdint>

namespace qx {

struct IntRect {
    int32_t x0 = 0, x1 = 0, y0 = 0, y1 = 0;

    static IntRect ofView(int32_t width, int32_t height) { return {0, width - 1, height - 1, 0}; }

    // The spans that pointer offsets are divided by. A view one pixel across has none; it counts as one pixel, so
    // a degenerate window turns and moves by finite amounts instead of writing infinities into the scene.
    double spanX() const { return x1 != x0 ? static_cast<double>(x1) - x0 : 1.0; }
    double spanY() const { return y1 != y0 ? static_cast<double>(y1) - y0 : -1.0; }
};

} // namespace qx
