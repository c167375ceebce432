// The lights page: its pop-up of the scene's lights (values 10605 + i, bold for shadows, italic for off), the picked
// light with "Ambient" special, "Turn On This Light" with its undo level, "Disable All Shadows" as the project's
// shadows flag, scenes of one and of no light, and the lighting preview's camera, trackball and turning drag.
#include "bins/pages/LightsTab.h"

#include "bins/pages/PageRequests.h"
#include "bins/pages/QuendLightingViewer.h"
#include "host/PushedLights.h"
#include "kt/controls/ktCheckbox.h"
#include "kt/controls/ktMenu.h"
#include "platform/gl/Wgl.h"
#include "platform/win32/InputDriver.h"
#include "scene/camera/CameraX.h"
#include "scene/camera/LightX.h"
#include "scene/ports/RenderViewPort.h"
#include "setup/viewer/LightTrackball.h"
#include "setup/viewer/Manipulator.h"
#include "tests/bins/pages/GoldenPage.h"
#include "tests/bins/pages/PageFixture.h"
#include "tests/scene/io/MemorySceneStream.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace qx::test {
namespace {

// Commands and mouse events are built by hand and passed straight to the handlers, so each test
// sees the result as soon as the call returns. The scene, project settings and undo helpers come
// from PageFixture; the helpers below only read the menu back and build events.
class LightsPage : public PageFixture {
protected:
    // Reads the menu back in item order as text and value pairs, so a single comparison catches a
    // wrong label, a wrong value and a wrong order together.
    std::vector<std::pair<std::string, int32_t>> items(ktMenu& menu) {
        std::vector<std::pair<std::string, int32_t>> out;
        for (int32_t i = 0; i < menu.itemCount(); ++i) {
            // itemText gets no separate length, so the buffer takes the menu's own entry size.
            char text[ktMenu::kTextEntrySize];
            menu.itemText(i, text);
            out.emplace_back(text, menu.valueAt(i));
        }
        return out;
    }
    // The value matters for the menu, where it names the picked item. For the check boxes the
    // tests send 0 whether the box was ticked or cleared, so the box must be set first and the
    // handler has to take the new state from the box itself. The handler is expected to return
    // false for each command sent here.
    void send(LightsTab& tab, int32_t id, int32_t value) {
        ktEvent e = commandEvent(&tab, id, value);
        EXPECT_FALSE(tab.onCommand(e));
    }
    ktEvent mouseAt(ktWindow* window, int32_t x, int32_t y) {
        ktEvent e(window);
        e.point = ktPoint(x, y);
        return e;
    }
    // Reads the project's render settings rather than the box, so a test can tell a change on the
    // page from a change in the project.
    bool shadowsFlag() { return renderView().settings.testFlags(RenderSettings::kRenderShadows); }
};

// Ambient holds index 0, so "Light n" sits at index n: filling the menu picks index 1, which is
// "Light 1" with value 10606. The preview's trackball has to follow the same pick, or a drag would
// turn another light than the one shown.
TEST_F(LightsPage, TheDefaultRigFillsThePopupAndPicksLightOne) {
    LightsTab tab(ktRect(0, 0, 300, 140), nullptr);
    tab.fillLightMenu();
    const std::vector<std::pair<std::string, int32_t>> expected = {
        {"Ambient", 10605}, {"Light 1", 10606}, {"Light 2", 10607}, {"Light 3", 10608},
        {"Light 4", 10609}, {"Light 5", 10610}, {"Light 6", 10611}};
    EXPECT_EQ(items(*tab.lightMenu()), expected);
    ASSERT_NE(tab.currentLight(), nullptr);
    EXPECT_STREQ(tab.currentLight()->name(), "Light 1");
    EXPECT_EQ(tab.lightMenu()->currentIndex(), 1);
    EXPECT_TRUE(tab.preview()->dragAllowed());
    EXPECT_EQ(tab.preview()->trackball()->light(), tab.currentLight());
}

// The lights are changed before the menu is filled, because the styles are read back from that
// fill. "Light 2" is index 2, hence 10607, and gets both marks at once to show that bold and
// italic are independent. "Light 3" has its shadows turned off explicitly so that the result does
// not rest on the rig's defaults.
TEST_F(LightsPage, ItemsAreBoldForShadowsAndItalicWhenOff) {
    LightX* light = scene().findLight("Light 2");
    light->setCastsShadow(true);
    setLightOn(*light, false);
    scene().findLight("Light 3")->setCastsShadow(false);
    LightsTab tab(ktRect(0, 0, 300, 140), nullptr);
    tab.fillLightMenu();
    const ktMenuItemStyle* both = tab.lightMenu()->styleForValue(10607);
    ASSERT_NE(both, nullptr);
    EXPECT_TRUE(both->bold);
    EXPECT_TRUE(both->italic);
    // A light that is on and casts no shadow still has a style entry, with both marks off, so the
    // lookup is not null here either.
    const ktMenuItemStyle* plain = tab.lightMenu()->styleForValue(10608);
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->bold);
    EXPECT_FALSE(plain->italic);
}

// The box says "disable", so it shows the inverse of the flag: flag off means box ticked. Picking
// Ambient clears and disables the box, but that is display only and must not be written back as
// "shadows on".
TEST_F(LightsPage, AmbientDisablesTheShadowsBoxWithoutTouchingTheFlag) {
    renderView().settings.setFlags(RenderSettings::kRenderShadows, false);
    LightsTab tab(ktRect(0, 0, 300, 140), nullptr);
    tab.fillLightMenu();
    EXPECT_TRUE(tab.shadowsBox()->isChecked());
    send(tab, LightsTab::kLightMenuId, 10605);
    EXPECT_STREQ(tab.currentLight()->name(), "Ambient");
    EXPECT_FALSE(tab.shadowsBox()->isChecked());
    EXPECT_TRUE(tab.shadowsBox()->isDisabled());
    EXPECT_FALSE(shadowsFlag());
    EXPECT_FALSE(tab.preview()->dragAllowed());
    send(tab, LightsTab::kLightMenuId, 10607);
    EXPECT_STREQ(tab.currentLight()->name(), "Light 2");
    EXPECT_FALSE(tab.shadowsBox()->isDisabled());
    // Going back to an ordinary light enables the box again but does not tick it; it stays as
    // Ambient left it.
    EXPECT_FALSE(tab.shadowsBox()->isChecked());
}

// Filling the menu has already picked "Light 1", so the box acts on that light. The box is cleared
// first and the command sent second, as the command itself carries no state.
TEST_F(LightsPage, TurningALightOffRecordsOneUndoLevel) {
    LightsTab tab(ktRect(0, 0, 300, 140), nullptr);
    tab.fillLightMenu();
    const int32_t before = undoLevels();
    tab.onBox()->uncheck();
    send(tab, LightsTab::kOnBoxId, 0);
    EXPECT_EQ(undoLevels(), before + 1);
    EXPECT_FALSE(isLightOn(*scene().findLight("Light 1")));
    // The command restyles the menu item by itself; the test does not fill the menu again.
    EXPECT_TRUE(tab.lightMenu()->styleForValue(10606)->italic);
    undo(scene());
    // The light is looked up by name again after the undo, so no pointer from before it is relied
    // on.
    EXPECT_TRUE(isLightOn(*scene().findLight("Light 1")));
}

TEST_F(LightsPage, DisableAllShadowsIsTheProjectsShadowsFlag) {
    LightsTab tab(ktRect(0, 0, 300, 140), nullptr);
    // Starts from a known state: after the reset the flag is on, whatever the scene had before.
    tab.resetShadows();
    EXPECT_TRUE(shadowsFlag());
    const int32_t before = undoLevels();
    tab.shadowsBox()->check();
    send(tab, LightsTab::kShadowsBoxId, 0);
    EXPECT_FALSE(shadowsFlag());
    // The flag is a project setting and not a scene edit, so ticking the box must not add an undo
    // level.
    EXPECT_EQ(undoLevels(), before);
    // Writing the document to memory shows that the flag travels with the saved project and is not
    // merely page state.
    MemorySceneStream saved(&document());
    ASSERT_EQ(document().write(saved), 0);
    EXPECT_NE(saved.out.find("RenderShadows \"0\""), std::string::npos);
    tab.shadowsBox()->uncheck();
    send(tab, LightsTab::kShadowsBoxId, 0);
    EXPECT_TRUE(shadowsFlag());
}

// The menu is left unfilled here on purpose. Construction alone gives a cleared, disabled box, and
// setting up that box must not reach the flag.
TEST_F(LightsPage, BuildingThePageLeavesTheShadowsFlag) {
    renderView().settings.setFlags(RenderSettings::kRenderShadows, true);
    LightsTab tab(ktRect(0, 0, 300, 140), nullptr);
    EXPECT_TRUE(shadowsFlag());
    EXPECT_FALSE(tab.shadowsBox()->isChecked());
    EXPECT_TRUE(tab.shadowsBox()->isDisabled());
}

TEST_F(LightsPage, OneLightAndNoLightScenesOpenThePage) {
    while (scene().lightCount() > 1) delete scene().light(scene().lightCount() - 1);
    // The loop above deletes from the end, so the light left over is index 0, Ambient. With no
    // index 1 to pick, the fill falls back to it and the menu stays enabled.
    LightsTab tab(ktRect(0, 0, 300, 140), nullptr);
    tab.fillLightMenu();
    ASSERT_NE(tab.currentLight(), nullptr);
    EXPECT_STREQ(tab.currentLight()->name(), "Ambient");
    EXPECT_FALSE(tab.lightMenu()->isDisabled());

    // This deletes the light the page has picked, so the menu is filled again before the page is
    // asked for its current light.
    delete scene().light(0);
    tab.fillLightMenu();
    EXPECT_EQ(tab.currentLight(), nullptr);
    EXPECT_TRUE(tab.lightMenu()->isDisabled());
    EXPECT_TRUE(tab.onBox()->isDisabled());
    EXPECT_EQ(tab.lightMenu()->itemCount(), 0);
    // With no light picked, a box command and a menu value that has no item must both be harmless:
    // send expects the usual false, and the current light stays null.
    send(tab, LightsTab::kOnBoxId, 0);
    send(tab, LightsTab::kLightMenuId, 10606);
    EXPECT_EQ(tab.currentLight(), nullptr);
}

// Indexes are clamped to the list. With seven lights the range is 0 to 6, so 40 becomes 6 and -3
// becomes 0.
TEST_F(LightsPage, SelectingPastTheListPicksTheLastLight) {
    LightsTab tab(ktRect(0, 0, 300, 140), nullptr);
    tab.fillLightMenu();
    tab.selectLight(40);
    EXPECT_STREQ(tab.currentLight()->name(), "Light 6");
    tab.selectLight(-3);
    EXPECT_STREQ(tab.currentLight()->name(), "Ambient");
}

TEST_F(LightsPage, ThePreviewLooksThroughLightingCamWithItsOwnAspect) {
    LightsTab tab(ktRect(0, 0, 300, 140), nullptr);
    tab.fillLightMenu();
    CameraX* camera = scene().findCamera("lighting_cam");
    ASSERT_NE(camera, nullptr);
    // The aspect matches the trackball's view rectangle below, whose edges are inclusive: 0 to 107
    // is 108 pixels across and 109 to 0 is 110 pixels down. y0 is the larger value, so the
    // rectangle runs from the bottom edge up.
    EXPECT_DOUBLE_EQ(camera->aspect(), 108.0 / 110.0);
    LightTrackball* ball = tab.preview()->trackball();
    ASSERT_NE(ball, nullptr);
    EXPECT_EQ(ball->camera(), camera);
    EXPECT_EQ(ball->viewRect().x0, 0);
    EXPECT_EQ(ball->viewRect().x1, 107);
    EXPECT_EQ(ball->viewRect().y0, 109);
    EXPECT_EQ(ball->viewRect().y1, 0);
    char type[64];
    tab.preview()->typeName(type);
    EXPECT_STREQ(type, "QuendLightingViewer");
}

// The camera is deleted before the page is built. By the time the menu is filled it must exist
// again under the same name, and the preview must have a trackball.
TEST_F(LightsPage, AMissingLightingCameraIsMadeAgain) {
    delete scene().findCamera("lighting_cam");
    LightsTab tab(ktRect(0, 0, 300, 140), nullptr);
    tab.fillLightMenu();
    ASSERT_NE(scene().findCamera("lighting_cam"), nullptr);
    EXPECT_NE(tab.preview()->trackball(), nullptr);
}

TEST_F(LightsPage, DraggingInThePreviewTurnsThePickedLightOnly) {
    LightsTab tab(ktRect(0, 0, 300, 140), nullptr);
    tab.fillLightMenu();
    QuendLightingViewer& preview = *tab.preview();
    tab.selectLight(0);
    LightX* ambient = scene().light(0);
    const Vector3 ambientBefore = ambient->transform().rotate();
    int32_t before = undoLevels();
    // The same three events serve both halves of the test, so the picked light alone decides
    // whether the drag does something.
    ktEvent down = mouseAt(&preview, 50, 50), move = mouseAt(&preview, 80, 60), up = mouseAt(&preview, 80, 60);
    EXPECT_FALSE(preview.onMouseDown(down));
    EXPECT_FALSE(preview.dragging());
    EXPECT_FALSE(preview.onMouseMove(move));
    EXPECT_FALSE(preview.onMouseUp(up));
    EXPECT_EQ(undoLevels(), before);
    EXPECT_EQ(ambient->transform().rotate().y, ambientBefore.y);

    tab.selectLight(1);
    LightX* light = tab.currentLight();
    const Vector3 start = light->transform().rotate();
    // The undo count is taken again after the new pick, so only the drag itself is counted.
    before = undoLevels();
    preview.onMouseDown(down);
    EXPECT_TRUE(preview.dragging());
    preview.onMouseMove(move);
    // A second move within one press shows that the undo level belongs to the whole drag and not
    // to each move.
    ktEvent further = mouseAt(&preview, 90, 70);
    preview.onMouseMove(further);
    preview.onMouseUp(up);
    EXPECT_FALSE(preview.dragging());
    EXPECT_EQ(undoLevels(), before + 1);
    const Vector3 end = light->transform().rotate();
    // A change on a single axis is enough, since which angles move depends on the camera and the
    // trackball.
    EXPECT_TRUE(end.x != start.x || end.y != start.y || end.z != start.z);
}

TEST_F(LightsPage, LooksLikeTheCheckedInPicture) {
    if (!wgl::driverAvailable()) GTEST_SKIP() << "no EGL surfaceless driver";
    ktWindow window(ktRect(0, 0, 310, 150), nullptr, "", true, false, false);
    window.create();
    // The page keeps the 300 by 140 size used in the other tests, set 4 and 6 pixels into its
    // parent.
    LightsTab tab(ktRect(4, 6, 304, 146), &window);
    tab.fillLightMenu();
    window.redraw();
    // Pending window messages are handled before the picture is compared, so the page has had its
    // chance to paint.
    win32::driver::pumpMessages();
    expectLooksLikeGolden(tab.handle(), "lights-tab.png");
}

} // namespace
} // namespace qx::test

namespace qx::test {
namespace {

// The requests name no page, so they have to find the live tab on their own. The select request
// takes a list index, where 3 is "Light 3" because Ambient is 0. The last request is not one these
// pages answer, and false tells the caller so.
TEST_F(LightsPage, TheDocumentsRequestsReachThePage) {
    LightsTab tab(ktRect(0, 0, 300, 140), nullptr);
    EXPECT_TRUE(answerPageRequest(SetupRequest::kLightsTabFillMenu, 0));
    EXPECT_EQ(tab.lightMenu()->itemCount(), 7);
    EXPECT_TRUE(answerPageRequest(SetupRequest::kLightsTabSelectLight, 3));
    EXPECT_STREQ(tab.currentLight()->name(), "Light 3");
    EXPECT_TRUE(answerPageRequest(SetupRequest::kLightsTabRefreshPreview, 0));
    EXPECT_TRUE(answerPageRequest(SetupRequest::kLightEditRefreshBin, 1));
    EXPECT_FALSE(answerPageRequest(SetupRequest::kDeselectAll, 0));
}

} // namespace
} // namespace qx::test
