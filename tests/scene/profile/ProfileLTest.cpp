#include "scene/profile/ProfileL.h"

#include "tests/scene/member/FakeScene.h"

#include <gtest/gtest.h>

namespace qx {
namespace {

using test::FakeScene;

// One Linear edge from (0, 0) to (0, 100) through (5, 50).
void fillCurves(InputProfile2& curves) {
    curves.clear();
    Curve2& s = curves.addCurve().addSegment();
    s.setType(Curve2::kLinear);
    for (const Point2& p : {Point2(0, 0), Point2(5, 50), Point2(0, 100)}) s.addPoint(p);
    s.updateLength();
}

// Assigning gives the target the source's entry and curves and makes everything built from the target's old
// outlines out of date: its stamp moves and its next request rebuilds from the new curves.
TEST(ProfileL, AssignTakesTheEntryAndMovesTheStamp) {
    FakeScene scene;
    ProfileL source(&scene, "Bevel, Medium");
    source.setLibIdx(8);
    fillCurves(*source.sourceCurves());
    ASSERT_NE(source.getOutlines(0.5, 20, nullptr), nullptr);

    ProfileL target(&scene, "other");
    uint32_t built = 0;
    ASSERT_NE(target.getOutlines(0.5, 20, &built), nullptr);
    EXPECT_EQ(target.getOutlines(0.5, 20, nullptr)->polygonCount(), 0);

    target.assign(source);
    EXPECT_EQ(target.libIdx(), 8);
    EXPECT_STREQ(target.name(), "other");
    EXPECT_NE(target.stamp(), built);
    uint32_t rebuilt = 0;
    const PolyMesh2* outlines = target.getOutlines(0.5, 20, &rebuilt);
    ASSERT_NE(outlines, nullptr);
    EXPECT_EQ(outlines->polygonCount(), 1);
    EXPECT_EQ(rebuilt, target.stamp());
    EXPECT_NE(rebuilt, built);
}

// A copy starts with stamp 1 and an invalid cache, so its first request rebuilds (and raises the stamp).
TEST(ProfileL, CopiesRebuildOnFirstUse) {
    FakeScene scene;
    ProfileL source(&scene, "Bevel, Small");
    source.setLibIdx(6);
    fillCurves(*source.sourceCurves());
    ASSERT_NE(source.getOutlines(0.5, 20, nullptr), nullptr);

    ProfileL named(&scene, "copy", source);
    EXPECT_EQ(named.libIdx(), 6);
    EXPECT_EQ(named.stamp(), 1u);
    uint32_t first = 0;
    ASSERT_NE(named.getOutlines(0.5, 20, &first), nullptr);
    EXPECT_NE(first, 1u);
    EXPECT_EQ(first, named.stamp());
}

} // namespace
} // namespace qx
