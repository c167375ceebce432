// Real glyph outlines whose contours overlap (kerned pairs) or cross and touch (accented letters built from parts):
// resolved, they keep the area of the union, and their caps cut into convex pieces cover it exactly.
#include "LoopFixtures.h"
#include "tests/support/EachCase.h"

#include <gtest/gtest.h>

namespace qx {
namespace {

using namespace qx::looptest;

TEST(GlyphOutlines, ResolveAndCutIntoConvexPieces) {
    // Every run's contours overlap or cross as given, so the union is smaller than the sum of the loops.
    struct Case {
        const char* file;
    } cases[] = {
        {"dejavu-sans-bold-TY.txt"},  {"liberation-serif-italic-f-paren.txt"}, {"liberation-serif-italic-paren-j.txt"},
        {"dejavu-sans-accented.txt"}, {"liberation-sans-accented.txt"},
    };
    qx::test::eachCase(cases, [&](const Case& c) {
        Rings rings = readLoopFixture(c.file);
        ASSERT_FALSE(rings.empty()) << c.file;
        PolyShape2 s = shapeOf(rings);
        diagnosticsOf([&] {
            s.weld(0.001);
            s.organizeLoops();
        });
        Rings oriented = loopsOf(s);
        double want = positiveWindingAreaBySlabs(oriented);
        double sum = 0;
        for (const Ring& r : oriented) sum += signedArea(r);
        EXPECT_LT(want, sum - 1) << c.file;

        // Resolution nudges corners that touch a foreign edge by up to 0.001 and drops corners within 0.01 of the
        // line through their neighbours, so the union's area is kept to that precision, not exactly.
        diagnosticsOf([&] { s = resolveOverlaps(std::move(s)); });
        double resolvedArea = signedArea(loopsOf(s));
        EXPECT_NEAR(resolvedArea, want, 1e-6 * want) << c.file;

        double pieces = 0;
        diagnosticsOf([&] {
            ConvexPartition partition(s);
            Array<int32_t> out(0, 20);
            while (partition.nextPiece(out, 256) == 1) {
                Ring r;
                for (int32_t v : out) r.push_back(s.vertex(v));
                for (size_t i = 0; i < r.size() && r.size() >= 3; ++i) {
                    Point2 a = r[i], b = r[(i + 1) % r.size()], d = r[(i + 2) % r.size()];
                    EXPECT_GE((b - a).cross(d - b), -1e-6) << c.file << ": reflex corner";
                }
                pieces += signedArea(r);
            }
        });
        EXPECT_NEAR(pieces, resolvedArea, 1e-9 * want) << c.file;
    });
}

} // namespace
} // namespace qx
