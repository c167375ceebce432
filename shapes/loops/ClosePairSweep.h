// ClosePairSweep: sweep-and-prune over x intervals, the candidate-pair finder of welding and overlap resolution.
//
//   ClosePairSweep sweep;
//   sweep.start(intervals);              // one Range per item; an empty range takes no part
//   int32_t a, b;
//   while (sweep.next(a, b)) { ... }     // every overlapping pair once, the item with the smaller minimum first
//
// With y intervals as well (start(xs, ys)), only pairs overlapping in both are answered, in the same order: stacked
// lines of text and rows of artwork share their x ranges, and pairs from rows far apart would otherwise each be
// tested. The earlier items are then found through bands of y instead of the whole active list.
#pragma once

#include "scene/core/Array.h"
#include "scene/core/LargeBlockAllocator.h"
#include "scene/math/Range.h"

#include <cstdint>
#include <vector>

namespace qx {

class ClosePairSweep {
public:
    // The intervals are the caller's and must outlive the sweep, unchanged while it runs.
    void start(const Array<Range>& intervals);
    void start(const Array<Range>& xIntervals, const Array<Range>& yIntervals);
    bool next(int32_t& first, int32_t& second);

private:
    const Array<Range>* intervals = nullptr;
    const Array<Range>* yIntervals = nullptr;
    Array<int32_t> order{0, 20};
    Array<int32_t> active{0, 20};
    int32_t cursor = 0;
    int32_t activeCursor = 0;
    // The items as (minimum, index) pairs for start's sort, kept with the sweep.
    struct Keyed {
        double min;
        int32_t index;
    };
    // The working lists take their large blocks from the store: a long text's lists are megabytes.
    template <class T>
    using List = std::vector<T, LargeBlockAllocator<T>>;
    List<Keyed> keyed_;

    // The y bands of the two-interval sweep: per band the earlier items whose y range reaches it; items reaching
    // over more than kMaxBands bands are kept in wide and looked at for every item. A band's items are a chain of
    // nodes from bandHead through their next links (-1 ends it), all bands' nodes in one flat list: a long line of
    // text has thousands of bands, and a list of its own per band would be thousands of small blocks. A node holds
    // its item and its link side by side. The node list is room: its first nodeCount entries are the nodes, and it
    // grows only when they fill it.
    bool nextByBands(int32_t& first, int32_t& second);
    // The band is the whole part, clamped to the bands; from 1 up the conversion's truncation is that whole part, so
    // no rounding call is needed, and below 1 (or not a number) it is the first band. Inline: two per item.
    int32_t bandOf(double y) const {
        const double b = (y - bandMin) * bandScale;
        if (!(b >= 1)) return 0;
        return b >= lastBandAt ? lastBand : static_cast<int32_t>(b);
    }
    struct Node {
        int32_t item, next;
    };
    List<int32_t> bandHead;
    List<Node> nodes;
    int32_t nodeCount = 0;
    List<int32_t> wide;
    List<int32_t> rank, seenAt, candidates;
    double bandMin = 0, bandScale = 0;
    int32_t lastBand = -1;
    double lastBandAt = -1; // lastBand as bandOf compares it
    size_t candidateCursor = 0;
    bool candidatesReady = false;
    // The bands of the item at the cursor, found when its candidates are gathered and used again when it joins them.
    int32_t itemBandFirst = 0, itemBandLast = -1;
};

} // namespace qx
