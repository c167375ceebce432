#include "shapes/loops/WallCrossings.h"

#include "scene/core/LargeBlockAllocator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The walls' triangles and spans, hundreds of kilobytes for a long outline, take their large blocks from the store,
// whose pages later builds find ready.
template <class T>
using List = std::vector<T, LargeBlockAllocator<T>>;

// The triangle's box is kept beside it, in its span (across x and y) and its band (the heights of its two rings): the
// sweep reads the triangles themselves only for pairs whose boxes overlap.
struct Triangle {
    // Made in place in the list.
    Triangle(const P3& a, const P3& b, const P3& c, const P3& normal, bool isMate, int32_t ofBand, int32_t place)
        : p{a, b, c}, n(normal), mate(isMate), band(ofBand), strip(place) {}
    std::array<P3, 3> p;
    P3 n; // cross(p[1] - p[0], p[2] - p[0]), as orient finds it
    bool mate = false;
    int32_t band = 0; // which pair of rings the triangle joins
    int32_t strip = 0; // its place along its band's strip (see addWalls)
};

// A triangle's place in the list with its spans across x and y, kept apart so the sweep reads little memory.
struct Span {
    double lo, hi, yLo, yHi;
    int32_t at, strip;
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

// The size of the pair's joint box (spans a and b, heights from sLo to sHi and tLo to tHi): the scale of its tests'
// margins.
double pairSize(const Span& a, double sLo, double sHi, const Span& b, double tLo, double tHi) {
    double size = 0;
    size = std::max(size, std::max(a.hi, b.hi) - std::min(a.lo, b.lo));
    size = std::max(size, std::max(a.yHi, b.yHi) - std::min(a.yLo, b.yLo));
    size = std::max(size, std::max(sHi, tHi) - std::min(sLo, tLo));
    return size;
}

// Whether two triangles not both flat at one height are shown apart without finding the corners they share: whatever
// those are, an edge passing through the other triangle has its ends on either side of that triangle's plane, each
// side as segmentThrough finds it, clear of eps. Most pairs are neighbours in the walls and end here, so the sides
// are written out for the compiler.
bool planesPart(const Triangle& s, const Triangle& t, double eps) {
#if defined(__SSE2__)
    // Both sides at once: s's corners against t's plane in the low lane, t's against s's in the high one, each side
    // summed in the order written below, to the last bit.
    const __m128d ox = _mm_set_pd(s.p[0].x, t.p[0].x), oy = _mm_set_pd(s.p[0].y, t.p[0].y),
                  oz = _mm_set_pd(s.p[0].z, t.p[0].z);
    const __m128d nx = _mm_set_pd(s.n.x, t.n.x), ny = _mm_set_pd(s.n.y, t.n.y), nz = _mm_set_pd(s.n.z, t.n.z);
    const __m128d above = _mm_set1_pd(eps), below = _mm_set1_pd(-eps);
    __m128d over = _mm_setzero_pd(), under = _mm_setzero_pd();
    for (int k = 0; k < 3; ++k) {
        const P3 &a = s.p[k], &b = t.p[k];
        const __m128d d = _mm_add_pd(_mm_add_pd(_mm_mul_pd(nx, _mm_sub_pd(_mm_set_pd(b.x, a.x), ox)),
                                                _mm_mul_pd(ny, _mm_sub_pd(_mm_set_pd(b.y, a.y), oy))),
                                     _mm_mul_pd(nz, _mm_sub_pd(_mm_set_pd(b.z, a.z), oz)));
        over = _mm_or_pd(over, _mm_cmpgt_pd(d, above));
        under = _mm_or_pd(under, _mm_cmplt_pd(d, below));
    }
    return _mm_movemask_pd(_mm_and_pd(over, under)) == 0;
#else
    auto straddle = [eps](const Triangle& of, const Triangle& plane) {
        const P3 &o = plane.p[0], &n = plane.n;
        const P3 &a = of.p[0], &b = of.p[1], &c = of.p[2];
        const double da = n.x * (a.x - o.x) + n.y * (a.y - o.y) + n.z * (a.z - o.z);
        const double db = n.x * (b.x - o.x) + n.y * (b.y - o.y) + n.z * (b.z - o.z);
        const double dc = n.x * (c.x - o.x) + n.y * (c.y - o.y) + n.z * (c.z - o.z);
        return (da > eps || db > eps || dc > eps) && (da < -eps || db < -eps || dc < -eps);
    };
    return !straddle(s, t) && !straddle(t, s);
#endif
}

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

// The walls through m rings of n points from first on, two triangles per ring edge and band, as the sweep fans them.
// Along a band the triangles run as a strip, each sharing an edge (two ring points) with the one before and after it:
// edge i's second triangle at place 2i, its first at 2i + 1, the last place next to place 0. A triangle with two
// corners in one place, or whose corners lie on one line as its cross product finds them, is left out. The list has
// room for the triangles (the walls' count is known before they are made).
void addWalls(List<Triangle>& tris, const Array<Point2>& rings, int64_t first, const Array<double>& heights, int32_t n,
              bool mate) {
    const int32_t m = heights.count();
    for (int32_t j = 1; j < m; ++j) {
        const Point2* ring = rings.data() + (first + static_cast<int64_t>(j) * n);
        const Point2* before = ring - n;
        const double h = heights[j], hBefore = heights[j - 1];
        // Corners on rings at two heights are never one (same compares the heights too, to the same answer).
        const bool level = h == hBefore;
        // Each corner is read once: the quad's next corners are the following quad's first ones.
        P3 c0{ring[0].x, ring[0].y, h}, p0{before[0].x, before[0].y, hBefore};
        for (int32_t i = 0; i < n; ++i) {
            const int32_t i1 = i + 1 == n ? 0 : i + 1;
            // The band's quad (this ring's i and i + 1, the ring before's i + 1 and i), fanned from its first corner:
            // both triangles have the edge from c0 to p1.
            const P3 c1{ring[i1].x, ring[i1].y, h}, p1{before[i1].x, before[i1].y, hBefore};
            if (!(level && same(c0, p1))) {
                const P3 diagonal = sub(p1, c0);
                if (!same(c0, c1) && !(level && same(c1, p1))) {
                    const P3 normal = cross(sub(c1, c0), diagonal);
                    if (dot(normal, normal) != 0) tris.emplace_back(c0, c1, p1, normal, mate, j - 1, 2 * i + 1);
                }
                if (!same(p1, p0) && !(level && same(p0, c0))) {
                    const P3 normal = cross(diagonal, sub(p0, c0));
                    if (dot(normal, normal) != 0) tris.emplace_back(c0, p1, p0, normal, mate, j - 1, 2 * i);
                }
            }
            c0 = c1;
            p0 = p1;
        }
    }
}

// One band's own or mates' spans, in x order: a run of the one list that holds every band's, band by band.
struct SpanRun {
    const Span* first = nullptr;
    size_t count = 0;
    size_t size() const { return count; }
    bool empty() const { return count == 0; }
    const Span& operator[](size_t i) const { return first[i]; }
    const Span* begin() const { return first; }
    const Span* end() const { return first + count; }
};

// Every pair of triangles whose boxes overlap (touching counts) is tested once, as a single sweep along x over all of
// them would. The walls are upright bands, so most triangles overlapping one in x and y lie in other bands, above or
// below it: the sweep runs only between bands whose heights overlap, and never between two mates' triangles, which
// are not counted. n is the number of points of the rings the own triangles join.
int64_t countPairs(const List<Triangle>& tris, const Array<double>& heights, int32_t n, int64_t limit) {
    const int32_t bands = heights.count() - 1;
    // The spans of band j's own triangles, then of its mates', each run sorted along x on its own: run 2j and 2j + 1
    // of one list, placed by counting first, instead of a list of their own for each (thousands of small blocks).
    const auto runs = 2 * static_cast<size_t>(bands);
    auto runOf = [](const Triangle& t) { return 2 * static_cast<size_t>(t.band) + (t.mate ? 1 : 0); };
    // Each run ends in a span that starts at no number, where every sweep along the run stops.
    List<size_t> runStart(runs + 1, 0);
    for (const Triangle& t : tris) ++runStart[runOf(t) + 1];
    for (size_t r = 0; r < runs; ++r) runStart[r + 1] += runStart[r] + 1;
    List<Span> spans(tris.size() + runs);
    List<size_t> fill(runStart.begin(), runStart.end() - 1);
    // Every triangle of a band has a corner on each of its two rings, so all share the band's height span: its
    // lowest and highest corner as taken in the order addWalls gives them (this ring's corner first).
    List<double> zLo(static_cast<size_t>(bands), 0), zHi(static_cast<size_t>(bands), 0);
    for (int32_t j = 0; j < bands; ++j) {
        const double h = heights[j + 1], before = heights[j];
        zLo[static_cast<size_t>(j)] = std::min(std::min(h, h), before);
        zHi[static_cast<size_t>(j)] = std::max(std::max(h, h), before);
    }
    // Whether some triangle is so small that its tests' margins could fall among numbers too small to hold them.
    bool tiny = false;
    for (size_t a = 0; a < tris.size(); ++a) {
        const Triangle& t = tris[a];
        const P3 &p0 = t.p[0], &p1 = t.p[1], &p2 = t.p[2];
        const Span span{std::min(std::min(p0.x, p1.x), p2.x), std::max(std::max(p0.x, p1.x), p2.x),
                        std::min(std::min(p0.y, p1.y), p2.y), std::max(std::max(p0.y, p1.y), p2.y),
                        static_cast<int32_t>(a), t.strip};
        spans[fill[runOf(t)]++] = span;
        const auto b = static_cast<size_t>(t.band);
        tiny = tiny || !(std::max({span.hi - span.lo, span.yHi - span.yLo, zHi[b] - zLo[b]}) > 1e-60);
    }
    for (size_t r = 0; r < runs; ++r) {
        spans[runStart[r + 1] - 1] = Span{NAN, NAN, NAN, NAN, -1, -1};
        std::sort(spans.begin() + static_cast<ptrdiff_t>(runStart[r]),
                  spans.begin() + static_cast<ptrdiff_t>(runStart[r + 1] - 1),
                  [](const Span& a, const Span& b) { return a.lo < b.lo; });
    }
    auto run = [&](size_t r) { return SpanRun{spans.data() + runStart[r], runStart[r + 1] - runStart[r] - 1}; };
    int64_t pairs = 0;
    // Every triangle of a band spans the band's heights, so the bands in hand tell whether two triangles overlap in
    // height, which is settled before they are swept, and whether both lie flat at one height.
    bool flatBands = false;
    // Whether the count has reached limit, for a pair whose spans overlap, of bands ub and vb (those of the runs in
    // hand, read from no triangle). The triangle starting first along x goes first.
    auto test = [&](const Span& p, const Span& q, size_t ub, size_t vb) {
        const Triangle &u = tris[static_cast<size_t>(p.at)], &v = tris[static_cast<size_t>(q.at)];
        const double size = pairSize(p, zLo[ub], zHi[ub], q, zLo[vb], zHi[vb]);
        if (!flatBands && planesPart(u, v, 1e-9 * size * size * size)) return false;
        const bool pFirst = p.lo < q.lo || (p.lo == q.lo && p.at < q.at);
        return (pFirst ? trianglesCross(u, v, size, flatBands)
                       : trianglesCross(v, u, pairSize(q, zLo[vb], zHi[vb], p, zLo[ub], zHi[ub]), flatBands)) &&
               ++pairs >= limit;
    };
    // The places in run R, from `from` on, of the spans starting no later than s ends whose spans across y meet s's,
    // in turn: written to near without a branch on the y test, whose answers (about a third pass) no prediction
    // follows. A run's count bounds them, and the span closing it ends them.
    size_t longest = 0;
    for (size_t r = 0; r < runs; ++r) longest = std::max(longest, run(r).size());
    List<uint32_t> near(std::max<size_t>(longest, 1));
    auto gather = [&](const Span& s, const SpanRun& R, size_t from) {
        uint32_t* const out = near.data();
        size_t count = 0;
        for (size_t k = from; R[k].lo <= s.hi; ++k) {
            out[count] = static_cast<uint32_t>(k);
            count += static_cast<size_t>(!(s.yLo > R[k].yHi)) & static_cast<size_t>(!(R[k].yLo > s.yHi));
        }
        return count;
    };
    // Run A of band ja with itself. Neighbours along the band's strip share two corners, and triangles that share two
    // corners, not both flat at one height, never cross (as trianglesCross finds them): they are passed over without
    // being read, which spares most of the band's tests.
    const int32_t wrap = 2 * n - 1;
    auto within = [&](const SpanRun& A, size_t ja) {
        for (size_t a = 0; a < A.size(); ++a) {
            const size_t count = gather(A[a], A, a + 1);
            const int32_t place = A[a].strip;
            for (size_t i = 0; i < count; ++i) {
                const Span& b = A[near[i]];
                const int32_t step = place > b.strip ? place - b.strip : b.strip - place;
                if (!flatBands && (step == 1 || step == wrap)) continue;
                if (test(A[a], b, ja, ja)) return true;
            }
        }
        return false;
    };
    // Run A of band ja with run B of band jb. Each overlapping pair once: from A's side where B's triangle starts no
    // earlier, from B's where it starts earlier.
    auto between = [&](const SpanRun& A, size_t ja, const SpanRun& B, size_t jb) {
        size_t first = 0;
        for (const Span& a : A) {
            while (first < B.size() && B[first].lo < a.lo) ++first;
            const size_t count = gather(a, B, first);
            for (size_t i = 0; i < count; ++i)
                if (test(a, B[near[i]], ja, jb)) return true;
        }
        first = 0;
        for (const Span& b : B) {
            while (first < A.size() && A[first].lo <= b.lo) ++first;
            const size_t count = gather(b, A, first);
            for (size_t i = 0; i < count; ++i)
                if (test(A[near[i]], b, ja, jb)) return true;
        }
        return false;
    };
    for (size_t j = 0; j < static_cast<size_t>(bands); ++j) {
        const SpanRun ownJ = run(2 * j), mateJ = run(2 * j + 1);
        if (ownJ.empty() && mateJ.empty()) continue;
        flatBands = zLo[j] == zHi[j];
        if (within(ownJ, j) || between(ownJ, j, mateJ, j)) return pairs;
        for (size_t k = j + 1; k < static_cast<size_t>(bands); ++k) {
            const SpanRun ownK = run(2 * k), mateK = run(2 * k + 1);
            if ((ownK.empty() && mateK.empty()) || zLo[j] > zHi[k] || zLo[k] > zHi[j]) continue;
            // Bands whose heights meet at one height only, not both flat there (the rings above and below a ring in
            // turn), meet only in that height's plane, where each sloping triangle has only an edge or a corner, on its
            // border: no edge of one passes through the other's inside, and no edge of a flat one's plane passes
            // through it from side to side. Tiny walls are counted anyway, where the rounding of the tests might
            // grow past their margins.
            if ((zHi[j] == zLo[k] || zHi[k] == zLo[j]) && !(zLo[j] == zHi[j] && zLo[k] == zHi[k]) && !tiny) continue;
            flatBands = zLo[j] == zHi[j] && zLo[k] == zHi[k] && zLo[j] == zLo[k];
            if (between(ownJ, j, ownK, k) || between(ownJ, j, mateK, k) || between(mateJ, j, ownK, k)) return pairs;
        }
    }
    return pairs;
}

} // namespace

namespace {

// Whether the path a, b, c turns straight back at b, both steps longer than apart.
bool turnsBack(const Point2& a, const Point2& b, const Point2& c, double apart) {
    const Point2 d1 = b - a, d2 = c - b;
    // Most paths run on: settled before the lengths are taken.
    const double along = d1.x * d2.x + d1.y * d2.y;
    if (!(along < 0)) return false;
    const double l1 = d1.length(), l2 = d2.length();
    if (!(l1 > apart && l2 > apart)) return false;
    const double across = d1.x * d2.y - d1.y * d2.x;
    return std::fabs(across) <= 1e-6 * l1 * l2;
}

} // namespace

bool ringsFoldBack(const Array<Point2>& rings, const Array<double>& heights, int32_t n) {
    const int32_t m = heights.count();
    if (n < 3 || m < 2 || rings.count() < static_cast<int64_t>(n) * m) return false;
    // The places of the points kept, and of those where the path turns back, in turn: no more than n of either.
    std::vector<int32_t> keptPlaces(static_cast<size_t>(n)), turnPlaces(static_cast<size_t>(n));
    int32_t* const kept = keptPlaces.data();
    int32_t* const turns = turnPlaces.data();
    for (int32_t j = 0; j < m; ++j) {
        const Point2* ring = rings.data() + static_cast<int64_t>(j) * n;
        // The largest of the sizes, whatever their order: a part that is not a number is passed over either way.
        double xSize = 0, ySize = 0;
#if defined(__SSE2__)
        // Both sizes in one pair of lanes, each lane's maximum taken as std::max takes it (the size so far kept
        // unless the new one is greater).
        const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffff));
        __m128d sizes = _mm_setzero_pd();
        for (int32_t i = 0; i < n; ++i) sizes = _mm_max_pd(_mm_and_pd(_mm_loadu_pd(&ring[i].x), magnitude), sizes);
        xSize = _mm_cvtsd_f64(sizes);
        ySize = _mm_cvtsd_f64(_mm_unpackhi_pd(sizes, sizes));
#else
        for (int32_t i = 0; i < n; ++i) {
            xSize = std::max(xSize, std::fabs(ring[i].x));
            ySize = std::max(ySize, std::fabs(ring[i].y));
        }
#endif
        const double size = std::max(xSize, ySize);
        const double apart = 1e-7 * size;
        // Points more than twice apart by their squared distance are apart by their distance: the root is taken only
        // near the bound (and where its square could underflow).
        const double clearly = apart > 1e-150 ? 4 * apart * apart : HUGE_VAL;
        // The step to each point kept is the path's next step: where it runs back against the step before (most paths
        // run on), the place of the point between them is noted for turnsBack.
        kept[0] = 0;
        int32_t k = 1, turnCount = 0;
#if defined(__SSE2__)
        // Each step's x and y in one pair of lanes; its squared length and the products with the step before summed
        // x first, as Point2 sums them.
        auto sum = [](__m128d v) { return _mm_cvtsd_f64(v) + _mm_cvtsd_f64(_mm_unpackhi_pd(v, v)); };
        __m128d last = _mm_loadu_pd(&ring[0].x), step = _mm_setzero_pd();
        for (int32_t i = 1; i < n; ++i) {
            const __m128d at = _mm_loadu_pd(&ring[i].x), d = _mm_sub_pd(at, last);
            const double lengthSquared = sum(_mm_mul_pd(d, d));
            if (!(lengthSquared > clearly || (lengthSquared > 0 ? std::sqrt(lengthSquared) : 0.0) > apart)) continue;
            if (k > 1 && sum(_mm_mul_pd(step, d)) < 0) turns[turnCount++] = k - 1;
            kept[k++] = i;
            last = at;
            step = d;
        }
#else
        Point2 last = ring[0], step(0, 0);
        for (int32_t i = 1; i < n; ++i) {
            const Point2 d = ring[i] - last;
            if (!(d.lengthSquared() > clearly || d.length() > apart)) continue;
            if (k > 1 && step.x * d.x + step.y * d.y < 0) turns[turnCount++] = k - 1;
            kept[k++] = i;
            last = ring[i];
            step = d;
        }
#endif
        while (k > 1 && (ring[kept[0]] - ring[kept[k - 1]]).length() <= apart) --k;
        if (k < 3) continue;
        // The turns at the last two kept points run past the end to the first ones; a turn noted at a point whose
        // next was passed over at the end is not one.
        while (turnCount > 0 && turns[turnCount - 1] > k - 2) --turnCount;
        for (const int32_t at : {k - 1, 0}) {
            const int32_t a = kept[at == 0 ? k - 1 : at - 1], b = kept[at], c = kept[at + 1 == k ? 0 : at + 1];
            const Point2 d1 = ring[b] - ring[a], d2 = ring[c] - ring[b];
            if (d1.x * d2.x + d1.y * d2.y < 0) turns[turnCount++] = at;
        }
        for (int32_t t = 0; t < turnCount; ++t) {
            const int32_t at = turns[t];
            const int32_t a = kept[at == 0 ? k - 1 : at - 1], b = kept[at], c = kept[at + 1 == k ? 0 : at + 1];
            if (!turnsBack(ring[a], ring[b], ring[c], apart)) continue;
            // Only where the ring beside it, at another height, turns back at the same points do the walls between
            // them fold onto each other; a fold in one ring alone lies where its neighbours' walls pass round it, and
            // a band between rings of one height is left out of the solid.
            for (const int32_t r : {j - 1, j + 1}) {
                if (r < 0 || r >= m || heights[r] == heights[j]) continue;
                const Point2* next = rings.data() + static_cast<int64_t>(r) * n;
                if (turnsBack(next[a], next[b], next[c], apart)) return true;
            }
        }
    }
    return false;
}

int64_t crossingWallPairs(const Array<Point2>& rings, const Array<double>& heights, int32_t n, int64_t limit) {
    const int32_t m = heights.count();
    if (n < 3 || m < 2 || rings.count() < static_cast<int64_t>(n) * m) return 0;
    List<Triangle> tris;
    tris.reserve(static_cast<size_t>(2 * n) * static_cast<size_t>(m - 1));
    addWalls(tris, rings, 0, heights, n, false);
    return countPairs(tris, heights, n, limit);
}

int64_t crossingWallPairs(const Array<Point2>& rings, const Array<double>& heights, int32_t n, int64_t limit,
                          const Array<Point2>& mateRings, const Array<int32_t>& mateCounts) {
    const int32_t m = heights.count();
    if (n < 3 || m < 2 || rings.count() < static_cast<int64_t>(n) * m) return 0;
    List<Triangle> tris;
    size_t walls = static_cast<size_t>(n);
    int64_t first = 0;
    for (const int32_t k : mateCounts) {
        if (k >= 3 && first + static_cast<int64_t>(k) * m <= mateRings.count()) walls += static_cast<size_t>(k);
        first += static_cast<int64_t>(k) * m;
    }
    tris.reserve(2 * walls * static_cast<size_t>(m - 1));
    addWalls(tris, rings, 0, heights, n, false);
    first = 0;
    for (const int32_t k : mateCounts) {
        if (k >= 3 && first + static_cast<int64_t>(k) * m <= mateRings.count())
            addWalls(tris, mateRings, first, heights, k, true);
        first += static_cast<int64_t>(k) * m;
    }
    return countPairs(tris, heights, n, limit);
}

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

namespace qx {

namespace {

// A wall triangle of the margin-free count: its corners' weld numbers and places, its box.
struct MeetTriangle {
    int32_t id[3];
    P3 p[3];
    double lo[3], hi[3];
    bool mate;
    int32_t band;
    bool flatCorner = false; // a corner of some triangle whose corners lie on one line
    int8_t u = 0, v = 1;     // the axes of the plane it shows most (planeAxes)
};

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

double axis(const P3& p, int k) {
    return k == 0 ? p.x : k == 1 ? p.y : p.z;
}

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

// Whether a, b, c lie on one line, exact: every turn is none. An upright wall triangle is a line seen from above, to
// the last bit, which only the exact path settles: the plane it shows most of is looked at first, where its turn is
// clear of rounding and settles the answer at once.
bool collinear(const P3& a, const P3& b, const P3& c) {
    const P3 n = cross(sub(b, a), sub(c, a));
    const double ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    // The planes' axes in the order of the normal's parts they see (z: x and y; x: y and z; y: z and x).
    int order[3] = {0, 1, 2};
    const double part[3] = {az, ax, ay};
    std::sort(order, order + 3, [&](int i, int j) { return part[i] > part[j]; });
    constexpr int kAxes[3][2] = {{0, 1}, {1, 2}, {2, 0}};
    for (const int i : order)
        if (turnSign(a, b, c, kAxes[i][0], kAxes[i][1]) != 0) return false;
    return true;
}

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

// Whether point q lies on segment a-b, all three at one height: in one line seen from above, and within its span.
bool onSegmentAtHeight(const P3& q, const P3& a, const P3& b) {
    if (turnSign(a, b, q, 0, 1) != 0) return false;
    return q.x >= std::min(a.x, b.x) && q.x <= std::max(a.x, b.x) && q.y >= std::min(a.y, b.y) &&
           q.y <= std::max(a.y, b.y);
}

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
    if (clearlyApart(s, t, shared, sa[0], sb[0])) return false;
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

} // namespace

int64_t meetingWallPairs(const Array<Point2>& rings, const Array<double>& heights, int32_t n, int64_t limit,
                         const Array<Point2>& mateRings, const Array<int32_t>& mateCounts, double weld) {
    const int32_t m = heights.count();
    if (n < 3 || m < 2 || rings.count() < static_cast<int64_t>(n) * m || !(weld > 0)) return 0;
    // Places the weld's grid cannot number (not finite, or too far out for its cells) leave the count to the margin
    // one.
    const double farthest = weld * 1e15;
    auto numbered = [&](const Array<Point2>& from, int64_t count) {
        for (int64_t k = 0; k < count; ++k) {
            const Point2& p = from[static_cast<int32_t>(k)];
            if (!(std::fabs(p.x) < farthest && std::fabs(p.y) < farthest)) return false;
        }
        return true;
    };
    int64_t mates = 0;
    for (const int32_t k : mateCounts) mates += static_cast<int64_t>(k) * m;
    if (!numbered(rings, static_cast<int64_t>(n) * m) ||
        !numbered(mateRings, std::min<int64_t>(mates, mateRings.count())))
        return 0;
    for (const double h : heights)
        if (!(std::fabs(h) < farthest)) return 0;
    // Corners within weld of one met before on every axis take its number and place, found in a grid of weld-sized
    // cells and their neighbours.
    // The lists, hundreds of kilobytes for a long outline, take their large blocks from the store, whose pages later
    // counts find ready. Each key's places are a chain in the order they came (first and last of the chain in the key's
    // slot of an open table, the next of each place beside it), so a corner takes the first place near it in the same
    // order as a list per key would give, without a block per key.
    List<P3> places;
    List<int32_t> nextInCell;
    const int64_t corners = static_cast<int64_t>(n) * m + mates;
    size_t slots = 16;
    while (static_cast<int64_t>(slots) < 2 * corners) slots *= 2;
    struct Slot {
        int64_t key = 0;
        int32_t first = -1, last = -1;
    };
    List<Slot> table(slots);
    places.reserve(static_cast<size_t>(corners));
    nextInCell.reserve(static_cast<size_t>(corners));
    auto cellKey = [](int64_t x, int64_t y, int64_t z) {
        return (x * 73856093LL) ^ (y * 19349663LL) ^ (z * 83492791LL);
    };
    auto slotOf = [&](int64_t key) -> Slot& {
        size_t at = static_cast<size_t>(static_cast<uint64_t>(key) * 0x9E3779B97F4A7C15ull >> 20) & (slots - 1);
        while (table[at].first >= 0 && table[at].key != key) at = (at + 1) & (slots - 1);
        return table[at];
    };
    auto weldOf = [&](const Point2& p, double h) {
        const auto cx = static_cast<int64_t>(std::floor(p.x / weld)), cy = static_cast<int64_t>(std::floor(p.y / weld)),
                   cz = static_cast<int64_t>(std::floor(h / weld));
        for (int64_t dx = -1; dx <= 1; ++dx)
            for (int64_t dy = -1; dy <= 1; ++dy)
                for (int64_t dz = -1; dz <= 1; ++dz) {
                    for (int32_t w = slotOf(cellKey(cx + dx, cy + dy, cz + dz)).first; w >= 0;
                         w = nextInCell[static_cast<size_t>(w)]) {
                        const P3& q = places[static_cast<size_t>(w)];
                        if (std::fabs(q.x - p.x) <= weld && std::fabs(q.y - p.y) <= weld && std::fabs(q.z - h) <= weld)
                            return w;
                    }
                }
        const auto w = static_cast<int32_t>(places.size());
        places.push_back({p.x, p.y, h});
        nextInCell.push_back(-1);
        Slot& slot = slotOf(cellKey(cx, cy, cz));
        if (slot.first < 0) {
            slot.key = cellKey(cx, cy, cz);
            slot.first = w;
        } else {
            nextInCell[static_cast<size_t>(slot.last)] = w;
        }
        slot.last = w;
        return w;
    };
    List<MeetTriangle> tris;
    struct Edge {
        int32_t a, b;
        bool mate;
    };
    List<Edge> edges;
    List<int32_t> ids;
    List<char> onFlat;
    auto addLoop = [&](const Array<Point2>& from, int64_t first, int32_t k, bool mate) {
        ids.resize(static_cast<size_t>(k) * static_cast<size_t>(m));
        for (int32_t j = 0; j < m; ++j)
            for (int32_t i = 0; i < k; ++i)
                ids[static_cast<size_t>(j) * k + i] =
                    weldOf(from[static_cast<int32_t>(first + static_cast<int64_t>(j) * k + i)], heights[j]);
        int32_t band = 0;
        auto tri = [&](int32_t a, int32_t b, int32_t c) {
            if (a == b || b == c || a == c) return;
            MeetTriangle t{
                {a, b, c},
                {places[static_cast<size_t>(a)], places[static_cast<size_t>(b)], places[static_cast<size_t>(c)]},
                {},
                {},
                mate,
                band};
            for (int q = 0; q < 3; ++q) {
                const int32_t e0 = t.id[q], e1 = t.id[(q + 1) % 3];
                edges.push_back({std::min(e0, e1), std::max(e0, e1), mate});
            }
            if (collinear(t.p[0], t.p[1], t.p[2])) {
                onFlat.resize(places.size(), 0);
                for (const int32_t w : t.id) onFlat[static_cast<size_t>(w)] = 1;
                return;
            }
            for (int q = 0; q < 3; ++q) {
                t.lo[q] = std::min({axis(t.p[0], q), axis(t.p[1], q), axis(t.p[2], q)});
                t.hi[q] = std::max({axis(t.p[0], q), axis(t.p[1], q), axis(t.p[2], q)});
            }
            int u = 0, v = 1;
            planeAxes(cross(sub(t.p[1], t.p[0]), sub(t.p[2], t.p[0])), u, v);
            t.u = static_cast<int8_t>(u);
            t.v = static_cast<int8_t>(v);
            tris.push_back(t);
        };
        for (int32_t j = 1; j < m; ++j)
            for (int32_t i = 0; i < k; ++i) {
                const int32_t i1 = i + 1 == k ? 0 : i + 1;
                const auto at = [&](int32_t r, int32_t q) { return ids[static_cast<size_t>(r) * k + q]; };
                band = j - 1;
                // The band's quad fanned from this ring's corner, as the sweep writes it.
                tri(at(j, i), at(j, i1), at(j - 1, i1));
                tri(at(j, i), at(j - 1, i1), at(j - 1, i));
            }
    };
    addLoop(rings, 0, n, false);
    int64_t first = 0;
    for (const int32_t k : mateCounts) {
        if (k >= 3 && first + static_cast<int64_t>(k) * m <= mateRings.count()) addLoop(mateRings, first, k, true);
        first += static_cast<int64_t>(k) * m;
    }
    onFlat.resize(places.size(), 0);
    for (MeetTriangle& t : tris)
        for (const int32_t w : t.id) t.flatCorner = t.flatCorner || onFlat[static_cast<size_t>(w)] != 0;
    // An edge of more than two triangles, one of them this loop's, is where its walls pinch onto walls of another part
    // of the ring (or of a mate) and the surface stops being a surface: counted as a pair.
    // The edges by their lower corner, counted into place (corners are numbered densely), then each corner's few
    // by the upper one: the groups of one edge are the same as a sort of the whole list would make them.
    {
        List<int32_t> startOf(places.size() + 1, 0);
        for (const Edge& e : edges) ++startOf[static_cast<size_t>(e.a) + 1];
        for (size_t k = 1; k < startOf.size(); ++k) startOf[k] += startOf[k - 1];
        List<Edge> placed(edges.size());
        List<int32_t> fill(startOf.begin(), startOf.end() - 1);
        for (const Edge& e : edges) placed[static_cast<size_t>(fill[static_cast<size_t>(e.a)]++)] = e;
        for (size_t k = 0; k + 1 < startOf.size(); ++k)
            std::sort(placed.begin() + startOf[k], placed.begin() + startOf[k + 1],
                      [](const Edge& x, const Edge& y) { return x.b < y.b; });
        edges.swap(placed);
    }
    int64_t pairs = 0;
    for (size_t e = 0; e < edges.size();) {
        size_t f = e;
        bool own = false;
        for (; f < edges.size() && edges[f].a == edges[e].a && edges[f].b == edges[e].b; ++f)
            own = own || !edges[f].mate;
        if (f - e > 2 && own && ++pairs >= limit) return pairs;
        e = f;
    }
    // Band by band in x order; only bands whose heights overlap are swept against each other.
    std::sort(tris.begin(), tris.end(), [](const MeetTriangle& a, const MeetTriangle& b) {
        return a.band < b.band || (a.band == b.band && a.lo[0] < b.lo[0]);
    });
    std::vector<size_t> start(static_cast<size_t>(m), 0);
    for (const MeetTriangle& t : tris) ++start[static_cast<size_t>(t.band) + 1];
    for (size_t j = 1; j < start.size(); ++j) start[j] += start[j - 1];
    auto test = [&](const MeetTriangle& s, const MeetTriangle& t) {
        if ((s.mate && t.mate) || s.lo[1] > t.hi[1] || t.lo[1] > s.hi[1] || s.lo[2] > t.hi[2] || t.lo[2] > s.hi[2])
            return false;
        if (s.flatCorner || t.flatCorner) return false;
        return trianglesMeet(s, t) && ++pairs >= limit;
    };
    for (int32_t j = 0; j + 1 < m; ++j) {
        const size_t a0 = start[static_cast<size_t>(j)], a1 = start[static_cast<size_t>(j) + 1];
        if (a0 == a1) continue;
        const double zLo = std::min(heights[j], heights[j + 1]), zHi = std::max(heights[j], heights[j + 1]);
        for (int32_t k = j; k + 1 < m; ++k) {
            const size_t b0 = start[static_cast<size_t>(k)], b1 = start[static_cast<size_t>(k) + 1];
            if (b0 == b1 || std::min(heights[k], heights[k + 1]) > zHi || std::max(heights[k], heights[k + 1]) < zLo)
                continue;
            if (k == j) {
                for (size_t a = a0; a < a1; ++a)
                    for (size_t b = a + 1; b < a1 && tris[b].lo[0] <= tris[a].hi[0]; ++b)
                        if (test(tris[a], tris[b])) return pairs;
                continue;
            }
            // Each overlapping pair once: from band j's side where k's starts no earlier, from k's where it starts
            // earlier.
            size_t first = b0;
            for (size_t a = a0; a < a1; ++a) {
                while (first < b1 && tris[first].lo[0] < tris[a].lo[0]) ++first;
                for (size_t b = first; b < b1 && tris[b].lo[0] <= tris[a].hi[0]; ++b)
                    if (test(tris[a], tris[b])) return pairs;
            }
            first = a0;
            for (size_t b = b0; b < b1; ++b) {
                while (first < a1 && tris[first].lo[0] <= tris[b].lo[0]) ++first;
                for (size_t a = first; a < a1 && tris[a].lo[0] <= tris[b].hi[0]; ++a)
                    if (test(tris[a], tris[b])) return pairs;
            }
        }
    }
    return pairs;
}

} // namespace qx
