// PolyShape2::FanIndex: what the convex-piece extraction knows about the loops between its calls, so that taking a
// shape apart piece by piece needs no scan of every record per piece: each record's predecessor, per vertex its live
// records (one, several, or none left), and the first record not yet taken. Kept up to date through the diagonal
// splits and the pieces taken; every answer is checked against the links as they are, so an entry left behind by a
// change elsewhere costs a scan, never a wrong link. Internal to the loop kernel.
#pragma once

#include "shapes/loops/PolyShape2.h"

#include <unordered_map>
#include <vector>

namespace qx {

struct PolyShape2::FanIndex {
    std::vector<int32_t> pred;
    std::vector<int32_t> liveRecordOf; // -1 none, -2 several (listed in shared)
    std::unordered_map<int32_t, std::vector<int32_t>> shared;
    int32_t records = 0;   // the record count the index has seen
    int32_t vertexCount = 0;
    int32_t firstLive = 0; // no record before it is live: taken records never come back

    explicit FanIndex(const PolyShape2& s);

    // Whether the index still describes the shape's records and vertices.
    bool fits(const PolyShape2& s) const { return records == s.precs.count() && vertexCount == s.vertices.count(); }
    // A record appended by a split.
    void addRecord(const PolyShape2& s, int32_t r);
    // The live record at a vertex through which a diagonal towards a point enters the filled side.
    int32_t cornerAt(const PolyShape2& s, int32_t vertex, const Point2& towards) const;
    // The record linking to r, checked against the links as they are now.
    int32_t predOf(const PolyShape2& s, int32_t r) const;
    bool anyLive(const PolyShape2& s, int32_t vertex) const;
};

} // namespace qx
