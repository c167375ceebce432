/*
 * Tests two helpers of the model-file code: the count of a mesh's faces by section, and the choice
 * of a name that is free in a scene and fits a length limit. Both run on meshes and scenes built
 * in memory, without touching a file.
 */
#include "modelio/ModelIoCommon.h"

#include "scene/doc/SceneX.h"
#include "scene/mesh/PolyMesh.h"
#include "scene/object/ObjectP.h"
#include "tests/modelio/ModelTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace qx {
namespace {

TEST(SectionFaceCounts, FacesBySectionAndNothingElse) {
    PolyMesh mesh;
    test::addCubeCorners(mesh);
    test::addPolygon(mesh, 0, {0, 1, 2});
    test::addPolygon(mesh, 0, {1, 2, 3});
    test::addPolygon(mesh, 5, {0, 1, 2});
    test::addPolygon(mesh, -1, {0, 1, 2});
    test::addPolygon(mesh, 6, {0, 1, 2});                          // no such section: not counted at all
    test::addPolygon(mesh, -2, {0, 1, 2});                         // neither
    test::addPolygon(mesh, 1, {0, 1}, false, false, kPolygonLine); // lines are never faces
    const SectionFaceCounts c = countSectionFaces(mesh);
    // Sections 0 and 5 are the two ends of the range. The total is their faces plus the
    // unsectioned one: 2 + 1 + 1 = 4.
    const int64_t want[kSectionCount] = {2, 0, 0, 0, 0, 1};
    for (int32_t s = 0; s < kSectionCount; ++s) EXPECT_EQ(c.inSection[s], want[s]) << s;
    EXPECT_EQ(c.unsectioned, 1);
    EXPECT_EQ(c.total, 4);
    EXPECT_TRUE(c.anySectioned());

    PolyMesh loose;
    test::addCubeCorners(loose);
    test::addPolygon(loose, -1, {0, 1, 2});
    EXPECT_FALSE(countSectionFaces(loose).anySectioned());
    EXPECT_EQ(countSectionFaces(loose).unsectioned, 1);
}

TEST(UniqueReadName, CutHeldAndDigitEnded) {
    SceneX scene;
    new ObjectP(&scene, "part7");
    new ObjectP(&scene, "part");
    EXPECT_EQ(uniqueReadName(scene, "free", 255, true), "free");
    EXPECT_EQ(uniqueReadName(scene, "part7", 255, true), "part7.1");
    EXPECT_EQ(uniqueReadName(scene, "part", 255, true), "part.1");
    EXPECT_EQ(uniqueReadName(scene, "part7", 255, false), "part7.1");
    EXPECT_EQ(uniqueReadName(scene, "abcdef", 3, true), "abc");
    // The 300 characters are cut to the limit of 255; the cut name is free, so it gets no suffix.
    EXPECT_EQ(uniqueReadName(scene, std::string(300, 'n'), 255, true), std::string(255, 'n'));

    // A held name that fills the buffer has no room for the dot: it is still made unique, within the buffer.
    const std::string longest = std::string(254, 'x') + "9";
    new ObjectP(&scene, longest.c_str());
    const std::string got = uniqueReadName(scene, longest, 255, true);
    EXPECT_NE(got, longest);
    // Strictly less than the buffer size, which leaves a place for the terminating null.
    EXPECT_LT(got.size(), static_cast<size_t>(SceneInterface::kNameBufferSize));
}

} // namespace
} // namespace qx
