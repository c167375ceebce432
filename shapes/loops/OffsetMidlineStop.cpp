#include "shapes/loops/OutlineOffsetWork.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace qx {

namespace {

// How far a point stops short of a channel's middle, as a fraction of its way there: the walls of the two sides then
// end a hair apart instead of crossing by the rounding of either.
constexpr double kMidlineMargin = 0.001;

} // namespace

// The point on the way from P[i] to its mitred ring point q where it comes as near the outline's far edges (more than
// kLocalEdges from i along the outline) as it has come from its own (that fraction of the distance d, or, byOwnEdges,
// its distance from the edges within kLocalEdges of i, which past a corner is its distance from the corner), less the
// margin: the middle of the channel. The way is halved down to a thousandth of it; q itself where it stays that clear
// of the far edges.
Point2 midlineStop(const Array<Point2>& P, int32_t i, const Point2& q, double d, const SegmentGrid2* grid,
                   Array<NearEdge>& nearEdges, bool byOwnEdges) {
    const int32_t n = P.count();
    auto isLocal = [&](int32_t e) {
        int32_t apart = std::abs(e - i);
        apart = std::min(apart, n - apart);
        const int32_t e1 = e + 1 == n ? 0 : e + 1;
        int32_t apart1 = std::abs(e1 - i);
        apart1 = std::min(apart1, n - apart1);
        return apart <= kLocalEdges || apart1 <= kLocalEdges;
    };
    auto distanceTo = [&](const Point2& X, int32_t e) {
        const int32_t e1 = e + 1 == n ? 0 : e + 1;
        const Point2 &a = P[e], &b = P[e1];
        const Point2 ab = b - a;
        const double len2 = ab.lengthSquared();
        double t = len2 > 0 ? (X - a).dot(ab) / len2 : 0;
        t = std::min(1.0, std::max(0.0, t));
        return Point2::distance(X, a + ab * t);
    };
    // Every stop tried lies on the way from P[i] to q, and its bound is at most the whole way's (the way's fraction
    // of d, or the stop's distance from its own edges, no more than its distance from P[i]): the far edges nearer the
    // way than that are gathered once through the grid, and each try whose bound is within it reads only those.
    // (Edges past the grid's widened box are farther than any such bound from every point tried.)
    const double widest = (1 + kMidlineMargin) * (byOwnEdges ? Point2::distance(q, P[i]) * (1 + 1e-6) : d);
    bool gathered = false;
    if (grid != nullptr && widest > 0 && std::isfinite(widest) && std::isfinite(q.x) && std::isfinite(q.y) &&
        std::isfinite(P[i].x) && std::isfinite(P[i].y)) {
        nearEdges.setCount(0);
        const double x0 = std::min(P[i].x, q.x), x1 = std::max(P[i].x, q.x);
        const double y0 = std::min(P[i].y, q.y), y1 = std::max(P[i].y, q.y);
        // The gap between the way's box and the edge's is a floor under the distance of any point tried from the
        // edge, less a margin far past the rounding of either (the scale of the coordinates, a billionth of it).
        const double slack =
            1e-9 * (1 + std::max(std::max(std::fabs(x0), std::fabs(x1)), std::max(std::fabs(y0), std::fabs(y1))));
        grid->forEachNear(x0 - widest, x1 + widest, y0 - widest, y1 + widest, [&](int32_t e) {
            if (isLocal(e)) return;
            const Point2 &a = P[e], &b = P[e + 1 == n ? 0 : e + 1];
            const double gx = std::max(0.0, std::max(std::min(a.x, b.x) - x1, x0 - std::max(a.x, b.x)));
            const double gy = std::max(0.0, std::max(std::min(a.y, b.y) - y1, y0 - std::max(a.y, b.y)));
            nearEdges.append(NearEdge{std::max(gx, gy) - slack, e});
        });
        std::sort(nearEdges.begin(), nearEdges.end(),
                  [](const NearEdge& u, const NearEdge& v) { return u.floor < v.floor; });
        gathered = true;
    }
    // Whether X is as far from every far edge as the bound (the point's own edges' distance, or its way's length,
    // past the margin). The bound is known before the far edges are read, so the first far edge nearer than it
    // settles the answer: the points a run stops at are tested about ten times each against every edge, and half
    // the tests fail.
    //
    // Where the outline has a grid, only the edges near enough to X to be nearer than the bound are read: the grid
    // finds every edge whose distance can fall below it.
    auto clear = [&](double mid) {
        const Point2 X = P[i] + (q - P[i]) * mid;
        double own = std::numeric_limits<double>::infinity();
        // The own edges are those within kLocalEdges of i at either end (a smallest distance, whatever the order,
        // or an edge met twice on a short outline).
        if (byOwnEdges)
            for (int64_t off = -(kLocalEdges + 1); off <= kLocalEdges; ++off) {
                const auto e = static_cast<int32_t>(((i + off) % n + n) % n);
                if (isLocal(e)) own = std::min(own, distanceTo(X, e));
            }
        const double bound = (1 + kMidlineMargin) * (byOwnEdges ? own : mid * d);
        if (gathered && bound <= widest) {
            // Edges whose floor reaches the bound are no nearer than it, nor are any after them.
            for (const NearEdge& e : nearEdges) {
                if (e.floor >= bound) break;
                if (distanceTo(X, e.edge) < bound) return false;
            }
            return true;
        }
        if (grid != nullptr && bound > 0 && std::isfinite(bound) && std::isfinite(X.x) && std::isfinite(X.y))
            return !grid->anyNear(X.x - bound, X.x + bound, X.y - bound, X.y + bound,
                                  [&](int32_t e) { return !isLocal(e) && distanceTo(X, e) < bound; });
        double far = std::numeric_limits<double>::infinity();
        for (int32_t e = 0; e < n; ++e) {
            if (isLocal(e)) continue;
            far = std::min(far, distanceTo(X, e));
            if (far < bound) return false;
        }
        return far >= bound;
    };
    double lo = 0, hi = 1;
    if (clear(1)) return q;
    for (int32_t step = 0; step < 10; ++step) {
        const double mid = (lo + hi) / 2;
        if (clear(mid))
            lo = mid;
        else
            hi = mid;
    }
    return P[i] + (q - P[i]) * lo;
}

} // namespace qx
