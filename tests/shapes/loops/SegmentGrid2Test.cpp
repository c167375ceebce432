// The edge grid answers supersets: every edge whose box meets a query box is visited, and every edge whose heights
// hold a query height is visited exactly once, over rings of every shape (long edges, flat and thin rings, points
// on top of each other).
#include "shapes/loops/SegmentGrid2.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace qx {
namespace {

struct EdgeBox {
    double x0, x1, y0, y1;
};

EdgeBox boxOf(const Array<Point2>& ring, int32_t k) {
    const Point2 &a = ring[k], &b = ring[(k + 1) % ring.count()];
    return {std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y), std::max(a.y, b.y)};
}

Array<Point2> randomRing(std::mt19937_64& rng, int32_t kind) {
    std::uniform_real_distribution<double> u(-50, 50);
    const int32_t n = 1 + static_cast<int32_t>(rng() % 200);
    Array<Point2> ring(0, 10);
    for (int32_t i = 0; i < n; ++i) {
        if (kind == 0) ring.append(Point2(u(rng), u(rng)));                 // long edges criss-crossing
        if (kind == 1) ring.append(Point2(u(rng), 3.0));                    // flat
        if (kind == 2) ring.append(Point2(1e-7 * u(rng), u(rng) * 1e3));    // thin and tall
        if (kind == 3) ring.append(Point2(i % 3 == 0 ? 1.0 : u(rng), 1.0)); // points repeated
        if (kind == 4) ring.append(Point2(std::cos(i * 0.1) * 30, std::sin(i * 0.1) * 30));
    }
    return ring;
}

// Asks the grid boxes and heights round ring points and anywhere (boxes of no size among them, so that edges touching a
// box's side are asked about): every edge whose box meets a query box is visited, and with rows every edge whose
// heights hold a query height exactly once. Where the grid was built without points, an edge whose ends are equal is
// never visited.
void expectQueriesFindEveryEdge(const SegmentGrid2& grid, const Array<Point2>& ring, std::mt19937_64& rng,
                                int32_t queries, int32_t kind, bool withRows, bool withoutPoints) {
    std::uniform_real_distribution<double> u(-60, 60), r(0, 10);
    const int32_t n = ring.count();
    for (int32_t q = 0; q < queries; ++q) {
        const Point2 c = q % 2 == 0 ? ring[static_cast<int32_t>(rng() % n)] : Point2(u(rng), u(rng));
        const double rx = q % 4 == 0 ? 0 : r(rng), ry = q % 4 == 0 ? 0 : r(rng);
        std::vector<int32_t> seen(n, 0), rowSeen(n, 0);
        grid.forEachNear(c.x - rx, c.x + rx, c.y - ry, c.y + ry, [&](int32_t k) { seen[k] = 1; });
        grid.forEachInRow(c.y, [&](int32_t k) { ++rowSeen[k]; });
        for (int32_t k = 0; k < n; ++k) {
            const EdgeBox b = boxOf(ring, k);
            if (withoutPoints && ring[k] == ring[(k + 1) % n]) {
                EXPECT_EQ(seen[k] + rowSeen[k], 0) << "kind " << kind << " point edge " << k;
                continue;
            }
            if (b.x1 >= c.x - rx && b.x0 <= c.x + rx && b.y1 >= c.y - ry && b.y0 <= c.y + ry) {
                EXPECT_EQ(seen[k], 1) << "kind " << kind << " edge " << k;
            }
            if (withRows && b.y0 <= c.y && c.y <= b.y1) {
                EXPECT_EQ(rowSeen[k], 1) << "kind " << kind << " edge " << k;
            }
            EXPECT_LE(rowSeen[k], withRows ? 1 : 0);
        }
    }
}

TEST(SegmentGrid2, QueriesFindEveryEdgeTheirBoxOrHeightMeets) {
    std::mt19937_64 rng(7);
    for (int32_t round = 0; round < 300; ++round) {
        const int32_t kind = round % 5;
        const Array<Point2> ring = randomRing(rng, kind);
        SegmentGrid2 grid;
        grid.build(ring);
        expectQueriesFindEveryEdge(grid, ring, rng, 20, kind, true, false);
    }
}

TEST(SegmentGrid2, AGridWithoutRowsFindsTheSameNearEdgesAndNoRow) {
    // Built without rows after a build with them (the storage is reused), the boxes find the same edges in the same
    // order, and no height finds any.
    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> u(-60, 60), r(0, 10);
    SegmentGrid2 full, bare;
    for (int32_t round = 0; round < 100; ++round) {
        const Array<Point2> ring = randomRing(rng, round % 5);
        full.build(ring);
        bare.build(ring);
        bare.build(ring, false);
        for (int32_t q = 0; q < 10; ++q) {
            const Point2 c(u(rng), u(rng));
            const double rx = r(rng), ry = r(rng);
            std::vector<int32_t> a, b;
            full.forEachNear(c.x - rx, c.x + rx, c.y - ry, c.y + ry, [&](int32_t k) { a.push_back(k); });
            bare.forEachNear(c.x - rx, c.x + rx, c.y - ry, c.y + ry, [&](int32_t k) { b.push_back(k); });
            EXPECT_EQ(a, b);
            int32_t rowVisits = 0;
            bare.forEachInRow(c.y, [&](int32_t) { ++rowVisits; });
            EXPECT_EQ(rowVisits, 0);
        }
    }
}

TEST(SegmentGrid2, AGridWithoutPointsFindsEveryEdgeWithLengthAndNoPoint) {
    // Rings with runs collapsed onto one point, as a clip leaves them, built over a grid that held them whole (the
    // storage is reused).
    std::mt19937_64 rng(13);
    SegmentGrid2 grid;
    for (int32_t round = 0; round < 200; ++round) {
        const int32_t kind = round % 5;
        Array<Point2> ring = randomRing(rng, kind);
        const int32_t n = ring.count();
        for (int32_t runs = static_cast<int32_t>(rng() % 4); runs > 0; --runs) {
            const int32_t first = static_cast<int32_t>(rng() % n), length = static_cast<int32_t>(rng() % (n / 2 + 1));
            for (int32_t k = 1; k <= length; ++k) ring[(first + k) % n] = ring[first];
        }
        const bool withRows = round % 2 == 0;
        grid.build(ring);
        grid.build(ring, withRows, true);
        expectQueriesFindEveryEdge(grid, ring, rng, 10, kind, withRows, true);
    }
}

TEST(SegmentGrid2, RingsWithAPointNotFiniteAreSearchedSafely) {
    // A point at infinity (or a first point not a number, which leaves the box without bounds) once made the cell
    // counts overflow and the build write far past its storage. Such rings are built safely, and queries still find
    // every edge of finite points their box or height meets.
    const double bad[] = {HUGE_VAL, -HUGE_VAL, std::nan("")};
    for (double v : bad) {
        for (int32_t which = 0; which < 2; ++which) {
            Array<Point2> ring(0, 10);
            for (int32_t i = 0; i < 30; ++i) ring.append(Point2(std::cos(i * 0.2) * 40, std::sin(i * 0.2) * 40));
            (which == 0 ? ring[3].x : ring[0].y) = v;
            SegmentGrid2 grid;
            grid.build(ring);
            std::vector<int32_t> seen(30, 0), rowSeen(30, 0);
            grid.forEachNear(-50, 50, -50, 50, [&](int32_t k) { seen[k] = 1; });
            grid.forEachInRow(0.5, [&](int32_t k) { ++rowSeen[k]; });
            for (int32_t k = 0; k < 30; ++k) {
                const Point2 &a = ring[k], &b = ring[(k + 1) % 30];
                if (!(std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(b.x) && std::isfinite(b.y))) continue;
                EXPECT_EQ(seen[k], 1) << v << " " << which << " edge " << k;
                if (std::min(a.y, b.y) <= 0.5 && 0.5 <= std::max(a.y, b.y)) {
                    EXPECT_EQ(rowSeen[k], 1) << v << " " << which << " edge " << k;
                }
            }
        }
    }
}

TEST(SegmentGrid2, AnyNearVisitsAsForEachNearDoesAndStopsAtTheFirstYes) {
    // The search that stops visits the same edges in the same order as the full visit, up to the first edge the test
    // accepts; with a test that accepts nothing it visits them all and answers no.
    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> u(-60, 60), r(0, 10);
    for (int32_t round = 0; round < 100; ++round) {
        const Array<Point2> ring = randomRing(rng, round % 5);
        SegmentGrid2 grid;
        grid.build(ring);
        for (int32_t q = 0; q < 10; ++q) {
            const Point2 c(u(rng), u(rng));
            const double rx = r(rng), ry = r(rng);
            std::vector<int32_t> all, upTo;
            grid.forEachNear(c.x - rx, c.x + rx, c.y - ry, c.y + ry, [&](int32_t k) { all.push_back(k); });
            std::vector<int32_t> none;
            EXPECT_FALSE(grid.anyNear(c.x - rx, c.x + rx, c.y - ry, c.y + ry, [&](int32_t k) {
                none.push_back(k);
                return false;
            }));
            EXPECT_EQ(none, all);
            if (all.empty()) continue;
            const int32_t wanted = all[all.size() / 2];
            EXPECT_TRUE(grid.anyNear(c.x - rx, c.x + rx, c.y - ry, c.y + ry, [&](int32_t k) {
                upTo.push_back(k);
                return k == wanted;
            }));
            const auto firstWanted = std::find(all.begin(), all.end(), wanted);
            EXPECT_EQ(upTo, std::vector<int32_t>(all.begin(), firstWanted + 1));
        }
    }
}

TEST(SegmentGrid2, ASearchBeyondAnInnerBoxVisitsTheCellsTheInnerSearchLeft) {
    // A search of a box and one of a wider box beyond it visit every cell of the wider box once between them: each
    // edge as many times as the search of the wider box alone visits it. Inner boxes round the outer box's centre and
    // off it, of no size among them, with the outer box grown by a half or by next to nothing.
    std::mt19937_64 rng(13);
    std::uniform_real_distribution<double> u(-60, 60), r(0, 10), share(0, 1);
    for (int32_t round = 0; round < 200; ++round) {
        const Array<Point2> ring = randomRing(rng, round % 5);
        const int32_t n = ring.count();
        SegmentGrid2 grid;
        grid.build(ring);
        for (int32_t q = 0; q < 10; ++q) {
            const Point2 c = q % 2 == 0 ? ring[static_cast<int32_t>(rng() % n)] : Point2(u(rng), u(rng));
            const double rx = q % 5 == 0 ? 0 : r(rng), ry = q % 5 == 0 ? 0 : r(rng);
            const double grow = q % 3 == 0 ? 1e-9 : 0.5 * (rx + ry) + 1;
            const double ix0 = c.x - rx * share(rng), ix1 = c.x + rx * share(rng);
            const double iy0 = c.y - ry * share(rng), iy1 = c.y + ry * share(rng);
            const double x0 = c.x - rx - grow, x1 = c.x + rx + grow, y0 = c.y - ry - grow, y1 = c.y + ry + grow;
            std::vector<int32_t> whole(n, 0), parts(n, 0);
            grid.forEachNear(x0, x1, y0, y1, [&](int32_t k) { ++whole[k]; });
            grid.forEachNear(ix0, ix1, iy0, iy1, [&](int32_t k) { ++parts[k]; });
            grid.forEachNearBeyond(x0, x1, y0, y1, ix0, ix1, iy0, iy1, [&](int32_t k) { ++parts[k]; });
            EXPECT_EQ(parts, whole) << "round " << round << " query " << q;
        }
    }
}

TEST(SegmentGrid2, AnEmptyRingVisitsNothing) {
    SegmentGrid2 grid;
    grid.build(Array<Point2>(0, 10));
    int32_t visits = 0;
    grid.forEachNear(-1, 1, -1, 1, [&](int32_t) { ++visits; });
    grid.forEachInRow(0, [&](int32_t) { ++visits; });
    EXPECT_FALSE(grid.anyNear(-1, 1, -1, 1, [&](int32_t) { return ++visits > 0; }));
    grid.forEachNearBeyond(-2, 2, -2, 2, -1, 1, -1, 1, [&](int32_t) { ++visits; });
    EXPECT_EQ(visits, 0);
}

} // namespace
} // namespace qx
