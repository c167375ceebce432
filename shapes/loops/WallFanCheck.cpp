#include "shapes/loops/WallCrossings.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace qx {

namespace {

// The plan region one edge's walls span: the convex hull of its two outline points and their widest ring points,
// counter-clockwise, with its box.
struct FanRegion {
    Point2 p[4];
    int32_t count = 0;
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
};

double turn(const Point2& o, const Point2& a, const Point2& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// The hull of the points (Andrew's chain), collinear points left out; a segment stands as its two ends.
void hullOf(Point2 pts[4], FanRegion& r) {
    std::sort(pts, pts + 4, [](const Point2& a, const Point2& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    Point2 h[8];
    int32_t k = 0;
    for (int32_t i = 0; i < 4; ++i) {
        while (k >= 2 && turn(h[k - 2], h[k - 1], pts[i]) <= 0) --k;
        h[k++] = pts[i];
    }
    for (int32_t i = 2, lower = k + 1; i >= 0; --i) {
        while (k >= lower && turn(h[k - 2], h[k - 1], pts[i]) <= 0) --k;
        h[k++] = pts[i];
    }
    r.count = std::max(1, k - 1);
    for (int32_t i = 0; i < r.count; ++i) r.p[i] = h[i];
    r.x0 = r.x1 = r.p[0].x;
    r.y0 = r.y1 = r.p[0].y;
    for (int32_t i = 1; i < r.count; ++i) {
        r.x0 = std::min(r.x0, r.p[i].x);
        r.x1 = std::max(r.x1, r.p[i].x);
        r.y0 = std::min(r.y0, r.p[i].y);
        r.y1 = std::max(r.y1, r.p[i].y);
    }
}

// Whether the line of one of a's edges has all of b beyond it by more than tol, but for b's corners that are that
// edge's own ends.
bool edgeParts(const FanRegion& a, const FanRegion& b, double tol) {
    for (int32_t e = 0; e < a.count; ++e) {
        const Point2& s = a.p[e];
        const Point2& t = a.p[e + 1 == a.count ? 0 : e + 1];
        const double len = std::hypot(t.x - s.x, t.y - s.y);
        if (len == 0) continue;
        bool parts = true;
        for (int32_t k = 0; k < b.count && parts; ++k) {
            const Point2& q = b.p[k];
            if ((q.x == s.x && q.y == s.y) || (q.x == t.x && q.y == t.y)) continue;
            // a runs counter-clockwise: its inside is to the left of each edge.
            parts = turn(s, t, q) < -tol * len;
        }
        if (parts) return true;
    }
    return false;
}

} // namespace

bool fanWallsApart(const Array<Point2>& outline, const Array<Point2>& widest, const Array<double>& fractions,
                   const Array<double>& heights) {
    const int32_t n = outline.count(), m = fractions.count();
    if (n < 3 || widest.count() != n || heights.count() != m || m < 2) return false;
    // Every ring on the ways, and the heights running one way between rings that differ (rings repeated exactly
    // join nothing). A flat band (two rings at one height) must not fold any edge's two triangles over each other.
    double direction = 0;
    for (int32_t j = 0; j < m; ++j) {
        if (!(fractions[j] >= 0 && fractions[j] <= 1) || !std::isfinite(heights[j])) return false;
        if (j == 0 || (fractions[j] == fractions[j - 1] && heights[j] == heights[j - 1])) continue;
        const double rise = heights[j] - heights[j - 1];
        if (rise == 0) {
            // The band's points as the sweep makes them, and its triangles as addWalls fans them.
            auto at = [&](int32_t ring, int32_t i) {
                const double f = fractions[ring];
                return outline[i] * (1 - f) + widest[i] * f;
            };
            for (int32_t i = 0; i < n; ++i) {
                const int32_t i1 = i + 1 == n ? 0 : i + 1;
                const Point2 c0 = at(j, i), c1 = at(j, i1), p1 = at(j - 1, i1), p0 = at(j - 1, i);
                const double a = (p1 - c0).cross(p0 - c0), b = (p1 - c0).cross(c1 - c0);
                if ((a > 0 && b > 0) || (a < 0 && b < 0)) return false;
            }
            continue;
        }
        if (direction != 0 && (rise > 0) != (direction > 0)) return false;
        direction = rise;
    }
    double largest = 0;
    for (int32_t i = 0; i < n; ++i) {
        for (const Point2* p : {&outline[i], &widest[i]}) {
            if (!std::isfinite(p->x) || !std::isfinite(p->y)) return false;
            largest = std::max(largest, std::max(std::fabs(p->x), std::fabs(p->y)));
        }
    }
    // Far past the rounding of the ring points on the ways, far inside the count's own margins.
    const double tol = 1e-9 * (1 + largest);
    std::vector<FanRegion> regions;
    regions.reserve(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        const int32_t i1 = i + 1 == n ? 0 : i + 1;
        Point2 pts[4] = {outline[i], outline[i1], widest[i1], widest[i]};
        FanRegion r;
        hullOf(pts, r);
        // An edge of no length whose ways end together makes no wall.
        if (r.count < 2 || (r.count == 2 && r.p[0].x == r.p[1].x && r.p[0].y == r.p[1].y)) continue;
        regions.push_back(r);
    }
    std::sort(regions.begin(), regions.end(), [](const FanRegion& a, const FanRegion& b) { return a.x0 < b.x0; });
    for (size_t a = 0; a < regions.size(); ++a) {
        const FanRegion& r = regions[a];
        for (size_t b = a + 1; b < regions.size() && regions[b].x0 <= r.x1 + tol; ++b) {
            const FanRegion& s = regions[b];
            if (s.y0 > r.y1 + tol || r.y0 > s.y1 + tol) continue;
            if (!edgeParts(r, s, tol) && !edgeParts(s, r, tol)) return false;
        }
    }
    return true;
}

} // namespace qx
