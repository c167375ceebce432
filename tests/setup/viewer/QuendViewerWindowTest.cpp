/*
 * Drives the viewer window with hand-built mouse, key, paint and drag events, and checks the
 * controller's state, the scene and the calls that reach the services. A controller built on a
 * root window creates the window under test through the factory, and the tests then call the
 * window's handlers directly. RecordingServices stands behind it, counting calls and keeping their
 * arguments for the assertions. The fixture tests run on a scene with one cube, in the plain view
 * or the panel. The last two build their own controller on a profile scene and switch it to the
 * material set-up view. The simulated desktop is shared state, so it is reset before and after
 * each test.
 */
#include "setup/viewer/QuendViewerWindow.h"

#include "kt/window/ktEvent.h"
#include "platform/win32/Constants.h"
#include "platform/win32/Desktop.h"
#include "platform/win32/InputDriver.h"
#include "scene/ports/RenderViewPort.h"
#include "setup/viewer/Manipulator.h"
#include "setup/viewer/ViewerController.h"
#include "setup/viewer/ViewerToolPalette.h"
#include "tests/setup/kit/ProfileViewFixture.h"
#include "tests/setup/kit/SceneFixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace qx {
namespace {

// A drag source of the bins: its kind and whether it shows a swatch; the material palette's wells by source.
class FakeSource : public ktWindow {
public:
    // The default well of -1 stands for a source that is no palette well. Without a parent the
    // rectangle hardly matters; the drop-point test passes the root and a real position, because
    // there the source's place decides the expected coordinates.
    FakeSource(int32_t kind, int32_t id, bool swatch, int32_t well = -1, const ktRect& rect = ktRect(0, 0, 10, 10),
               ktWindow* parent = nullptr)
        : ktWindow(rect, parent, "source", true, false, true), kind(kind), swatch(swatch), well(well) {
        setId(id);
    }
    int32_t kind;
    bool swatch;
    int32_t well;
};

// Answers the window's questions about a drag source from the source's own fields and records
// everything else. The casts are unchecked, so a window passed as a drag source in these tests
// must be a FakeSource.
class RecordingServices : public ViewerWindowServices {
public:
    int32_t dragKindOf(ktWindow* source) override { return static_cast<FakeSource*>(source)->kind; }
    bool showsSwatch(ktWindow* source) override { return static_cast<FakeSource*>(source)->swatch; }
    int32_t paletteWellOf(ktWindow* source) override { return static_cast<FakeSource*>(source)->well; }
    // The point is kept as received, which lets a test see whether the window converted it from
    // the source's coordinates to the view's. Object style drops append to the same list, so a
    // test that reads it clears it first.
    void dropMaterial(ktWindow*, const ktRect&, const ktPoint& p) override {
        ++materialDrops;
        dropPoints.push_back(p);
    }
    void dropObjectStyle(ktWindow*, const ktRect&, const ktPoint& p) override {
        ++styleDrops;
        dropPoints.push_back(p);
    }
    void dropLightingStyle(ktWindow*) override { ++lightingDrops; }
    void updateSelection() override { ++selectionUpdates; }
    bool hasPanel() override { return true; }
    void panelSelectSet(int32_t set) override { sets.push_back(set); }
    RenderViewPort* renderView() override { return &view; }
    // Copies the background at the moment of the call. The set-up view changes it only for the
    // duration of a paint, so reading the render view afterwards would miss the colour that was
    // drawn with.
    void drawPreview(ktWindow&, int32_t mode) override {
        modes.push_back(mode);
        backgrounds.push_back(view.drawState.background);
    }
    void saveCurrentCamera() override { ++cameraStores; }

    RenderViewPort view;
    int32_t materialDrops = 0, styleDrops = 0, lightingDrops = 0, selectionUpdates = 0, cameraStores = 0;
    std::vector<ktPoint> dropPoints;
    std::vector<int32_t> sets;
    std::vector<int32_t> modes;
    std::vector<ColorRGBA> backgrounds;
};

class ViewerWindowTest : public testing::Test {
protected:
    // The desktop functions are free functions working on state outside the fixture, so keys or
    // windows of an earlier test must be cleared before this one starts.
    void SetUp() override {
        win32::resetDesktop();
        cube = v.addCube("cube", {0, 0, 0}, 20);
    }
    // The controller goes first, while the desktop it was built on is still as the test left it.
    // Left to the member destructors, it would be destroyed only after the reset.
    void TearDown() override {
        controller.reset();
        win32::resetDesktop();
    }
    // Builds the controller and attaches the scene before fetching the window. The window pointer
    // is borrowed and belongs to the current controller, so it must be fetched again whenever the
    // controller is replaced. The cast relies on the factory making a QuendViewerWindow.
    void make(bool inPanel) {
        controller = std::make_unique<ViewerController>(ktRect(0, 0, test::kViewWidth, test::kViewHeight),
                                                        ktRect(0, 200, 320, 222), &root, inPanel,
                                                        ViewerPorts{&factory, &services});
        controller->attachScene(v.scene.get());
        window = static_cast<QuendViewerWindow*>(controller->window());
    }
    static ktEvent at(int32_t x, int32_t y) {
        ktEvent e(nullptr);
        e.shift = e.ctrl = e.alt = false;
        e.point.set(x, y);
        return e;
    }
    // Presses at the first point, moves through the rest and releases. The list needs at least one
    // point, since the first is read unchecked; a single point makes a click without a move. The
    // release is sent at (0, 0) whatever the path, so the results expected by the tests must not
    // depend on where the button goes up.
    void gesture(std::initializer_list<std::pair<int32_t, int32_t>> points) {
        auto it = points.begin();
        ktEvent down = at(it->first, it->second);
        window->onMouseDown(down);
        for (++it; it != points.end(); ++it) {
            ktEvent move = at(it->first, it->second);
            window->onMouseMove(move);
        }
        ktEvent up = at(0, 0);
        window->onMouseUp(up);
    }

    ViewerWindowFactory factory;
    RecordingServices services;
    test::ViewerScene v;
    ObjectP* cube = nullptr;
    ktWindow root{ktRect(0, 0, 400, 300), nullptr, "root", true, false, true};
    // Declared after the services, the scene and the root window, so that it is destroyed before
    // the objects it was given pointers to.
    std::unique_ptr<ViewerController> controller;
    QuendViewerWindow* window = nullptr;
};

// The drag covers 60 pixels across and 40 down in two steps. Both directions change, so it counts
// as moved, and the release stores the camera once even though it was the object that moved.
TEST_F(ViewerWindowTest, ATrackDragInObjectModeMovesTheSelectedObject) {
    make(false);
    EXPECT_EQ(window->clientWidth(), test::kViewWidth);
    v.scene->select(cube);
    controller->setMode(ViewerController::kObjectMode);
    controller->setTool(ViewerController::kTrack);
    const double x0 = cube->transform().translate().x;
    gesture({{150, 100}, {180, 120}, {210, 140}});
    EXPECT_GT(cube->transform().translate().x, x0 + 1);
    EXPECT_TRUE(window->moved());
    EXPECT_FALSE(window->pressed());
    EXPECT_EQ(services.cameraStores, 1);
    // A moved drag with a tool other than PICK leaves the selection as it is.
    EXPECT_EQ(services.selectionUpdates, 0);
}

// The two drags bracket the rule for a moved drag: 100 across but only 5 down does not count,
// while 6 in both directions does. Distance along one axis is therefore not enough. The update
// count runs over both gestures: the unmoved release adds one and the moved release adds none.
TEST_F(ViewerWindowTest, AStraightDragIsNotMoved) {
    make(false);
    gesture({{100, 100}, {200, 105}});
    EXPECT_FALSE(window->moved());
    EXPECT_EQ(services.selectionUpdates, 1);
    gesture({{100, 100}, {106, 106}});
    EXPECT_TRUE(window->moved());
    EXPECT_EQ(services.selectionUpdates, 1);
}

// Space is known only from the simulated keyboard, while Ctrl and Alt are set both there and in
// the events, so the two sources agree. The temporary roll replaces both mode and tool, and the
// palette's buttons must come back along with the controller's values.
TEST_F(ViewerWindowTest, SpaceCtrlAltRollsTheCameraAndTheReleaseRestoresModeAndTool) {
    make(false);
    controller->setMode(ViewerController::kObjectMode);
    controller->setTool(ViewerController::kScale);
    auto* palette = static_cast<ViewerToolPalette*>(controller->toolPalette());
    const int32_t modeButton = palette->currentModeButton(), toolButton = palette->currentToolButton();
    win32::driver::keyDown(win32::VK_SPACE);
    win32::driver::keyDown(win32::VK_CONTROL);
    win32::driver::keyDown(win32::VK_MENU);
    ktEvent down = at(150, 100);
    down.ctrl = down.alt = true;
    window->onMouseDown(down);
    EXPECT_TRUE(window->spaceToolActive());
    EXPECT_EQ(controller->mode(), ViewerController::kCameraMode);
    EXPECT_EQ(controller->tool(), ViewerController::kRoll);
    const double roll = v.camera->roll();
    ktEvent move = at(200, 150);
    move.ctrl = move.alt = true;
    window->onMouseMove(move);
    EXPECT_NE(v.camera->roll(), roll);
    // The keys go up before the mouse button, so the restore has to work from what was saved at
    // the press and not from keys still held at the release.
    win32::driver::keyUp(win32::VK_MENU);
    win32::driver::keyUp(win32::VK_CONTROL);
    win32::driver::keyUp(win32::VK_SPACE);
    ktEvent up = at(200, 150);
    window->onMouseUp(up);
    EXPECT_FALSE(window->spaceToolActive());
    EXPECT_EQ(controller->mode(), ViewerController::kObjectMode);
    EXPECT_EQ(controller->tool(), ViewerController::kScale);
    EXPECT_EQ(palette->currentModeButton(), modeButton);
    EXPECT_EQ(palette->currentToolButton(), toolButton);
}

TEST_F(ViewerWindowTest, TheRubberBandIsClampedAndNeverDrawnInThePanel) {
    make(false);
    controller->setMode(ViewerController::kObjectMode);
    controller->setTool(ViewerController::kPick);
    ktEvent down = at(50, 40);
    window->onMouseDown(down);
    // The move leaves the view at the left and at the bottom. From the press at (50, 40), x = -30
    // is clamped to 0 and y = 260 to the view's height. The pointer is now left of the press, so
    // the band's edges are also put in order: left 0, right 50.
    ktEvent move = at(-30, 260);
    window->onMouseMove(move);
    ASSERT_TRUE(window->rubberBandPending());
    const ktRect band = window->bandRect();
    EXPECT_EQ(band.left(), 0);
    EXPECT_EQ(band.top(), 40);
    EXPECT_EQ(band.right(), 50);
    EXPECT_EQ(band.bottom(), test::kViewHeight);
    // Painting consumes the pending band: it is drawn once and the flag is cleared, so a further
    // paint without a move has no band left to draw.
    window->paintPreview();
    EXPECT_FALSE(window->rubberBandPending());
    EXPECT_EQ(window->bandsDrawn(), 1);
    ktEvent up = at(0, 0);
    window->onMouseUp(up);
    // With PICK every release refreshes the selection.
    EXPECT_EQ(services.selectionUpdates, 1);

    // Destroys the old controller before make() builds the next one. The assignment in make()
    // alone would construct the new controller while the old one still existed on the same root.
    controller.reset();
    make(true);
    controller->setMode(ViewerController::kObjectMode);
    controller->setTool(ViewerController::kPick);
    gesture({{50, 40}, {120, 150}});
    EXPECT_FALSE(window->rubberBandPending());
}

// A click in the panel reports the set of the object under it even with the track tool, so PICK is
// not needed here. The second click, near the corner, hits no object and reports set 0; it still
// makes a call of its own, which is why the list grows to two.
TEST_F(ViewerWindowTest, APanelClickOnAnObjectOfSetThreeShowsSetThree) {
    test::putInSet(*v.scene, *cube, 3);
    make(true);
    controller->setMode(ViewerController::kObjectMode);
    controller->setTool(ViewerController::kTrack);
    gesture({{150, 100}});
    ASSERT_EQ(services.sets.size(), 1u);
    EXPECT_EQ(services.sets[0], 3);
    EXPECT_EQ(controller->setNumber(), 3);
    gesture({{5, 5}});
    ASSERT_EQ(services.sets.size(), 2u);
    EXPECT_EQ(services.sets[1], 0);
}

TEST_F(ViewerWindowTest, DropsTheSceneViewTakesAndRefuses) {
    make(false);
    struct Case {
        int32_t kind, id;
        bool swatch;
        bool taken;
    } const cases[] = {
        {ViewerWindowServices::kMaterialSwatch, 0, true, true},
        {ViewerWindowServices::kMaterialSwatch, 0, false, false},
        {ViewerWindowServices::kObjectStyle, 0, true, true},
        {ViewerWindowServices::kLightingStyle, 0, true, true},
        {ViewerWindowServices::kMaterialSlot, 10807, true, false}, // only the material set-up view takes a slot
        {5, 0, true, false},                                       // a light swatch
        {0, 0, true, false},
    };
    // A taken drag runs through enter, over and drop. The kind is remembered from the enter until
    // the drop clears it to 0, so one case cannot leak into the next. The outline flag starts
    // false, which means the true must come from the window.
    for (const Case& c : cases) {
        FakeSource source(c.kind, c.id, c.swatch);
        ktEvent e = at(100, 100);
        EXPECT_EQ(window->dragEnter(&source, e), c.taken) << c.kind;
        if (!c.taken) continue;
        EXPECT_EQ(window->dropKind(), c.kind);
        bool outline = false;
        EXPECT_TRUE(window->dragOver(&source, e, &outline));
        EXPECT_TRUE(outline);
        window->drop(&source, e);
        EXPECT_EQ(window->dropKind(), 0);
    }
    EXPECT_EQ(services.materialDrops, 1);
    EXPECT_EQ(services.styleDrops, 1);
    EXPECT_EQ(services.lightingDrops, 1);
}

// The drag ends in the source, so the drop's point is in the source's coordinates: the scene is handed the point
// of the view the swatch was let go over, wherever in the window the source lies.
TEST_F(ViewerWindowTest, ADropGivesTheScenePointOfTheViewWhereTheSwatchWasLetGo) {
    make(false);
    struct Case {
        int32_t kind;
        ktRect source;
    } const cases[] = {
        {ViewerWindowServices::kMaterialSwatch, ktRect(330, 40, 370, 80)},
        {ViewerWindowServices::kObjectStyle, ktRect(330, 40, 370, 80)},
        {ViewerWindowServices::kMaterialSwatch, ktRect(20, 250, 60, 290)},
    };
    for (const Case& c : cases) {
        FakeSource source(c.kind, 0, true, -1, c.source, &root);
        // Over the point (150, 100) of the view, which lies at the window's top left.
        ktEvent e = at(150 - c.source.left(), 100 - c.source.top());
        ASSERT_TRUE(window->dragEnter(&source, e));
        services.dropPoints.clear();
        window->drop(&source, e);
        ASSERT_EQ(services.dropPoints.size(), 1u);
        EXPECT_EQ(services.dropPoints[0].x(), 150) << c.source.left();
        EXPECT_EQ(services.dropPoints[0].y(), 100) << c.source.top();
    }
}

TEST_F(ViewerWindowTest, PaintDrawsTheSceneInModeZero) {
    make(false);
    // Set after make(), because building the controller resets the background and would overwrite
    // the colour.
    services.view.drawState.background = ColorRGBA(0.2f, 0.3f, 0.4f, 1.0f);
    window->paintPreview();
    ASSERT_EQ(services.modes.size(), 1u);
    EXPECT_EQ(services.modes[0], 0);
    EXPECT_EQ(services.backgrounds[0].r, 0.2f);
}

TEST_F(ViewerWindowTest, ResettingTheBackgroundGreysTheRenderView) {
    // Set before make(), the other way round from the paint test, so that the reset during
    // construction has a different colour to replace. The expected grey is 58624 / 65535, about
    // 0.8945.
    services.view.drawState.background = ColorRGBA(0.2f, 0.3f, 0.4f, 1.0f);
    make(false);
    // Without a document the controller has no renderer colour to keep; the window's reset shows.
    EXPECT_NEAR(services.view.drawState.background.r, 0xE500 / 65535.0, 1e-6);
}

TEST(ViewerWindowSetUpView, PaintsProfilesOnWhiteAndTakesOnlyTheWellsAndSlotHandles) {
    win32::resetDesktop();
    ViewerWindowFactory factory;
    // Declared outside the inner block, so the controller, the root window and the scene are gone
    // before the services, and before the final desktop reset.
    RecordingServices services;
    {
        test::ProfileView v;
        ASSERT_TRUE(v.ready());
        new CameraX(v.scene.get(), "dflt_cam");
        ktWindow root(ktRect(0, 0, 400, 300), nullptr, "root", true, false, true);
        ViewerController controller(ktRect(0, 0, 300, 200), ktRect(0, 200, 320, 222), &root, false,
                                    ViewerPorts{&factory, &services});
        controller.attachScene(v.scene.get());
        controller.setViewKind(ViewerController::kMaterialSetupView);
        ASSERT_EQ(controller.viewKind(), ViewerController::kMaterialSetupView);
        auto* window = static_cast<QuendViewerWindow*>(controller.window());

        // A colour unlike the white of the set-up view. The recorded background shows white with
        // alpha 0 during the paint, and the checks on the render view show that the project's
        // colour is put back afterwards.
        const ColorRGBA project(0.2f, 0.3f, 0.4f, 1.0f);
        services.view.drawState.background = project;
        window->paintPreview();
        ASSERT_EQ(services.modes.size(), 1u);
        EXPECT_EQ(services.modes[0], 3);
        EXPECT_EQ(services.backgrounds[0].r, 1.0f);
        EXPECT_EQ(services.backgrounds[0].a, 0.0f);
        EXPECT_EQ(services.view.drawState.background.r, project.r);
        EXPECT_EQ(services.view.drawState.background.a, project.a);

        // Slot handles map to wells by id, counted from 10807: 10812 gives 5, while 10806 and
        // 10813 lie just outside the range and are refused. A swatch is taken only if the services
        // name a well for it. A refused source must read -1, even after an earlier case had well
        // 5.
        struct Case {
            int32_t kind, id, well;
            bool taken;
            int32_t wellIndex;
        } const cases[] = {
            {ViewerWindowServices::kMaterialSlot, 10807, -1, true, 0},
            {ViewerWindowServices::kMaterialSlot, 10812, -1, true, 5},
            {ViewerWindowServices::kMaterialSlot, 10813, -1, false, -1},
            {ViewerWindowServices::kMaterialSlot, 10806, -1, false, -1},
            {ViewerWindowServices::kMaterialSwatch, 0, 2, true, 2},
            {ViewerWindowServices::kMaterialSwatch, 0, -1, false, -1},
            {ViewerWindowServices::kObjectStyle, 0, -1, false, -1},
        };
        for (const Case& c : cases) {
            FakeSource source(c.kind, c.id, true, c.well);
            ktEvent e(nullptr);
            e.point.set(150, 100);
            EXPECT_EQ(window->dragEnter(&source, e), c.taken) << c.id << " " << c.well;
            EXPECT_EQ(window->wellIndex(), c.wellIndex);
            if (!c.taken) continue;
            // Entering switches the current palette tool to 1 for the length of the drag, without
            // changing the chosen tool; leaving brings the two together again. The outline flag
            // starts true here, so the false must be written by the window.
            EXPECT_EQ(controller.currentPaletteTool(), 1);
            bool outline = true;
            EXPECT_TRUE(window->dragOver(&source, e, &outline));
            EXPECT_FALSE(outline);
            window->dragLeave(&source, e);
            EXPECT_EQ(window->dropKind(), 0);
            EXPECT_EQ(controller.currentPaletteTool(), controller.paletteTool());
        }
    }
    win32::resetDesktop();
}

// In the material set-up view a press with Space held moves the profile camera, dollying with Ctrl and tracking
// without; the release gives the palette tool chosen before back.
TEST(ViewerWindowSetUpView, SpaceTracksOrWithCtrlDolliesTheProfileCameraUntilTheRelease) {
    win32::resetDesktop();
    ViewerWindowFactory factory;
    RecordingServices services;
    {
        test::ProfileView v;
        ASSERT_TRUE(v.ready());
        new CameraX(v.scene.get(), "dflt_cam");
        ktWindow root(ktRect(0, 0, 400, 300), nullptr, "root", true, false, true);
        ViewerController controller(ktRect(0, 0, 300, 200), ktRect(0, 200, 320, 222), &root, false,
                                    ViewerPorts{&factory, &services});
        controller.attachScene(v.scene.get());
        controller.setViewKind(ViewerController::kMaterialSetupView);
        ASSERT_EQ(controller.viewKind(), ViewerController::kMaterialSetupView);
        auto* window = static_cast<QuendViewerWindow*>(controller.window());
        struct Case {
            bool ctrl;
            int32_t tool; // the profile camera's tool while Space is held
        } const cases[] = {{false, 4}, {true, 3}};
        // Both cases run on one controller, so the second also depends on the first having ended
        // cleanly. Tool 1 is chosen before each press, giving the release a known tool to return
        // to.
        for (const Case& c : cases) {
            controller.setPaletteTool(1);
            win32::driver::keyDown(win32::VK_SPACE);
            if (c.ctrl) win32::driver::keyDown(win32::VK_CONTROL);
            ktEvent down(nullptr);
            down.point.set(150, 100);
            down.ctrl = c.ctrl;
            window->onMouseDown(down);
            EXPECT_TRUE(window->spaceToolActive()) << c.ctrl;
            EXPECT_EQ(controller.currentPaletteTool(), c.tool) << c.ctrl;
            EXPECT_EQ(controller.dragTarget(), ViewerController::kToProfileManipulator) << c.ctrl;
            // As with the roll, the keys are up before the button is released. The mouse release
            // must then clear the space tool and send drags to the profile editor again instead of
            // the camera.
            if (c.ctrl) win32::driver::keyUp(win32::VK_CONTROL);
            win32::driver::keyUp(win32::VK_SPACE);
            ktEvent up(nullptr);
            up.point.set(150, 100);
            window->onMouseUp(up);
            EXPECT_FALSE(window->spaceToolActive()) << c.ctrl;
            EXPECT_EQ(controller.currentPaletteTool(), 1) << c.ctrl;
            EXPECT_EQ(controller.dragTarget(), ViewerController::kToProfileEditor) << c.ctrl;
        }
    }
    win32::resetDesktop();
}

} // namespace
} // namespace qx
