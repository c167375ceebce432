#include "shapes/loops/OutlineOffsetWork.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace qx {

namespace {

// Signed area (doubled) of the loop that the points first..last (indices mod n) make with X standing before the
// first and after the last.
// The points are summed in ring order, in at most two straight stretches (first to the ring's end, then from its
// start), as one walk round would sum them.
double runLoopArea(const Array<Point2>& Q, int32_t first, int32_t last, const Point2& X) {
    const int32_t n = Q.count();
    const Point2* const q = Q.data();
    double a = 0;
    Point2 prev = X;
    auto sum = [&](int32_t from, int32_t to) {
        for (int32_t k = from; k <= to; ++k) {
            a += prev.cross(q[k]);
            prev = q[k];
        }
    };
    if (first <= last) {
        sum(first, last);
    } else {
        sum(first, n - 1);
        sum(0, last);
    }
    return a + prev.cross(X);
}

// Whether the edges a0-a1 and b0-b1 cross at one point inside both; X receives that point. Edges that only touch,
// run along each other or have no length do not cross: an edge whose ends are equal (==) makes its own cross products
// zero (or not a number) and both of the other's equal, which no sign test passes, so callers may pass over such edges
// without the test (hasLength).
bool edgesCross(const Point2& a0, const Point2& a1, const Point2& b0, const Point2& b1, Point2& X) {
    const Point2 r = a1 - a0, s = b1 - b0;
    const double d1 = r.cross(b0 - a0), d2 = r.cross(b1 - a0);
    const double d3 = s.cross(a0 - b0), d4 = s.cross(a1 - b0);
    // An end of one edge on the other's inside (to rounding) is a crossing too: two corners mitred onto one offset
    // line from either side of a slot meet there, and the walls through them lie on each other.
    const double rr = r.lengthSquared(), ss = s.lengthSquared();
    if (rr > 0 && ss > 0) {
        const double tol = 1e-9;
        auto onInside = [tol](const Point2& p, const Point2& o, const Point2& dir, double len2, double cross) {
            if (cross * cross > tol * tol * len2 * len2) return false;
            const double t = (p - o).dot(dir) / len2;
            return t > tol && t < 1 - tol;
        };
        const bool endsApart = !(a0 == b0 || a0 == b1 || a1 == b0 || a1 == b1);
        if (endsApart) {
            if (onInside(b0, a0, r, rr, d1)) return X = b0, true;
            if (onInside(b1, a0, r, rr, d2)) return X = b1, true;
            if (onInside(a0, b0, s, ss, d3)) return X = a0, true;
            if (onInside(a1, b0, s, ss, d4)) return X = a1, true;
        }
    }
    if (!((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0))) return false;
    if (!((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) return false;
    const double t = d3 / (d3 - d4);
    X = a0 + r * t;
    return true;
}

// Whether edge a-b may cross another (edgesCross): most edges a clip leaves have none, its collapsed runs.
bool hasLength(const Point2& a, const Point2& b) {
    return !(a == b);
}

// Where neither loop of a crossing fans out from the crossing point, the edge fj may still only poke through edge fi
// with a short run of ring points: a run collapsed onto a point pulled back to just inside the distance (a hair
// beyond the offset line of the slot's other side), or a corner left on the far side where a slot's end turns. That
// run, the points of the shorter way from edge fj that lie strictly on the far side of edge fi's line, collapses onto
// the ring point beside it from which its outline fans out; the ring then passes edge fi on its own side. The shorter
// way must stop before edge fi and short of half the ring. Returns whether a run was collapsed; runFirst and runLast
// receive the run's first and last point.
bool clipPocket(Array<Point2>& Q, const Array<Point2>& P, int32_t fi, int32_t fj, int32_t& runFirst, int32_t& runLast) {
    const int32_t n = Q.count();
    const Point2 a0 = Q[fi], a1 = Q[wrap(fi + 1, n)];
    const Point2 r = a1 - a0;
    if (r.lengthSquared() == 0) return false;
    auto side = [&](const Point2& p) {
        const double c = r.cross(p - a0);
        return c > 0 ? 1 : c < 0 ? -1 : 0;
    };
    // The run from one end of edge fj, walking away from the edge, while its points stay strictly on that end's
    // side. first..last in ring order; its length, or n when it reaches edge fi or runs too long.
    const int32_t afterFi = wrap(fi + 1, n);
    auto runFrom = [&](int32_t start, int32_t step, int32_t& first, int32_t& last) {
        const int32_t s = side(Q[start]);
        if (s == 0) return n;
        int32_t count = 0, k = start, end = start;
        while (side(Q[k]) == s) {
            if (k == fi || k == afterFi || ++count > n / 2) return n;
            end = k;
            k = step > 0 ? (k + 1 == n ? 0 : k + 1) : (k == 0 ? n - 1 : k - 1);
        }
        first = step > 0 ? start : end;
        last = step > 0 ? end : start;
        return count;
    };
    int32_t f1 = 0, l1 = 0, f2 = 0, l2 = 0;
    const int32_t ahead = runFrom(wrap(fj + 1, n), 1, f1, l1), behind = runFrom(fj, -1, f2, l2);
    if (std::min(ahead, behind) >= n) return false;
    const int32_t first = ahead <= behind ? f1 : f2, last = ahead <= behind ? l1 : l2;
    runFirst = first;
    runLast = last;
    for (const int32_t beside : {wrap(first - 1, n), wrap(last + 1, n)}) {
        const Point2 T = Q[beside];
        if (!fansFrom(P, first, last, T)) continue;
        for (int32_t k = first;; k = wrap(k + 1, n)) {
            Q[k] = T;
            if (k == last) break;
        }
        return true;
    }
    // A run already collapsed onto one point gives walls fanning to that point however its outline turns; the point
    // moves back across edge fi's line, halfway from where the ring edge into it meets the line to the ring point
    // beside it, so the walls keep their shape to a hair and clear edge fi's walls.
    const Point2 R = Q[first];
    for (int32_t k = first; k != last; k = wrap(k + 1, n))
        if (!(Q[wrap(k + 1, n)] == R)) return false;
    const int32_t runSide = side(R);
    for (const int32_t beside : {wrap(first - 1, n), wrap(last + 1, n)}) {
        const Point2 B = Q[beside];
        if (side(B) != -runSide) continue;
        const double cb = r.cross(B - a0), cr = r.cross(R - a0);
        const Point2 T = B + (R - B) * (0.5 * cb / (cb - cr));
        if (side(T) != -runSide) continue;
        for (int32_t k = first;; k = wrap(k + 1, n)) {
            Q[k] = T;
            if (k == last) break;
        }
        return true;
    }
    return false;
}

// Clips the ring where it crosses itself. Where the repaired corners still leave a slot or counter narrower than
// twice the distance, the offsets of its two sides pass through each other and the ring crosses itself; the side
// walls swept through such rings cross inside the solid. At each crossing the ring falls into two loops: the one
// turning against the outline (a part turned inside out, or a pocket cut off inside the slot) or, when both turn
// alike, the smaller one is collapsed onto the crossing point. The ring keeps one point per outline point, so the
// walls stay joined corner for corner; collapsed runs give triangles or nothing in the bands beside them. A run
// whose outline does not fan out from the crossing point (a long channel wrapping round another part) is left as it
// is: its walls collapsed onto one point would cut through the parts it wraps round.
// Below this many ring edges the pairs are searched one by one.
constexpr int32_t kCrossingGridFrom = 48;
// Edges moved by clips that are searched beside the grid before it is built again.
constexpr int32_t kMovedEdgesMost = 32;
// From this many ring edges on, a sweep first asks whether any pair crosses at all.
constexpr int32_t kCrossingSweepFrom = 16;

// Whether any two edges of the ring that are not neighbours cross, as clipSelfCrossings's search would find them: the
// same box test and the same crossing test on the same pair, the lower-numbered edge first. Nearly every ring crosses
// nowhere, and a sweep over the edges sorted by their left ends answers that for a fraction of the grid's cost.
// outline: the stamp of the outline whose ring Q is; the last order helps only with a ring of the same outline.
bool anyCrossing(const Array<Point2>& Q, uint64_t outline, CrossingScratch& scratch) {
    const int32_t n = Q.count();
    using Span = CrossingSpan;
    // The edges' boxes in the order of the last ring asked about, by their left ends. The sweep asks ring after ring
    // of one outline, each the last moved a little, whose order differs in a few places: the boxes are made afresh
    // in that order and sorted from it, which costs a pass and those few moves. Any order by left ends gives the
    // sweep the same pairs.
    std::vector<Span>& spans = scratch.spans;
    uint64_t& lastOutline = scratch.lastOutline;
    const bool sameOutline = outline == lastOutline;
    lastOutline = outline;
    if (spans.size() != static_cast<size_t>(n)) {
        spans.resize(static_cast<size_t>(n));
        for (int32_t i = 0; i < n; ++i) spans[static_cast<size_t>(i)].edge = i;
    }
    for (Span& span : spans) {
        const int32_t e = span.edge;
        const Point2 &a = Q[e], &b = Q[e + 1 == n ? 0 : e + 1];
        // No order sorts a point that is not a number: the full search decides such a ring. Every point starts one
        // edge, so asking each edge about its start finds them all.
        if (std::isnan(a.x)) return true;
#if defined(__SSE2__)
        // x and y at once: minpd and maxpd with b first are std::min and std::max of (a, b), lane by lane, bit for bit
        // (b when b < a, resp. when a < b, else a).
        static_assert(offsetof(Span, x1) == offsetof(Span, x0) + sizeof(double) &&
                      offsetof(Span, y1) == offsetof(Span, y0) + sizeof(double));
        const __m128d pa = _mm_loadu_pd(&a.x), pb = _mm_loadu_pd(&b.x);
        const __m128d low = _mm_min_pd(pb, pa), high = _mm_max_pd(pb, pa);
        _mm_storeu_pd(&span.x0, _mm_unpacklo_pd(low, high));
        _mm_storeu_pd(&span.y0, _mm_unpackhi_pd(low, high));
#else
        span = Span{std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y), std::max(a.y, b.y), e};
#endif
    }
    // Insertion from the last order; past a few moves an edge the rings differ too much and a full sort is quicker.
    // Another outline's order is no nearer than any: its first ring is sorted outright.
    const int64_t budget = 4 * static_cast<int64_t>(n) + 64;
    int64_t moves = 0;
    if (!sameOutline) std::sort(spans.begin(), spans.end(), [](const Span& l, const Span& r) { return l.x0 < r.x0; });
    for (size_t k = 1; k < spans.size() && sameOutline; ++k) {
        if (!(spans[k].x0 < spans[k - 1].x0)) continue;
        const Span span = spans[k];
        size_t m = k;
        for (; m > 0 && spans[m - 1].x0 > span.x0; --m) spans[m] = spans[m - 1];
        spans[m] = span;
        moves += static_cast<int64_t>(k - m);
        if (moves > budget) {
            std::sort(spans.begin(), spans.end(), [](const Span& l, const Span& r) { return l.x0 < r.x0; });
            break;
        }
    }
    // Through locals: the crossing test between pairs would otherwise make the sweep load the table again.
    const Span* const first = spans.data();
    const Span* const last = first + spans.size();
    const Point2* const q = Q.data();
    // A box with no extent is an edge with no length (its ends equal), which crosses nothing.
    auto pointBox = [](const Span* s) { return s->x0 == s->x1 && s->y0 == s->y1; };
    for (const Span* a = first; a != last; ++a) {
        const double ax1 = a->x1, ay0 = a->y0, ay1 = a->y1;
        const int32_t ae = a->edge;
        if (pointBox(a)) continue;
        // Every later span starts at or right of a's start: those starting beyond its end meet it nowhere.
        for (const Span* b = a + 1; b != last && b->x0 <= ax1; ++b) {
            if (b->y1 < ay0 || b->y0 > ay1 || pointBox(b)) continue;
            const int32_t i = std::min(ae, b->edge), j = std::max(ae, b->edge);
            if (j < i + 2 || (i == 0 && j == n - 1)) continue;
            Point2 X;
            if (edgesCross(q[i], q[i + 1], q[j], q[j + 1 == n ? 0 : j + 1], X)) return true;
        }
    }
    return false;
}

} // namespace

// sweepFirst: ask anyCrossing before searching, and search a larger ring through a grid (the offset's shortcuts;
// without them every pair is tried, which finds the same crossings). outline: the stamp of P (OutlineCorners).
// seen gathers the repairs the ring could have applied.
void clipSelfCrossings(Array<Point2>& Q, const Array<Point2>& P, double outlineArea, bool sweepFirst,
                       uint64_t outline, CrossingScratch& scratch, uint8_t& seen) {
    const int32_t n = Q.count();
    if (n < 4) return;
    if (sweepFirst && n >= kCrossingSweepFrom && !anyCrossing(Q, outline, scratch)) return;
    // Edges whose crossings are left as they are; the engine keeps the list, as the sweep clips ring after ring.
    Array<uint8_t>& kept = scratch.kept;
    sizeForFill(kept, n);
    for (uint8_t& k : kept) k = 0;
    // Every clip collapses at least one point and every crossing left keeps its edge out of the search, so 2 n
    // rounds always suffice.
    // A clip only shortens the two crossing edges to the crossing point and collapses edges to nothing, so it never
    // makes a new crossing: edges found clear stay clear, and the search goes on from the last crossing edge. The
    // whole clip therefore costs one pass over the edge pairs.
    // Larger rings find the crossing edges through a grid; the first crossing pair in edge order is the same either
    // way. A clip moves the points of one run onto one point: the edges inside the run have no length and cross
    // nothing, and only the two at its ends run elsewhere than the grid has them. Those are searched beside the grid
    // until a few clips have moved enough of them that building the grid again is cheaper. The grid files no edge
    // without length (most of a clipped ring's): an edge that gains one later is at a run's end and searched beside it.
    const bool gridded = sweepFirst && n > kCrossingGridFrom;
    SegmentGrid2& grid = scratch.grid;
    Array<int32_t>& moved = scratch.moved;
    bool gridStale = true;
    int32_t from = 0;
    auto runMoved = [&](int32_t first, int32_t last) {
        moved.append(wrap(first - 1, n));
        moved.append(last);
        if (moved.count() > kMovedEdgesMost) gridStale = true;
    };
    // Whether edges i and j > i cross, as the search below asks.
    auto pairCrosses = [&](int32_t i, int32_t j) {
        if (i == 0 && j == n - 1) return false;
        const Point2 &a0 = Q[i], &a1 = Q[wrap(i + 1, n)];
        const Point2 &b0 = Q[j], &b1 = Q[wrap(j + 1, n)];
        if (!hasLength(a0, a1) || !hasLength(b0, b1)) return false;
        const double ax0 = std::min(a0.x, a1.x), ax1 = std::max(a0.x, a1.x);
        const double ay0 = std::min(a0.y, a1.y), ay1 = std::max(a0.y, a1.y);
        if (std::max(b0.x, b1.x) < ax0 || std::min(b0.x, b1.x) > ax1 || std::max(b0.y, b1.y) < ay0 ||
            std::min(b0.y, b1.y) > ay1)
            return false;
        Point2 at;
        return edgesCross(a0, a1, b0, b1, at);
    };
    // A pocket's run pulled back onto a point beside it may make new crossings, but only with the two edges at the
    // run's ends: every other edge before the crossing edge fi was clear of every edge after it, and still is of
    // those the run left alone. The search starts again at the first edge that crosses one of the two (or, before
    // fi, is one of them and crosses an edge after it), instead of at the ring's start; else at fi.
    auto firstCrossingAfterPocket = [&](int32_t runFirst, int32_t runLast, int32_t fi) {
        int32_t lowest = fi;
        for (const int32_t m : {wrap(runFirst - 1, n), runLast}) {
            const Point2 &b0 = Q[m], &b1 = Q[wrap(m + 1, n)];
            const double bx0 = std::min(b0.x, b1.x), bx1 = std::max(b0.x, b1.x);
            const double by0 = std::min(b0.y, b1.y), by1 = std::max(b0.y, b1.y);
            auto before = [&](int32_t i) {
                if (i < lowest && i + 2 <= m && !kept[i] && pairCrosses(i, m)) lowest = i;
            };
            grid.forEachNear(bx0, bx1, by0, by1, before);
            for (const int32_t i : moved) before(i);
            if (m < lowest && !kept[m]) {
                auto after = [&](int32_t j) { return j >= m + 2 && pairCrosses(m, j); };
                bool crossing = grid.anyNear(bx0, bx1, by0, by1, after);
                for (int32_t k = 0; k < moved.count() && !crossing; ++k) crossing = after(moved[k]);
                if (crossing) lowest = m;
            }
        }
        return lowest;
    };
    // The moved edges' boxes, made again each pass (a clip moves the ring between passes): every edge of the ring
    // is tested against every moved edge, and most are cleared by the box alone, taken as the crossing test's own.
    Array<double>& movedBoxes = scratch.movedBoxes;
    for (int32_t pass = 0; pass < 2 * n; ++pass) {
        if (gridded && gridStale) {
            grid.build(Q, false, true);
            moved.setCount(0);
            gridStale = false;
        }
        // The box round every moved edge's box: an edge whose box lies clear of it is clear of each of theirs, by the
        // same comparisons (each bound of it is one moved box's own). A bound that is not a number makes it the
        // whole plane, so the moved edges' own tests decide.
        double mx0 = std::numeric_limits<double>::infinity(), mx1 = -mx0, my0 = mx0, my1 = -mx0;
        if (gridded) {
            if (movedBoxes.count() < 4 * moved.count()) movedBoxes.setCount(4 * moved.count());
            bool numbers = true;
            for (int32_t m = 0; m < moved.count(); ++m) {
                const int32_t j = moved[m];
                const Point2 &b0 = Q[j], &b1 = Q[wrap(j + 1, n)];
                double* const box = movedBoxes.data() + 4 * m;
                box[0] = std::min(b0.x, b1.x);
                box[1] = std::max(b0.x, b1.x);
                box[2] = std::min(b0.y, b1.y);
                box[3] = std::max(b0.y, b1.y);
                numbers = numbers && !std::isnan(box[0] + box[1] + box[2] + box[3]);
                mx0 = std::min(mx0, box[0]);
                mx1 = std::max(mx1, box[1]);
                my0 = std::min(my0, box[2]);
                my1 = std::max(my1, box[3]);
            }
            if (!numbers) {
                mx0 = my0 = -std::numeric_limits<double>::infinity();
                mx1 = my1 = std::numeric_limits<double>::infinity();
            }
        }
        int32_t fi = -1, fj = -1;
        Point2 X;
        for (int32_t i = from; i < n && fi < 0; ++i) {
            if (kept[i]) continue;
            const Point2 &a0 = Q[i], &a1 = Q[wrap(i + 1, n)];
            if (!hasLength(a0, a1)) continue;
            const double ax0 = std::min(a0.x, a1.x), ax1 = std::max(a0.x, a1.x);
            const double ay0 = std::min(a0.y, a1.y), ay1 = std::max(a0.y, a1.y);
            auto crosses = [&](int32_t j, Point2& at) {
                if (i == 0 && j == n - 1) return false;
                const Point2 &b0 = Q[j], &b1 = Q[wrap(j + 1, n)];
                if (std::max(b0.x, b1.x) < ax0 || std::min(b0.x, b1.x) > ax1 || std::max(b0.y, b1.y) < ay0 ||
                    std::min(b0.y, b1.y) > ay1 || !hasLength(b0, b1))
                    return false;
                return edgesCross(a0, a1, b0, b1, at);
            };
            if (gridded) {
                int32_t best = n;
                auto consider = [&](int32_t j) {
                    Point2 at;
                    if (j >= i + 2 && j < best && crosses(j, at)) {
                        best = j;
                        X = at;
                    }
                };
                grid.forEachNear(ax0, ax1, ay0, ay1, consider);
                const double* box = movedBoxes.data();
                const int32_t movedNear = mx1 < ax0 || mx0 > ax1 || my1 < ay0 || my0 > ay1 ? 0 : moved.count();
                for (int32_t m = 0; m < movedNear; ++m, box += 4) {
                    if (box[1] < ax0 || box[0] > ax1 || box[3] < ay0 || box[2] > ay1) continue;
                    consider(moved[m]);
                }
                if (best < n) {
                    fi = i;
                    fj = best;
                }
                continue;
            }
            for (int32_t j = i + 2; j < n; ++j) {
                if (crosses(j, X)) {
                    fi = i;
                    fj = j;
                    break;
                }
            }
        }
        if (fi < 0) return;
        seen |= kRingRepaired;
        from = fi;
        // Inner loop: points fi + 1 .. fj; outer loop: fj + 1 .. fi.
        const double inner = runLoopArea(Q, fi + 1, fj, X), outer = runLoopArea(Q, wrap(fj + 1, n), fi, X);
        const bool innerAgainst = inner * outlineArea < 0, outerAgainst = outer * outlineArea < 0;
        bool collapseInner;
        if (innerAgainst != outerAgainst)
            collapseInner = innerAgainst;
        else
            collapseInner = std::fabs(inner) <= std::fabs(outer);
        const int32_t first = collapseInner ? fi + 1 : wrap(fj + 1, n), last = collapseInner ? fj : fi;
        if (!fansFrom(P, first, last, X)) {
            seen |= kStopEveryPointAtMidline;
            int32_t runFirst = 0, runLast = 0;
            if (clipPocket(Q, P, fi, fj, runFirst, runLast)) {
                runMoved(runFirst, runLast);
                from = gridded ? firstCrossingAfterPocket(runFirst, runLast, fi) : 0;
            } else {
                kept[fi] = 1;
            }
            continue;
        }
        for (int32_t k = first;; k = wrap(k + 1, n)) {
            Q[k] = X;
            if (k == last) break;
        }
        runMoved(first, last);
    }
}

} // namespace qx
