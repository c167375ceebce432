// The mates' walls of a crossing count left unmade where the count would leave them out of its sweep unread: those
// off the box of the loop's own walls, where the mates' walls outnumber the own ones (a loop among many far from it).
// Internal to the crossing count's files (WallCrossings.cpp, WallCrossingBase.cpp).
//
//   bool left = addMateWallsSifting(tris, mateRings, mateCounts, heights) > 0;   // after the own walls
//   int64_t pairs = countPairsLeavingOut(tris, left, heights, n, limit);          // as countPairs of them all
#pragma once

#include "shapes/loops/WallTriangles.h"

namespace qx {

// Appends the mates' walls (mateRings and mateCounts as crossingWallPairs takes them) to tris, which holds the loop's
// own walls and nothing else, in the order addWalls gives them, but for the walls of each mate quad whose four corners
// lie strictly off the box of the own walls' spans, in a band whose heights differ: those are left out. Returns how
// many quads' walls it left out; where quads is given, it holds a mark for each mate quad (mate by mate, band by band,
// of the mates whose walls are made) of whether its walls were left out, and where starts is given, where each mate's
// walls start in tris, one past the last at the end. It leaves none out where countPairs would keep the mates' walls
// off the box.
size_t addMateWallsSifting(List<Triangle>& tris, const Array<Point2>& mateRings, const Array<int32_t>& mateCounts,
                           const Array<double>& heights, List<char>* quads = nullptr, List<size_t>* starts = nullptr);

// countPairs of tris and the mates' walls addMateWallsSifting left out of it, where matesLeft says it left some out:
// the same answer, the same pairs found (at the places of the list without them) and the same spans sorted.
int64_t countPairsLeavingOut(const List<Triangle>& tris, bool matesLeft, const Array<double>& heights, int32_t n,
                             int64_t limit, List<std::array<int32_t, 2>>* found = nullptr,
                             SortedSpans* sorted = nullptr, const SortedSpans* ownSorted = nullptr,
                             const Array<Point2>* ownRings = nullptr, RingTurns* turns = nullptr);

} // namespace qx
