// A kept crossing count gives, for rings changed in places, the count of the whole walls: pairs whose walls are the
// same as the first set's keep their answer, pairs with a changed wall are tested, and walls gone or new are neither
// lost nor counted twice.
#include "shapes/loops/WallCrossingBase.h"
#include "shapes/loops/WallCrossings.h"
#include "tests/shapes/loops/SlottedSquare.h"
#include "tests/support/EachCase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

namespace qx {
namespace {

// The slotted square (test::slottedSquare), its rings moved inwards along each point's normal by 0.6 per ring, as an
// offset without repairs moves them: the slot's walls cross each other from the third ring on.
constexpr int32_t kRings = 5;

// A counter in the square's right half, upright through every ring, as the mates' rings of a count; and the count of
// its points, the mates' counts.
Array<Point2> counterRings() {
    Array<Point2> counter(0, 40);
    for (int32_t j = 0; j < kRings; ++j)
        for (const Point2& p : {Point2(7.0, 2.5), Point2(7.0, 7.5), Point2(7.8, 7.5), Point2(7.8, 2.5)})
            counter.append(p);
    return counter;
}

Array<int32_t> oneCounter() {
    Array<int32_t> one(0, 1);
    one.append(4);
    return one;
}

Array<Point2> ringsOf(const Array<Point2>& outline, const std::function<double(int32_t, int32_t)>& inset) {
    const int32_t n = outline.count();
    Array<Point2> all(0, 400);
    for (int32_t j = 0; j < kRings; ++j)
        for (int32_t i = 0; i < n; ++i) {
            const Point2 before = outline[(i + n - 1) % n], p = outline[i], after = outline[(i + 1) % n];
            Point2 d = (after - before).normalized();
            // Counter-clockwise: inwards is to the left of the way along.
            const Point2 normal(-d.y, d.x);
            all.append(p + normal * inset(i, j));
        }
    return all;
}

TEST(WallCrossingBase, CountsChangedRingsAsTheWholeWallsCountThem) {
    const Array<Point2> outline = test::slottedSquare();
    const int32_t n = outline.count();
    // Heights running one way, where only the bands of one pair of rings are swept against each other, and a profile
    // that turns back in depth, whose bands overlap in height with bands other than their neighbours.
    const double depths[][kRings] = {{0, -1, -2, -3, -4}, {0, -1, -2, -1.5, -0.5}};
    for (const auto& depth : depths) {
        Array<double> heights(0, kRings);
        for (int32_t j = 0; j < kRings; ++j) heights.append(depth[j]);
        auto plain = [](int32_t, int32_t j) { return 0.6 * j; };
        const Array<Point2> first = ringsOf(outline, plain);
        // A counter in the square's right half, which the walls of the right edge cross past the fourth ring.
        const Array<Point2> counter = counterRings();
        const Array<int32_t> one = oneCounter();
        const Array<Point2> noMates;
        const Array<int32_t> noCounts;
        struct Case {
            const char* what;
            Array<Point2> rings;
        } cases[] = {
            {"as the first", first},
            // The slot's points held back: its walls no longer cross.
            {"slot held", ringsOf(outline, [](int32_t i, int32_t j) { return i >= 4 && i < 20 ? 0.2 * j : 0.6 * j; })},
            // A point of the long left edge thrown across the slot: new crossings where the first set had none.
            {"point thrown", ringsOf(outline, [](int32_t i, int32_t j) { return i == 41 && j >= 2 ? 5.5 : 0.6 * j; })},
            // A corner brought onto its neighbour: walls of no area left out, others new.
            {"corner merged",
             [&] {
                 Array<Point2> r(first);
                 for (int32_t j = 1; j < kRings; ++j) r[j * n + 9] = r[j * n + 8];
                 return r;
             }()},
            // Every ring moved: counted whole.
            {"all moved", ringsOf(outline, [](int32_t, int32_t j) { return 0.7 * j; })},
            // The rings past an offset held within it, as a hold narrows a record: the bands of the inner rings are the
            // first set's, those of the outer ones all moved, the slot's crossings among them.
            {"outer rings held", ringsOf(outline, [](int32_t, int32_t j) { return std::min(0.6 * j, 1.3); })},
            {"last ring held", ringsOf(outline, [](int32_t, int32_t j) { return std::min(0.6 * j, 2.0); })},
            // A ring moved at one point only, and a ring of the middle moved whole: moved bands keep some of the first
            // set's walls, or lie between bands that kept all theirs.
            {"one point of a ring",
             [&] {
                 Array<Point2> r(first);
                 r[3 * n + 30] = r[3 * n + 30] + Point2(0.05, 0.02);
                 return r;
             }()},
            // A point of the right edge thrown far out, into the first of the far loops of the crowd below.
            {"point thrown far",
             [&] {
                 Array<Point2> r(first);
                 for (int32_t j = 2; j < kRings; ++j) r[j * n + 21] = Point2(100.5, 50.5);
                 return r;
             }()},
            {"middle ring moved",
             ringsOf(outline, [](int32_t i, int32_t j) { return j == 2 ? 0.65 * 2 + 0.01 * (i % 3) : 0.6 * j; })},
            // The first point thrown across the slot: the quads on either side of it, the last quad of each band among
            // them, made again, those between them as they were.
            {"first point thrown",
             ringsOf(outline, [](int32_t i, int32_t j) { return i == 0 && j >= 3 ? 5.5 : 0.6 * j; })},
            // Points of rings apart moved, the last among them: bands with a ring moved on either side, or on one.
            {"points of rings apart",
             [&] {
                 Array<Point2> r(first);
                 r[1 * n + 30] = r[1 * n + 30] + Point2(0.05, 0.02);
                 r[4 * n + 12] = r[4 * n + 12] + Point2(-0.03, 0.01);
                 r[4 * n + n - 1] = r[4 * n + n - 1] + Point2(2.5, 0.02);
                 return r;
             }()},
            // Zeros turned negative on the first ring: the same numbers, other bits.
            {"zeros turned negative",
             [&] {
                 Array<Point2> r(first);
                 for (int32_t i = 0; i < n; ++i)
                     if (r[i].x == 0) r[i] = Point2(-r[i].x, r[i].y);
                 return r;
             }()},
        };
        // The counter and a crowd of small loops far off, whose walls outnumber the square's: the count leaves the
        // crowd's out of its sweep.
        Array<Point2> crowd(counter);
        Array<int32_t> many(one);
        for (int32_t k = 0; k < 16; ++k) {
            const Point2 at(100.0 + 3 * k, 50.0);
            for (int32_t j = 0; j < kRings; ++j)
                for (const Point2& p : {Point2(0, 0), Point2(0, 1), Point2(1, 1), Point2(1, 0)}) crowd.append(at + p);
            many.append(4);
        }
        for (const int32_t withMates : {0, 1, 2}) {
            const Array<Point2>& mates = withMates == 2 ? crowd : withMates == 1 ? counter : noMates;
            const Array<int32_t>& counts = withMates == 2 ? many : withMates == 1 ? one : noCounts;
            WallCrossingBase base;
            const int64_t all = std::numeric_limits<int64_t>::max();
            const int64_t whole = crossingWallPairs(first, heights, n, all, mates, counts);
            ASSERT_GT(whole, 0);
            EXPECT_EQ(base.set(first, heights, n, mates, counts), whole);
            ASSERT_TRUE(base.isSet());
            test::eachCase(cases, [&](const Case& c) {
                for (const int64_t limit : {int64_t{1}, int64_t{3}, all}) {
                    EXPECT_EQ(base.count(c.rings, limit), crossingWallPairs(c.rings, heights, n, limit, mates, counts))
                        << c.what << " limit " << limit
                        << (withMates == 2   ? " with the crowd"
                            : withMates == 1 ? " with the counter"
                                             : "");
                }
            });
            base.clear();
            EXPECT_FALSE(base.isSet());
        }
    }
}

// How many of a run of counts found a crossing pair, and how many found none.
struct StepCounts {
    int32_t crossing = 0, clear = 0;
};

// Counts each step's rings in turn with each limit in turn, by a set made from the rings 0.6 apart, with the counter's
// walls as the mates' or with none: every count is the whole walls' count.
StepCounts countStepsAsTheWholeWalls(const Array<Point2>& outline, const Array<double>& heights,
                                     const std::vector<Array<Point2>>& steps, const std::vector<int64_t>& limits,
                                     bool withCounter) {
    const int32_t n = outline.count();
    const Array<Point2> counter = withCounter ? counterRings() : Array<Point2>();
    const Array<int32_t> counts = withCounter ? oneCounter() : Array<int32_t>();
    WallCrossingBase base;
    base.set(ringsOf(outline, [](int32_t, int32_t j) { return 0.6 * j; }), heights, n, counter, counts);
    StepCounts counted;
    for (size_t s = 0; s < steps.size(); ++s)
        for (const int64_t limit : limits) {
            const int64_t whole = crossingWallPairs(steps[s], heights, n, limit, counter, counts);
            EXPECT_EQ(base.count(steps[s], limit), whole)
                << "step " << s << " limit " << limit << (withCounter ? " with the counter" : "");
            ++(whole > 0 ? counted.crossing : counted.clear);
        }
    return counted;
}

// A count with a limit first tests the walls near where the count before found crossings: a hold's steps in turn, the
// rings past each step's offset held there, cross at the slot or the counter and clear again, and each count, however
// the crossings moved since the last, is the whole walls' count. Rings thrown across the square away from the last
// crossings, and rings whose crossings near the last ones fall short of the limit, are counted in full.
TEST(WallCrossingBase, CountsWithALimitAsTheWholeWallsWhereverTheCrossingsMove) {
    const Array<Point2> outline = test::slottedSquare();
    Array<double> heights(0, kRings);
    for (const double h : {0.0, -1.0, -2.0, -1.5, -0.5}) heights.append(h);
    auto held = [&](double w) { return ringsOf(outline, [w](int32_t, int32_t j) { return std::min(0.6 * j, w); }); };
    auto thrown = [&](int32_t at) {
        return ringsOf(outline,
                       [at](int32_t i, int32_t j) { return i == at && j >= 2 ? 5.5 : std::min(0.6 * j, 0.2); });
    };
    // A hold's halving between a clear and a crossing width (the slot's walls cross in 187 pairs held at 2.4, 9 at
    // 0.55, 4 at 0.45 and none at 0.4), then rings crossing only far from the slot, then the slot's walls again.
    std::vector<Array<Point2>> steps;
    for (const double w : {2.4, 0.1, 0.55, 0.45, 0.3, 0.5, 0.58, 0.45}) steps.push_back(held(w));
    steps.push_back(thrown(27));
    steps.push_back(thrown(42));
    steps.push_back(held(0.45));
    steps.push_back(held(2.4));
    for (const bool withCounter : {true, false}) {
        const StepCounts counted = countStepsAsTheWholeWalls(outline, heights, steps, {1, 2, 1, 6, 1}, withCounter);
        // Both kinds of step, or the sequence tests nothing of the search.
        EXPECT_GT(counted.crossing, 10);
        EXPECT_GE(counted.clear, 10);
    }
}

// A count that stops at its first pair tests next the walls a few quads along from those the count before the last
// found crossing: counts whose crossings go back and forth between the slot, a point thrown far across the
// square and one thrown elsewhere, or clear, are each the whole walls' count, and a crossing found there is tested
// first by the count that follows.
TEST(WallCrossingBase, CountsWithALimitAsTheWholeWallsWhereCrossingsComeBack) {
    const Array<Point2> outline = test::slottedSquare();
    Array<double> heights(0, kRings);
    for (const double h : {0.0, -1.0, -2.0, -1.5, -0.5}) heights.append(h);
    auto held = [&](double w) { return ringsOf(outline, [w](int32_t, int32_t j) { return std::min(0.6 * j, w); }); };
    auto thrown = [&](int32_t at, int32_t from) {
        return ringsOf(
            outline, [at, from](int32_t i, int32_t j) { return i == at && j >= from ? 5.5 : std::min(0.6 * j, 0.2); });
    };
    std::vector<Array<Point2>> steps;
    steps.push_back(held(2.4));
    steps.push_back(thrown(27, 2));
    steps.push_back(held(0.55));
    steps.push_back(held(0.58));
    steps.push_back(thrown(42, 3));
    steps.push_back(held(0.4));
    steps.push_back(thrown(27, 3));
    steps.push_back(held(0.45));
    steps.push_back(thrown(27, 2));
    steps.push_back(thrown(42, 2));
    steps.push_back(held(0.5));
    steps.push_back(held(0.3));
    steps.push_back(thrown(42, 3));
    for (const bool withCounter : {true, false})
        for (const int64_t first : {int64_t{1}, int64_t{2}, int64_t{6}}) {
            const StepCounts counted = countStepsAsTheWholeWalls(outline, heights, steps, {first, 1}, withCounter);
            EXPECT_GT(counted.crossing, 8);
            EXPECT_GE(counted.clear, 4);
        }
}

// A count after one that found no crossing pair leaves untested only the pairs of walls that stand as they stood
// there: a wall moved since crossing one that stayed (a point thrown across the slot from a ring held as before, a
// ring moved back across a flat step's at the same height whose rings stayed) is still found, and every count is the
// whole walls' count. The steps are each counted after a clear one (the rings held within 0.15, which clear).
TEST(WallCrossingBase, CountsAfterAClearCountAsTheWholeWalls) {
    const Array<Point2> outline = test::slottedSquare();
    const int32_t n = outline.count();
    const Array<Point2> clear = ringsOf(outline, [](int32_t, int32_t j) { return std::min(0.05 * j, 0.15); });
    struct Case {
        const char* what;
        double heights[kRings];
        Array<Point2> rings;
    } cases[] = {
        // Heights running one way: the slot's walls of the last band, which stayed, crossed by a point of the last
        // ring thrown across the slot.
        {"point thrown across walls that stayed",
         {0, -1, -2, -3, -4},
         [&] {
             Array<Point2> r(clear);
             r[4 * n + 41] = Point2(4.25, 3);
             return r;
         }()},
        // Two flat steps at one height, the first as it stood, the second's inner ring moved back out across the
        // first's and aside: the steps lap over each other.
        {"flat step moved over one that stayed",
         {0, -1, -1, -1, -2},
         [&] {
             Array<Point2> r(clear);
             const Array<Point2> back = ringsOf(outline, [](int32_t, int32_t) { return 0.07; });
             for (int32_t i = 0; i < n; ++i) r[3 * n + i] = back[i] + Point2(0.013, 0.011);
             return r;
         }()},
        // The same heights, the step that moved within its own ring's reach: clear.
        {"flat step moved clear",
         {0, -1, -1, -1, -2},
         ringsOf(outline, [](int32_t, int32_t j) { return j == 3 ? 0.12 : std::min(0.05 * j, 0.15); })},
        {"rings held further",
         {0, -1, -2, -3, -4},
         ringsOf(outline, [](int32_t, int32_t j) { return std::min(0.05 * j, 0.1); })},
    };
    const Array<Point2> counter = counterRings();
    const Array<int32_t> one = oneCounter();
    const Array<Point2> noMates;
    const Array<int32_t> noCounts;
    const int64_t all = std::numeric_limits<int64_t>::max();
    int32_t crossing = 0;
    test::eachCase(cases, [&](const Case& c) {
        Array<double> heights(0, kRings);
        for (const double h : c.heights) heights.append(h);
        for (const bool withCounter : {true, false}) {
            const Array<Point2>& mates = withCounter ? counter : noMates;
            const Array<int32_t>& counts = withCounter ? one : noCounts;
            ASSERT_EQ(crossingWallPairs(clear, heights, n, all, mates, counts), 0) << c.what;
            // A first set whose walls all differ from the clear rings', and the clear rings themselves: the walls that
            // stayed since the clear count are changed walls, or the first set's.
            for (const bool clearFirst : {false, true}) {
                WallCrossingBase base;
                base.set(clearFirst ? clear : ringsOf(outline, [](int32_t, int32_t j) { return 0.06 * j; }), heights, n,
                         mates, counts);
                for (const int64_t limit : {int64_t{1}, int64_t{3}, all}) {
                    ASSERT_EQ(base.count(clear, limit), 0) << c.what;
                    const int64_t whole = crossingWallPairs(c.rings, heights, n, limit, mates, counts);
                    EXPECT_EQ(base.count(c.rings, limit), whole)
                        << c.what << " limit " << limit << (withCounter ? " with the counter" : "")
                        << (clearFirst ? " after the clear rings as the first set" : "");
                    crossing += whole > 0 ? 1 : 0;
                }
            }
        }
    });
    // The cases that cross, or the test shows nothing of the pairs a clear count leaves untested.
    EXPECT_EQ(crossing, 2 * 2 * 2 * 3);
}

// Walls too small for the count's margins, here a quad of a flat step no wider than a millionth of a millionth of
// the smallest number the margins hold, have every later count counted whole: the walls of the bands whose rings
// moved are made again whole among those that stayed, and the counts are still the whole walls' counts.
TEST(WallCrossingBase, CountsChangedRingsWholeWhereSomeWallIsTiny) {
    Array<Point2> outline = test::slottedSquare();
    // The first point doubled a hair along the bottom edge, where the numbers are small enough to hold the hair.
    outline.insertAfter(Point2(1e-61, 0), 0);
    const int32_t n = outline.count();
    Array<double> heights(0, kRings);
    for (const double h : {0.0, 0.0, -1.0, -2.0, -3.0}) heights.append(h);
    // A flat step a hair up from the outline (a hair square at the doubled point, the rest of no area and left out),
    // then the rings moved in as before.
    auto stepped = [&](const std::function<double(int32_t, int32_t)>& inset) {
        Array<Point2> r = ringsOf(outline, [&](int32_t i, int32_t j) { return j == 0 ? 0.0 : inset(i, j - 1); });
        for (int32_t i = 0; i < n; ++i) r[n + i] = r[i] + Point2(0, 1e-61);
        return r;
    };
    const Array<Point2> first = stepped([](int32_t, int32_t j) { return 0.6 * j; });
    const int64_t all = std::numeric_limits<int64_t>::max();
    ASSERT_GT(crossingWallPairs(first, heights, n, all), 0);
    struct Case {
        const char* what;
        Array<Point2> rings;
    } cases[] = {
        {"as the first", first},
        {"outer rings held", stepped([](int32_t, int32_t j) { return std::min(0.6 * j, 1.3); })},
        {"slot held", stepped([](int32_t i, int32_t j) { return i >= 5 && i < 21 ? 0.2 * j : 0.6 * j; })},
        {"one point of a ring",
         [&] {
             Array<Point2> r(first);
             r[3 * n + 42] = r[3 * n + 42] + Point2(2.5, 0.02);
             return r;
         }()},
    };
    const Array<Point2> counter = counterRings();
    const Array<int32_t> one = oneCounter();
    WallCrossingBase base;
    EXPECT_EQ(base.set(first, heights, n, counter, one), crossingWallPairs(first, heights, n, all, counter, one));
    test::eachCase(cases, [&](const Case& c) {
        for (const int64_t limit : {int64_t{1}, int64_t{3}, all})
            EXPECT_EQ(base.count(c.rings, limit), crossingWallPairs(c.rings, heights, n, limit, counter, one))
                << c.what << " limit " << limit;
    });
}

// A set that follows a count of the loop's own walls alone takes the walls and sorted spans that count made, and leaves
// untested the pairs of own walls that count found apart (the bands before its first crossing): the set's count and
// every later count are still the whole walls' counts, whether the own walls cross (the count stopped at its first
// crossing, or went on through every band), are apart with only the counter's walls crossing them, or the set is of
// other rings than the count before it.
TEST(WallCrossingBase, SetAfterACountOfTheOwnWallsCountsAsTheWholeWalls) {
    const Array<Point2> outline = test::slottedSquare();
    const int32_t n = outline.count();
    // A counter just inside the square's right edge, and the rings held within 0.4: the loop's own walls are apart,
    // and its right edge's walls run through the counter's.
    Array<Point2> counter(0, 4 * kRings);
    for (int32_t j = 0; j < kRings; ++j)
        for (const Point2& p : {Point2(9.7, 2.5), Point2(9.7, 7.5), Point2(9.9, 7.5), Point2(9.9, 2.5)})
            counter.append(p);
    const Array<int32_t> one = oneCounter();
    const Array<Point2> crossing = ringsOf(outline, [](int32_t, int32_t j) { return 0.6 * j; });
    const Array<Point2> apart = ringsOf(outline, [](int32_t, int32_t j) { return std::min(0.6 * j, 0.4); });
    const int64_t all = std::numeric_limits<int64_t>::max();
    struct Case {
        const char* what;
        const Array<Point2>& counted;
        const Array<Point2>& set;
    } cases[] = {
        {"own walls crossing", crossing, crossing},
        {"own walls apart", apart, apart},
        {"other rings set", apart, crossing},
        {"other rings set after a crossing", crossing, apart},
    };
    const double depths[][kRings] = {{0, -1, -2, -3, -4}, {0, -1, -2, -1.5, -0.5}};
    for (const auto& depth : depths) {
        Array<double> heights(0, kRings);
        for (int32_t j = 0; j < kRings; ++j) heights.append(depth[j]);
        ASSERT_GT(crossingWallPairs(crossing, heights, n, all), 0);
        ASSERT_EQ(crossingWallPairs(apart, heights, n, all), 0);
        ASSERT_GT(crossingWallPairs(apart, heights, n, all, counter, one), 0);
        test::eachCase(cases, [&](const Case& c) {
            WallCrossingBase base;
            for (const int64_t limit : {int64_t{1}, all}) {
                EXPECT_EQ(base.countOwn(c.counted, heights, n, limit), crossingWallPairs(c.counted, heights, n, limit))
                    << c.what << " limit " << limit;
                EXPECT_FALSE(base.isSet()) << c.what;
                EXPECT_EQ(base.set(c.set, heights, n, counter, one),
                          crossingWallPairs(c.set, heights, n, all, counter, one))
                    << c.what << " limit " << limit;
                for (const Array<Point2>* later : {&crossing, &apart, &c.set})
                    for (const int64_t laterLimit : {int64_t{1}, int64_t{3}, all})
                        EXPECT_EQ(base.count(*later, laterLimit),
                                  crossingWallPairs(*later, heights, n, laterLimit, counter, one))
                            << c.what << " limit " << limit << " later limit " << laterLimit;
            }
        });
    }
}

} // namespace
} // namespace qx
