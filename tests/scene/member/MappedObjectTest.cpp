#include "scene/member/MappedObject.h"

#include "scene/member/ObjectPlacement.h"
#include "tests/scene/io/MemorySceneStream.h"
#include "tests/scene/member/MappedObjectFixture.h"
#include "tests/support/EachCase.h"

#include <gtest/gtest.h>

#include <string>

namespace qx {
namespace {

using test::MeshObject;
using test::TreeScene;

std::string written(Serializable& object) {
    test::MemorySceneStream out(nullptr);
    out.pop();
    EXPECT_EQ(object.writeObject(out), 0);
    return out.out;
}

// The text that follows the begin line, read into object; the stream's reader message into message when one is
// given.
int32_t readInto(Serializable& object, const std::string& text, std::string* message = nullptr) {
    test::MemorySceneStream in(nullptr, text.substr(text.find('\n') + 1));
    in.pop();
    const int32_t r = in.runCommandLoop(object);
    if (message != nullptr) *message = in.readerMessage();
    return r;
}

const char* const kNewObjectText = "begin MeshObject\n\n"
                                   " name \"box\"\n\n"
                                   " enabled 1\n\n"
                                   " translate 0.000000 0.000000 0.000000\n\n"
                                   " rotate 0.000000 0.000000 0.000000\n\n"
                                   " scale 1.000000 1.000000 1.000000\n\n"
                                   " origin 0.000000 0.000000 0.000000\n\n"
                                   " parent \"root\"\n\n"
                                   " hardShadingAngle 20.000000\n\n"
                                   " mapAutoFit 1\n\n"
                                   " mapType \"MAP_TYPE_UV\"\n\n"
                                   " mapScale 1.000000 1.000000 1.000000\n\n"
                                   " mapPosition 0.000000 0.000000 0.000000\n\n"
                                   " mapRotation 0.000000 0.000000 0.000000\n\n"
                                   " mapRepeatX 0\n\n"
                                   " mapRepeatY 0\n\n"
                                   " mapMirrorX 0\n\n"
                                   " mapMirrorY 0\n\n"
                                   " mapProportional 1\n\n"
                                   "end MeshObject\n\n";

TEST(MappedObject, NewObjectWritesNodeAndMappingLines) {
    TreeScene scene;
    MeshObject box(&scene, "box");
    EXPECT_EQ(written(box), kNewObjectText);
    EXPECT_EQ(box.kindId(), SceneMember::kObject);
}

TEST(MappedObject, NegativeAngleIsWrittenAsMinusOne) {
    TreeScene scene;
    MeshObject box(&scene, "box");
    box.setHardShadingAngle(-5, false);
    EXPECT_NE(written(box).find(" hardShadingAngle -1.0\n"), std::string::npos);
}

TEST(MappedObject, DefaultAngleAppliesToNewObjectsOnly) {
    TreeScene scene;
    MeshObject before(&scene, "before");
    MappedObject::setDefaultHardShadingAngle(45);
    MeshObject after(&scene, "after");
    MappedObject::setDefaultHardShadingAngle(20);
    EXPECT_EQ(before.hardShadingAngle(), 20.0);
    EXPECT_EQ(after.hardShadingAngle(), 45.0);
}

TEST(MappedObject, WrittenTextReadsBackCleanlyAndWritesTheSame) {
    TreeScene source, target;
    MeshObject box(&source, "box");
    box.transform().setTranslate(Vector3(1, 2, 3));
    box.setHardShadingAngle(33.5, false);
    std::string text = written(box);

    MeshObject copy(&target, "box");
    std::string why;
    ASSERT_EQ(readInto(copy, text, &why), 0);
    // The mapping lines are keywords too, so reading leaves no recovery warning behind.
    EXPECT_EQ(why, "");
    EXPECT_EQ(copy.hardShadingAngle(), 33.5);
    EXPECT_FALSE(copy.lastRebuild);
    EXPECT_EQ(written(copy), text);
}

TEST(MappedObject, SelectedAndDiscardedMappingCommands) {
    struct Case {
        const char* text;
        int32_t selected;
    } cases[] = {
        {"selected 1\nend MeshObject\n", 1},
        {"selected on\nend MeshObject\n", 1},
        {"selected off\nend MeshObject\n", 0},
        {"mapAutoFitCmd 0 mapTypeCmd \"MAP_TYPE_CUBIC\" mapScaleCmd 2 2 2 mapRepeatXCmd on\nend MeshObject\n", 0},
    };
    qx::test::eachCase(cases, [&](const Case& c) {
        TreeScene scene;
        MeshObject box(&scene, "box");
        ASSERT_EQ(readInto(box, std::string("\n") + c.text), 0) << c.text;
        EXPECT_EQ(scene.selectionCount(), c.selected) << c.text;
        EXPECT_EQ(box.mapScale(), Vector3(1, 1, 1));
        EXPECT_EQ(box.mapType(), MAP_TYPE_UV);
        EXPECT_TRUE(box.mapAutoFit());
    });
}

TEST(MappedObject, CopyTakesAngleAndMapping) {
    TreeScene scene;
    MeshObject box(&scene, "box");
    box.transform().setTranslate(Vector3(4, 0, 0));
    box.setHardShadingAngle(-1, false);
    MeshObject other(&scene, "other");
    other.copyMapping(box);
    EXPECT_EQ(other.hardShadingAngle(), -1.0);
    EXPECT_EQ(other.transform().translate(), Vector3(4, 0, 0));
}

TEST(MappedObject, PickMeshFindsTheNearerFace) {
    struct Case {
        Vector3 start, end, translate;
        int32_t hit, polygon;
        double t;
    } cases[] = {
        {{-5, 0.2, 0.3}, {5, 0.2, 0.3}, {0, 0, 0}, 1, 0, 0.4},   // enters through -x
        {{5, 0.2, 0.3}, {-5, 0.2, 0.3}, {0, 0, 0}, 1, 1, 0.4},   // enters through +x
        {{0.5, -0.5, 9}, {0.5, -0.5, -1}, {0, 0, 0}, 1, 5, 0.8}, // from above through +z
        {{-5, 0.2, 0.3}, {-1, 0.2, 0.3}, {0, 0, 0}, 0, -1, 0},   // ends exactly on the face
        {{-5, 3, 0.3}, {5, 3, 0.3}, {0, 0, 0}, 0, -1, 0},        // passes beside the box
        {{5, 0.2, 0.3}, {15, 0.2, 0.3}, {10, 0, 0}, 1, 0, 0.4},  // the object moved by its transform
    };
    for (const Case& c : cases) {
        TreeScene scene;
        MeshObject box(&scene, "box");
        box.makeBox(Vector3(-1, -1, -1), Vector3(1, 1, 1));
        box.transform().setTranslate(c.translate);
        int32_t polygon = 7;
        double t = -1;
        EXPECT_EQ(box.pickMesh(c.start, c.end, polygon, t), c.hit);
        EXPECT_EQ(polygon, c.polygon);
        if (c.hit) {
            EXPECT_NEAR(t, c.t, 1e-12);
        }
        EXPECT_EQ(box.pick(c.start, c.end), c.hit);
    }
}

// A segment exactly along the line of an edge gives that edge a triple product of 0, which counts with the values
// >= 0: a triangle whose inside gives positive products is hit on its border, one whose inside gives negative
// products (the same corners in the other order) is passed by.
TEST(MappedObject, AZeroSideTestCountsWithTheNonNegativeSide) {
    struct Case {
        int32_t order[3];
        int32_t hit;
    } cases[] = {{{0, 2, 1}, 1}, {{0, 1, 2}, 0}};
    for (const Case& c : cases) {
        TreeScene scene;
        MeshObject tri(&scene, "tri");
        const Vector3 corners[3] = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}};
        int32_t v[3];
        for (int32_t k = 0; k < 3; ++k) v[k] = tri.mesh.addVertex(corners[c.order[k]]);
        tri.mesh.addPolygon(kPolygonFace, 0, 3, v, 0, nullptr, 0, nullptr);
        int32_t polygon = -1;
        double t = 0;
        // Straight down through (1, 0), the middle of the edge from (0, 0) to (2, 0).
        EXPECT_EQ(tri.pickMesh(Vector3(1, 0, 5), Vector3(1, 0, -5), polygon, t), c.hit) << c.order[1];
    }
}

TEST(MappedObject, TinyPolygonIsDecidedByItsPlaneAlone) {
    TreeScene scene;
    MeshObject tiny(&scene, "tiny");
    const int32_t v[3] = {tiny.mesh.addVertex(Vector3(0, 0, 0)), tiny.mesh.addVertex(Vector3(1e-4, 0, 0)),
                          tiny.mesh.addVertex(Vector3(0, 1e-4, 0))};
    tiny.mesh.addPolygon(kPolygonFace, 0, 3, v, 0, nullptr, 0, nullptr);
    // Inside the triangle's box but outside the triangle: the edges are too short to say so.
    int32_t polygon;
    double t;
    EXPECT_EQ(tiny.pickMesh(Vector3(9e-5, 9e-5, -1), Vector3(9e-5, 9e-5, 1), polygon, t), 1);
    EXPECT_EQ(polygon, 0);
    EXPECT_NEAR(t, 0.5, 1e-12);
}

TEST(MappedObject, TouchesVolumeInItsOwnFrame) {
    // A volume around the unit cube [0, 1]^3 in world space.
    ConvexVolume volume({{0, 0, 0}, {0, 0, 1}}, {{1, 0, 0}, {1, 0, 1}}, {{0, 1, 0}, {0, 1, 1}}, {{1, 1, 0}, {1, 1, 1}});
    struct Case {
        Vector3 translate, scale;
        int32_t touches;
    } cases[] = {
        {{0.5, 0.5, 0.5}, {0.1, 0.1, 0.1}, 1}, // small box inside
        {{5, 0.5, 0.5}, {0.1, 0.1, 0.1}, 0},   // wholly outside one plane
        {{0.5, 0.5, 0.5}, {9, 9, 0.1}, 1},     // a slab through it, every corner outside: found by clipping
    };
    for (const Case& c : cases) {
        TreeScene scene;
        MeshObject box(&scene, "box");
        box.makeBox(Vector3(-1, -1, -1), Vector3(1, 1, 1));
        box.transform().setTranslate(c.translate);
        box.transform().setScale(c.scale);
        EXPECT_EQ(box.touchesVolume(volume), c.touches);
    }
}

} // namespace
} // namespace qx
