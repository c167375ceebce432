// Overlap resolution: loops that overlap, cross, touch or run back along themselves (letters set into each other, art
// drawn in layers) turned into the outline of the area they fill, the region of winding 1 and more with outlines
// counter-clockwise. Crossings become shared corners, touching corners are shaken a rounding step apart, edges are
// classified by the windings beside them, and only the boundary of the filled region is linked on; the result is
// compacted. Loops go in as a value and come out as one.
//
//   PolyShape2 merged = resolveOverlaps(std::move(loops));   // records in the order the caps rely on
//   Rings2 outline = resolveOverlaps(rings);                   // the same on plain rings
//
//   OverlapResolver resolver;                                  // kept across the calls of a build
//   if (resolver.overlaps(loops)) loops = resolver.resolve(std::move(loops));
#pragma once

#include "scene/core/Array.h"
#include "scene/math/Range.h"
#include "shapes/loops/ClosePairSweep.h"
#include "shapes/loops/PolyShape2.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>

namespace qx {

// The class of an edge in the winding sweep: the lower of the winding numbers on its two sides. kBoundary is an edge
// between winding 0 and winding 1, the boundary of the filled region; other values are that lower winding
// (EdgeClass{1} lies inside the region between windings 1 and 2, EdgeClass{-1} outside it between -1 and 0).
// kUnclassified is a record without an edge the sweep reaches (a deleted record, an edge of no length) or an edge
// dropped because it repeats or meets its own reverse; no winding reaches it.
enum class EdgeClass : int32_t { kBoundary = 0, kUnclassified = std::numeric_limits<int32_t>::min() };

// A source of uniform fractions in [0, 1), for the small random moves of separateTouching.
using UnitRandom = std::function<double()>;

// The resolution as an engine: it keeps the edge intervals and the close-pair sweep that its steps (and the passes
// of the touching separation) share, so that a caller resolving or testing several loop sets in turn reuses their
// blocks. Nothing of one call's loops is kept for the next: the answers are those of the free functions below, which
// make a resolver for their one call.
class OverlapResolver {
public:
    OverlapResolver();
    ~OverlapResolver();
    OverlapResolver(const OverlapResolver&) = delete;
    OverlapResolver& operator=(const OverlapResolver&) = delete;

    PolyShape2 resolve(PolyShape2 loops);
    Rings2 resolve(const Rings2& rings);
    bool overlaps(const PolyShape2& loops);
    PolyShape2 splitIntersections(PolyShape2 loops);
    PolyShape2 separateTouching(PolyShape2 loops, double tolerance, const UnitRandom& random);
    PolyShape2 separateTouching(PolyShape2 loops, double tolerance);

    // The lists of the winding classification, kept across calls (internal to the resolution).
    struct ClassScratch;

private:
    ClosePairSweep sweep_;
    Array<Range> intervals_{0, 20}, yIntervals_{0, 20};
    std::unique_ptr<ClassScratch> classScratch_;
};

// The outline of the filled region of the loops.
PolyShape2 resolveOverlaps(PolyShape2 loops);
Rings2 resolveOverlaps(const Rings2& rings);

// Whether loops of the set cross or cover each other: their edges cross, or an edge has filled area on both or
// neither side. Loops that pass this need no resolution.
bool loopsOverlap(const PolyShape2& loops);

// The steps of the resolution, each on its own.
// Per record, the class of its edge.
Array<EdgeClass> classifyEdges(const PolyShape2& loops);
// Every crossing of two edges that share no vertex becomes a new vertex linked into both.
PolyShape2 splitIntersections(PolyShape2 loops);
// Corners closer than the tolerance to an edge they are not on are moved by random steps within the tolerance until
// none is; without a source, by a generator seeded afresh on every call, so that results never depend on earlier
// calls.
PolyShape2 separateTouching(PolyShape2 loops, double tolerance, const UnitRandom& random);
PolyShape2 separateTouching(PolyShape2 loops, double tolerance);

} // namespace qx
