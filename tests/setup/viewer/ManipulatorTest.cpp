// The manipulator's press, move and release: click and rubber-band selection, group mode, Shift snapping, the
// click-or-drag decision, undo levels and arrow steps, in a 300 x 200 view of cubes.
#include "setup/viewer/Manipulator.h"

#include "scene/doc/UndoHistory.h"
#include "tests/setup/kit/SceneFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qx {
namespace {

// Filled by position in the cases: {1} is Shift alone and {1, c.ctrl, 0} adds Ctrl.
struct Keys {
    int32_t shift = 0, ctrl = 0, alt = 0;
};

// The centre of the view and an empty corner, in window coordinates (rows downward).
constexpr double kCentreX = 150, kCentreY = 100;
constexpr double kCornerX = 5, kCornerY = 5;

// Both cubes lie on the view's centre line, front nearer to the camera, so a click at the centre
// has to choose and a band there can reach both. Tests start in object mode with the track tool.
class ManipulatorTest : public testing::Test {
protected:
    ManipulatorTest() {
        back = v.addCube("back", {0, 0, -50}, 20);
        front = v.addCube("front", {0, 0, 50}, 20);
        m = std::make_unique<Manipulator>(v.camera, test::ViewerScene::view());
        m->setMode(Manipulator::kObjectMode);
        m->setTool(Manipulator::kTrack);
    }

    void press(double x, double y, Keys k = {}) { m->mouseDown(x, y, k.shift, k.ctrl, k.alt, k.alt, 0); }
    int32_t move(double x, double y, Keys k = {}) { return m->drag(x, y, k.shift, k.ctrl, k.alt, k.alt, 0, 0); }
    // A press and release without a move between them, which mouseUp treats as a click. groupMode
    // 1 selects the clicked object's set and reports its number through groupOut.
    void click(double x, double y, Keys k = {}, int32_t groupMode = 0, int32_t* groupOut = nullptr) {
        press(x, y, k);
        m->mouseUp(groupMode, groupOut);
    }
    // Goes through a point near the middle first, e.g. (153, 103) for a band from (100, 60) to
    // (200, 140). The result has to depend on the press point and the last move, not on the way
    // between.
    void band(double x0, double y0, double x1, double y1, Keys k = {}) {
        press(x0, y0, k);
        move((x0 + x1) / 2 + 3, (y0 + y1) / 2 + 3, k);
        move(x1, y1, k);
        m->mouseUp(0, nullptr);
    }
    // Names come in selection order, so comparing with a list checks the order as well as the
    // members.
    std::vector<std::string> selection() {
        std::vector<std::string> names;
        for (int32_t i = 0; i < v.scene->selectionCount(); ++i) names.emplace_back(v.scene->selected(i)->name());
        return names;
    }
    int32_t undoLevels() {
        int32_t undo = 0, redo = 0;
        getUndoState(*v.scene, undo, redo);
        return undo;
    }

    // Declared before m, so the scene and its camera outlive the manipulator that was built on the
    // camera.
    test::ViewerScene v;
    ObjectP* back = nullptr;
    ObjectP* front = nullptr;
    std::unique_ptr<Manipulator> m;
};

using Names = std::vector<std::string>;

TEST_F(ManipulatorTest, AttachStartsInCameraModeWithTheTrackToolAndLightOne) {
    LightX* ambient = v.addLight("Ambient", LightX::kAmbient);
    LightX* key = v.addLight("Key", LightX::kDirectional);
    Manipulator fresh(v.camera, test::ViewerScene::view());
    EXPECT_EQ(fresh.mode(), Manipulator::kCameraMode);
    EXPECT_EQ(fresh.tool(), Manipulator::kTrack);
    EXPECT_EQ(fresh.activeMode(), -1);
    EXPECT_EQ(fresh.activeTool(), -1);
    EXPECT_EQ(fresh.minOrbitDistance(), 1.0);
    EXPECT_EQ(fresh.minOrthoWidth(), 2.0);
    // The ambient light is index 0 and the key light index 1; attaching takes index 1, not the
    // first light.
    EXPECT_EQ(fresh.trackball()->light(), key);
    fresh.setMode(Manipulator::kLightMode);
    EXPECT_EQ(fresh.tool(), Manipulator::kTumble) << "light mode always turns";
    fresh.selectLight(5);
    EXPECT_EQ(fresh.trackball()->light(), ambient) << "an index outside the list means light 0";
    fresh.selectLight(-1);
    EXPECT_EQ(fresh.trackball()->light(), ambient);
    fresh.selectLight(1);
    EXPECT_EQ(fresh.trackball()->light(), key);

    test::ViewerScene oneLight;
    oneLight.addLight("Only", LightX::kPoint);
    // With a single light there is no index 1, and attaching then leaves the trackball without a
    // light; it does not fall back to light 0 as selectLight does.
    EXPECT_EQ(Manipulator(oneLight.camera, test::ViewerScene::view()).trackball()->light(), nullptr);
}

TEST_F(ManipulatorTest, SelectLightPicksLightZeroOfThreeForIndexFive) {
    LightX* first = v.addLight("L0", LightX::kPoint);
    v.addLight("L1", LightX::kPoint);
    v.addLight("L2", LightX::kPoint);
    // Three lights tell a fallback to 0 from a clamp to the last index, which would give "L2".
    m->selectLight(5);
    EXPECT_EQ(m->trackball()->light(), first);
}

TEST_F(ManipulatorTest, ClickSelectsTheFrontEnabledCube) {
    struct Case {
        const char* what;
        int32_t mode;
        bool frontDisabled;
        Names before;
        Keys keys;
        double x, y;
        Names after;
    } cases[] = {
        {"object mode", Manipulator::kObjectMode, false, {"back"}, {}, kCentreX, kCentreY, {"front"}},
        {"front disabled", Manipulator::kObjectMode, true, {}, {}, kCentreX, kCentreY, {"back"}},
        {"Shift adds and keeps the rest",
         Manipulator::kObjectMode,
         false,
         {"back"},
         {1},
         kCentreX,
         kCentreY,
         {"back", "front"}},
        {"Shift toggles off", Manipulator::kObjectMode, false, {"front", "back"}, {1}, kCentreX, kCentreY, {"back"}},
        {"empty space clears", Manipulator::kObjectMode, false, {"front", "back"}, {}, kCornerX, kCornerY, {}},
        {"Shift on empty space keeps", Manipulator::kObjectMode, false, {"back"}, {1}, kCornerX, kCornerY, {"back"}},
        {"camera mode selects too", Manipulator::kCameraMode, false, {}, {}, kCentreX, kCentreY, {"front"}},
        {"light mode selects nothing", Manipulator::kLightMode, false, {"back"}, {}, kCentreX, kCentreY, {"back"}},
    };
    for (const Case& c : cases) {
        // Each row sets or clears the flag itself, so the disabled front cube of one row does not
        // carry over into the next.
        front->setFlags(c.frontDisabled, TransformNode::kFlagDisabled);
        v.scene->clearSelection();
        for (const std::string& name : c.before) v.scene->addToSelection(v.scene->findObject(name.c_str()));
        // The mode goes first, because light mode puts the tumble tool in place and would override
        // a tool set before it.
        m->setMode(c.mode);
        m->setTool(Manipulator::kTrack);
        click(c.x, c.y, c.keys);
        EXPECT_EQ(selection(), c.after) << c.what;
        EXPECT_EQ(m->activeMode(), -1) << c.what;
        EXPECT_EQ(m->activeTool(), -1) << c.what;
    }
}

TEST_F(ManipulatorTest, MovesOnThePressPointStayAClickButComingBackIsADrag) {
    press(kCentreX, kCentreY);
    move(kCentreX, kCentreY);
    move(kCentreX, kCentreY);
    // Moves that never leave the press point do not count, so the release is still a click and
    // selects the front cube.
    EXPECT_EQ(m->moved(), 0);
    m->mouseUp(0, nullptr);
    EXPECT_EQ(selection(), Names{"front"});

    // The click left front selected; adding back means the drag moves both cubes.
    v.scene->addToSelection(back);
    const Vector3 frontAt = front->transform().translate(), backAt = back->transform().translate();
    press(kCentreX, kCentreY);
    move(kCentreX + 40, kCentreY - 30);
    EXPECT_NE(front->transform().translate(), frontAt);
    // Positions follow from the press point and the current one, not from a sum of steps, so both
    // cubes land exactly where they began. moved() stays 1, or the release would reduce the
    // selection to front.
    move(kCentreX, kCentreY);
    EXPECT_EQ(m->moved(), 1);
    m->mouseUp(0, nullptr);
    EXPECT_EQ(selection(), (Names{"front", "back"})) << "a drag back to the press point is no click";
    EXPECT_EQ(front->transform().translate(), frontAt);
    EXPECT_EQ(back->transform().translate(), backAt);
}

TEST_F(ManipulatorTest, MovesAndReleasesWithoutAPressDoNothing) {
    v.scene->select(back);
    EXPECT_EQ(move(kCentreX + 50, kCentreY), 0);
    m->mouseUp(0, nullptr);
    EXPECT_EQ(selection(), Names{"back"});
    EXPECT_EQ(back->transform().translate(), Vector3(0, 0, -50));
    EXPECT_EQ(undoLevels(), 0);
}

TEST_F(ManipulatorTest, RubberBandSelectsTheSameSetWhicheverWayItIsDrawn) {
    v.addCube("right", {40, 0, 0}, 10);
    m->setTool(Manipulator::kPick);
    struct Case {
        const char* what;
        double x0, y0, x1, y1;
        Names expected;
    } cases[] = {
        {"left to right over the centre", 100, 60, 200, 140, {"back", "front"}},
        {"right to left", 200, 140, 100, 60, {"back", "front"}},
        {"bottom to top", 100, 140, 200, 60, {"back", "front"}},
        {"around the right cube only", 225, 80, 290, 120, {"right"}},
        {"over nothing", 2, 2, 20, 20, {}},
    };
    for (const Case& c : cases) {
        // Starting with back selected shows that a band without Shift replaces the selection, down
        // to nothing when it covers no cube.
        v.scene->select(back);
        band(c.x0, c.y0, c.x1, c.y1);
        EXPECT_EQ(selection(), c.expected) << c.what;
    }
    // With Shift the band toggles: members already selected leave. Shift also straightens the band's drag, here
    // into a line through the centre.
    v.scene->select(front);
    // The end (200, 140) snaps to (200, 100). That line crosses both cubes: front was selected and
    // leaves, back was not and joins.
    band(100, 100, 200, 140, {1});
    EXPECT_EQ(selection(), Names{"back"});
    // Disabled objects are passed over.
    back->setFlags(true, TransformNode::kFlagDisabled);
    band(100, 60, 200, 140);
    EXPECT_EQ(selection(), Names{"front"});
}

TEST_F(ManipulatorTest, AZeroSizeBandIsOnePixel) {
    m->setTool(Manipulator::kPick);
    press(kCentreX, kCentreY);
    EXPECT_EQ(move(kCentreX + 20, kCentreY + 20), 1) << "the pick tool asks for the band to be drawn";
    // Moving away and back marks the gesture as a drag, so the release handles a band of zero size
    // rather than a click. It is widened to one pixel; a click would have picked front alone.
    move(kCentreX, kCentreY);
    m->mouseUp(0, nullptr);
    EXPECT_EQ(selection(), (Names{"back", "front"})) << "a one-pixel band through the centre reaches both";

    // The same band in the empty corner finds nothing and clears the selection left from above.
    press(kCornerX, kCornerY);
    move(kCornerX + 20, kCornerY);
    move(kCornerX, kCornerY);
    m->mouseUp(0, nullptr);
    EXPECT_EQ(selection(), Names{});
}

TEST_F(ManipulatorTest, GroupModeSelectsTheSetOfTheClickedObject) {
    test::putInSet(*v.scene, *front, 3);
    test::putInSet(*v.scene, *back, 0);
    v.addCube("loose", {40, 0, 0}, 10);
    struct Case {
        const char* what;
        double x, y;
        Keys keys;
        int32_t number;
        Names after;
    } cases[] = {
        {"object of set 3", kCentreX, kCentreY, {}, 3, {"|QUEND_GROUP3"}},
        {"Shift changes nothing in group mode", kCentreX, kCentreY, {1}, 3, {"|QUEND_GROUP3"}},
        {"object outside a set clears", 235, kCentreY, {}, 0, {}},
        {"empty space", kCornerX, kCornerY, {}, 0, {}},
    };
    for (const Case& c : cases) {
        v.scene->select(back);
        // -7 is a value no case expects, so a release that leaves groupOut unwritten fails,
        // including where 0 is due.
        int32_t number = -7;
        click(c.x, c.y, c.keys, 1, &number);
        EXPECT_EQ(number, c.number) << c.what;
        EXPECT_EQ(selection(), c.after) << c.what;
    }
    // Set 0 is no set: the front cube disabled, the click reaches the back cube in "|QUEND_GROUP0".
    front->setFlags(true, TransformNode::kFlagDisabled);
    v.scene->select(front);
    int32_t number = -7;
    click(kCentreX, kCentreY, {}, 1, &number);
    EXPECT_EQ(number, 0);
    EXPECT_EQ(selection(), Names{});
    // A band in group mode stops at the first object of a numbered set.
    m->setTool(Manipulator::kPick);
    front->setFlags(false, TransformNode::kFlagDisabled);
    // back comes first in the scene but belongs to set 0, so it is passed over and front's set 3
    // is the result.
    press(100, 60);
    move(200, 140);
    number = -7;
    m->mouseUp(1, &number);
    EXPECT_EQ(number, 3);
    EXPECT_EQ(selection(), Names{"|QUEND_GROUP3"});
}

TEST_F(ManipulatorTest, ShiftSnapsTheDirection) {
    v.scene->select(front);
    const Vector3 start = front->transform().translate();
    // A drag mostly to the right moves along x only.
    press(kCentreX, kCentreY, {1});
    // The offset (60, -20) is closest to the x axis, so the row difference is dropped and (210,
    // 80) becomes (210, 100).
    move(kCentreX + 60, kCentreY - 20, {1});
    EXPECT_EQ(m->currentPoint(), Point2(kCentreX + 60, kCentreY));
    m->mouseUp(0, nullptr);
    const Vector3 moved = front->transform().translate();
    EXPECT_GT(moved.x, start.x + 1);
    EXPECT_NEAR(moved.y, start.y, 1e-9);
    EXPECT_NEAR(moved.z, start.z, 1e-9);

    // On a tie the earlier direction of the table stays: exactly diagonal goes to the x axis.
    m->setTool(Manipulator::kTrack);
    press(kCentreX, kCentreY, {1});
    move(kCentreX + 10, kCentreY + 10, {1});
    EXPECT_EQ(m->currentPoint(), Point2(kCentreX + 10, kCentreY));
    m->mouseUp(0, nullptr);
    EXPECT_EQ(Manipulator::kSnapDirections[4], Point2(0.707, 0.707));

    // With Ctrl the tools trade places, roll with tumble and dolly with track. All four Ctrl rows
    // snap; without Ctrl, roll and dolly take the pointer as it is.
    struct Case {
        const char* what;
        int32_t tool;
        int32_t ctrl;
        bool snaps;
    } cases[] = {
        {"tumble", Manipulator::kTumble, 0, true},
        {"track", Manipulator::kTrack, 0, true},
        {"roll", Manipulator::kRoll, 0, false},
        {"dolly", Manipulator::kDolly, 0, false},
        {"roll with Ctrl (a tumble)", Manipulator::kRoll, 1, true},
        {"dolly with Ctrl (a track)", Manipulator::kDolly, 1, true},
        {"tumble with Ctrl (a roll)", Manipulator::kTumble, 1, true},
        {"track with Ctrl (a dolly)", Manipulator::kTrack, 1, true},
    };
    for (const Case& c : cases) {
        m->setTool(c.tool);
        Keys k{1, c.ctrl, 0};
        press(kCentreX, kCentreY, k);
        // The offset (50, 30) lies at about 31 degrees, nearer the diagonal than the x axis. The
        // snapping rows still expect the axis, unlike the scale tool in the next test.
        move(kCentreX + 50, kCentreY + 30, k);
        EXPECT_EQ(m->currentPoint(), c.snaps ? Point2(kCentreX + 50, kCentreY) : Point2(kCentreX + 50, kCentreY + 30))
            << c.what;
        m->mouseUp(0, nullptr);
    }
}

TEST_F(ManipulatorTest, ScaleSnapsToTheDiagonalWithEqualFactors) {
    v.scene->select(front);
    m->setTool(Manipulator::kScale);
    press(kCentreX, kCentreY, {1});
    // The offset (60, -41) is at about 34 degrees; snapped, the drag has equal parts in x and y,
    // so both factors grow alike while z keeps 1.
    move(kCentreX + 60, kCentreY - 41, {1}); // up and to the right, near the diagonal
    m->mouseUp(0, nullptr);
    const Vector3 scale = front->transform().scale();
    EXPECT_GT(scale.x, 1.3);
    EXPECT_NEAR(scale.x, scale.y, 1e-9);
    EXPECT_NEAR(scale.z, 1.0, 1e-9);
}

TEST_F(ManipulatorTest, OneUndoLevelPerDragAndPerArrowStep) {
    v.scene->select(front);
    const Vector3 start = front->transform().translate();
    press(kCentreX, kCentreY);
    move(kCentreX, kCentreY); // a first move on the press point takes the level
    move(kCentreX + 10, kCentreY);
    move(kCentreX + 20, kCentreY);
    m->mouseUp(0, nullptr);
    EXPECT_EQ(undoLevels(), 1);
    // Each arrow step is a gesture of its own, which makes 1 + 2 = 3 levels. The drag and the
    // Right step run along x, so the height gained is that of Shift+Up alone.
    m->nudge(Manipulator::kRight, 0, 0, 0, 0, 0);
    m->nudge(Manipulator::kUp, 1, 0, 0, 0, 0);
    EXPECT_EQ(undoLevels(), 3);
    EXPECT_NEAR(front->transform().translate().y - start.y, 10.0, 1e-9) << "Shift+Up: 10 units up";
    undo(*v.scene);
    undo(*v.scene);
    undo(*v.scene);
    EXPECT_EQ(front->transform().translate(), start);

    // Nothing selected: the tools do nothing and record nothing; zoom and pick take no arrows.
    v.scene->clearSelection();
    clearUndoHistory(*v.scene);
    press(kCentreX + 100, kCentreY + 80);
    move(kCentreX + 120, kCentreY + 80);
    m->mouseUp(0, nullptr);
    m->nudge(Manipulator::kLeft, 0, 0, 0, 0, 0);
    EXPECT_EQ(undoLevels(), 0);
    // With front selected again, a missing move is due to the zoom and pick tools and not to an
    // empty selection.
    v.scene->select(front);
    for (int32_t tool : {Manipulator::kZoom, Manipulator::kPick}) {
        m->setTool(tool);
        m->nudge(Manipulator::kLeft, 1, 0, 0, 0, 0);
        EXPECT_EQ(m->activeTool(), -1);
    }
    EXPECT_EQ(undoLevels(), 0);
    EXPECT_EQ(front->transform().translate(), start);
    EXPECT_EQ(selection(), Names{"front"});
}

TEST_F(ManipulatorTest, CameraDragsRecordOneCameraLevel) {
    m->setMode(Manipulator::kCameraMode);
    m->setTool(Manipulator::kTumble);
    // Nothing is selected here, and nothing needs to be: in camera mode the gesture changes the
    // camera. The two moves share a level and the arrow step adds one.
    press(kCentreX, kCentreY);
    move(kCentreX + 10, kCentreY);
    move(kCentreX + 20, kCentreY);
    m->mouseUp(0, nullptr);
    EXPECT_EQ(undoLevels(), 1);
    m->nudge(Manipulator::kLeft, 0, 0, 0, 0, 0);
    EXPECT_EQ(undoLevels(), 2);
}

TEST_F(ManipulatorTest, WithoutACameraNothingHappens) {
    Manipulator blind(nullptr, test::ViewerScene::view());
    EXPECT_EQ(blind.trackball()->light(), nullptr);
    blind.setMode(Manipulator::kObjectMode);
    // front is selected so that an object drag would have something to move. Without a camera,
    // drag returns 0, and press, release, arrow step and light selection pass without effect.
    v.scene->select(front);
    blind.mouseDown(kCentreX, kCentreY, 0, 0, 0, 0, 0);
    EXPECT_EQ(blind.drag(kCentreX + 40, kCentreY, 0, 0, 0, 0, 0, 0), 0);
    blind.mouseUp(0, nullptr);
    blind.nudge(Manipulator::kLeft, 0, 0, 0, 0, 0);
    blind.selectLight(0);
    EXPECT_EQ(front->transform().translate(), Vector3(0, 0, 50));
    EXPECT_EQ(selection(), Names{"front"});
}

} // namespace
} // namespace qx
