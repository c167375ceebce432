#include "shapes/loops/SegmentGrid2.h"

#include <cmath>

namespace qx {

void SegmentGrid2::build(const Array<Point2>& ring, bool withRows) {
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
        c0 = column(std::min(a.x, b.x));
        c1 = column(std::max(a.x, b.x));
        r0 = row(std::min(a.y, b.y));
        r1 = row(std::max(a.y, b.y));
    };
    int32_t c0, c1, r0, r1;
    // Each edge's cells are worked out once for the grid finally chosen and kept for the passes below.
    spans_.setCount(4 * n);
    int32_t spanned = 0;
    // Long edges across a fine grid fill many cells: past a few cells per edge the grid is made coarser.
    const int64_t budget = 8 * static_cast<int64_t>(n) + 256;
    for (;;) {
        sx_ = w > 0 ? nx_ / w : 0;
        sy_ = h > 0 ? ny_ / h : 0;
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
    auto keptSpan = [&](int32_t k) {
        const int32_t* s = &spans_[4 * k];
        c0 = s[0];
        c1 = s[1];
        r0 = s[2];
        r1 = s[3];
    };

    // Buckets in one table: each bucket's start, then the edges of every bucket in turn. forEach(k, put) calls put
    // with each bucket of edge k; edges go into every bucket in ascending order, so a bucket's edges are visited
    // lowest index first.
    auto fillBuckets = [&](int32_t buckets, Array<int32_t>& start, Array<int32_t>& items, Array<int32_t>& fill,
                           auto forEach) {
        start.setCount(buckets + 1);
        for (int32_t& b : start) b = 0;
        for (int32_t k = 0; k < n; ++k) forEach(k, [&](int32_t b) { ++start[b + 1]; });
        for (int32_t i = 0; i < buckets; ++i) start[i + 1] += start[i];
        items.setCount(start[buckets]);
        fill.setCount(buckets);
        for (int32_t i = 0; i < buckets; ++i) fill[i] = start[i];
        for (int32_t k = 0; k < n; ++k) forEach(k, [&](int32_t b) { items[fill[b]++] = k; });
    };
    fillBuckets(nx_ * ny_, cellStart_, cellEdges_, cellFill_, [&](int32_t k, auto put) {
        keptSpan(k);
        for (int32_t r = r0; r <= r1; ++r)
            for (int32_t c = c0; c <= c1; ++c) put(r * nx_ + c);
    });
    if (!withRows) return;
    fillBuckets(ny_, rowStart_, rowEdges_, rowFill_, [&](int32_t k, auto put) {
        keptSpan(k);
        for (int32_t r = r0; r <= r1; ++r) put(r);
    });
}

} // namespace qx
