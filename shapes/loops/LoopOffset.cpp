#include "shapes/loops/LoopOffset.h"

#include "shapes/loops/OutlineOffset.h"
#include "shapes/loops/OverlapResolution.h"

#include <cmath>
#include <utility>

namespace qx {

namespace {

// Moved points closer than 0.01 to the point before them are one point: the overlap resolution must see no edge of no
// length, and a mitre clipped back onto its neighbour lands a rounding step away from it.
constexpr double kMergedPointDistanceSquared = 0.0001;

// Edges shorter than this have no direction worth doubling a corner for.
constexpr double kShortestTurningEdge = 0.0001;

void offsetRingInto(OutlineOffsetter& offsetter, const Ring2& ring, double distance, Array<Point2>& moved,
                    Ring2& kept) {
    offsetter.offsetFrontFace(ring, distance, moved);
    kept.clear();
    for (int32_t k = 0; k < moved.count(); ++k)
        if (kept.count() == 0 || Point2::distanceSquared(moved[k], *kept.fromEnd(0)) > kMergedPointDistanceSquared)
            kept.append(moved[k]);
    if (kept.count() > 1 && Point2::distanceSquared(*kept.fromEnd(0), kept[0]) < kMergedPointDistanceSquared)
        kept.setCount(kept.count() - 1);
}

} // namespace

Rings2 offsetRing(const Ring2& ring, double distance) {
    Rings2 rings(0, 1);
    Array<Point2> moved(0, 100);
    Ring2 kept(0, 100);
    OutlineOffsetter offsetter;
    offsetRingInto(offsetter, ring, distance, moved, kept);
    if (kept.count() >= 3) rings.append(std::move(kept));
    return rings;
}

PolyShape2 offsetLoops(PolyShape2 loops, double distance) {
    Array<int32_t> starts(0, 10), depths(0, 10);
    loops.loopNesting(starts, depths);

    PolyShape2 grown;
    Array<int32_t> ids(0, 100);
    Array<Point2> P(0, 100), Q(0, 100), kept(0, 100), N(0, 100);
    // One engine for every loop: its lists grow to the longest loop once.
    OutlineOffsetter offsetter;
    for (int32_t start : starts) {
        loops.extractWholeLoopAt(start, ids);
        P.setCount(ids.count());
        for (int32_t k = 0; k < ids.count(); ++k) P[k] = loops.vertex(ids[k]);
        offsetRingInto(offsetter, P, distance, Q, kept);
        if (kept.count() < 3) continue;
        closedOutlineNormals(kept, N);
        grown.addLoop(kept, N);
    }
    grown = resolveOverlaps(std::move(grown));

    // A corner of exactly 45 degrees (a regular octagon's) stays single whatever the rounding of its offset points.
    const double cos45 = std::cos(M_PI / 4) - 1e-9;
    const int32_t records = grown.recordCount();
    for (int32_t p = 0; p < records; ++p) {
        if (!grown.isLive(p)) continue;
        const int32_t q = grown.nextOf(p);
        if (!grown.isLive(q)) continue;
        const int32_t r = grown.nextOf(q);
        if (!grown.isLive(r)) continue;
        const Point2 a = grown.vertexOf(p), b = grown.vertexOf(q), c = grown.vertexOf(r);
        const Point2 in = b - a, out = c - b;
        if (in.length() < kShortestTurningEdge || out.length() < kShortestTurningEdge) continue;
        if (in.normalized().dot(out.normalized()) >= cos45) continue;
        grown.insertAfter(p, grown.vertexIdOf(q));
    }
    return grown;
}

} // namespace qx
