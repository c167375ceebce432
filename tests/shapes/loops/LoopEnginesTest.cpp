// The loop engines through their value faces: rings or loop sets in, rings, loop sets or pieces out.
#include "LoopFixtures.h"
#include "shapes/loops/LoopOffset.h"
#include "tests/support/EachCase.h"

#include <gtest/gtest.h>

namespace qx {
namespace {

using namespace qx::looptest;

// Rings and points keep the fixture's order, so a test can count record numbers straight from its
// point lists.
Rings2 ringsOfFixture(const Rings& rings) {
    Rings2 out(0, 4);
    for (const Ring& r : rings) out.append(toArray(r));
    return out;
}

// Turns engine results back into fixture rings that compare with ==, so the order of the rings and
// the corner each one starts at count as well as the points.
Rings fixtureOfRings(const Rings2& rings) {
    Rings out;
    for (const Ring2& r : rings) out.push_back(toRing(r));
    return out;
}

// The square takes records 0 to 3 and the triangle 4 to 6. The changes made to the copy below rely
// on that numbering.
TEST(LoopEngines, RingsGoIntoALoopSetAndComeBackInRecordOrder) {
    const Rings rings = {square(0, 0, 1, 1), {{5, 5}, {6, 5}, {6, 6}}};
    const PolyShape2 shape = shapeOfRings(ringsOfFixture(rings));
    EXPECT_EQ(shape.recordCount(), 7);
    EXPECT_EQ(shape.vertexCount(), 7);
    EXPECT_TRUE(shape.hasNormals());
    EXPECT_EQ(fixtureOfRings(ringsOf(shape)), rings);

    // A loop cut open reads as far as its links go; a deleted record is no start.
    PolyShape2 cut = shape;
    // Record 0 now reads 0, 1 and stops. Record 2 was not reached, so it starts a ring of its own,
    // 2, 3, which ends at the already read record 0. With record 4 deleted, the triangle gives
    // only 5, 6.
    cut.setNext(1, -1);
    cut.removeRecord(4);
    const Rings want = {{{0, 0}, {1, 0}}, {{1, 1}, {0, 1}}, {{6, 5}, {6, 6}}};
    EXPECT_EQ(fixtureOfRings(ringsOf(cut)), want);
}

// The areas follow the rule that a region is filled where its winding number is positive. Two 2 x
// 2 squares sharing a unit square give 4 + 4 - 1 = 7. A counter-clockwise square inside another
// has winding 2 and merges into the 16. A clockwise one brings the winding to 0 and leaves 16 - 1
// = 15. A clockwise ring alone has winding -1, so no loop remains.
TEST(LoopEngines, OverlapResolutionOfRingsMatchesTheLoopSetsOwn) {
    struct Case {
        const char* what;
        Rings rings;
        size_t loops;
        double area;
    } cases[] = {
        {"two overlapping squares", {square(0, 0, 2, 2), square(1, 1, 3, 3)}, 1, 7},
        {"a square inside another", {square(0, 0, 4, 4), square(1, 1, 2, 2)}, 1, 16},
        {"a hole stays a hole", {square(0, 0, 4, 4), reversed(square(1, 1, 2, 2))}, 2, 15},
        {"apart", {square(0, 0, 1, 1), square(2, 0, 3, 1)}, 2, 2},
        {"a clockwise ring alone fills nothing", {reversed(square(0, 0, 1, 1))}, 0, 0},
    };
    qx::test::eachCase(cases, [&](const Case& c) {
        Rings got;
        Rings viaShape;
        diagnosticsOf([&] {
            got = fixtureOfRings(resolveOverlaps(ringsOfFixture(c.rings)));
            viaShape = loopsOf(resolveOverlaps(shapeOf(c.rings)));
        });
        // Exact equality: both entry points must give the same points, in the same ring order and
        // from the same start corners.
        EXPECT_EQ(got, viaShape) << c.what;
        EXPECT_EQ(got.size(), c.loops) << c.what;
        EXPECT_DOUBLE_EQ(signedArea(got), c.area) << c.what;
    });
}

TEST(LoopEngines, AResolverKeptAcrossLoopSetsAnswersAsOneOfItsOwn) {
    // Large sets and small ones in turn, so that whatever the resolver kept from a larger set would show in a smaller.
    std::vector<Rings> sets;
    for (const char* file : {"dejavu-sans-bold-TY.txt", "dejavu-sans-accented.txt"}) {
        sets.push_back(readLoopFixture(file));
        ASSERT_FALSE(sets.back().empty()) << file;
        sets.push_back({square(0, 0, 2, 2), square(1, 1, 3, 3)});
        sets.push_back({square(0, 0, 4, 4), reversed(square(1, 1, 2, 2))});
    }
    // Lives outside the loop on purpose: each set after the first meets whatever state the earlier
    // ones left in it. The order is large, small, small, then large again.
    OverlapResolver resolver;
    for (size_t k = 0; k < sets.size(); ++k) {
        PolyShape2 shape = shapeOf(sets[k]);
        std::string keptText, ownText;
        bool keptOverlap = false, ownOverlap = false;
        Rings kept, own;
        // Both captures make the overlap query first and the resolution second, so their
        // diagnostic texts can be compared as whole strings.
        keptText = diagnosticsOf([&] {
            keptOverlap = resolver.overlaps(shape);
            kept = loopsOf(resolver.resolve(shape));
        });
        ownText = diagnosticsOf([&] {
            ownOverlap = loopsOverlap(shape);
            own = loopsOf(resolveOverlaps(shape));
        });
        EXPECT_EQ(keptOverlap, ownOverlap) << "set " << k;
        EXPECT_EQ(kept, own) << "set " << k;
        EXPECT_EQ(keptText, ownText) << "set " << k;
    }
}

// The covering square crosses no edge of the other, yet counts as overlap because the winding
// inside it is 2. The same square reversed is a hole with winding 0 there, and does not count.
TEST(LoopEngines, LoopsOverlapOnlyWhereTheyCrossOrCover) {
    struct Case {
        const char* what;
        Rings rings;
        bool overlap;
    } cases[] = {
        {"crossing squares", {square(0, 0, 2, 2), square(1, 1, 3, 3)}, true},
        {"a square covering another", {square(0, 0, 4, 4), square(1, 1, 2, 2)}, true},
        {"an outline and its hole", {square(0, 0, 4, 4), reversed(square(1, 1, 2, 2))}, false},
        {"side by side", {square(0, 0, 1, 1), square(2, 0, 3, 1)}, false},
        {"a doubled corner is no crossing", {{{0, 0}, {1, 0}, {1, 0}, {1, 1}, {0, 1}}}, false},
    };
    for (const Case& c : cases) {
        bool got = false;
        diagnosticsOf([&] { got = loopsOverlap(shapeOf(c.rings)); });
        EXPECT_EQ(got, c.overlap) << c.what;
    }
}

// The pieces hold vertex indices, not points, so shape must be the one they were cut from. Areas
// are signed: a piece that came out clockwise would lower the sum instead of hiding in it.
double piecesArea(const PolyShape2& shape, const ConvexPieces& pieces) {
    double area = 0;
    for (int32_t i = 0; i < pieces.count(); ++i) {
        Ring r;
        for (int32_t k = 0; k < pieces.size(i); ++k) r.push_back(shape.vertex(pieces.corners(i)[k]));
        area += signedArea(r);
    }
    return area;
}

TEST(LoopEngines, ConvexPiecesCoverTheLoopsAndNameTheirVertices) {
    const PolyShape2 ring = shapeOf({square(0, 0, 10, 10), reversed(square(3, 3, 7, 6))});
    ConvexPieces pieces;
    const std::string out = diagnosticsOf([&] { pieces = convexPieces(ring, 256); });
    EXPECT_EQ(out, "");
    // An outline with a hole cannot be a single convex piece, so one piece would mean that the
    // hole was ignored.
    ASSERT_GT(pieces.count(), 1);
    for (int32_t i = 0; i < pieces.count(); ++i) {
        EXPECT_TRUE(pieces.isConvex(i)) << "piece " << i;
        EXPECT_GE(pieces.size(i), 3) << "piece " << i;
    }
    // The pieces index the loops' own vertex table, which the partition leaves as it is.
    EXPECT_NEAR(piecesArea(ring, pieces), 100 - 12, 1e-9);

    // At most maxSides corners a piece.
    const ConvexPieces fan = convexPieces(shapeOf({regularPolygon(300, 100)}), 256);
    // The first piece takes 256 of the 300 corners. The rest keeps both ends of the cut between
    // them, which gives 300 - 256 + 2 = 46 corners.
    ASSERT_EQ(fan.count(), 2);
    EXPECT_EQ(fan.size(0), 256);
    EXPECT_EQ(fan.size(1), 46);
}

TEST(LoopEngines, ConvexPiecesReadDamagedLoopsWholeAndSaySo) {
    // A live corner whose link was cut: the fans stop there and the rest is read loop by loop, not convex.
    PolyShape2 s = shapeOf({square(0, 0, 1, 1)});
    // Record 2 no longer leads to 3, while 3 still leads to 0: a walk from 0 ends after three
    // corners and never reaches record 3.
    s.setNext(2, -1);
    ConvexPieces pieces;
    const std::string out = diagnosticsOf([&] { pieces = convexPieces(s, 256); });
    // The two lines come once for each of the two pieces read by the fallback, and the texts are
    // matched to the letter.
    EXPECT_EQ(out, "ASSERTION: prec list contains deleted entry.\n"
                   "extractPolygon exception, extractLoop called.\n"
                   "ASSERTION: prec list contains deleted entry.\n"
                   "extractPolygon exception, extractLoop called.\n");
    // Pieces read this way may have fewer than three corners. The second is record 3 alone, since
    // its link leads to record 0, which the first piece has already taken. A caller has to ask
    // isConvex before treating a piece as a polygon.
    ASSERT_EQ(pieces.count(), 2);
    EXPECT_FALSE(pieces.isConvex(0));
    EXPECT_EQ(std::vector<int32_t>(pieces.corners(0), pieces.corners(0) + pieces.size(0)),
              (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(std::vector<int32_t>(pieces.corners(1), pieces.corners(1) + pieces.size(1)), (std::vector<int32_t>{3}));
}

// For a counter-clockwise ring a positive distance grows it. A square of side 2 moved inwards by 1
// has side 2 - 2 * 1 = 0, and such a ring is left out of the result rather than returned as four
// equal points.
TEST(LoopEngines, OffsetRingMovesMitredCornersAndDropsCollapsedRings) {
    struct Case {
        const char* what;
        Ring ring;
        double distance;
        Rings want;
    } cases[] = {
        {"grown square", square(0, 0, 2, 2), 1, {square(-1, -1, 3, 3)}},
        {"shrunk square", square(0, 0, 4, 4), -1, {square(1, 1, 3, 3)}},
        {"shrunk onto its middle", square(0, 0, 2, 2), -1, {}},
    };
    qx::test::eachCase(cases, [&](const Case& c) {
        const Rings got = fixtureOfRings(offsetRing(toArray(c.ring), c.distance));
        ASSERT_EQ(got.size(), c.want.size()) << c.what;
        for (size_t r = 0; r < got.size(); ++r) {
            // Stops before the loop below would index past the end of the shorter ring. Points are
            // compared index by index, so the offset must also keep the ring's start corner.
            ASSERT_EQ(got[r].size(), c.want[r].size()) << c.what;
            for (size_t k = 0; k < got[r].size(); ++k) {
                EXPECT_NEAR(got[r][k].x, c.want[r][k].x, 1e-12) << c.what << " point " << k;
                EXPECT_NEAR(got[r][k].y, c.want[r][k].y, 1e-12) << c.what << " point " << k;
            }
        }
    });
}

TEST(LoopEngines, OffsetLoopsMergeWhatTheyGrowInto) {
    // Two squares 1 apart, each grown by 1: one outline of area 7 x 3 whose four corners each stand twice, one after
    // the other, for the sweep to give each side its own normal.
    PolyShape2 grown;
    // The grown rectangles span x from -1 to 3 and from 2 to 6, both with y from -1 to 2. They
    // share a strip 1 wide, so the union measures 12 + 12 - 3 = 21.
    diagnosticsOf([&] { grown = offsetLoops(shapeOf({square(0, 0, 2, 1), square(3, 0, 5, 1)}), 1); });
    const Rings loops = loopsOf(grown);
    ASSERT_EQ(loops.size(), 1u);
    EXPECT_NEAR(signedArea(loops), 7 * 3, 1e-9);
    const Ring& ring = loops[0];
    ASSERT_EQ(ring.size(), 8u);
    // The ring may start on the second copy of a corner. Then the pairs begin at index 1 and the
    // last one wraps round, joining index 7 with index 0.
    const size_t first = ring[0] == ring[1] ? 0 : 1;
    for (size_t k = 0; k < 8; k += 2) EXPECT_EQ(ring[(first + k) % 8], ring[(first + k + 1) % 8]) << "corner " << k;
    const Ring corners = {ring[first], ring[first + 2], ring[first + 4], ring[(first + 6) % 8]};
    // One copy of each corner encloses the same area, so the doubled points add none of their own.
    EXPECT_NEAR(signedArea(corners), 7 * 3, 1e-9);
    EXPECT_TRUE(grown.hasNormals());
}

} // namespace
} // namespace qx
