#include "shapes/loops/WallTriangles.h"

#include <algorithm>
#include <cmath>

namespace qx {

namespace {

// Exact signs of orientations, as the check of a built solid finds them: a sign the rounding of the plain product
// cannot have turned is taken as it is; others are worked out again without rounding, in expansions (sums of doubles
// whose parts do not overlap, Shewchuk's arithmetic). Walls upright over one line of the plan, and bands of one wall
// in one plane, are flat to the last bit in many pairs, so the exact path is common: its expansions are held on the
// stack, each as large as its operands can make it, and built in place.
void twoSum(double a, double b, double& x, double& y) {
    x = a + b;
    const double bv = x - a, av = x - bv;
    y = (a - av) + (b - bv);
}

// h = e + b, its parts growing in size, zero parts dropped: at most n + 1 parts. h may be e itself (each part is read
// before its place or any later one is written).
int growInto(const double* e, int n, double b, double* h) {
    int k = 0;
    double q = b;
    for (int i = 0; i < n; ++i) {
        double x = 0, y = 0;
        twoSum(q, e[i], x, y);
        if (y != 0) h[k++] = y;
        q = x;
    }
    if (q != 0 || k == 0) h[k++] = q;
    return k;
}

// e += f, in place: at most n + m parts.
int addInto(double* e, int n, const double* f, int m) {
    for (int i = 0; i < m; ++i) n = growInto(e, n, f[i], e);
    return n;
}

// r = e * b (r apart from e), zero parts dropped: at most 2n parts, in one pass (Shewchuk's scaling of an
// expansion, each product split exactly by a fused multiply-add).
int scaleInto(const double* e, int n, double b, double* r) {
    int k = 0;
    double q = e[0] * b;
    double low = std::fma(e[0], b, -q);
    if (low != 0) r[k++] = low;
    for (int i = 1; i < n; ++i) {
        const double high = e[i] * b, product = std::fma(e[i], b, -high);
        double sum = 0;
        twoSum(q, product, sum, low);
        if (low != 0) r[k++] = low;
        // high is at least as large as sum: their sum splits exactly in two steps.
        q = high + sum;
        low = sum - (q - high);
        if (low != 0) r[k++] = low;
    }
    if (q != 0 || k == 0) r[k++] = q;
    return k;
}

// The most parts an expansion of a difference of two doubles has, and so the products and sums below.
constexpr int kDifferenceParts = 2;
constexpr int kProductParts = 2 * kDifferenceParts * kDifferenceParts;
constexpr int kCrossParts = 2 * kProductParts;
constexpr int kTripleParts = 3 * 2 * kCrossParts * kDifferenceParts;

// r = e * f (r apart from both), f of at most kDifferenceParts parts: at most 2nm parts. scratch holds 2n.
int multiplyInto(const double* e, int n, const double* f, int m, double* r, double* scratch) {
    int k = 0;
    for (int i = 0; i < m; ++i) {
        const int t = scaleInto(e, n, f[i], scratch);
        k = addInto(r, k, scratch, t);
    }
    return k;
}

void negate(double* e, int n) {
    for (int i = 0; i < n; ++i) e[i] = -e[i];
}

// a - b exactly: at most two parts.
struct Difference {
    double part[kDifferenceParts];
    int count;
    Difference(double a, double b) {
        part[0] = a;
        count = growInto(part, 1, -b, part);
    }
};

int signOf(const double* e, int n) {
    for (int i = n - 1; i >= 0; --i)
        if (e[i] != 0) return e[i] > 0 ? 1 : -1;
    return 0;
}

int signOf(double x) {
    return x > 0 ? 1 : x < 0 ? -1 : 0;
}

// u * v - w * x exactly, the differences given: at most kCrossParts parts in r.
int crossInto(const Difference& u, const Difference& v, const Difference& w, const Difference& x, double* r) {
    double scratch[2 * kDifferenceParts], other[kProductParts];
    const int k = multiplyInto(u.part, u.count, v.part, v.count, r, scratch);
    const int l = multiplyInto(w.part, w.count, x.part, x.count, other, scratch);
    negate(other, l);
    return addInto(r, k, other, l);
}

// Far above the rounding of a product of three differences (a few units in the last place of the sum of the products'
// sizes), far below anything that is not a rounding.
constexpr double kRoundingBound = 1e-14;

// The sign of orient(a, b, c, d), exact.
int orientSign(const P3& a, const P3& b, const P3& c, const P3& d) {
    const P3 u = sub(b, a), v = sub(c, a), w = sub(d, a);
    const double value = dot(cross(u, v), w);
    const double size = (std::fabs(u.x) + std::fabs(u.y) + std::fabs(u.z)) *
                        (std::fabs(v.x) + std::fabs(v.y) + std::fabs(v.z)) *
                        (std::fabs(w.x) + std::fabs(w.y) + std::fabs(w.z));
    if (std::fabs(value) > kRoundingBound * size) return signOf(value);
    const Difference ux(b.x, a.x), uy(b.y, a.y), uz(b.z, a.z);
    const Difference vx(c.x, a.x), vy(c.y, a.y), vz(c.z, a.z);
    const Difference wx(d.x, a.x), wy(d.y, a.y), wz(d.z, a.z);
    double n[kCrossParts], scratch[2 * kCrossParts], term[2 * kCrossParts * kDifferenceParts], sum[kTripleParts];
    int k = 0;
    const Difference* const ws[3] = {&wx, &wy, &wz};
    for (int q = 0; q < 3; ++q) {
        // The normal's part along axis q times w's.
        const int c = q == 0   ? crossInto(uy, vz, uz, vy, n)
                      : q == 1 ? crossInto(uz, vx, ux, vz, n)
                               : crossInto(ux, vy, uy, vx, n);
        const int t = multiplyInto(n, c, ws[q]->part, ws[q]->count, term, scratch);
        k = addInto(sum, k, term, t);
    }
    return signOf(sum, k);
}

} // namespace

// The two axes of the plane a normal is least upright to.
void planeAxes(const P3& n, int& u, int& v) {
    const double ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    if (az >= ax && az >= ay) {
        u = 0;
        v = 1;
    } else if (ay >= ax) {
        u = 2;
        v = 0;
    } else {
        u = 1;
        v = 2;
    }
}

namespace {

// What a filtered sign gives where the rounding of the plain product might have turned it.
constexpr int kUnclear = 2;

// The sign of the turn o, a, b seen along axes u, v where the rounding cannot have turned it, else kUnclear.
int clearTurn(const P3& o, const P3& a, const P3& b, int u, int v) {
    const double au = axis(a, u) - axis(o, u), av = axis(a, v) - axis(o, v), bu = axis(b, u) - axis(o, u),
                 bv = axis(b, v) - axis(o, v);
    const double value = au * bv - av * bu;
    if (std::fabs(value) > kRoundingBound * (std::fabs(au) + std::fabs(av)) * (std::fabs(bu) + std::fabs(bv)))
        return signOf(value);
    return kUnclear;
}

// The sign of the turn o, a, b seen along axes u, v, exact.
int turnSign(const P3& o, const P3& a, const P3& b, int u, int v) {
    const int clear = clearTurn(o, a, b, u, v);
    if (clear != kUnclear) return clear;
    const Difference eau(axis(a, u), axis(o, u)), eav(axis(a, v), axis(o, v));
    const Difference ebu(axis(b, u), axis(o, u)), ebv(axis(b, v), axis(o, v));
    double r[kCrossParts];
    return signOf(r, crossInto(eau, ebv, eav, ebu, r));
}

} // namespace

// Whether a, b, c lie on one line, exact: every turn is none. An upright wall triangle is a line seen from above, to
// the last bit, which only the exact path settles: the plane it shows most of is looked at first, where its turn is
// clear of rounding and settles the answer at once.
bool collinear(const P3& a, const P3& b, const P3& c) {
    const P3 n = cross(sub(b, a), sub(c, a));
    const double ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    constexpr int kAxes[3][2] = {{0, 1}, {1, 2}, {2, 0}};
    // Most triangles turn clearly in the plane they show most: settled there without ordering the planes.
    const int most = az >= ax && az >= ay ? 0 : ax >= ay ? 1 : 2;
    const int turn = clearTurn(a, b, c, kAxes[most][0], kAxes[most][1]);
    if (turn != 0 && turn != kUnclear) return false;
    // The planes' axes in the order of the normal's parts they see (z: x and y; x: y and z; y: z and x).
    int order[3] = {0, 1, 2};
    const double part[3] = {az, ax, ay};
    std::sort(order, order + 3, [&](int i, int j) { return part[i] > part[j]; });
    for (const int i : order)
        if (turnSign(a, b, c, kAxes[i][0], kAxes[i][1]) != 0) return false;
    return true;
}

namespace {

// Whether segments a0-a1 and b0-b1, in one plane seen along axes u, v, have a point in common.
bool segmentsMeetOn(const P3& a0, const P3& a1, const P3& b0, const P3& b1, int u, int v) {
    const int d1 = turnSign(a0, a1, b0, u, v), d2 = turnSign(a0, a1, b1, u, v);
    const int d3 = turnSign(b0, b1, a0, u, v), d4 = turnSign(b0, b1, a1, u, v);
    if (d1 * d2 > 0 || d3 * d4 > 0) return false;
    if (d1 != 0 || d2 != 0 || d3 != 0 || d4 != 0) return true;
    // All four on one line: they meet where their spans overlap.
    for (const int k : {u, v}) {
        const double alo = std::min(axis(a0, k), axis(a1, k)), ahi = std::max(axis(a0, k), axis(a1, k));
        const double blo = std::min(axis(b0, k), axis(b1, k)), bhi = std::max(axis(b0, k), axis(b1, k));
        if (alo > bhi || blo > ahi) return false;
    }
    return true;
}

// Whether point q, in t's plane seen along axes u, v, lies inside t or on its border.
bool onTriangleOn(const P3& q, const MeetTriangle& t, int u, int v) {
    const int a = turnSign(t.p[0], t.p[1], q, u, v), b = turnSign(t.p[1], t.p[2], q, u, v),
              c = turnSign(t.p[2], t.p[0], q, u, v);
    return (a >= 0 && b >= 0 && c >= 0) || (a <= 0 && b <= 0 && c <= 0);
}

// Whether segment s0-s1 has a point in common with triangle t (its border included).
bool segmentMeets(const P3& s0, const P3& s1, const MeetTriangle& t) {
    const int a = orientSign(t.p[0], t.p[1], t.p[2], s0), b = orientSign(t.p[0], t.p[1], t.p[2], s1);
    if (a * b > 0) return false;
    if (a == 0 && b == 0) {
        int u = 0, v = 1;
        planeAxes(cross(sub(t.p[1], t.p[0]), sub(t.p[2], t.p[0])), u, v);
        if (onTriangleOn(s0, t, u, v) || onTriangleOn(s1, t, u, v)) return true;
        for (int k = 0; k < 3; ++k)
            if (segmentsMeetOn(s0, s1, t.p[k], t.p[(k + 1) % 3], u, v)) return true;
        return false;
    }
    const int x = orientSign(s0, s1, t.p[0], t.p[1]), y = orientSign(s0, s1, t.p[1], t.p[2]),
              z = orientSign(s0, s1, t.p[2], t.p[0]);
    return (x >= 0 && y >= 0 && z >= 0) || (x <= 0 && y <= 0 && z <= 0);
}

// Whether the line from c along e (seen along u, v) has x clearly on one side and every one of ys clearly on the
// other: a triangle with corners c, e, x then meets a triangle of the ys (and c, where the line passes through it)
// nowhere but in c. Its projection is a true triangle, the same on both sides of the line only along c to e, which
// the other's projection reaches only at c: a common point seen at c is c itself.
bool lineParts(const P3& c, const P3& e, const P3& x, const P3* const* ys, int count, int u, int v) {
    const int side = clearTurn(c, e, x, u, v);
    if (side == 0 || side == kUnclear) return false;
    for (int k = 0; k < count; ++k)
        if (clearTurn(c, e, *ys[k], u, v) != -side) return false;
    return true;
}

// Whether the pair is shown apart (or meeting only in the corners it shares) by signs the rounding cannot have
// turned, before the exact tests: walls flat to the last bit (upright over one line of the plan, or the bands of one
// wall in one plane) are common, and every exact test of them takes the slow path. Triangles sharing a corner are
// parted by a line through it along an edge of either, seen from the side the first shows most; others by an edge
// line of either so seen, or by the plane of either. False says nothing.
bool clearlyApart(const MeetTriangle& s, const MeetTriangle& t, int32_t shared, int32_t ia, int32_t ib) {
    const int su = s.u, sv = s.v, tu = t.u, tv = t.v;
    if (shared == 1) {
        const P3 &c = s.p[ia], &s1 = s.p[(ia + 1) % 3], &s2 = s.p[(ia + 2) % 3];
        const P3 &t1 = t.p[(ib + 1) % 3], &t2 = t.p[(ib + 2) % 3];
        const P3* const ts[2] = {&t1, &t2};
        const P3* const ss[2] = {&s1, &s2};
        return lineParts(c, s1, s2, ts, 2, su, sv) || lineParts(c, s2, s1, ts, 2, su, sv) ||
               lineParts(c, t1, t2, ss, 2, tu, tv) || lineParts(c, t2, t1, ss, 2, tu, tv);
    }
    const P3* const ts[3] = {&t.p[0], &t.p[1], &t.p[2]};
    const P3* const ss[3] = {&s.p[0], &s.p[1], &s.p[2]};
    for (int k = 0; k < 3; ++k) {
        if (lineParts(s.p[k], s.p[(k + 1) % 3], s.p[(k + 2) % 3], ts, 3, su, sv)) return true;
        if (lineParts(t.p[k], t.p[(k + 1) % 3], t.p[(k + 2) % 3], ss, 3, tu, tv)) return true;
    }
    return false;
}

// Whether t's corners but the one it shares with s (at place at in t, where shared is 1; every corner where it is 0)
// lie on one side of s's plane, clear of rounding: t then meets that plane only in the shared corner, if anywhere,
// and so meets s nowhere else. Neighbours on a curved band lie so; those in one plane are left to the lines below.
// Of triangles sharing no corner, one corner of t may lie in s's plane where the other two clearly lie on one side
// (bands meeting at a corner of the outline, a ring's edge running on along the other's plane): t then meets the
// plane in that corner alone, and s only if the corner lies in s, which one exact sign and the turns in s's plane
// settle (cornerInPlane: tried after the lines below, which settle most such pairs without an exact sign).
bool planeParts(const MeetTriangle& s, const MeetTriangle& t, int32_t shared, int32_t at, bool cornerInPlane) {
    int side = 0, inPlane = -1;
    for (int k = 0; k < 3; ++k) {
        if (shared == 1 && k == at) continue;
        // The sign of orient(s.p[0], s.p[1], s.p[2], t.p[k]) where the rounding cannot have turned it, with s's cross
        // product and sizes made once.
        const P3 w = sub(t.p[k], s.p[0]);
        const double value = dot(s.n, w);
        if (!(std::fabs(value) > kRoundingBound * (s.sides * (std::fabs(w.x) + std::fabs(w.y) + std::fabs(w.z))))) {
            if (!cornerInPlane || shared != 0 || inPlane >= 0) return false;
            inPlane = k;
            continue;
        }
        const int sign = signOf(value);
        if (side != 0 && sign != side) return false;
        side = sign;
    }
    if (inPlane < 0) return true;
    const P3& q = t.p[inPlane];
    const int exact = orientSign(s.p[0], s.p[1], s.p[2], q);
    if (exact != 0) return exact == side;
    return !onTriangleOn(q, s, s.u, s.v);
}

} // namespace

bool turnsClearly(const MeetTriangle& t) {
    const double ax = std::fabs(t.n.x), ay = std::fabs(t.n.y), az = std::fabs(t.n.z);
    const P3 a = sub(t.p[1], t.p[0]), b = sub(t.p[2], t.p[0]);
    // The turn in the plane of axes u, v is the normal's part across it (clearTurn's product, to the last bit).
    const int most = az >= ax && az >= ay ? 0 : ax >= ay ? 1 : 2;
    constexpr int kAxes[3][2] = {{0, 1}, {1, 2}, {2, 0}};
    const int u = kAxes[most][0], v = kAxes[most][1];
    const double value = most == 0 ? t.n.z : most == 1 ? t.n.x : t.n.y;
    return std::fabs(value) > kRoundingBound * (std::fabs(axis(a, u)) + std::fabs(axis(a, v))) *
                                  (std::fabs(axis(b, u)) + std::fabs(axis(b, v)));
}

void setPlane(MeetTriangle& t) {
    const P3 u = sub(t.p[1], t.p[0]), v = sub(t.p[2], t.p[0]);
    t.n = cross(u, v);
    t.sides = (std::fabs(u.x) + std::fabs(u.y) + std::fabs(u.z)) * (std::fabs(v.x) + std::fabs(v.y) + std::fabs(v.z));
}

namespace {

// Whether point q lies on segment a-b, all three at one height: in one line seen from above, and within its span.
bool onSegmentAtHeight(const P3& q, const P3& a, const P3& b) {
    if (turnSign(a, b, q, 0, 1) != 0) return false;
    return q.x >= std::min(a.x, b.x) && q.x <= std::max(a.x, b.x) && q.y >= std::min(a.y, b.y) &&
           q.y <= std::max(a.y, b.y);
}

} // namespace

// Triangles of bands on either side of height h (below under it, reaching it; above over it, from it) have in common
// only what they have at that height: each its corner or its edge there. The corners at h of each (places differ
// wherever the weld numbers do) settle it without looking at the triangles' planes: a corner shared is no meeting,
// two edges on one edge lie on either side of it, and otherwise a corner of one on the other's edge, or two edges
// that meet, is a meeting, as the general tests below would find it.
bool meetAtHeight(const MeetTriangle& below, const MeetTriangle& above, double h) {
    int32_t a[3], b[3], na = 0, nb = 0;
    for (int k = 0; k < 3; ++k) {
        if (below.p[k].z == h) a[na++] = k;
        if (above.p[k].z == h) b[nb++] = k;
    }
    auto sharedIn = [](const MeetTriangle& x, const int32_t* xs, int32_t nx, int32_t id) {
        for (int32_t k = 0; k < nx; ++k)
            if (x.id[xs[k]] == id) return true;
        return false;
    };
    if (na == 1 && nb == 1) return false;
    if (na == 1 || nb == 1) {
        const MeetTriangle& point = na == 1 ? below : above;
        const MeetTriangle& edge = na == 1 ? above : below;
        const int32_t at = na == 1 ? a[0] : b[0];
        const int32_t* ends = na == 1 ? b : a;
        if (sharedIn(edge, ends, 2, point.id[at])) return false;
        return onSegmentAtHeight(point.p[at], edge.p[ends[0]], edge.p[ends[1]]);
    }
    const P3 &a0 = below.p[a[0]], &a1 = below.p[a[1]], &b0 = above.p[b[0]], &b1 = above.p[b[1]];
    const bool first = sharedIn(above, b, 2, below.id[a[0]]), second = sharedIn(above, b, 2, below.id[a[1]]);
    if (first && second) return false;
    if (first || second) {
        // From the shared corner the two edges overlap only running one way along one line: the other end of one
        // then lies on the other.
        const P3& aOther = first ? a1 : a0;
        const P3& bOther = above.id[b[0]] == below.id[first ? a[0] : a[1]] ? b1 : b0;
        return onSegmentAtHeight(aOther, b0, b1) || onSegmentAtHeight(bOther, a0, a1);
    }
    return segmentsMeetOn(a0, a1, b0, b1, 0, 1);
}

bool trianglesMeet(const MeetTriangle& s, const MeetTriangle& t) {
    int32_t shared = 0, sa[3] = {0, 0, 0}, sb[3] = {0, 0, 0};
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b)
            if (s.id[a] == t.id[b]) {
                sa[shared] = a;
                sb[shared] = b;
                ++shared;
            }
    if (shared == 3) return true;
    if (s.lo[2] < s.hi[2] && t.lo[2] < t.hi[2]) {
        if (s.hi[2] == t.lo[2]) return meetAtHeight(s, t, s.hi[2]);
        if (t.hi[2] == s.lo[2]) return meetAtHeight(t, s, t.hi[2]);
    }
    if (shared == 2) {
        // On one edge they meet elsewhere only folded flat onto each other: the other corners in one plane, on one
        // side of the edge.
        const P3 &p = s.p[sa[0]], &q = s.p[sa[1]], &r = s.p[3 - sa[0] - sa[1]], &w = t.p[3 - sb[0] - sb[1]];
        // The turns first: most neighbours lie on either side of their edge, which settles it without the
        // orientation, whose exact path every pair of one flat quad takes.
        int u = 0, v = 1;
        planeAxes(cross(sub(q, p), sub(r, p)), u, v);
        const int a = turnSign(p, q, r, u, v), b = turnSign(p, q, w, u, v);
        return a != 0 && a == b && orientSign(p, q, r, w) == 0;
    }
    if (planeParts(s, t, shared, sb[0], false) || planeParts(t, s, shared, sa[0], false)) return false;
    if (clearlyApart(s, t, shared, sa[0], sb[0])) return false;
    if (shared == 0 && (planeParts(s, t, 0, 0, true) || planeParts(t, s, 0, 0, true))) return false;
    if (shared == 1) {
        const int32_t ia = sa[0], ib = sb[0];
        return segmentMeets(t.p[(ib + 1) % 3], t.p[(ib + 2) % 3], s) ||
               segmentMeets(s.p[(ia + 1) % 3], s.p[(ia + 2) % 3], t);
    }
    for (int k = 0; k < 3; ++k) {
        if (segmentMeets(s.p[k], s.p[(k + 1) % 3], t)) return true;
        if (segmentMeets(t.p[k], t.p[(k + 1) % 3], s)) return true;
    }
    return false;
}

} // namespace qx
