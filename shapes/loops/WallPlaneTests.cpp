#include "shapes/loops/WallTriangles.h"

#include <algorithm>
#include <cmath>

namespace qx {

namespace {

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

// Whether the line of an edge of s has every corner of t that is not one of the edge's ends beyond it by more than
// eps, and s's third corner more than eps on the other side (in plan, as cross2 measures it). Every coordinate is
// finite and eps, the tests' margin for the pair, is far above the rounding of cross2 for points within the pair's box:
// the triangles then lie on either side of the line, meeting at most in a corner they share, which is inside neither
// and on no edge of either between its ends, so no crossing or corner that the tests below find clear of eps can be
// there.
bool edgeLineParts(const Triangle& s, const Triangle& t, double eps) {
    for (int k = 0; k < 3; ++k) {
        const P3 &a0 = s.p[k], &a1 = s.p[(k + 1) % 3];
        const double c = cross2(a0, a1, s.p[(k + 2) % 3]);
        if (!(c > eps || c < -eps)) continue;
        bool beyond = true;
        for (int l = 0; l < 3 && beyond; ++l) {
            const P3& q = t.p[l];
            const double d = cross2(a0, a1, q);
            beyond = (c > 0 ? d < -eps : d > eps) || same(q, a0) || same(q, a1);
        }
        if (beyond) return true;
    }
    return false;
}

// Two triangles at one height (a flat step of the edge, swept between rings of one depth) overlap where two of their
// edges cross, where a corner of one lies inside the other, or, when they share an edge, where their third corners lie
// on the same side of it: the band folded over its neighbour (sa and ta: the corners of s and t off that edge).
bool flatOverlap(const Triangle& s, const Triangle& t, int32_t shared, int32_t sa, int32_t ta, double eps) {
    if (shared == 2) {
        const P3& e0 = s.p[(sa + 1) % 3];
        const P3& e1 = s.p[(sa + 2) % 3];
        const double a = cross2(e0, e1, s.p[sa]), b = cross2(e0, e1, t.p[ta]);
        return (a > eps && b > eps) || (a < -eps && b < -eps);
    }
    // Most pairs whose boxes overlap lie apart across an edge line of one of them, which a quarter of the tests
    // below shows (where the margin is clear of numbers too small to hold it and no coordinate is infinite or not a
    // number).
    bool finite = eps > 1e-300;
    for (int k = 0; k < 3; ++k)
        finite = finite && std::isfinite(s.p[k].x) && std::isfinite(s.p[k].y) && std::isfinite(t.p[k].x) &&
                 std::isfinite(t.p[k].y);
    if (finite && (edgeLineParts(s, t, eps) || edgeLineParts(t, s, eps))) return false;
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

} // namespace

// Triangles with no corner in common cross where an edge of either passes through the other. With one corner in
// common, what they share beyond it must end where the edge facing that corner in one passes through the other (an
// edge from the corner itself could only run inside the other triangle's plane). Triangles with an edge in common
// meet only by folding flat onto each other: that is looked for between flat triangles at one height only (flat: both
// lie at one height, the same; size: the pair's as pairSize finds it).
bool trianglesCross(const Triangle& s, const Triangle& t, double size, bool flat) {
    const double eps = 1e-9 * size * size * size;
    // Each corner's side of the other plane serves two edges: found once.
    double sSides[3], tSides[3];
    if (!flat) {
        sides(s, t, sSides);
        sides(t, s, tSides);
    }
    // A triangle's corners all lie apart, so each corner of one is at most one of the other's: the corners found in
    // both are marked, and where two are shared the third of each is the one unmarked.
    int32_t shared = 0, sCorner = -1, tCorner = -1, sMarks = 0, tMarks = 0;
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b)
            if (same(s.p[a], t.p[b])) {
                ++shared;
                sCorner = a;
                tCorner = b;
                sMarks |= 1 << a;
                tMarks |= 1 << b;
            }
    if (flat) {
        auto unmarked = [](int32_t marks) { return (marks & 1) == 0 ? 0 : (marks & 2) == 0 ? 1 : 2; };
        return shared < 3 && flatOverlap(s, t, shared, unmarked(sMarks), unmarked(tMarks), 1e-9 * size * size);
    }
    if (shared > 1) return false;
    if (shared == 1) {
        // Edge k runs from corner k to corner k + 1: the edge facing corner c is edge c + 1.
        const int32_t k = (sCorner + 1) % 3, l = (tCorner + 1) % 3;
        const int32_t k1 = (k + 1) % 3, l1 = (l + 1) % 3;
        return segmentThrough(s.p[k], s.p[k1], sSides[k], sSides[k1], t, eps) ||
               segmentThrough(t.p[l], t.p[l1], tSides[l], tSides[l1], s, eps);
    }
    for (int k = 0; k < 3; ++k) {
        const int32_t k1 = (k + 1) % 3;
        if (segmentThrough(s.p[k], s.p[k1], sSides[k], sSides[k1], t, eps)) return true;
        if (segmentThrough(t.p[k], t.p[k1], tSides[k], tSides[k1], s, eps)) return true;
    }
    return false;
}

} // namespace qx
