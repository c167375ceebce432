#include "shapes/loops/WallCrossings.h"

#include "shapes/loops/WallTriangles.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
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

// The hull of the points (Andrew's chain), collinear points left out; a segment stands as its two ends. Points so
// near one line that the chain's turns, each rounded, disagree (a turn and its reverse both positive) can make the
// chain longer than four points: their box stands for them then, which holds them all, so that whatever it is shown
// apart from, they are too.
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
    if (r.count > 4) {
        const double x0 = std::min({pts[0].x, pts[1].x, pts[2].x, pts[3].x});
        const double x1 = std::max({pts[0].x, pts[1].x, pts[2].x, pts[3].x});
        const double y0 = std::min({pts[0].y, pts[1].y, pts[2].y, pts[3].y});
        const double y1 = std::max({pts[0].y, pts[1].y, pts[2].y, pts[3].y});
        h[0] = Point2(x0, y0);
        h[1] = Point2(x1, y0);
        h[2] = Point2(x1, y1);
        h[3] = Point2(x0, y1);
        r.count = 4;
    }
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
// edge's own ends. The edge's length is worked out only for a line that may part them: a corner whose turn is not
// below zero is not beyond it by any tol (tol and the length are never below zero), and an edge of no length, which
// is passed over, turns every corner by zero.
bool edgeParts(const FanRegion& a, const FanRegion& b, double tol) {
    for (int32_t e = 0; e < a.count; ++e) {
        const Point2& s = a.p[e];
        const Point2& t = a.p[e + 1 == a.count ? 0 : e + 1];
        double turns[4];
        bool parts = true;
        for (int32_t k = 0; k < b.count && parts; ++k) {
            const Point2& q = b.p[k];
            if ((q.x == s.x && q.y == s.y) || (q.x == t.x && q.y == t.y)) continue;
            // a runs counter-clockwise: its inside is to the left of each edge.
            turns[k] = turn(s, t, q);
            parts = turns[k] < 0;
        }
        if (!parts) continue;
        const double len = std::hypot(t.x - s.x, t.y - s.y);
        if (len == 0) continue;
        for (int32_t k = 0; k < b.count && parts; ++k) {
            const Point2& q = b.p[k];
            if ((q.x == s.x && q.y == s.y) || (q.x == t.x && q.y == t.y)) continue;
            parts = turns[k] < -tol * len;
        }
        if (parts) return true;
    }
    return false;
}

// The length of (x, y): hypot's care for overflow and underflow is most of its cost, and the tests that use it have
// margins far past its last bit, so the plain root serves wherever the squares stay well inside the range.
double lengthOf(double x, double y) {
    const double s = x * x + y * y;
    return s > 0x1p-900 && s < 0x1p+900 ? std::sqrt(s) : std::hypot(x, y);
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

// How many of the mates' edges a loop's walls are shown clear of, at most, for each edge of its own.
constexpr int64_t kMatesShownPerEdge = 2;

bool wallsShownClear(const Array<Point2>& rings, const Array<double>& heights, int32_t n,
                     const Array<Point2>& mateRings, const Array<int32_t>& mateCounts, double weld,
                     std::vector<char>& clear) {
    const int32_t m = heights.count();
    clear.assign(static_cast<size_t>(std::max(m - 1, 0)) * static_cast<size_t>(std::max(n, 0)), 0);
    if (n < 3 || m < 2 || rings.count() < static_cast<int64_t>(n) * m || !(weld >= 0)) return false;
    // Heights running one way, rings at different heights more than a weld apart: no two such rings' corners weld,
    // and a band between two rings at different heights lies in a slab of its own, which the other bands reach only
    // at its rings' heights: the bands on either side of it at its rings, and where a ring shares its height with
    // the one beyond it (a flat step), the step's band and the band past it at that ring.
    double direction = 0;
    for (int32_t j = 1; j < m; ++j) {
        if (!std::isfinite(heights[j]) || !std::isfinite(heights[0])) return false;
        if (heights[j] == heights[j - 1]) continue;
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
    std::vector<char> free(static_cast<size_t>(m - 1), 0);
    for (int32_t j = 0; j + 1 < m; ++j)
        free[static_cast<size_t>(j)] = heights[j] != heights[j + 1] && few(j) && few(j + 1) ? 1 : 0;
    // The mates' rings, each of m rings of its count of points in turn.
    int64_t mateEdges = 0, matePoints = 0;
    for (const int32_t k : mateCounts) {
        if (k < 3) return false;
        mateEdges += k;
        matePoints += static_cast<int64_t>(k) * m;
    }
    if (matePoints > mateRings.count()) return false;
    // Every band sorts and sweeps the mates' quads with the loop's own, yet spares only the loop's walls: a small loop
    // among many mates (a counter of a dingbat of hundreds of edges) paid more for the showing than the count it
    // spared, up to twice the whole build. Such a loop is counted whole.
    if (mateEdges > kMatesShownPerEdge * static_cast<int64_t>(n)) return false;
    double largest = 0;
    for (const Array<Point2>* from : {&rings, &mateRings}) {
        const int64_t count = from == &rings ? static_cast<int64_t>(n) * m : matePoints;
        for (int64_t k = 0; k < count; ++k) {
            const Point2& p = (*from)[static_cast<int32_t>(k)];
            if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
            largest = std::max(largest, std::max(std::fabs(p.x), std::fabs(p.y)));
        }
    }
    // Far past the rounding of the tests below, and past the weld: corners of walls parted by it never weld.
    const double margin = std::max(4 * weld, 1e-9 * (1 + largest));
    auto at = [&](int32_t j, int32_t i) -> const Point2& { return rings[j * n + i]; };
    auto same = [](const Point2& a, const Point2& b) { return a.x == b.x && a.y == b.y; };
    auto end = [n](int32_t i) { return i + 1 == n ? 0 : i + 1; };
    // An edge whose two points are one on every ring (an outline's doubled corner) has one weld number at each ring
    // for both, and no wall. The edges on either side of it share its way.
    auto walled = [&](int32_t i) {
        for (int32_t j = 0; j < m; ++j)
            if (!same(at(j, i), at(j, end(i)))) return true;
        return false;
    };
    std::vector<char> hasWalls(static_cast<size_t>(n), 0);
    int32_t walls = 0;
    for (int32_t i = 0; i < n; ++i) {
        hasWalls[static_cast<size_t>(i)] = walled(i) ? 1 : 0;
        walls += hasWalls[static_cast<size_t>(i)];
    }
    if (walls < 3) return false;
    // The walled edge after each walled edge, round the outline.
    std::vector<int32_t> after(static_cast<size_t>(n), -1);
    for (int32_t i = 0; i < n; ++i) {
        if (hasWalls[static_cast<size_t>(i)] == 0) continue;
        int32_t b = end(i);
        while (hasWalls[static_cast<size_t>(b)] == 0) b = end(b);
        after[static_cast<size_t>(i)] = b;
    }
    // Whether x and y lie clearly on either side of the line from s to t, seen from above.
    auto onEitherSide = [](const Point2& s, const Point2& t, const Point2& x, const Point2& y) {
        const Point2 d = t - s, e = x - s, q = y - s;
        const double a = d.cross(e), b = d.cross(q);
        const double bound = 1e-14 * (std::fabs(d.x) + std::fabs(d.y)) *
                             (std::fabs(e.x) + std::fabs(e.y) + std::fabs(q.x) + std::fabs(q.y));
        return ((a > 0 && b < 0) || (a < 0 && b > 0)) && std::fabs(a) > bound && std::fabs(b) > bound;
    };
    // Failed tests by band and edge: a wall of a band is clear where none of the tests its band, and the step beside
    // either of its rings, make of its edge failed.
    std::vector<char> failed(clear.size(), 0);
    auto fail = [&](int32_t band, int32_t i) { failed[static_cast<size_t>(band) * n + i] = 1; };
    // The loop's quads by edge, then the mates' by edge, mate after mate: each band's corners, and their hull where a
    // pair of boxes asked for it (most quads' boxes meet only their neighbours', whose pairs need no hull).
    std::vector<FanRegion> quads(static_cast<size_t>(n + mateEdges));
    struct QuadCorners {
        Point2 p[4];
    };
    std::vector<QuadCorners> corners(quads.size());
    std::vector<int32_t> hulledIn(quads.size(), -1);
    // The quads' boxes, each with its quad's place, sorted along x for the sweep: read in a row, without a look into
    // the quads for the many pairs whose boxes are apart. Each box is its quad's corners', which holds its hull's (the
    // same but where rounding leaves out of the hull a corner nearly on the line of two others): a box no smaller only
    // asks for more pairs to be tested.
    struct QuadBox {
        double x0, x1, y0, y1;
        int32_t at;
    };
    // Every band tested lists the same quads, which move little from band to band: the boxes are laid out in the
    // order the band tested before left them in, and sorted again by insertion, with few moves. The sweep below
    // tests the same pairs in any order of boxes that start together.
    std::vector<QuadBox> order, boxOf(quads.size());
    order.reserve(static_cast<size_t>(walls + mateEdges) + 1);
    bool reordered = false;
    std::vector<uint32_t> near;
    auto listQuad = [&](int32_t at, const Point2& a, const Point2& b, const Point2& c, const Point2& d) {
        corners[static_cast<size_t>(at)] = QuadCorners{{a, b, c, d}};
        const QuadBox box{std::min({a.x, b.x, c.x, d.x}), std::max({a.x, b.x, c.x, d.x}),
                          std::min({a.y, b.y, c.y, d.y}), std::max({a.y, b.y, c.y, d.y}), at};
        boxOf[static_cast<size_t>(at)] = box;
        if (!reordered) order.push_back(box);
    };
    // A ring repeated at its height, to the bit, welds onto the ring it repeats and makes no wall with it: the bands
    // past it reach that ring's own edges and corners, and it is no step.
    auto repeated = [&](int32_t j) {
        if (j < 0 || j + 1 >= m || heights[j] != heights[j + 1]) return false;
        for (int32_t i = 0; i < n; ++i)
            if (!same(at(j, i), at(j + 1, i))) return false;
        return true;
    };
    // Rings j and j + 1 the same seen from above, to the bit, the mates' too.
    auto sameFromAbove = [&](int32_t j) {
        for (int32_t i = 0; i < n; ++i)
            if (!same(at(j, i), at(j + 1, i))) return false;
        int64_t first = 0;
        for (const int32_t k : mateCounts) {
            for (int32_t e = 0; e < k; ++e)
                if (!same(mateRings[static_cast<int32_t>(first + static_cast<int64_t>(j) * k + e)],
                          mateRings[static_cast<int32_t>(first + static_cast<int64_t>(j + 1) * k + e)]))
                    return false;
            first += static_cast<int64_t>(k) * m;
        }
        return true;
    };
    // Each ring's first ring that is the same seen from above, to the bit, the mates' rings at the two too: a round
    // edge's back rings are its front rings in turn backwards, and rings held at one width repeat one ring. Rings are
    // told apart by a key of their bits first, and those of one key compared whole.
    std::vector<int32_t> firstAlike(static_cast<size_t>(m));
    {
        auto mix = [](uint64_t key, const Point2& p) {
            uint64_t x = 0, y = 0;
            std::memcpy(&x, &p.x, sizeof x);
            std::memcpy(&y, &p.y, sizeof y);
            key = (key ^ x) * 0x9E3779B97F4A7C15ull;
            return (key ^ (key >> 29) ^ y) * 0xBF58476D1CE4E5B9ull;
        };
        auto alike = [&](int32_t j, int32_t k) {
            if (std::memcmp(&at(j, 0), &at(k, 0), static_cast<size_t>(n) * sizeof(Point2)) != 0) return false;
            int64_t first = 0;
            for (const int32_t count : mateCounts) {
                const Point2* mate = mateRings.data() + first;
                if (std::memcmp(mate + static_cast<int64_t>(j) * count, mate + static_cast<int64_t>(k) * count,
                                static_cast<size_t>(count) * sizeof(Point2)) != 0)
                    return false;
                first += static_cast<int64_t>(count) * m;
            }
            return true;
        };
        std::vector<uint64_t> keys(static_cast<size_t>(m), 0);
        for (int32_t j = 0; j < m; ++j) {
            uint64_t key = 0;
            for (int32_t i = 0; i < n; ++i) key = mix(key, at(j, i));
            int64_t first = 0;
            for (const int32_t count : mateCounts) {
                for (int32_t e = 0; e < count; ++e)
                    key = mix(key, mateRings[static_cast<int32_t>(first + static_cast<int64_t>(j) * count + e)]);
                first += static_cast<int64_t>(count) * m;
            }
            keys[static_cast<size_t>(j)] = key;
            int32_t k = 0;
            while (k < j && !(keys[static_cast<size_t>(k)] == key && alike(k, j))) ++k;
            firstAlike[static_cast<size_t>(j)] = k;
        }
    }
    // The failed marks of each band's own tests, kept beside its marks from the pairs of quads, and the bands whose
    // marks are whole, in turn.
    std::vector<char> ownFailed(clear.size(), 0);
    std::vector<int32_t> marked;
    marked.reserve(static_cast<size_t>(m));
    auto row = [n](std::vector<char>& marks, int32_t band) { return marks.begin() + static_cast<ptrdiff_t>(band) * n; };
    // The band last tested, and whether its rings were one above the other.
    int32_t tested = -1;
    // The flat steps tested, each the only band at its height.
    std::vector<char> steps(static_cast<size_t>(m - 1), 0);
    bool testedStanding = false;
    for (int32_t band = 0; band + 1 < m; ++band) {
        const bool flat = heights[band] == heights[band + 1];
        if (flat && repeated(band)) continue;
        const bool asked = free[static_cast<size_t>(band)] != 0 ||
                           (flat && ((band > 0 && free[static_cast<size_t>(band - 1)] != 0) ||
                                     (band + 2 < m && free[static_cast<size_t>(band + 1)] != 0)));
        if (!asked) continue;
        if (flat) steps[static_cast<size_t>(band)] = 1;
        const int32_t lo = band, hi = band + 1;
        // Rings held at one width stand band after band upright over one ring: a band whose rings are those of the
        // band tested just below it, seen from above, makes its tests on the same points to the same answers.
        const bool standing = !flat && sameFromAbove(lo);
        if (standing && testedStanding && tested == band - 1) {
            std::copy(row(failed, tested), row(failed, tested + 1), row(failed, band));
            std::copy(row(ownFailed, tested), row(ownFailed, tested + 1), row(ownFailed, band));
            marked.push_back(band);
            tested = band;
            continue;
        }
        tested = band;
        testedStanding = standing;
        for (int32_t i = 0; i < n; ++i) {
            if (hasWalls[static_cast<size_t>(i)] == 0) continue;
            const int32_t b = after[static_cast<size_t>(i)], i1 = end(i), b1 = end(b);
            // The band's quad of edge i fanned from the upper ring's corner, as the sweep writes it, and the far
            // corners of the next walled edge's triangles on the way they share.
            const Point2 &c0 = at(hi, i), &c1 = at(hi, i1), &p1 = at(lo, i1), &p0 = at(lo, i), &c2 = at(hi, b1),
                         &p2 = at(lo, b1);
            // Two triangles on one edge fold onto each other only where their far corners lie on one side of it.
            // Seen from above clearly on either side of it, they cannot: a triangle seen with an area stands in no
            // upright plane, and within a plane that is not upright the sides are those seen from above. A band
            // standing upright (its rings one above the other) is a rectangle in its own upright plane.
            const bool upright = same(c0, p0) && same(c1, p1);
            if (upright ? flat || same(c0, c1) : !onEitherSide(c0, p1, c1, p0)) fail(band, i);
            // A step's two points on one way must stay more than the margin apart, so that they never weld.
            const Point2 step = c0 - p0;
            if (flat && !(std::max(std::fabs(step.x), std::fabs(step.y)) > margin)) fail(band, i);
            // The next edge's walls lie across the line of the way the two share, each more than the margin from
            // it: seen from above they meet only on it, where both have only that way's corners and its edge
            // between the band's rings. Where that way stands upright, both bands stand upright over the ring's
            // edges, which meet only in their shared corner unless the ring runs back along itself there.
            bool apart = false;
            if (!same(c1, p1)) {
                const Point2 d = p1 - c1;
                const double length = lengthOf(d.x, d.y);
                auto off = [&](const Point2& q) { return d.cross(q - c1) / length; };
                const double a0 = off(c0), a1 = off(p0), b0 = off(c2), b1s = off(p2);
                apart = (a0 > margin && a1 > margin && b0 < -margin && b1s < -margin) ||
                        (a0 < -margin && a1 < -margin && b0 > margin && b1s > margin);
            } else if (!flat && upright && same(c2, p2)) {
                const Point2 u = c0 - c1, v = c2 - c1;
                const double lengths = lengthOf(u.x, u.y) * lengthOf(v.x, v.y);
                const Point2 w = c2 - c0;
                apart = std::min(std::fabs(u.x) + std::fabs(u.y), std::fabs(v.x) + std::fabs(v.y)) > margin &&
                        std::max(std::fabs(w.x), std::fabs(w.y)) > margin &&
                        (std::fabs(u.cross(v)) > 1e-9 * lengths || u.dot(v) < -0.5 * lengths);
            }
            if (!apart) {
                fail(band, i);
                fail(band, b);
            }
        }
        std::copy(row(failed, band), row(failed, band + 1), row(ownFailed, band));
        // A band marked before whose rings are this band's, seen from above, in either order, has the same quads
        // (each the same four corners, to the bit, whose hull and box are made from the corners sorted) and the
        // mates' the same: the pairs of its quads fail the same quads here. Its marks are its own tests' and its
        // pairs': a pair it left untested had both its quads failed already, so that each quad some pair fails
        // stands failed in its marks. Where every quad its own tests failed fails this band's own tests too, this
        // band's marks are its own tests' and the earlier band's, as sweeping its quads would leave them.
        const int32_t lowAlike = firstAlike[static_cast<size_t>(lo)], highAlike = firstAlike[static_cast<size_t>(hi)];
        int32_t twin = -1;
        for (const int32_t before : marked) {
            const int32_t a = firstAlike[static_cast<size_t>(before)], b = firstAlike[static_cast<size_t>(before + 1)];
            if ((a == lowAlike && b == highAlike) || (a == highAlike && b == lowAlike)) {
                twin = before;
                break;
            }
        }
        if (twin >= 0) {
            bool covered = true;
            for (int32_t i = 0; i < n && covered; ++i)
                covered = row(ownFailed, twin)[i] == 0 || row(ownFailed, band)[i] != 0;
            if (covered) {
                for (int32_t i = 0; i < n; ++i)
                    if (row(failed, twin)[i] != 0) fail(band, i);
                marked.push_back(band);
                continue;
            }
        }
        // The box that closed the list, where a band was tested before.
        reordered = !order.empty();
        if (reordered) order.pop_back();
        // The quads, over whose hulls the band's walls of their edges lie.
        for (int32_t i = 0; i < n; ++i)
            if (hasWalls[static_cast<size_t>(i)] != 0)
                listQuad(i, at(lo, i), at(lo, end(i)), at(hi, end(i)), at(hi, i));
        // The mates' walls of the band lie over their own quads.
        int64_t first = 0, place = n;
        for (const int32_t k : mateCounts) {
            for (int32_t e = 0; e < k; ++e, ++place) {
                const int32_t e1 = e + 1 == k ? 0 : e + 1;
                auto mate = [&](int32_t j, int32_t q) { return mateRings[static_cast<int32_t>(first + j * k + q)]; };
                listQuad(static_cast<int32_t>(place), mate(lo, e), mate(lo, e1), mate(hi, e1), mate(hi, e));
            }
            first += static_cast<int64_t>(k) * m;
        }
        // Edges further apart, and every mate's edges, must have their quads wholly apart, by more than the margin
        // across an edge of either.
        if (reordered)
            for (QuadBox& box : order) box = boxOf[static_cast<size_t>(box.at)];
        {
            // Boxes moved far (the first band's, listed by place) are left to the library's sort.
            size_t moves = 0;
            const size_t most = 4 * order.size() + 64;
            for (size_t k = 1; k < order.size() && moves <= most; ++k) {
                const QuadBox moved = order[k];
                size_t f = k;
                for (; f > 0 && order[f - 1].x0 > moved.x0; --f) order[f] = order[f - 1];
                order[f] = moved;
                moves += k - f;
            }
            if (moves > most)
                std::sort(order.begin(), order.end(), [](const QuadBox& a, const QuadBox& b) { return a.x0 < b.x0; });
        }
        auto parts = [&](const FanRegion& a, const FanRegion& b) {
            for (int32_t e = 0; e < a.count; ++e) {
                const Point2& s = a.p[e];
                const Point2& t = a.p[e + 1 == a.count ? 0 : e + 1];
                // Most lines have b's first corner on their inner side: the length is worked out only for a line
                // that may part them.
                const double first = turn(s, t, b.p[0]);
                if (!(first < 0)) continue;
                const double length = lengthOf(t.x - s.x, t.y - s.y);
                if (!(length > 0)) continue;
                bool beyond = first / length < -margin;
                for (int32_t k = 1; k < b.count && beyond; ++k) beyond = turn(s, t, b.p[k]) / length < -margin;
                if (beyond) return true;
            }
            return false;
        };
        auto hull = [&](int32_t at) -> const FanRegion& {
            const auto k = static_cast<size_t>(at);
            if (hulledIn[k] != band) {
                Point2 pts[4] = {corners[k].p[0], corners[k].p[1], corners[k].p[2], corners[k].p[3]};
                hullOf(pts, quads[k]);
                hulledIn[k] = band;
            }
            return quads[k];
        };
        // The list closed by a box that starts at no number, where every sweep along it stops.
        const size_t listed = order.size();
        order.push_back(QuadBox{NAN, NAN, NAN, NAN, -1});
        near.resize(listed);
        for (size_t x = 0; x < listed; ++x) {
            const QuadBox& rb = order[x];
            const int32_t a = rb.at;
            const bool mateA = a >= n;
            const double xHi = rb.x1 + margin, yHi = rb.y1 + margin;
            // The boxes after it along x that meet its box across y too, but for two mates': gathered without a
            // branch on the tests, whose answers no prediction follows.
            size_t count = 0;
            for (size_t y = x + 1; order[y].x0 <= xHi; ++y) {
                const QuadBox& qb = order[y];
                near[count] = static_cast<uint32_t>(y);
                count += static_cast<size_t>(!(qb.y0 > yHi)) & static_cast<size_t>(!(rb.y0 > qb.y1 + margin)) &
                         static_cast<size_t>(!(mateA && qb.at >= n));
            }
            for (size_t c = 0; c < count; ++c) {
                const int32_t b = order[near[c]].at;
                if (a < n && b < n && (after[static_cast<size_t>(a)] == b || after[static_cast<size_t>(b)] == a))
                    continue;
                // A pair whose quads of the loop's own have failed already (by their own tests, or by a pair swept
                // before it) can only fail them again: its test would mark nothing, and a mate's quad is never marked.
                // Most pairs whose boxes meet are of walls bent round a tight turn, whose own tests failed them.
                if ((a >= n || failed[static_cast<size_t>(band) * n + a] != 0) &&
                    (b >= n || failed[static_cast<size_t>(band) * n + b] != 0))
                    continue;
                const FanRegion &r = hull(a), &q = hull(b);
                if (!parts(r, q) && !parts(q, r)) {
                    if (a < n) fail(band, a);
                    if (b < n) fail(band, b);
                }
            }
        }
        marked.push_back(band);
    }
    // A ring that shares its height with the ring beside it: the step between them.
    auto stepAt = [&](int32_t j) {
        if (j > 0 && heights[j - 1] == heights[j]) return repeated(j - 1) ? -1 : j - 1;
        if (j + 1 < m && heights[j + 1] == heights[j]) return repeated(j) ? -1 : j;
        return -1;
    };
    for (int32_t band = 0; band + 1 < m; ++band) {
        // A flat step between the only two rings at its height lies in that height's plane, which the bands beside it
        // reach only at the step's rings, each ring's edges lying over the step's quads of those edges: where its quad
        // of an edge passed every test, seen from above its walls meet the step's other walls, the mates' (whose rings
        // at that height lie over their own quads) and the rings' edges only in the corners and edges they share.
        if (steps[static_cast<size_t>(band)] != 0 && few(band)) {
            for (int32_t i = 0; i < n; ++i) {
                const size_t k = static_cast<size_t>(band) * n + i;
                clear[k] = hasWalls[static_cast<size_t>(i)] != 0 && failed[k] == 0 ? 1 : 0;
            }
            continue;
        }
        if (free[static_cast<size_t>(band)] == 0) continue;
        const int32_t below = stepAt(band), above = stepAt(band + 1);
        for (int32_t i = 0; i < n; ++i) {
            const size_t k = static_cast<size_t>(band) * n + i;
            clear[k] = hasWalls[static_cast<size_t>(i)] != 0 && failed[k] == 0 &&
                               (below < 0 || failed[static_cast<size_t>(below) * n + i] == 0) &&
                               (above < 0 || failed[static_cast<size_t>(above) * n + i] == 0)
                           ? 1
                           : 0;
        }
    }
    return true;
}

} // namespace qx
