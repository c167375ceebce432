// The manipulator's camera tools in a 300 x 200 view: what track, dolly, tumble and roll change in each camera mode,
// their limits, their arrow-key steps, and the zoom click of perspective and orthographic views.
#include "setup/viewer/Manipulator.h"

#include "scene/doc/UndoHistory.h"
#include "scene/math/Transform.h"
#include "tests/setup/kit/SceneFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>

namespace qx {
namespace {

// The parameters a camera tool may change, one bit each.
enum Field : int32_t { kEye = 1, kTarget = 2, kDistance = 4, kTumbles = 8, kRoll = 16, kWidth = 32 };

struct CameraValues {
    Vector3 eye, target;
    double distance = 0, leftRight = 0, upDown = 0, roll = 0, width = 0;

    explicit CameraValues(const CameraX& c)
        : eye(c.eye()), target(c.target()), distance(c.distance()), leftRight(c.tumbleLeftRight()),
          upDown(c.tumbleUpDown()), roll(c.roll()), width(c.orthoWidth()) {}

    // The fields that differ from another snapshot.
    int32_t changedFrom(const CameraValues& b) const {
        int32_t bits = 0;
        if (!(eye == b.eye)) bits |= kEye;
        if (!(target == b.target)) bits |= kTarget;
        if (distance != b.distance) bits |= kDistance;
        if (leftRight != b.leftRight || upDown != b.upDown) bits |= kTumbles;
        if (roll != b.roll) bits |= kRoll;
        if (width != b.width) bits |= kWidth;
        return bits;
    }
};

void expectNear(const Vector3& a, const Vector3& b, double tolerance = 1e-9) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

class CameraToolsTest : public testing::Test {
protected:
    CameraToolsTest() {
        v.addCube("cube", {0, 0, 0}, 20);
        camera = v.camera;
        camera->setDistance(200);
        m = std::make_unique<Manipulator>(camera, test::ViewerScene::view());
        m->setMode(Manipulator::kCameraMode);
    }

    void drag(int32_t tool, double x0, double y0, double x1, double y1, int32_t alt = 0) {
        m->setTool(tool);
        m->mouseDown(x0, y0, 0, 0, alt, alt, 0);
        m->drag(x1, y1, 0, 0, alt, alt, 0, 0);
        m->mouseUp(0, nullptr);
    }
    void click(int32_t tool, double x, double y, int32_t alt = 0) {
        m->setTool(tool);
        m->mouseDown(x, y, 0, 0, alt, alt, 0);
        m->mouseUp(0, nullptr);
    }
    int32_t undoLevels() {
        int32_t undo = 0, redo = 0;
        getUndoState(*v.scene, undo, redo);
        return undo;
    }
    Vector3 axis(int32_t row) { return camera->transform().matrix().row(row); }

    test::ViewerScene v;
    CameraX* camera = nullptr;
    std::unique_ptr<Manipulator> m;
};

// Each tool, dragged right and up from the centre, changes exactly what the camera's mode places it by.
TEST_F(CameraToolsTest, EachModeChangesOnlyWhatPlacesIt) {
    struct Case {
        int32_t mode, tool, changed;
    } cases[] = {
        {CameraBase::kOrbit, Manipulator::kTrack, kTarget},
        {CameraBase::kOrbit, Manipulator::kDolly, kDistance | kWidth},
        {CameraBase::kOrbit, Manipulator::kTumble, kTumbles},
        {CameraBase::kOrbit, Manipulator::kRoll, kRoll},
        {CameraBase::kHandheld, Manipulator::kTrack, kEye},
        {CameraBase::kHandheld, Manipulator::kDolly, kEye | kWidth},
        {CameraBase::kHandheld, Manipulator::kTumble, kTumbles},
        {CameraBase::kHandheld, Manipulator::kRoll, kRoll},
        {CameraBase::kLookAt, Manipulator::kTrack, kEye | kTarget},
        {CameraBase::kLookAt, Manipulator::kDolly, kEye | kTarget | kWidth},
        {CameraBase::kLookAt, Manipulator::kTumble, kEye},
        {CameraBase::kLookAt, Manipulator::kRoll, kRoll},
        // A transform-mode camera ignores track, dolly and tumble; the dolly's ortho width and the roll are kept.
        {CameraBase::kTransform, Manipulator::kTrack, 0},
        {CameraBase::kTransform, Manipulator::kDolly, kWidth},
        {CameraBase::kTransform, Manipulator::kTumble, 0},
        {CameraBase::kTransform, Manipulator::kRoll, kRoll},
    };
    for (const Case& c : cases) {
        for (int32_t projection : {CameraBase::kPerspective, CameraBase::kOrthographic}) {
            camera->setMode(c.mode);
            camera->setProjection(projection);
            const CameraValues before(*camera);
            drag(c.tool, 150, 100, 180, 70);
            EXPECT_EQ(CameraValues(*camera).changedFrom(before), c.changed)
                << "mode " << c.mode << " tool " << c.tool << " projection " << projection;
            // Back on the press point, nothing is left of the gesture.
            m->setTool(c.tool);
            m->mouseDown(150, 100, 0, 0, 0, 0, 0);
            const CameraValues start(*camera);
            m->drag(190, 40, 0, 0, 0, 0, 0, 0);
            m->drag(150, 100, 0, 0, 0, 0, 0, 0);
            m->mouseUp(0, nullptr);
            if (!(c.mode == CameraBase::kLookAt && c.tool == Manipulator::kTumble)) {
                EXPECT_EQ(CameraValues(*camera).changedFrom(start), 0) << "mode " << c.mode << " tool " << c.tool;
            }
        }
    }
}

// A drag up over half the view's height (t grows by 0.5) divides an orbit distance by e; further, it stops at 1.0,
// and the ortho width at 2.0.
TEST_F(CameraToolsTest, OrbitDollyDividesByEAndStopsAtTheLimits) {
    camera->setMode(CameraBase::kOrbit);
    camera->setDistance(100);
    camera->setOrthoWidth(400);
    drag(Manipulator::kDolly, 150, 150, 150, 150 - 0.5 * 199);
    EXPECT_NEAR(camera->distance(), 100 / std::exp(1.0), 1e-9);
    EXPECT_NEAR(camera->orthoWidth(), 400 / std::exp(1.0), 1e-9);
    drag(Manipulator::kDolly, 150, 199, 150, -5000);
    EXPECT_EQ(camera->distance(), 1.0);
    EXPECT_EQ(camera->orthoWidth(), 2.0);
    // Arrow steps stop there too.
    for (int32_t i = 0; i < 3; ++i) m->nudge(Manipulator::kUp, 1, 0, 0, 0, 0);
    EXPECT_EQ(camera->distance(), 1.0);
    EXPECT_EQ(camera->orthoWidth(), 2.0);
}

// The Up arrow moves a hand-held eye forward by 1 scene unit (10 with Shift); the target stays.
TEST_F(CameraToolsTest, HandheldDollyArrowsMoveTheEyeAlongItsView) {
    camera->setMode(CameraBase::kHandheld);
    camera->setEye(Vector3(10, 20, 200));
    camera->setTumbleLeftRight(30);
    const Vector3 forward = (-axis(2)).normalized();
    const Vector3 target = camera->target();
    m->setTool(Manipulator::kDolly);
    m->nudge(Manipulator::kUp, 0, 0, 0, 0, 0);
    expectNear(camera->eye(), Vector3(10, 20, 200) + forward);
    m->nudge(Manipulator::kUp, 1, 0, 0, 0, 0);
    expectNear(camera->eye(), Vector3(10, 20, 200) + forward.scaled(11));
    m->nudge(Manipulator::kDown, 0, 0, 0, 0, 0);
    expectNear(camera->eye(), Vector3(10, 20, 200) + forward.scaled(10));
    EXPECT_TRUE(camera->target() == target);
}

// A look-at tumble orbits the eye about the target at the same distance; Up turns about the camera's x axis and
// Left about its y axis, 5 degrees a step and 15 with Shift.
TEST_F(CameraToolsTest, LookAtTumbleKeepsTheDistanceAndTurnsAboutTheCameraAxes) {
    camera->setMode(CameraBase::kLookAt);
    camera->setEye(Vector3(50, 80, 150));
    camera->setTarget(Vector3(5, -5, 10));
    const double distance = Vector3::distance(camera->eye(), camera->target());
    drag(Manipulator::kTumble, 150, 100, 230, 20);
    EXPECT_NEAR(Vector3::distance(camera->eye(), camera->target()), distance, 1e-9);
    EXPECT_TRUE(camera->target() == Vector3(5, -5, 10));

    struct Case {
        int32_t direction, shift, row;
        double degrees;
    } cases[] = {{Manipulator::kUp, 0, 0, 5},
                 {Manipulator::kLeft, 0, 1, 5},
                 {Manipulator::kUp, 1, 0, 15},
                 {Manipulator::kLeft, 1, 1, 15}};
    for (const Case& c : cases) {
        const Vector3 turnAxis = axis(c.row).normalized();
        const Vector3 before = camera->eye() - camera->target();
        m->setTool(Manipulator::kTumble);
        m->nudge(c.direction, c.shift, 0, 0, 0, 0);
        const Vector3 after = camera->eye() - camera->target();
        EXPECT_NEAR(after.length(), before.length(), 1e-9);
        EXPECT_NEAR(after.dot(turnAxis), before.dot(turnAxis), 1e-9) << "turned about the camera axis";
        const double angle = std::acos(before.dot(after) / (before.length() * after.length())) * 180 / M_PI;
        EXPECT_NEAR(angle, c.degrees, 1e-5);
    }
    // Up raises the eye over the target as an upward drag does.
    const Vector3 up = axis(1);
    const Vector3 before = camera->eye();
    m->nudge(Manipulator::kUp, 0, 0, 0, 0, 0);
    const Vector3 pointer = camera->eye();
    m->setTool(Manipulator::kTumble);
    camera->setEye(before);
    drag(Manipulator::kTumble, 150, 100, 150, 95);
    EXPECT_GT((pointer - before).dot(up) * (camera->eye() - before).dot(up), 0);
}

TEST_F(CameraToolsTest, RollArrowsAddAndTakeFiveDegrees) {
    camera->setMode(CameraBase::kOrbit);
    camera->setRoll(10);
    m->setTool(Manipulator::kRoll);
    m->nudge(Manipulator::kRight, 0, 0, 0, 0, 0);
    EXPECT_DOUBLE_EQ(camera->roll(), 15);
    m->nudge(Manipulator::kLeft, 0, 0, 0, 0, 0);
    m->nudge(Manipulator::kLeft, 0, 0, 0, 0, 0);
    EXPECT_DOUBLE_EQ(camera->roll(), 5);
    // A drag over the view's full width rolls by 200 degrees.
    drag(Manipulator::kRoll, 0, 100, 299, 100);
    EXPECT_DOUBLE_EQ(camera->roll(), 205);
}

// Orbit track: a drag right over the full width moves the target left by the view's width at the target.
TEST_F(CameraToolsTest, OrbitTrackMovesTheTargetByTheViewWidthAtItsDistance) {
    camera->setMode(CameraBase::kOrbit);
    camera->setTarget(Vector3(0, 0, 0));
    const double width = camera->aperture() * camera->distance() / camera->lens();
    drag(Manipulator::kTrack, 0, 100, 299, 100);
    expectNear(camera->target(), Vector3(-width, 0, 0));
}

// The zoom click at the centre of a perspective view moves the eye halfway to the target; with Alt back by the whole
// distance. A click once the lens value is not below the distance still records its undo level.
TEST_F(CameraToolsTest, PerspectiveZoomClick) {
    camera->setMode(CameraBase::kOrbit);
    camera->setTarget(Vector3(0, 0, 0));
    camera->setDistance(200);
    const int32_t levels = undoLevels();
    click(Manipulator::kZoom, 149.5, 99.5);
    EXPECT_NEAR(camera->distance(), 100, 1e-9);
    expectNear(camera->target(), Vector3(0, 0, 0));
    expectNear(camera->eye(), Vector3(0, 0, 100));
    click(Manipulator::kZoom, 149.5, 99.5, 1);
    EXPECT_NEAR(camera->distance(), 200, 1e-9);
    expectNear(camera->target(), Vector3(0, 0, 0));
    EXPECT_EQ(undoLevels(), levels + 2);

    camera->setDistance(40);
    const CameraValues before(*camera);
    click(Manipulator::kZoom, 149.5, 99.5);
    EXPECT_EQ(CameraValues(*camera).changedFrom(before), 0) << "not closer than the lens value (50)";
    EXPECT_EQ(undoLevels(), levels + 3);
    EXPECT_EQ(m->activeTool(), -1);
}

// In an orthographic view the zoom click keeps 0.6 of the width and shifts the view 0.3 of the way toward the
// clicked point; with Alt the width grows by 1 / 0.6 and the view shifts the other way.
TEST_F(CameraToolsTest, OrthographicZoomClick) {
    camera->setMode(CameraBase::kLookAt);
    camera->setProjection(CameraBase::kOrthographic);
    camera->setEye(Vector3(0, 0, 200));
    camera->setTarget(Vector3(0, 0, 0));
    camera->setOrthoWidth(100);
    // The right edge's middle: 50 units right of the centre.
    click(Manipulator::kZoom, 299, 99.5);
    EXPECT_NEAR(camera->orthoWidth(), 60, 1e-9);
    expectNear(camera->eye(), Vector3(15, 0, 200));
    expectNear(camera->target(), Vector3(15, 0, 0));
    click(Manipulator::kZoom, 299, 99.5, 1);
    EXPECT_NEAR(camera->orthoWidth(), 100, 1e-9);
    expectNear(camera->eye(), Vector3(15 - 0.3 * 60 * 0.5, 0, 200));
    // The top edge: v is divided by the aspect (1.5).
    click(Manipulator::kZoom, 149.5, 0);
    expectNear(camera->eye(), Vector3(6, 0.3 * 100 * 0.5 / 1.5, 200));
}

// Each mode's pointer rates: a drag over the view's full width tumbles an orbit camera by 200 degrees and a hand-held
// one by 67; a look-at tumble turns the eye by 0.01 radians per degree of drag (200 degrees a width), about the
// target. Hand-held and look-at track and dolly move by the scene size at 0.52 and 0.67 (track) and 0.67 and 1
// (dolly): the same drag moves them in those ratios.
TEST_F(CameraToolsTest, PointerDragsMoveAtEachModesRate) {
    for (const auto& [mode, degrees] : {std::pair{CameraBase::kOrbit, 200.0}, std::pair{CameraBase::kHandheld, 67.0}}) {
        camera->setMode(mode);
        camera->setTumbleLeftRight(10);
        drag(Manipulator::kTumble, 0, 100, 299, 100);
        EXPECT_NEAR(camera->tumbleLeftRight(), 10 - degrees, 1e-9) << mode;
    }

    camera->setMode(CameraBase::kLookAt);
    camera->setEye(Vector3(0, 0, 200));
    camera->setTarget(Vector3(0, 0, 0));
    const Vector3 before = camera->eye() - camera->target();
    drag(Manipulator::kTumble, 0, 100, 0.25 * 299, 100);
    const Vector3 after = camera->eye() - camera->target();
    const double turned = std::acos(before.dot(after) / (before.length() * after.length()));
    EXPECT_NEAR(turned, 0.01 * 200 * 0.25, 1e-9);

    auto eyeTravel = [&](int32_t mode, int32_t tool, double x1, double y1) {
        camera->setMode(mode);
        camera->setEye(Vector3(10, 20, 200));
        camera->setTarget(Vector3(0, 0, 0));
        const Vector3 start = camera->eye();
        drag(tool, 150, 100, x1, y1);
        return (camera->eye() - start).length();
    };
    const double trackHandheld = eyeTravel(CameraBase::kHandheld, Manipulator::kTrack, 220, 100);
    const double trackLookAt = eyeTravel(CameraBase::kLookAt, Manipulator::kTrack, 220, 100);
    ASSERT_GT(trackLookAt, 0);
    EXPECT_NEAR(trackHandheld / trackLookAt, 0.52 / 0.67, 1e-9);
    const double dollyHandheld = eyeTravel(CameraBase::kHandheld, Manipulator::kDolly, 150, 40);
    const double dollyLookAt = eyeTravel(CameraBase::kLookAt, Manipulator::kDolly, 150, 40);
    ASSERT_GT(dollyLookAt, 0);
    EXPECT_NEAR(dollyHandheld / dollyLookAt, 0.67 / 1.0, 1e-9);
}

// A scene without objects or lights has no size; a hand-held camera then tracks at the rate of its distance
// instead of the width of an empty box.
TEST(CameraTools, AnEmptySceneTracksAtTheCameraDistance) {
    test::ViewerScene v;
    v.camera->setMode(CameraBase::kHandheld);
    v.camera->setEye(Vector3(0, 0, 200));
    v.camera->setDistance(100);
    Manipulator m(v.camera, test::ViewerScene::view());
    m.setTool(Manipulator::kTrack);
    m.mouseDown(0, 100, 0, 0, 0, 0, 0);
    m.drag(299, 100, 0, 0, 0, 0, 0, 0);
    m.mouseUp(0, nullptr);
    expectNear(v.camera->eye(), Vector3(-0.52 * 100, 0, 200));
}

} // namespace
} // namespace qx
