#include "shapes/loops/OutlineOffset.h"

#include "scene/core/Diagnostics.h"
#include "shapes/loops/OutlineNormals.h"
#include "shapes/loops/OutlineOffsetWork.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace qx {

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

// The marks of a ring stopped at the middle from those of the same ring unstopped: a stopped point is clear, by
// design (markHits), and every other is marked as it was. Returns how many are clear.
int32_t marksBesideStops(const Array<uint8_t>& unstopped, const Array<uint8_t>& stopped, Array<uint8_t>& hit) {
    const int32_t n = stopped.count();
    sizeForFill(hit, n);
    int32_t clear = 0;
    for (int32_t i = 0; i < n; ++i) {
        const uint8_t h = stopped[i] != 0 ? 0 : unstopped[i];
        hit[i] = h;
        clear += 1 - h;
    }
    return clear;
}

// The ring at distance d: mitred, then, for a positive distance, repaired where it comes too near the
// outline, stage by stage (OutlineOffsetWork.h).
void computeOffset(const Array<Point2>& P, double d, Array<Point2>& Q, ShortEdgeRule rule, OutlineOffsetWork& work) {
    OutlineCorners& corners = work.corners;
    const int32_t n = P.count();
    if (d <= 0) {
        mitreRing(P, d, Q, rule, corners);
        return;
    }
    if (const OutlineCorners::UnjoinedRing* unjoined = corners.unjoined(d, rule, work.repairs)) {
        OutlineCorners::copyPoints(unjoined->points, Q);
        work.seen |= unjoined->seen;
        joinTwistedBands(Q, P, work.repairs, work.seen, work.same);
        return;
    }
    const OutlineIndex outline(P, corners.lines, corners.edgeBoxes.data(), corners.shortcuts, corners.stamp,
                               corners.index);
    const double near = 0.999 * d;
    // A positive distance moves the ring away from the filled side: out of an outer loop, into a hole. A point on the
    // other side of the outline has gone through it, however far from it it ends (the corners of a counter narrower
    // than twice the distance come out on the far side, turned inside out), and is repaired like one too close.
    const double area = corners.area;
    const bool wantInside = area < 0;
    const bool stopEvery = (work.repairs & kStopEveryPointAtMidline) != 0;
    OutlineCorners::MarkedRing* marked = corners.markedRing(d, rule, stopEvery);
    int32_t clear;
    if (marked != nullptr) {
        OutlineCorners::copyPoints(marked->points, Q);
        sizeForFill(work.hit, n);
        std::copy(marked->hit.begin(), marked->hit.end(), work.hit.begin());
        clear = marked->clear;
    } else {
        mitreRing(P, d, Q, rule, corners);
        // Points stopped at the outline's midline are settled: their own edges lie as near as the far ones, by design.
        Array<uint8_t>& stopped = work.stopped;
        stopped.setCount(0);
        if (stopEvery) {
            sizeForFill(stopped, n);
            OutlineCorners* const farFloors = corners.shortcuts ? &corners : nullptr;
            for (int32_t i = 0; i < n; ++i) {
                const Point2 q = midlineStop(P, i, Q[i], d, outline.grid(), work.nearEdges, farFloors, true);
                stopped[i] = q == Q[i] ? 0 : 1;
                Q[i] = q;
            }
        }
        // The ring without the stops, where it was marked at this distance, is this ring's mitred points marked: a
        // point's mark reads the point and the outline alone (the sides it takes from its neighbours are the same
        // whichever points found them), and the points the stops left where they were are the same points.
        const OutlineCorners::MarkedRing* const unstopped = stopEvery ? corners.markedRing(d, rule, false) : nullptr;
        if (unstopped != nullptr)
            clear = marksBesideStops(unstopped->hit, stopped, work.hit);
        else
            clear = markHits(P, d, Q, near, wantInside, outline, work);
        // A ring with every point clear reads no alternative but the stops, and the rings kept serve it under the
        // others: only the rings the repair collapses are marked.
        if (clear != n) {
            marked = &work.marking;
            marked->d = d;
            marked->rule = rule;
            marked->stopped = stopEvery;
            marked->clear = clear;
            marked->fullReady = false;
            marked->pulledBack.clear();
            OutlineCorners::copyPoints(Q, marked->points);
            sizeForFill(marked->hit, n);
            std::copy(work.hit.begin(), work.hit.end(), marked->hit.begin());
        }
    }
    // The outline keeps the marked ring only where the ring saw an alternative read only where seen
    // (kConsultedWhereSeen): without one, the ring kept whole serves the sweep's other tries at this distance, and
    // keeping the marks would be a copy for nothing.
    auto keepMarking = [&] {
        if (marked == &work.marking && (work.seen & kConsultedWhereSeen) != 0) corners.keepMarked(work.marking);
    };
    if (clear != n) work.seen |= kRingRepaired;
    if (clear == n) {
        mergeReversedEdges(Q, corners.edgeRows.data(), corners.edgeRows.data() + n, work.seen);
        clipSelfCrossings(Q, P, area, corners.shortcuts, corners.stamp, work.crossings, work.seen);
        return;
    }

    const int32_t start = collapseStart(P, d, Q, near, clear, outline, work);
    if (start < 0) {
        keepMarking();
        return;
    }
    // Where no point was clear, the start of the collapse moved marks by the alternatives: the ring's edges marked
    // from them are not kept, though its pull-backs, which read no mark, are.
    collapseRuns(P, d, Q, near, start, outline, work, marked, clear != 0);
    mergeReversedEdges(Q, corners.edgeRows.data(), corners.edgeRows.data() + n, work.seen);
    clipSelfCrossings(Q, P, area, corners.shortcuts, corners.stamp, work.crossings, work.seen);
    OutlineCorners::UnjoinedRing* const unjoined = corners.unjoinedPlace();
    const uint8_t seenUnjoined = work.seen;
    const bool joined =
        joinTwistedBands(Q, P, work.repairs, work.seen, work.same, unjoined != nullptr ? &unjoined->points : nullptr);
    if (unjoined != nullptr && (work.seen & kJoinFolds) != 0) {
        if (!joined) OutlineCorners::copyPoints(Q, unjoined->points);
        unjoined->d = d;
        unjoined->rule = rule;
        unjoined->repairs = static_cast<uint8_t>(work.repairs & ~kJoinFolds);
        unjoined->seen = seenUnjoined;
        corners.keepUnjoined();
    }
    keepMarking();
}

int32_t offsetWith(const Array<Point2>& P, double d, Array<Point2>& Q, ShortEdgeRule rule, OutlineOffsetWork& work) {
    if (P.count() == 0) {
        Q.setCount(0);
        return 0;
    }
    work.useOutline(P);
    OutlineCorners& corners = work.corners;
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
    work_->useOutline(P);
    OutlineCorners& corners = work_->corners;
    OutlineIndex(P, corners.lines, corners.edgeBoxes.data(), corners.shortcuts, corners.stamp, corners.index)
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
