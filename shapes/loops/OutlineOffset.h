// Moving a closed 2D outline sideways by a signed distance: mitred corners, then a repair of the points that come
// closer to the input outline than the distance (pulled back, or whole runs collapsed onto one point). Positive
// distances move points to the right of the direction of travel, away from the filled side of loops oriented by
// nesting.
//
//   OutlineOffsetter offsetter;                   // kept across the rings of a sweep
//   Array<Point2> ring(0, 20);
//   offsetter.offset(outline, 2.0, ring);         // one point per input point
//   offsetOutline(outline, 2.0, ring);            // the same, once, with an engine of its own
#pragma once

#include "scene/core/Array.h"
#include "scene/math/Line2.h"
#include "scene/math/Point2.h"

#include <cstdint>
#include <memory>

namespace qx {

// Alternative repairs, for rings whose walls cross as the repair makes them. Whether walls cross depends on the
// heights of the rings, which the sweep knows: it asks which alternatives any ring made since its last question could
// have applied (OutlineOffsetter::takeRepairsSeen, which clears the answer), and where the walls cross, makes its rings
// again with the alternatives that leave fewer crossings (OutlineOffsetter::setRepairs; none by default).
// kJoinFolds: where a run of ring points collapses onto one point, the band beside it may fold back over the run's
// walls without its connectors crossing (the mitre of a corner whose edge the collapse swallowed); such bands are
// joined onto the run's point. kCollapseFromRunEnd: a run of several points collapses onto the clear point reached
// from the ring point after it instead of the one before it, which in a deep bay lies where the ring pinches.
// kStopAtMidline: a long run along a channel narrower than twice the distance (its outline not fanning out from the
// point it collapses onto) collapses onto one point pulled back from the run's start, and the walls fanning to it sweep
// across the parts the channel wraps round (a bowl and its counter); instead, each point of the run stops on its own
// way out where it comes as near the channel's far side as it has come from its own, so the walls of the channel's two
// sides end in its middle.
// kStopEveryPointAtMidline: the mitres of two corners far apart along the outline may point at each other across a
// mouth narrower than twice the distance (a serif's tip under the next arm's serif); neither comes near enough to the
// outline to be repaired at some distances, while at others the whole bay behind the mouth collapses, and the walls
// jump from ring to ring. Instead, every point of the ring, repaired or not, stops on its way out where it comes as
// near the outline's far parts as it has come from its own, so that the ring closes the mouth at its middle at every
// distance past the one that closes it. Seen where a run collapsed across the outline onto a far edge, or where the
// ring crossed itself at a point its outline does not fan out from.
// kKeepShrunkInside: a ring that nothing of survives shrinks to one point; where a sharp corner's mitre point lies
// clear of every edge it is kept as that point, yet past the loop's narrowest width the mitres of a loop turned inside
// out lie beyond its far side, clear of it and outside the loop, and the walls running there cross the walls of the
// loops beside it. Instead, only mitre points on the ring's own side of the outline are kept. Seen where a mitre point
// outside the loop was kept.
// kRingRepaired is no alternative: among the repairs seen it says that some ring was repaired at all (a point moved
// off its mitre or the ring clipped where it crossed itself), so walls through rings between it and the outline may
// cross even where no alternative applies.
enum OffsetRepair : uint8_t {
    kJoinFolds = 1,
    kCollapseFromRunEnd = 2,
    kRingRepaired = 4,
    kStopAtMidline = 8,
    kStopEveryPointAtMidline = 16,
    kKeepShrunkInside = 32
};

struct OutlineOffsetWork;

// The offset engine. It keeps what it works out for the last outline it offset (its corners, its grid, the rings made
// from it) and its working lists between calls: the sweep offsets one outline ring after ring, and an engine kept
// across those calls works the outline out once and allocates nothing once its lists have grown. Rings are the same
// bit for bit whatever the engine offset before. One engine serves one thread at a time; the owner keeps it as long as
// the reuse pays (the sweep of a face, the offset of a loop set).
class OutlineOffsetter {
public:
    OutlineOffsetter();
    ~OutlineOffsetter();
    OutlineOffsetter(OutlineOffsetter&&) noexcept;
    OutlineOffsetter& operator=(OutlineOffsetter&&) noexcept;
    OutlineOffsetter(const OutlineOffsetter&) = delete;
    OutlineOffsetter& operator=(const OutlineOffsetter&) = delete;

    // For the sweep's rings: the short-edge rule at sharp right turns.
    int32_t offset(const Array<Point2>& P, double d, Array<Point2>& Q);
    // For the front-face offset: as offset, but with a negative distance the short-edge rule applies at sharp left
    // turns instead.
    int32_t offsetFrontFace(const Array<Point2>& P, double d, Array<Point2>& Q);

    // The alternatives (OffsetRepair bits) the rings that follow are made with.
    void setRepairs(uint8_t repairs);
    // The alternatives the rings made since the last question could have applied; the answer is cleared.
    uint8_t takeRepairsSeen();
    // The repair settles most points from what it works out once per outline instead of searching the outline for
    // them (on by default). Its rings are the same either way, bit for bit; the switch is for the tests that check so.
    void setShortcuts(bool on);

    // As the free pullBack, through the engine's index of P.
    void pullBack(const Point2& A, const Point2& B, const Array<Point2>& P, double dist, Point2& R, int32_t& edge);

private:
    std::unique_ptr<OutlineOffsetWork> work_;
};

// One offset with an engine of its own (nothing is kept): OutlineOffsetter::offset and offsetFrontFace.
int32_t offsetOutline(const Array<Point2>& P, double d, Array<Point2>& Q);
int32_t offsetOutline2(const Array<Point2>& P, double d, Array<Point2>& Q);

// The line of the nearest edge of non-zero length ending at (prev) or starting at (next) point i.
Line2 prevEdgeLine(int32_t i, const Array<Point2>& P);
Line2 nextEdgeLine(int32_t i, const Array<Point2>& P);

// Whether X lies nearer than dist to edge k of P (to its end points beyond its ends).
bool pointNearEdge(const Point2& X, const Array<Point2>& P, double dist, int32_t k);
// The first edge of P nearer than dist to X.
bool findCollision(const Point2& X, const Array<Point2>& P, double dist, int32_t& k);
// The last point on the way from A to B that is clear of every edge, to 0.001 of the way. edge receives the colliding
// edge's index + 1 (0 when none was met).
void pullBack(const Point2& A, const Point2& B, const Array<Point2>& P, double dist, Point2& R, int32_t& edge);

// One normal per point, to the right of the averaged direction of its two edges.
void closedOutlineNormals(const Array<Point2>& P, Array<Point2>& N);

} // namespace qx
