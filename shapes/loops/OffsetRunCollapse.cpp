#include "shapes/loops/OutlineOffsetWork.h"

#include "scene/core/Diagnostics.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace qx {

int32_t collapseStart(const Array<Point2>& P, double d, Array<Point2>& Q, double near, int32_t clear,
                      const OutlineIndex& outline, OutlineOffsetWork& work) {
    const OutlineCorners& corners = work.corners;
    const int32_t n = P.count();
    Array<uint8_t>& hit = work.hit;
    int32_t start = -1;
    if (clear == 0) {
        const bool wantInside = corners.area < 0;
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
            if (outline.inside(X) != wantInside) {
                work.seen |= kKeepShrunkInside;
                if ((work.repairs & kKeepShrunkInside) != 0) continue;
            }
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
            return -1;
        }
    } else {
        for (int32_t i = 0; i < n; ++i) {
            if (!hit[i]) {
                start = i;
                break;
            }
        }
    }
    return start;
}

void collapseRuns(const Array<Point2>& P, double d, Array<Point2>& Q, double near, int32_t start,
                  const OutlineIndex& outline, OutlineOffsetWork& work, OutlineCorners::MarkedRing* marked,
                  bool keepFull) {
    const int32_t n = P.count();
    // outline.pullBack, or the answer kept for the same two points by an earlier collapse of the ring, bit for bit.
    // The collapse asks in the same order each time, so the search goes on from after the last one found.
    const size_t known = marked != nullptr ? marked->pulledBack.size() : 0;
    size_t cursor = 0;
    auto pullBack = [&](const Point2& A, const Point2& B, Point2& R, int32_t& edge) {
        for (size_t m = 0; m < known; ++m) {
            const size_t at = cursor + m < known ? cursor + m : cursor + m - known;
            const OutlineCorners::MarkedRing::PulledBack& p = marked->pulledBack[at];
            if (std::memcmp(&p.A, &A, sizeof A) == 0 && std::memcmp(&p.B, &B, sizeof B) == 0) {
                R = p.R;
                edge = p.edge;
                cursor = at + 1 == known ? 0 : at + 1;
                return;
            }
        }
        outline.pullBack(A, B, near, R, edge);
        if (marked != nullptr) marked->pulledBack.push_back({A, B, R, edge});
    };
    Array<uint8_t>& hit = work.hit;
    Array<uint8_t>& full = work.full;
    if (keepFull && marked != nullptr && marked->fullReady) {
        sizeForFill(full, n);
        std::copy(marked->full.begin(), marked->full.end(), full.begin());
    } else {
        sizeForFill(full, n);
        // Read through locals: the byte stores may alias anything.
        const uint8_t* const hits = hit.data();
        uint8_t* const fulls = full.data();
        const Point2* const ring = Q.data();
        for (int32_t j = 0; j < n; ++j) {
            const int32_t j1 = j + 1 == n ? 0 : j + 1;
            fulls[j] = hits[j] && hits[j1] && outline.anyNear((ring[j] + ring[j1]) * 0.5, near) ? 1 : 0;
        }
        if (keepFull && marked != nullptr) {
            sizeForFill(marked->full, n);
            std::copy(full.begin(), full.end(), marked->full.begin());
            marked->fullReady = true;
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
        pullBack(anchor, Q[cur], R, edge);
        int64_t next = k + 1;
        // Bounded by one turn round the ring: a ring whose every edge is full has nothing left to collapse onto.
        while (next < k + n && hit[wrap(next, n)] && full[wrap(next - 1, n)]) ++next;
        if (next - k >= 2 && !hit[wrap(next, n)]) {
            // A run of several points may collapse onto the clear point reached from its far end instead; worth
            // trying only where that lies well away from the one reached from its near end.
            Point2 fromEnd;
            int32_t endEdge = 0;
            pullBack(Q[wrap(next, n)], Q[wrap(next - 1, n)], fromEnd, endEdge);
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
                OutlineCorners* const farFloors = work.corners.shortcuts ? &work.corners : nullptr;
                for (int64_t m = k; m < next; ++m)
                    Q[wrap(m, n)] =
                        midlineStop(P, wrap(m, n), Q[wrap(m, n)], d, outline.grid(), work.nearEdges, farFloors);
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
}

} // namespace qx
