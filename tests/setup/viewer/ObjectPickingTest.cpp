#include "setup/viewer/ObjectPicking.h"

#include "scene/camera/CameraBase.h"
#include "scene/core/Diagnostics.h"
#include "tests/setup/kit/SceneFixtures.h"

#include <gtest/gtest.h>

namespace qx {
namespace {

using test::kViewHeight;
using test::kViewWidth;

// OpenGL pixel (x, y) of the 300 x 200 view, rows from the bottom.
MappedObject* hitAt(test::ViewerScene& v, int32_t x, int32_t y) {
    return objectAtPixel(v.camera, kViewWidth, kViewHeight, x, y);
}

TEST(ObjectPicking, NearestEnabledObjectWins) {
    struct Case {
        const char* what;
        bool frontEnabled, backEnabled;
        const char* expected; // null: nothing
    } cases[] = {
        {"both enabled: the nearer", true, true, "front"},
        {"front disabled: the one behind", false, true, "back"},
        {"back disabled", true, false, "front"},
        {"both disabled", false, false, nullptr},
    };
    for (const Case& c : cases) {
        test::ViewerScene v;
        // The back cube comes first in the list, so list order cannot be what decides.
        ObjectP* back = v.addCube("back", {0, 0, -50}, 20);
        ObjectP* front = v.addCube("front", {0, 0, 50}, 20);
        front->setFlags(!c.frontEnabled, TransformNode::kFlagDisabled);
        back->setFlags(!c.backEnabled, TransformNode::kFlagDisabled);
        MappedObject* hit = hitAt(v, 150, 100);
        EXPECT_STREQ(hit != nullptr ? hit->name() : nullptr, c.expected) << c.what;
    }
}

TEST(ObjectPicking, EqualDepthsGoToTheEarlierObject) {
    test::ViewerScene v;
    v.addCube("first", {0, 0, 0}, 20);
    v.addCube("second", {0, 0, 0}, 20);
    MappedObject* hit = hitAt(v, 150, 100);
    ASSERT_NE(hit, nullptr);
    EXPECT_STREQ(hit->name(), "first");
}

TEST(ObjectPicking, EmptySceneAndEmptySpace) {
    test::ViewerScene v;
    MappedObject* object = reinterpret_cast<MappedObject*>(&v); // anything but null: must be overwritten
    int32_t polygon = 7;
    EXPECT_FALSE(pickNearestObject(*v.scene, v.camera->worldPickRay(0.5, 0.5), object, polygon));
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(polygon, -1);

    v.addCube("cube", {0, 0, 0}, 20);
    object = reinterpret_cast<MappedObject*>(&v);
    EXPECT_EQ(applyToObjectAt(v.camera, kViewWidth, kViewHeight, 5, 5, object), -1);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(applyToObjectAt(v.camera, kViewWidth, kViewHeight, 150, 100, object), 0) << "the cube's section 0";
    ASSERT_NE(object, nullptr);
    EXPECT_STREQ(object->name(), "cube");
}

TEST(ObjectPicking, RowsCountFromTheBottom) {
    test::ViewerScene v;
    v.addCube("high", {0, 25, 0}, 10); // above the centre: in the upper half of the view
    EXPECT_NE(hitAt(v, 150, 150), nullptr);
    EXPECT_EQ(hitAt(v, 150, 50), nullptr);
    // Window rows (downward) through the negated height: row 50 from the top is row 149 from the bottom.
    const int32_t h = kViewHeight;
    EXPECT_NE(objectAtPixel(v.camera, kViewWidth, 2 - h, 150, 50 - (h - 1)), nullptr);
    EXPECT_EQ(objectAtPixel(v.camera, kViewWidth, 2 - h, 150, 150 - (h - 1)), nullptr);
}

TEST(ObjectPicking, DegenerateViewsAndMissingCameraHitNothing) {
    test::ViewerScene v;
    v.addCube("cube", {0, 0, 0}, 200); // fills the whole view
    EXPECT_EQ(objectAtPixel(v.camera, 1, kViewHeight, 0, 100), nullptr);
    EXPECT_EQ(objectAtPixel(v.camera, kViewWidth, 1, 150, 0), nullptr);
    EXPECT_EQ(objectAtPixel(nullptr, kViewWidth, kViewHeight, 150, 100), nullptr);
    CameraX loose(nullptr, "loose");
    EXPECT_EQ(objectAtPixel(&loose, kViewWidth, kViewHeight, 150, 100), nullptr);
}

TEST(ObjectPicking, KindQuestions) {
    test::ViewerScene v;
    ObjectP* model = v.addCube("model", {0, 0, 0}, 1);
    auto* extruded = new ObjectX(v.scene.get(), "extruded");
    LightX* light = v.addLight("light", LightX::kPoint);
    struct Case {
        const SceneMember* member;
        bool object, extrudedObject;
    } cases[] = {
        {nullptr, false, false}, {model, true, false},     {extruded, true, true},
        {light, false, false},   {v.camera, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isObjectKind(c.member), c.object) << (c.member ? c.member->name() : "null");
        EXPECT_EQ(isExtrudedObject(c.member), c.extrudedObject) << (c.member ? c.member->name() : "null");
    }
}

} // namespace
} // namespace qx

namespace qx {
namespace {

// A dropped material goes to the slot of the polygon under the pointer: an extruded object answers its style's
// slots (0 .. 5) for the polygons of its face, edges and back.
TEST(ObjectPicking, ExtrudedTextAnswersTheSlotOfThePolygonHit) {
    DiagnosticsCapture quiet; // the mesh build's remarks on the font's outlines
    test::ViewerScene v;
    ObjectX* text = test::addBevelledText(*v.scene, "logo", "H");
    if (text == nullptr) GTEST_SKIP() << "DejaVu Sans or the edge library is missing";
    v.camera->setEye(Vector3(30, 50, 300));
    v.camera->setTarget(Vector3(30, 50, 0));
    int32_t hits = 0;
    for (int32_t y = 0; y < kViewHeight; y += 7) {
        for (int32_t x = 0; x < kViewWidth; x += 7) {
            MappedObject* object = nullptr;
            const int32_t slot = applyToObjectAt(v.camera, kViewWidth, kViewHeight, x, y, object);
            if (object == nullptr) {
                EXPECT_EQ(slot, -1);
                continue;
            }
            ++hits;
            EXPECT_EQ(object, text);
            EXPECT_GE(slot, 0);
            EXPECT_LE(slot, 5);
        }
    }
    EXPECT_GT(hits, 10) << "the letter lies in the view";
}

} // namespace
} // namespace qx
