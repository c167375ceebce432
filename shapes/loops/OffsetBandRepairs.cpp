#include "shapes/loops/OutlineOffsetWork.h"

#include <algorithm>
#include <cmath>

namespace qx {

namespace {

// The first ring edge that runs against its outline edge (whose direction is (ex[i], ey[i])), or -1. Two edges at a
// time are asked whether they turn back at all, with the scalar test's operations on each.
int32_t firstReversedEdge(const Point2* q, int32_t n, const double* ex, const double* ey) {
    auto reversed = [&](int32_t i) {
        const int32_t j = i + 1 == n ? 0 : i + 1;
        const Point2 e(ex[i], ey[i]), f = q[j] - q[i];
        // The turn first: nearly every edge keeps its direction.
        return e.dot(f) < 0 && e.lengthSquared() > 0 && f.lengthSquared() > 0;
    };
    int32_t i = 0;
#if defined(__SSE2__)
    const __m128d zero = _mm_setzero_pd();
    for (; i + 2 < n; i += 2) {
        const __m128d a = _mm_loadu_pd(&q[i].x), b = _mm_loadu_pd(&q[i + 1].x), c = _mm_loadu_pd(&q[i + 2].x);
        const __m128d f0 = _mm_sub_pd(b, a), f1 = _mm_sub_pd(c, b);
        const __m128d fx = _mm_unpacklo_pd(f0, f1), fy = _mm_unpackhi_pd(f0, f1);
        const __m128d dot = _mm_add_pd(_mm_mul_pd(_mm_loadu_pd(ex + i), fx), _mm_mul_pd(_mm_loadu_pd(ey + i), fy));
        const int back = _mm_movemask_pd(_mm_cmplt_pd(dot, zero));
        if (back == 0) continue;
        if ((back & 1) && reversed(i)) return i;
        if ((back & 2) && reversed(i + 1)) return i + 1;
    }
#endif
    for (; i < n; ++i)
        if (reversed(i)) return i;
    return -1;
}

} // namespace

// Merges the ends of ring edges that run against their outline edge. Moved away from the filled side, an edge keeps
// its direction or shrinks to nothing; one that comes out reversed is the inside-out middle of a swallowtail, left
// where a corner's mitre overshoots a short edge, and the side walls through it twist across their neighbours. The
// points of the reversed edge (with the runs already collapsed onto either end) become one, where the ring edges on
// either side meet, or halfway when those do not meet close by. Outline edges of no length give no direction and
// are let be.
// (ex[i], ey[i]) is the direction of the outline's edge from point i to point i + 1.
// seen gathers the repairs the ring could have applied (OutlineOffsetter::takeRepairsSeen).
void mergeReversedEdges(Array<Point2>& Q, const double* ex, const double* ey, uint8_t& seen) {
    const int32_t n = Q.count();
    if (n < 3) return;
    // Every merge leaves one distinct point fewer, so n merges always suffice.
    for (int32_t pass = 0; pass < n; ++pass) {
        const int32_t at = firstReversedEdge(Q.data(), n, ex, ey);
        if (at < 0) return;
        seen |= kRingRepaired;
        // The run a..b of points standing on the reversed edge's two ends.
        const Point2 head = Q[at], tail = Q[wrap(at + 1, n)];
        int32_t a = at, b = wrap(at + 1, n), span = 2;
        while (span < n && Q[wrap(a - 1, n)] == head) {
            a = wrap(a - 1, n);
            ++span;
        }
        while (span < n && Q[wrap(b + 1, n)] == tail) {
            b = wrap(b + 1, n);
            ++span;
        }
        Point2 M = (head + tail) * 0.5;
        if (span < n) {
            const Line2 before(Q[wrap(a - 1, n)], head), after(tail, Q[wrap(b + 1, n)]);
            Point2 X;
            if (before.directionLengthSquared() > 0 && after.directionLengthSquared() > 0 &&
                before.intersectLines(after, X) && Point2::distance(X, M) <= Point2::distance(head, tail))
                M = X;
        }
        for (int32_t k = a;; k = wrap(k + 1, n)) {
            Q[k] = M;
            if (k == b) break;
        }
    }
}

// Whether the outline points first..last (indices mod n) all turn the same way about X: the fan of triangles from X
// to the run's edges, which the walls make when the run's ring points collapse onto X, then covers the region the run
// encloses with X once and reaches nothing beyond it.
// The points are walked in at most two straight stretches (first to the outline's end, then from its start), each
// point's offset from X made once and read again as the next point's previous.
bool fansFrom(const Array<Point2>& P, int32_t first, int32_t last, const Point2& X) {
    const int32_t n = P.count();
    const Point2* const p = P.data();
    int32_t sign = 0;
    Point2 before = X - X;
    auto turnsAlike = [&](int32_t from, int32_t to) {
        for (int32_t k = from; k <= to; ++k) {
            const Point2 here = p[k] - X;
            const double c = before.cross(here);
            const int32_t sg = c > 0 ? 1 : c < 0 ? -1 : 0;
            if (sg != 0 && sign != 0 && sg != sign) return false;
            if (sg != 0) sign = sg;
            before = here;
        }
        return true;
    };
    if (first <= last) return turnsAlike(first, last);
    return turnsAlike(first, n - 1) && turnsAlike(0, last);
}

namespace {

// Whether the band of outline edge i (ending at point j) folds back over the run collapsed beside it: the run's bands
// fan from its point X to the outline, so the band's other ring point must stay on the outline's side of the
// connector from the run's last outline point to X. Beyond it, the band's triangles overlap the fan even where the
// two connectors do not cross (the mitre of a corner whose edge the collapse swallowed, pointing back under X). The
// outline's side is taken from the nearest point along the band's way that differs from the connector's end, as
// doubled corners give edges of no length.
bool foldsOver(const Array<Point2>& P, const Array<Point2>& Q, int32_t i, int32_t j, bool runBefore) {
    const int32_t n = P.count();
    const int32_t end = runBefore ? i : j, other = runBefore ? j : i;
    const Point2 along = Q[end] - P[end];
    int32_t k = other;
    for (int32_t steps = 0; steps < n && P[k] == P[end]; ++steps)
        k = runBefore ? (k + 1 == n ? 0 : k + 1) : (k == 0 ? n - 1 : k - 1);
    const double outlineSide = along.cross(P[k] - P[end]);
    const double ringSide = along.cross(Q[other] - P[end]);
    return (outlineSide > 0 && ringSide < 0) || (outlineSide < 0 && ringSide > 0);
}

} // namespace

// Joins ring points whose walls would twist. The wall band of outline edge i runs from P[i] and P[i + 1] to Q[i] and
// Q[i + 1]; where the two connectors P[i]-Q[i] and P[i + 1]-Q[i + 1] cross, the band is a bow tie and its triangles
// fold over their neighbours. That happens beside a run collapsed onto one point that came to lie beyond its
// neighbour's connector (a short zigzag inside a sliver); the neighbour joins the run's point, and the band becomes a
// triangle fanned from it, as the run's own bands are. Each join leaves one distinct point fewer, so n rounds suffice.
// repairs: the alternatives the ring is made with; seen gathers those it could have applied.
// same: the engine's list for a mark per ring point, whether it equals the next.
// unjoined (null: none): receives the ring as it was, where a point is joined. Returns whether one was.
bool joinTwistedBands(Array<Point2>& Q, const Array<Point2>& P, uint8_t repairs, uint8_t& seen, Array<uint8_t>& same,
                      Array<Point2>* unjoined) {
    const int32_t n = Q.count();
    if (n < 3) return false;
    bool anyJoined = false;
    // Nearly every band has a distinct point on either side and no collapsed neighbour: the marks of equal
    // neighbours, kept true as points are joined, pass over eight of those at a time.
    sizeForFill(same, n);
    uint8_t* const eq = same.data();
    int32_t k = 0;
#if defined(__SSE2__)
    // Two marks at a time: each lane pair compares one point with the next, x and y both equal (a NaN equals nothing,
    // as with Point2's ==).
    for (const Point2* q = Q.data(); k + 2 < n; k += 2) {
        const __m128d a = _mm_loadu_pd(&q[k].x), b = _mm_loadu_pd(&q[k + 1].x), c = _mm_loadu_pd(&q[k + 2].x);
        const __m128d ab = _mm_cmpeq_pd(a, b), bc = _mm_cmpeq_pd(b, c);
        const int both = _mm_movemask_pd(_mm_and_pd(_mm_unpacklo_pd(ab, bc), _mm_unpackhi_pd(ab, bc)));
        eq[k] = static_cast<uint8_t>(both & 1);
        eq[k + 1] = static_cast<uint8_t>(both >> 1);
    }
#endif
    for (; k < n; ++k) eq[k] = Q[k] == Q[k + 1 == n ? 0 : k + 1] ? 1 : 0;
    auto moved = [&](int32_t k) {
        const int32_t before = k == 0 ? n - 1 : k - 1, after = k + 1 == n ? 0 : k + 1;
        eq[before] = Q[before] == Q[k] ? 1 : 0;
        eq[k] = Q[k] == Q[after] ? 1 : 0;
    };
    auto strictlyCross = [](const Point2& a0, const Point2& a1, const Point2& b0, const Point2& b1) {
        const Point2 r = a1 - a0, s = b1 - b0;
        const double d1 = r.cross(b0 - a0), d2 = r.cross(b1 - a0);
        const double d3 = s.cross(a0 - b0), d4 = s.cross(a1 - b0);
        return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
    };
    for (int32_t round = 0; round < n; ++round) {
        bool joined = false;
        for (int32_t i = 0; i < n; ++i) {
            // Bands i to i + 7 all pass on when no mark from i - 1 to i + 8 is set.
            if (i >= 1 && i + 9 <= n) {
                uint64_t low, high;
                std::memcpy(&low, eq + i - 1, sizeof low);
                std::memcpy(&high, eq + i + 1, sizeof high);
                if ((low | high) == 0) {
                    i += 7;
                    continue;
                }
            }
            const int32_t j = i + 1 == n ? 0 : i + 1;
            if (eq[i]) continue;
            // Only a band beside a collapsed run is joined: the connectors of the others are let be, crossed or not,
            // so the crossing test waits for a collapsed neighbour.
            const bool runBefore = eq[i == 0 ? n - 1 : i - 1] != 0;
            if (!runBefore && !eq[j]) continue;
            if (!strictlyCross(P[i], Q[i], P[j], Q[j])) {
                if (!foldsOver(P, Q, i, j, runBefore)) continue;
                seen |= kJoinFolds;
                if ((repairs & kJoinFolds) == 0) continue;
            }
            // Most rings join nothing: the ring as it was is copied only once one does.
            if (!anyJoined && unjoined != nullptr) OutlineCorners::copyPoints(Q, *unjoined);
            anyJoined = true;
            if (runBefore) {
                Q[j] = Q[i];
                moved(j);
            } else {
                Q[i] = Q[j];
                moved(i);
            }
            joined = true;
        }
        if (!joined) return anyJoined;
    }
    return anyJoined;
}

} // namespace qx
