/*
 * Checks how dragging over a view turns a light, how a preview camera is lined up with another
 * camera, and how arrow keys turn the light through the manipulator. A press starts a gesture, and
 * each following drag sets the rotation from the angles at the press and the total distance, so
 * steps do not add up. The fixture shares one scene, trackball and light between these steps; the
 * trackball needs a light and a press before a drag has an effect.
 */
#include "setup/viewer/LightTrackball.h"

#include "scene/doc/UndoHistory.h"
#include "setup/viewer/Manipulator.h"
#include "tests/setup/kit/SceneFixtures.h"

#include <gtest/gtest.h>

#include <vector>

namespace qx {
namespace {

void expectNear(const Vector3& a, const Vector3& b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-9) << what;
    EXPECT_NEAR(a.y, b.y, 1e-9) << what;
    EXPECT_NEAR(a.z, b.z, 1e-9) << what;
}

class LightTrackballTest : public testing::Test {
protected:
    LightTrackballTest() : ball(v.camera, test::ViewerScene::view()) {
        light = v.addLight("Key", LightX::kSpot);
        // The roll of 30 makes visible that a drag sets roll to 0 and that undo or an ignored drag
        // keeps it.
        light->transform().setRotate(Vector3(10, 20, 30));
        ball.setLight(light);
    }
    int32_t undoLevels() {
        int32_t undo = 0, redo = 0;
        getUndoState(*v.scene, undo, redo);
        return undo;
    }

    test::ViewerScene v;
    LightTrackball ball;
    LightX* light = nullptr;
};

TEST_F(LightTrackballTest, DragsTurnFromTheStartOfTheGesture) {
    struct Case {
        const char* what;
        double x0, y0;
        std::vector<Point2> drags;
        Vector3 rotation;
    } cases[] = {
        {"full width: 360 degrees of yaw", 0, 100, {{150, 100}, {299, 100}}, {10, 380, 0}},
        {"up the full height stops at -90", 150, 199, {{150, 0}}, {-90, 20, 0}},
        {"down the full height stops at 90", 150, 0, {{150, 199}}, {90, 20, 0}},
        {"further up changes nothing", 150, 199, {{150, 0}, {150, -150}}, {-90, 20, 0}},
        {"half the height down from 10 passes 90", 150, 0, {{150, 99.5}}, {90, 20, 0}},
        {"back at the press point: the start, without roll", 150, 100, {{220, 40}, {150, 100}}, {10, 20, 0}},
    };
    // No release is sent; the next press starts a new gesture. The light is reset first, because a
    // gesture starts from the angles it finds. A full-width drag takes yaw from 20 to 380 without
    // wrapping, while tilt stops at -90 and 90.
    for (const Case& c : cases) {
        light->transform().setRotate(Vector3(10, 20, 30));
        ball.mouseDown(c.x0, c.y0, 0);
        for (const Point2& p : c.drags) ball.drag(p.x, p.y);
        expectNear(light->transform().rotate(), c.rotation, c.what);
    }
}

TEST_F(LightTrackballTest, OneUndoLevelPerGestureAndUndoRestores) {
    ball.mouseDown(100, 100, 0);
    ball.drag(120, 100);
    ball.drag(140, 110);
    ball.drag(160, 120);
    EXPECT_EQ(undoLevels(), 1);
    ball.mouseDown(10, 10, 1);
    ball.drag(20, 20);
    EXPECT_EQ(undoLevels(), 2);
    // The first gesture's three drags make one level and the second gesture another, so two undos
    // reach the state before both, roll included.
    undo(*v.scene);
    undo(*v.scene);
    ASSERT_EQ(v.scene->findLight("Key"), light) << "undo restores the light in place: the trackball's light stays";
    expectNear(light->transform().rotate(), Vector3(10, 20, 30), "before the first press");
}

TEST_F(LightTrackballTest, AmbientLightsAndNoLightAreIgnored) {
    light->setType(LightX::kAmbient);
    ball.mouseDown(0, 100, 0);
    ball.drag(299, 100);
    expectNear(light->transform().rotate(), Vector3(10, 20, 30), "ambient");
    ball.setLight(nullptr);
    ball.mouseDown(0, 100, 0);
    ball.drag(299, 100);
    // Neither an ambient light nor a missing one may record an undo level, hence the count of 0
    // after both gestures.
    EXPECT_EQ(undoLevels(), 0);
    // A drag without a press of its own turns nothing.
    light->setType(LightX::kPoint);
    ball.setLight(light);
    ball.drag(299, 100);
    expectNear(light->transform().rotate(), Vector3(10, 20, 30), "no press");
}

TEST_F(LightTrackballTest, RefreshLooksAtTheOriginAlongTheSourceLineOfSight) {
    CameraX preview(v.scene.get(), "lighting_cam");
    // The projection, eye and target start unlike the expected ones, so the checks show that
    // refresh replaces them.
    preview.setProjection(CameraBase::kOrthographic);
    preview.setEye(Vector3(5, 5, 5));
    preview.setTarget(Vector3(1, 1, 1));
    LightTrackball previewBall(&preview, IntRect::ofView(108, 110));
    CameraX source(v.scene.get(), "source");
    source.setMode(CameraBase::kHandheld);
    source.setEye(Vector3(13, 14, 22));
    source.setTarget(Vector3(10, 10, 10));
    source.setRoll(12);
    source.setTumbleLeftRight(34);
    source.setTumbleUpDown(-56);
    previewBall.refresh(&source);
    // Eye minus target is (3, 4, 12), of length 13; scaling by 9 / 13 keeps the direction and
    // makes the length 9.
    expectNear(preview.eye(), Vector3(3, 4, 12).scaled(9.0 / 13), "9 units along the line of sight");
    expectNear(preview.target(), Vector3(0, 0, 0), "target");
    EXPECT_EQ(preview.mode(), CameraBase::kHandheld);
    EXPECT_EQ(preview.projection(), CameraBase::kPerspective);
    EXPECT_EQ(preview.distance(), 9.0);
    EXPECT_EQ(preview.roll(), 12);
    EXPECT_EQ(preview.tumbleLeftRight(), 34);
    EXPECT_EQ(preview.tumbleUpDown(), -56);

    // A line of length zero has no direction, so refresh must not divide by it.
    source.setEye(Vector3(10, 10, 10));
    previewBall.refresh(&source);
    expectNear(preview.eye(), Vector3(0, 0, 0), "an eye on its target gives the origin");
    // A null source and a null camera must simply return; reaching the end of the test is the
    // check.
    previewBall.refresh(nullptr);
    LightTrackball(nullptr, IntRect::ofView(10, 10)).refresh(&source);
}

TEST_F(LightTrackballTest, ArrowKeysInLightModeTurnByDegrees) {
    Manipulator m(v.camera, test::ViewerScene::view());
    m.setMode(Manipulator::kLightMode);
    // A new manipulator takes light 1, which this scene with a single light lacks, so light 0 is
    // selected by hand.
    m.selectLight(0);
    ASSERT_EQ(m.trackball()->light(), light);
    struct Case {
        const char* what;
        int32_t direction, shift;
        Vector3 change;
    } cases[] = {
        {"Right: 5 degrees of yaw", Manipulator::kRight, 0, {0, 5, 0}},
        {"Shift+Left", Manipulator::kLeft, 1, {0, -15, 0}},
        {"Up tilts as an upward drag", Manipulator::kUp, 0, {-5, 0, 0}},
        {"Shift+Down", Manipulator::kDown, 1, {15, 0, 0}},
    };
    int32_t levels = 0;
    for (const Case& c : cases) {
        light->transform().setRotate(Vector3(10, 20, 0));
        m.nudge(c.direction, c.shift, 0, 0, 0, 0);
        expectNear(light->transform().rotate(), Vector3(10, 20, 0) + c.change, c.what);
        EXPECT_EQ(undoLevels(), ++levels) << c.what;
    }
    v.scene->select(light);
    m.nudge(Manipulator::kLeft, 0, 0, 0, 0, 0);
    EXPECT_EQ(v.scene->selectionCount(), 1) << "a light step selects nothing";
}

} // namespace
} // namespace qx
