/*
 * Checks how a render is asked to stop: first on a bare RenderControl through poll, then through
 * RenderView's software renders with the same object passed in. An abort comes either from a
 * direct call or from a held key that the stop-key setting accepts, and it stays set until cleared
 * or until a new render starts. The key state is scripted by HeldKeys, so no real keyboard is
 * read.
 */
#include "render/control/RenderControl.h"
#include "render/frontend/RenderView.h"
#include "scene/core/Diagnostics.h"
#include "tests/render/RenderTestScene.h"

#include <gtest/gtest.h>

#include <set>

namespace qx {
namespace {

class HeldKeys : public RenderKeyState {
public:
    std::set<int32_t> held;
    bool isKeyDown(int32_t key) override { return held.count(key) != 0; }
};

// The context pointer carries the counter, so each test counts in its own local variable.
void counting(void* calls, int32_t, int32_t) {
    ++*static_cast<int32_t*>(calls);
}

// The abort flag alone decides the answer: a callback is called once per poll but changes nothing
// here, and removing it leaves the abort in place.
TEST(RenderControl, PollAnswersTheAbortWithOrWithoutCallback) {
    RenderControl control;
    EXPECT_FALSE(control.poll(0, 0));
    control.abort(0);
    EXPECT_TRUE(control.poll(3, 9));
    int32_t calls = 0;
    control.setProgress(counting, &calls);
    EXPECT_TRUE(control.hasProgress());
    EXPECT_TRUE(control.poll(1, 2));
    EXPECT_EQ(calls, 1);
    control.setProgress(nullptr, nullptr);
    EXPECT_TRUE(control.poll(0, 0));
    EXPECT_EQ(calls, 1);
    control.clearAbort();
    EXPECT_FALSE(control.poll(0, 0));
}

// Code 0 is stored as given, and only abortResultCode turns it into the keyboard code; 42 passes
// through both unchanged.
TEST(RenderControl, AbortCodes) {
    RenderControl control;
    control.abort(0);
    EXPECT_EQ(control.abortResultCode(), kKeyboardAbortCode);
    control.abort(42);
    EXPECT_EQ(control.abortResultCode(), 42);
    EXPECT_EQ(control.abortCode(), 42);
    control.clearAbort();
    EXPECT_FALSE(control.aborted());
    EXPECT_EQ(control.abortCode(), 0);
}

TEST(RenderControl, StopKeys) {
    HeldKeys keys;
    using Keys = RenderControl::StopKeys;
    struct Case {
        Keys stopKeys;
        int32_t key;
        bool withKeyState;
        bool aborts;
    } cases[] = {
        {Keys::kEscape, RenderKeyState::kEscape, true, true},
        {Keys::kEscape, RenderKeyState::kCapsLock, true, false},
        {Keys::kEscapeOrCapsLock, RenderKeyState::kCapsLock, true, true},
        {Keys::kEscapeOrCapsLock, RenderKeyState::kEscape, true, true},
        {Keys::kEscapeOrCapsLock, RenderKeyState::kEscape, false, false},
        {Keys::kEscapeOrCapsLock, 0x41, true, false},
        {Keys::kNone, RenderKeyState::kEscape, true, false},
    };
    for (const Case& c : cases) {
        // An abort stays in its control, so a fresh one per case keeps a stopping key from
        // deciding the next row. Without a key state even Escape does nothing.
        RenderControl control(c.withKeyState ? &keys : nullptr);
        control.setStopKeys(c.stopKeys);
        keys.held = {c.key};
        EXPECT_EQ(control.poll(0, 0), c.aborts) << c.key;
        EXPECT_EQ(control.abortCode(), 0);
    }
}

// A scene with one face in view, so the software render polls.
struct FaceScene {
    // The face is a 20 x 20 square centred on the camera's axis, 50 units in front of it.
    SceneX scene;
    FaceScene() {
        test::addCamera(scene);
        test::addFace(scene, "face", {{-10, -10, -50}, {10, -10, -50}, {10, 10, -50}, {-10, 10, -50}});
    }
};

// Caps Lock needs all three: not quick, not interactive and abortable. Escape stops every
// abortable row, quick and interactive ones included.
TEST(RenderControl, CapsLockStopsOnlyNonInteractiveAbortableRenders) {
    FaceScene s;
    RenderView view;
    view.setScene(&s.scene, 0);
    view.setRenderSize(40, 30);
    struct Case {
        bool quick, interactive, abortable;
        bool stopped;
    } cases[] = {
        {false, false, true, true},   {true, false, true, false}, {false, true, true, false},
        {false, false, false, false}, {true, true, true, false},
    };
    DiagnosticsCapture quiet;
    HeldKeys keys;
    for (const Case& c : cases) {
        RenderControl control(&keys);
        // Set again for each case, because the second render below leaves Escape held.
        keys.held = {RenderKeyState::kCapsLock};
        ImageBuffer* image = view.renderSoftware(control, false, c.quick, c.interactive, c.abortable);
        EXPECT_EQ(image == nullptr, c.stopped) << c.quick << c.interactive << c.abortable;
        EXPECT_EQ(control.aborted(), c.stopped);
        EXPECT_EQ(control.stopKeys(), RenderControl::StopKeys::kNone) << "the keys stop only that render";
        keys.held = {RenderKeyState::kEscape};
        if (c.abortable) {
            EXPECT_EQ(view.renderSoftware(control, false, c.quick, c.interactive, c.abortable), nullptr);
            EXPECT_EQ(control.abortResultCode(), kKeyboardAbortCode);
        }
    }
}

TEST(RenderControl, SoftwareRenderAsksTheCallersCallbackAndStartsWithoutAnAbort) {
    FaceScene s;
    RenderView view;
    view.setScene(&s.scene, 0);
    view.setRenderSize(20, 20);
    int32_t calls = 0;
    RenderControl control;
    control.setProgress(counting, &calls);
    control.abort(9); // left from an earlier render: forgotten when this one starts
    DiagnosticsCapture quiet;
    EXPECT_NE(view.renderSoftware(control, false, false, false, false), nullptr);
    EXPECT_GT(calls, 0);
    EXPECT_FALSE(control.aborted());
    // With no scene set there is nothing to render, and the answer is null without any abort.
    RenderView empty;
    EXPECT_EQ(empty.renderSoftware(control, false, false, false, false), nullptr);
}

} // namespace
} // namespace qx
