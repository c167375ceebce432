// The manipulator's object tools in a 300 x 200 view through "dflt_cam" at (0, 0, 200), lens 50 on 35 mm: at a depth
// d the view is 0.7 d wide and 0.7 d / 1.5 high.
#include "setup/viewer/Manipulator.h"

#include "scene/core/Diagnostics.h"
#include "scene/doc/UndoHistory.h"
#include "tests/setup/kit/SceneFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qx {
namespace {

// This bounds rounding only: the expected positions follow from the view's geometry, so a real
// error would be far larger.
constexpr double kTol = 1e-9;

// The components are compared one by one with non-fatal checks, so a failure reports the axes that
// differ and the test goes on.
void expectNear(const Vector3& a, const Vector3& b, double tol, const char* what) {
    EXPECT_NEAR(a.x, b.x, tol) << what;
    EXPECT_NEAR(a.y, b.y, tol) << what;
    EXPECT_NEAR(a.z, b.z, tol) << what;
}

// The twelve entries besides the translation are compared as well, so a stray turn or scale shows
// up too. A tolerance of 0 demands entries that are exactly equal.
void expectSame(const Matrix4& a, const Matrix4& b, double tol, const char* what) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(a.m[r][c], b.m[r][c], tol) << what << " [" << r << "][" << c << "]";
}

// The camera stands at z = 200, so the front cube's centre is at depth 150 and the back cube's at
// depth 250. Googletest builds a new fixture for each test, so moved cubes, selections and tool
// settings don't carry over from one test to the next.
class ObjectToolsTest : public testing::Test {
protected:
    ObjectToolsTest() {
        back = v.addCube("back", {0, 0, -50}, 20);
        front = v.addCube("front", {0, 0, 50}, 20);
        m = std::make_unique<Manipulator>(v.camera, test::ViewerScene::view());
        m->setMode(Manipulator::kObjectMode);
    }

    // Plays one whole drag on whatever is selected, so the selection must be made first. Mouse
    // rows run downward: going from y = 199 to y = 0 is a drag up. The halfway move makes the tool
    // handle two moves, yet the tests expect the result of the total offset, so the first half
    // must not count twice. The alt value fills two neighbouring arguments.
    void gesture(int32_t tool, double x0, double y0, double x1, double y1, int32_t shift = 0, int32_t ctrl = 0,
                 int32_t alt = 0) {
        m->setTool(tool);
        m->mouseDown(x0, y0, shift, ctrl, alt, alt, 0);
        m->drag((x0 + x1) / 2, (y0 + y1) / 2, shift, ctrl, alt, alt, 0, 0);
        m->drag(x1, y1, shift, ctrl, alt, alt, 0, 0);
        m->mouseUp(0, nullptr);
    }
    // Replaces the selection and keeps the order of the list. The order matters: the first member
    // sets the object axes and, in the scale tool, can decide the kind of scaling.
    void select(std::initializer_list<SceneMember*> members) {
        v.scene->clearSelection();
        for (SceneMember* member : members) v.scene->addToSelection(member);
    }

    // Declared before the manipulator and so destroyed after it: the manipulator is built on this
    // scene's camera.
    test::ViewerScene v;
    ObjectP* back = nullptr;
    ObjectP* front = nullptr;
    std::unique_ptr<Manipulator> m;
};

// The mouse covers the 199 pixels between the first and the last row, which counts as the full
// view height.
TEST_F(ObjectToolsTest, TrackUpTheFullHeightMovesByTheViewHeightAtTheBoxCentre) {
    select({front});
    gesture(Manipulator::kTrack, 150, 199, 150, 0);
    // The box centre is 150 from the camera: the view is 0.7 * 150 / 1.5 = 70 high there.
    expectNear(front->transform().translate(), Vector3(0, 70, 50), kTol, "front");

    // Both cubes: the box centre is at depth 200, the view 93.33 high; the back cube moves with the front one.
    select({front, back});
    // The front cube starts this drag at y = 70, where the first one left it. The joint box
    // reaches from z = -60 to z = 60, so its centre is at z = 0, and the front cube ends at 70 +
    // 93.33 = 163.33.
    gesture(Manipulator::kTrack, 150, 199, 150, 0);
    expectNear(front->transform().translate(), Vector3(0, 70 + 0.7 * 200 / 1.5, 50), kTol, "front, together");
    expectNear(back->transform().translate(), Vector3(0, 0.7 * 200 / 1.5, -50), kTol, "back, together");
}

TEST_F(ObjectToolsTest, DollyIgnoresSidewaysMotionAndNeverSlowsBelowDepthFifty) {
    ObjectP* near = v.addCube("near", {0, 0, 190}, 2);
    select({near});
    // The row stays at 100, so the dolly gets no vertical offset, and the position is compared
    // exactly.
    gesture(Manipulator::kDolly, 20, 100, 280, 100);
    EXPECT_EQ(near->transform().translate(), Vector3(0, 0, 190));
    // Depth 10 counts as 50: a full-height drag up moves 2 * 0.35 * 50 = 35 away from the camera.
    gesture(Manipulator::kDolly, 150, 199, 150, 0);
    // The cube started at z = 190, and 190 - 35 = 155. With its true depth of 10 the drag would
    // have moved it only 2 * 0.35 * 10 = 7.
    expectNear(near->transform().translate(), Vector3(0, 0, 155), kTol, "near");
    // Ctrl turns the track tool into the dolly.
    select({back});
    gesture(Manipulator::kTrack, 150, 100, 150, 0, 0, 1);
    // The back cube at z = -50 is 250 from the camera, so k = 87.5. The drag covers 100 of 199
    // pixels, which gives 87.5 * 200 / 199 = 87.94 and a final z of about -137.94.
    const double depth = 250, k = 0.35 * depth;
    expectNear(back->transform().translate(), Vector3(0, 0, -50 - k * 2 * 100 / 199.0), kTol, "back");
}

TEST_F(ObjectToolsTest, ComingBackToThePressPointRestoresEveryMember) {
    LightX* light = v.addLight("light", LightX::kSpot);
    light->transform().setTranslate(Vector3(30, 40, 60));
    light->transform().setRotate(Vector3(10, 20, 30));
    // A turn together with an uneven scale makes this the hard case: the matrix has to come back
    // whole, not just its position.
    back->transform().setRotate(Vector3(5, 15, 25));
    back->transform().setScale(Vector3(1, 2, 3));
    for (int32_t tool :
         {Manipulator::kTrack, Manipulator::kDolly, Manipulator::kTumble, Manipulator::kRoll, Manipulator::kScale}) {
        select({front, back, light});
        // Taken afresh for each tool, because the members are not reset between tools and may
        // carry rounding from the one before.
        const Matrix4 before[3] = {front->worldMatrix(), back->worldMatrix(), light->worldMatrix()};
        m->setTool(tool);
        m->mouseDown(150, 100, 0, 0, 0, 0, 0);
        m->drag(230, 20, 0, 0, 0, 0, 0, 0);
        // The two distances are added because a track or dolly changes only the position, while a
        // turn or scale about a cube's own pivot could change only the 3x3 part. Without this
        // check a tool that did nothing would pass the test.
        EXPECT_GT(Matrix4::distance3x3(front->worldMatrix(), before[0]) +
                      (front->worldMatrix().translation() - before[0].translation()).length(),
                  1e-3)
            << "tool " << tool << " changes something";
        // The offset from the press point is zero again, so the result has to follow from the
        // state at the press. A tool that piled up rounding or clamped steps along the way would
        // not return to it.
        m->drag(150, 100, 0, 0, 0, 0, 0, 0);
        m->mouseUp(0, nullptr);
        const std::string what = "tool " + std::to_string(tool);
        expectSame(front->worldMatrix(), before[0], 1e-9, what.c_str());
        expectSame(back->worldMatrix(), before[1], 1e-9, what.c_str());
        expectSame(light->worldMatrix(), before[2], 1e-9, what.c_str());
    }
}

TEST_F(ObjectToolsTest, ScaleKinds) {
    Group* set = test::putInSet(*v.scene, *back, 1);
    struct Case {
        const char* what;
        bool groupFirst;
        int32_t shift, ctrl;
        // The kind that the manipulator must report, which also picks the formula for the expected
        // scale below.
        int32_t kind;
    } cases[] = {
        {"free", false, 0, 0, Manipulator::kFreeScale},
        {"free, Shift snaps", false, 1, 0, Manipulator::kFreeScale},
        {"Ctrl: depth", false, 0, 1, Manipulator::kDepthScale},
        {"Ctrl+Shift: uniform", false, 1, 1, Manipulator::kUniformScale},
        {"group first: depth", true, 0, 0, Manipulator::kDepthScale},
        {"group first with Ctrl+Shift: still depth", true, 1, 1, Manipulator::kDepthScale},
    };
    for (const Case& c : cases) {
        // The cast gives both branches of the conditional one common pointer type.
        TransformNode* node = c.groupFirst ? static_cast<TransformNode*>(set) : front;
        node->transform().reset();
        // The reset also cleared the position, so the front cube is put back at z = 50; the group
        // stays at the origin.
        if (!c.groupFirst) node->transform().setTranslate(Vector3(0, 0, 50));
        select({node});
        m->setTool(Manipulator::kScale);
        m->mouseDown(150, 100, c.shift, c.ctrl, 0, 0, 0);
        m->drag(200, 60, c.shift, c.ctrl, 0, 0, 0, 0);
        m->mouseUp(0, nullptr);
        EXPECT_EQ(m->scaleKind(), c.kind) << c.what;
        // The offset is read back from the manipulator instead of being taken as (50, -40), since
        // Shift changes the points it works with. This relies on both points outliving the mouse
        // release.
        const Point2 d = m->currentPoint() - m->pressPoint();
        // A full view width or height counts as 200, and the minus sign makes upward positive. An
        // offset of (50, -40) gives ax = 33.4 and ay = 40.2, so a free scale is exp(0.334) = 1.40
        // across and exp(0.402) = 1.49 up.
        const double ax = 200 * d.x / 299, ay = 200 * d.y / -199.0;
        Vector3 expected(1, 1, 1);
        if (c.kind == Manipulator::kFreeScale) expected = Vector3(std::exp(0.01 * ax), std::exp(0.01 * ay), 1);
        if (c.kind == Manipulator::kDepthScale) expected = Vector3(1, 1, std::exp(0.01 * ay));
        if (c.kind == Manipulator::kUniformScale) expected.setAll(std::exp(0.01 * ax));
        expectNear(node->transform().scale(), expected, 1e-9, c.what);
        // Scaling a single cube works about its own pivot, so its position must not change.
        if (!c.groupFirst) expectNear(node->transform().translate(), Vector3(0, 0, 50), 1e-9, c.what);
    }
    // A full-width drag scales by e^2.
    front->transform().reset();
    select({front});
    // Ctrl alone scales depth by the vertical offset, which is zero here, so this drag leaves the
    // x scale at 1 for the next one.
    gesture(Manipulator::kScale, 0, 100, 299, 100, 0, 1 /* Ctrl */, 0);
    gesture(Manipulator::kScale, 0, 100, 299, 100, 1, 1, 0);
    // The stretched offset gives exp(3.005), about 20.2, in place of e^2, about 7.39.
    EXPECT_NEAR(front->transform().scale().x, std::exp(2.0 * 299 / 199), 1e-9)
        << "with Shift the horizontal offset is stretched by the view's aspect";
}

TEST_F(ObjectToolsTest, ASingleLightRollsButDoesNotTumble) {
    LightX* light = v.addLight("light", LightX::kDirectional);
    light->transform().setTranslate(Vector3(10, 20, 30));
    select({light});
    const Matrix4 start = light->worldMatrix();
    gesture(Manipulator::kTumble, 150, 100, 250, 30);
    // Zero tolerance: the tumble must not even rewrite the matrix with rounded values.
    expectSame(light->worldMatrix(), start, 0, "tumble leaves one light alone");
    gesture(Manipulator::kRoll, 150, 100, 250, 100);
    EXPECT_GT(Matrix4::distance3x3(light->worldMatrix(), start), 0.1) << "roll turns it";
    expectNear(light->worldMatrix().translation(), Vector3(10, 20, 30), 1e-9, "about its own pivot");
}

TEST_F(ObjectToolsTest, TurnsAboutTheMeanPivotOfTheObjects) {
    LightX* light = v.addLight("light", LightX::kPoint);
    light->transform().setTranslate(Vector3(100, 100, 100));
    front->transform().setTranslate(Vector3(20, 0, 50));
    select({front, back, light});
    gesture(Manipulator::kTumble, 150, 100, 220, 60);
    // The cubes' pivots (20, 0, 50) and (0, 0, -50) average to (10, 0, 0). Counting the light
    // would give (40, 33.3, 33.3).
    expectNear(m->centre(), Vector3(10, 0, 0), kTol, "mean of the two cubes; the light does not count");
    // The turn keeps the centre between the cubes in place.
    const Vector3 mid = (front->worldMatrix().translation() + back->worldMatrix().translation()).scaled(0.5);
    expectNear(mid, Vector3(10, 0, 0), 1e-9, "midpoint of the cubes");

    // A single member turns about its own pivot.
    select({front});
    gesture(Manipulator::kTumble, 150, 100, 220, 60);
    // Compared with the cube's present position, since the joint turn before has already moved it
    // from (20, 0, 50). Its own pivot stays put in this second turn, so reading it afterwards is
    // fine.
    expectNear(m->centre(), front->worldMatrix().translation(), 1e-9, "own pivot");
}

// Pointer turns run at 0.015 radians per degree of drag, 3 radians a view width or height: a quarter turns an object
// by 0.75 radians, about the world's vertical (horizontal tumble), the camera's x axis (vertical tumble) or its z axis
// (roll). The row of the turned axis keeps its place and the other two turn by the angle.
TEST_F(ObjectToolsTest, PointerTurnsRunAtThreeRadiansAView) {
    struct Case {
        const char* what;
        int32_t tool;
        // Where the drag ends; it starts at (150, 100). A quarter of the width is 74.75 pixels and
        // a quarter of the height 49.75.
        double x1, y1;
        int32_t row; // a row of the world matrix that the turn moves by its angle
    } cases[] = {
        {"tumble across", Manipulator::kTumble, 150 + 0.25 * 299, 100, 0},
        {"tumble up", Manipulator::kTumble, 150, 100 - 0.25 * 199, 1},
        {"roll across", Manipulator::kRoll, 150 + 0.25 * 299, 100, 0},
    };
    for (const Case& c : cases) {
        front->transform().reset();
        front->transform().setTranslate(Vector3(0, 0, 50));
        select({front});
        gesture(c.tool, 150, 100, c.x1, c.y1);
        const Vector3 row = front->worldMatrix().row(c.row);
        // After the reset the matrix rows lie along the world axes, so this is where the row
        // pointed before the turn.
        const Vector3 axis(c.row == 0 ? 1 : 0, c.row == 1 ? 1 : 0, 0);
        // Dividing by the length leaves the pure cosine, cos 0.75 = 0.732 here. The arc cosine
        // gives the size of the turn but not its direction.
        EXPECT_NEAR(std::acos(row.dot(axis) / row.length()), 0.75, 1e-9) << c.what;
        expectNear(front->worldMatrix().translation(), Vector3(0, 0, 50), 1e-9, "about its own pivot");
    }
}

TEST_F(ObjectToolsTest, LongTurnsReadTheirAnglesBackAtCheckpoints) {
    struct Case {
        const char* what;
        double dx;
        bool stale; // the Transform still waits to derive its angles from the matrix
    } cases[] = {
        {"a small turn keeps the matrix", 10, true},
        {"a turn of 3 radians passes a checkpoint", 299, false},
    };
    for (const Case& c : cases) {
        front->transform().reset();
        select({front});
        // The press is at x = 0, so dx is both the end point and the offset. At 3 radians a width,
        // 10 pixels turn the cube by about 0.1 radians and 299 pixels by the full 3.
        gesture(Manipulator::kTumble, 0, 100, c.dx, 100);
        EXPECT_EQ(front->transform().componentsStale(), c.stale) << c.what;
    }
}

TEST_F(ObjectToolsTest, SeveralMembersWithoutObjectsTurnAboutTheMeanOfTheirPivots) {
    LightX* a = v.addLight("a", LightX::kPoint);
    LightX* b = v.addLight("b", LightX::kPoint);
    a->transform().setTranslate(Vector3(10, 0, 0));
    b->transform().setTranslate(Vector3(30, 0, 0));
    // The lights are not put back between tools. Each tool must keep their midpoint at (20, 0, 0),
    // so the next one starts from the same centre.
    for (int32_t tool : {Manipulator::kTumble, Manipulator::kRoll, Manipulator::kScale}) {
        select({a, b});
        gesture(tool, 150, 100, 200, 60);
        expectNear(m->centre(), Vector3(20, 0, 0), 1e-9, "no objects: the members' own pivots");
        const Vector3 pa = a->worldMatrix().translation(), pb = b->worldMatrix().translation();
        EXPECT_TRUE(std::isfinite(pa.x) && std::isfinite(pa.y) && std::isfinite(pa.z)) << tool;
        expectNear((pa + pb).scaled(0.5), Vector3(20, 0, 0), 1e-9, "the centre stays");
    }
}

TEST_F(ObjectToolsTest, ObjectAxesComeFromTheFirstMember) {
    front->transform().setRotate(Vector3(0, 0, 90)); // its x axis is the world's y
    const Vector3 frontStart = front->transform().translate(), backStart = back->transform().translate();
    // Object axes are switched on in two ways: the first pass uses the mode without Alt, the
    // second uses Alt with the mode off. Both must give the same kind of motion.
    for (int32_t viaAlt = 0; viaAlt < 2; ++viaAlt) {
        front->transform().setTranslate(frontStart);
        back->transform().setTranslate(backStart);
        m->setObjectAxisMode(viaAlt ? 0 : 1);
        select({front, back});
        gesture(Manipulator::kTrack, 150, 100, 250, 100, 0, 0, viaAlt);
        const Vector3 df = front->transform().translate() - frontStart;
        const Vector3 db = back->transform().translate() - backStart;
        EXPECT_NEAR(df.x, 0, 1e-5) << viaAlt << ": 90 degrees with the system's pi is not exactly a quarter turn";
        EXPECT_GT(df.y, 10) << viaAlt;
        EXPECT_NEAR(df.z, 0, 1e-9) << viaAlt;
        // The back cube is not rotated, so its own x axis would have taken it along the world's x
        // instead.
        expectNear(db, df, 1e-9, "the second member moves along the same axes");
    }
    m->setObjectAxisMode(0);
    front->transform().setTranslate(frontStart);
    select({front});
    // At depth 150 the view is 105 wide, so 100 of 299 pixels come to about 35 units, well past
    // the 10 asked for.
    gesture(Manipulator::kTrack, 150, 100, 250, 100);
    EXPECT_GT(front->transform().translate().x - frontStart.x, 10) << "without object axes: the camera's x";
}

TEST_F(ObjectToolsTest, ArrowStepsInObjectMode) {
    struct Case {
        const char* what;
        int32_t tool, direction, shift, ctrl;
        // With -1 the direction of the x axis is not checked; with 0 it must not have turned at
        // all. Shift makes the turn three times as large, 0.262 against 0.087.
        double angle;  // radians turned, or -1
        Vector3 move;  // translation change
        Vector3 scale; // resulting scale
    } cases[] = {
        {"tumble Left", Manipulator::kTumble, Manipulator::kLeft, 0, 0, 0.0872664638888889, {}, {1, 1, 1}},
        {"tumble Shift+Left", Manipulator::kTumble, Manipulator::kLeft, 1, 0, 0.26179939166666666, {}, {1, 1, 1}},
        {"Ctrl+Left rolls", Manipulator::kTumble, Manipulator::kLeft, 0, 1, 0.0872664638888889, {}, {1, 1, 1}},
        {"track Right", Manipulator::kTrack, Manipulator::kRight, 0, 0, -1, {1, 0, 0}, {1, 1, 1}},
        {"track Shift+Down", Manipulator::kTrack, Manipulator::kDown, 1, 0, -1, {0, -10, 0}, {1, 1, 1}},
        {"dolly Up: away", Manipulator::kDolly, Manipulator::kUp, 0, 0, -1, {0, 0, -1}, {1, 1, 1}},
        {"scale Left", Manipulator::kScale, Manipulator::kLeft, 0, 0, -1, {}, {0.99, 1, 1}},
        {"scale Shift+Right", Manipulator::kScale, Manipulator::kRight, 1, 0, -1, {}, {1 + 0.1 * 299 / 199.0, 1, 1}},
        // The zoom and pick tools take no arrow steps.
        {"zoom Left", Manipulator::kZoom, Manipulator::kLeft, 1, 0, 0, {}, {1, 1, 1}},
        {"pick Up", Manipulator::kPick, Manipulator::kUp, 0, 1, 0, {}, {1, 1, 1}},
    };
    for (const Case& c : cases) {
        // Each case starts from an unturned, unscaled cube, so the expected values are those of a
        // single step.
        front->transform().reset();
        front->transform().setTranslate(Vector3(0, 0, 50));
        select({front});
        m->setTool(c.tool);
        // An arrow step needs no mouse press or release around it. Ctrl is the fourth argument
        // here, after a zero, unlike in the mouse calls, where it directly follows Shift.
        m->nudge(c.direction, c.shift, 0, c.ctrl, 0, 0);
        const Matrix4 w = front->worldMatrix();
        if (c.angle >= 0) {
            const Vector3 x = w.row(0).normalized();
            // Rounding can leave a normalized component slightly above 1, for which the arc cosine
            // is not a number; the minimum prevents that when the cube has not turned.
            EXPECT_NEAR(std::acos(std::min(1.0, x.x)), c.angle, 1e-9) << c.what;
            if (c.ctrl)
                EXPECT_NEAR(x.z, 0, 1e-12) << c.what << ": a roll stays in the view plane";
            else
                EXPECT_NEAR(x.y, 0, 1e-12) << c.what << ": a horizontal tumble turns about the vertical";
        }
        // The move is relative to the start at z = 50, so the turning and scaling cases also prove
        // that the cube keeps its place.
        expectNear(front->transform().translate(), Vector3(0, 0, 50) + c.move, 1e-9, c.what);
        expectNear(front->transform().scale(), c.scale, 1e-9, c.what);
    }
}

} // namespace
} // namespace qx

namespace qx {
namespace {

// The drag's undo level copies the selected members deeply: an extruded object comes back with its face and style.
TEST(ObjectToolsUndo, ADragOfExtrudedTextUndoesInOneStep) {
    DiagnosticsCapture quiet; // the mesh build's remarks on the font's outlines
    test::ViewerScene v;
    ObjectX* text = test::addBevelledText(*v.scene, "logo", "H");
    if (text == nullptr) GTEST_SKIP() << "DejaVu Sans or the edge library is missing";
    v.scene->select(text);
    Manipulator m(v.camera, test::ViewerScene::view());
    m.setMode(Manipulator::kObjectMode);
    m.setTool(Manipulator::kTumble);
    // One press, two moves and one release make up a single gesture, which must be undone as a
    // whole.
    m.mouseDown(150, 100, 0, 0, 0, 0, 0);
    m.drag(200, 60, 0, 0, 0, 0, 0, 0);
    m.drag(250, 20, 0, 0, 0, 0, 0, 0);
    m.mouseUp(0, nullptr);
    EXPECT_GT(Matrix4::distance3x3(text->worldMatrix(), Matrix4::identity()), 0.1);
    int32_t undoCount = 0, redoCount = 0;
    getUndoState(*v.scene, undoCount, redoCount);
    // Two moves still give one level, and building and selecting the text must not have added any.
    EXPECT_EQ(undoCount, 1);
    undo(*v.scene);
    // The object is looked up again by name because undo brings back a copy, so the old pointer
    // must not be relied on. The cast also checks that it is still an extruded object.
    ObjectX* back = dynamic_cast<ObjectX*>(v.scene->findObject("logo"));
    ASSERT_NE(back, nullptr);
    expectSame(back->worldMatrix(), Matrix4::identity(), 1e-9, "undone");
    EXPECT_STREQ(back->faceRef().name(), "logo face");
    // Getting a mesh shows that the restored object can still be built, not merely that it has the
    // right name and position.
    EXPECT_NE(back->getMesh(0, nullptr), nullptr);
}

} // namespace
} // namespace qx
