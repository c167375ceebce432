// Whether the walls swept through a run of rings cross one another: each ring n points at its own height, each band
// between two rings in turn two triangles per ring edge, as the sweep writes them. Meant for the few loops whose
// rings the offset repair flagged; a test with a margin, so that walls meeting at a shared corner or edge, or
// touching, never count, and a crossing it reports is a real one.
//
//   int64_t pairs = crossingWallPairs(rings, heights, n);   // rings: heights.count() rings of n points, in turn
#pragma once

#include "scene/core/Array.h"
#include "scene/core/LargeBlockAllocator.h"
#include "scene/math/Point2.h"

#include <cstdint>
#include <vector>

namespace qx {

// Pairs of wall triangles that cross (touching is not crossing); stops counting at limit.
int64_t crossingWallPairs(const Array<Point2>& rings, const Array<double>& heights, int32_t n, int64_t limit);

// The same, and besides the pairs of these walls with the walls of other loops of the same solid, swept through rings
// at the same heights: mateRings holds each mate's rings in turn, mateCounts its number of points. Pairs among the
// mates' own walls are not counted: they are the same whatever these rings are.
int64_t crossingWallPairs(const Array<Point2>& rings, const Array<double>& heights, int32_t n, int64_t limit,
                          const Array<Point2>& mateRings, const Array<int32_t>& mateCounts);

// Pairs of wall triangles (this loop's with each other and with its mates', as crossingWallPairs takes them) that meet
// anywhere but in the corners and edges they share, touching counted, as a check of the built solid counts them: ring
// corners nearer than weld on every axis are one corner, triangles whose corners lie on one line are left out with
// every pair that has a corner on one, and two triangles on one edge meet where they fold flat onto each other. The
// margin-free count for rings the margin count passes: walls folded flat onto walls of another band, or touching
// them along a line, cross nowhere yet still make the solid's surface meet itself. Stops counting at limit.
int64_t meetingWallPairs(const Array<Point2>& rings, const Array<double>& heights, int32_t n, int64_t limit,
                         const Array<Point2>& mateRings, const Array<int32_t>& mateCounts, double weld);

// The same count, with the loop's own walls that the rings' shape shows clear of every other wall (each lies over a
// quad of its band apart from every other edge's, on its own side of the ways it shares, its band in a slab of its
// own, apart from the mates' walls) left out of the sweep: the answer is the same. Most crotches fold only a few
// edges' walls. Where met is given, it is read and written as WallMeetingMemory::met is.
int64_t meetingWallPairsSparingClear(const Array<Point2>& rings, const Array<double>& heights, int32_t n,
                                     int64_t limit, const Array<Point2>& mateRings, const Array<int32_t>& mateCounts,
                                     double weld, int32_t* met = nullptr);

// The walls of the last meeting count that found no pair, kept by the count for the next one of the same loop: where
// that next count has the same heights, mates and weld, two of its triangles that both stand as they stood then were
// found apart then and are not tested again, so that a search that moves some rings only tests the walls they change.
// The answer is the same with or without it.
struct WallMeetingMemory {
    bool kept = false;
    int32_t n = 0;
    double weld = 0;
    Array<double> heights;
    Array<Point2> mateRings;
    Array<int32_t> mateCounts;
    // Each wall triangle's nine coordinates, by its number among the walls, and whether it was made and tested: from
    // the store, whose pages the next hold finds ready.
    std::vector<double, LargeBlockAllocator<double>> corners;
    std::vector<char, LargeBlockAllocator<char>> standing;
    // The numbers of the two walls of the last pair a count found meeting: the next count tests the walls at and
    // beside them against each other first, and where those reach its limit answers from them. A hold's failing
    // steps mostly fail where the last one did.
    int32_t met[2] = {-1, -1};
};

// The same count, leaving out the walls shown clear as meetingWallPairsSparingClear does, and reading and keeping
// memory: a wall shown clear is not kept, and is tested again wherever a later count makes it.
int64_t meetingWallPairs(const Array<Point2>& rings, const Array<double>& heights, int32_t n, int64_t limit,
                         const Array<Point2>& mateRings, const Array<int32_t>& mateCounts, double weld,
                         WallMeetingMemory& memory);

// Whether two rings next to each other at different heights (rings as crossingWallPairs takes them) run straight back
// along themselves at the same points: a spike whose two sides lie on one line (to a millionth of a turn), as where a
// repair pulls the points of a collapsed serif onto one edge. The walls between such rings fold flat onto each other;
// the crossing count, which never counts touching walls, does not see them. Points nearer than a ten-millionth of the
// ring's size to the one before are passed over.
bool ringsFoldBack(const Array<Point2>& rings, const Array<double>& heights, int32_t n);

// Whether the walls through rings that each lie on the straight ways from the outline's points to a widest ring (ring
// j at fraction fractions[j] of each way, as the fast mitre makes them) can be shown not to cross without counting:
// each outline edge's walls stay over the plan region its two ways span, and where every such region is parted from
// every other by a line (meeting it at most in the corners both share) and the heights run one way, no two walls of
// different edges can cross, and the walls of one edge meet only along their common rings. False says nothing: the
// walls must be counted.
bool fanWallsApart(const Array<Point2>& outline, const Array<Point2>& widest, const Array<double>& fractions,
                   const Array<double>& heights);

} // namespace qx
