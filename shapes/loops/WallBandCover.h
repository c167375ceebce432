// Pairs of one band's own walls that the band's plan shows apart, so that the crossing count need not test them. Seen
// from above, the band's triangles cover the plan between its two rings: where both rings are simple closed lines
// turning the same way, no point of the plan lies inside more than one of the triangles that turn the band's usual
// way, but where it also lies inside one that does not (a fold). Two such triangles whose boxes overlap only away from
// every fold share no inside point, and walls that share none cross nowhere. Internal to the crossing count's sweep of
// a band's own walls (WallCrossings.cpp).
//
//   WallBandCover cover;
//   RingTurns turns;
//   const int32_t below = turns.turnOf(rings.data() + j * n, n), above = turns.turnOf(rings.data() + (j + 1) * n, n);
//   if (cover.make(rings.data(), n, j, below, above) && cover.apart(p, q)) { /* the pair crosses nowhere */ }
// The cover keeps its working lists across the bands it is made for.
#pragma once

#include "shapes/loops/RingTurns.h"
#include "shapes/loops/WallTriangles.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace qx {

class WallBandCover {
public:
    // Looks at band j of a loop's own rings (rings of n points in turn; the band's walls from ring j to ring j + 1, as
    // addWalls makes them), whose rings' heights differ and none of whose walls is tiny. turnBelow and turnAbove are
    // simpleRingTurn of rings j and j + 1. False: nothing is shown (the rings are not both simple and turning one
    // way, or the folds are too many to look at pair by pair).
    bool make(const Point2* rings, int32_t n, int32_t j, int32_t turnBelow, int32_t turnAbove);
    // Whether the walls of two spans of the band's own walls (the span of the wall at each strip place, as spanOf
    // gives it) share no inside point seen from above: both turn the band's way and where their boxes overlap lies
    // clear of every fold. Only after a make that answered true.
    bool apart(const Span& p, const Span& q) const {
        if (turn_[static_cast<size_t>(p.strip)] != way_ || turn_[static_cast<size_t>(q.strip)] != way_) return false;
        return clearOfFolds(std::max(p.lo, q.lo), std::min(p.hi, q.hi), std::max(p.yLo, q.yLo), std::min(p.yHi, q.yHi));
    }
    // Whether the wall of a span is apart from every other own wall of the band: it turns the band's way and its box
    // lies clear of every fold.
    bool alone(const Span& p) const {
        return turn_[static_cast<size_t>(p.strip)] == way_ && clearOfFolds(p.lo, p.hi, p.yLo, p.yHi);
    }

private:
    static constexpr size_t kMostFolds = 12;
    struct Box {
        double x0, x1, y0, y1;
    };
    bool clearOfFolds(double x0, double x1, double y0, double y1) const {
        for (const Box& b : folds_)
            if (!(x1 < b.x0 || b.x1 < x0 || y1 < b.y0 || b.y1 < y0)) return false;
        return true;
    }
    // By strip place: the turn of its wall seen from above (1, -1, or 0 where not clear), 2 where there is none.
    List<signed char> turn_;
    signed char way_ = 1;
    // The boxes of the runs of walls in turn along the strip that fold (turn the other way, or not clearly either).
    List<Box> folds_;
};

} // namespace qx
