#include "shapes/loops/OutlineOffset.h"

#include "scene/core/Diagnostics.h"
#include "shapes/loops/OutlineNormals.h"
#include "shapes/loops/SegmentGrid2.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <type_traits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qx {

// The paired loops below read and write a point's x and y as one pair of doubles.
static_assert(sizeof(Point2) == 2 * sizeof(double) && offsetof(Point2, y) == sizeof(double));

namespace {

// An edge shorter than this (squared) has no direction to measure a distance across: it is passed over.
constexpr double kZeroEdgeLengthSquared = 0.001;
// The pull-back settles the clear point to this fraction of the way from A to B.
constexpr double kPullBackFraction = 0.001;

[[gnu::noinline]] int32_t wrapLaps(int64_t i, int32_t n) {
    return static_cast<int32_t>(((i % n) + n) % n);
}

// Inline in every caller (the ring walks ask for an index per point): nearly every index asked for is in range or
// within one lap of it, and those skip the call and the two divisions.
[[gnu::always_inline]] inline int32_t wrap(int64_t i, int32_t n) {
    if (i >= 0 && i < n) return static_cast<int32_t>(i);
    if (i >= n && i < 2 * static_cast<int64_t>(n)) return static_cast<int32_t>(i - n);
    if (i < 0 && i >= -static_cast<int64_t>(n)) return static_cast<int32_t>(i + n);
    return wrapLaps(i, n);
}

// Sizes one of the engine's tables to n entries that are all written before any is read: a table that must grow is
// not copied and its new room is not zeroed first. The engine's tables grow outline by outline in a first build.
template <class T>
void sizeForFill(Array<T>& table, int32_t n) {
    if (n > table.capacity()) {
        table.setCount(0);
        table.setCapacityUnfilled(std::max(n, table.capacity() + table.capacity() / 2));
    }
    table.setCount(n);
}

} // namespace

Line2 prevEdgeLine(int32_t i, const Array<Point2>& P) {
    int32_t n = P.count();
    Line2 line;
    for (int32_t k = 1; k <= n; ++k) {
        int32_t e = wrap(static_cast<int64_t>(i) - k, n);
        line = Line2(P[e], P[wrap(e + 1, n)]);
        if (line.directionLengthSquared() != 0) break;
    }
    return line;
}

Line2 nextEdgeLine(int32_t i, const Array<Point2>& P) {
    int32_t n = P.count();
    Line2 line;
    for (int32_t k = 0; k < n; ++k) {
        int32_t e = wrap(static_cast<int64_t>(i) + k, n);
        line = Line2(P[e], P[wrap(e + 1, n)]);
        if (line.directionLengthSquared() != 0) break;
    }
    return line;
}

bool pointNearEdge(const Point2& X, const Array<Point2>& P, double dist, int32_t k) {
    int32_t n = P.count();
    const Point2& a = P[k];
    const Point2& b = P[wrap(k + 1, n)];
    if (X.x < std::min(a.x, b.x) - dist || X.x > std::max(a.x, b.x) + dist || X.y < std::min(a.y, b.y) - dist ||
        X.y > std::max(a.y, b.y) + dist)
        return false;
    if (Point2::distanceSquared(a, b) < kZeroEdgeLengthSquared) return false;
    Line2 line(a, b);
    double t = line.parameterOf(X);
    double distance;
    if (t < 0)
        distance = Point2::distance(X, a);
    else if (t > 1)
        distance = Point2::distance(X, b);
    else
        distance = std::fabs(line.signedDistance(X));
    return distance < dist;
}

bool findCollision(const Point2& X, const Array<Point2>& P, double dist, int32_t& k) {
    for (int32_t e = 0; e < P.count(); ++e) {
        if (pointNearEdge(X, P, dist, e)) {
            k = e;
            return true;
        }
    }
    return false;
}

void closedOutlineNormals(const Array<Point2>& P, Array<Point2>& N) {
    computeLoopNormals(P, N);
}

namespace {

// Twice the signed area of the closed outline: positive counter-clockwise.
double doubleArea(const Array<Point2>& P) {
    double a = 0;
    const int32_t n = P.count();
    for (int32_t i = 0; i < n; ++i) a += P[i].cross(P[wrap(i + 1, n)]);
    return a;
}

// Whether X lies inside the closed outline (even-odd rule).
bool insideOutline(const Point2& X, const Array<Point2>& P) {
    bool in = false;
    const int32_t n = P.count();
    for (int32_t i = 0, j = n - 1; i < n; j = i++) {
        const Point2 &a = P[i], &b = P[j];
        if ((a.y > X.y) != (b.y > X.y) && X.x < (b.x - a.x) * (X.y - a.y) / (b.y - a.y) + a.x) in = !in;
    }
    return in;
}

} // namespace

// The types the engine (OutlineOffsetWork) holds are named in qx itself, not in the unnamed namespace: a type with
// linkage holding members of the unnamed namespace is refused when this file is compiled inside a unity batch.

// A gathered edge's box widened by the pull-back's distance, as nearEdge works it out.
struct NearEdgeBox {
    double x0, x1, y0, y1;
    int32_t edge;
};

// What OutlineIndex keeps between the offsets of one engine, so that the sweep's ring after ring builds its grid and
// gathers its edges without allocating: the outline's grid, the stamp of the outline it was built for, and the
// pull-back's gathered edges.
struct OutlineIndexScratch {
    SegmentGrid2 grid;
    uint64_t griddedOutline = ~uint64_t{0};
    Array<NearEdgeBox> boxes{0, 32};
    // One bit per outline edge, the pull-back's edges met in the grid; all clear between searches.
    Array<uint64_t> wayBits{0, 32};
};

namespace {

// The outline's edges for the repair's many questions about one outline: which edge first comes near a point, and
// whether a point lies inside. Small outlines are searched edge by edge; larger ones through a grid, which finds the
// same edges.
class OutlineIndex {
public:
    // lines[e] is Line2(P[e], P[e + 1]), made once for the outline; boxes holds the least and greatest x and the
    // least and greatest y of each edge in turn. shortcuts: whether the pull-back may search the edges near its way
    // only (the offset's shortcuts).
    // outline: the stamp of P (OutlineCorners), which changes whenever P does.
    // scratch: the engine's, which the index uses for its grid and its searches.
    OutlineIndex(const Array<Point2>& P, const Array<Line2>& lines, const double* boxes, bool shortcuts,
                 uint64_t outline, OutlineIndexScratch& scratch)
        : P_(P), lines_(lines), boxes_(boxes), gridded_(P.count() > kGridFrom), shortcuts_(shortcuts),
          grid_(scratch.grid), scratch_(scratch) {
        if (!gridded_) return;
        // The sweep offsets one outline ring after ring: the grid of the last outline serves again while the outline
        // is the same.
        uint64_t& griddedOutline = scratch.griddedOutline;
        if (outline == griddedOutline) return;
        griddedOutline = ~uint64_t{0};
        grid_.build(P);
        griddedOutline = outline;
    }
    OutlineIndex(const OutlineIndex&) = delete;
    OutlineIndex& operator=(const OutlineIndex&) = delete;

    // The grid over the outline's edges, where it has one.
    const SegmentGrid2* grid() const { return gridded_ ? &grid_ : nullptr; }

    // As findCollision: the lowest-numbered edge nearer than dist to X.
    bool collision(const Point2& X, double dist, int32_t& k) const {
        if (!gridded_) {
            for (int32_t e = 0; e < P_.count(); ++e) {
                if (nearEdge(X, dist, e)) {
                    k = e;
                    return true;
                }
            }
            return false;
        }
        int32_t best = P_.count();
        grid_.forEachNear(X.x - dist, X.x + dist, X.y - dist, X.y + dist, [&](int32_t e) {
            if (e < best && nearEdge(X, dist, e)) best = e;
        });
        if (best == P_.count()) return false;
        k = best;
        return true;
    }

    // Whether any edge is nearer than dist to X: collision's answer without which edge, found by stopping at the
    // first.
    bool anyNear(const Point2& X, double dist) const {
        if (!gridded_) {
            for (int32_t e = 0; e < P_.count(); ++e)
                if (nearEdge(X, dist, e)) return true;
            return false;
        }
        return grid_.anyNear(X.x - dist, X.x + dist, X.y - dist, X.y + dist,
                             [&](int32_t e) { return nearEdge(X, dist, e); });
    }

    // As insideOutline.
    bool inside(const Point2& X) const {
        if (!gridded_) return insideOutline(X, P_);
        bool in = false;
        const int32_t n = P_.count();
        grid_.forEachInRow(X.y, [&](int32_t e) {
            // Edge e joins points e + 1 and e, in the order insideOutline takes them.
            const Point2 &a = P_[e + 1 == n ? 0 : e + 1], &b = P_[e];
            if ((a.y > X.y) != (b.y > X.y) && X.x < (b.x - a.x) * (X.y - a.y) / (b.y - a.y) + a.x) in = !in;
        });
        return in;
    }

    // As pullBack.
    void pullBack(const Point2& A, const Point2& B, double dist, Point2& R, int32_t& edge) const {
        // Every point the halving asks about lies on the way from A to B (to rounding): only the edges whose boxes,
        // widened by dist, meet the way's box can come near one, and they are gathered once, lowest index first.
        // The gathered edges come with their boxes widened by dist, as nearEdge works them out, made once for every
        // step. The list is room only: the boxes are its first count entries.
        using Near = NearEdgeBox;
        Array<Near>& boxes = scratch_.boxes;
        const int32_t count = shortcuts_ ? edgesNearWay(A, B, dist, boxes) : -1;
        const bool gathered = count >= 0;
        Near* const near = boxes.data();
        // The gathered boxes through locals, and the box of the edge last found (nearEdge's box test, made once).
        const Near* const boxFirst = near;
        const Near* const boxEnd = boxFirst + std::max(count, 0);
        const Near* foundBox = nullptr;
        auto firstNear = [&](const Point2& X, int32_t& k) {
            if (!gathered) return collision(X, dist, k);
            for (const Near* box = boxFirst; box != boxEnd; ++box) {
                if (X.x < box->x0 || X.x > box->x1 || X.y < box->y0 || X.y > box->y1) continue;
                if (nearLine(X, dist, box->edge)) {
                    k = box->edge;
                    foundBox = box;
                    return true;
                }
            }
            return false;
        };
        auto nearFound = [&](const Point2& X, int32_t k) {
            if (!foundBox) return nearEdge(X, dist, k);
            const Near& box = *foundBox;
            if (X.x < box.x0 || X.x > box.x1 || X.y < box.y0 || X.y > box.y1) return false;
            return nearLine(X, dist, k);
        };
        double lo = 0, hi = 1;
        int32_t found = -1;
        while (hi - lo > kPullBackFraction) {
            double mid = (lo + hi) / 2;
            Point2 X = A * (1 - mid) + B * mid;
            bool near = found >= 0 && nearFound(X, found);
            int32_t k;
            if (!near && firstNear(X, k)) {
                near = true;
                found = k;
            }
            if (near)
                hi = mid;
            else
                lo = mid;
        }
        // When the collision lies within the last step of the way, the edge that B itself meets stands for it.
        if (found < 0) {
            int32_t k;
            if (firstNear(B, k)) found = k;
        }
        edge = found + 1;
        R = A * (1 - lo) + B * lo;
    }

    // How far from X every edge outside the run of count edges from edge first on (indices mod n) lies, as far as
    // a search of the box of half-width reach round X tells: the distance to the nearest such edge, or reach when
    // none comes that near (a grid search may then answer more). rows: the x, y and squared length of every edge's
    // direction, a row of n each (OutlineCorners::edgeRows). The distances are true to a few units in the last place,
    // far inside the margins the clearances keep.
    double clearOutsideRun(const Point2& X, int32_t first, int32_t count, double reach, const double* rows) const {
        const int32_t n = P_.count();
        const Point2* const p = P_.data();
        const double *ex = rows, *ey = rows + n, *eq = rows + 2 * n;
        // Squared distances, one root at the end.
        double best = std::numeric_limits<double>::infinity();
        // The run's edges are passed over: first..first + count - 1 when the run does not wrap past the last edge,
        // else from first to the last edge and from edge 0 to wrapEnd - 1.
        const int32_t wrapEnd = first + count - n;
        auto consider = [&](int32_t e, auto wraps) {
            if constexpr (decltype(wraps)::value) {
                if (e >= first || e < wrapEnd) return;
            } else {
                if (static_cast<uint32_t>(e - first) < static_cast<uint32_t>(count)) return;
            }
            // From the edge's start, along its direction: before the start the start is nearest, past the end the
            // end, and in between the line, whose distance is the cross product over the edge's length.
            const double dx = X.x - p[e].x, dy = X.y - p[e].y, abx = ex[e], aby = ey[e], q = eq[e];
            const double along = dx * abx + dy * aby;
            double d2;
            if (along <= 0) {
                d2 = dx * dx + dy * dy;
            } else if (along >= q) {
                const double fx = dx - abx, fy = dy - aby;
                d2 = fx * fx + fy * fy;
            } else {
                const double c = abx * dy - aby * dx;
                d2 = c * c / q;
            }
            best = std::min(best, d2);
        };
        auto search = [&](auto wraps) {
            if (!gridded_) {
                for (int32_t e = 0; e < n; ++e) consider(e, wraps);
                return;
            }
            grid_.forEachNear(X.x - reach, X.x + reach, X.y - reach, X.y + reach,
                              [&](int32_t e) { consider(e, wraps); });
        };
        if (wrapEnd > 0)
            search(std::true_type{});
        else
            search(std::false_type{});
        return gridded_ ? std::min(std::sqrt(best), reach) : std::sqrt(best);
    }

private:
    // The edges whose boxes, widened by dist, meet the box of the way from A to B, ascending, each with that widened
    // box: every other edge fails nearEdge's box test at every point of the way. They are the first entries of room,
    // whose count is only its size (grown when needed, never cut: setting the count is a call); the answer is how
    // many. A way or distance that is not finite gathers nothing (-1): the search then asks collision as it would
    // without the list.
    int32_t edgesNearWay(const Point2& A, const Point2& B, double dist, Array<NearEdgeBox>& room) const {
        if (!std::isfinite(A.x) || !std::isfinite(A.y) || !std::isfinite(B.x) || !std::isfinite(B.y) ||
            !std::isfinite(dist))
            return -1;
        // Points on the way are made as A (1 - t) + B t with t a short binary fraction, which strays past the ends'
        // box by a few units in the last place of the coordinates at most.
        const double slack =
            1e-12 * (1 + std::max(std::max(std::fabs(A.x), std::fabs(A.y)), std::max(std::fabs(B.x), std::fabs(B.y))));
        const double x0 = std::min(A.x, B.x) - slack, x1 = std::max(A.x, B.x) + slack;
        const double y0 = std::min(A.y, B.y) - slack, y1 = std::max(A.y, B.y) + slack;
        const int32_t n = P_.count();
        // Every edge at most once: the room is sized for all of them, and the edges are written through a cursor (the
        // list's own append is a call per edge).
        if (room.count() < n) sizeForFill(room, n);
        NearEdgeBox* const at = room.data();
        int32_t taken = 0;
        const double* const boxes = boxes_;
        auto take = [&](int32_t e) {
            // The edge's box as std::min and std::max of its ends make it, made once per outline.
            const double* const box = boxes + 4 * e;
            const NearEdgeBox widened{box[0] - dist, box[1] + dist, box[2] - dist, box[3] + dist, e};
            if (x1 < widened.x0 || x0 > widened.x1 || y1 < widened.y0 || y0 > widened.y1) return;
            at[taken++] = widened;
        };
        if (!gridded_) {
            for (int32_t e = 0; e < n; ++e) take(e);
            return taken;
        }
        // A long edge sits in several cells of the box, and the cells' edges come in no overall order: the edges met
        // are marked in a bit per edge and read back ascending, each once and tested then, the bits cleared on the
        // way.
        Array<uint64_t>& bitRoom = scratch_.wayBits;
        const int32_t words = (n + 63) / 64;
        if (bitRoom.count() < words) {
            const int32_t had = bitRoom.count();
            bitRoom.setCount(words);
            std::fill(bitRoom.data() + had, bitRoom.data() + words, uint64_t{0});
        }
        uint64_t* const bits = bitRoom.data();
        int32_t lowWord = words, highWord = -1;
        grid_.forEachNear(x0 - dist, x1 + dist, y0 - dist, y1 + dist, [&](int32_t e) {
            const int32_t w = e >> 6;
            bits[w] |= uint64_t{1} << (e & 63);
            lowWord = std::min(lowWord, w);
            highWord = std::max(highWord, w);
        });
        for (int32_t w = lowWord; w <= highWord; ++w) {
            for (uint64_t rest = bits[w]; rest != 0; rest &= rest - 1) {
                take((w << 6) + __builtin_ctzll(rest));
            }
            bits[w] = 0;
        }
        return taken;
    }

    // As pointNearEdge, with the edge's line made once.
    bool nearEdge(const Point2& X, double dist, int32_t k) const {
        const double* const box = boxes_ + 4 * k;
        if (X.x < box[0] - dist || X.x > box[1] + dist || X.y < box[2] - dist || X.y > box[3] + dist) return false;
        return nearLine(X, dist, k);
    }

    // nearEdge for a point X inside the edge's box widened by dist.
    bool nearLine(const Point2& X, double dist, int32_t k) const {
        const int32_t n = P_.count();
        const Point2& a = P_[k];
        const Point2& b = P_[k + 1 == n ? 0 : k + 1];
        // The line's direction is b - a: its squared length is the edge's, and the parameter is Line2::parameterOf's,
        // written out.
        const Line2& line = lines_[k];
        const double dd = line.direction.dot(line.direction);
        if (dd < kZeroEdgeLengthSquared) return false;
        double t = (X - line.origin).dot(line.direction) / dd;
        double distance;
        if (t < 0)
            distance = Point2::distance(X, a);
        else if (t > 1)
            distance = Point2::distance(X, b);
        else
            distance = std::fabs(line.signedDistance(X));
        return distance < dist;
    }

    // Below this many edges a search of every edge is as quick as building the grid.
    static constexpr int32_t kGridFrom = 12;
    const Array<Point2>& P_;
    const Array<Line2>& lines_;
    const double* const boxes_;
    const bool gridded_;
    const bool shortcuts_;
    SegmentGrid2& grid_;
    OutlineIndexScratch& scratch_;
};

// Signed area (doubled) of the loop that the points first..last (indices mod n) make with X standing before the
// first and after the last.
double runLoopArea(const Array<Point2>& Q, int32_t first, int32_t last, const Point2& X) {
    const int32_t n = Q.count();
    double a = 0;
    Point2 prev = X;
    for (int32_t k = first;; k = wrap(k + 1, n)) {
        a += prev.cross(Q[k]);
        prev = Q[k];
        if (k == last) break;
    }
    return a + prev.cross(X);
}

// Whether the edges a0-a1 and b0-b1 cross at one point inside both; X receives that point. Edges that only touch,
// run along each other or have no length do not cross.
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
bool fansFrom(const Array<Point2>& P, int32_t first, int32_t last, const Point2& X) {
    const int32_t n = P.count();
    int32_t sign = 0;
    Point2 prev = X;
    for (int32_t k = first;; k = wrap(k + 1, n)) {
        const double c = (prev - X).cross(P[k] - X);
        const int32_t sg = c > 0 ? 1 : c < 0 ? -1 : 0;
        if (sg != 0 && sign != 0 && sg != sign) return false;
        if (sg != 0) sign = sg;
        prev = P[k];
        if (k == last) break;
    }
    return true;
}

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

// Joins ring points whose walls would twist. The wall band of outline edge i runs from P[i] and P[i + 1] to Q[i] and
// Q[i + 1]; where the two connectors P[i]-Q[i] and P[i + 1]-Q[i + 1] cross, the band is a bow tie and its triangles
// fold over their neighbours. That happens beside a run collapsed onto one point that came to lie beyond its
// neighbour's connector (a short zigzag inside a sliver); the neighbour joins the run's point, and the band becomes a
// triangle fanned from it, as the run's own bands are. Each join leaves one distinct point fewer, so n rounds suffice.
// repairs: the alternatives the ring is made with; seen gathers those it could have applied.
// same: the engine's list for a mark per ring point, whether it equals the next.
void joinTwistedBands(Array<Point2>& Q, const Array<Point2>& P, uint8_t repairs, uint8_t& seen, Array<uint8_t>& same) {
    const int32_t n = Q.count();
    if (n < 3) return;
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
            if (runBefore) {
                Q[j] = Q[i];
                moved(j);
            } else {
                Q[i] = Q[j];
                moved(i);
            }
            joined = true;
        }
        if (!joined) return;
    }
}

// Where neither loop of a crossing fans out from the crossing point, the edge fj may still only poke through edge fi
// with a short run of ring points: a run collapsed onto a point pulled back to just inside the distance (a hair
// beyond the offset line of the slot's other side), or a corner left on the far side where a slot's end turns. That
// run, the points of the shorter way from edge fj that lie strictly on the far side of edge fi's line, collapses onto
// the ring point beside it from which its outline fans out; the ring then passes edge fi on its own side. The shorter
// way must stop before edge fi and short of half the ring. Returns whether a run was collapsed.
bool clipPocket(Array<Point2>& Q, const Array<Point2>& P, int32_t fi, int32_t fj) {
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
    auto runFrom = [&](int32_t start, int32_t step, int32_t& first, int32_t& last) {
        const int32_t s = side(Q[start]);
        if (s == 0) return n;
        int32_t count = 0, k = start, end = start;
        while (side(Q[k]) == s) {
            if (k == fi || k == wrap(fi + 1, n) || ++count > n / 2) return n;
            end = k;
            k = wrap(k + step, n);
        }
        first = step > 0 ? start : end;
        last = step > 0 ? end : start;
        return count;
    };
    int32_t f1 = 0, l1 = 0, f2 = 0, l2 = 0;
    const int32_t ahead = runFrom(wrap(fj + 1, n), 1, f1, l1), behind = runFrom(fj, -1, f2, l2);
    if (std::min(ahead, behind) >= n) return false;
    const int32_t first = ahead <= behind ? f1 : f2, last = ahead <= behind ? l1 : l2;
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
// From this many ring edges on, a sweep first asks whether any pair crosses at all.
constexpr int32_t kCrossingSweepFrom = 16;

} // namespace

// An edge's box in the crossing sweep.
struct CrossingSpan {
    double x0, x1, y0, y1;
    int32_t edge;
};

// What the self-crossing search keeps between the rings of one engine: the ring's grid, the edges whose crossings are
// left, and the sweep's order of the last ring with the stamp of its outline.
struct CrossingScratch {
    SegmentGrid2 grid;
    Array<uint8_t> kept{0, 100};
    std::vector<CrossingSpan> spans;
    uint64_t lastOutline = ~uint64_t{0};
};

namespace {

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
    for (const Span* a = first; a != last; ++a) {
        const double ax1 = a->x1, ay0 = a->y0, ay1 = a->y1;
        const int32_t ae = a->edge;
        // Every later span starts at or right of a's start: those starting beyond its end meet it nowhere.
        for (const Span* b = a + 1; b != last && b->x0 <= ax1; ++b) {
            if (b->y1 < ay0 || b->y0 > ay1) continue;
            const int32_t i = std::min(ae, b->edge), j = std::max(ae, b->edge);
            if (j < i + 2 || (i == 0 && j == n - 1)) continue;
            Point2 X;
            if (edgesCross(q[i], q[i + 1], q[j], q[j + 1 == n ? 0 : j + 1], X)) return true;
        }
    }
    return false;
}

// sweepFirst: ask anyCrossing before searching (the offset's shortcuts). outline: the stamp of P (OutlineCorners).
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
    // Larger rings find the crossing edges through a grid, rebuilt after every clip; the first crossing pair in
    // edge order is the same either way.
    const bool gridded = n > kCrossingGridFrom;
    SegmentGrid2& grid = scratch.grid;
    bool gridStale = true;
    int32_t from = 0;
    for (int32_t pass = 0; pass < 2 * n; ++pass) {
        if (gridded && gridStale) {
            grid.build(Q, false);
            gridStale = false;
        }
        int32_t fi = -1, fj = -1;
        Point2 X;
        for (int32_t i = from; i < n && fi < 0; ++i) {
            if (kept[i]) continue;
            const Point2 &a0 = Q[i], &a1 = Q[wrap(i + 1, n)];
            const double ax0 = std::min(a0.x, a1.x), ax1 = std::max(a0.x, a1.x);
            const double ay0 = std::min(a0.y, a1.y), ay1 = std::max(a0.y, a1.y);
            auto crosses = [&](int32_t j, Point2& at) {
                if (i == 0 && j == n - 1) return false;
                const Point2 &b0 = Q[j], &b1 = Q[wrap(j + 1, n)];
                if (std::max(b0.x, b1.x) < ax0 || std::min(b0.x, b1.x) > ax1 || std::max(b0.y, b1.y) < ay0 ||
                    std::min(b0.y, b1.y) > ay1)
                    return false;
                return edgesCross(a0, a1, b0, b1, at);
            };
            if (gridded) {
                int32_t best = n;
                grid.forEachNear(ax0, ax1, ay0, ay1, [&](int32_t j) {
                    Point2 at;
                    if (j >= i + 2 && j < best && crosses(j, at)) {
                        best = j;
                        X = at;
                    }
                });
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
            if (clipPocket(Q, P, fi, fj)) {
                from = 0;
                gridStale = true;
            } else {
                kept[fi] = 1;
            }
            continue;
        }
        for (int32_t k = first;; k = wrap(k + 1, n)) {
            Q[k] = X;
            if (k == last) break;
        }
        gridStale = true;
    }
}

} // namespace

// The one rule in which the two offsets differ: at which sharp turns a corner beside a very short edge is moved
// along the longer edge's normal alone instead of being mitred into a spike.
enum class ShortEdgeRule { RightTurns, ByDistanceSign };

namespace {

// How a ring point is made from its outline point: moved along the next edge's normal alone (beside a very short
// edge before it at a sharp turn), along the previous edge's normal alone (beside one after it), along the next
// edge's normal from that edge's start (a straight stretch), or mitred where the two offset lines meet.
constexpr int8_t kAlongNextNormal = 0, kAlongPrevNormal = 1, kStraight = 2, kMitre = 3;

// A turn of more than this (30 degrees) either way is sharp.
constexpr double kSharpTurn = 0.5235987833;

// Whether the turn from unit direction a to b, with c = a x b and dd = a . b, is sharp: -1 to the right (atan2(c, dd)
// below -kSharpTurn), 1 to the left (above kSharpTurn), 0 neither. Away from the threshold the products decide, with
// a margin far past the rounding of the angle; near it, and for zeros and numbers that are not finite, the angle
// itself does (always, when quick is false).
int8_t sharpTurnOf(double c, double dd, bool quick) {
    static const double tanSharp = std::tan(kSharpTurn);
    if (quick && std::isfinite(c) && std::isfinite(dd)) {
        // In front (dd > 0) the angle's tangent is c / dd.
        if (dd >= 1e-300) {
            const double limit = dd * tanSharp;
            if (std::fabs(c) < limit * (1 - 1e-6)) return 0;
            if (std::fabs(c) > limit * (1 + 1e-6)) return c > 0 ? 1 : -1;
        } else if (dd < 0 && c != 0) {
            // Turned back by more than a right angle.
            return c > 0 ? 1 : -1;
        }
    }
    const double turn = std::atan2(c, dd);
    return turn < -kSharpTurn ? -1 : turn > kSharpTurn ? 1 : 0;
}

// What the mitres take from the outline alone, at every point: the lines of the edges prevEdgeLine and nextEdgeLine
// give, their unit directions and whether they turn sharply. The sweep offsets one outline ring after ring, so the
// engine keeps the last outline's corners, and they serve again while the outline is the same, bit for bit.
} // namespace

struct OutlineCorners {
    Array<Point2> outline{0, 100};
    Array<Line2> lines{0, 100}; // the line of edge e, from point e to point e + 1
    Array<int32_t> prev{0, 100}, next{0, 100};
    Array<Point2> a{0, 100}, b{0, 100};
    Array<Point2> unit{0, 100};  // per edge: its line's unit direction
    Array<int8_t> sharp{0, 100}; // sharpTurnOf the point's two edges
    // How each point's ring point is made (a MitreKind), under the short-edge rule at sharp right turns and under the
    // rule at sharp left turns.
    Array<int8_t> mitreRight{0, 100}, mitreLeft{0, 100};
    // The points of each rule whose ring point is not mitred, ascending.
    Array<int32_t> unmitredRight{0, 100}, unmitredLeft{0, 100};
    // What the mitre reads at every point, one row of n per quantity (kMitreRows rows): the previous line's origin,
    // normal and direction, the next line's origin and normal. Every ring point is mitred from them in one straight
    // loop, two points at a time where the processor pairs doubles; the few points made otherwise are put right after.
    Array<double> mitreRows{0, 100};
    // The direction of every edge's line, the x row then the y row, then its squared length.
    Array<double> edgeRows{0, 100};
    // Every edge's box: its least and greatest x, then y (std::min and std::max of its start and end, in that order).
    Array<double> edgeBoxes{0, 100};
    double area = 0;    // doubleArea(outline)
    uint64_t stamp = 0; // changes whenever the outline does

    // The repair's shortcut (prepareClearances): per point, how far from it every outline edge outside the point's
    // supported run lies (minus a safety margin; 0 or less: no shortcut), and the even-odd side of the region
    // beyond the run (-1 until a ring has asked). tolerance is the rounding allowance of the outline's coordinates.
    bool shortcuts = true; // the engine's shortcut switch when the rings kept were made
    bool clearanceReady = false;
    double tolerance = 0;
    Array<double> clearance{0, 100};
    Array<int8_t> side{0, 100};
    // The same for the window of kWindowReach edges each way round a point that has no supported run (see
    // prepareClearances): how far every edge outside the window lies (0 or less: no shortcut), and the side.
    Array<double> windowClearance{0, 100};
    Array<int8_t> windowSide{0, 100};
    // What the shortcut tests read at every point, one row of n per quantity (kPointRows rows): the point, the normal
    // and offset of its previous and next lines, its clearance and window clearance; then the normal and offset of
    // every edge's line in three rows running on past the ring's end so that each point's window is one stretch.
    // Made with the clearances, when the window has all its edges (four points or more).
    Array<double> shortcutRows{0, 100};

    const Line2& prevLine(int32_t i) const { return lines[prev[i]]; }
    const Line2& nextLine(int32_t i) const { return lines[next[i]]; }

    // Made for P, unless they are P's already (with the same shortcut switch).
    void use(const Array<Point2>& P, bool withShortcuts) { prepare(P, withShortcuts); }

    // Rings already made from this outline: the front and back of a symmetric edge, and the rings of equal
    // offset along a straight stretch of a profile, ask for the same distance again.
    // A ring made with other repairs is another ring; each keeps which repairs it could have applied.
    const Array<Point2>* remembered(double d, ShortEdgeRule rule, uint8_t repairs, uint8_t& seen) const {
        // The distance first: the rings kept for an outline differ in it nearly always.
        for (size_t k = 0; k < ringsKept; ++k)
            if (std::memcmp(&rings[k].d, &d, sizeof d) == 0 && rings[k].rule == rule && rings[k].repairs == repairs) {
                seen = rings[k].seen;
                return &rings[k].points;
            }
        return nullptr;
    }
    void remember(double d, ShortEdgeRule rule, uint8_t repairs, uint8_t seen, const Array<Point2>& Q) {
        if (ringsKept >= kRingsKept) return;
        if (ringsKept == rings.size()) rings.emplace_back();
        Ring& r = rings[ringsKept++];
        r.d = d;
        r.rule = rule;
        r.repairs = repairs;
        r.seen = seen;
        copyPoints(Q, r.points);
    }
    // Copies the points into to's own storage, which it keeps while large enough.
    static void copyPoints(const Array<Point2>& from, Array<Point2>& to) {
        sizeForFill(to, from.count());
        std::copy(from.begin(), from.end(), to.begin());
    }

    static constexpr int32_t kMitreRows = 10;

private:
    struct Ring {
        double d = 0;
        ShortEdgeRule rule = ShortEdgeRule::RightTurns;
        uint8_t repairs = 0, seen = 0;
        Array<Point2> points{0, 100};
    };
    // A profile's rings for one outline; past this many, further rings are made each time. The first ringsKept are
    // this outline's; the entries beyond keep their storage for the next outline's rings.
    static constexpr size_t kRingsKept = 64;
    std::vector<Ring> rings;
    size_t ringsKept = 0;

    void prepare(const Array<Point2>& P, bool withShortcuts) {
        const int32_t n = P.count();
        if (shortcuts == withShortcuts && outline.count() == n &&
            std::memcmp(outline.data(), P.data(), sizeof(Point2) * n) == 0)
            return;
        shortcuts = withShortcuts;
        ringsKept = 0;
        ++stamp;
        clearanceReady = false;
        outline.setCount(0);
        sizeForFill(lines, n);
        sizeForFill(prev, n);
        sizeForFill(next, n);
        sizeForFill(a, n);
        sizeForFill(b, n);
        sizeForFill(sharp, n);
        sizeForFill(mitreRight, n);
        sizeForFill(mitreLeft, n);
        sizeForFill(edgeRows, 3 * n);
        sizeForFill(edgeBoxes, 4 * n);
        sizeForFill(unit, n);
        sizeForFill(mitreRows, kMitreRows * n);
        unmitredRight.setCount(0);
        unmitredLeft.setCount(0);
        // Every table through a local: the byte stores below may alias anything, and would otherwise make each point
        // load the tables again.
        const Point2* const p = P.data();
        Line2* const line = lines.data();
        Point2* const u = unit.data();
        double* const rowX = edgeRows.data();
        double* const rowY = rowX + n;
        double* const rowQ = rowY + n;
        double* const box = edgeBoxes.data();
        for (int32_t e = 0; e < n; ++e) {
            // Line2's line and the edge's unit direction, written out to share the one root: Line2 normalises the
            // quarter-turned direction, whose squared length is the direction's to the bit, and the unit direction
            // scales by the same reciprocal.
            const Point2& from = p[e];
            const Point2& to = p[e + 1 == n ? 0 : e + 1];
            Line2& l = line[e];
            l.origin = from;
            l.direction = to - from;
            const double x = l.direction.x, y = l.direction.y;
            const double dd = x * x + y * y;
            if (dd > 1e-5) {
                const double s = 1.0 / std::sqrt(dd);
                l.normal = Point2(s * -y, s * x);
                u[e] = Point2(s * x, s * y);
            } else {
                l.normal = Point2(1, 0);
                u[e] = l.direction.normalized();
            }
            l.offset = -l.normal.dot(l.origin);
            rowX[e] = x;
            rowY[e] = y;
            rowQ[e] = dd;
            box[4 * e] = std::min(from.x, to.x);
            box[4 * e + 1] = std::max(from.x, to.x);
            box[4 * e + 2] = std::min(from.y, to.y);
            box[4 * e + 3] = std::max(from.y, to.y);
        }
        int32_t* const prevOf = prev.data();
        int32_t* const nextOf = next.data();
        Point2* const pa = a.data();
        Point2* const pb = b.data();
        int8_t* const sharpAt = sharp.data();
        int8_t* const right = mitreRight.data();
        int8_t* const left = mitreLeft.data();
        double* const row = mitreRows.data();
        const bool quick = shortcuts;
        for (int32_t i = 0; i < n; ++i) {
            // The same edges prevEdgeLine and nextEdgeLine settle on, the last one tried when every edge has no
            // length. Nearly always the point's own two edges, whose squared lengths the row holds.
            const int32_t own = i == 0 ? n - 1 : i - 1;
            int32_t e = own;
            if (!(rowQ[own] != 0)) {
                for (int32_t k = 1; k <= n; ++k) {
                    e = wrap(static_cast<int64_t>(i) - k, n);
                    if (line[e].directionLengthSquared() != 0) break;
                }
            }
            const int32_t before = e;
            e = i;
            if (!(rowQ[i] != 0)) {
                for (int32_t k = 0; k < n; ++k) {
                    e = wrap(static_cast<int64_t>(i) + k, n);
                    if (line[e].directionLengthSquared() != 0) break;
                }
            }
            const int32_t after = e;
            prevOf[i] = before;
            nextOf[i] = after;
            const Point2 ai = u[before], bi = u[after];
            pa[i] = ai;
            pb[i] = bi;
            const int8_t turn = sharpTurnOf(ai.cross(bi), ai.dot(bi), quick);
            sharpAt[i] = turn;
            auto kind = [&](bool shortEdgeRule) {
                const Point2& Pi = p[i];
                if (shortEdgeRule && Point2::distance(Pi, p[i == 0 ? n - 1 : i - 1]) < 0.01) return kAlongNextNormal;
                if (shortEdgeRule && Point2::distance(p[i + 1 == n ? 0 : i + 1], Pi) < 0.01) return kAlongPrevNormal;
                if (ai.dot(bi) > 0.9999) return kStraight;
                return kMitre;
            };
            right[i] = kind(turn < 0);
            left[i] = kind(turn > 0);
            const Line2 &l1 = line[before], &l2 = line[after];
            double* r = row + i;
            r[0] = l1.origin.x;
            r[n] = l1.origin.y;
            r[2 * n] = l1.normal.x;
            r[3 * n] = l1.normal.y;
            r[4 * n] = l1.direction.x;
            r[5 * n] = l1.direction.y;
            r[6 * n] = l2.origin.x;
            r[7 * n] = l2.origin.y;
            r[8 * n] = l2.normal.x;
            r[9 * n] = l2.normal.y;
        }
        for (int32_t i = 0; i < n; ++i) {
            if (right[i] != kMitre) unmitredRight.append(i);
            if (left[i] != kMitre) unmitredLeft.append(i);
        }
        area = doubleArea(P);
        copyPoints(P, outline);
    }
};

// A far edge gathered for a point's stop at the middle, with a floor under its distance from any stop tried.
struct NearEdge {
    double floor;
    int32_t edge;
};

// Everything an engine keeps between its offsets: the last outline's corners and rings, the grids and lists of the
// repair, the alternative repairs rings are made with and those rings could have applied, and the shortcut switch.
struct OutlineOffsetWork {
    OutlineCorners corners;
    OutlineIndexScratch index;
    // The far edges that may stop a point at the channel's middle, gathered once per point, nearest box first.
    Array<NearEdge> nearEdges{0, 64};
    CrossingScratch crossings;
    // Per-point marks of the repair; every entry is written before it is read.
    Array<uint8_t> stopped{0, 100}, hit{0, 100}, codes{0, 100}, full{0, 100}, same{0, 100};
    uint8_t repairs = 0;
    uint8_t seen = 0;
    bool shortcuts = true;
};

namespace {

void computeOffset(const Array<Point2>& P, double d, Array<Point2>& Q, ShortEdgeRule rule, OutlineOffsetWork& work);

// Points followed along the outline each way from a point when its supported run is sought: the edges beyond are
// already farther off than the rings reach.
constexpr int32_t kRunReach = 4;
// Edges each way from a point in its window.
constexpr int32_t kWindowReach = 2;
// Rows of OutlineCorners::shortcutRows that hold one entry per point.
constexpr int32_t kPointRows = 10;
// The clearances are sought this many times the outline's mean edge length round each point: about the reach of the
// rings of a bevel on its outline. A wider search settles a few more ring points without the full search but costs
// more, once per outline, than they save; the rings are the same whatever the reach.
constexpr double kClearanceSought = 1.25;
// Line2 gives a line of at most this squared length a stand-in normal.
constexpr double kTrustedLine = 1e-5;
// Offsets below this many times the outline's rounding allowance take no shortcut: the margins below would vanish.
constexpr double kShortcutFrom = 1e4;

// Most ring points lie well clear of the outline, and the repair's collision search and inside test for them are the
// bulk of its cost; the sweep offsets one outline ring after ring, so what decides them cheaply is worked out once per
// outline, and the answers are those of the full search, bit for bit.
// At point i the lines of its two edges bound half-planes H1 and H2 (the filled side of each line, the boundaries
// through P[i]). The supported run is the chain of edges on either side of P[i] whose points all lie in the wedge
// W = H1 ∩ H2 (the chain round a convex corner or along a straight or outward-bulging stretch; none at an inward
// corner, whose edges leave the wedge). The clearance is the distance from P[i] to the nearest edge outside the run.
// A ring point Q lying at least 0.9995 d outside H1 or H2 is at least that far from every edge of the run, and, when
// |Q - P[i]| + 0.999 d is within the clearance, at least 0.999 d from every other edge: the collision search finds
// nothing. The disc of the clearance round P[i] less W is connected (W is a wedge of less than 180 degrees with its
// apex at the disc's centre) and meets no edge, so every such Q of every ring lies on one even-odd side of the
// outline: the inside test is made once per point, on the first ring that asks, exactly, as Q is far from every edge.
// A point without a supported run (an inward corner, a stretch bending towards the offset side) gets a window instead:
// the edges kWindowReach each way, and windowClearance, the distance from P[i] to the nearest edge outside it. A ring
// point Q at least 0.9995 d beyond the line of every edge of the window (on the side the offset goes) is at least that
// far from each of those edges, as an edge lies on its line; when |Q - P[i]| + 0.999 d is within the window's
// clearance, no other edge comes within 0.999 d either. The set of such points (the clearance's disc cut by the open
// half-planes beyond the window's lines) is convex and meets no edge, so again one inside test per point serves
// every ring. Edges too short for a trustworthy line (Line2 gives them a stand-in normal) leave the window out.
void prepareClearances(OutlineCorners& c, const Array<Point2>& P, const OutlineIndex& outline) {
    if (c.clearanceReady) return;
    const int32_t n = P.count();
    double largest = 0, perimeter = 0;
    // A point that is not a finite number leaves the even-odd test without a closed outline, whose sides the regions
    // above rely on: such an outline takes the full search everywhere.
    bool finite = true;
    for (int32_t i = 0; i < n; ++i) {
        const Point2& p = P[i];
        largest = std::max(largest, std::max(std::fabs(p.x), std::fabs(p.y)));
        perimeter += Point2::distance(p, P[i + 1 == n ? 0 : i + 1]);
        finite = finite && std::isfinite(p.x) && std::isfinite(p.y);
    }
    const double tol = 1e-9 * (1 + largest), reach = kClearanceSought * perimeter / n;
    c.tolerance = tol;
    sizeForFill(c.clearance, n);
    sizeForFill(c.side, n);
    sizeForFill(c.windowClearance, n);
    sizeForFill(c.windowSide, n);
    const int32_t window = std::min(2 * kWindowReach, n);
    const double* const rows = c.edgeRows.data();
    for (int32_t i = 0; i < n; ++i) {
        if (!finite) {
            c.clearance[i] = c.windowClearance[i] = 0;
            c.side[i] = c.windowSide[i] = -1;
            continue;
        }
        c.clearance[i] = 0;
        c.side[i] = -1;
        c.windowClearance[i] = 0;
        c.windowSide[i] = -1;
        auto giveWindow = [&] {
            const int32_t first = wrap(static_cast<int64_t>(i) - kWindowReach, n);
            for (int32_t m = 0, e = first; m < window; ++m, e = e + 1 == n ? 0 : e + 1) {
                const double q = c.lines[e].directionLengthSquared();
                if (q > 0 && q <= kTrustedLine) return;
            }
            const double room = window >= n ? std::numeric_limits<double>::infinity()
                                            : outline.clearOutsideRun(P[i], first, window, reach, rows);
            c.windowClearance[i] = room * (1 - 1e-9) - tol;
        };
        const Line2 &l1 = c.prevLine(i), &l2 = c.nextLine(i);
        // Edges turning back on themselves leave W a sliver whose outside falls apart in two.
        if (l1.normal.dot(l2.normal) < -0.5 || std::fabs(l1.signedDistance(P[i])) > tol ||
            std::fabs(l2.signedDistance(P[i])) > tol) {
            giveWindow();
            continue;
        }
        auto inWedge = [&](const Point2& X) { return l1.signedDistance(X) >= -tol && l2.signedDistance(X) >= -tol; };
        int32_t ahead = 0, behind = 0;
        // Stepping round the ring from i: the points i + ahead + 1 and i - behind - 1.
        for (int32_t k = i + 1 == n ? 0 : i + 1; ahead < kRunReach && ahead < n && inWedge(P[k]);
             k = k + 1 == n ? 0 : k + 1)
            ++ahead;
        for (int32_t k = i == 0 ? n - 1 : i - 1; behind < kRunReach && behind + ahead < n && inWedge(P[k]);
             k = k == 0 ? n - 1 : k - 1)
            ++behind;
        // The point's own edges outside the run would leave no clearance at all.
        if (ahead == 0 || behind == 0) {
            giveWindow();
            continue;
        }
        const double room =
            ahead + behind >= n
                ? std::numeric_limits<double>::infinity()
                : outline.clearOutsideRun(P[i], wrap(static_cast<int64_t>(i) - behind, n), ahead + behind, reach, rows);
        c.clearance[i] = room * (1 - 1e-9) - tol;
    }
    c.shortcutRows.setCount(0);
    if (window == 2 * kWindowReach) {
        sizeForFill(c.shortcutRows, kPointRows * n + 3 * (n + window - 1));
        double* const row = c.shortcutRows.data();
        for (int32_t i = 0; i < n; ++i) {
            double* r = row + i;
            const Line2 &l1 = c.prevLine(i), &l2 = c.nextLine(i);
            r[0] = P[i].x;
            r[n] = P[i].y;
            r[2 * n] = l1.normal.x;
            r[3 * n] = l1.normal.y;
            r[4 * n] = l1.offset;
            r[5 * n] = l2.normal.x;
            r[6 * n] = l2.normal.y;
            r[7 * n] = l2.offset;
            r[8 * n] = c.clearance[i];
            r[9 * n] = c.windowClearance[i];
        }
        // The lines of edges -kWindowReach .. n + kWindowReach - 2 in turn (indices mod n): point i's window is the
        // four from entry i on.
        double* const lines = row + kPointRows * n;
        const int32_t span = n + window - 1;
        for (int32_t k = 0; k < span; ++k) {
            const Line2& l = c.lines[wrap(static_cast<int64_t>(k) - kWindowReach, n)];
            lines[k] = l.normal.x;
            lines[span + k] = l.normal.y;
            lines[2 * span + k] = l.offset;
        }
    }
    c.clearanceReady = true;
}

// Which of the repair's shortcuts settles each ring point Q[i] (kRunShortcut, kWindowShortcut, or 0: the full search),
// two points at a time with the scalar tests' operations on each, from the rows prepareClearances made. Points past
// the last pair are left to the caller.
constexpr uint8_t kRunShortcut = 1, kWindowShortcut = 2;
#if defined(__SSE2__)
int32_t pairedShortcuts(const OutlineCorners& c, const Array<Point2>& Q, double near, double outside,
                        Array<uint8_t>& codes) {
    const int32_t n = Q.count();
    if (c.shortcutRows.count() == 0) return 0;
    const double* const row = c.shortcutRows.data();
    const double *px = row, *py = row + n, *n1x = row + 2 * n, *n1y = row + 3 * n, *c1 = row + 4 * n,
                 *n2x = row + 5 * n, *n2y = row + 6 * n, *c2 = row + 7 * n, *clearance = row + 8 * n,
                 *windowClearance = row + 9 * n;
    const int32_t span = n + 2 * kWindowReach - 1;
    const double *lx = row + kPointRows * n, *ly = lx + span, *lc = ly + span;
    const __m128d vnear = _mm_set1_pd(near), voutside = _mm_set1_pd(outside), zero = _mm_setzero_pd();
    const __m128d sign = _mm_set1_pd(-0.0);
    const Point2* q = Q.data();
    uint8_t* code = codes.data();
    int32_t i = 0;
    for (; i + 2 <= n; i += 2) {
        const __m128d q0 = _mm_loadu_pd(&q[i].x), q1 = _mm_loadu_pd(&q[i + 1].x);
        const __m128d qx = _mm_unpacklo_pd(q0, q1), qy = _mm_unpackhi_pd(q0, q1);
        // -line.signedDistance(q) for the lines whose normals and offsets are (x, y, o).
        auto beyond = [&](const double* x, const double* y, const double* o) {
            const __m128d sd = _mm_add_pd(_mm_add_pd(_mm_mul_pd(_mm_loadu_pd(x), qx), _mm_mul_pd(_mm_loadu_pd(y), qy)),
                                          _mm_loadu_pd(o));
            return _mm_xor_pd(sd, sign);
        };
        // Point2::distance(q, P[i]) + near: the root of the squared length, or 0 when that is not above 0.
        const __m128d dx = _mm_sub_pd(qx, _mm_loadu_pd(px + i)), dy = _mm_sub_pd(qy, _mm_loadu_pd(py + i));
        const __m128d len2 = _mm_add_pd(_mm_mul_pd(dx, dx), _mm_mul_pd(dy, dy));
        const __m128d needed = _mm_add_pd(_mm_and_pd(_mm_cmpgt_pd(len2, zero), _mm_sqrt_pd(len2)), vnear);
        // std::max(a, b) >= outside, std::max taking a unless a < b.
        const __m128d a = beyond(n1x + i, n1y + i, c1 + i), b = beyond(n2x + i, n2y + i, c2 + i);
        const __m128d less = _mm_cmplt_pd(a, b);
        const __m128d larger = _mm_or_pd(_mm_and_pd(less, b), _mm_andnot_pd(less, a));
        const int run = _mm_movemask_pd(
            _mm_and_pd(_mm_cmple_pd(needed, _mm_loadu_pd(clearance + i)), _mm_cmpge_pd(larger, voutside)));
        int window = 0;
        if (run != 3) {
            __m128d w = _mm_cmple_pd(needed, _mm_loadu_pd(windowClearance + i));
            w = _mm_and_pd(w, _mm_cmpge_pd(beyond(lx + i, ly + i, lc + i), voutside));
            w = _mm_and_pd(w, _mm_cmpge_pd(beyond(lx + i + 1, ly + i + 1, lc + i + 1), voutside));
            w = _mm_and_pd(w, _mm_cmpge_pd(beyond(lx + i + 2, ly + i + 2, lc + i + 2), voutside));
            w = _mm_and_pd(w, _mm_cmpge_pd(beyond(lx + i + 3, ly + i + 3, lc + i + 3), voutside));
            window = _mm_movemask_pd(w) & ~run;
        }
        // kRunShortcut is 1 and kWindowShortcut 2: each lane's bit of the two masks.
        code[i] = static_cast<uint8_t>((run & 1) | (window & 1) << 1);
        code[i + 1] = static_cast<uint8_t>((run >> 1) | (window & 2));
    }
    return i;
}
#else
int32_t pairedShortcuts(const OutlineCorners&, const Array<Point2>&, double, double, Array<uint8_t>&) {
    return 0;
}
#endif

// Whether Q lies at least `outside` beyond the line of every edge of point i's window.
bool beyondWindow(const OutlineCorners& c, int32_t i, const Point2& Q, double outside) {
    const int32_t n = c.lines.count(), window = std::min(2 * kWindowReach, n);
    const int32_t first = wrap(static_cast<int64_t>(i) - kWindowReach, n);
    for (int32_t m = 0, e = first; m < window; ++m, e = e + 1 == n ? 0 : e + 1)
        if (!(-c.lines[e].signedDistance(Q) >= outside)) return false;
    return true;
}

// The even-odd side of ring point q of point i, when a neighbouring point's region (the clearance's disc less the
// wedge of its run, or cut by the half-planes beyond its window) has its side known and holds q: the region is
// connected and meets no edge, so all of it lies on one side. q must lie beyond the run's wedge or the window's lines
// as the repair's own shortcut asks (outside). -1 when neither neighbour tells.
int8_t neighbourSide(const OutlineCorners& c, int32_t i, const Array<Point2>& P, const Point2& q, double outside) {
    const int32_t n = P.count();
    for (const int32_t j : {i == 0 ? n - 1 : i - 1, i + 1 == n ? 0 : i + 1}) {
        const double far = Point2::distance(q, P[j]);
        if (c.side[j] >= 0 && far <= c.clearance[j] &&
            std::max(-c.prevLine(j).signedDistance(q), -c.nextLine(j).signedDistance(q)) >= outside)
            return c.side[j];
        if (c.windowSide[j] >= 0 && far <= c.windowClearance[j] && beyondWindow(c, j, q, outside))
            return c.windowSide[j];
    }
    return -1;
}

int32_t offsetWith(const Array<Point2>& P, double d, Array<Point2>& Q, ShortEdgeRule rule, OutlineOffsetWork& work) {
    if (P.count() == 0) {
        Q.setCount(0);
        return 0;
    }
    OutlineCorners& corners = work.corners;
    corners.use(P, work.shortcuts);
    uint8_t seen = 0;
    if (const Array<Point2>* ring = corners.remembered(d, rule, work.repairs, seen)) {
        OutlineCorners::copyPoints(*ring, Q);
        work.seen |= seen;
        return 0;
    }
    const uint8_t seenBefore = work.seen;
    work.seen = 0;
    computeOffset(P, d, Q, rule, work);
    corners.remember(d, rule, work.repairs, work.seen, Q);
    work.seen |= seenBefore;
    return 0;
}

// A collision with an edge within this many edges of the run along the outline is local: the run's points fan out
// from where they collapse. Beyond, the run lies in a channel whose far side the ring met.
constexpr int64_t kLocalEdges = 5;

// How far a point stops short of a channel's middle, as a fraction of its way there: the walls of the two sides then
// end a hair apart instead of crossing by the rounding of either.
constexpr double kMidlineMargin = 0.001;

// The point on the way from P[i] to its mitred ring point q where it comes as near the outline's far edges (more than
// kLocalEdges from i along the outline) as it has come from its own (that fraction of the distance d, or, byOwnEdges,
// its distance from the edges within kLocalEdges of i, which past a corner is its distance from the corner), less the
// margin: the middle of the channel. The way is halved down to a thousandth of it; q itself where it stays that clear
// of the far edges.
Point2 midlineStop(const Array<Point2>& P, int32_t i, const Point2& q, double d, const SegmentGrid2* grid,
                   Array<NearEdge>& nearEdges, bool byOwnEdges = false) {
    const int32_t n = P.count();
    auto isLocal = [&](int32_t e) {
        int32_t apart = std::abs(e - i);
        apart = std::min(apart, n - apart);
        const int32_t e1 = e + 1 == n ? 0 : e + 1;
        int32_t apart1 = std::abs(e1 - i);
        apart1 = std::min(apart1, n - apart1);
        return apart <= kLocalEdges || apart1 <= kLocalEdges;
    };
    auto distanceTo = [&](const Point2& X, int32_t e) {
        const int32_t e1 = e + 1 == n ? 0 : e + 1;
        const Point2 &a = P[e], &b = P[e1];
        const Point2 ab = b - a;
        const double len2 = ab.lengthSquared();
        double t = len2 > 0 ? (X - a).dot(ab) / len2 : 0;
        t = std::min(1.0, std::max(0.0, t));
        return Point2::distance(X, a + ab * t);
    };
    // Every stop tried lies on the way from P[i] to q, and its bound is at most the whole way's (the way's fraction
    // of d, or the stop's distance from its own edges, no more than its distance from P[i]): the far edges nearer the
    // way than that are gathered once through the grid, and each try whose bound is within it reads only those.
    // (Edges past the grid's widened box are farther than any such bound from every point tried.)
    const double widest = (1 + kMidlineMargin) * (byOwnEdges ? Point2::distance(q, P[i]) * (1 + 1e-6) : d);
    bool gathered = false;
    if (grid != nullptr && widest > 0 && std::isfinite(widest) && std::isfinite(q.x) && std::isfinite(q.y) &&
        std::isfinite(P[i].x) && std::isfinite(P[i].y)) {
        nearEdges.setCount(0);
        const double x0 = std::min(P[i].x, q.x), x1 = std::max(P[i].x, q.x);
        const double y0 = std::min(P[i].y, q.y), y1 = std::max(P[i].y, q.y);
        // The gap between the way's box and the edge's is a floor under the distance of any point tried from the
        // edge, less a margin far past the rounding of either (the scale of the coordinates, a billionth of it).
        const double slack =
            1e-9 * (1 + std::max(std::max(std::fabs(x0), std::fabs(x1)), std::max(std::fabs(y0), std::fabs(y1))));
        grid->forEachNear(x0 - widest, x1 + widest, y0 - widest, y1 + widest, [&](int32_t e) {
            if (isLocal(e)) return;
            const Point2 &a = P[e], &b = P[e + 1 == n ? 0 : e + 1];
            const double gx = std::max(0.0, std::max(std::min(a.x, b.x) - x1, x0 - std::max(a.x, b.x)));
            const double gy = std::max(0.0, std::max(std::min(a.y, b.y) - y1, y0 - std::max(a.y, b.y)));
            nearEdges.append(NearEdge{std::max(gx, gy) - slack, e});
        });
        std::sort(nearEdges.begin(), nearEdges.end(),
                  [](const NearEdge& u, const NearEdge& v) { return u.floor < v.floor; });
        gathered = true;
    }
    // Whether X is as far from every far edge as the bound (the point's own edges' distance, or its way's length,
    // past the margin). The bound is known before the far edges are read, so the first far edge nearer than it
    // settles the answer: the points a run stops at are tested about ten times each against every edge, and half
    // the tests fail.
    //
    // Where the outline has a grid, only the edges near enough to X to be nearer than the bound are read: the grid
    // finds every edge whose distance can fall below it.
    auto clear = [&](double mid) {
        const Point2 X = P[i] + (q - P[i]) * mid;
        double own = std::numeric_limits<double>::infinity();
        // The own edges are those within kLocalEdges of i at either end (a smallest distance, whatever the order,
        // or an edge met twice on a short outline).
        if (byOwnEdges)
            for (int64_t off = -(kLocalEdges + 1); off <= kLocalEdges; ++off) {
                const auto e = static_cast<int32_t>(((i + off) % n + n) % n);
                if (isLocal(e)) own = std::min(own, distanceTo(X, e));
            }
        const double bound = (1 + kMidlineMargin) * (byOwnEdges ? own : mid * d);
        if (gathered && bound <= widest) {
            // Edges whose floor reaches the bound are no nearer than it, nor are any after them.
            for (const NearEdge& e : nearEdges) {
                if (e.floor >= bound) break;
                if (distanceTo(X, e.edge) < bound) return false;
            }
            return true;
        }
        if (grid != nullptr && bound > 0 && std::isfinite(bound) && std::isfinite(X.x) && std::isfinite(X.y))
            return !grid->anyNear(X.x - bound, X.x + bound, X.y - bound, X.y + bound,
                                  [&](int32_t e) { return !isLocal(e) && distanceTo(X, e) < bound; });
        double far = std::numeric_limits<double>::infinity();
        for (int32_t e = 0; e < n; ++e) {
            if (isLocal(e)) continue;
            far = std::min(far, distanceTo(X, e));
            if (far < bound) return false;
        }
        return far >= bound;
    };
    double lo = 0, hi = 1;
    if (clear(1)) return q;
    for (int32_t step = 0; step < 10; ++step) {
        const double mid = (lo + hi) / 2;
        if (clear(mid))
            lo = mid;
        else
            hi = mid;
    }
    return P[i] + (q - P[i]) * lo;
}

void computeOffset(const Array<Point2>& P, double d, Array<Point2>& Q, ShortEdgeRule rule, OutlineOffsetWork& work) {
    OutlineCorners& corners = work.corners;
    int32_t n = P.count();
    Q.setCount(n);
    // The short-edge rule at sharp right turns, or at sharp left turns for the front face's negative distances.
    const bool leftRule = rule == ShortEdgeRule::ByDistanceSign && d < 0;
    const Array<int8_t>& kinds = leftRule ? corners.mitreLeft : corners.mitreRight;
    {
        // prevLine.offsetBy(-d).intersectLines(nextLine.offsetBy(-d)), falling back on the second line's origin,
        // written out with the same operations in the same order: every ring point of every sweep comes here.
        const double* const row = corners.mitreRows.data();
        const double *ox1 = row, *oy1 = row + n, *nx1 = row + 2 * n, *ny1 = row + 3 * n, *dx1 = row + 4 * n,
                     *dy1 = row + 5 * n, *ox2 = row + 6 * n, *oy2 = row + 7 * n, *nx2 = row + 8 * n, *ny2 = row + 9 * n;
        Point2* q = Q.data();
        const double md = -d;
        int32_t i = 0;
#if defined(__SSE2__)
        // Two points at a time, each lane the scalar loop's operations on one point: the same bits.
        const __m128d vmd = _mm_set1_pd(md), parallelBelow = _mm_set1_pd(1e-5), sign = _mm_set1_pd(-0.0);
        for (; i + 2 <= n; i += 2) {
            const __m128d vnx2 = _mm_loadu_pd(nx2 + i), vny2 = _mm_loadu_pd(ny2 + i);
            const __m128d vdx1 = _mm_loadu_pd(dx1 + i), vdy1 = _mm_loadu_pd(dy1 + i);
            const __m128d o1x = _mm_add_pd(_mm_loadu_pd(ox1 + i), _mm_mul_pd(vmd, _mm_loadu_pd(nx1 + i)));
            const __m128d o1y = _mm_add_pd(_mm_loadu_pd(oy1 + i), _mm_mul_pd(vmd, _mm_loadu_pd(ny1 + i)));
            const __m128d o2x = _mm_add_pd(_mm_loadu_pd(ox2 + i), _mm_mul_pd(vmd, vnx2));
            const __m128d o2y = _mm_add_pd(_mm_loadu_pd(oy2 + i), _mm_mul_pd(vmd, vny2));
            const __m128d offset2 = _mm_xor_pd(_mm_add_pd(_mm_mul_pd(vnx2, o2x), _mm_mul_pd(vny2, o2y)), sign);
            const __m128d e0 = _mm_add_pd(_mm_add_pd(_mm_mul_pd(vnx2, o1x), _mm_mul_pd(vny2, o1y)), offset2);
            const __m128d e1 = _mm_add_pd(
                _mm_add_pd(_mm_mul_pd(vnx2, _mm_add_pd(o1x, vdx1)), _mm_mul_pd(vny2, _mm_add_pd(o1y, vdy1))), offset2);
            const __m128d gap = _mm_sub_pd(e0, e1);
            const __m128d t = _mm_div_pd(e0, gap);
            const __m128d mx = _mm_add_pd(o1x, _mm_mul_pd(t, vdx1)), my = _mm_add_pd(o1y, _mm_mul_pd(t, vdy1));
            const __m128d parallel = _mm_cmplt_pd(_mm_andnot_pd(sign, gap), parallelBelow);
            const __m128d x = _mm_or_pd(_mm_and_pd(parallel, o2x), _mm_andnot_pd(parallel, mx));
            const __m128d y = _mm_or_pd(_mm_and_pd(parallel, o2y), _mm_andnot_pd(parallel, my));
            _mm_storeu_pd(&q[i].x, _mm_unpacklo_pd(x, y));
            _mm_storeu_pd(&q[i + 1].x, _mm_unpackhi_pd(x, y));
        }
#endif
        for (; i < n; ++i) {
            const double o1x = ox1[i] + md * nx1[i], o1y = oy1[i] + md * ny1[i];
            const double o2x = ox2[i] + md * nx2[i], o2y = oy2[i] + md * ny2[i];
            const double offset2 = -(nx2[i] * o2x + ny2[i] * o2y);
            const double e0 = (nx2[i] * o1x + ny2[i] * o1y) + offset2;
            const double e1 = (nx2[i] * (o1x + dx1[i]) + ny2[i] * (o1y + dy1[i])) + offset2;
            if (std::fabs(e0 - e1) < 1e-5)
                q[i] = Point2(o2x, o2y);
            else
                q[i] = Point2(o1x + dx1[i] * (e0 / (e0 - e1)), o1y + dy1[i] * (e0 / (e0 - e1)));
        }
    }
    for (const int32_t i : leftRule ? corners.unmitredLeft : corners.unmitredRight) {
        const int8_t kind = kinds[i];
        if (kind == kAlongNextNormal)
            Q[i] = P[i] - corners.nextLine(i).normal * d;
        else if (kind == kAlongPrevNormal)
            Q[i] = P[i] - corners.prevLine(i).normal * d;
        else
            Q[i] = corners.nextLine(i).origin - corners.nextLine(i).normal * d;
    }
    if (d <= 0) return;

    // Points stopped at the outline's midline are settled: their own edges lie as near as the far ones, by design.
    Array<uint8_t>& stopped = work.stopped;
    stopped.setCount(0);
    const OutlineIndex outline(P, corners.lines, corners.edgeBoxes.data(), corners.shortcuts, corners.stamp,
                               work.index);
    if ((work.repairs & kStopEveryPointAtMidline) != 0) {
        sizeForFill(stopped, n);
        for (int32_t i = 0; i < n; ++i) {
            const Point2 q = midlineStop(P, i, Q[i], d, outline.grid(), work.nearEdges, true);
            stopped[i] = q == Q[i] ? 0 : 1;
            Q[i] = q;
        }
    }

    const double near = 0.999 * d;
    // A positive distance moves the ring away from the filled side: out of an outer loop, into a hole. A point on the
    // other side of the outline has gone through it, however far from it it ends (the corners of a counter narrower
    // than twice the distance come out on the far side, turned inside out), and is repaired like one too close.
    const double area = corners.area;
    const bool wantInside = area < 0;
    // Per-point marks, kept by the engine between the sweep's rings; every entry is written before it is read.
    Array<uint8_t>& hit = work.hit;
    sizeForFill(hit, n);
    int32_t clear = 0;
    prepareClearances(corners, P, outline);
    const bool shortcut = corners.shortcuts && d >= kShortcutFrom * corners.tolerance;
    const double outside = 0.9995 * d + corners.tolerance;
    // Which shortcut settles each point: most of them are decided two at a time first.
    Array<uint8_t>& codes = work.codes;
    sizeForFill(codes, n);
    const int32_t paired = shortcut ? pairedShortcuts(corners, Q, near, outside, codes) : 0;
    for (int32_t i = paired; i < n; ++i) {
        const Point2& q = Q[i];
        // How far from P[i] the edges must lie for q to be clear of them.
        const double needed = shortcut ? Point2::distance(q, P[i]) + near : 0;
        if (shortcut && needed <= corners.clearance[i] &&
            std::max(-corners.prevLine(i).signedDistance(q), -corners.nextLine(i).signedDistance(q)) >= outside)
            codes[i] = kRunShortcut;
        else if (shortcut && needed <= corners.windowClearance[i] && beyondWindow(corners, i, q, outside))
            codes[i] = kWindowShortcut;
        else
            codes[i] = 0;
    }
    {
        // Byte stores may alias anything: the tables are read through locals so each point does not load them again.
        const uint8_t* const code = codes.data();
        uint8_t* const hits = hit.data();
        int8_t* const runSide = corners.side.data();
        int8_t* const windowSide = corners.windowSide.data();
        const Point2* const ring = Q.data();
        const uint8_t hitSide = wantInside ? 0 : 1; // the side a settled point must not lie on
        auto settle = [&](int32_t i) {
            const Point2& q = ring[i];
            uint8_t h;
            if (code[i] != 0) {
                int8_t& side = code[i] == kRunShortcut ? runSide[i] : windowSide[i];
                if (side < 0) side = neighbourSide(corners, i, P, q, outside);
                if (side < 0) side = outline.inside(q) ? 1 : 0;
                h = side == hitSide ? 1 : 0;
            } else {
                h = outline.anyNear(q, near) || outline.inside(q) != wantInside ? 1 : 0;
            }
            hits[i] = h;
            clear += 1 - h;
        };
        int32_t i = 0;
#if defined(__SSE2__)
        // Once a ring has asked, nearly every point has a shortcut whose side is known: sixteen such points are
        // settled at once, and the others among them one by one, in order, as the loop below.
        const __m128i one = _mm_set1_epi8(1), zero = _mm_setzero_si128(),
                      avoid = _mm_set1_epi8(static_cast<char>(hitSide));
        // Sixteen points from i on, or eight (the lanes beyond left as zeros and let be).
        auto settleLanes = [&](int32_t width) {
            const bool wide = width == 16;
            auto load = [wide](const void* at) {
                return wide ? _mm_loadu_si128(static_cast<const __m128i*>(at))
                            : _mm_loadl_epi64(static_cast<const __m128i*>(at));
            };
            const __m128i c = load(code + i);
            const __m128i run = _mm_cmpeq_epi8(c, one);
            const __m128i side =
                _mm_or_si128(_mm_and_si128(run, load(runSide + i)), _mm_andnot_si128(run, load(windowSide + i)));
            const __m128i unknown = _mm_or_si128(_mm_cmpeq_epi8(c, zero), _mm_cmplt_epi8(side, zero));
            const __m128i hit = _mm_cmpeq_epi8(side, avoid);
            if (wide)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(hits + i), _mm_and_si128(hit, one));
            else
                _mm_storel_epi64(reinterpret_cast<__m128i*>(hits + i), _mm_and_si128(hit, one));
            // The known points left clear, one per byte, summed in two halves. Lanes past eight have code 0.
            const __m128i clearLanes = _mm_sad_epu8(_mm_andnot_si128(_mm_or_si128(unknown, hit), one), zero);
            clear += _mm_cvtsi128_si32(clearLanes) + _mm_cvtsi128_si32(_mm_srli_si128(clearLanes, 8));
            // The rest in order: settling one writes only its own side, which no known point reads.
            for (unsigned rest = static_cast<unsigned>(_mm_movemask_epi8(unknown)) & (wide ? 0xffffu : 0xffu);
                 rest != 0; rest &= rest - 1)
                settle(i + __builtin_ctz(rest));
        };
        for (; i + 16 <= n; i += 16) settleLanes(16);
        if (i + 8 <= n) {
            settleLanes(8);
            i += 8;
        }
#endif
        for (; i < n; ++i) settle(i);
    }
    if (stopped.count() == n)
        for (int32_t i = 0; i < n; ++i)
            if (stopped[i] && hit[i]) {
                hit[i] = 0;
                ++clear;
            }
    if (clear != n) work.seen |= kRingRepaired;
    if (clear == n) {
        mergeReversedEdges(Q, corners.edgeRows.data(), corners.edgeRows.data() + n, work.seen);
        clipSelfCrossings(Q, P, area, corners.shortcuts, corners.stamp, work.crossings, work.seen);
        return;
    }

    int32_t start = -1;
    if (clear == 0) {
        const double sinMinus10 = std::sin(-10 * 0.01745329278);
        for (int32_t i = 0; i < n; ++i) {
            const Line2& prevLine = corners.prevLine(i);
            const Line2& nextLine = corners.nextLine(i);
            const Point2 a = corners.a[i], b = corners.b[i];
            if (!(a.cross(b) < sinMinus10 && Point2::distance(P[wrap(i + 1, n)], P[i]) < 0.01 && a.dot(b) <= 0.9999))
                continue;
            Point2 X;
            if (!prevLine.offsetBy(-d).intersectLines(nextLine.offsetBy(-d), X)) continue;
            if (outline.anyNear(X, near)) continue;
            int32_t j = wrap(i + 1, n);
            Q[i] = Q[j] = X;
            hit[i] = hit[j] = 0;
            start = i;
        }
        if (start < 0) {
            // Nothing of the ring survives: it shrinks to a point instead of turning inside out.
            Point2 c;
            for (const Point2& p : P) c += p;
            c = c * (1.0 / n);
            for (Point2& q : Q) q = c;
            return;
        }
    } else {
        for (int32_t i = 0; i < n; ++i) {
            if (!hit[i]) {
                start = i;
                break;
            }
        }
    }

    Array<uint8_t>& full = work.full;
    sizeForFill(full, n);
    {
        // Read through locals: the byte stores may alias anything.
        const uint8_t* const hits = hit.data();
        uint8_t* const fulls = full.data();
        const Point2* const ring = Q.data();
        for (int32_t j = 0; j < n; ++j) {
            const int32_t j1 = j + 1 == n ? 0 : j + 1;
            fulls[j] = hits[j] && hits[j1] && outline.anyNear((ring[j] + ring[j1]) * 0.5, near) ? 1 : 0;
        }
    }

    int64_t k = start;
    while (k <= static_cast<int64_t>(start) + n - 1) {
        int32_t cur = wrap(k, n);
        if (!hit[cur]) {
            ++k;
            continue;
        }
        int32_t prev = wrap(k - 1, n);
        if (hit[prev] && full[prev]) {
            ++k;
            continue;
        }
        Point2 anchor = hit[prev] ? (Q[prev] + Q[cur]) * 0.5 : Q[prev];
        Point2 R;
        int32_t edge = 0;
        outline.pullBack(anchor, Q[cur], near, R, edge);
        int64_t next = k + 1;
        // Bounded by one turn round the ring: a ring whose every edge is full has nothing left to collapse onto.
        while (next < k + n && hit[wrap(next, n)] && full[wrap(next - 1, n)]) ++next;
        if (next - k >= 2 && !hit[wrap(next, n)]) {
            // A run of several points may collapse onto the clear point reached from its far end instead; worth
            // trying only where that lies well away from the one reached from its near end.
            Point2 fromEnd;
            int32_t endEdge = 0;
            outline.pullBack(Q[wrap(next, n)], Q[wrap(next - 1, n)], near, fromEnd, endEdge);
            if (Point2::distance(fromEnd, R) > 0.5 * d) {
                work.seen |= kCollapseFromRunEnd;
                if ((work.repairs & kCollapseFromRunEnd) != 0) R = fromEnd;
            }
        }
        int64_t diff = std::llabs(next - edge) % n;
        // A long run along a channel, whether its collision is far along the outline or ends it close by: its outline
        // does not fan out from R then. (A short run facing a far edge is a notch's mouth: it closes onto R.)
        if (next - k > kLocalEdges && (diff > kLocalEdges || !fansFrom(P, wrap(k, n), wrap(next - 1, n), R))) {
            work.seen |= kStopAtMidline;
            if ((work.repairs & kStopAtMidline) != 0) {
                for (int64_t m = k; m < next; ++m)
                    Q[wrap(m, n)] = midlineStop(P, wrap(m, n), Q[wrap(m, n)], d, outline.grid(), work.nearEdges);
                k = next;
                continue;
            }
        }
        if (diff > kLocalEdges) {
            // The collision is far along the outline: not a local fan. The run's points are where the offsets of
            // the two sides of a slot narrower than twice the distance pass through each other, and walls swept
            // through them would cross; the run collapses onto the pulled-back point all the same, closing the
            // slot's mouth there.
            diagOut("no fan %d %d (diff %d/%d)\n", wrap(next, n), edge % n, static_cast<int32_t>(diff), n);
            work.seen |= kStopEveryPointAtMidline;
            for (int64_t m = k; m < next; ++m) Q[wrap(m, n)] = R;
            k = next;
            continue;
        }
        for (int64_t m = k; m < next; ++m) Q[wrap(m, n)] = R;
        k = next;
    }
    mergeReversedEdges(Q, corners.edgeRows.data(), corners.edgeRows.data() + n, work.seen);
    clipSelfCrossings(Q, P, area, corners.shortcuts, corners.stamp, work.crossings, work.seen);
    joinTwistedBands(Q, P, work.repairs, work.seen, work.same);
    return;
}

} // namespace

OutlineOffsetter::OutlineOffsetter() : work_(std::make_unique<OutlineOffsetWork>()) {}
OutlineOffsetter::~OutlineOffsetter() = default;
OutlineOffsetter::OutlineOffsetter(OutlineOffsetter&&) noexcept = default;
OutlineOffsetter& OutlineOffsetter::operator=(OutlineOffsetter&&) noexcept = default;

int32_t OutlineOffsetter::offset(const Array<Point2>& P, double d, Array<Point2>& Q) {
    return offsetWith(P, d, Q, ShortEdgeRule::RightTurns, *work_);
}

int32_t OutlineOffsetter::offsetFrontFace(const Array<Point2>& P, double d, Array<Point2>& Q) {
    return offsetWith(P, d, Q, ShortEdgeRule::ByDistanceSign, *work_);
}

void OutlineOffsetter::setRepairs(uint8_t repairs) {
    work_->repairs = repairs;
}

uint8_t OutlineOffsetter::takeRepairsSeen() {
    const uint8_t seen = work_->seen;
    work_->seen = 0;
    return seen;
}

void OutlineOffsetter::setShortcuts(bool on) {
    work_->shortcuts = on;
}

void OutlineOffsetter::pullBack(const Point2& A, const Point2& B, const Array<Point2>& P, double dist, Point2& R,
                                int32_t& edge) {
    OutlineCorners& corners = work_->corners;
    corners.use(P, work_->shortcuts);
    OutlineIndex(P, corners.lines, corners.edgeBoxes.data(), corners.shortcuts, corners.stamp, work_->index)
        .pullBack(A, B, dist, R, edge);
}

int32_t offsetOutline(const Array<Point2>& P, double d, Array<Point2>& Q) {
    return OutlineOffsetter().offset(P, d, Q);
}

int32_t offsetOutline2(const Array<Point2>& P, double d, Array<Point2>& Q) {
    return OutlineOffsetter().offsetFrontFace(P, d, Q);
}

void pullBack(const Point2& A, const Point2& B, const Array<Point2>& P, double dist, Point2& R, int32_t& edge) {
    OutlineOffsetter().pullBack(A, B, P, dist, R, edge);
}

} // namespace qx
