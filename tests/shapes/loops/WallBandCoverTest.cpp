// The band covers of the crossing count: rings shown simple and turning one way, pairs of a band's walls shown apart
// only where their plans share no inside point, and counts that pass those pairs over finding every crossing pair.
#include "shapes/loops/WallBandCover.h"
#include "shapes/loops/RingTurns.h"
#include "shapes/loops/WallCrossings.h"
#include "shapes/loops/WallTriangles.h"
#include "tests/support/EachCase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace qx {
namespace {

constexpr double kTurn = 6.283185307179586;

Array<Point2> ringOf(std::initializer_list<Point2> points) {
    Array<Point2> ring(0, static_cast<int32_t>(points.size()));
    for (const Point2& p : points) ring.append(p);
    return ring;
}

TEST(WallBandCover, RingsAreShownSimpleOnlyWhereTheyAre) {
    struct Case {
        const char* name;
        Array<Point2> ring;
        int32_t turn;
    };
    const double big = 1e200;
    const Case cases[] = {
        {"square", ringOf({{0, 0}, {1, 0}, {1, 1}, {0, 1}}), 1},
        {"square clockwise", ringOf({{0, 0}, {0, 1}, {1, 1}, {1, 0}}), -1},
        {"triangle", ringOf({{0, 0}, {2, 0}, {1, 1}}), 1},
        {"points repeated", ringOf({{0, 0}, {0, 0}, {1, 0}, {1, 1}, {1, 1}, {0, 1}, {0, 0}}), 1},
        {"straight run", ringOf({{0, 0}, {1, 0}, {2, 0}, {2, 1}, {0, 1}}), 1},
        {"bow tie", ringOf({{0, 0}, {1, 1}, {1, 0}, {0, 1}}), 0},
        {"spike back along itself", ringOf({{0, 0}, {2, 0}, {3, 0}, {2.5, 0}, {2, 1}, {0, 1}}), 0},
        {"touches itself", ringOf({{0, 0}, {2, 0}, {1, 1}, {2, 2}, {0, 2}, {1, 1}}), 0},
        {"edge on an edge", ringOf({{0, 0}, {3, 0}, {3, 1}, {2, 1}, {2, 0}, {1, 0}, {1, 1}, {0, 1}}), 0},
        {"all on one line", ringOf({{0, 0}, {1, 0}, {2, 0}}), 0},
        {"two points", ringOf({{0, 0}, {1, 0}, {1, 0}}), 0},
        {"not a number", ringOf({{0, 0}, {1, 0}, {NAN, 1}, {0, 1}}), 0},
        {"too far out", ringOf({{0, 0}, {big, 0}, {big, big}, {0, big}}), 0},
    };
    test::eachCase(cases, [](const Case& c) {
        SCOPED_TRACE(c.name);
        RingWork work;
        EXPECT_EQ(simpleRingTurn(c.ring.data(), c.ring.count(), work), c.turn);
        // The kept answers, asked twice, and for the ring with a point moved.
        RingTurns turns;
        EXPECT_EQ(turns.turnOf(c.ring.data(), c.ring.count()), c.turn);
        EXPECT_EQ(turns.turnOf(c.ring.data(), c.ring.count()), c.turn);
    });
    // Stars of long spikes are simple rings; where they have thousands, each edge's box meets thousands of others'
    // along x, and the ring is left unshown rather than swept pair by pair.
    for (const int32_t spikes : {12, 3000}) {
        Array<Point2> star(0, 2 * spikes);
        for (int32_t i = 0; i < 2 * spikes; ++i) {
            const double turn = kTurn * i / (2 * spikes), radius = i % 2 == 0 ? 1 : 100;
            star.append(Point2(radius * std::cos(turn), radius * std::sin(turn)));
        }
        RingWork work;
        EXPECT_EQ(simpleRingTurn(star.data(), star.count(), work), spikes == 12 ? 1 : 0) << spikes << " spikes";
    }
    // A kept ring's answer is not given to a ring that differs from it in one point.
    RingTurns turns;
    Array<Point2> ring = ringOf({{0, 0}, {2, 0}, {2, 2}, {1, 1}, {0, 2}});
    EXPECT_EQ(turns.turnOf(ring.data(), ring.count()), 1);
    ring[3] = Point2(3, 1); // through the edge from (2, 0) to (2, 2)
    EXPECT_EQ(turns.turnOf(ring.data(), ring.count()), 0);
}

// Whether two triangles seen from above share an inside point beyond a margin: no edge of either has the other's
// corners all on its outer side (within the margin), which for two triangles is their overlapping.
bool plansOverlap(const Triangle& s, const Triangle& t, double margin) {
    auto separates = [&](const Triangle& a, const Triangle& b) {
        const double turn =
            (a.p[1].x - a.p[0].x) * (a.p[2].y - a.p[0].y) - (a.p[1].y - a.p[0].y) * (a.p[2].x - a.p[0].x);
        for (int e = 0; e < 3; ++e) {
            const P3 &o = a.p[e], &d = a.p[(e + 1) % 3];
            bool outside = true;
            for (const P3& q : b.p) {
                const double side = (d.x - o.x) * (q.y - o.y) - (d.y - o.y) * (q.x - o.x);
                outside = outside && (turn > 0 ? side < margin : side > -margin);
            }
            if (outside) return true;
        }
        return false;
    };
    return !separates(s, t) && !separates(t, s);
}

// Rings offset in and out round jittered circles and lobed outlines, so that quads fold here and there and some rings
// cross themselves: every pair of a band's walls the cover shows apart has plans that share no inside point, and
// does not cross; the count that passes them over (the rings given) finds what the count of every pair finds.
TEST(WallBandCover, PairsShownApartShareNoInsidePointAndLeaveEveryCountAsItWas) {
    int64_t shownApart = 0, alone = 0, covered = 0, uncovered = 0;
    for (uint32_t seed = 1; seed <= 24; ++seed) {
        SCOPED_TRACE(::testing::Message() << "seed " << seed);
        std::mt19937 random(seed);
        std::uniform_real_distribution<double> jitter(-1, 1);
        const int32_t n = 48, m = 5;
        const double lobes = static_cast<double>(seed % 5), spread = seed % 3 == 0 ? 1.6 : 0.2;
        Array<double> heights(0, m);
        Array<Point2> rings(0, n * m);
        for (int32_t j = 0; j < m; ++j) {
            heights.append(-static_cast<double>(j));
            for (int32_t i = 0; i < n; ++i) {
                const double turn = kTurn * (i + (seed % 4 == 0 ? 1.2 : 0.3) * jitter(random)) / n;
                const double radius =
                    10 + 2.5 * std::cos(lobes * turn) - (seed % 2 == 0 ? 0.8 : -0.8) * j + spread * jitter(random);
                rings.append(Point2(radius * std::cos(turn), radius * std::sin(turn)));
            }
        }
        List<Triangle> tris;
        addWalls(tris, rings, 0, heights, n, false);
        RingTurns turns;
        WallBandCover cover;
        for (int32_t j = 0; j + 1 < m; ++j) {
            const int32_t below = turns.turnOf(rings.data() + j * n, n);
            const int32_t above = turns.turnOf(rings.data() + (j + 1) * n, n);
            if (!cover.make(rings.data(), n, j, below, above)) {
                ++uncovered;
                continue;
            }
            ++covered;
            std::vector<size_t> band;
            for (size_t a = 0; a < tris.size(); ++a)
                if (tris[a].band == j) band.push_back(a);
            for (const size_t a : band) {
                const Span sa = spanOf(tris[a], a);
                alone += cover.alone(sa) ? 1 : 0;
                for (const size_t b : band) {
                    if (b <= a) continue;
                    const Span sb = spanOf(tris[b], b);
                    const bool apart = cover.apart(sa, sb) || cover.alone(sa) || cover.alone(sb);
                    if (!apart) continue;
                    ++shownApart;
                    EXPECT_FALSE(plansOverlap(tris[a], tris[b], 1e-9)) << "band " << j << " walls " << a << ", " << b;
                    EXPECT_FALSE(trianglesCross(tris[a], tris[b], 100, false));
                }
            }
        }
        List<std::array<int32_t, 2>> every, passedOver;
        const int64_t all = countPairs(tris, heights, n, std::numeric_limits<int64_t>::max(), &every);
        EXPECT_EQ(
            countPairs(tris, heights, n, std::numeric_limits<int64_t>::max(), &passedOver, nullptr, nullptr, &rings),
            all);
        EXPECT_EQ(passedOver, every);
        for (const int64_t limit : {int64_t{1}, int64_t{2}})
            EXPECT_EQ(countPairs(tris, heights, n, limit, nullptr, nullptr, nullptr, &rings), std::min(all, limit));
    }
    // The data covers bands and leaves some uncovered, and the covers show many pairs apart.
    EXPECT_GT(covered, 20);
    EXPECT_GT(uncovered, 5);
    EXPECT_GT(shownApart, 5000);
    EXPECT_GT(alone, 500);
}

// Rings that run round twice, the second lap within the first: every triangle turns one way, yet the laps' walls
// cross where the inner lap's steeper walls pass through the outer lap's. Neither ring is simple, no band is covered,
// and the count that reads the rings finds the crossings.
TEST(WallBandCover, RingsRunningRoundTwiceLeaveTheirCrossingsCounted) {
    const int32_t n = 64;
    Array<double> heights(0, 2);
    heights.append(0);
    heights.append(-1);
    Array<Point2> rings(0, 2 * n);
    for (const double radii : {0.0, 1.0})
        for (int32_t i = 0; i < n; ++i) {
            const bool second = i >= n / 2;
            const double radius = radii == 0 ? (second ? 10.5 : 10) : (second ? 11.5 : 12);
            const double turn = 2 * kTurn * i / n;
            rings.append(Point2(radius * std::cos(turn), radius * std::sin(turn)));
        }
    RingTurns turns;
    EXPECT_EQ(turns.turnOf(rings.data(), n), 0);
    EXPECT_EQ(turns.turnOf(rings.data() + n, n), 0);
    List<Triangle> tris;
    addWalls(tris, rings, 0, heights, n, false);
    const int64_t all = countPairs(tris, heights, n, std::numeric_limits<int64_t>::max());
    EXPECT_GT(all, 30);
    EXPECT_EQ(countPairs(tris, heights, n, std::numeric_limits<int64_t>::max(), nullptr, nullptr, nullptr, &rings),
              all);
    EXPECT_EQ(crossingWallPairs(rings, heights, n, std::numeric_limits<int64_t>::max()), all);
}

} // namespace
} // namespace qx
