#include "shapes/loops/WallCrossings.h"

#include "shapes/loops/WallTriangles.h"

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

bool fanWallsTangled(const Array<Point2>& outline, const Array<Point2>& widest, const Array<double>& fractions,
                     const Array<double>& heights, double weld, std::vector<char>& tangled, std::vector<char>& free) {
    const int32_t n = outline.count(), m = fractions.count();
    tangled.assign(static_cast<size_t>(std::max(n, 0)), 1);
    free.assign(static_cast<size_t>(std::max(m - 1, 0)), 0);
    if (n < 3 || widest.count() != n || heights.count() != m || m < 2 || !(weld >= 0)) return false;
    // Heights running one way, rings at different heights more than a weld apart: no two such rings' corners weld,
    // and a band between two rings at different heights lies in a slab of its own, which the other bands reach only
    // at its rings' heights: the bands on either side of it at its rings, and where a ring shares its height with
    // the one beyond it (a flat step), the step's band and the band past it at that ring.
    double direction = 0;
    for (int32_t j = 0; j < m; ++j) {
        if (!(fractions[j] >= 0 && fractions[j] <= 1) || !std::isfinite(heights[j])) return false;
        if (j == 0 || heights[j] == heights[j - 1]) continue;
        const double rise = heights[j] - heights[j - 1];
        if (!(std::fabs(rise) > weld) || (direction != 0 && (rise > 0) != (direction > 0))) return false;
        direction = rise;
    }
    // Rings at one height two at most: a step's ring has one ring beside it at its height.
    auto few = [&](int32_t j) {
        int32_t same = 1;
        for (int32_t k = j - 1; k >= 0 && heights[k] == heights[j]; --k) ++same;
        for (int32_t k = j + 1; k < m && heights[k] == heights[j]; ++k) ++same;
        return same <= 2;
    };
    for (int32_t j = 0; j + 1 < m; ++j)
        free[static_cast<size_t>(j)] = heights[j] != heights[j + 1] && few(j) && few(j + 1) ? 1 : 0;
    double largest = 0;
    for (int32_t i = 0; i < n; ++i)
        for (const Point2* p : {&outline[i], &widest[i]}) {
            if (!std::isfinite(p->x) || !std::isfinite(p->y)) return false;
            largest = std::max(largest, std::max(std::fabs(p->x), std::fabs(p->y)));
        }
    std::fill(tangled.begin(), tangled.end(), 0);
    // Far past the rounding of the ring points on the ways, and past the weld: corners of walls parted by it never
    // weld to each other.
    const double margin = std::max(4 * weld, 1e-9 * (1 + largest));
    // An edge whose two points and ways are one (an outline's doubled corner) has its rings' two corners one, to the
    // bit, on every ring: one weld number, and no wall. The edges on either side of it share the way.
    std::vector<int32_t> after(static_cast<size_t>(n), -1);
    auto walled = [&](int32_t i) {
        const int32_t i1 = i + 1 == n ? 0 : i + 1;
        return !(outline[i].x == outline[i1].x && outline[i].y == outline[i1].y && widest[i].x == widest[i1].x &&
                 widest[i].y == widest[i1].y);
    };
    auto end = [n](int32_t i) { return i + 1 == n ? 0 : i + 1; };
    int32_t walls = 0;
    for (int32_t i = 0; i < n; ++i) walls += walled(i) ? 1 : 0;
    if (walls < 3) {
        std::fill(tangled.begin(), tangled.end(), 1);
        return false;
    }
    // The walled edge after each walled edge, round the outline.
    for (int32_t i = 0; i < n; ++i) {
        if (!walled(i)) continue;
        int32_t b = end(i);
        while (!walled(b)) b = end(b);
        after[static_cast<size_t>(i)] = b;
    }
    auto at = [&](double t, int32_t k) { return outline[k] * (1 - t) + widest[k] * t; };
    // Two triangles on one edge fold onto each other only where their far corners lie on one side of it. Seen
    // from above, clearly on either side of it, they cannot: a triangle seen with an area stands in no upright
    // plane, and within a plane that is not upright the sides are those seen from above. Where the band stands
    // upright (rings at one fraction, one above the other, to the bit) the triangles lie in one upright plane, a
    // rectangle there (the quad's diagonal) or on either side of their way (the edge between two edges' walls).
    auto onEitherSide = [](const Point2& s, const Point2& t, const Point2& x, const Point2& y) {
        const Point2 d = t - s, e = x - s, q = y - s;
        const double a = d.cross(e), b = d.cross(q);
        const double bound = 1e-14 * (std::fabs(d.x) + std::fabs(d.y)) *
                             (std::fabs(e.x) + std::fabs(e.y) + std::fabs(q.x) + std::fabs(q.y));
        return ((a > 0 && b < 0) || (a < 0 && b > 0)) && std::fabs(a) > bound && std::fabs(b) > bound;
    };
    for (int32_t j = 1; j < m; ++j) {
        const double f = fractions[j], g = fractions[j - 1];
        if (f == g || free[static_cast<size_t>(j - 1)] == 0) continue;
        for (int32_t i = 0; i < n; ++i) {
            if (!walled(i)) continue;
            const int32_t b = after[static_cast<size_t>(i)], i1 = end(i), b1 = end(b);
            // The band's quad of edge i fanned from ring j's corner, as the sweep writes it, and the corner on the
            // far way of the next walled edge's other triangle on the way they share.
            const Point2 c0 = at(f, i), c1 = at(f, i1), p1 = at(g, i1), p0 = at(g, i), p2 = at(g, b1);
            if (!onEitherSide(c0, p1, c1, p0)) tangled[static_cast<size_t>(i)] = 1;
            if (!onEitherSide(c1, p1, c0, p2)) tangled[static_cast<size_t>(i)] = tangled[static_cast<size_t>(b)] = 1;
        }
    }
    // A flat step beside a free band lies in one plane with the rings of both its sides, which the walls of the bands
    // beyond reach: each edge's quad there must not fold (its two rings' edges then lie apart but at the ends of its
    // diagonal), must lie clearly on its own side of the line its way's two points make, the next edge's on the other,
    // and those two points must lie farther apart than the margin, so that they never weld.
    for (int32_t j = 1; j < m; ++j) {
        const bool beside = (j >= 2 && free[static_cast<size_t>(j - 2)] != 0) || (j < m - 1 && free[static_cast<size_t>(j)] != 0);
        if (heights[j] != heights[j - 1] || !beside) continue;
        const double f = fractions[j], g = fractions[j - 1];
        for (int32_t i = 0; i < n; ++i) {
            if (!walled(i)) continue;
            const int32_t b = after[static_cast<size_t>(i)], i1 = end(i), b1 = end(b);
            const Point2 c0 = at(f, i), c1 = at(f, i1), p1 = at(g, i1), p0 = at(g, i), c2 = at(f, b1), p2 = at(g, b1);
            const Point2 step = c0 - p0;
            if (!(std::max(std::fabs(step.x), std::fabs(step.y)) > margin) || !onEitherSide(c0, p1, c1, p0))
                tangled[static_cast<size_t>(i)] = 1;
            if (!onEitherSide(c1, p1, c0, c2) || !onEitherSide(c1, p1, c0, p2) || !onEitherSide(c1, p1, p0, c2))
                tangled[static_cast<size_t>(i)] = tangled[static_cast<size_t>(b)] = 1;
        }
    }
    // Distance of q from the line through s and t, signed (left positive); the line's length given.
    auto along = [](const Point2& s, const Point2& t, double length, const Point2& q) {
        return turn(s, t, q) / length;
    };
    // Two walled edges one after the other share a way: their walls meet only over it where each lies clearly on its
    // own side of it, and there only in the corners and edges of the way's rings, which both share.
    for (int32_t i = 0; i < n; ++i) {
        if (!walled(i)) continue;
        const int32_t b = after[static_cast<size_t>(i)], i1 = end(i), b1 = end(b);
        const Point2 &s = outline[i1], &t = widest[i1];
        const double length = std::hypot(t.x - s.x, t.y - s.y);
        bool clear = length > 0 && std::isfinite(length);
        if (clear) {
            const double a0 = along(s, t, length, outline[i]), a1 = along(s, t, length, widest[i]);
            const double b0 = along(s, t, length, outline[b1]), b1s = along(s, t, length, widest[b1]);
            clear = (a0 > margin && a1 > margin && b0 < -margin && b1s < -margin) ||
                    (a0 < -margin && a1 < -margin && b0 > margin && b1s > margin);
        }
        if (!clear) tangled[static_cast<size_t>(i)] = tangled[static_cast<size_t>(b)] = 1;
    }
    // Walled edges further apart must have their regions wholly apart, by more than the margin across an edge of
    // either.
    std::vector<FanRegion> regions(static_cast<size_t>(n));
    std::vector<int32_t> order;
    order.reserve(static_cast<size_t>(walls));
    for (int32_t i = 0; i < n; ++i) {
        if (!walled(i)) continue;
        const int32_t i1 = end(i);
        Point2 pts[4] = {outline[i], outline[i1], widest[i1], widest[i]};
        hullOf(pts, regions[static_cast<size_t>(i)]);
        order.push_back(i);
    }
    std::sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
        return regions[static_cast<size_t>(a)].x0 < regions[static_cast<size_t>(b)].x0;
    });
    auto parts = [&](const FanRegion& a, const FanRegion& b) {
        for (int32_t e = 0; e < a.count; ++e) {
            const Point2& s = a.p[e];
            const Point2& t = a.p[e + 1 == a.count ? 0 : e + 1];
            const double length = std::hypot(t.x - s.x, t.y - s.y);
            if (!(length > 0)) continue;
            bool beyond = true;
            for (int32_t k = 0; k < b.count && beyond; ++k) beyond = along(s, t, length, b.p[k]) < -margin;
            if (beyond) return true;
        }
        return false;
    };
    for (size_t x = 0; x < order.size(); ++x) {
        const int32_t a = order[x];
        const FanRegion& r = regions[static_cast<size_t>(a)];
        for (size_t y = x + 1; y < order.size() && regions[static_cast<size_t>(order[y])].x0 <= r.x1 + margin; ++y) {
            const int32_t b = order[y];
            const FanRegion& q = regions[static_cast<size_t>(b)];
            if (q.y0 > r.y1 + margin || r.y0 > q.y1 + margin) continue;
            if (after[static_cast<size_t>(a)] == b || after[static_cast<size_t>(b)] == a) continue;
            if (!parts(r, q) && !parts(q, r)) tangled[static_cast<size_t>(a)] = tangled[static_cast<size_t>(b)] = 1;
        }
    }
    return true;
}

} // namespace qx
