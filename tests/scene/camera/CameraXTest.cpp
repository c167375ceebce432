#include "scene/camera/CameraX.h"

#include "scene/doc/SceneX.h"
#include "scene/io/Serializable.h"
#include "scene/member/MemberClassTable.h"
#include "tests/scene/doc/TestMembers.h"
#include "tests/scene/doc/TextStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace qx {
namespace {

using test::TestObject;
using test::TextStream;

std::string written(Serializable& object) {
    TextStream s;
    EXPECT_EQ(object.writeObject(s), 0);
    return s.text();
}

// Runs the lines of a block (what follows its begin line) on the object; the command loop's result, and the
// stream's reader message into message when one is given.
int32_t readInto(Serializable& object, const std::string& text, std::string* message = nullptr) {
    TextStream in(text);
    const int32_t r = in.runCommandLoop(object);
    if (message != nullptr) *message = in.readerMessage();
    return r;
}

void expectNear(const Vector3& got, const Vector3& want, double tolerance = 1e-9) {
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
}

const char* const kDefaultCamera = "begin CameraX\n\n"
                                   " name \"cam\"\n\n"
                                   " enabled 1\n\n"
                                   " translate 0.000000 0.000000 100.000000\n\n"
                                   " rotate 0.000000 0.000000 0.000000\n\n"
                                   " scale 1.000000 1.000000 1.000000\n\n"
                                   " origin 0.000000 0.000000 0.000000\n\n"
                                   " parent \"root\"\n\n"
                                   " mode ORBIT\n\n"
                                   " lens-type 3\n\n"
                                   " projection PERSPECTIVE\n\n"
                                   " aspect 1.000000\n\n"
                                   " lens 50.000000\n\n"
                                   " aperture 35.000000\n\n"
                                   " clip 1.000000 10000.000000\n\n"
                                   " eye 0.000000 0.000000 100.000000\n\n"
                                   " target 0.000000 0.000000 0.000000\n\n"
                                   " distance 100.000000\n\n"
                                   " tumble-left-right 0.000000\n\n"
                                   " tumble-up-down 0.000000\n\n"
                                   " roll 0.000000\n\n"
                                   " ortho-width 400.000000\n\n"
                                   " under-scan 0.000000\n\n"
                                   " scale-vertically 0\n\n"
                                   "end CameraX\n\n";

TEST(CameraX, DefaultText) {
    SceneX scene;
    CameraX cam(&scene, "cam");
    EXPECT_EQ(written(cam), kDefaultCamera);
    EXPECT_STREQ(cam.transform().order(), "trs");
    EXPECT_STREQ(cam.transform().rotationOrder(), "zyx");
}

TEST(CameraX, WriteReadWrite) {
    SceneX scene;
    CameraX cam(&scene, "cam");
    cam.setMode(CameraX::kLookAt);
    cam.setProjection(CameraX::kOrthographic);
    cam.setLensType("#35");
    cam.setAspect(1.5);
    cam.setLens(35);
    cam.setAperture(36);
    cam.setClip(0.5, 2500);
    cam.setEye(Vector3(10, 20, 30));
    cam.setTarget(Vector3(-1, 2, -3));
    cam.setDistance(42.25);
    cam.setTumbleLeftRight(-30);
    cam.setTumbleUpDown(15);
    cam.setRoll(5);
    cam.setOrthoWidth(123.5);
    cam.setUnderScan(0.1);
    cam.setScaleVertically(true);
    const std::string first = written(cam);
    // A bare "#35" would read as a comment.
    EXPECT_NE(first.find("\n lens-type \"#35\"\n"), std::string::npos);

    CameraX back(&scene, "other");
    std::string why;
    ASSERT_EQ(readInto(back, first.substr(first.find('\n') + 1), &why), 0) << why;
    EXPECT_EQ(written(back), first);
    EXPECT_STREQ(back.lensType(), "#35");
    EXPECT_EQ(back.mode(), CameraX::kLookAt);
    EXPECT_TRUE(back.scaleVertically());
}

TEST(CameraX, KeywordValues) {
    struct Case {
        const char* line;
        int32_t result;
        int32_t mode, projection;
        double lens;
    } cases[] = {
        {"mode TRANSFORM", 0, CameraX::kTransform, 0, 50},
        {"mode HANDHELD", 0, CameraX::kHandheld, 0, 50},
        {"mode LOOKAT", 0, CameraX::kLookAt, 0, 50},
        {"mode orbit", -1, CameraX::kOrbit, 0, 50}, // words are matched with case
        {"projection ORTHOGRAPHIC", 0, CameraX::kOrbit, 1, 50},
        {"projection Perspective", -1, CameraX::kOrbit, 0, 50},
        {"lens 0", 0, CameraX::kOrbit, 0, 50}, // refused, and reading goes on
        {"lens -3", 0, CameraX::kOrbit, 0, 50},
        {"lens 85", 0, CameraX::kOrbit, 0, 85},
        {"lens x", 0, CameraX::kOrbit, 0, 50}, // an unreadable number keeps the old value
    };
    for (const Case& c : cases) {
        SceneX scene;
        CameraX cam(&scene, "cam");
        EXPECT_EQ(readInto(cam, std::string(c.line) + "\nend CameraX\n"), c.result) << c.line;
        EXPECT_EQ(cam.mode(), c.mode) << c.line;
        EXPECT_EQ(cam.projection(), c.projection) << c.line;
        EXPECT_EQ(cam.lens(), c.lens) << c.line;
    }
}

TEST(CameraX, LensTypeLabelIsBounded) {
    SceneX scene;
    CameraX cam(&scene, "cam");
    ASSERT_EQ(readInto(cam, "lens-type 123456789012345678901234567890\nend CameraX\n"), 0);
    EXPECT_STREQ(cam.lensType(), "1234567");
    char small[4];
    cam.lensType(small, sizeof small);
    EXPECT_STREQ(small, "123");
}

TEST(CameraX, SettersRefuseNonPositiveLensApertureAndFieldOfView) {
    SceneX scene;
    CameraX cam(&scene, "cam");
    EXPECT_EQ(cam.setLens(0), -1);
    EXPECT_EQ(cam.setAperture(-1), -1);
    EXPECT_EQ(cam.setFieldOfView(0), -1);
    EXPECT_EQ(cam.lens(), 50);
    EXPECT_EQ(cam.aperture(), 35);
    EXPECT_NEAR(cam.fieldOfView(), 38.58, 0.005);
    EXPECT_EQ(cam.setFieldOfView(90), 0);
    EXPECT_NEAR(cam.lens(), 17.5, 1e-5);
    cam.setMode(7);
    cam.setProjection(2);
    EXPECT_EQ(cam.mode(), CameraX::kOrbit);
    EXPECT_EQ(cam.projection(), CameraX::kPerspective);
}

TEST(CameraX, CopiesKeepTheLensTypeAndAssignmentDoesNot) {
    SceneX scene;
    CameraX src(&scene, "src");
    src.setLensType("9");
    src.setLens(24);
    src.setMode(CameraX::kHandheld);
    CameraX named(&scene, "named", src);
    CameraX moded(&scene, src, CopyMode::kCopyAnew);
    EXPECT_STREQ(named.lensType(), "9");
    EXPECT_STREQ(moded.lensType(), "9");
    EXPECT_STREQ(moded.name(), "src.1");
    EXPECT_EQ(named.lens(), 24);
    EXPECT_EQ(moded.mode(), CameraX::kHandheld);

    CameraX assigned(&scene, "assigned");
    assigned = src;
    EXPECT_STREQ(assigned.lensType(), "3");
    EXPECT_EQ(assigned.lens(), 24);
    EXPECT_EQ(assigned.mode(), CameraX::kHandheld);
    EXPECT_STREQ(assigned.name(), "assigned");
}

TEST(CameraX, LocalMatrixByMode) {
    SceneX scene;
    CameraX cam(&scene, "cam");
    // A default orbit camera sits at (0, 0, 100) and looks back at the origin along -z.
    Matrix4 w = cam.worldMatrix();
    expectNear(w.translation(), Vector3(0, 0, 100));
    expectNear(w.row(2), Vector3(0, 0, 1));

    cam.setTumbleLeftRight(90); // a quarter turn about the vertical axis brings the eye onto the x axis
    expectNear(cam.worldMatrix().translation(), Vector3(100, 0, 0), 1e-4);

    cam.setMode(CameraX::kLookAt);
    cam.setEye(Vector3(5, 5, 5));
    cam.setTarget(Vector3(5, 5, 5)); // eye on the target: no rotation
    w = cam.worldMatrix();
    expectNear(w.row(0), Vector3(1, 0, 0));
    expectNear(w.row(1), Vector3(0, 1, 0));
    expectNear(w.row(2), Vector3(0, 0, 1));
    expectNear(w.translation(), Vector3(5, 5, 5));

    cam.setEye(Vector3(0, 10, 0));
    cam.setTarget(Vector3(0, 0, 0)); // straight down
    w = cam.worldMatrix();
    expectNear(w.row(0), Vector3(1, 0, 0));
    expectNear(w.row(2), Vector3(0, 1, 0));
    expectNear(w.row(1), Vector3(0, 0, -1));

    cam.setMode(CameraX::kHandheld);
    cam.setEye(Vector3(1, 2, 3));
    expectNear(cam.worldMatrix().translation(), Vector3(1, 2, 3));

    cam.setMode(CameraX::kTransform); // the node's own transform places it
    cam.transform().setMatrix(Matrix4::translationMatrix(7, 8, 9));
    expectNear(cam.worldMatrix().translation(), Vector3(7, 8, 9));
}

TEST(CameraX, FrameRectUsesTheUnderScan) {
    SceneX scene;
    CameraX cam(&scene, "cam");
    EXPECT_EQ(cam.frameRect({0, 400, 0, 200}, 1.0), (ViewRect{100, 299, 0, 200}));
    cam.setUnderScan(0.1);
    EXPECT_EQ(cam.frameRect({0, 400, 0, 200}, 1.0), (ViewRect{120, 279, 10, 190}));
}

TEST(CameraX, PickRays) {
    SceneX scene;
    CameraX cam(&scene, "cam");
    cam.setClip(2, 500);
    PickRay ray = cam.pickRay(0.5, 0.5);
    expectNear(ray.nearPoint, Vector3(0, 0, -2));
    expectNear(ray.farPoint, Vector3(0, 0, -500));
    ray = cam.pickRay(1, 0); // the right edge: half the aperture over the lens, times the depth
    expectNear(ray.nearPoint, Vector3(0.7, -0.7, -2));
    ray = cam.worldPickRay(0.5, 0.5);
    expectNear(ray.nearPoint, Vector3(0, 0, 98));
    expectNear(ray.farPoint, Vector3(0, 0, -400));

    cam.setProjection(CameraX::kOrthographic);
    cam.setAspect(2);
    ray = cam.pickRay(0, 1);
    expectNear(ray.nearPoint, Vector3(-200, 100, -2));
    expectNear(ray.farPoint, Vector3(-200, 100, -500));
    double l, r, b, t;
    cam.orthoExtents(l, r, b, t);
    EXPECT_EQ(l, -200);
    EXPECT_EQ(r, 200);
    EXPECT_EQ(b, -100);
    EXPECT_EQ(t, 100);
}

TEST(CameraX, ProjectionMatrices) {
    SceneX scene;
    CameraX cam(&scene, "cam");
    cam.setClip(1, 101);
    Matrix4 p = cam.aspectProjection(2);
    // h = 35 / 100; the window is [-h, h] x [-h/2, h/2] on the near plane.
    EXPECT_NEAR(p.m[0][0], 1 / 0.35, 1e-12);
    EXPECT_NEAR(p.m[1][1], 2 / 0.35, 1e-12);
    EXPECT_EQ(p.m[2][2], -1);
    EXPECT_EQ(p.m[2][3], -1);
    EXPECT_EQ(p.m[3][3], 0);
    EXPECT_NEAR(p.m[3][2], -2.02, 1e-12);
    EXPECT_EQ(p.m[2][0], 0);

    cam.setUnderScan(1); // the frame projections see twice as wide
    EXPECT_NEAR(cam.frameProjection(1).m[0][0], 0.5 / 0.35, 1e-12);
    EXPECT_NEAR(cam.aspectProjection(1).m[0][0], 1 / 0.35, 1e-12);
    Matrix4 shifted = cam.viewportProjection(1, 1, 0.25, 0);
    EXPECT_NEAR(shifted.m[2][0], 0.5, 1e-12); // the window moved by a quarter of its width

    cam.setUnderScan(0);
    cam.setProjection(CameraX::kOrthographic);
    cam.setAspect(2);
    Matrix4 o = cam.viewportProjection(1, 1, 0, 0); // a viewport narrower than the frame: the height fills it
    EXPECT_NEAR(o.m[1][1], 2 / 200.0, 1e-12);
    EXPECT_NEAR(o.m[0][0], 2 / 200.0, 1e-12);
    EXPECT_NEAR(o.m[2][2], -2 / 100.0, 1e-12);
    EXPECT_NEAR(o.m[3][2], -102 / 100.0, 1e-12);
    EXPECT_EQ(o.m[3][3], 1);
    Matrix4 wide = cam.viewportProjection(1, 4, 0, 0); // wider: the width fills it
    EXPECT_NEAR(wide.m[0][0], 2 / 400.0, 1e-12);
    EXPECT_NEAR(wide.m[1][1], 2 / 100.0, 1e-12);
}

TEST(CameraX, FitOrbitCameraToObjects) {
    resetMemberClasses();
    SceneX scene;
    TestObject* obj = new TestObject(&scene, "obj");
    obj->transform().setTranslate(Vector3(10, 20, 30));
    obj->box = Box3(Vector3(-5, -5, -5), Vector3(5, 5, 5));
    TestObject* off = new TestObject(&scene, "off");
    off->transform().setTranslate(Vector3(1000, 0, 0));
    off->setFlags(true, TransformNode::kFlagDisabled);

    CameraX tight(&scene, "tight");
    tight.fitAll(0.0);
    expectNear(tight.target(), Vector3(10, 20, 30)); // the disabled object plays no part
    // In camera space the box centre is 100 ahead; the corners nearest the camera (5 off the axis, 95 ahead) must
    // come inside the field of view, so the camera moves by 5 k + 5 - 100.
    const double k = 2 * 50 / 35.0;
    EXPECT_NEAR(tight.distance(), 100 + (5 * k + 5 - 100), 1e-9);
    EXPECT_NEAR(tight.orthoWidth(), 10, 1e-9);

    CameraX loose(&scene, "loose");
    loose.fitAll(0.1);
    EXPECT_GT(loose.distance(), tight.distance());
    EXPECT_GT(loose.orthoWidth(), tight.orthoWidth());

    CameraX untouched(&scene, "untouched");
    untouched.fitSelected(0.1); // nothing selected
    untouched.fitFirstSelected(0.1);
    EXPECT_EQ(untouched.distance(), 100);
    scene.select(obj);
    untouched.fitFirstSelected(0.0);
    EXPECT_NEAR(untouched.distance(), tight.distance(), 1e-9);
}

// An object without geometry (an empty text, a mesh file with no vertices) has an empty box, whose corners are the
// +-1e20 markers of an empty range: taken as points they would send the camera 1e20 away. Such an object has nothing
// to show, so fitting looks only at the others, and a list of nothing but such objects leaves the camera as it is.
TEST(CameraX, FitLeavesOutObjectsWithoutGeometry) {
    resetMemberClasses();
    SceneX scene;
    TestObject* solid = new TestObject(&scene, "solid");
    solid->transform().setTranslate(Vector3(10, 20, 30));
    solid->box = Box3(Vector3(-5, -5, -5), Vector3(5, 5, 5));
    TestObject* empty = new TestObject(&scene, "empty");
    empty->box = Box3();

    CameraX alone(&scene, "alone");
    scene.select(empty);
    alone.fitSelected(0.1);
    expectNear(alone.target(), Vector3(0, 0, 0));
    EXPECT_EQ(alone.distance(), 100);
    EXPECT_EQ(alone.orthoWidth(), 400);

    CameraX all(&scene, "all");
    all.fitAll(0.0);
    expectNear(all.target(), Vector3(10, 20, 30));
    const double k = 2 * 50 / 35.0; // as for the solid object on its own
    EXPECT_NEAR(all.distance(), 100 + (5 * k + 5 - 100), 1e-9);
    EXPECT_NEAR(all.orthoWidth(), 10, 1e-9);
}

TEST(CameraX, FitSelectedListsAGroupsChildren) {
    resetMemberClasses();
    SceneX scene;
    Group* g = new Group(&scene, "|QUEND_GROUP1");
    TestObject* a = new TestObject(&scene, "a");
    TestObject* b = new TestObject(&scene, "b");
    a->transform().setTranslate(Vector3(-10, 0, 0));
    b->transform().setTranslate(Vector3(30, 0, 0));
    EXPECT_EQ(a->setParentByName("|QUEND_GROUP1"), 0);
    EXPECT_EQ(b->setParentByName("|QUEND_GROUP1"), 0);
    CameraX cam(&scene, "cam");
    cam.setMode(CameraX::kLookAt);
    scene.select(g);
    cam.fitSelected(0.0);
    expectNear(cam.target(), Vector3(10, 0, 0));
    // The eye looks at the target along the axis it had.
    const Vector3 axis = (cam.eye() - cam.target()).normalized();
    expectNear(axis, Vector3(0, 0, 1));
}

} // namespace
} // namespace qx
