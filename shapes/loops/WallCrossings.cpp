#include "shapes/loops/WallCrossings.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace qx {

namespace {

struct P3 {
    double x, y, z;
};

P3 sub(const P3& a, const P3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
P3 cross(const P3& a, const P3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double dot(const P3& a, const P3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
bool same(const P3& a, const P3& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// The signed volume of the tetrahedron, six times over.
double orient(const P3& a, const P3& b, const P3& c, const P3& d) {
    return dot(cross(sub(b, a), sub(c, a)), sub(d, a));
}

struct Triangle {
    std::array<P3, 3> p;
    P3 n; // cross(p[1] - p[0], p[2] - p[0]), as orient finds it
    double lo[3], hi[3];
    bool mate = false;
    int32_t band = 0; // which pair of rings the triangle joins
};

// Whether segment s0-s1, whose ends lie at a and b on either side of triangle t's plane (as orient gives them), passes
// through the inside of t, every sign clear of eps: a crossing that rounding cannot make up.
bool segmentThrough(const P3& s0, const P3& s1, double a, double b, const Triangle& t, double eps) {
    if (!((a > eps && b < -eps) || (a < -eps && b > eps))) return false;
    const double u = orient(s0, s1, t.p[0], t.p[1]), v = orient(s0, s1, t.p[1], t.p[2]),
                 w = orient(s0, s1, t.p[2], t.p[0]);
    return (u > eps && v > eps && w > eps) || (u < -eps && v < -eps && w < -eps);
}

// Where q lies against t's plane: orient(t.p[0], t.p[1], t.p[2], q) to the last bit, its cross product made once.
double side(const Triangle& t, const P3& q) {
    return dot(t.n, sub(q, t.p[0]));
}

bool segmentThrough(const P3& s0, const P3& s1, const Triangle& t, double eps) {
    return segmentThrough(s0, s1, side(t, s0), side(t, s1), t, eps);
}

void sides(const Triangle& s, const Triangle& t, double out[3]) {
    for (int k = 0; k < 3; ++k) out[k] = side(t, s.p[k]);
}

double cross2(const P3& o, const P3& a, const P3& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Whether point q lies inside triangle t (in plan), every sign clear of eps.
bool insidePlan(const P3& q, const Triangle& t, double eps) {
    const double a = cross2(t.p[0], t.p[1], q), b = cross2(t.p[1], t.p[2], q), c = cross2(t.p[2], t.p[0], q);
    return (a > eps && b > eps && c > eps) || (a < -eps && b < -eps && c < -eps);
}

// Two triangles at one height (a flat step of the edge, swept between rings of one depth) overlap where two of their
// edges cross, where a corner of one lies inside the other, or, when they share an edge, where their third corners lie
// on the same side of it: the band folded over its neighbour.
bool flatOverlap(const Triangle& s, const Triangle& t, int32_t shared, double eps) {
    if (shared == 2) {
        int32_t sa = -1, ta = -1;
        for (int a = 0; a < 3; ++a) {
            bool inT = false;
            for (const P3& b : t.p) inT = inT || same(s.p[a], b);
            if (!inT) sa = a;
            bool inS = false;
            for (const P3& b : s.p) inS = inS || same(t.p[a], b);
            if (!inS) ta = a;
        }
        const P3& e0 = s.p[(sa + 1) % 3];
        const P3& e1 = s.p[(sa + 2) % 3];
        const double a = cross2(e0, e1, s.p[sa]), b = cross2(e0, e1, t.p[ta]);
        return (a > eps && b > eps) || (a < -eps && b < -eps);
    }
    for (int k = 0; k < 3; ++k)
        for (int l = 0; l < 3; ++l) {
            const P3 &a0 = s.p[k], &a1 = s.p[(k + 1) % 3], &b0 = t.p[l], &b1 = t.p[(l + 1) % 3];
            const double d1 = cross2(a0, a1, b0), d2 = cross2(a0, a1, b1);
            const double d3 = cross2(b0, b1, a0), d4 = cross2(b0, b1, a1);
            if (((d1 > eps && d2 < -eps) || (d1 < -eps && d2 > eps)) &&
                ((d3 > eps && d4 < -eps) || (d3 < -eps && d4 > eps)))
                return true;
        }
    for (const P3& q : s.p)
        if (insidePlan(q, t, eps)) return true;
    for (const P3& q : t.p)
        if (insidePlan(q, s, eps)) return true;
    return false;
}

// Triangles with no corner in common cross where an edge of either passes through the other. With one corner in
// common, what they share beyond it must end where the edge facing that corner in one passes through the other (an
// edge from the corner itself could only run inside the other triangle's plane). Triangles with an edge in common
// meet only by folding flat onto each other: that is looked for between flat triangles at one height only.
bool trianglesCross(const Triangle& s, const Triangle& t) {
    int32_t shared = 0, sCorner = -1, tCorner = -1;
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b)
            if (same(s.p[a], t.p[b])) {
                ++shared;
                sCorner = a;
                tCorner = b;
            }
    double size = 0;
    for (int k = 0; k < 3; ++k) size = std::max(size, std::max(s.hi[k], t.hi[k]) - std::min(s.lo[k], t.lo[k]));
    if (s.lo[2] == s.hi[2] && t.lo[2] == t.hi[2] && s.lo[2] == t.lo[2])
        return shared < 3 && flatOverlap(s, t, shared, 1e-9 * size * size);
    if (shared > 1) return false;
    const double eps = 1e-9 * size * size * size;
    if (shared == 1) {
        // Edge k runs from corner k to corner k + 1: the edge facing corner c is edge c + 1.
        const int32_t k = (sCorner + 1) % 3, l = (tCorner + 1) % 3;
        return segmentThrough(s.p[k], s.p[(k + 1) % 3], t, eps) || segmentThrough(t.p[l], t.p[(l + 1) % 3], s, eps);
    }
    // Each corner's side of the other plane serves two edges: found once.
    double sSides[3], tSides[3];
    sides(s, t, sSides);
    sides(t, s, tSides);
    for (int k = 0; k < 3; ++k) {
        const int32_t k1 = (k + 1) % 3;
        if (segmentThrough(s.p[k], s.p[k1], sSides[k], sSides[k1], t, eps)) return true;
        if (segmentThrough(t.p[k], t.p[k1], tSides[k], tSides[k1], s, eps)) return true;
    }
    return false;
}

void addTriangle(std::vector<Triangle>& out, const P3& a, const P3& b, const P3& c, bool mate, int32_t band) {
    if (same(a, b) || same(b, c) || same(c, a)) return;
    const P3 n = cross(sub(b, a), sub(c, a));
    if (dot(n, n) == 0) return;
    Triangle t{{a, b, c}, n, {}, {}, mate, band};
    const double* xyz[3] = {&a.x, &b.x, &c.x};
    for (int k = 0; k < 3; ++k) {
        t.lo[k] = std::min({xyz[0][k], xyz[1][k], xyz[2][k]});
        t.hi[k] = std::max({xyz[0][k], xyz[1][k], xyz[2][k]});
    }
    out.push_back(t);
}

// The walls through m rings of n points from first on, two triangles per ring edge and band, as the sweep fans them.
void addWalls(std::vector<Triangle>& tris, const Array<Point2>& rings, int64_t first, const Array<double>& heights,
              int32_t n, bool mate) {
    const int32_t m = heights.count();
    auto at = [&](int32_t j, int32_t i) {
        const Point2& p = rings[static_cast<int32_t>(first + static_cast<int64_t>(j) * n + i)];
        return P3{p.x, p.y, heights[j]};
    };
    for (int32_t j = 1; j < m; ++j)
        for (int32_t i = 0; i < n; ++i) {
            const int32_t i1 = i + 1 == n ? 0 : i + 1;
            // The band's quad (this ring's i and i + 1, the ring before's i + 1 and i), fanned from its first corner.
            const P3 c0 = at(j, i), c1 = at(j, i1), p1 = at(j - 1, i1), p0 = at(j - 1, i);
            addTriangle(tris, c0, c1, p1, mate, j - 1);
            addTriangle(tris, c0, p1, p0, mate, j - 1);
        }
}

// A triangle's place in the sweep order with its spans across x and y, kept apart so the sweep reads little memory.
struct Span {
    double lo, hi, yLo, yHi;
    int32_t at;
};

// Every pair of triangles whose boxes overlap (touching counts) is tested once, the earlier one in x order first, as a
// single sweep along x over all of them would. The walls are upright bands, so most triangles overlapping one in x
// and y lie in other bands, above or below it: the sweep runs only between bands whose heights overlap, and never
// between two mates' triangles, which are not counted.
int64_t countPairs(std::vector<Triangle>& tris, int32_t bands, int64_t limit) {
    std::sort(tris.begin(), tris.end(), [](const Triangle& a, const Triangle& b) { return a.lo[0] < b.lo[0]; });
    std::vector<std::vector<Span>> own(static_cast<size_t>(bands)), mate(static_cast<size_t>(bands));
    std::vector<double> zLo(static_cast<size_t>(bands), 0), zHi(static_cast<size_t>(bands), 0);
    for (size_t a = 0; a < tris.size(); ++a) {
        const Triangle& t = tris[a];
        const auto b = static_cast<size_t>(t.band);
        // Every triangle of a band has a corner on each of its two rings, so all share the band's height span.
        zLo[b] = t.lo[2];
        zHi[b] = t.hi[2];
        (t.mate ? mate : own)[b].push_back({t.lo[0], t.hi[0], t.lo[1], t.hi[1], static_cast<int32_t>(a)});
    }
    int64_t pairs = 0;
    // Whether the count has reached limit.
    auto test = [&](const Span& p, const Span& q) {
        if (p.yLo > q.yHi || q.yLo > p.yHi) return false;
        int32_t a = p.at, b = q.at;
        if (a > b) std::swap(a, b);
        const Triangle &s = tris[static_cast<size_t>(a)], &t = tris[static_cast<size_t>(b)];
        if (s.lo[1] > t.hi[1] || t.lo[1] > s.hi[1] || s.lo[2] > t.hi[2] || t.lo[2] > s.hi[2]) return false;
        return trianglesCross(s, t) && ++pairs >= limit;
    };
    auto within = [&](const std::vector<Span>& A) {
        for (size_t a = 0; a < A.size(); ++a)
            for (size_t b = a + 1; b < A.size() && A[b].lo <= A[a].hi; ++b)
                if (test(A[a], A[b])) return true;
        return false;
    };
    // Each overlapping pair once: from A's side where B's triangle starts no earlier, from B's where it starts earlier.
    auto between = [&](const std::vector<Span>& A, const std::vector<Span>& B) {
        size_t first = 0;
        for (const Span& a : A) {
            while (first < B.size() && B[first].lo < a.lo) ++first;
            for (size_t b = first; b < B.size() && B[b].lo <= a.hi; ++b)
                if (test(a, B[b])) return true;
        }
        first = 0;
        for (const Span& b : B) {
            while (first < A.size() && A[first].lo <= b.lo) ++first;
            for (size_t a = first; a < A.size() && A[a].lo <= b.hi; ++a)
                if (test(A[a], b)) return true;
        }
        return false;
    };
    for (size_t j = 0; j < own.size(); ++j) {
        if (own[j].empty() && mate[j].empty()) continue;
        if (within(own[j]) || between(own[j], mate[j])) return pairs;
        for (size_t k = j + 1; k < own.size(); ++k) {
            if ((own[k].empty() && mate[k].empty()) || zLo[j] > zHi[k] || zLo[k] > zHi[j]) continue;
            if (between(own[j], own[k]) || between(own[j], mate[k]) || between(mate[j], own[k])) return pairs;
        }
    }
    return pairs;
}

} // namespace

int64_t crossingWallPairs(const Array<Point2>& rings, const Array<double>& heights, int32_t n, int64_t limit) {
    const int32_t m = heights.count();
    if (n < 3 || m < 2 || rings.count() < static_cast<int64_t>(n) * m) return 0;
    std::vector<Triangle> tris;
    tris.reserve(static_cast<size_t>(2 * n) * static_cast<size_t>(m - 1));
    addWalls(tris, rings, 0, heights, n, false);
    return countPairs(tris, m - 1, limit);
}

int64_t crossingWallPairs(const Array<Point2>& rings, const Array<double>& heights, int32_t n, int64_t limit,
                          const Array<Point2>& mateRings, const Array<int32_t>& mateCounts) {
    const int32_t m = heights.count();
    if (n < 3 || m < 2 || rings.count() < static_cast<int64_t>(n) * m) return 0;
    std::vector<Triangle> tris;
    addWalls(tris, rings, 0, heights, n, false);
    int64_t first = 0;
    for (const int32_t k : mateCounts) {
        if (k >= 3 && first + static_cast<int64_t>(k) * m <= mateRings.count())
            addWalls(tris, mateRings, first, heights, k, true);
        first += static_cast<int64_t>(k) * m;
    }
    return countPairs(tris, m - 1, limit);
}

} // namespace qx
