#include "LoopFixtures.h"
#include "tests/support/EachCase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace qx {
namespace {

using namespace qx::looptest;

struct Pieces {
    std::vector<std::vector<int32_t>> pieces;
    int32_t last = 0; // the result that ended the extraction
    std::string output;
};

// Takes the shape apart piece by piece and leaves in s what the partition left of it.
Pieces extractAll(PolyShape2& s, int32_t maxSides) {
    Pieces p;
    p.output = diagnosticsOf([&] {
        ConvexPartition partition(s);
        Array<int32_t> out(0, 20);
        for (int guard = 0; guard < 100000; ++guard) {
            p.last = partition.nextPiece(out, maxSides);
            if (p.last != 1) break;
            p.pieces.emplace_back(out.begin(), out.end());
        }
        s = partition.shape();
    });
    return p;
}

int liveCount(const PolyShape2& s) {
    int n = 0;
    for (const Prec& p : s.recordTable()) n += p.vertexID >= 0;
    return n;
}

TEST(ConvexPieces, SmallCases) {
    struct Case {
        const char* what;
        Ring ring;
        int32_t maxSides;
        std::vector<size_t> sizes;
        int recordsLeft;
    } cases[] = {
        {"square", square(0, 0, 1, 1), 256, {4}, 0},
        {"clockwise triangle", {{0, 0}, {0, 1}, {1, 0}}, 256, {}, 3},
        {"two records", {{0, 0}, {1, 0}}, 256, {}, 0},
        {"one record linked to itself", {{3, 3}}, 256, {1}, 0},
        {"maxSides 2 gives nothing", square(0, 0, 1, 1), 2, {}, 4},
        {"300-gon in pieces of 256", regularPolygon(300, 100), 256, {256, 46}, 0},
        {"concave L", {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}, 256, {4, 4}, 0},
    };
    for (Case& c : cases) {
        PolyShape2 s = shapeOf({c.ring});
        Pieces p = extractAll(s, c.maxSides);
        EXPECT_EQ(p.last, 0) << c.what;
        std::vector<size_t> sizes;
        for (auto& piece : p.pieces) sizes.push_back(piece.size());
        EXPECT_EQ(sizes, c.sizes) << c.what;
        EXPECT_EQ(liveCount(s), c.recordsLeft) << c.what;
    }
}

TEST(ConvexPieces, AFanEndsBeforeACornerInLineWithItsStart) {
    // The bottom edge has a corner at its middle: the fan from (0,0) meets (2,0) in line with its start and its
    // first edge, says so and gives nothing; the fan from the middle corner then takes the whole loop.
    PolyShape2 s = shapeOf({{{0, 0}, {1, 0}, {2, 0}, {2, 2}, {0, 2}}});
    Pieces p = extractAll(s, 256);
    EXPECT_EQ(p.output, "coincident point in polygon !\n");
    EXPECT_EQ(p.pieces, (std::vector<std::vector<int32_t>>{{1, 2, 3, 4, 0}}));
    EXPECT_EQ(p.last, 0);
}

TEST(ConvexPieces, AFullFanKeepsItsFirstAndLastCornerLinked) {
    ConvexPartition partition(shapeOf({regularPolygon(300, 100)}));
    const PolyShape2& s = partition.shape();
    Array<int32_t> out(0, 20);
    ASSERT_EQ(partition.nextPiece(out, 256), 1);
    ASSERT_EQ(out.count(), 256);
    for (int32_t k = 0; k < 256; ++k) EXPECT_EQ(out[k], k);
    EXPECT_EQ(s.record(0).next, 255);
    EXPECT_EQ(s.record(1).vertexID, -1);
    EXPECT_EQ(s.record(255).vertexID, 255);
}

TEST(ConvexPieces, APointWithinTheSnapDistanceOfACornerDoesNotBlockTheFan) {
    // A second loop whose corner sits 0.01 from the square's corner (squared distance 0.0001).
    PolyShape2 s = shapeOf({square(0, 0, 10, 10), {{10.01, 10}, {20, 10}, {20, 20}}});
    Pieces p = extractAll(s, 256);
    ASSERT_GE(p.pieces.size(), 1u);
    EXPECT_EQ(p.pieces[0].size(), 4u);
}

// Area of the pieces, checking each is convex and counter-clockwise.
double piecesArea(const PolyShape2& s, const Pieces& p, const char* what) {
    double total = 0;
    for (const auto& piece : p.pieces) {
        Ring r;
        for (int32_t v : piece) r.push_back(s.vertex(v));
        for (size_t i = 0; i < r.size() && r.size() >= 3; ++i) {
            Point2 a = r[i], b = r[(i + 1) % r.size()], c = r[(i + 2) % r.size()];
            EXPECT_GE((b - a).cross(c - b), -1e-9) << what << ": reflex corner";
        }
        EXPECT_LE(r.size(), 256u) << what;
        EXPECT_GE(signedArea(r), 0) << what;
        total += signedArea(r);
    }
    return total;
}

TEST(ConvexPieces, SquareWithAHoleIsCoveredExactly) {
    PolyShape2 s = shapeOf({square(0, 0, 10, 10), reversed(square(3, 3, 7, 6))});
    Pieces p = extractAll(s, 256);
    EXPECT_EQ(p.last, 0);
    EXPECT_NEAR(piecesArea(s, p, "ring"), 100 - 12, 1e-9);
    EXPECT_EQ(liveCount(s), 0);
}

TEST(ConvexPieces, ADiagonalPassesCornersOnALineParallelToTheFansLastEdge) {
    // The fan from (85.8, 362.2) meets two corners inside its triangle at x = 27.4, as far from its last edge (on
    // x = 1.7); the diagonal to the nearer of them crosses the edge from (25.5, 405.1), and the pieces overlapped.
    PolyShape2 s = shapeOf(
        {{{85.8, 362.2}, {1.7, 496.8}, {1.7, 486.6}, {25.5, 405.1}, {27.4, 405.4}, {27.4, 404.9}, {26.4, 404.2}}});
    const double want = signedArea(loopsOf(s));
    Pieces p = extractAll(s, 256);
    EXPECT_EQ(p.last, 0) << p.output;
    EXPECT_NEAR(piecesArea(s, p, "zigzag"), want, 1e-9 * want);
    EXPECT_EQ(liveCount(s), 0);
}

// Holes that fans reach only after several empty triangles: the fan splits the loop towards a hole corner and walks
// again from its start. The pieces, corner for corner, are those the partition has always given for these shapes.
TEST(ConvexPieces, FansSplittingTowardsHolesGiveTheirPiecesCornerForCorner) {
    auto text = [](const Pieces& p) {
        std::string t;
        for (const auto& piece : p.pieces) {
            for (int32_t v : piece) t += std::to_string(v) + " ";
            t += "| ";
        }
        return t;
    };
    struct Case {
        const char* what;
        Rings rings;
        std::string pieces;
    } cases[] = {
        {"16-gon, hole on the far side",
         {regularPolygon(16, 100), reversed(square(-70, -10, -50, 10))},
         "0 1 2 3 4 5 6 7 17 | 0 17 18 | 8 9 10 11 12 13 14 19 | 8 19 16 | 15 0 18 | 15 18 19 14 | 16 17 7 | 8 16 7 "
         "| "},
        {"16-gon, two holes",
         {regularPolygon(16, 100), reversed(square(-70, -10, -50, 10)), reversed(square(10, 40, 30, 60))},
         "0 1 2 3 4 21 | 0 21 22 | 0 22 23 | 5 6 7 8 9 16 | 5 16 17 | 5 17 18 | 10 11 12 13 14 15 0 23 | 10 23 20 | "
         "19 16 9 10 | 18 19 10 | 18 10 20 | 5 18 20 | 5 20 21 4 | "},
        {"comb of holes in a bar",
         {square(0, 0, 100, 20), reversed(square(10, 5, 15, 15)), reversed(square(30, 5, 35, 15)),
          reversed(square(50, 5, 55, 15)), reversed(square(70, 5, 75, 15))},
         "0 1 18 19 | 0 19 14 15 | 0 15 10 11 | 0 11 6 7 | 0 7 4 | 2 3 4 5 | 0 4 3 | 2 5 8 9 | 2 9 12 13 | 2 13 16 17 "
         "| "
         "2 17 18 1 | 19 16 13 14 | 15 12 9 10 | 11 8 5 6 | "},
    };
    qx::test::eachCase(cases, [&](const Case& c) {
        PolyShape2 s = shapeOf(c.rings);
        Pieces p = extractAll(s, 256);
        EXPECT_EQ(p.last, 0) << c.what;
        EXPECT_EQ(text(p), c.pieces) << c.what;
        EXPECT_EQ(liveCount(s), 0) << c.what;
    });
}

TEST(ConvexPieces, RealPolygonsAreCoveredByConvexPieces) {
    // Simple polygons with holes that neither cross nor touch; the pieces must cover exactly the polygon's area.
    // (The other water sets fold back along their frame and are cut after overlap resolution, below.)
    const std::vector<std::string> names = {
        "building",  "dude",    "earcut",   "issue16",  "issue17", "issue29", "issue34",
        "issue35",   "issue52", "issue131", "issue147", "water3b", "steiner", "filtered-bridge-jhl",
        "touching2", "hilbert"};
    qx::test::eachCase(names, [&](const std::string& name) {
        Rings rings = readJsonRings(std::string(QX_TEST_DATA) + "/earcut/" + name + ".json");
        ASSERT_FALSE(rings.empty()) << name;
        PolyShape2 s = shapeOf(rings);
        diagnosticsOf([&] {
            s.weld(0.001);
            s.organizeLoops();
        });
        double want = signedArea(loopsOf(s));
        Pieces p = extractAll(s, 256);
        EXPECT_EQ(p.last, 0) << name << p.output;
        EXPECT_NEAR(piecesArea(s, p, name.c_str()), want, 1e-9 * std::fabs(want)) << name;
    });
}

TEST(ConvexPieces, APartitionSaysWhyNoPieceCame) {
    // Whole loops give pieces until none is left, and no failure is reported on the way.
    ConvexPartition partition(shapeOf({square(0, 0, 1, 1)}));
    Array<int32_t> out(0, 10);
    EXPECT_EQ(partition.failure(), PieceFailure::kNone);
    EXPECT_EQ(partition.nextPiece(out, 256), 1);
    EXPECT_EQ(partition.failure(), PieceFailure::kNone);
    EXPECT_EQ(partition.nextPiece(out, 256), 0);
    EXPECT_EQ(partition.failure(), PieceFailure::kNone);
}

TEST(ConvexPieces, CutLinksEndTheExtractionInsteadOfBeingFollowed) {
    // A live corner whose link was cut (as compaction leaves a link into a dropped record).
    PolyShape2 s = shapeOf({square(0, 0, 1, 1)});
    s.setNext(2, -1);
    ConvexPartition partition(s);
    Array<int32_t> out(0, 10);
    int32_t r = 0;
    std::string text = diagnosticsOf([&] { r = partition.nextPiece(out, 256); });
    EXPECT_EQ(r, -1);
    EXPECT_EQ(text, "ASSERTION: prec list contains deleted entry.\n");
    EXPECT_EQ(partition.failure(), PieceFailure::kDamagedLink);
    // The fallback reads the chain up to the cut and stops there.
    EXPECT_EQ(partition.nextLoop(out, 256), 1);
    EXPECT_EQ(std::vector<int32_t>(out.begin(), out.end()), (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(partition.nextLoop(out, 256), 1);
    EXPECT_EQ(std::vector<int32_t>(out.begin(), out.end()), (std::vector<int32_t>{3}));
    EXPECT_EQ(partition.nextLoop(out, 256), 0);
    EXPECT_EQ(out.count(), 0); // not the last run again
}

TEST(PointGrid2, BuildAndQuery) {
    PointGrid2 g;
    Array<int32_t> ids(0, 10);
    EXPECT_EQ(g.query(0, 1, 0, 1, ids), -1);

    Array<Point2> column = toArray({{2, 0}, {2, 5}, {2, 10}});
    g.build(column, 4, 4);
    EXPECT_EQ(g.scaleX, 0);
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(g.columnOf(column[i].x), 0);

    Array<Point2> pts = toArray({{0, 0}, {10, 0}, {0, 10}, {10, 10}, {5, 5}});
    g.build(pts, 2, 2);
    struct Case {
        const char* what;
        double x0, x1, y0, y1;
        std::vector<int32_t> ids;
    } cases[] = {
        // 5 x (2 - 0.001) / 10 is just below 1: the centre falls in the first cell.
        {"lower left cell holds the centre", 0, 1, 0, 1, {0, 4}},
        {"upper right cell", 9, 10, 9, 10, {3}},
        {"far outside answers the nearest border cell", -100, -50, 50, 100, {2}},
        {"everything, cell by cell", -1, 11, -1, 11, {0, 4, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(g.query(c.x0, c.x1, c.y0, c.y1, ids), 0);
        EXPECT_EQ(std::vector<int32_t>(ids.begin(), ids.end()), c.ids) << c.what;
    }
}

// A grid of few points in many cells sorts its points; one of many points per cell counts them cell by cell. Either
// way a query answers the points of its cells row by row, cell by cell, ascending within a cell, and the walk over
// the same cells meets the same points in the same order (the partition's choice among equally far corners depends
// on it). The oracle reads each point's cell from the grid's own cell functions.
TEST(PointGrid2, BothFillsAnswerCellsInOrder) {
    struct Case {
        const char* what;
        int32_t pointCount, cells;
    } cases[] = {
        {"few points in many cells", 120, 50},
        {"many points in few cells", 400, 4},
        {"one point", 1, 50},
    };
    qx::test::eachCase(cases, [](const Case& c) {
        Array<Point2> pts(0, 16);
        // Points on a coarse lattice, several to a place, so that cells hold runs and places repeat.
        uint32_t state = 12345;
        for (int32_t i = 0; i < c.pointCount; ++i) {
            state = state * 1103515245u + 12345u;
            double x = static_cast<double>((state >> 8) % 40) * 0.25;
            state = state * 1103515245u + 12345u;
            double y = static_cast<double>((state >> 8) % 40) * 0.5;
            pts.append(Point2(x, y));
        }
        PointGrid2 g;
        g.build(pts, c.cells, c.cells);
        const double boxes[][4] = {{-1, 20, -1, 30}, {2, 4.1, 3, 11}, {9.75, 9.75, 19.5, 19.5}, {-5, -4, 40, 50}};
        for (const auto& b : boxes) {
            std::vector<std::pair<std::pair<int32_t, int32_t>, int32_t>> want;
            const int32_t c0 = g.columnOf(b[0]), c1 = std::max(c0, g.columnOf(b[1]));
            const int32_t r0 = g.rowOf(b[2]), r1 = std::max(r0, g.rowOf(b[3]));
            for (int32_t i = 0; i < pts.count(); ++i) {
                const int32_t col = g.columnOf(pts[i].x), row = g.rowOf(pts[i].y);
                if (col >= c0 && col <= c1 && row >= r0 && row <= r1) want.push_back({{row, col}, i});
            }
            std::sort(want.begin(), want.end());
            std::vector<int32_t> wantIds;
            for (const auto& w : want) wantIds.push_back(w.second);

            Array<int32_t> ids(0, 16);
            ASSERT_EQ(g.query(b[0], b[1], b[2], b[3], ids), 0);
            EXPECT_EQ(std::vector<int32_t>(ids.begin(), ids.end()), wantIds) << b[0] << " " << b[2];
            std::vector<int32_t> walked;
            g.forEachIn(b[0], b[1], b[2], b[3], [&](int32_t k) {
                walked.push_back(g.ids[k]);
                EXPECT_EQ(g.placed[k], pts[g.ids[k]]);
            });
            EXPECT_EQ(walked, wantIds) << b[0] << " " << b[2];
        }
    });
}

// A position's cell is the whole part of its offset in cells, clamped to the grid: at and just off the cell borders,
// far outside on either side, at the infinities and for a value that is not a number (the first cell).
TEST(PointGrid2, CellOfAPositionIsItsClampedWholePart) {
    Array<Point2> corners = toArray({{0, 0}, {10, 8}});
    PointGrid2 g;
    g.build(corners, 4, 4);
    auto oracle = [](double offset, double scale, int32_t n) {
        const double c = std::trunc(offset * scale);
        return !(c > 0) ? 0 : c > n - 1 ? n - 1 : static_cast<int32_t>(c);
    };
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<double> xs = {-1e300, -inf, -1, -0.0, 0, 1e-300, 10, 11, 1e300, inf, std::nan("")};
    for (int32_t cell = 1; cell <= 4; ++cell) {
        const double border = cell / g.scaleX;
        xs.insert(xs.end(), {border, std::nextafter(border, -inf), std::nextafter(border, inf)});
    }
    for (double x : xs) {
        EXPECT_EQ(g.columnOf(x), oracle(x - g.bounds.x.min, g.scaleX, g.nx)) << x;
        EXPECT_EQ(g.rowOf(x), oracle(x - g.bounds.y.min, g.scaleY, g.ny)) << x;
    }
}

TEST(ExtractLoop, ReadsLoopsInRunsAndEndsWithAnEmptyRunOnAMultiple) {
    PolyShape2 s = shapeOf({square(0, 0, 1, 1), {{5, 5}, {6, 5}, {6, 6}}});
    Array<int32_t> out(0, 10);
    std::vector<std::vector<int32_t>> runs;
    for (int guard = 0; guard < 20 && s.extractLoop(out, 2) == 1; ++guard) runs.emplace_back(out.begin(), out.end());
    std::vector<std::vector<int32_t>> want = {{0, 1}, {2, 3}, {}, {4, 5}, {6}};
    EXPECT_EQ(runs, want);

    PolyShape2 t = shapeOf({square(0, 0, 1, 1)});
    EXPECT_EQ(t.extractLoop(out, 0), 1);
    EXPECT_EQ(out.count(), 0);
    EXPECT_EQ(t.extractLoop(out, 0), 1);
    EXPECT_EQ(out.count(), 0);
}

TEST(ExtractLoop, AHalfReadLoopNeverLeaksIntoAnotherShape) {
    PolyShape2 big = shapeOf({regularPolygon(5000, 100)});
    Array<int32_t> out(0, 10);
    big.extractLoopAt(0, out, 4096); // abandoned half read
    EXPECT_EQ(out.count(), 4096);

    PolyShape2 small = shapeOf({square(0, 0, 1, 1)});
    EXPECT_EQ(small.extractLoop(out, 256), 1);
    EXPECT_EQ(std::vector<int32_t>(out.begin(), out.end()), (std::vector<int32_t>{0, 1, 2, 3}));

    PolyShape2 whole = shapeOf({regularPolygon(5000, 100)});
    whole.extractWholeLoopAt(0, out);
    EXPECT_EQ(out.count(), 5000);
}

TEST(ConvexPieces, ResolvedRealPolygonsAreCoveredByConvexPieces) {
    // Holes touching their outline, rings touching themselves and shared points, borders folding back along the frame,
    // cleaned up as the mesh build does (weld, nesting, overlap resolution) before the caps are cut. (water-huge2
    // resolves to clean loops, but cutting those loops into pieces still lays a long sliver over other pieces.)
    const char* names[] = {"bad-diagonals",   "boxy",
                           "eberly-3",        "hole-touching-outer",
                           "issue45",         "outside-ring",
                           "self-tangent-1",  "self-tangent-2",
                           "self-tangent-3",  "self-tangent-4",
                           "shared-points",   "simplified-us-border",
                           "touching-holes",  "touching-holes2",
                           "touching-holes3", "touching-holes4",
                           "touching-holes5", "touching-holes6",
                           "touching3",       "touching4",
                           "water",           "water2",
                           "water3",          "water3b",
                           "water4",          "water-huge"};
    for (const char* name : names) {
        PolyShape2 s = shapeOf(readJsonRings(std::string(QX_TEST_DATA) + "/earcut/" + name + ".json"));
        diagnosticsOf([&] {
            s.weld(0.001);
            s.organizeLoops();
            s = resolveOverlaps(std::move(s));
        });
        double want = signedArea(loopsOf(s));
        Pieces p = extractAll(s, 256);
        EXPECT_EQ(p.last, 0) << name;
        EXPECT_NEAR(piecesArea(s, p, name), want, 1e-9 * std::fabs(want)) << name;
    }
}

TEST(ConvexPieces, AHoleTouchingItsOutlineAtACornerIsNotCovered) {
    // The hole's corner (10,40) is the outline's corner too.
    PolyShape2 s = shapeOf({square(10, 10, 25, 40), {{15, 30}, {10, 40}, {20, 35}}});
    diagnosticsOf([&] {
        s.weld(0.001);
        s.organizeLoops();
    });
    Pieces p = extractAll(s, 256);
    EXPECT_NEAR(piecesArea(s, p, "touching hole"), 450 - 37.5, 1e-9);
}

} // namespace
} // namespace qx
