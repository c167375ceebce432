#include "shapes/loops/PointGrid2.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>

namespace qx {

// The bounds' far side maps this far inside the last cell, so that no point's cell index reaches the cell count.
constexpr double kLastCellMargin = 0.001;

int32_t PointGrid2::build(const Array<Point2>& points, int32_t cellsX, int32_t cellsY) {
    nx = cellsX < 1 ? 1 : cellsX;
    ny = cellsY < 1 ? 1 : cellsY;
    bounds = Box2();
    for (const Point2& p : points) bounds.extend(p);
    scaleX = bounds.x.min < bounds.x.max ? (nx - kLastCellMargin) / (bounds.x.max - bounds.x.min) : 0;
    scaleY = bounds.y.min < bounds.y.max ? (ny - kLastCellMargin) / (bounds.y.max - bounds.y.min) : 0;

    int64_t cells = static_cast<int64_t>(nx) * ny;
    if (cells > INT32_MAX) throw std::bad_alloc();
    // The grid has far more cells than a convex-partition group has corners, so each pass over the cells is kept to
    // a single plain sweep: counts, then running ends, then the ids placed back to front into their cells, which
    // leaves every cell's ids ascending and cellStarts at each cell's start.
    const int32_t cellCount = static_cast<int32_t>(cells);
    cellStarts.assign(static_cast<size_t>(cellCount) + 1, 0);
    int32_t n = points.count();
    // Scratch kept per thread: a mesh build makes hundreds of grids.
    thread_local Array<int32_t> cellOfPoint(0, 10);
    cellOfPoint.setCount(n);
    for (int32_t i = 0; i < n; ++i) {
        int32_t cell = nx * rowOf(points[i].y) + columnOf(points[i].x);
        cellOfPoint[i] = cell;
        ++cellStarts[cell];
    }
    int32_t running = 0;
    for (int32_t c = 0; c < cellCount; ++c) {
        running += cellStarts[c];
        cellStarts[c] = running;
    }
    cellStarts[cellCount] = running;
    ids.setCount(n);
    for (int32_t i = n - 1; i >= 0; --i) ids[--cellStarts[cellOfPoint[i]]] = i;
    return 0;
}

int32_t PointGrid2::query(double xmin, double xmax, double ymin, double ymax, Array<int32_t>& out) const {
    out.clear();
    if (cellStarts.empty()) return -1;
    int32_t c0 = columnOf(xmin);
    int32_t c1 = columnOf(xmax);
    if (c1 < c0) c1 = c0;
    int32_t r0 = rowOf(ymin);
    int32_t r1 = rowOf(ymax);
    if (r1 < r0) r1 = r0;
    // A row's run is a handful of ids at most: copied element by element, not through a copy of any length.
    const int32_t* starts = cellStarts.data();
    const int32_t* source = ids.data();
    for (int32_t r = r0; r <= r1; ++r) {
        const int32_t from = starts[nx * r + c0], to = starts[nx * r + c1 + 1];
        if (from == to) continue;
        const int32_t at = out.count();
        out.setCount(at + (to - from));
        int32_t* target = out.data() + at;
        for (int32_t k = from; k < to; ++k) *target++ = source[k];
    }
    return 0;
}

} // namespace qx
