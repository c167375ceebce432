// ConvexPartition: a loop set taken apart into convex counter-clockwise pieces of bounded size, each a list of vertex
// indices into the set's vertex table (which the partition never changes). The set is handed over as a value; the
// partition works on its own copy, where it links loops touching at a shared corner through that corner and grids the
// corners (50 x 50 cells) for the fans' inside tests.
//
//   ConvexPieces pieces = convexPieces(loops, 256);             // the whole partition at once
//   for (int32_t i = 0; i < pieces.count(); ++i) use(pieces.corners(i), pieces.size(i), pieces.isConvex(i));
//
//   ConvexPartition partition(loops);                            // or piece by piece
//   while (partition.nextPiece(ids, 256) == 1) { ... }
#pragma once

#include "scene/core/Array.h"
#include "scene/math/Point2.h"
#include "shapes/loops/LoopTolerances.h"
#include "shapes/loops/PointGrid2.h"
#include "shapes/loops/PolyShape2.h"

#include <cstdint>
#include <memory>

namespace qx {

// The pieces of a partition one after another: corners(i) .. corners(i) + size(i). A piece that is not convex is a
// whole loop read after the fans met damaged links; it is left as it comes.
class ConvexPieces {
public:
    ConvexPieces() { starts_.append(0); }
    int32_t count() const { return starts_.count() - 1; }
    const int32_t* corners(int32_t i) const { return corners_.data() + starts_[i]; }
    int32_t size(int32_t i) const { return starts_[i + 1] - starts_[i]; }
    bool isConvex(int32_t i) const { return convex_[i] != 0; }
    void add(const Array<int32_t>& corners, bool convex);

private:
    Array<int32_t> corners_{0, 64};
    Array<int32_t> starts_{0, 16};
    Array<uint8_t> convex_{0, 16};
};

// Why ConvexPartition::nextPiece answered -1: a live record linked to a deleted or cut one (a damaged link), or a fan
// that kept splitting the loops without taking a piece away (crossing or pinched loops).
enum class PieceFailure : uint8_t { kNone, kDamagedLink, kNoProgress };

class ConvexPartition {
public:
    // A corner nearer than the root of cornerDistanceSquared to a corner of a fan is taken for that corner.
    explicit ConvexPartition(PolyShape2 loops, double cornerDistanceSquared = kFanCornerDistanceSquared);
    ~ConvexPartition();
    ConvexPartition(const ConvexPartition&) = delete;
    ConvexPartition& operator=(const ConvexPartition&) = delete;

    // The next convex piece of at most maxSides corners: 1 with the piece in out, 0 when no piece is left, -1 when
    // the fans meet a damaged link or keep splitting without progress (then read the rest with nextLoop).
    [[nodiscard]] int32_t nextPiece(Array<int32_t>& out, int32_t maxSides);
    // Why the last nextPiece answered -1; kNone after any other answer.
    PieceFailure failure() const { return failure_; }
    // The rest of the loops in runs of at most maxCount corners, as PolyShape2::extractLoop reads them.
    [[nodiscard]] int32_t nextLoop(Array<int32_t>& out, int32_t maxCount);

    // The working copy: what is left of the loops, with the diagonals added so far.
    const PolyShape2& shape() const { return shape_; }

private:
    void joinTouchingLoops();

    PolyShape2 shape_;
    double cornerDistanceSquared_;
    PieceFailure failure_ = PieceFailure::kNone;
    PointGrid2 grid_;
    // The vertex of each grid point as it was when the grid was made, so that a corner whose record was split off
    // into a copy by a diagonal is still found through the copy.
    Array<int32_t> gridVertexIds_{0, 10};
    // The grid column of each place in the grid's order: a fan's triangle spans a dozen of the fifty rows with a
    // few corners among them, and its corners are found by passing over the places of its rows, tested by column,
    // rather than row by row through the cells.
    Array<int32_t> gridColumns_{0, 10};

    // What successive nextPiece calls know of the loops (predecessors, live records per vertex, the first record not
    // yet taken), kept up to date through their splits and pieces, so that taking a shape apart costs no scan of all
    // records per piece. Rebuilt when the shape has changed in size since.
    struct FanIndex;
    std::unique_ptr<FanIndex> fanIndex_;

    // Scratch of nextPiece, kept across its calls: a shape gives a call per piece, and fresh blocks each time cost
    // more than the small fans themselves.
    // A side of a fan: the line from origin along direction (the edge's own difference, unnormalised), whose left
    // the fan keeps to.
    struct Side {
        Point2 origin, direction;
    };
    // Whether p lies on the side's left or on it, from the unnormalised cross product: a corner exactly on an
    // earlier edge's line (common in outlines on a grid) must not fall to the wrong side by the rounding of a unit
    // normal. Inline: the fans ask it for every corner against every side so far.
    static bool leftOrOn(const Side& side, const Point2& p) { return side.direction.cross(p - side.origin) >= 0; }
    Array<int32_t> chain_{0, 64};
    Array<Side> lines_{0, 64};
};

// The whole partition of a loop set into pieces of at most maxSides corners. Where the fans meet damaged links the
// rest is read as whole loops ("extractPolygon exception, extractLoop called."); a decomposition that keeps splitting
// without taking loops away is cut off, leaving out the pieces not yet taken.
ConvexPieces convexPieces(PolyShape2 loops, int32_t maxSides, double cornerDistanceSquared = kFanCornerDistanceSquared);

} // namespace qx
