// PointGrid2: a uniform bucket grid over 2D points, telling which points lie near a box. Queries answer whole cells;
// callers filter the points themselves.
//
//   PointGrid2 grid;
//   grid.build(points, 50, 50);
//   Array<int32_t> ids;
//   grid.query(xmin, xmax, ymin, ymax, ids);   // indices into points
//   grid.forEachIn(xmin, xmax, ymin, ymax, [&](int32_t k) { use(grid.ids[k], grid.placed[k]); });
#pragma once

#include "scene/core/Array.h"
#include "scene/core/LargeBlockAllocator.h"
#include "scene/math/Box2.h"
#include "scene/math/Point2.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace qx {

class PointGrid2 {
public:
    PointGrid2() = default;

    int32_t build(const Array<Point2>& points, int32_t nx, int32_t ny);
    // -1 when the grid was never built.
    int32_t query(double xmin, double xmax, double ymin, double ymax, Array<int32_t>& out) const;
    // Calls f(k) for each place k in the grid's order (ids[k], placed[k]) of the cells a query answers, in the order
    // the query answers them, without gathering them first: a convex partition asks thousands of these per shape and
    // rejects most of the points at once by their position.
    template <typename F>
    void forEachIn(double xmin, double xmax, double ymin, double ymax, F&& f) const {
        if (cellStartCount == 0) return;
        const int32_t c0 = columnOf(xmin);
        const int32_t c1 = std::max(c0, columnOf(xmax));
        const int32_t r0 = rowOf(ymin);
        const int32_t r1 = std::max(r0, rowOf(ymax));
        const int32_t* starts = cellStarts.get();
        for (int32_t r = r0; r <= r1; ++r) {
            const int32_t to = starts[nx * r + c1 + 1];
            for (int32_t k = starts[nx * r + c0]; k < to; ++k) f(k);
        }
    }

    int32_t nx = 1, ny = 1;
    Box2 bounds;
    double scaleX = 0, scaleY = 0; // cells per unit, 0 when the extent is not positive
    Array<int32_t> ids{0, 10};
    // The points in the order of ids, so that a walk over a cell's run reads the positions one after the other.
    Array<Point2> placed{0, 10};
    // Gives a block of cell starts back to the allocator it came from.
    struct CellStartsFree {
        size_t entries; // no initialiser: with one, the block's pointer could not be made empty inside this class
        void operator()(int32_t* block) const noexcept { LargeBlockAllocator<int32_t>().deallocate(block, entries); }
    };
    // cellStarts[c] is where cell c's ids would begin, empty cells included (nx * ny + 1 entries): the ids of cells
    // side by side in a row lie one after the other, so a query copies each row's run at once. A plain block, not
    // cleared when made: every build writes every entry, and a convex partition grids each group afresh. A grid of
    // some thousands of cells takes it from the large-block store, not from fresh pages of the heap.
    std::unique_ptr<int32_t[], CellStartsFree> cellStarts;
    int32_t cellStartCount = 0;

    int32_t columnOf(double x) const { return cellOf(x - bounds.x.min, scaleX, nx); }
    int32_t rowOf(double y) const { return cellOf(y - bounds.y.min, scaleY, ny); }

private:
    int32_t cellStartCapacity = 0; // entries the block holds
    // Scratch of build, kept with the grid: a convex partition grids group after group into one grid.
    std::vector<uint64_t> sortKeys_;
    Array<int32_t> cellOfPoint_{0, 10};

    // Inline: a convex partition asks four of these per corner it tests and two per corner it grids.
    static int32_t cellOf(double offset, double scale, int32_t n) {
        const double c = offset * scale;
        // Clamped as a double first: a query box far outside the bounds must not overflow the conversion. Within
        // the cells the conversion truncates, with no rounding call: the whole part is at least 1 exactly when the
        // value is, and at most n - 1 exactly when the value is below n.
        if (!(c >= 1)) return 0;
        if (c >= n) return n - 1;
        return static_cast<int32_t>(c);
    }
};

} // namespace qx
