#include "shapes/loops/SegmentGrid2.h"

#include <algorithm>
#include <cmath>

namespace qx {

void SegmentGrid2::build(const Array<Point2>& ring, bool withRows, bool withoutPoints) {
    const int32_t n = ring.count();
    edges_ = n;
    rows_ = withRows;
    if (n == 0) return;
    double x1 = ring[0].x, y1 = ring[0].y;
    x0_ = x1;
    y0_ = y1;
    for (const Point2& p : ring) {
        x0_ = std::min(x0_, p.x);
        x1 = std::max(x1, p.x);
        y0_ = std::min(y0_, p.y);
        y1 = std::max(y1, p.y);
    }
    double w = x1 - x0_, h = y1 - y0_;
    // A ring with a point at infinity or not a number has no box to divide: one cell holds every edge, so every query
    // visits them all and the callers' own tests decide, as they would without a grid.
    if (!std::isfinite(w) || !std::isfinite(h)) x0_ = y0_ = w = h = 0;
    // About one edge per cell, the cells as square as the ring's box allows.
    const double side = std::sqrt(std::max(w * h, 1e-300) / n);
    nx_ = w > 0 ? static_cast<int32_t>(std::clamp(std::ceil(w / side), 1.0, static_cast<double>(n))) : 1;
    ny_ = h > 0 ? static_cast<int32_t>(std::clamp(std::ceil(h / side), 1.0, static_cast<double>(n))) : 1;
    if (w > 0 && h == 0) nx_ = std::min(n, 64);
    if (h > 0 && w == 0) ny_ = std::min(n, 64);

    auto span = [&](int32_t k, int32_t& c0, int32_t& c1, int32_t& r0, int32_t& r1) {
        const Point2 &a = ring[k], &b = ring[k + 1 == n ? 0 : k + 1];
        if (withoutPoints && a == b) {
            // An empty span of columns and of rows: no cell and no row counts or holds the edge.
            c0 = r0 = 1;
            c1 = r1 = 0;
            return;
        }
        c0 = column(std::min(a.x, b.x));
        c1 = column(std::max(a.x, b.x));
        r0 = row(std::min(a.y, b.y));
        r1 = row(std::max(a.y, b.y));
    };
    // Each edge's cells are worked out once for the grid finally chosen and kept for the passes below.
    spans_.setCount(4 * n);
    int32_t spanned = 0;
    // Long edges across a fine grid fill many cells: past a few cells per edge the grid is made coarser.
    const int64_t budget = 8 * static_cast<int64_t>(n) + 256;
    for (;;) {
        sx_ = w > 0 ? nx_ / w : 0;
        sy_ = h > 0 ? ny_ / h : 0;
        lastColumnAt_ = nx_ - 1;
        lastRowAt_ = ny_ - 1;
        int64_t filled = 0;
        spanned = 0;
        for (int32_t k = 0; k < n && filled <= budget; ++k) {
            int32_t* s = &spans_[4 * k];
            span(k, s[0], s[1], s[2], s[3]);
            filled += static_cast<int64_t>(s[1] - s[0] + 1) * (s[3] - s[2] + 1);
            spanned = k + 1;
        }
        if (filled <= budget || (nx_ == 1 && ny_ == 1)) break;
        nx_ = (nx_ + 1) / 2;
        ny_ = (ny_ + 1) / 2;
    }
    for (int32_t k = spanned; k < n; ++k) {
        int32_t* s = &spans_[4 * k];
        span(k, s[0], s[1], s[2], s[3]);
    }
    // Buckets in one table each: each bucket's start, then the edges of every bucket in turn, the cells' and the
    // rows' counted in one pass over the edges and filled in another. Edges go into every bucket in ascending order,
    // so a bucket's edges are visited lowest index first.
    // The int stores below may alias the grid's own size: it is read through a local.
    const int32_t nx = nx_;
    const int32_t cells = nx * ny_;
    cellStart_.setCount(cells + 1);
    int32_t* const cellStart = cellStart_.data();
    std::fill(cellStart, cellStart + cells + 1, 0);
    int32_t* rowStart = nullptr;
    if (withRows) {
        rowStart_.setCount(ny_ + 1);
        rowStart = rowStart_.data();
        std::fill(rowStart, rowStart + ny_ + 1, 0);
    }
    const int32_t* const spans = spans_.data();
    for (int32_t k = 0; k < n; ++k) {
        const int32_t* s = spans + 4 * k;
        for (int32_t r = s[2]; r <= s[3]; ++r) {
            if (rowStart) ++rowStart[r + 1];
            for (int32_t c = s[0]; c <= s[1]; ++c) ++cellStart[r * nx + c + 1];
        }
    }
    for (int32_t i = 0; i < cells; ++i) cellStart[i + 1] += cellStart[i];
    cellEdges_.setCount(cellStart[cells]);
    cellFill_.setCount(cells);
    int32_t* const cellEdges = cellEdges_.data();
    int32_t* const cellFill = cellFill_.data();
    std::copy(cellStart, cellStart + cells, cellFill);
    int32_t* rowEdges = nullptr;
    int32_t* rowFill = nullptr;
    if (rowStart) {
        for (int32_t i = 0; i < ny_; ++i) rowStart[i + 1] += rowStart[i];
        rowEdges_.setCount(rowStart[ny_]);
        rowFill_.setCount(ny_);
        rowEdges = rowEdges_.data();
        rowFill = rowFill_.data();
        std::copy(rowStart, rowStart + ny_, rowFill);
    }
    for (int32_t k = 0; k < n; ++k) {
        const int32_t* s = spans + 4 * k;
        for (int32_t r = s[2]; r <= s[3]; ++r) {
            if (rowEdges) rowEdges[rowFill[r]++] = k;
            for (int32_t c = s[0]; c <= s[1]; ++c) cellEdges[cellFill[r * nx + c]++] = k;
        }
    }
}

} // namespace qx
