#include "shapes/loops/PointGrid2.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <vector>

namespace qx {

// The bounds' far side maps this far inside the last cell, so that no point's cell index reaches the cell count.
constexpr double kLastCellMargin = 0.001;
// Below one point per this many cells, sorting the points costs less than passing over every cell.
constexpr int64_t kSortedFillRatio = 16;

int32_t PointGrid2::build(const Array<Point2>& points, int32_t cellsX, int32_t cellsY) {
    nx = cellsX < 1 ? 1 : cellsX;
    ny = cellsY < 1 ? 1 : cellsY;
    bounds = Box2();
    for (const Point2& p : points) bounds.extend(p);
    scaleX = bounds.x.min < bounds.x.max ? (nx - kLastCellMargin) / (bounds.x.max - bounds.x.min) : 0;
    scaleY = bounds.y.min < bounds.y.max ? (ny - kLastCellMargin) / (bounds.y.max - bounds.y.min) : 0;

    int64_t cells = static_cast<int64_t>(nx) * ny;
    if (cells > INT32_MAX) throw std::bad_alloc();
    const int32_t cellCount = static_cast<int32_t>(cells);
    const int32_t n = points.count();
    ids.setCount(n);
    placed.setCount(n);
    if (cellStartCapacity < cellCount + 1) {
        const size_t entries = static_cast<size_t>(cellCount) + 1;
        cellStarts.reset();
        cellStarts = std::unique_ptr<int32_t[], CellStartsFree>(LargeBlockAllocator<int32_t>().allocate(entries),
                                                                CellStartsFree{entries});
        cellStartCapacity = cellCount + 1;
    }
    cellStartCount = cellCount + 1;
    int32_t* starts = cellStarts.get();
    if (static_cast<int64_t>(n) * kSortedFillRatio < cells) {
        // Far fewer points than cells (a convex partition's group of a glyph's few dozen corners in 2,500 cells):
        // the points are sorted by cell, ascending ids within a cell, and each run of cell starts is filled at once,
        // instead of passing over every cell to count and again to sum.
        std::vector<uint64_t>& keys = sortKeys_;
        keys.resize(static_cast<size_t>(n));
        for (int32_t i = 0; i < n; ++i) {
            const uint32_t cell = static_cast<uint32_t>(nx * rowOf(points[i].y) + columnOf(points[i].x));
            keys[static_cast<size_t>(i)] = (static_cast<uint64_t>(cell) << 32) | static_cast<uint32_t>(i);
        }
        std::sort(keys.begin(), keys.end());
        int32_t filled = 0; // cell starts set so far
        for (int32_t k = 0; k < n; ++k) {
            const int32_t cell = static_cast<int32_t>(keys[static_cast<size_t>(k)] >> 32);
            const int32_t i = static_cast<int32_t>(keys[static_cast<size_t>(k)] & 0xffffffffu);
            if (filled <= cell) {
                std::fill(starts + filled, starts + cell + 1, k);
                filled = cell + 1;
            }
            ids[k] = i;
            placed[k] = points[i];
        }
        std::fill(starts + filled, starts + cellCount + 1, n);
        return 0;
    }
    // Otherwise counts per cell, then running ends, then the ids placed back to front into their cells, which
    // leaves every cell's ids ascending and cellStarts at each cell's start.
    std::fill(starts, starts + cellCount + 1, 0);
    Array<int32_t>& cellOfPoint = cellOfPoint_;
    cellOfPoint.setCount(n);
    for (int32_t i = 0; i < n; ++i) {
        int32_t cell = nx * rowOf(points[i].y) + columnOf(points[i].x);
        cellOfPoint[i] = cell;
        ++starts[cell];
    }
    int32_t running = 0;
    for (int32_t c = 0; c < cellCount; ++c) {
        running += starts[c];
        starts[c] = running;
    }
    starts[cellCount] = running;
    for (int32_t i = n - 1; i >= 0; --i) {
        const int32_t k = --starts[cellOfPoint[i]];
        ids[k] = i;
        placed[k] = points[i];
    }
    return 0;
}

int32_t PointGrid2::query(double xmin, double xmax, double ymin, double ymax, Array<int32_t>& out) const {
    out.clear();
    if (cellStartCount == 0) return -1;
    int32_t c0 = columnOf(xmin);
    int32_t c1 = columnOf(xmax);
    if (c1 < c0) c1 = c0;
    int32_t r0 = rowOf(ymin);
    int32_t r1 = rowOf(ymax);
    if (r1 < r0) r1 = r0;
    // A row's run is a handful of ids at most: copied element by element, not through a copy of any length.
    const int32_t* starts = cellStarts.get();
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
