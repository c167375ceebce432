#include "setup/viewer/ViewerController.h"

#include "kt/geometry/ktRect.h"
#include "kt/window/ktEvent.h"
#include "platform/win32/Constants.h"
#include "setup/viewer/Manipulator.h"
#include "setup/viewer/ProfileEditor.h"
#include "setup/viewer/QuendViewerWindow.h"
#include "tests/setup/kit/ProfileViewFixture.h"
#include "tests/setup/kit/SceneFixtures.h"

#include <gtest/gtest.h>

namespace qx {
namespace {

const ktRect kViewerRect(0, 0, test::kViewWidth, test::kViewHeight);
const ktRect kPaletteRect(0, 200, 320, 222);

// Sets the modifiers explicitly, so a key is tested as pressed alone unless shift is asked for.
ktEvent keyEvent(int32_t key, bool shift = false) {
    ktEvent e(nullptr);
    e.ctrl = false;
    e.alt = false;
    e.shift = shift;
    e.key = key;
    return e;
}

// The cast is unchecked and holds only for a controller built without a window factory, as in the
// tests here. With a factory the window is of another type. The two helpers below depend on the
// same condition.
HeadlessViewerWindow& windowOf(ViewerController& c) {
    return *static_cast<HeadlessViewerWindow*>(c.window());
}
HeadlessToolPalette& paletteOf(ViewerController& c) {
    return *static_cast<HeadlessToolPalette*>(c.toolPalette());
}
HeadlessCommandPalette& commandsOf(ViewerController& c) {
    return *static_cast<HeadlessCommandPalette*>(c.commandPalette());
}

TEST(ViewerController, ModesAndToolsTranslateToTheManipulatorsCodes) {
    struct {
        // Modes 1 and 2 change places between the two numberings, and a mode outside 0 to 2
        // becomes 0.
        int32_t mode, code;
    } const modes[] = {{0, 0}, {1, 2}, {2, 1}, {3, 0}, {-1, 0}};
    for (const auto& m : modes) EXPECT_EQ(ViewerController::manipulatorMode(m.mode), m.code) << m.mode;
    struct {
        // Tools 4 and 5 change places. Anything outside 0 to 6 gives -1, unlike an unknown mode,
        // which gives a valid code.
        int32_t tool, code;
    } const tools[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 5}, {5, 4}, {6, 6}, {7, -1}, {9, -1}, {-1, -1}};
    for (const auto& t : tools) EXPECT_EQ(ViewerController::manipulatorTool(t.tool), t.code) << t.tool;
}

// The frame keeps the full height or the full width, whichever lets the aspect fit, and halves the
// rest for the margins. For 300 by 200 at 4:3 the width is 266.67, so the sides lie at 16.67 and
// 283.33 and are cut to 16 and 283. At 3.0 the height is 100, from 50 to 150.
TEST(ViewerController, TheRenderFrameIsTheLargestRectangleOfTheAspectCentred) {
    struct {
        int32_t w, h;
        double aspect;
        int32_t left, top, right, bottom;
    } const cases[] = {
        {300, 200, 4.0 / 3.0, 16, 0, 283, 200}, // narrower than the window: full height
        {300, 200, 3.0, 0, 50, 300, 150},       // wider: full width
        {300, 200, 1.5, 0, 0, 300, 200},        // the window's own aspect
        {300, 200, 0.0, 0, 0, 300, 200},        // no aspect: the whole window
        {300, 200, -2.0, 0, 0, 300, 200},
    };
    for (const auto& c : cases) {
        const ktRect r = ViewerController::renderFrameFit(c.w, c.h, c.aspect);
        EXPECT_EQ(r.left(), c.left) << c.aspect;
        EXPECT_EQ(r.top(), c.top) << c.aspect;
        EXPECT_EQ(r.right(), c.right) << c.aspect;
        EXPECT_EQ(r.bottom(), c.bottom) << c.aspect;
    }
    ViewerController c(kViewerRect, kPaletteRect, nullptr, false);
    // The member takes the size from the controller's own viewer and must agree with the static
    // function.
    EXPECT_EQ(c.renderFrame(3.0).top(), 50);
}

TEST(ViewerController, StartsInCameraModeWithTumbleAndNoDragTarget) {
    ViewerController c(kViewerRect, kPaletteRect, nullptr, false);
    EXPECT_EQ(c.mode(), ViewerController::kCameraMode);
    EXPECT_EQ(c.tool(), ViewerController::kTumble);
    EXPECT_EQ(c.dragTarget(), ViewerController::kToNobody);
    EXPECT_EQ(c.viewKind(), ViewerController::kSceneView);
    EXPECT_EQ(c.manipulator(), nullptr);
    ASSERT_NE(c.commandPalette(), nullptr);
    EXPECT_FALSE(commandsOf(c).visible);
    // A controller in the panel has no command palette at all, so callers have to expect null.
    // Outside the panel it exists from the start, hidden.
    ViewerController panel(kViewerRect, kPaletteRect, nullptr, true);
    EXPECT_EQ(panel.commandPalette(), nullptr);
}

TEST(ViewerController, BeforeASceneToolsAndModesAreOnlyStored) {
    ViewerController c(kViewerRect, kPaletteRect, nullptr, false);
    // Tool 9 doesn't exist, yet it is kept as given while there is no manipulator to translate it
    // for. With a scene attached the same call ends in kNoTool.
    c.setTool(9);
    EXPECT_EQ(c.tool(), 9);
    EXPECT_FALSE(c.toolActive());
    c.setMode(ViewerController::kLightMode);
    EXPECT_EQ(c.mode(), ViewerController::kLightMode);
}

TEST(ViewerController, AttachSceneBindsTheFixedCamerasAndPassesModeAndTool) {
    test::ViewerScene v;
    // Has to be in the scene before attachScene, which looks for the profile camera then.
    auto* profileCam = new CameraX(v.scene.get(), "profile_cam");
    ViewerController c(kViewerRect, kPaletteRect, nullptr, false);
    // Set before there is a manipulator, so the values found on it later prove that attachScene
    // hands over the stored state.
    c.setMode(ViewerController::kObjectMode);
    c.setTool(ViewerController::kTrack);
    c.setObjectAxisMode(true);
    c.attachScene(v.scene.get());
    ASSERT_NE(c.manipulator(), nullptr);
    EXPECT_EQ(c.manipulator()->camera(), v.camera);
    EXPECT_EQ(c.profileManipulator()->camera(), profileCam);
    // The view rectangle names pixels, not sizes, so its last column is the width less one: 299
    // for a width of 300. y0 is the bottom row, so y grows upwards.
    EXPECT_EQ(c.manipulator()->viewRect().x1, test::kViewWidth - 1);
    EXPECT_EQ(c.manipulator()->viewRect().y0, test::kViewHeight - 1);
    EXPECT_EQ(c.manipulator()->mode(), Manipulator::kObjectMode);
    EXPECT_EQ(c.manipulator()->tool(), Manipulator::kTrack);
    EXPECT_EQ(c.manipulator()->objectAxisMode(), 1);
    EXPECT_EQ(c.dragTarget(), ViewerController::kToManipulator);
    EXPECT_EQ(windowOf(c).backgroundResets, 1);
    EXPECT_EQ(c.viewerCamera(), v.camera);
}

TEST(ViewerController, ToolsWithAManipulator) {
    test::ViewerScene v;
    ViewerController c(kViewerRect, kPaletteRect, nullptr, false);
    c.attachScene(v.scene.get());
    c.setTool(ViewerController::kZoom);
    // Zoom reaches the manipulator but doesn't count as an active tool, so toolActive can't be
    // used to ask whether a tool is set.
    EXPECT_FALSE(c.toolActive());
    EXPECT_EQ(c.manipulator()->tool(), Manipulator::kZoom);
    c.setTool(ViewerController::kPick);
    EXPECT_TRUE(c.toolActive());
    EXPECT_EQ(c.manipulator()->tool(), Manipulator::kPick);
    // With a scene attached an unknown tool is replaced by kNoTool instead of being stored.
    c.setTool(9);
    EXPECT_EQ(c.tool(), ViewerController::kNoTool);
    EXPECT_FALSE(c.toolActive());
    c.setMode(ViewerController::kLightMode);
    EXPECT_EQ(c.manipulator()->mode(), Manipulator::kLightMode);
    c.setMode(ViewerController::kCameraMode);
    EXPECT_EQ(c.manipulator()->mode(), Manipulator::kCameraMode);
}

TEST(ViewerController, KeysOfTheSceneView) {
    test::ViewerScene v;
    ViewerController c(kViewerRect, kPaletteRect, nullptr, false);
    c.attachScene(v.scene.get());
    // Object mode comes first because SCALE is disabled in camera mode and S would be refused.
    ASSERT_TRUE(c.handleKey(keyEvent('o')));
    EXPECT_EQ(c.mode(), ViewerController::kObjectMode);
    struct {
        // The lower-case entries check that case doesn't matter. The row ends on S, which leaves
        // SCALE chosen for the step after it.
        int32_t key, tool;
    } const tools[] = {{'R', 1}, {'M', 2}, {'D', 3}, {'V', 4}, {'Z', 5}, {'S', 6}, {'t', 0}, {'s', 6}};
    for (const auto& k : tools) {
        EXPECT_TRUE(c.handleKey(keyEvent(k.key))) << char(k.key);
        EXPECT_EQ(c.tool(), k.tool) << char(k.key);
    }
    // SCALE stays the tool after the switch to CAMERA (its button disabled) until another tool is chosen.
    ASSERT_TRUE(c.handleKey(keyEvent('C')));
    EXPECT_EQ(c.mode(), ViewerController::kCameraMode);
    EXPECT_EQ(c.tool(), ViewerController::kScale);
    // Leaves SCALE first, so that the refused S below can be told from one that was accepted.
    EXPECT_TRUE(c.handleKey(keyEvent('T')));
    // In camera mode S is used but the disabled SCALE button refuses it.
    EXPECT_TRUE(c.handleKey(keyEvent('S')));
    EXPECT_EQ(c.tool(), ViewerController::kTumble);
    // Picks a tool other than TUMBLE, so that the light mode's return to TUMBLE can be seen.
    ASSERT_TRUE(c.handleKey(keyEvent('M')));
    ASSERT_TRUE(c.handleKey(keyEvent('L')));
    EXPECT_EQ(c.mode(), ViewerController::kLightMode);
    EXPECT_EQ(c.tool(), ViewerController::kTumble);
    EXPECT_EQ(c.manipulator()->mode(), Manipulator::kLightMode);
    EXPECT_FALSE(c.handleKey(keyEvent('Q')));
    EXPECT_FALSE(c.handleKey(keyEvent(win32::VK_SPACE)));
}

// Viewer services that count the camera stores asked of them.
struct StoreCounter : ViewerWindowServices {
    void saveCurrentCamera() override { ++stores; }
    int32_t stores = 0;
};

TEST(ViewerController, ArrowsNudgeRedrawAndStoreTheCameraInCameraMode) {
    test::ViewerScene v;
    StoreCounter counter;
    ViewerController c(kViewerRect, kPaletteRect, nullptr, false, ViewerPorts{nullptr, &counter});
    c.attachScene(v.scene.get());
    const Vector3 eyeBefore = v.camera->eye();
    const double turnBefore = v.camera->tumbleLeftRight();
    // Taken after attachScene, so redraws made while attaching don't count.
    const int32_t redraws = windowOf(c).redraws;
    ASSERT_TRUE(c.handleKey(keyEvent(win32::VK_LEFT)));
    EXPECT_TRUE(c.dirty());
    EXPECT_EQ(windowOf(c).redraws, redraws + 1);
    EXPECT_EQ(counter.stores, 1);
    // A nudge may move the eye or turn the camera, depending on the tool, so a change in any of
    // these values is enough.
    EXPECT_TRUE(v.camera->eye().x != eyeBefore.x || v.camera->eye().y != eyeBefore.y ||
                v.camera->tumbleLeftRight() != turnBefore);
    c.setMode(ViewerController::kObjectMode);
    // In object mode the arrows are still used, but they no longer ask for the camera to be
    // stored: the count stays at 1.
    for (int32_t key : {win32::VK_RIGHT, win32::VK_UP, win32::VK_DOWN}) EXPECT_TRUE(c.handleKey(keyEvent(key)));
    EXPECT_EQ(counter.stores, 1);
}

TEST(ViewerController, RedrawRequestsSetDirty) {
    ViewerController c(kViewerRect, kPaletteRect, nullptr, false);
    c.requestRedraw();
    EXPECT_TRUE(c.dirty());
    EXPECT_EQ(windowOf(c).redraws, 1);
    c.clearDirty();
    EXPECT_FALSE(c.dirty());
}

TEST(ViewerController, MaterialSetUpViewOpensOnlyWithAProfileAndAStyle) {
    // Without a selected extruded object there is no style: nothing changes.
    test::ViewerScene plain;
    ViewerController refused(kViewerRect, kPaletteRect, nullptr, false);
    refused.attachScene(plain.scene.get());
    refused.setViewKind(ViewerController::kMaterialSetupView);
    EXPECT_EQ(refused.viewKind(), ViewerController::kSceneView);
    EXPECT_TRUE(paletteOf(refused).visible);
    EXPECT_FALSE(commandsOf(refused).visible);
    // A refused switch doesn't even ask for a redraw.
    EXPECT_FALSE(refused.dirty());

    test::ProfileView v;
    ASSERT_TRUE(v.ready());
    // Added before attachScene, as the set-up view needs this camera besides the profile and the
    // style.
    new CameraX(v.scene.get(), "dflt_cam");
    ViewerController c(kViewerRect, kPaletteRect, nullptr, false);
    c.attachScene(v.scene.get());
    c.setViewKind(ViewerController::kMaterialSetupView);
    EXPECT_EQ(c.viewKind(), ViewerController::kMaterialSetupView);
    EXPECT_EQ(c.profileEditor()->style(), v.style);
    EXPECT_EQ(c.dragTarget(), ViewerController::kToProfileEditor);
    EXPECT_FALSE(paletteOf(c).visible);
    EXPECT_TRUE(commandsOf(c).visible);
    EXPECT_TRUE(c.dirty());

    // Keys of the material set-up view: D, G, S, Z pick palette tools; arrows are not used.
    struct {
        // The camera tools 3, 4 and 5 give the drag to target 2, the edit tool 0 to target 1. The
        // lower-case g shows that case doesn't matter here either.
        int32_t key, paletteTool, target;
    } const keys[] = {{'D', 3, 2}, {'g', 4, 2}, {'Z', 5, 2}, {'S', 0, 1}};
    for (const auto& k : keys) {
        EXPECT_TRUE(c.handleKey(keyEvent(k.key))) << char(k.key);
        EXPECT_EQ(c.currentPaletteTool(), k.paletteTool);
        // The controller has to tell the palette too, or a key would change the tool while the old
        // button stayed pressed.
        EXPECT_EQ(commandsOf(c).shownTool, k.paletteTool);
        EXPECT_EQ(c.dragTarget(), k.target);
    }
    EXPECT_FALSE(c.handleKey(keyEvent(win32::VK_LEFT)));
    EXPECT_FALSE(c.handleKey(keyEvent('T')));
    EXPECT_EQ(c.profileManipulator()->mode(), Manipulator::kCameraMode);

    // A second call goes back to the 3D view.
    c.setViewKind(ViewerController::kMaterialSetupView);
    EXPECT_EQ(c.viewKind(), ViewerController::kSceneView);
    EXPECT_EQ(c.dragTarget(), ViewerController::kToManipulator);
    EXPECT_TRUE(paletteOf(c).visible);
    EXPECT_FALSE(commandsOf(c).visible);
}

TEST(ViewerController, ThePanelNeverShowsTheMaterialSetUpView) {
    test::ProfileView v;
    ASSERT_TRUE(v.ready());
    new CameraX(v.scene.get(), "dflt_cam");
    ViewerController c(kViewerRect, kPaletteRect, nullptr, true);
    c.attachScene(v.scene.get());
    c.setViewKind(ViewerController::kMaterialSetupView);
    EXPECT_EQ(c.viewKind(), ViewerController::kSceneView);
    EXPECT_TRUE(paletteOf(c).visible);
    // Unlike the refusal for want of a style, a refusal in the panel still leaves the controller
    // dirty.
    EXPECT_TRUE(c.dirty());
}

TEST(ViewerController, PaletteToolsOutsideTheRangeLeaveNoDragTarget) {
    ViewerController c(kViewerRect, kPaletteRect, nullptr, false);
    // No scene is attached: the drag target follows from the tool number alone, and 8 is outside
    // the range.
    c.setPaletteTool(8);
    EXPECT_EQ(c.dragTarget(), ViewerController::kToNobody);
    EXPECT_FALSE(c.toolActive());
    c.setPaletteTool(1);
    EXPECT_EQ(c.dragTarget(), ViewerController::kToProfileEditor);
    EXPECT_TRUE(c.toolActive());
}

} // namespace
} // namespace qx
