#include "shapes/loops/OutlineOffsetWork.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qx {

namespace {

// How far a point stops short of a channel's middle, as a fraction of its way there: the walls of the two sides then
// end a hair apart instead of crossing by the rounding of either.
constexpr double kMidlineMargin = 0.001;
// Coordinates, distances and ways from this size on take no shortcut by the far edges' floor: their squares would
// overflow.
constexpr double kFarthestFloored = 1e100;
// The far edges round a point are sought this many times as far as its first stop asks: a few later rings reach a
// little farther, and a wider search costs more than seeking again for them.
constexpr double kFarReachAhead = 1.25;
// Where a later stop asks past the reach sought, the far edges are sought again at least this many times as far: the
// rings' distances grow by small steps, and each wider search keeps more edges that every later try of the point reads.
constexpr double kFarReachGrowth = 1.5;
// The far edges a stop's tries read are gathered round its way stretched up to this many times, and kept for the
// point: the stops at the next few distances, along the same direction, read them too.
constexpr double kNearAhead = 2;
// How many times the clear stretch of a collapsed run's way is worked out again through the far edges' nearest points
// to its end: each round brings the lines nearer where the way meets the far side.
constexpr int32_t kRunClearRounds = 2;
// How many own edges a try reads before the far ones: the two that end at the point and one more.
constexpr int32_t kLeadingOwn = 3;
// A point's own edges: those with an end within kLocalEdges of it along the outline.
constexpr int32_t kOwnEdges = 2 * static_cast<int32_t>(kLocalEdges) + 2;

// Whether way v (from a point) runs along the direction kept with a clear stretch: forward of the point, and aside
// from the direction by no more than tolerance at its end.
bool alongKept(const Point2& v, const Point2& dir, double tolerance) {
    return v.dot(dir) > 0 && !(std::fabs(v.x * dir.y - v.y * dir.x) > tolerance);
}

} // namespace

// The point on the way from P[i] to its mitred ring point q where it comes as near the outline's far edges (more than
// kLocalEdges from i along the outline) as it has come from its own (that fraction of the distance d, or, byOwnEdges,
// its distance from the edges within kLocalEdges of i, which past a corner is its distance from the corner), less the
// margin: the middle of the channel. The way is halved down to a thousandth of it; q itself where it stays that clear
// of the far edges.
Point2 midlineStop(const Array<Point2>& P, int32_t i, const Point2& q, double d, const SegmentGrid2* grid,
                   Array<NearEdge>& nearEdges, OutlineCorners* corners, bool byOwnEdges) {
    const int32_t n = P.count();
    // Whether edge e has an end within kLocalEdges of i along the outline: on an outline of 2 kLocalEdges + 2 points
    // or more, the edges from i - kLocalEdges - 1 to i + kLocalEdges (indices mod n, each once); on a smaller one,
    // every edge (no point is more than kLocalEdges from i).
    auto isLocal = [&](int32_t e) {
        int32_t from = e - i + kOwnEdges / 2;
        if (from < 0) from += n;
        if (from >= n) from -= n;
        return n < kOwnEdges || from < kOwnEdges;
    };
    // The squared distance of X from the edge that leaves a along ab (len2 its squared length), as Point2::distance
    // squares it; squaredDistanceTo reads them for edge e. The clamp settles most points past an end without the
    // division: a share at or below 0 is clamped to 0, and one of at least a finite squared length to 1, as the
    // quotient would be.
    auto squaredDistanceFrom = [](const Point2& X, const Point2& a, const Point2& ab, double len2)
                                   __attribute__((always_inline)) {
        double t = 0;
        if (len2 > 0) {
            const double along = (X - a).dot(ab);
            if (along >= len2 && len2 < std::numeric_limits<double>::infinity())
                t = 1;
            else if (!(along <= 0))
                t = std::min(1.0, std::max(0.0, along / len2));
        }
        return Point2::distanceSquared(X, a + ab * t);
    };
    auto squaredDistanceTo = [&](const Point2& X, int32_t e) __attribute__((always_inline)) {
        const Point2& a = P[e];
        const Point2 ab = P[e + 1 == n ? 0 : e + 1] - a;
        return squaredDistanceFrom(X, a, ab, ab.lengthSquared());
    };
    // The point of the edge that leaves a along ab (len2 its squared length) nearest X, by the share of its length
    // clamped to the edge: the kept bounds of a point's way read it.
    auto nearestOn = [](const Point2& X, const Point2& a, const Point2& ab, double len2) {
        const double t = len2 > 0 ? std::min(1.0, std::max(0.0, (X - a).dot(ab) / len2)) : 0.0;
        return a + ab * t;
    };
    // Point2::distance from the squared distance.
    auto rootOf = [](double q) { return q > 0 ? std::sqrt(q) : 0.0; };
    auto distanceTo = [&](const Point2& X, int32_t e) { return rootOf(squaredDistanceTo(X, e)); };
    // Whether X lies nearer than bound to edge e, as distanceTo(X, e) < bound says: the root is taken only where the
    // squares lie too near each other for their order to settle it (the root rounds correctly, so a square clearly
    // below bound's square has its root below bound, and one clearly above, above or at it).
    auto nearerThan = [&](const Point2& X, int32_t e, double bound) __attribute__((always_inline)) {
        const double q = squaredDistanceTo(X, e), b2 = bound * bound;
        if (!(q > 0) || !(bound > 0) || !(b2 >= std::numeric_limits<double>::min())) return rootOf(q) < bound;
        if (q < b2 * (1 - 1e-12)) return true;
        if (q > b2 * (1 + 1e-12)) return false;
        return std::sqrt(q) < bound;
    };
    // The far edges round P[i] kept for the point (OutlineCorners::farReach and the rest), sought through the grid
    // a little past the reach asked for, and sought again, half as far again at least, only where a later stop asks
    // past it, each once (the grid gives an edge once per cell), nearest box first: the readers of a point's far
    // edges stop at the first box past what they ask. Their floor is the nearest one's distance less a margin far
    // past the rounding of any distance measured here, or the reach where none lies within it (an edge the grid does
    // not visit has its box clear of the reach's box, and an edge is no nearer than its box). A small outline,
    // without a grid, keeps every far edge.
    auto seekFar = [&](OutlineCorners& c, double reach) {
        if (!c.farReady) {
            sizeForFill(c.farReach, n);
            sizeForFill(c.farFloor, n);
            sizeForFill(c.farStart, n);
            sizeForFill(c.farCount, n);
            sizeForFill(c.farMark, n);
            std::fill(c.farReach.begin(), c.farReach.end(), 0.0);
            std::fill(c.farMark.begin(), c.farMark.end(), 0u);
            sizeForFill(c.wayClear, n);
            sizeForFill(c.wayFrom, n);
            sizeForFill(c.wayDir, n);
            std::fill(c.wayClear.begin(), c.wayClear.end(), -1.0);
            sizeForFill(c.wayNearer, n);
            sizeForFill(c.wayPlanes, 2 * kOwnEdges * n);
            std::fill(c.wayNearer.begin(), c.wayNearer.end(), -1);
            sizeForFill(c.runClear, n);
            sizeForFill(c.runFrom, n);
            sizeForFill(c.runSlope, n);
            sizeForFill(c.runDir, n);
            sizeForFill(c.runNearer, n);
            std::fill(c.runClear.begin(), c.runClear.end(), -1.0);
            std::fill(c.runNearer.begin(), c.runNearer.end(), -1);
            sizeForFill(c.nearStart, n);
            sizeForFill(c.nearCount, n);
            sizeForFill(c.nearBox, 5 * n);
            std::fill(c.nearCount.begin(), c.nearCount.end(), -1);
            c.nearKept.setCount(0);
            c.farSeeks = 0;
            c.farEdges.setCount(0);
            double largest = 0;
            bool finite = true;
            for (const Point2& p : P) {
                largest = std::max(largest, std::max(std::fabs(p.x), std::fabs(p.y)));
                finite = finite && std::isfinite(p.x) && std::isfinite(p.y);
            }
            c.farTolerance = 1e-9 * (1 + largest);
            // Coordinates far past any outline's leave squares that overflow: no shortcut there.
            c.farUsable = finite && largest < kFarthestFloored;
            c.farReady = true;
        }
        if (!c.farUsable || (c.farReach[i] > 0 && c.farReach[i] >= reach)) return;
        if (++c.farSeeks == 0) {
            std::fill(c.farMark.begin(), c.farMark.end(), 0u);
            c.farSeeks = 1;
        }
        const uint32_t seek = c.farSeeks;
        uint32_t* const mark = c.farMark.data();
        const Point2 p = P[i];
        // A search again, farther: the edges kept by the last one are every far edge in the cells it visited, which
        // the wider box's cells hold. They are marked as met, the wider box's other cells alone are visited, and the
        // edges found there, sorted, are merged into a copy of the kept ones: the list holds every far edge of the
        // wider box's cells once, nearest box first, as a search of every cell would.
        const double before = c.farReach[i];
        const int32_t had = before > 0 ? c.farCount[i] : 0;
        for (int32_t k = 0; k < had; ++k) mark[c.farEdges[c.farStart[i] + k].edge] = seek;
        const int32_t first = c.farEdges.count();
        // Room past the list for the kept edges and every edge once (a search keeps each at most once), written
        // through a cursor. The table grows to twice its room, copied without writing the room first: the cursor
        // writes every place read.
        const int64_t room = static_cast<int64_t>(first) + had + n;
        if (c.farEdges.capacity() < room)
            c.farEdges.setCapacityUnfilled(static_cast<int32_t>(std::min<int64_t>(
                std::numeric_limits<int32_t>::max(), std::max<int64_t>(room, 2 * int64_t{c.farEdges.capacity()}))));
        FarEdge* const place = c.farEdges.data() + first;
        FarEdge* cursor = place;
        auto keep = [&](int32_t e) __attribute__((always_inline)) {
            if (mark[e] == seek || isLocal(e)) return;
            mark[e] = seek;
            const Point2 &a = P[e], &b = P[e + 1 == n ? 0 : e + 1];
            const double gx = std::max(0.0, std::max(std::min(a.x, b.x) - p.x, p.x - std::max(a.x, b.x)));
            const double gy = std::max(0.0, std::max(std::min(a.y, b.y) - p.y, p.y - std::max(a.y, b.y)));
            *cursor++ = FarEdge{std::max(gx, gy), e};
        };
        double sought = std::numeric_limits<double>::infinity();
        if (grid != nullptr) {
            sought = std::max(kFarReachAhead * reach, kFarReachGrowth * before) + c.farTolerance;
            // The box of the last search (its reach, as sought then) is the same box, bit for bit, and lies within
            // this one: sought grows past it.
            if (had > 0)
                grid->forEachNearBeyond(p.x - sought, p.x + sought, p.y - sought, p.y + sought, p.x - before,
                                        p.x + before, p.y - before, p.y + before, keep);
            else
                grid->forEachNear(p.x - sought, p.x + sought, p.y - sought, p.y + sought, keep);
        } else {
            for (int32_t e = 0; e < n; ++e) keep(e);
        }
        auto byGap = [](const FarEdge& u, const FarEdge& v) { return u.gap < v.gap; };
        const int32_t found = static_cast<int32_t>(cursor - place);
        std::sort(place, cursor, byGap);
        c.farEdges.setCount(first + had + found);
        if (had > 0) {
            // The new edges moved to the end of the list's place, and merged with the kept ones from its start: the
            // next place written is never past the next new edge read.
            std::copy_backward(place, place + found, place + had + found);
            const FarEdge *kept = c.farEdges.data() + c.farStart[i], *const keptEnd = kept + had;
            const FarEdge *added = place + had, *const addedEnd = added + found;
            FarEdge* out = place;
            while (kept != keptEnd && added != addedEnd) *out++ = byGap(*added, *kept) ? *added++ : *kept++;
            while (kept != keptEnd) *out++ = *kept++;
        }
        FarEdge* const from = c.farEdges.data() + first;
        FarEdge* const to = c.farEdges.end();
        double nearest = std::numeric_limits<double>::infinity();
        // An edge lies no nearer than its box: once a box lies past the nearest distance so far, no edge after it
        // need be measured.
        for (const FarEdge* f = from; f != to; ++f) {
            if (!(f->gap * f->gap * (1 - 1e-9) <= nearest)) break;
            nearest = std::min(nearest, squaredDistanceTo(p, f->edge));
        }
        nearest = std::min(std::sqrt(nearest), sought);
        c.farReach[i] = sought;
        c.farStart[i] = first;
        c.farCount[i] = static_cast<int32_t>(to - from);
        c.farFloor[i] = nearest * (1 - 1e-9) - c.farTolerance;
    };
    // The length of the way: every point tried lies within it of P[i] (to rounding, which the floor's margin covers).
    const double way = Point2::distance(q, P[i]) * (1 + 1e-6);
    OutlineCorners* far = corners != nullptr && way < kFarthestFloored && std::fabs(d) < kFarthestFloored &&
                                        std::fabs(q.x) < kFarthestFloored && std::fabs(q.y) < kFarthestFloored
                                    ? corners
                                    : nullptr;
    // The most a try's bound can be at the fraction mid of the way: its own edges are no farther than P[i], which
    // ends one of them.
    auto boundAt = [&](double mid) { return (1 + kMidlineMargin) * (byOwnEdges ? mid * way : mid * d); };
    // Whether the floor settles that the try at mid is clear: every far edge lies at least the floor less the try's
    // distance from P[i] from it.
    auto clearByFloor = [&](double mid) { return far->farFloor[i] >= boundAt(mid) + mid * way; };
    if (far != nullptr) {
        // Most points of a ring stop nowhere, and are settled without a search. A collapsed run's point stops
        // where it meets the far side, whatever the distance (its points collided with it), and its later stops
        // read the far edges it kept as far as they reach: the floor and the clear stretch hold for any reach, and
        // a try they leave reads the kept edges where they reach past it, else searches as before. A point's own
        // stop seeks farther only while that could settle more of it: once the floor is the distance of a far edge
        // found (below the reach by more than its margins), and the clear stretch kept for the way's direction is the
        // least the edges found give (below the most the reach allows, by as much), a search farther finds only
        // edges past the reach, and those leave the floor and the stretch as they are (an edge past the reach gives a
        // stretch no shorter than the reach over 2 + margin). Its tries read the kept edges where they reach, and
        // gather or seek for themselves where not, as they do after any search.
        const double need = boundAt(1) + way;
        bool byEdges = false;
        if (byOwnEdges && far->farReady && far->farReach[i] > 0 && far->wayClear[i] >= 0)
            byEdges = far->farFloor[i] < far->farReach[i] * (1 - 1e-6) - 2 * far->farTolerance &&
                      far->wayClear[i] < far->wayFrom[i] / (2 + kMidlineMargin) * (1 - 1e-6) &&
                      alongKept(q - P[i], far->wayDir[i], far->farTolerance);
        if ((byOwnEdges && !byEdges) || !far->farReady || !(far->farReach[i] > 0)) seekFar(*far, need);
        if (!far->farUsable) far = nullptr;
    }
    if (far != nullptr && clearByFloor(1)) return q;

    // How far from P[i] every point tried is known clear of the far edges (below 0: none is). A far edge whose
    // nearest point to P[i] lies D from it, at cosine c to the way, lies at least D - c t from the point t along the
    // way (the edge lies beyond the line through that nearest point across the direction to it), and that is at
    // least (1 + margin) t, which no own edge's distance passes (P[i] ends one), up to t = D / (1 + margin + c). Below
    // the least such t over the far edges the distance to the far edges exceeds the bound by at least the margin's
    // share of the rest of the way to it, which a point beside the way, or the rounding, must not use up. Worked out
    // once per point and kept: the stops of one point at one distance after another try the same way again, each
    // stretched to its own length.
    double knownClear = -1;
    if (far != nullptr && byOwnEdges) {
        OutlineCorners& c = *far;
        const Point2 v = q - P[i];
        const double length = v.length();
        if (length > 0 && std::isfinite(length)) {
            const Point2 u = v * (1 / length);
            auto aside = [&](const Point2& dir) { return std::fabs(v.x * dir.y - v.y * dir.x); };
            if (!(c.wayClear[i] >= 0) || c.wayFrom[i] < c.farReach[i] || !alongKept(v, c.wayDir[i], c.farTolerance)) {
                const Point2 p = P[i];
                // Edges past the reach searched lie at least that far from P[i].
                double reach = c.farReach[i] / (2 + kMidlineMargin);
                const FarEdge* f = c.farEdges.data() + c.farStart[i];
                for (const FarEdge* const end = f + c.farCount[i]; f != end; ++f) {
                    // An edge gives no less than its distance over 2 + margin, and its distance is no less than
                    // its box's gap (to far within the millionth): none from here on lowers the reach.
                    if (f->gap * (1 - 1e-6) >= (2 + kMidlineMargin) * reach) break;
                    const Point2& a = P[f->edge];
                    const Point2 ab = P[f->edge + 1 == n ? 0 : f->edge + 1] - a;
                    const Point2 w = nearestOn(p, a, ab, ab.lengthSquared()) - p;
                    const double D = w.length();
                    if (!(D > 0)) {
                        reach = 0;
                        break;
                    }
                    reach = std::min(reach, D / (1 + kMidlineMargin + u.dot(w) / D));
                }
                c.wayClear[i] = reach >= 0 ? reach * (1 - 1e-9) : 0.0;
                c.wayFrom[i] = c.farReach[i];
                c.wayDir[i] = u;
            }
            knownClear = c.wayClear[i] - (aside(c.wayDir[i]) + 4 * c.farTolerance) / kMidlineMargin;
        }
    }
    // The same for a stop whose bound is the way's fraction of the distance: at t along the way the bound is
    // (1 + margin) d t / L, t times the slope k, for the way's length L. A far edge whose nearest point to P[i] lies D
    // from it, at cosine c to the way, lies at least D - c t from that point; asked to lie farther than (k + margin) t
    // plus four times the rounding allowance, it holds up to t = (D - allowance) / (c + k + margin) where that divisor
    // is positive, and at every t where it is not (D is past the allowance). Edges past the reach searched, and past
    // a kept box's gap, lie at least that less t away, so that (less the allowance) over 1 + k + margin bounds t for
    // them. Below the least such t, a point beside the way by the kept direction's error and the roundings (each a
    // small share of the allowance: the way lies within a thousand times the outline's size, and the edge's nearest
    // point is far from P[i] against the rounding of its direction) lies farther than its bound from every far edge.
    // Kept per point for the direction and a slope a hair above the one asked, and serves every later way in that
    // direction with a slope no steeper: a gentler slope only moves the bound away.
    if (far != nullptr && !byOwnEdges && d > 0 && std::isfinite(d) && way <= 1e12 * far->farTolerance) {
        OutlineCorners& c = *far;
        const Point2 v = q - P[i];
        const double length = v.length();
        if (length > 0 && std::isfinite(length)) {
            const Point2 u = v * (1 / length);
            const double slope = (1 + kMidlineMargin) * d / length;
            if (!(c.runClear[i] >= 0) || c.runFrom[i] < c.farReach[i] || !alongKept(v, c.runDir[i], c.farTolerance) ||
                !(slope <= c.runSlope[i])) {
                const Point2 p = P[i];
                const double allowance = 4 * c.farTolerance;
                const double kept = slope * (1 + 1e-9);
                const double rise = kept + kMidlineMargin;
                // The stretch clear by the lines through each far edge's nearest point to O, a point on the way from
                // to along it, across the direction from O to that point: the edge lies beyond its line, which lies h
                // from P[i] along the direction, so at least h - c t from the point t along the way. Through the
                // nearest points to P[i] (from 0) the lines run across the way where it leaves; through those to a
                // point near the middle they run where the way meets the far side, and bound the stretch far closer to
                // it on a far side that curves. Each gives a clear stretch, and the longer is kept.
                auto clearTo = [&](double from) {
                    const Point2 O = p + u * from;
                    double reach = (c.farReach[i] - allowance) / (1 + rise);
                    const FarEdge* f = c.farEdges.data() + c.farStart[i];
                    for (const FarEdge* const end = f + c.farCount[i]; f != end && reach > 0; ++f) {
                        if (f->gap * (1 - 1e-6) - allowance >= (1 + rise) * reach) break;
                        const Point2& a = P[f->edge];
                        const Point2 ab = P[f->edge + 1 == n ? 0 : f->edge + 1] - a;
                        const Point2 z = nearestOn(O, a, ab, ab.lengthSquared());
                        const Point2 w = z - O;
                        const double D = w.length();
                        if (!(D >= 1e5 * c.farTolerance) || !std::isfinite(D)) return 0.0;
                        const Point2 across = w * (1 / D);
                        const double h = (z - p).dot(across) - allowance;
                        if (!(h >= 0)) return 0.0;
                        const double divisor = u.dot(across) + rise;
                        if (divisor > 0) reach = std::min(reach, h / divisor);
                    }
                    return reach;
                };
                double reach = clearTo(0);
                for (int32_t k = 0; k < kRunClearRounds && reach > 0; ++k) reach = std::max(reach, clearTo(reach));
                c.runClear[i] = reach > 0 ? reach * (1 - 1e-9) : 0.0;
                c.runFrom[i] = c.farReach[i];
                c.runSlope[i] = kept;
                c.runDir[i] = u;
            }
            knownClear = c.runClear[i];
        }
    }
    auto knownClearAt = [&](const Point2& X) { return knownClear > 0 && Point2::distance(X, P[i]) <= knownClear; };
    if (knownClearAt(P[i] + (q - P[i]) * 1.0)) return q;

    // The own edges of the point (within kLocalEdges of i at either end), the same for every stop tried, each with
    // its start, direction and squared length. The two that end at P[i] come first, then the one nearest the last
    // try (see clear). Read at the first try that the kept bounds leave open: many stops need none.
    struct OwnEdge {
        Point2 a, ab;
        double len2;
    } own[kOwnEdges];
    int32_t ownCount = 0;
    bool ownReady = false;
    auto readOwnEdges = [&] {
        if (ownReady) return;
        ownReady = true;
        if (!byOwnEdges) return;
        auto add = [&](int32_t e) {
            OwnEdge& o = own[ownCount++];
            o.a = P[e];
            o.ab = P[e + 1 == n ? 0 : e + 1] - o.a;
            o.len2 = o.ab.lengthSquared();
        };
        add(wrap(static_cast<int64_t>(i) - 1, n));
        add(i);
        // Each of them has an end within kLocalEdges of i, on any outline: they need not be asked.
        for (int64_t off = -(kLocalEdges + 1); off <= kLocalEdges; ++off) {
            if (off == -1 || off == 0) continue;
            add(wrap(i + off, n));
        }
    };
    // A try past the middle: the far edge kept for the point (see OutlineCorners::wayNearer) lies nearer it, with
    // the margin and a share far past the rounding to spare, than (1 + margin) times the nearest line across the own
    // edges, which lies no farther than the own edges. The lines are trusted where each lay well clear of its try
    // and the way is within a few times the outline's size (the rounding of a line's direction grows with the
    // distance from its point over its distance from the try).
    auto knownNearerAt = [&](const Point2& X) {
        if (far == nullptr || !byOwnEdges || far->wayNearer[i] < 0 || !(way <= 4e9 * far->farTolerance)) return false;
        const Point2* const plane = far->wayPlanes.data() + 2 * kOwnEdges * static_cast<int64_t>(i);
        double least = std::numeric_limits<double>::infinity();
        for (int32_t k = 0; k < kOwnEdges; ++k) least = std::min(least, (X - plane[2 * k]).dot(plane[2 * k + 1]));
        return rootOf(squaredDistanceTo(X, far->wayNearer[i])) + 4 * far->farTolerance < (1 + kMidlineMargin) * least;
    };
    // Keeps the far edge found nearer than the bound at X and the lines across the own edges through their nearest
    // points to X, where each of those lies well clear of X.
    auto keepNearer = [&](const Point2& X, int32_t edge) {
        if (far == nullptr || !byOwnEdges || ownCount != kOwnEdges) return;
        Point2* const plane = far->wayPlanes.data() + 2 * kOwnEdges * static_cast<int64_t>(i);
        const double clearOf = 1e5 * far->farTolerance;
        far->wayNearer[i] = -1;
        for (int32_t k = 0; k < kOwnEdges; ++k) {
            const OwnEdge& o = own[k];
            const Point2 z = nearestOn(X, o.a, o.ab, o.len2);
            const Point2 across = X - z;
            const double length = across.length();
            if (!(length >= clearOf) || !std::isfinite(length)) return;
            plane[2 * k] = z;
            plane[2 * k + 1] = across * (1 / length);
        }
        far->wayNearer[i] = edge;
    };
    // Every stop tried lies on the way from P[i] to q, and its bound is at most the whole way's (the way's fraction
    // of d, or the stop's distance from its own edges, no more than its distance from P[i]): the far edges nearer the
    // way than that are gathered once through the grid, and each try whose bound is within it reads only those.
    // (Edges past the grid's widened box are farther than any such bound from every point tried.)
    const double widest = (1 + kMidlineMargin) * (byOwnEdges ? Point2::distance(q, P[i]) * (1 + 1e-6) : d);
    // Gathered at the first try that reads the edges: the kept clear stretch of the way and far edge settle every try
    // of many stops.
    bool gathered = false, gatherAsked = false;
    auto gatherNear = [&] {
        if (gatherAsked) return;
        gatherAsked = true;
        if (!(grid != nullptr && widest > 0 && std::isfinite(widest) && std::isfinite(q.x) && std::isfinite(q.y) &&
              std::isfinite(P[i].x) && std::isfinite(P[i].y)))
            return;
        nearEdges.setCount(0);
        double x0 = std::min(P[i].x, q.x), x1 = std::max(P[i].x, q.x);
        double y0 = std::min(P[i].y, q.y), y1 = std::max(P[i].y, q.y);
        // The edges an earlier stop of the point gathered serve where its box holds this way's and its bound is as
        // wide: every try lies in the box (to the rounding its margin covers), so each floor, the gap from the box, is
        // a floor under the try's distance too, and every far edge that a try's bound, within the widest, could find
        // nearer is among them.
        double* const kept = far != nullptr ? far->nearBox.data() + 5 * static_cast<int64_t>(i) : nullptr;
        if (far != nullptr && far->nearCount[i] >= 0 && kept[0] <= x0 && x1 <= kept[1] && kept[2] <= y0 &&
            y1 <= kept[3] && widest <= kept[4]) {
            const NearEdge* const from = far->nearKept.data() + far->nearStart[i];
            sizeForFill(nearEdges, far->nearCount[i]);
            std::copy(from, from + far->nearCount[i], nearEdges.begin());
            gathered = true;
            return;
        }
        // Else they are gathered round the way stretched, up to kNearAhead times, and the widest bound as much wider,
        // which the stops at the next few distances ask within; stretched only as far as the far edges already sought
        // round the point reach (a point stopped at one distance alone would seek them again for nothing).
        double bound = widest;
        if (far != nullptr) {
            const double ahead =
                std::min(kNearAhead, std::max(1.0, 0.99 * far->farReach[i] / (widest + (x1 - x0) + (y1 - y0))));
            const Point2 end = P[i] + (q - P[i]) * ahead;
            x0 = std::min(x0, end.x);
            x1 = std::max(x1, end.x);
            y0 = std::min(y0, end.y);
            y1 = std::max(y1, end.y);
            bound = ahead * widest;
        }
        // The gap between the box and the edge's is a floor under the distance of any point tried from the edge,
        // less a margin far past the rounding of either (the scale of the coordinates, a billionth of it).
        const double slack =
            1e-9 * (1 + std::max(std::max(std::fabs(x0), std::fabs(x1)), std::max(std::fabs(y0), std::fabs(y1))));
        auto floorOf = [&](int32_t e) __attribute__((always_inline)) {
            const Point2 &a = P[e], &b = P[e + 1 == n ? 0 : e + 1];
            const double gx = std::max(0.0, std::max(std::min(a.x, b.x) - x1, x0 - std::max(a.x, b.x)));
            const double gy = std::max(0.0, std::max(std::min(a.y, b.y) - y1, y0 - std::max(a.y, b.y)));
            return std::max(gx, gy) - slack;
        };
        // An edge whose floor reaches the bound is read by no try that reads the list.
        auto gather = [&](int32_t e) {
            const double floor = floorOf(e);
            if (floor < bound) nearEdges.append(NearEdge{floor, e});
        };
        // An edge's box lies no farther from P[i] than from the box plus that box's width and height: the kept
        // far edges within that much of the bound (and the margin) hold every one the grid would give that
        // passes, each once instead of once per cell. (Which edges the list holds decides each try, not their order
        // or repeats.)
        const double reach = bound + (x1 - x0) + (y1 - y0) + 4 * slack;
        if (far != nullptr) seekFar(*far, reach);
        if (far != nullptr && far->farReach[i] >= reach) {
            // Each kept far edge at most once: the list is sized for all of them and written through a cursor.
            const FarEdge* f = far->farEdges.data() + far->farStart[i];
            sizeForFill(nearEdges, far->farCount[i]);
            NearEdge* out = nearEdges.data();
            for (const FarEdge* const end = f + far->farCount[i]; f != end && f->gap < reach; ++f) {
                const double floor = floorOf(f->edge);
                if (floor < bound) *out++ = NearEdge{floor, f->edge};
            }
            nearEdges.setCount(static_cast<int32_t>(out - nearEdges.data()));
        } else {
            grid->forEachNear(x0 - bound, x1 + bound, y0 - bound, y1 + bound, [&](int32_t e) {
                if (!isLocal(e)) gather(e);
            });
        }
        std::sort(nearEdges.begin(), nearEdges.end(),
                  [](const NearEdge& u, const NearEdge& v) { return u.floor < v.floor; });
        gathered = true;
        if (far != nullptr) {
            const int32_t start = far->nearKept.count();
            far->nearStart[i] = start;
            far->nearCount[i] = nearEdges.count();
            far->nearKept.setCount(start + nearEdges.count());
            std::copy(nearEdges.begin(), nearEdges.end(), far->nearKept.data() + start);
            kept[0] = x0;
            kept[1] = x1;
            kept[2] = y0;
            kept[3] = y1;
            kept[4] = bound;
        }
    };
    // Whether X is as far from every far edge as the bound (the point's own edges' distance, or its way's length,
    // past the margin). The bound is known before the far edges are read, so the first far edge nearer than it
    // settles the answer: the points a run stops at are tested about ten times each against every edge, and half
    // the tests fail.
    //
    // Where the outline has a grid, only the edges near enough to X to be nearer than the bound are read: the grid
    // finds every edge whose distance can fall below it.
    auto clear = [&](double mid) {
        if (far != nullptr && clearByFloor(mid)) return true;
        const Point2 X = P[i] + (q - P[i]) * mid;
        if (knownClearAt(X)) return true;
        if (knownNearerAt(X)) return false;
        // A far edge an earlier try of the point found nearer than its bound, nearer than this one's: the try is past
        // the middle, as the search would find (it reads every far edge nearer than the bound).
        if (far != nullptr && !byOwnEdges && far->runNearer[i] >= 0 &&
            nearerThan(X, far->runNearer[i], (1 + kMidlineMargin) * (mid * d)))
            return false;
        // A collapsed run's try whose bound, past its distance from P[i], lies within the reach of the far edges kept
        // for the point (by the margin of their floor, and the rounding's allowance) reads them, nearest box first:
        // a far edge nearer the try than its bound lies nearer P[i] than that sum, so it is kept, and an edge whose
        // box lies farther than the sum from P[i] is no nearer the try than the bound.
        if (far != nullptr && !byOwnEdges) {
            const double bound = (1 + kMidlineMargin) * (mid * d);
            const double tolerance = far->farTolerance;
            const double reach = Point2::distance(X, P[i]) + bound + 4 * tolerance;
            if (reach <= far->farReach[i] * (1 - 1e-9) - tolerance && std::isfinite(reach)) {
                const FarEdge* f = far->farEdges.data() + far->farStart[i];
                for (const FarEdge* const end = f + far->farCount[i]; f != end; ++f) {
                    if (f->gap * (1 - 1e-6) >= reach) break;
                    if (nearerThan(X, f->edge, bound)) {
                        far->runNearer[i] = f->edge;
                        return false;
                    }
                }
                return true;
            }
        }
        readOwnEdges();
        // The smallest distance from the own edges (whatever the order, or an edge met twice on a short outline): the
        // root of the smallest square, as the root keeps the order of the squares (rootOf takes every square that is
        // not above 0, a NaN among them, to 0, the smallest root).
        double ownSquared = std::numeric_limits<double>::infinity();
        int32_t nearestOwn = 0;
        auto ownOver = [&](int32_t from, int32_t to) {
            for (int32_t k = from; k < to; ++k) {
                const double q = squaredDistanceFrom(X, own[k].a, own[k].ab, own[k].len2);
                if (q < ownSquared) nearestOwn = k;
                ownSquared = std::min(ownSquared, q > 0 ? q : 0.0);
            }
        };
        // The same reading of the far edges kept for the point, for a try of a point's own stop whose ceiling (below)
        // past its distance from P[i] lies within their reach: no far edge nearer than the ceiling settles the try as
        // clear, and else the first such edge and those after it, within the bound past that distance, are read
        // against the bound. Every far edge nearer the try than the ceiling is kept, and those before the first found
        // are no nearer than the ceiling, which is no less than the bound.
        if (far != nullptr && byOwnEdges && ownCount > kLeadingOwn) {
            ownOver(0, kLeadingOwn);
            const double ceiling = (1 + kMidlineMargin) * rootOf(ownSquared);
            const double tolerance = far->farTolerance;
            const double along = Point2::distance(X, P[i]);
            const double reach = along + ceiling + 4 * tolerance;
            if (reach <= far->farReach[i] * (1 - 1e-9) - tolerance && std::isfinite(reach)) {
                const FarEdge* f = far->farEdges.data() + far->farStart[i];
                const FarEdge* const end = f + far->farCount[i];
                for (; f != end && f->gap * (1 - 1e-6) < reach; ++f)
                    if (nearerThan(X, f->edge, ceiling)) break;
                if (f == end || !(f->gap * (1 - 1e-6) < reach)) return true;
                ownOver(kLeadingOwn, ownCount);
                if (nearestOwn >= kLeadingOwn) std::swap(own[kLeadingOwn - 1], own[nearestOwn]);
                const double bound = (1 + kMidlineMargin) * rootOf(ownSquared);
                const double within = along + bound + 4 * tolerance;
                for (; f != end && f->gap * (1 - 1e-6) < within; ++f) {
                    if (nearerThan(X, f->edge, bound)) {
                        keepNearer(X, f->edge);
                        return false;
                    }
                }
                return true;
            }
        }
        gatherNear();
        // A few own edges give a ceiling over the bound (the smallest square of some own edges is no smaller than of
        // all, and the root and the margin's product keep the order): where no far edge is nearer than the ceiling
        // the try is clear whatever the others give, and most clear tries end so. The edges that end at P[i] and the
        // one nearest the last try give it (the nearest own edge is as often one at the far end of the window, where
        // the outline bends back towards the channel). Else the far edge found nearer than the ceiling is read first
        // against the bound, and those before it in the list, no nearer than the ceiling, not again.
        const NearEdge* from = nearEdges.begin();
        int32_t ownRead = 0;
        if (gathered && byOwnEdges && ownCount > kLeadingOwn) {
            ownOver(0, kLeadingOwn);
            ownRead = kLeadingOwn;
            const double ceiling = (1 + kMidlineMargin) * rootOf(ownSquared);
            if (ceiling <= widest) {
                const NearEdge* nearer = nearEdges.end();
                for (const NearEdge* e = nearEdges.begin(); e != nearEdges.end(); ++e) {
                    if (e->floor >= ceiling) break;
                    if (nearerThan(X, e->edge, ceiling)) {
                        nearer = e;
                        break;
                    }
                }
                if (nearer == nearEdges.end()) return true;
                from = nearer;
            }
        }
        ownOver(ownRead, ownCount);
        if (nearestOwn >= kLeadingOwn) std::swap(own[kLeadingOwn - 1], own[nearestOwn]);
        const double bound = (1 + kMidlineMargin) * (byOwnEdges ? rootOf(ownSquared) : mid * d);
        if (gathered && bound <= widest) {
            // Edges whose floor reaches the bound are no nearer than it, nor are any after them.
            for (const NearEdge* e = from; e != nearEdges.end(); ++e) {
                if (e->floor >= bound) break;
                if (nearerThan(X, e->edge, bound)) {
                    keepNearer(X, e->edge);
                    if (far != nullptr && !byOwnEdges) far->runNearer[i] = e->edge;
                    return false;
                }
            }
            return true;
        }
        if (grid != nullptr && bound > 0 && std::isfinite(bound) && std::isfinite(X.x) && std::isfinite(X.y))
            return !grid->anyNear(X.x - bound, X.x + bound, X.y - bound, X.y + bound,
                                  [&](int32_t e) { return !isLocal(e) && distanceTo(X, e) < bound; });
        double far = std::numeric_limits<double>::infinity();
        for (int32_t e = 0; e < n; ++e) {
            if (isLocal(e)) continue;
            far = std::min(far, distanceTo(X, e));
            if (far < bound) return false;
        }
        return far >= bound;
    };
    double lo = 0, hi = 1;
    if (clear(1)) return q;
    for (int32_t step = 0; step < 10; ++step) {
        const double mid = (lo + hi) / 2;
        if (clear(mid))
            lo = mid;
        else
            hi = mid;
    }
    return P[i] + (q - P[i]) * lo;
}

} // namespace qx
