// The wall triangles the checks of WallCrossings.h build from a run of rings, and the tests between two of them that
// the checks' files share: the crossing count's margin tests between planes (WallPlaneTests.cpp) and its sweep
// (WallCrossings.cpp), the meeting count's exact tests (WallExactTests.cpp) and its sweep (WallMeetings.cpp). Internal
// to those files.
//
//   List<Triangle> tris;
//   addWalls(tris, rings, 0, heights, n, false);           // two triangles per ring edge and band
//   int64_t pairs = countPairs(tris, heights, n, limit);   // the pairs that cross, up to limit
#pragma once

#include "scene/core/Array.h"
#include "scene/core/LargeBlockAllocator.h"
#include "scene/math/Point2.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qx {

struct P3 {
    double x, y, z;
};

inline P3 sub(const P3& a, const P3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline P3 cross(const P3& a, const P3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double dot(const P3& a, const P3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline bool same(const P3& a, const P3& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// The signed volume of the tetrahedron, six times over.
inline double orient(const P3& a, const P3& b, const P3& c, const P3& d) {
    return dot(cross(sub(b, a), sub(c, a)), sub(d, a));
}

class RingTurns;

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
    int32_t band = 0;  // which pair of rings the triangle joins
    int32_t strip = 0; // its place along its band's strip (see addWalls)
};

// The walls of one quad of a band (band, between this ring and the ring before): this ring's points i and i + 1 (c0,
// c1) and the ring before's (p0, p1), at heights where level says whether both lie at one. Fanned from c0, both
// triangles have the edge from c0 to p1; one with two corners in one place, or whose cross product finds its corners
// on one line, is left out. Every list of walls is made through this, so that a quad made on its own has the
// triangles of its band's to the last bit.
inline void addQuadWalls(List<Triangle>& tris, const P3& c0, const P3& c1, const P3& p0, const P3& p1, bool level,
                         bool mate, int32_t band, int32_t i) {
    if (level && same(c0, p1)) return;
    const P3 diagonal = sub(p1, c0);
    if (!same(c0, c1) && !(level && same(c1, p1))) {
        const P3 normal = cross(sub(c1, c0), diagonal);
        if (dot(normal, normal) != 0) tris.emplace_back(c0, c1, p1, normal, mate, band, 2 * i + 1);
    }
    if (!same(p1, p0) && !(level && same(p0, c0))) {
        const P3 normal = cross(diagonal, sub(p0, c0));
        if (dot(normal, normal) != 0) tris.emplace_back(c0, p1, p0, normal, mate, band, 2 * i);
    }
}

// A triangle's place in the list with its spans across x and y, kept apart so the sweep reads little memory.
struct Span {
    double lo, hi, yLo, yHi;
    int32_t at, strip;
};

// A wall triangle of the margin-free count: its corners' weld numbers and places, its box.
struct MeetTriangle {
    int32_t id[3];
    P3 p[3];
    double lo[3], hi[3];
    bool mate;
    int32_t band;
    int32_t wall = 0;        // its number among the walls, made or not (two a ring edge and band, loop after loop)
    bool flatCorner = false; // a corner of some triangle whose corners lie on one line
    int8_t u = 0, v = 1;     // the axes of the plane it shows most (planeAxes)
    P3 n{0, 0, 0};           // cross(p[1] - p[0], p[2] - p[0]), as orient finds it
    double sides = 0;        // the sizes of p[1] - p[0] and p[2] - p[0] (sums of their parts), multiplied
};

inline double axis(const P3& p, int k) {
    return k == 0 ? p.x : k == 1 ? p.y : p.z;
}

// The margin tests every pair takes first, here so that the sweeps that call them for most pairs of walls make them
// inline; the full test (WallPlaneTests.cpp) only for the few they leave.

// The size of the pair's joint box (spans a and b, heights from sLo to sHi and tLo to tHi): the scale of its tests'
// margins.
inline double pairSize(const Span& a, double sLo, double sHi, const Span& b, double tLo, double tHi) {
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
inline bool planesPart(const Triangle& s, const Triangle& t, double eps) {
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

bool trianglesCross(const Triangle& s, const Triangle& t, double size, bool flat);

// Whether triangles u and v of spans p and q (of bands from zpLo to zpHi and zqLo to zqHi, whose spans overlap) cross,
// as the count tests each pair: the triangle starting first along x goes first, of two starting together the one
// earlier in the walls' list (the spans' places). flat: both bands lie flat at one height.
// shownApart: asked where the planes' test leaves the pair open, whether something else shows it apart (the pair is
// then not tested further).
template <typename ShownApart>
inline bool pairCrosses(const Triangle& u, const Span& p, double zpLo, double zpHi, const Triangle& v, const Span& q,
                        double zqLo, double zqHi, bool flat, ShownApart shownApart) {
    const double size = pairSize(p, zpLo, zpHi, q, zqLo, zqHi);
    if (!flat && planesPart(u, v, 1e-9 * size * size * size)) return false;
    if (shownApart()) return false;
    const bool pFirst = p.lo < q.lo || (p.lo == q.lo && p.at < q.at);
    return pFirst ? trianglesCross(u, v, size, flat)
                  : trianglesCross(v, u, pairSize(q, zqLo, zqHi, p, zpLo, zpHi), flat);
}
inline bool pairCrosses(const Triangle& u, const Span& p, double zpLo, double zpHi, const Triangle& v, const Span& q,
                        double zqLo, double zqHi, bool flat) {
    return pairCrosses(u, p, zpLo, zpHi, v, q, zqLo, zqHi, flat, [] { return false; });
}

// Whether the line of way b of band j of a loop's own walls (from point b of ring j to point b of ring j + 1, rings of
// n points as addWalls takes them), seen from above, has the other corners of the quad before it (points b - 1)
// clearly on one side and those of the quad after it (points b + 1) clearly on the other: the walls of those two
// quads, which share the way, then cross nowhere (see wayParts in WallCrossings.cpp).
bool wayParts(const Point2* rings, int32_t n, int32_t j, int32_t b);

// The ways of one band of a loop's own walls, each looked at (wayParts) when first asked about: most are asked about
// by no pair the planes' test leaves open.
struct BandWays {
    const Point2* rings = nullptr;
    int32_t n = 0;
    int32_t band = 0;
    // By way: 1 parts, 0 not, -1 not yet asked.
    List<signed char> parts;

    void start(const Point2* ringsOf, int32_t count, int32_t j) {
        rings = ringsOf;
        n = count;
        band = j;
        parts.assign(static_cast<size_t>(n), -1);
    }
    // Whether two own triangles of the band, at places p and q along its strip, lie on neighbouring quads whose
    // shared way parts them.
    bool neighboursApart(int32_t p, int32_t q) {
        const int32_t a = p / 2, b = q / 2, d = a - b;
        const int32_t way = d == 1 || d == 1 - n ? a : d == -1 || d == n - 1 ? b : -1;
        if (way < 0) return false;
        signed char& known = parts[static_cast<size_t>(way)];
        if (known < 0) known = wayParts(rings, n, band, way) ? 1 : 0;
        return known != 0;
    }
};

// The places k in R, from `from` up to `end`, of the spans starting no later than s ends whose spans across y meet
// s's and that take takes, in turn: written to out without a branch on the tests, whose answers (about a third pass
// the y test) no prediction follows. The sweeps then test the pairs in the order a test of each span in turn takes
// them.
template <typename Take>
inline size_t spansMeetingAcrossY(const Span& s, const Span* R, size_t from, size_t end, uint32_t* out, Take take) {
    size_t count = 0;
    for (size_t k = from; k < end && R[k].lo <= s.hi; ++k) {
        out[count] = static_cast<uint32_t>(k);
        count += static_cast<size_t>(!(s.yLo > R[k].yHi)) & static_cast<size_t>(!(R[k].yLo > s.yHi)) &
                 static_cast<size_t>(take(R[k]));
    }
    return count;
}

// The same, in a run closed by a span that starts at no number (from at most the closing span's place): no span
// starts no later than s ends there, and the walk stops at it without asking where the run ends.
inline size_t spansMeetingAcrossYClosed(const Span& s, const Span* R, size_t from, uint32_t* out) {
    size_t count = 0;
    for (size_t k = from; R[k].lo <= s.hi; ++k) {
        out[count] = static_cast<uint32_t>(k);
        count += static_cast<size_t>(!(s.yLo > R[k].yHi)) & static_cast<size_t>(!(R[k].yLo > s.yHi));
    }
    return count;
}

// The crossing count's walls and sweep (WallCrossings.cpp).
void addWalls(List<Triangle>& tris, const Array<Point2>& rings, int64_t first, const Array<double>& heights, int32_t n,
              bool mate);
// The walls of band j alone (between rings j - 1 and j), as addWalls makes them.
void addBandWalls(List<Triangle>& tris, const Array<Point2>& rings, int64_t first, const Array<double>& heights,
                  int32_t n, bool mate, int32_t j);
// The walls of its quads from `from` up to `to` alone (quad i joins points i and i + 1 of the two rings), as
// addBandWalls makes them.
void addBandWalls(List<Triangle>& tris, const Array<Point2>& rings, int64_t first, const Array<double>& heights,
                  int32_t n, bool mate, int32_t j, int32_t from, int32_t to);
// The spans countPairs sorts, left for a caller that sweeps the same walls again: run r (band j's own triangles at
// 2j, its mates' at 2j + 1) from start[r] to start[r + 1] - 1 in x order, closed by a span at no number. sifted: mates'
// spans off the box of the own ones were left out; tiny: some triangle is, as tinyTriangle finds it; apartBands: the
// count tested every pair of own triangles of a band below this one (with those of its own and every later band) and
// found none crossing, before the first crossing it found (in this band) or having found none.
struct SortedSpans {
    List<size_t> start;
    List<Span> spans;
    bool sifted = false;
    bool tiny = false;
    size_t apartBands = 0;
};
// found: where given, each crossing pair's places in the list are added to it; sorted: where given, the spans are
// sorted there (and left there) rather than in lists of the count's own. ownSorted: where given, the spans an earlier
// count sorted of these same own triangles at the front of the list, with no mates (a loop's own walls counted before
// its mates' rings were made): the own runs are taken from it as they are instead of sorted again, and where the mates
// leave the pairs of own triangles to test the same (no mate's is tiny where no own one is), those it found apart
// (below its apartBands) are not tested again.
// ownRings: where given, the rings the own triangles were made from (n points each, one a height): pairs of own
// triangles of one band on neighbouring quads whose shared way parts them (wayParts), or that the band's plan shows
// apart (WallBandCover), are not tested further. turns: where given, the rings' turns are asked of it (and kept there
// for later counts of the same loop's rings).
int64_t countPairs(const List<Triangle>& tris, const Array<double>& heights, int32_t n, int64_t limit,
                   List<std::array<int32_t, 2>>* found = nullptr, SortedSpans* sorted = nullptr,
                   const SortedSpans* ownSorted = nullptr, const Array<Point2>* ownRings = nullptr,
                   RingTurns* turns = nullptr);

// Room for sortAlongX, kept by a caller that sorts many runs.
struct SortWork {
    List<size_t> start;
    List<uint32_t> bucket;
    List<Span> spans;
};
// Sorts spans along x (by lo) as a sort of them by lo compares them, but for the order among spans that start together,
// which no sweep of them reads.
void sortAlongX(Span* first, Span* last, SortWork& work);

// The crossing count's pieces that counts of part of the walls share (WallCrossings.cpp, WallCrossingBase.cpp), the
// two asked of every wall written out here for the compiler.
// The span of a triangle, its place in the list at.
inline Span spanOf(const Triangle& t, size_t at) {
    const P3 &p0 = t.p[0], &p1 = t.p[1], &p2 = t.p[2];
    return Span{std::min(std::min(p0.x, p1.x), p2.x),
                std::max(std::max(p0.x, p1.x), p2.x),
                std::min(std::min(p0.y, p1.y), p2.y),
                std::max(std::max(p0.y, p1.y), p2.y),
                static_cast<int32_t>(at),
                t.strip};
}
void bandHeights(const Array<double>& heights, List<double>& zLo, List<double>& zHi);
// Whether a triangle is so small that its tests' margins could fall among numbers too small to hold them.
inline bool tinyTriangle(const Span& span, double zLo, double zHi) {
    return !(std::max({span.hi - span.lo, span.yHi - span.yLo, zHi - zLo}) > 1e-60);
}

// The exact tests (WallExactTests.cpp).
void planeAxes(const P3& n, int& u, int& v);
bool collinear(const P3& a, const P3& b, const P3& c);
// Sets n and sides of a triangle whose corners are set.
void setPlane(MeetTriangle& t);
// Whether a triangle whose n is set turns clearly of rounding in the plane it shows most: its corners then lie on no
// one line (collinear is false), and the check needs nothing more.
bool turnsClearly(const MeetTriangle& t);
bool trianglesMeet(const MeetTriangle& s, const MeetTriangle& t);
// Whether triangles below height h (reaching it) and above it (from it), neither flat across z, meet: what
// trianglesMeet answers for such a pair, from their parts at h alone.
bool meetAtHeight(const MeetTriangle& below, const MeetTriangle& above, double h);

// For the meeting count of a loop's walls (rings as the count takes them, corners nearer than weld welded): marks in
// clear, by band and edge (band j between rings j and j + 1, edge i from point i to point i + 1, at
// j * n + i), the loop's own walls shown to meet no other wall, its own or a mate's, but in the corners and edges
// both share. A band is
// looked at where its two rings lie at different heights, neither sharing its height with more than one other ring,
// the heights running one way more than a weld apart: it lies in a slab of its own that the other bands reach only at
// its rings (the bands beside it, and where a ring shares its height with the next one, the flat step between them
// and the band past it), where they have only their rings' edges and corners, and no corner of it welds to another
// ring's. Its walls of edge i are clear where, seen from above, in the band and in each step beside it:
// - the far corners of the edge's two triangles lie clearly on either side of their diagonal (or the band stands
//   upright, a rectangle in its own upright plane): the two never fold flat onto each other;
// - the edge's quad lies more than a margin from the quad of every edge but its neighbours, and from every mate's
//   quad of the band (mates' rings, as meetingWallPairs takes them, at the same heights): their walls are apart;
// - the line of the way each neighbour shares with it has the edge's quad more than the margin on one side and the
//   neighbour's on the other (or both stand upright over a ring that does not run back along itself there): the two
//   edges' walls meet only over that way, in its corners and its edge between the two rings, which both share;
// - in a step, the two points on each way lie more than the margin apart.
// A flat step between the only two rings at its height, tested with a band beside it, has its walls of edge i clear
// where its own tests of that edge passed: it lies in its height's plane, which the bands beside it reach only at its
// rings, whose edges lie over its quads.
// The margin lies far past the tests' rounding and past the weld, so that corners of walls it parts never weld. A
// wall of a doubled corner's edge (its points one on every ring) has no area and is never clear. False, none clear:
// the heights or the rings' numbers leave it unshown.
bool wallsShownClear(const Array<Point2>& rings, const Array<double>& heights, int32_t n,
                     const Array<Point2>& mateRings, const Array<int32_t>& mateCounts, double weld,
                     std::vector<char>& clear);

} // namespace qx
