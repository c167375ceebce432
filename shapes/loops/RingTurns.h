// Whether a ring is, seen from above, a simple closed line, and which way it turns, shown clearly of rounding: what the
// crossing count's band covers (WallBandCover) need of the two rings of a band. A loop's repairs count the same rings
// again and again (a hold's steps move only the rings past the offset tried, the alternatives share the rings near
// the outline), so the answers for the last rings asked about are kept with their points. Internal to the crossing
// count's files.
//
//   RingTurns turns;                                     // kept by the owner of a loop's counts
//   int32_t turn = turns.turnOf(rings.data() + j * n, n);  // 1 anticlockwise, -1 clockwise, 0 not shown simple
#pragma once

#include "shapes/loops/WallTriangles.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace qx {

// The side of b from the line through o and a, seen from above: 1 left, -1 right, where the cross product of the two
// differences (each made with one rounding) clears a margin of a thousand-millionth of the product of their sizes,
// over a million times the rounding of these few steps; 0 otherwise, and for margins among numbers too small to hold
// them. The corners must be held (nearer naught than 1e100), so that the products stay in the range of a double.
inline int32_t clearSide(const Point2& o, const Point2& a, const Point2& b) {
    const double ax = a.x - o.x, ay = a.y - o.y, bx = b.x - o.x, by = b.y - o.y;
    const double margin = 1e-9 * (std::abs(ax) + std::abs(ay)) * (std::abs(bx) + std::abs(by));
    const double c = ax * by - ay * bx;
    if (!(margin > 1e-250)) return 0;
    return c > margin ? 1 : c < -margin ? -1 : 0;
}

// simpleRingTurn leaves unshown a ring whose edges' boxes meet more than this many others along x each, on average.
constexpr size_t kMostAlongX = 32;

// What simpleRingTurn keeps between rings: its lists, without new blocks for every ring.
struct RingWork {
    List<Point2> points;
    List<Span> edges;
    SortWork sortWork;
};

// Whether a ring of n points is, seen from above, a simple closed line: its edges (a point repeating the one before
// passed over) shown, clearly of rounding, to meet only where two in turn share a point. Its turn then, 1 anticlockwise
// and -1 clockwise, shown clearly of rounding too; 0 where either is not shown.
int32_t simpleRingTurn(const Point2* ring, int32_t n, RingWork& work);

class RingTurns {
public:
    // simpleRingTurn of the ring, from the kept answers where its points are those of a ring kept, to the bit.
    int32_t turnOf(const Point2* ring, int32_t n);

private:
    static constexpr int32_t kLongestKept = 4096;
    struct Kept {
        uint64_t key = 0;
        int32_t n = -1, turn = 0;
        List<Point2> points;
    };
    std::array<Kept, 64> kept_;
    size_t next_ = 0;
    RingWork work_;
};

} // namespace qx
