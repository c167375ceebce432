#include "LoopFixtures.h"
#include "shapes/loops/ClosePairSweep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <utility>

namespace qx {
namespace {

using namespace qx::looptest;

TEST(ClosePairSweep, DeliversEveryOverlappingPairOnceSmallerMinimumFirst) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> pos(0, 100), len(0, 3);
    Array<Range> items(0, 20);
    for (int i = 0; i < 1000; ++i) {
        double a = pos(rng);
        // Every tenth item takes no part; a few are single points.
        if (i % 10 == 0)
            items.append(Range(1, -1));
        else
            items.append(Range(a, i % 17 == 0 ? a : a + len(rng)));
    }
    std::set<std::pair<int, int>> expected;
    for (int i = 0; i < items.count(); ++i)
        for (int j = i + 1; j < items.count(); ++j)
            if (!items[i].isEmpty() && !items[j].isEmpty() && items[i].min <= items[j].max &&
                items[j].min <= items[i].max)
                expected.insert({i, j});

    ClosePairSweep sweep;
    sweep.start(items);
    std::set<std::pair<int, int>> seen;
    int32_t a, b;
    while (sweep.next(a, b)) {
        EXPECT_LE(items[a].min, items[b].min);
        EXPECT_TRUE(seen.insert({std::min(a, b), std::max(a, b)}).second) << "pair twice: " << a << " " << b;
    }
    EXPECT_EQ(seen, expected);
}

TEST(ClosePairSweep, YIntervalsKeepThePairsOverlappingInBothInTheOrderOfTheXSweep) {
    // Rows far apart in y sharing their x ranges, a few items spanning every row, empty and unbounded ranges: the
    // two-interval sweep answers exactly the pairs of the x sweep that also overlap in y, in the same order.
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> pos(0, 100), len(0, 3), row(0, 40);
    Array<Range> xs(0, 20), ys(0, 20);
    for (int i = 0; i < 3000; ++i) {
        const double x = pos(rng), y = 10 * std::floor(row(rng)) + len(rng);
        xs.append(i % 13 == 0 ? Range(1, -1) : Range(x, x + len(rng)));
        if (i % 97 == 0)
            ys.append(Range(-1, 500)); // across every row
        else if (i % 211 == 0)
            ys.append(Range(-std::numeric_limits<double>::infinity(), y));
        else if (i % 19 == 0)
            ys.append(Range(1, -1));
        else
            ys.append(Range(y, y + len(rng)));
    }
    auto overlap = [](const Range& a, const Range& b) {
        return !a.isEmpty() && !b.isEmpty() && a.min <= b.max && b.min <= a.max;
    };
    std::vector<std::pair<int32_t, int32_t>> expected, got;
    ClosePairSweep plain;
    plain.start(xs);
    int32_t a, b;
    while (plain.next(a, b))
        if (overlap(ys[a], ys[b])) expected.emplace_back(a, b);
    ClosePairSweep both;
    both.start(xs, ys);
    while (both.next(a, b)) got.emplace_back(a, b);
    EXPECT_GT(expected.size(), 1000u);
    EXPECT_EQ(got, expected);
}

TEST(ClosePairSweep, ALongRowOfTallItemsKeepsThePairsOfTheXSweep) {
    // One long row, as the edges of a single line of text: many items, most of them tall against the row's height,
    // some flat, a few points. The bands follow the items' height; the pairs and their order stay the x sweep's.
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> pos(0, 5000), len(0, 4), low(0, 100), tall(0, 60);
    Array<Range> xs(0, 20), ys(0, 20);
    for (int i = 0; i < 20000; ++i) {
        const double x = pos(rng), y = low(rng);
        xs.append(Range(x, x + len(rng)));
        if (i % 7 == 0)
            ys.append(Range(y, y)); // flat
        else if (i % 11 == 0)
            ys.append(Range(y, y + 0.01));
        else
            ys.append(Range(y, y + tall(rng)));
    }
    auto overlap = [](const Range& a, const Range& b) {
        return !a.isEmpty() && !b.isEmpty() && a.min <= b.max && b.min <= a.max;
    };
    std::vector<std::pair<int32_t, int32_t>> expected, got;
    ClosePairSweep plain;
    plain.start(xs);
    int32_t a, b;
    while (plain.next(a, b))
        if (overlap(ys[a], ys[b])) expected.emplace_back(a, b);
    ClosePairSweep both;
    both.start(xs, ys);
    while (both.next(a, b)) got.emplace_back(a, b);
    EXPECT_GT(expected.size(), 10000u);
    EXPECT_EQ(got, expected);
}

TEST(ClosePairSweep, ItemsOverManyBandsKeepThePairsOfTheXSweepAcrossRestarts) {
    // Items reaching down without end from a height stand in every band below it without raising the items' mean
    // height, which sets the bands: with many of them the band lists outgrow the room kept for two per item. One
    // sweep of each kind serves every case in turn, as the resolver's sweep serves step after step.
    struct Case {
        uint32_t seed;
        int32_t count;
        int32_t unboundedEvery; // every so many items reach down without end
    };
    const Case cases[] = {{3, 3000, 3}, {9, 500, 2}, {4, 4000, 50}, {8, 64, 1}};
    ClosePairSweep plain, both;
    for (const Case& c : cases) {
        std::mt19937 rng(c.seed);
        std::uniform_real_distribution<double> pos(0, 300), len(0, 3), height(0, 100), low(0, 0.5);
        Array<Range> xs(0, 20), ys(0, 20);
        for (int32_t i = 0; i < c.count; ++i) {
            const double x = pos(rng), y = height(rng);
            xs.append(Range(x, x + len(rng)));
            if (i % c.unboundedEvery == 0)
                ys.append(Range(-std::numeric_limits<double>::infinity(), y));
            else
                ys.append(Range(y, y + low(rng)));
        }
        auto overlap = [](const Range& a, const Range& b) {
            return !a.isEmpty() && !b.isEmpty() && a.min <= b.max && b.min <= a.max;
        };
        std::vector<std::pair<int32_t, int32_t>> expected, got;
        plain.start(xs);
        int32_t a, b;
        while (plain.next(a, b))
            if (overlap(ys[a], ys[b])) expected.emplace_back(a, b);
        both.start(xs, ys);
        while (both.next(a, b)) got.emplace_back(a, b);
        EXPECT_FALSE(expected.empty()) << "seed " << c.seed;
        EXPECT_EQ(got, expected) << "seed " << c.seed;
    }
}

TEST(PolyShape2, AddLoopLinksOneClosedCycleOfNewVertices) {
    PolyShape2 s = shapeOf({square(0, 0, 1, 1)});
    EXPECT_EQ(s.addLoop(toArray({{5, 5}, {6, 5}, {6, 6}}), Array<Point2>(0, 10)), 6);
    std::vector<std::pair<int, int>> got;
    for (const Prec& p : s.recordTable()) got.push_back({p.vertexID, p.next});
    std::vector<std::pair<int, int>> want = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6}, {6, 4}};
    EXPECT_EQ(got, want);
    EXPECT_EQ(s.normalCount(), s.vertexCount());
}

TEST(PolyShape2, AnEmptyLoopAddsNothingAndMissingNormalsAreZero) {
    PolyShape2 s = shapeOf({square(0, 0, 1, 1)});
    // Nothing to close: the loop before keeps its closing link.
    EXPECT_EQ(s.addLoop(Array<Point2>(0, 10), Array<Point2>(0, 10)), -1);
    EXPECT_EQ(s.recordCount(), 4);
    EXPECT_EQ(s.record(3).next, 0);
    EXPECT_EQ(s.addLoop(toArray({{5, 5}, {6, 5}, {6, 6}}), toArray({{0, 1}})), 6);
    ASSERT_EQ(s.normalCount(), 7);
    EXPECT_EQ(s.normal(4), Point2(0, 1));
    EXPECT_EQ(s.normal(5), Point2(0, 0));
    EXPECT_EQ(s.normal(6), Point2(0, 0));
}

TEST(PolyShape2, WeldReportsItsWorkOnStandardOutput) {
    struct Case {
        const char* what;
        Rings rings;
        std::string output;
    } cases[] = {
        {"empty shape", {}, "0 prec's welded.\n0 duplicate vertices.\n"},
        {"nothing close", {square(0, 0, 1, 1)}, "0 prec's welded.\n0 duplicate vertices.\n"},
        {"doubled corner",
         {{{0, 0}, {1, 0}, {1, 0.0005}, {1, 1}, {0, 1}}},
         "1 prec's welded.\n1 duplicate vertices.\n0 duplicate vertices.\n"},
        {"two squares sharing an edge",
         {square(0, 0, 1, 1), square(1, 0, 2, 1)},
         "2 prec's welded.\n0 duplicate vertices.\n"},
    };
    for (Case& c : cases) {
        PolyShape2 s = shapeOf(c.rings);
        EXPECT_EQ(diagnosticsOf([&] { s.weld(0.001); }), c.output) << c.what;
    }
}

TEST(PolyShape2, WeldMergesWithinTheToleranceInclusive) {
    // Exactly the tolerance apart still welds; the larger vertex index gives way.
    PolyShape2 s = shapeOf({{{0, 0}, {1, 0}, {1, 1}}, {{1.25, 0}, {3, 0}, {3, 3}}});
    diagnosticsOf([&] { s.weld(0.25); });
    EXPECT_EQ(s.record(3).vertexID, 1);
    EXPECT_EQ(s.record(2).vertexID, 2);

    PolyShape2 t = shapeOf({{{0, 0}, {1, 0}, {1, 1}}, {{1.2501, 0}, {3, 0}, {3, 3}}});
    diagnosticsOf([&] { t.weld(0.25); });
    EXPECT_EQ(t.record(3).vertexID, 3);
}

TEST(PolyShape2, WeldCollapsesATwoPointLoopIntoNothing) {
    PolyShape2 s = shapeOf({{{0, 0}, {0.0001, 0}}});
    std::string out = diagnosticsOf([&] { s.weld(0.001); });
    EXPECT_EQ(out, "1 prec's welded.\n1 duplicate vertices.\n0 duplicate vertices.\n");
    EXPECT_EQ(s.record(0).vertexID, -1);
    EXPECT_EQ(s.record(1).vertexID, -1);
}

TEST(PolyShape2, WeldAtZeroJoinsTheCornersOfEachExactPlaceAsTheCloseSweepDoes) {
    // Three records at one place, vertices 1, 4 and 7: all settle on the smallest, and each of the three pairs
    // counts, whatever order the pairs are found in.
    PolyShape2 three = shapeOf({{{0, 0}, {2, 0}, {2, 2}}, {{5, 5}, {2, 0}, {6, 5}}, {{7, 7}, {2, 0}, {8, 7}}});
    EXPECT_EQ(diagnosticsOf([&] { three.weld(0); }), "3 prec's welded.\n0 duplicate vertices.\n");
    for (int32_t r : {1, 4, 7}) EXPECT_EQ(three.record(r).vertexID, 1) << r;

    // On a coarse grid, corners are either at one place or at least 1 apart, so welding within a tolerance far below
    // that (the close-pair sweep) must join exactly what welding at 0 joins, with the same counts. Signed zeros stand
    // at one place; corners that are not finite go to the sweep at either tolerance.
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    std::mt19937 random(23);
    std::uniform_int_distribution<int> coordinate(0, 4), loopSize(1, 7), loopCount(1, 9), special(0, 60);
    for (int trial = 0; trial < 300; ++trial) {
        Rings rings;
        const int loops = loopCount(random);
        for (int l = 0; l < loops; ++l) {
            Ring ring;
            const int size = loopSize(random);
            for (int k = 0; k < size; ++k) {
                double x = coordinate(random), y = coordinate(random);
                const int odd = special(random);
                if (odd == 0) x = -0.0;
                if (odd == 1 && trial % 3 == 0) y = inf;
                if (odd == 2 && trial % 5 == 0) x = nan;
                ring.push_back({x, y});
            }
            rings.push_back(ring);
        }
        PolyShape2 exact = shapeOf(rings), swept = shapeOf(rings);
        SCOPED_TRACE(trial);
        for (int pass = 0; pass < 2; ++pass) { // a second weld meets records that already share their vertices
            const std::string exactOut = diagnosticsOf([&] { exact.weld(0); });
            const std::string sweptOut = diagnosticsOf([&] { swept.weld(1e-300); });
            EXPECT_EQ(exactOut, sweptOut);
            ASSERT_EQ(exact.recordCount(), swept.recordCount());
            for (int32_t r = 0; r < exact.recordCount(); ++r) {
                EXPECT_EQ(exact.record(r).vertexID, swept.record(r).vertexID) << r;
                EXPECT_EQ(exact.record(r).next, swept.record(r).next) << r;
            }
        }
    }
}

TEST(PolyShape2, CompactRenumbersAndKeepsSharingOnTheLastCopy) {
    PolyShape2 s = shapeOf({square(0, 0, 1, 1), square(1, 0, 2, 1)});
    diagnosticsOf([&] { s.weld(0.001); });
    s.removeRecord(0); // a deleted record
    s.setNext(3, 0);      // its predecessor now points at a dropped record
    s.compact();
    ASSERT_EQ(s.recordCount(), 7);
    // Old records 1 and 4 shared vertex 1, records 2 and 7 vertex 2: each pair ends on the copy made for its later
    // record, and the link into the dropped record is cut.
    std::vector<std::pair<int, int>> got;
    for (const Prec& p : s.recordTable()) got.push_back({p.vertexID, p.next});
    std::vector<std::pair<int, int>> want = {{3, 1}, {6, 2}, {2, -1}, {3, 4}, {4, 5}, {5, 6}, {6, 3}};
    EXPECT_EQ(got, want);
    EXPECT_EQ(s.vertexCount(), 7);
    EXPECT_EQ(s.normalCount(), 7);
    EXPECT_EQ(s.vertex(6), Point2(1, 1));
    EXPECT_EQ(s.vertex(3), Point2(1, 0));

    PolyShape2 dead = shapeOf({square(0, 0, 1, 1)});
    for (int32_t r = 0; r < dead.recordCount(); ++r) dead.removeRecord(r);
    dead.compact();
    EXPECT_EQ(dead.recordCount() + dead.vertexCount() + dead.normalCount(), 0);
}

TEST(PolyShape2, RemoveCollinearDropsCornersOnTheLineThroughTheirNeighbours) {
    struct Case {
        const char* what;
        Ring ring;
        int liveAfter;
    } cases[] = {
        {"square with a midpoint", {{0, 0}, {1, 0}, {2, 0}, {2, 2}, {0, 2}}, 4},
        {"corner just inside the tolerance", {{0, 0}, {1, 0.009}, {2, 0}, {2, 2}, {0, 2}}, 4},
        {"corner just outside", {{0, 0}, {1, 0.011}, {2, 0}, {2, 2}, {0, 2}}, 5},
        {"flat triangle goes entirely", {{0, 0}, {1, 0.005}, {2, 0}}, 0},
    };
    for (Case& c : cases) {
        PolyShape2 s = shapeOf({c.ring});
        s.removeCollinear(0.01);
        int live = 0;
        for (int32_t i = 0; i < s.recordCount(); ++i) live += s.isLive(i);
        EXPECT_EQ(live, c.liveAfter) << c.what;
    }
}

TEST(PolyShape2, CopyIsDeep) {
    PolyShape2 s = shapeOf({square(0, 0, 1, 1)});
    PolyShape2 c(s);
    s.moveVertex(0, Point2(9, 9));
    s.setNext(0, -1);
    EXPECT_EQ(c.vertex(0), Point2(0, 0));
    EXPECT_EQ(c.record(0).next, 1);
}

} // namespace
} // namespace qx
