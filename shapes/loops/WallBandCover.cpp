#include "shapes/loops/WallBandCover.h"

#include <algorithm>
#include <cmath>

namespace qx {

// Why the pairs apart share no inside point. Take each wall's triangle seen from above with the sign of its turn; the
// band's walls, quad by quad as addQuadWalls makes them (a triangle with two corners in one place has no inside and
// no edge left over), have edges that, summed with their turns, leave the ring above run forward and the ring below run
// back: the ways and diagonals between the rings each run once each way. So at every point off the edges, the
// triangles' turns summed over those it lies inside make the winding number of the ring above about it less that of
// the ring below. Simple rings turning the same way wind 0 or that turn about any point: the sum is -1, 0 or 1. Where
// a point lies inside no triangle of a fold, every triangle it lies inside turns the band's way, so there is at most
// one. Two triangles that turn the band's way and whose boxes overlap only where no fold's box reaches then share no
// inside point: their insides are open and would share a patch of the plan, not all of it edges. Seen from the side,
// two walls sharing no inside point above meet, if anywhere, only where both are at their edges, which touches and
// does not cross (a wall turning clearly is never upright, so that its inside stands over the inside of its plan).
// Every side here is shown clear of margins far past rounding, so that it holds of the real triangles, and the
// crossing count, where no wall is tiny, reports only pairs that really cross.
bool WallBandCover::make(const Point2* rings, int32_t n, int32_t j, int32_t turnBelow, int32_t turnAbove) {
    // Both rings are simple, so that their points are all held (simpleRingTurn), as clearSide needs.
    if (turnBelow == 0 || turnBelow != turnAbove || n < 3) return false;
    const Point2* below = rings + static_cast<int64_t>(j) * n;
    const Point2* above = below + n;
    const auto places = 2 * static_cast<size_t>(n);
    turn_.resize(places);
    int32_t left = 0, right = 0;
    // The walls of quad i: its first at strip place 2i + 1 (corners above[i], above[i + 1], below[i + 1]), its second
    // at 2i (above[i], below[i + 1], below[i]); a wall with two corners in one place is none (turn 2).
    for (int32_t i = 0; i < n; ++i) {
        const int32_t i1 = i + 1 == n ? 0 : i + 1;
        const Point2 &c0 = above[i], &c1 = above[i1], &p0 = below[i], &p1 = below[i1];
        const auto first = static_cast<signed char>(c0 == c1 ? 2 : clearSide(c0, c1, p1));
        const auto second = static_cast<signed char>(p1 == p0 ? 2 : clearSide(c0, p1, p0));
        turn_[static_cast<size_t>(2 * i + 1)] = first;
        turn_[static_cast<size_t>(2 * i)] = second;
        left += static_cast<int32_t>(first == 1) + static_cast<int32_t>(second == 1);
        right += static_cast<int32_t>(first == -1) + static_cast<int32_t>(second == -1);
    }
    // Either turn would do; the one most walls take leaves the fewest folds.
    way_ = left >= right ? 1 : -1;
    folds_.clear();
    bool inFold = false;
    for (size_t at = 0; at < places; ++at) {
        const bool folds = turn_[at] != 2 && turn_[at] != way_;
        if (folds) {
            const auto i = static_cast<int32_t>(at / 2), i1 = i + 1 == n ? 0 : i + 1;
            const Point2 &a = above[i], &b = at % 2 == 1 ? above[i1] : below[i1],
                         &c = at % 2 == 1 ? below[i1] : below[i];
            const Box box{std::min({a.x, b.x, c.x}), std::max({a.x, b.x, c.x}), std::min({a.y, b.y, c.y}),
                          std::max({a.y, b.y, c.y})};
            if (inFold) {
                Box& f = folds_.back();
                f = {std::min(f.x0, box.x0), std::max(f.x1, box.x1), std::min(f.y0, box.y0), std::max(f.y1, box.y1)};
            } else {
                // Each pair tested looks at every fold: bands folded in many places are left to the count.
                if (folds_.size() == kMostFolds) return false;
                folds_.push_back(box);
            }
        }
        inFold = folds;
    }
    return true;
}

} // namespace qx
