// The effect-controls panel and the host's events for it: made on the first draw, the popups of its modes, the
// composition's camera and lights, the light and set popups, and clicks, double clicks and drags.
#include "host/Application.h"
#include "host/SequenceData.h"
#include "kt/controls/ktMenu.h"
#include "kt/controls/ktPictureButton.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/InputDriver.h"
#include "platform/win32/Snapshot.h"
#include "platform/win32/User.h"
#include "scene/camera/LightX.h"
#include "scene/doc/SceneX.h"
#include "scene/ports/RenderViewPort.h"
#include "scene/project/QuendSceneManager.h"
#include "setup/app/SetupHostGlue.h"
#include "setup/app/SetupServices.h"
#include "setup/app/SetupSide.h"
#include "setup/viewer/LightTrackball.h"
#include "setup/viewer/Manipulator.h"
#include "setup/viewer/ViewerController.h"
#include "setup/window/EffectControlsPanel.h"
#include "setup/window/SetupMainWindow.h"
#include "tests/setup/kit/KitScenes.h"
#include "tests/setup/kit/SceneFixtures.h"
#include "tests/setup/window/SetupFixture.h"
#include "tests/support/EachCase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace qx::test {

namespace {

using P = EffectControlsPanel;

// Where the host shows the panel in its window.
constexpr int32_t kFrameLeft = 20;
// Both offsets are nonzero and unequal, so a coordinate that skips the frame's origin or swaps the
// axes lands somewhere else.
constexpr int32_t kFrameTop = 30;

} // namespace

// Drives the panel through the module's entry point and reads the results back from the instance's
// sequence record. What a draw finds depends on host->platformData: unset it yields no window,
// giveHostWindow makes it yield a device context, and giveHostPixels a pixel buffer. A test calls
// startInstance, then one of those two, then draw; panel() dereferences a pointer that stays null
// until a panel has been made.
class EffectPanelTest : public SetupWindowTest {
protected:
    // The host's effect-controls window and its device context, handed out for the event's window reference.
    void giveHostWindow() {
        // The window is larger than the panel's frame needs, which leaves host area around the
        // panel for presses that miss it.
        hostWindow = std::make_unique<ktWindow>(ktRect(0, 0, 400, 320), nullptr, "Effect Controls", true, false, false);
        hostWindow->create();
        hostWindow->show();
        dc = win32::GetDC(hostWindow->handle());
        // Answers only for the address of windowRef and selector 0. A request for the pixel
        // surface gets the bad-parameter error here, so the panel has to work from the device
        // context.
        host->platformData = [this](void* ref, int32_t which, void* data) {
            if (ref != &windowRef || which != 0) return PF_Err_BAD_CALLBACK_PARAM;
            *static_cast<win32::HDC*>(data) = dc;
            return PF_Err_NONE;
        };
    }
    void TearDown() override {
        // The device context goes back while the window's handle and the desktop still stand,
        // because the base class resets the desktop. In tests that never called giveHostWindow
        // both dc and hostWindow are null, and the check keeps the handle from being asked for.
        if (dc != nullptr) win32::ReleaseDC(hostWindow->handle(), dc);
        SetupWindowTest::TearDown();
    }
    // The event starts zeroed, so any output flag found after the call was set by the module. The
    // frame is given as left, top, right and bottom, not as a position and a size.
    PF_EventExtra event(PF_EventType type) {
        PF_EventExtra e{};
        e.contextH = &windowRef;
        e.e_type = type;
        e.current_frame = {kFrameLeft, kFrameTop, kFrameLeft + P::kWidth, kFrameTop + P::kHeight};
        return e;
    }
    PF_Err draw() {
        PF_EventExtra e = event(PF_Event_DRAW);
        return host->call(PF_Cmd_EVENT, instance, &e);
    }
    // A press (or a drag: release when last) at a point of the panel.
    PF_EventExtra mouse(PF_EventType type, int32_t x, int32_t y, bool last = false) {
        // The point is given relative to the panel and sent relative to the window: (210, 244)
        // goes out as (230, 274). The click and the drag keep their details in different members
        // of the event's union, so the type decides which one is filled.
        PF_EventExtra e = event(type);
        PF_DoClickEventInfo& info = type == PF_Event_DO_CLICK ? e.u.do_click : e.u.drag;
        info.screen_point.h = static_cast<int16_t>(kFrameLeft + x);
        info.screen_point.v = static_cast<int16_t>(kFrameTop + y);
        info.last_time = last ? 1 : 0;
        EXPECT_EQ(host->call(PF_Cmd_EVENT, instance, &e), PF_Err_NONE);
        // The event comes back by value with what the module wrote into it, so callers can check
        // the output flags and send_drag.
        return e;
    }
    // This is a copy of the handle's bytes at this moment, so it must be taken again after each
    // event. If the handle is shorter than the record, the remaining fields stay zero.
    SequenceRecord record() {
        SequenceRecord r{};
        const std::vector<uint8_t> bytes = host->heap().bytes(instance.sequence);
        std::memcpy(&r, bytes.data(), std::min(bytes.size(), sizeof r));
        return r;
    }
    EffectControlsPanel& panel() { return *side().panel(); }
    // Calls the panel's handler directly, without a host event or a queued message, so its effects
    // can be checked as soon as this returns.
    void command(int32_t id, int32_t value) {
        ktEvent e(&panel());
        e.id = id;
        e.value = value;
        (void)panel().onCommand(e);
    }
    std::vector<PF_ParamDef> paramValues() {
        std::vector<PF_ParamDef> values;
        // Index 0 is the input layer in the After Effects plug-in interface and holds no setting,
        // so the values start at 1.
        for (int32_t i = 1; i < static_cast<int32_t>(host->params().size()); ++i)
            values.push_back(host->paramAt(i, host->currentTime));
        return values;
    }
    // Compares the raw bytes of each value union, which works whatever the parameter's type is.
    // Entries beyond the shorter list are not counted.
    static int32_t differing(const std::vector<PF_ParamDef>& a, const std::vector<PF_ParamDef>& b) {
        int32_t n = 0;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i)
            if (std::memcmp(&a[i].u, &b[i].u, sizeof a[i].u) != 0) ++n;
        return n;
    }

    // A host of another window layer: it hands over its window's pixels (what it said in described) and no device
    // context.
    void giveHostPixels(const PF_HostSurface& described) {
        // The description is captured by value, but its pixels pointer still refers to the
        // fixture's buffer, which must stay in place while the host can be asked.
        host->platformData = [this, described](void* ref, int32_t which, void* data) {
            if (ref != &windowRef || which != PF_PlatData_HOST_SURFACE) return PF_Err_BAD_CALLBACK_PARAM;
            auto* surface = static_cast<PF_HostSurface*>(data);
            // The caller has to fill in struct_size before asking; a request of another size is
            // refused before anything is written to it.
            if (surface->struct_size != sizeof(PF_HostSurface)) return PF_Err_BAD_CALLBACK_PARAM;
            const uint32_t asked = surface->struct_size;
            *surface = described;
            // A wrong size in the description is passed on as it is, which the damaged-size case
            // below depends on.
            if (described.struct_size == sizeof(PF_HostSurface)) surface->struct_size = asked;
            return PF_Err_NONE;
        };
    }
    // Refills the shared buffer and describes it with four bytes a pixel and no padding, so a
    // width of 400 gives rows of 1600 bytes. A later call may move the buffer, which leaves the
    // pointer in earlier descriptions stale.
    PF_HostSurface hostPixels(int32_t width, int32_t height) {
        pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), kHostColour);
        PF_HostSurface s{};
        s.struct_size = sizeof s;
        s.width = width;
        s.height = height;
        s.rowbytes = width * 4;
        s.pixels = pixels.data();
        s.screen_h = 500;
        s.screen_v = 60;
        return s;
    }
    // Marks a pixel nobody has painted; the tests look for pixels that still hold it or no longer
    // do.
    static constexpr uint32_t kHostColour = 0x123456;

    // Only the address matters: it is the window reference the events carry and the callbacks
    // compare.
    int windowRef = 0;
    std::vector<uint32_t> pixels;
    std::unique_ptr<ktWindow> hostWindow;
    win32::HDC dc = nullptr;
};

TEST_F(EffectPanelTest, TheFirstDrawMakesAndShowsThePanelAndTheNextOnlyRepaints) {
    startInstance();
    giveHostWindow();
    ASSERT_EQ(draw(), PF_Err_NONE);
    ASSERT_NE(side().panel(), nullptr);
    EXPECT_FALSE(panel().isHidden());
    // The panel reports the host window's own handle, and keeps the left edge of the event's frame
    // as its offset inside that window.
    EXPECT_EQ(panel().handle(), hostWindow->handle());
    EXPECT_EQ(panel().originX(), kFrameLeft);
    EXPECT_EQ(app().currentViewer(), panel().viewer());
    EXPECT_EQ(record().panelWindow, hostWindow->handle());
    // This choice differs from the state of a new panel, so finding set 2 after the second draw
    // shows that the same panel was kept. Choosing a set this way does not change the mode, so the
    // views menu stays the shown popup.
    panel().selectSet(2);
    ASSERT_EQ(draw(), PF_Err_NONE);
    EXPECT_EQ(panel().currentSet(), 2);
    EXPECT_EQ(panel().shownPopup(), panel().menu(P::kViewsMenu));
    EXPECT_STREQ(panel().menu(P::kViewsMenu)->label(), "Views...");
    EXPECT_FALSE(panel().menu(P::kViewsMenu)->isHidden());
}

TEST_F(EffectPanelTest, EventsWithoutADeviceContextOrOfAnUnknownTypeChangeNothing) {
    startInstance();
    ASSERT_EQ(draw(), PF_Err_NONE); // the host has no window to give
    EXPECT_EQ(side().panel(), nullptr);
    EXPECT_EQ(record().panelWindow, nullptr);
    giveHostWindow();
    // A window is on offer now, so the panel that is still missing shows that this event type does
    // not lead to one being made.
    PF_EventExtra odd = event(static_cast<PF_EventType>(7));
    EXPECT_EQ(host->call(PF_Cmd_EVENT, instance, &odd), PF_Err_NONE);
    EXPECT_EQ(side().panel(), nullptr);
    EXPECT_EQ(odd.evt_out_flags, 0);
}

TEST_F(EffectPanelTest, PressesOneSecondAndThreePixelsApartAreDoubleClicksAndTwoSecondsApartAreNot) {
    startInstance();
    giveHostWindow();
    ASSERT_EQ(draw(), PF_Err_NONE);
    int32_t now = 100;
    // The clock counts whole seconds and reads the local variable by reference, so the test moves
    // time by assigning to now.
    setupHostGlue().secondsClock = [&] { return now; };
    // The "Update:" caption takes presses without doing anything with them.
    const int32_t x = 210;
    const int32_t y = 244;
    PF_EventExtra first = mouse(PF_Event_DO_CLICK, x, y);
    EXPECT_EQ(first.evt_out_flags, PF_EO_HANDLED_EVENT);
    EXPECT_EQ(first.u.do_click.send_drag, 1);
    EXPECT_EQ(record().lastClickTime, 100);
    now = 101;
    // One second and three pixels in each direction from the first press, which is near enough for
    // a double click.
    PF_EventExtra second = mouse(PF_Event_DO_CLICK, x + 3, y + 3);
    EXPECT_EQ(second.u.do_click.send_drag, 0) << "a double click starts no drag";
    EXPECT_EQ(record().lastClickTime, 100) << "a double click is not remembered";
    // Still measured against the press at second 100. Had the double click been stored, this would
    // be compared with the point (213, 247) and second 101 instead.
    PF_EventExtra third = mouse(PF_Event_DO_CLICK, x, y);
    EXPECT_EQ(third.u.do_click.send_drag, 0) << "the first press is still the last click";
    now = 102;
    // The last remembered press is from second 100, so this one comes two seconds later: it counts
    // as a new click and takes over as the remembered one.
    PF_EventExtra later = mouse(PF_Event_DO_CLICK, x, y);
    EXPECT_EQ(later.u.do_click.send_drag, 1);
    EXPECT_EQ(record().lastClickTime, 102);
    // Five pixels apart in either direction is too far for a double click; four is near enough.
    now = 103;
    // The remembered press is at (210, 244). This one at (215, 244) is five off in x and becomes
    // the remembered one; the next at (215, 249) is five off in y and replaces it in turn. The
    // last at (219, 253) is four off in both directions, hence a double click.
    EXPECT_EQ(mouse(PF_Event_DO_CLICK, x + 5, y).u.do_click.send_drag, 1);
    EXPECT_EQ(mouse(PF_Event_DO_CLICK, x + 5, y + 5).u.do_click.send_drag, 1);
    EXPECT_EQ(record().lastClickTime, 103);
    EXPECT_EQ(mouse(PF_Event_DO_CLICK, x + 9, y + 9).u.do_click.send_drag, 0);
    // The clock refers to a local variable of this test, so it has to be removed before the test
    // returns.
    setupHostGlue().secondsClock = nullptr;
}

TEST_F(EffectPanelTest, DragsWithoutATrackedPressAndPressesOutsideThePanelDoNothing) {
    startInstance();
    giveHostWindow();
    ASSERT_EQ(draw(), PF_Err_NONE);
    PF_EventExtra drag = mouse(PF_Event_DRAG, 100, 100);
    EXPECT_EQ(drag.evt_out_flags, 0);
    EXPECT_EQ(drag.u.drag.send_drag, 0);
    // In window coordinates this is (380, 330), below the 320 rows the host window was made with.
    PF_EventExtra outside = mouse(PF_Event_DO_CLICK, 360, 300);
    EXPECT_EQ(outside.evt_out_flags, 0);
    EXPECT_EQ(record().trackedControl, nullptr);
    // Even a drag marked as the last one is left unhandled when no press has set a tracked
    // control.
    PF_EventExtra release = mouse(PF_Event_DRAG, 100, 100, true);
    EXPECT_EQ(release.evt_out_flags, 0);
}

TEST_F(EffectPanelTest, ACameraDragOnlyRedrawsAndTheReleaseWritesTheCameraParameters) {
    startInstance();
    giveHostWindow();
    ASSERT_EQ(draw(), PF_Err_NONE);
    // The drag below has to act on the camera for the parameter check to mean anything, so the
    // test stops here if a new panel starts in another mode.
    ASSERT_EQ(panel().viewer()->mode(), ViewerController::kCameraMode);
    // Taken after the first draw, so anything written while the panel was made does not count as a
    // change.
    const std::vector<PF_ParamDef> before = paramValues();
    PF_EventExtra press = mouse(PF_Event_DO_CLICK, 150, 100);
    ASSERT_EQ(press.evt_out_flags, PF_EO_HANDLED_EVENT);
    // Each host event is a separate call, so the pressed control is kept in the sequence record
    // until the release clears it.
    EXPECT_NE(record().trackedControl, nullptr);
    mouse(PF_Event_DRAG, 190, 120);
    mouse(PF_Event_DRAG, 230, 140);
    EXPECT_EQ(differing(before, paramValues()), 0) << "nothing is written during the drag";
    // The release is at the point of the last drag and adds no movement of its own; the values it
    // writes come from the drags before it.
    PF_EventExtra release = mouse(PF_Event_DRAG, 230, 140, true);
    EXPECT_EQ(release.evt_out_flags, PF_EO_HANDLED_EVENT);
    EXPECT_EQ(record().trackedControl, nullptr);
    EXPECT_GT(differing(before, paramValues()), 0) << "the release writes the moved camera";
}

TEST_F(EffectPanelTest, TheCompositionsCameraAndLightsDisableTheirControlsAndForceObjectMode) {
    startInstance();
    giveHostWindow();
    // Both flags have to be set before the panel is made, since the checks below are about the
    // state a new panel takes from them.
    app().useCompCamera = true;
    app().useCompLights = true;
    // As the first draw event makes it.
    ASSERT_NE(side().createEffectPanel(hostWindow->handle(), ktRect(0, 0, P::kWidth, P::kHeight)), nullptr);
    EXPECT_TRUE(panel().pictureButton(P::kUpdateCameraButton)->isDisabled());
    EXPECT_TRUE(panel().pictureButton(P::kUpdateLightsButton)->isDisabled());
    EXPECT_TRUE(panel().menu(P::kViewsMenu)->isDisabled());
    EXPECT_TRUE(panel().menu(P::kLightPopup)->isDisabled());
    // With the camera's and the lights' controls both disabled, a new panel starts in object mode
    // rather than camera mode, and the set popup takes the place of the views menu.
    EXPECT_EQ(panel().viewer()->mode(), ViewerController::kObjectMode);
    EXPECT_EQ(panel().shownPopup(), panel().menu(P::kSetPopup));
    // One call switches the update button and the views menu together, so both are checked.
    panel().enableCameraControls(true);
    EXPECT_FALSE(panel().pictureButton(P::kUpdateCameraButton)->isDisabled());
    EXPECT_FALSE(panel().menu(P::kViewsMenu)->isDisabled());
}

TEST_F(EffectPanelTest, TheLightPopupPicksTheSceneLightAndLightZeroBeyondTheLights) {
    startInstance();
    giveHostWindow();
    ASSERT_EQ(draw(), PF_Err_NONE);
    // Index 2 must be a real light for the first pick, and there must be lights to delete for the
    // second.
    ASSERT_GE(scene().lightCount(), 4);
    Manipulator* manipulator = panel().viewer()->manipulator();
    ASSERT_NE(manipulator, nullptr);
    command(P::kLightPopup, 2);
    EXPECT_EQ(manipulator->trackball()->light(), scene().light(2));
    while (scene().lightCount() > 2) scene().deleteMember(scene().light(scene().lightCount() - 1));
    // Two lights are left, with indices 0 and 1, so 2 is the first index past the end and 9 lies
    // far beyond it. Both fall back to light 0 instead of keeping the earlier pick.
    command(P::kLightPopup, 2);
    EXPECT_EQ(manipulator->trackball()->light(), scene().light(0));
    command(P::kLightPopup, 9);
    EXPECT_EQ(manipulator->trackball()->light(), scene().light(0));
}

TEST_F(EffectPanelTest, OlderHostsGetThreeSetsInThePopup) {
    startInstance(11);
    giveHostWindow();
    ASSERT_EQ(draw(), PF_Err_NONE);
    // Only the middle term depends on the host: three sets for major version 11 here, eight for
    // version 13 in the next test. The other entries are the same for both.
    EXPECT_EQ(panel().menu(P::kSetPopup)->itemCount(), 1 + 3 + 2);
}

TEST_F(EffectPanelTest, TheSetPopupListsEightSetsAndRecenterKeepsTheShownSet) {
    startInstance(13);
    giveHostWindow();
    ASSERT_EQ(draw(), PF_Err_NONE);
    ktMenu* sets = panel().menu(P::kSetPopup);
    EXPECT_EQ(sets->itemCount(), 1 + 8 + 2);
    EXPECT_STREQ(sets->label(), "None selected");
    panel().selectSet(2);
    // Recentering arrives through the same popup as the set numbers, so the handler must not take
    // its value for a set. Afterwards the label has to name the shown set again, not the command.
    command(P::kSetPopup, P::kRecenterPivot);
    EXPECT_EQ(panel().currentSet(), 2);
    EXPECT_STREQ(sets->label(), "Set 2");
    // Value 0 clears the choice: no set is current and the label returns to its first text.
    command(P::kSetPopup, 0);
    EXPECT_EQ(panel().currentSet(), 0);
    EXPECT_STREQ(sets->label(), "None selected");
}

// A run of the Set-Up window opened from the panel may switch the project's drawing between wireframe and lit; the
// panel puts back whichever of the two it was before, and shows again the set its viewer had picked.
TEST_F(EffectPanelTest, OpeningTheSetUpWindowFromThePanelKeepsWireframeOrLitAndShowsThePickedSet) {
    startInstance(13);
    giveHostWindow();
    ASSERT_EQ(draw(), PF_Err_NONE);
    RenderViewPort& view = app().sceneManager()->renderView();
    putInSet(scene(), *kit::addCube(scene(), "cube", 10), 2);
    struct Case {
        uint8_t before, duringRun, after;
    } cases[] = {
        {2, 0, 2}, // lit, switched to wireframe in the run: lit again, with mode 2
        {3, 0, 2},
        {0, 2, 0}, // wireframe, switched to lit: wireframe again
        {2, 1, 1}, // lit both times: the run's choice stays
    };
    qx::test::eachCase(cases, [&](const Case& c) {
        // Mode 0 counts as wireframe and 1, 2 and 3 as lit, and only that kind is compared. From 3
        // with 0 chosen in the run, the kind has changed, so lit comes back as 2 and not as 3.
        // From 2 with 1 chosen, both are lit and 1 stays.
        view.drawState.lightingMode = c.before;
        // The set is given to the viewer alone, not to the popup, so the panel has to take its
        // current set and label from the viewer after the run.
        panel().viewer()->setSetNumber(2);
        // Queued before the command, because the command does not return until the window's modal
        // loop ends. The step runs when that loop is idle, changes the mode as a user would, and
        // presses OK; without it nothing would end the run.
        win32::driver::whenIdle([&] {
            view.drawState.lightingMode = c.duringRun;
            press(SetupMainWindow::kOkButton);
        });
        command(P::kOpenSetUpButton, 0);
        EXPECT_EQ(view.drawState.lightingMode, c.after);
        EXPECT_EQ(panel().currentSet(), 2);
        EXPECT_STREQ(panel().menu(P::kSetPopup)->label(), "Set 2");
    });
}

TEST_F(EffectPanelTest, ModeSwitchesShareOnePlaceAmongThePopups) {
    startInstance();
    giveHostWindow();
    ASSERT_EQ(draw(), PF_Err_NONE);
    struct Case {
        void (EffectControlsPanel::*show)(bool);
        int32_t popup;
    };
    // A new panel is already in camera mode, so with this order each case is a real change of
    // mode.
    const Case cases[] = {{&P::showObjectMode, P::kSetPopup},
                          {&P::showLightMode, P::kLightPopup},
                          {&P::showCameraMode, P::kViewsMenu}};
    eachCase(cases, [&](const Case& c) {
        (panel().*c.show)(false);
        // The shown popup must be the mode's own, and the loop checks that the other two are
        // hidden, so that they never overlap in their common place.
        EXPECT_EQ(panel().shownPopup(), panel().menu(c.popup));
        for (int32_t id : {P::kViewsMenu, P::kSetPopup, P::kLightPopup})
            EXPECT_EQ(panel().menu(id)->isHidden(), id != c.popup) << id;
    });
}

} // namespace qx::test

namespace qx::test {

// The panel as the host's window shows it after the first draw: viewer, palette, menus and picture buttons, compared
// with tests/data/setup/effect-controls-panel.png (the viewer's scene drawn by Mesa's llvmpipe; see SOURCES.md there).
// QX_WRITE_GOLDENS=<folder> writes what was drawn there.
TEST_F(EffectPanelTest, ThePanelLooksAsItsSnapshot) {
    startInstance();
    giveHostWindow();
    ASSERT_EQ(draw(), PF_Err_NONE);
    const win32::Image window = win32::snapshot(hostWindow->handle());
    // The snapshot holds the window's frame and caption around its client area.
    win32::RECT outer{};
    win32::GetWindowRect(hostWindow->handle(), &outer);
    win32::POINT origin{0, 0};
    win32::ClientToScreen(hostWindow->handle(), &origin);
    // The client area's origin on the screen minus the window's outer corner gives the thickness
    // of the border and caption. With a border of 8 and a caption of 30, for example, the panel
    // would start at (28, 60) in the snapshot.
    const int left = origin.x - outer.left + kFrameLeft;
    const int top = origin.y - outer.top + kFrameTop;
    // The copy below reads the snapshot at every point of the panel, so a window too small for it
    // must stop the test first.
    ASSERT_GE(window.width, left + P::kWidth);
    ASSERT_GE(window.height, top + P::kHeight);
    win32::Image shot;
    shot.width = P::kWidth;
    shot.height = P::kHeight;
    for (int y = 0; y < P::kHeight; ++y)
        for (int x = 0; x < P::kWidth; ++x) shot.pixels.push_back(window.at(left + x, top + y));
    // Written before the reference is read, so a picture can be produced even when the reference
    // is missing or no longer matches.
    if (const char* dir = std::getenv("QX_WRITE_GOLDENS")) {
        EXPECT_TRUE(win32::writePng(std::string(dir) + "/effect-controls-panel.png", shot));
    }
    win32::Image golden;
    std::string error;
    ASSERT_TRUE(win32::readPng(std::string(QX_TEST_DATA) + "/setup/effect-controls-panel.png", golden, error)) << error;
    // Up to one pixel in a hundred may differ, rounded down: a panel of 300 by 200 would be
    // allowed 600. The sizes must match exactly.
    const win32::ImageDifference d = win32::compareImages(shot, golden);
    EXPECT_TRUE(d.sameSize);
    // Text and the OpenGL view may round a little differently between builds.
    EXPECT_LE(d.differingPixels, P::kWidth * P::kHeight / 100) << "largest difference " << d.largestChannelDifference;
}

TEST_F(EffectPanelTest, AHostOfAnotherWindowLayerGetsThePanelInItsPixelsAndNothingElse) {
    startInstance();
    // The same size as the window giveHostWindow makes, with the panel at the same place in it, so
    // both ways of drawing can be held to one reference picture.
    giveHostPixels(hostPixels(400, 320));
    ASSERT_EQ(draw(), PF_Err_NONE);
    ASSERT_NE(side().panel(), nullptr);
    EXPECT_FALSE(panel().isHidden());
    // The panel sits on the stand-in, which sits where the host's window is.
    win32::HWND standIn = panel().handle();
    ASSERT_NE(standIn, nullptr);
    win32::RECT r{};
    win32::GetWindowRect(standIn, &r);
    EXPECT_EQ(r.left, 500);
    EXPECT_EQ(r.top, 60);
    EXPECT_EQ(r.right - r.left, 400);
    EXPECT_EQ(r.bottom - r.top, 320);
    win32::Image shot;
    shot.width = P::kWidth;
    shot.height = P::kHeight;
    int32_t outside = 0;
    for (int y = 0; y < 320; ++y)
        for (int x = 0; x < 400; ++x) {
            // Rows follow each other without padding, so the index is simply y * 400 + x.
            const uint32_t p = pixels[static_cast<size_t>(y) * 400 + static_cast<size_t>(x)];
            // The right and bottom edges are exclusive, as in the event's frame. Pixels inside
            // build the picture, and those outside must still have the host's colour.
            const bool inFrame =
                x >= kFrameLeft && x < kFrameLeft + P::kWidth && y >= kFrameTop && y < kFrameTop + P::kHeight;
            if (inFrame)
                shot.pixels.push_back(p);
            else if (p != kHostColour)
                ++outside;
        }
    EXPECT_EQ(outside, 0);
    // The file name differs from the other test's, so both pictures can be written to one folder
    // without one replacing the other.
    if (const char* dir = std::getenv("QX_WRITE_GOLDENS")) {
        EXPECT_TRUE(win32::writePng(std::string(dir) + "/host-pixels.png", shot));
    }
    win32::Image golden;
    std::string error;
    ASSERT_TRUE(win32::readPng(std::string(QX_TEST_DATA) + "/setup/effect-controls-panel.png", golden, error)) << error;
    const win32::ImageDifference d = win32::compareImages(shot, golden);
    EXPECT_TRUE(d.sameSize);
    EXPECT_LE(d.differingPixels, P::kWidth * P::kHeight / 100) << "largest difference " << d.largestChannelDifference;
    // A press on a control reaches the panel through the same pixels.
    const PF_EventExtra e = mouse(PF_Event_DO_CLICK, 181 + 9, 240 + 8);
    EXPECT_EQ(e.evt_out_flags, PF_EO_HANDLED_EVENT);
    (void)mouse(PF_Event_DRAG, 181 + 9, 240 + 8 + 40, true);
}

TEST_F(EffectPanelTest, ADamagedDescriptionOfTheHostsPixelsIsNoWindow) {
    struct Case {
        const char* what;
        // Each function spoils one field of an otherwise valid description, so a refusal can only
        // come from that field.
        void (*damage)(PF_HostSurface&);
    };
    const Case cases[] = {
        {"an unknown record size", [](PF_HostSurface& s) { s.struct_size = 12; }},
        {"no pixels", [](PF_HostSurface& s) { s.pixels = nullptr; }},
        {"no width", [](PF_HostSurface& s) { s.width = 0; }},
        {"a negative height", [](PF_HostSurface& s) { s.height = -260; }},
        {"a width beyond any window", [](PF_HostSurface& s) { s.width = 100000; }},
        {"rows shorter than the width", [](PF_HostSurface& s) { s.rowbytes = s.width * 4 - 4; }},
        {"rows of split pixels", [](PF_HostSurface& s) { s.rowbytes = s.width * 4 + 2; }},
        {"a place off any screen", [](PF_HostSurface& s) { s.screen_h = -1000000; }},
    };
    // One instance serves all the cases, which works because none of them may leave a panel
    // behind.
    startInstance();
    qx::test::eachCase(cases, [&](const Case& c) {
        SCOPED_TRACE(c.what);
        // Builds a fresh description and repaints the buffer, so no damage carries over from the
        // case before.
        PF_HostSurface s = hostPixels(P::kWidth, P::kHeight);
        c.damage(s);
        giveHostPixels(s);
        EXPECT_EQ(draw(), PF_Err_NONE);
        EXPECT_EQ(side().panel(), nullptr);
        // The buffer keeps its true size while the description misstates it, so a refused
        // description must also leave each pixel as it was.
        EXPECT_EQ(std::count(pixels.begin(), pixels.end(), kHostColour), static_cast<long>(pixels.size()));
    });
}

} // namespace qx::test
