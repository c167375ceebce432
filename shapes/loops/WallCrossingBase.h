// The crossing count of one loop's walls (crossingWallPairs, WallCrossings.h) for rings that differ from a first set
// in places, as the repairs the offset may make are tried in turn: the first count's crossing pairs are kept, and a
// later count tests only the pairs with a wall that differs. The owner (a loop's choice of repairs) keeps one per set
// of rings it compares others with.
//
//   WallCrossingBase base;
//   int64_t first = base.set(rings, heights, n, mateRings, mateCounts);   // every crossing pair, kept
//   int64_t other = base.count(repairedRings, limit);                     // what crossingWallPairs would say
#pragma once

#include "scene/core/Array.h"
#include "scene/math/Point2.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace qx {

// The crossing count of a loop's walls with its mates' (crossingWallPairs) for several sets of rings of the same loop
// at the same heights, which differ from a first set in places: each repair the offset may make changes the rings only
// near what it repairs, and counting every pair of walls again for each was most of a wide bevel's build. The first
// count's crossing pairs are kept; a later count takes those whose two walls are the same in both sets as they were,
// and tests only the pairs with a wall that differs, each against the first set's walls that stayed and the other
// differing ones. Every count is the one crossingWallPairs would give (up to its limit): a pair's test reads nothing
// but its two walls, their bands and their order in the list. Where some wall is small enough for the count's margins
// to act otherwise, the walls are counted whole. A count with a limit first counts the walls near those the last count
// found crossing (after the first count, those of its pairs where they are few), and stops there where they reach the
// limit; where they fall short, a count that stops at its first pair tests the walls a few quads along from those the
// count before found crossing, and a crossing found there is tested first next. A count after one that found no
// crossing pair leaves untested the pairs whose two walls both stand as they stood there: a hold's steps past a clear
// one move only the rings past its offset.
class WallCrossingBase {
public:
    WallCrossingBase();
    ~WallCrossingBase();
    WallCrossingBase(const WallCrossingBase&) = delete;
    WallCrossingBase& operator=(const WallCrossingBase&) = delete;

    // Counts every crossing pair of these walls, as crossingWallPairs without a limit, and keeps them and the walls
    // for later counts (the mates' walls among them: later rings are counted with these mates; those the count passes
    // over unread, off the box of the own walls, are made when a later count first asks).
    int64_t set(const Array<Point2>& rings, const Array<double>& heights, int32_t n, const Array<Point2>& mateRings,
                const Array<int32_t>& mateCounts);
    // crossingWallPairs of these walls without mates, stopping at limit; forgets any set. Their walls and sorted spans
    // are kept for a set of the same rings and heights that follows (with the mates that a crossing here calls for).
    int64_t countOwn(const Array<Point2>& rings, const Array<double>& heights, int32_t n, int64_t limit);
    // Whether a set is kept; clear forgets it.
    bool isSet() const;
    void clear();
    // crossingWallPairs of rings of the kept set's n points at its heights, with its mates, stopping at limit.
    int64_t count(const Array<Point2>& rings, int64_t limit);
    // As count, where bandApart(j) may show that band j's own walls (between rings j and j + 1) cross none of that
    // band's own walls nor its mates' walls of that band: those pairs are then not tested. It is asked only where the
    // walls that differ from the kept set's are swept pair by pair, and only of bands with a ring moved whose heights
    // differ, each once.
    int64_t count(const Array<Point2>& rings, int64_t limit, const std::function<bool(int32_t)>& bandApart);

private:
    struct Work;
    std::unique_ptr<Work> work_;
};

} // namespace qx
