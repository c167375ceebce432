// The outline's edges for the offset's many questions about one outline (OutlineIndex): which edge first comes near a
// point, the last clear point on a way towards the outline, whether a point lies inside; and the index helpers the
// offset's files share (wrap, sizeForFill). Internal to the offset's files (OutlineOffset.cpp and the stages beside it).
//
//   OutlineIndex outline(P, corners.lines, corners.edgeBoxes.data(), shortcuts, corners.stamp, corners.index);
//   int32_t edge;
//   if (outline.anyNear(q, near)) outline.pullBack(anchor, q, near, R, edge);   // R: the last clear point
//   const bool in = outline.inside(q);
// The index reads P, the lines and the boxes in place: they must outlive it. The scratch (grid, gathered edges) is the
// engine's, kept across the rings of one outline.
#pragma once

#include "scene/core/Array.h"
#include "scene/math/Line2.h"
#include "scene/math/Point2.h"
#include "shapes/loops/SegmentGrid2.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace qx {

// An edge shorter than this (squared) has no direction to measure a distance across: it is passed over.
constexpr double kZeroEdgeLengthSquared = 0.001;
// The pull-back settles the clear point to this fraction of the way from A to B.
constexpr double kPullBackFraction = 0.001;

[[gnu::noinline]] inline int32_t wrapLaps(int64_t i, int32_t n) {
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

// Whether X lies inside the closed outline (even-odd rule).
inline bool insideOutline(const Point2& X, const Array<Point2>& P) {
    bool in = false;
    const int32_t n = P.count();
    for (int32_t i = 0, j = n - 1; i < n; j = i++) {
        const Point2 &a = P[i], &b = P[j];
        if ((a.y > X.y) != (b.y > X.y) && X.x < (b.x - a.x) * (X.y - a.y) / (b.y - a.y) + a.x) in = !in;
    }
    return in;
}

// The types the engine (OutlineOffsetWork) holds are named in qx itself, not in the unnamed namespace: a type with
// linkage holding members of the unnamed namespace is refused when this file is compiled inside a unity batch.

// A gathered edge's box widened by the pull-back's distance, as nearEdge works it out.
struct NearEdgeBox {
    double x0, x1, y0, y1;
    int32_t edge;
};

// What OutlineIndex keeps between the offsets of one outline (each outline an engine keeps has its own), so that the
// sweep's ring after ring builds its grid once and gathers its edges without allocating: the outline's grid, the
// stamp of the outline it was built for, and the pull-back's gathered edges.
struct OutlineIndexScratch {
    SegmentGrid2 grid;
    uint64_t griddedOutline = ~uint64_t{0};
    Array<NearEdgeBox> boxes{0, 32};
    // One bit per outline edge, the pull-back's edges met in the grid; all clear between searches.
    Array<uint64_t> wayBits{0, 32};
};

// The outline's edges for the repair's many questions about one outline: which edge first comes near a point, and
// whether a point lies inside. Small outlines are searched edge by edge; larger ones through a grid, which finds the
// same edges.
class OutlineIndex {
public:
    // lines[e] is Line2(P[e], P[e + 1]), made once for the outline; boxes holds the least and greatest x and the
    // least and greatest y of each edge in turn. shortcuts: whether the pull-back may search the edges near its way
    // only (the offset's shortcuts).
    // outline: the stamp of P (OutlineCorners), which changes whenever P does.
    // scratch: the outline's, which the index uses for its grid and its searches.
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

    // As anyNear, with the edge found in found: the first the search met.
    bool anyNear(const Point2& X, double dist, int32_t& found) const {
        auto near = [&](int32_t e) {
            if (!nearEdge(X, dist, e)) return false;
            found = e;
            return true;
        };
        if (!gridded_) {
            for (int32_t e = 0; e < P_.count(); ++e)
                if (near(e)) return true;
            return false;
        }
        return grid_.anyNear(X.x - dist, X.x + dist, X.y - dist, X.y + dist, near);
    }

    // Whether edge e is nearer than dist to X, as anyNear tests each edge: where it is, anyNear answers true (the
    // grid files each edge in every cell its box meets, and an edge near X has its box within dist of X).
    bool edgeNear(const Point2& X, double dist, int32_t e) const { return nearEdge(X, dist, e); }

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

    // As pullBack. Everything it calls is made part of it: each step of the halving tests edges through nearLine, and
    // whether the compiler put that inline otherwise went by which of the files including this one it kept the body
    // from.
    [[gnu::flatten]] void pullBack(const Point2& A, const Point2& B, double dist, Point2& R, int32_t& edge) const {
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
        // Squared distances, one root at the end.
        double best = std::numeric_limits<double>::infinity();
        searchOutsideRun(
            X, first, count, reach, rows,
            [&](double d2) {
                best = std::min(best, d2);
                return false;
            },
            [](int32_t) { return false; });
        return gridded_ ? std::min(std::sqrt(best), reach) : std::sqrt(best);
    }

    // Whether some edge outside the run (as clearOutsideRun) lies nearer than dist to X, as clearOutsideRun measures
    // the distance: it stops at the first.
    bool nearOutsideRun(const Point2& X, int32_t first, int32_t count, double dist, const double* rows) const {
        const double dist2 = dist * dist;
        // An edge whose box, widened by dist, does not hold X lies farther than dist from it, and is passed over.
        const double* const boxes = boxes_;
        return searchOutsideRun(
            X, first, count, dist, rows, [dist2](double d2) { return d2 < dist2; },
            [&](int32_t e) {
                const double* const box = boxes + 4 * e;
                return X.x < box[0] - dist || X.x > box[1] + dist || X.y < box[2] - dist || X.y > box[3] + dist;
            });
    }

private:
    // Hands every edge outside the run of count edges from first on (indices mod n) that a search of the box of
    // half-width reach round X finds, and that far does not pass over, to stop, as its squared distance from X,
    // until stop answers true: whether it did.
    template <class Stop, class Far>
    bool searchOutsideRun(const Point2& X, int32_t first, int32_t count, double reach, const double* rows, Stop stop,
                          Far far) const {
        const int32_t n = P_.count();
        const Point2* const p = P_.data();
        const double *ex = rows, *ey = rows + n, *eq = rows + 2 * n;
        // The run's edges are passed over: first..first + count - 1 when the run does not wrap past the last edge,
        // else from first to the last edge and from edge 0 to wrapEnd - 1.
        const int32_t wrapEnd = first + count - n;
        auto consider = [&](int32_t e, auto wraps) {
            if constexpr (decltype(wraps)::value) {
                if (e >= first || e < wrapEnd) return false;
            } else {
                if (static_cast<uint32_t>(e - first) < static_cast<uint32_t>(count)) return false;
            }
            if (far(e)) return false;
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
            return stop(d2);
        };
        auto search = [&](auto wraps) {
            if (!gridded_) {
                for (int32_t e = 0; e < n; ++e)
                    if (consider(e, wraps)) return true;
                return false;
            }
            return grid_.anyNear(X.x - reach, X.x + reach, X.y - reach, X.y + reach,
                                 [&](int32_t e) { return consider(e, wraps); });
        };
        return wrapEnd > 0 ? search(std::true_type{}) : search(std::false_type{});
    }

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

} // namespace qx
