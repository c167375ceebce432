// ConvexPartition::FanIndex: what the convex-piece extraction knows about the loops between its calls, so that taking a
// shape apart piece by piece needs no scan of every record per piece: each record's predecessor, per vertex its live
// records (one, several, or none left), and the first record not yet taken. Kept up to date through the diagonal
// splits and the pieces taken; every answer is checked against the links as they are, so an entry left behind by a
// change elsewhere costs a scan, never a wrong link. Internal to the loop kernel.
#pragma once

#include "scene/core/LargeBlockAllocator.h"
#include "shapes/loops/ConvexPartition.h"

#include <array>
#include <vector>

namespace qx {

struct ConvexPartition::FanIndex {
    // Tables of a glyph's records run to some kilobytes: those come from the large-block store, where a first build
    // finds pages already touched, instead of fresh pages of the heap.
    using Table = std::vector<int32_t, LargeBlockAllocator<int32_t>>;
    Table pred;
    Table liveRecordOf; // -1 none, -2 several (listed in the vertex's shared chain)
    // Per vertex with several records, those records in the order they were listed: a chain from sharedHead through
    // sharedNext (-1 ends it), appended at sharedTail, all vertices' entries in two flat lists. A split lists its two
    // new corners here, and a map of small lists would allocate twice for each.
    Table sharedHead, sharedTail, sharedRecord, sharedNext;
    void addShared(int32_t vertex, int32_t r) {
        const int32_t entry = static_cast<int32_t>(sharedRecord.size());
        sharedRecord.push_back(r);
        sharedNext.push_back(-1);
        int32_t& tail = sharedTail[static_cast<size_t>(vertex)];
        if (tail < 0)
            sharedHead[static_cast<size_t>(vertex)] = entry;
        else
            sharedNext[static_cast<size_t>(tail)] = entry;
        tail = entry;
    }
    int32_t records = 0; // the record count the index has seen
    int32_t vertexCount = 0;
    int32_t firstLive = 0; // no record before it is live: taken records never come back
    // Per record, the predecessor and the next two records it had when a fan started there ended at its second
    // corner (a reflex or straight start). That outcome depends on those four corners alone, so while they are
    // linked the same way the start is passed over without walking it again: a face cut into thousands of tiles
    // would otherwise walk every such start again for every piece.
    std::vector<std::array<int32_t, 3>, LargeBlockAllocator<std::array<int32_t, 3>>> failedWith;
    // Per record, the records that were linked to it (checked before use: links move), so that a change can reach
    // every start whose links it touches. Kept as chains through two flat tables (intoHead[r] the newest entry, -1
    // none; intoNext the entry before it) rather than a list per record: a group of a few hundred records would
    // otherwise allocate a few hundred small lists. Their only use is marking, which does not depend on order.
    Table intoHead;
    Table intoRecord;
    Table intoNext;
    void addInto(int32_t to, int32_t r) {
        intoRecord.push_back(r);
        intoNext.push_back(intoHead[to]);
        intoHead[to] = static_cast<int32_t>(intoRecord.size()) - 1;
    }
    // Where the next call starts looking: every live record before it is a start that ends at its second corner with
    // the links kept in failedWith, as the last call found, unless a later change marked it (dirtyMin).
    int32_t resumeFrom = 0;
    int32_t dirtyMin = 0;

    explicit FanIndex(const PolyShape2& s);

    // Whether the index still describes the shape's records and vertices.
    bool fits(const PolyShape2& s) const { return records == s.recordCount() && vertexCount == s.vertexCount(); }
    // A record appended by a split.
    void addRecord(const PolyShape2& s, int32_t r);
    // The live record at a vertex through which a diagonal towards a point enters the filled side.
    int32_t cornerAt(const PolyShape2& s, int32_t vertex, const Point2& towards) const;
    // The record linking to r, checked against the links as they are now.
    int32_t predOf(const PolyShape2& s, int32_t r) const;
    bool anyLive(const PolyShape2& s, int32_t vertex) const;
    // The predecessor and the next two records of a start, as failedWith keeps them; -1 where a link is cut.
    std::array<int32_t, 3> startLinks(const PolyShape2& s, int32_t start) const;
    // Whether a start is known to end at its second corner: its links are those kept, and both next corners live.
    bool knownToFail(const PolyShape2& s, int32_t start) const;
    // After x's link moved from oldNext: every start whose predecessor or next two corners may have changed.
    void linkChanged(const PolyShape2& s, int32_t x, int32_t oldNext);
    // Before record d is taken out of its loop.
    void taking(const PolyShape2& s, int32_t d);
    void mark(int32_t r) {
        if (r >= 0 && r < dirtyMin) dirtyMin = r;
    }
};

} // namespace qx
