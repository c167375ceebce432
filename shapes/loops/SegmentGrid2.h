// SegmentGrid2: a uniform bucket grid over the edges of one closed ring of points, telling which edges may come near
// a box and which may span a height. Queries answer whole cells (supersets); callers test the edges themselves, so a
// search through the grid finds exactly what a search through every edge finds.
//
//   SegmentGrid2 grid;
//   grid.build(ring);                                      // edge k runs from ring[k] to ring[(k + 1) % n]
//   grid.forEachNear(xmin, xmax, ymin, ymax, [&](int32_t k) { ... });   // an edge may come more than once
//   grid.anyNear(xmin, xmax, ymin, ymax, [&](int32_t k) { return ...; }); // stops at the first true
//   grid.forEachNearBeyond(xmin, xmax, ymin, ymax, ixmin, ixmax, iymin, iymax, [&](int32_t k) { ... });
//   grid.forEachInRow(y, [&](int32_t k) { ... });          // every edge whose heights may hold y, each once
#pragma once

#include "scene/core/Array.h"
#include "scene/math/Point2.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace qx {

class SegmentGrid2 {
public:
    // The ring's edges; the grid holds no reference to the ring. Building again reuses the grid's storage. A grid
    // built without rows answers forEachNear only (forEachInRow then visits nothing): a search for crossings needs no
    // rows, and leaving them out saves a third of the building. withoutPoints leaves edges whose ends are equal (==)
    // out of every cell: for a caller whose own test passes over them anyway (a clip's collapsed runs), so the grid
    // need not file them, and who searches an edge that gains length later beside the grid.
    void build(const Array<Point2>& ring, bool withRows = true, bool withoutPoints = false);

    template <typename Visit>
    void forEachNear(double xmin, double xmax, double ymin, double ymax, Visit visit) const {
        anyNear(xmin, xmax, ymin, ymax, [&visit](int32_t e) {
            visit(e);
            return false;
        });
    }

    // As forEachNear, stopping at the first edge for which test answers true: whether there was one.
    template <typename Test>
    bool anyNear(double xmin, double xmax, double ymin, double ymax, Test test) const {
        if (edges_ == 0) return false;
        int32_t c0, c1, r0, r1;
        cellsOf(xmin, xmax, ymin, ymax, c0, c1, r0, r1);
        // The cells of one row lie side by side in the table, so the edges of cells c0..c1 are one stretch.
        const int32_t* const start = cellStart_.data();
        const int32_t* const edges = cellEdges_.data();
        for (int32_t r = r0; r <= r1; ++r) {
            const int32_t from = start[r * nx_ + c0], to = start[r * nx_ + c1 + 1];
            for (int32_t i = from; i < to; ++i)
                if (test(edges[i])) return true;
        }
        return false;
    }

    // As forEachNear over the box xmin..xmax, ymin..ymax, passing over the cells that forEachNear over the inner box
    // ixmin..ixmax, iymin..iymax (which the outer box holds) visits: a search widened step by step visits each cell
    // once. The cells' edges that the inner search gave are not all passed over: an edge that lies in a cell outside
    // the inner ones as well comes again.
    template <typename Visit>
    void forEachNearBeyond(double xmin, double xmax, double ymin, double ymax, double ixmin, double ixmax, double iymin,
                           double iymax, Visit visit) const {
        if (edges_ == 0) return;
        int32_t c0, c1, r0, r1, ic0, ic1, ir0, ir1;
        cellsOf(xmin, xmax, ymin, ymax, c0, c1, r0, r1);
        cellsOf(ixmin, ixmax, iymin, iymax, ic0, ic1, ir0, ir1);
        const int32_t* const start = cellStart_.data();
        const int32_t* const edges = cellEdges_.data();
        auto stretch = [&](int32_t r, int32_t from, int32_t to) {
            if (from > to) return;
            for (int32_t i = start[r * nx_ + from]; i < start[r * nx_ + to + 1]; ++i) visit(edges[i]);
        };
        for (int32_t r = r0; r <= r1; ++r) {
            if (r < ir0 || r > ir1) {
                stretch(r, c0, c1);
            } else {
                stretch(r, c0, std::min(c1, ic0 - 1));
                stretch(r, std::max(c0, ic1 + 1), c1);
            }
        }
    }

    template <typename Visit>
    void forEachInRow(double y, Visit visit) const {
        if (edges_ == 0 || !rows_) return;
        // Rows of the query and of the edges' ends come from one monotone rule, so an edge whose heights hold y is
        // in y's row.
        const int32_t r = row(y);
        for (int32_t i = rowStart_[r]; i < rowStart_[r + 1]; ++i) visit(rowEdges_[i]);
    }

private:
    // The columns and rows of the cells a query of the box searches: the box widened past the rounding of the caller's
    // own box tests, so no edge they pass is missed. Inline in every query: the searches of the offset's repair ask
    // many small boxes.
    [[gnu::always_inline]] void cellsOf(double xmin, double xmax, double ymin, double ymax, int32_t& c0, int32_t& c1,
                                        int32_t& r0, int32_t& r1) const {
        const double m = 1e-9 * (1 + std::max(std::max(std::fabs(xmin), std::fabs(xmax)),
                                              std::max(std::fabs(ymin), std::fabs(ymax))));
        c0 = column(xmin - m);
        c1 = column(xmax + m);
        r0 = row(ymin - m);
        r1 = row(ymax + m);
    }
    int32_t column(double x) const { return cellOf(x - x0_, sx_, lastColumnAt_, nx_ - 1); }
    int32_t row(double y) const { return cellOf(y - y0_, sy_, lastRowAt_, ny_ - 1); }
    // The cell floor(offset * scale) clamped to the grid, without the floor: below 0 (also NaN) is cell 0, and from
    // the last cell's integer on the answer is the last cell, so only values in [0, last) are cut to an integer,
    // where cutting is flooring. lastAt is last as a double, kept with the grid: the conversion is not free per query.
    static int32_t cellOf(double offset, double scale, double lastAt, int32_t last) {
        const double c = offset * scale;
        if (!(c >= 0)) return 0;
        return c >= lastAt ? last : static_cast<int32_t>(c);
    }

    int32_t edges_ = 0;
    bool rows_ = false;
    int32_t nx_ = 1, ny_ = 1;
    double x0_ = 0, y0_ = 0, sx_ = 0, sy_ = 0;
    double lastColumnAt_ = 0, lastRowAt_ = 0; // nx_ - 1 and ny_ - 1, as cellOf compares them
    Array<int32_t> cellStart_{0, 10}, cellEdges_{0, 10};
    Array<int32_t> rowStart_{0, 10}, rowEdges_{0, 10};
    Array<int32_t> cellFill_{0, 10}, rowFill_{0, 10}; // build's cursors, kept so a grid built again reuses them
    Array<int32_t> spans_{0, 10};                     // per edge: first and last column, first and last row
};

} // namespace qx
