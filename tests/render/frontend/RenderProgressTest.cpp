/*
 * Checks the free-function form of render progress, where the abort flag, its code, the callback
 * slot and the key state are shared by all callers instead of held in an object. The fixture
 * therefore installs scripted keys and resets the state around each test. The tests first poll by
 * hand, then run software renders through RenderView and look at what is left in the callback
 * slot.
 */
#include "render/frontend/RenderProgress.h"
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

class RenderProgressTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The earlier key state is kept so that TearDown can put it back; the installed pointer
        // refers to a fixture member and must not outlive it.
        previous_ = setRenderKeyState(&keys);
        resetProgressState();
    }
    void TearDown() override {
        resetProgressState();
        setRenderKeyState(previous_);
    }
    HeldKeys keys;
    RenderKeyState* previous_ = nullptr;
};

// Shared by the tests that count, so each sets it to 0 before installing the callback.
int gCalls = 0;
void counting(void*, int32_t, int32_t) {
    ++gCalls;
}

TEST_F(RenderProgressTest, PollAnswersTheFlagWithOrWithoutCallback) {
    EXPECT_FALSE(pollProgress(0, 0));
    setAbortState(true, 0);
    EXPECT_TRUE(pollProgress(3, 9));
    gCalls = 0;
    setProgressCallback(counting, nullptr);
    EXPECT_TRUE(pollProgress(1, 2));
    EXPECT_EQ(gCalls, 1);
    setProgressCallback(nullptr, nullptr);
    EXPECT_TRUE(pollProgress(0, 0));
    EXPECT_EQ(gCalls, 1);
}

TEST_F(RenderProgressTest, AbortCodes) {
    setAbortState(true, 0);
    EXPECT_EQ(abortResultCode(), 517);
    setAbortState(true, 42);
    EXPECT_EQ(abortResultCode(), 42);
    EXPECT_EQ(abortCode(), 42);
    // The setter answers with a bool, which is false once the flag is cleared.
    EXPECT_FALSE(setAbortState(false, 0));
}

// The callbacks are called directly, and the poll afterwards shows whether they raised the flag. A
// null context makes the callback ignore even Escape, as the fifth row shows.
TEST_F(RenderProgressTest, KeyCallbacks) {
    int marker = 0;
    struct Case {
        ProgressCallback callback;
        int32_t key;
        void* context;
        bool aborts;
    } cases[] = {
        {escapeAbortCallback, RenderKeyState::kEscape, &marker, true},
        {escapeAbortCallback, RenderKeyState::kCapsLock, &marker, false},
        {escapeOrCapsLockAbortCallback, RenderKeyState::kCapsLock, &marker, true},
        {escapeOrCapsLockAbortCallback, RenderKeyState::kEscape, &marker, true},
        {escapeOrCapsLockAbortCallback, RenderKeyState::kEscape, nullptr, false},
        {escapeOrCapsLockAbortCallback, 0x41, &marker, false},
    };
    for (const Case& c : cases) {
        // The flag outlives each case, so without this an abort in the first row would make the
        // second look stopped too.
        setAbortState(false, 0);
        keys.held = {c.key};
        c.callback(c.context, 0, 0);
        EXPECT_EQ(pollProgress(0, 0), c.aborts) << c.key;
        EXPECT_EQ(abortCode(), 0);
    }
}

// A scene with one face in view, so the software render polls.
struct FaceScene {
    SceneX scene;
    FaceScene() {
        test::addCamera(scene);
        test::addFace(scene, "face", {{-10, -10, -50}, {10, -10, -50}, {10, 10, -50}, {-10, 10, -50}});
    }
};

// Of the five rows only the first, abortable and neither quick nor interactive, yields null under
// Caps Lock. Escape then stops all four abortable rows.
TEST_F(RenderProgressTest, CapsLockStopsOnlyNonInteractiveAbortableRenders) {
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
    for (const Case& c : cases) {
        keys.held = {RenderKeyState::kCapsLock};
        ImageBuffer* image = view.renderSoftware(false, c.quick, c.interactive, c.abortable);
        EXPECT_EQ(image == nullptr, c.stopped) << c.quick << c.interactive << c.abortable;
        // The slot is empty after a stopped render as well as after a finished one.
        EXPECT_EQ(progressCallback(), nullptr);
        keys.held = {RenderKeyState::kEscape};
        if (c.abortable) {
            EXPECT_EQ(view.renderSoftware(false, c.quick, c.interactive, c.abortable), nullptr);
        }
    }
}

TEST_F(RenderProgressTest, SoftwareRenderLeavesTheSlotEmpty) {
    FaceScene s;
    RenderView view;
    view.setScene(&s.scene, 0);
    view.setRenderSize(20, 20);
    gCalls = 0;
    setProgressCallback(counting, nullptr);
    DiagnosticsCapture quiet;
    EXPECT_NE(view.renderSoftware(false, false, false, false), nullptr);
    EXPECT_GT(gCalls, 0); // the caller's callback stayed in force during the render
    EXPECT_EQ(progressCallback(), nullptr);
    // Each render empties the slot, so the callback is installed anew before the next one;
    // otherwise the check would pass without proving anything.
    setProgressCallback(counting, nullptr);
    view.renderSoftware(true, true, true, true);
    EXPECT_EQ(progressCallback(), nullptr);
    // A view without a scene fails with null, yet still clears the slot.
    RenderView empty;
    setProgressCallback(counting, nullptr);
    EXPECT_EQ(empty.renderSoftware(false, false, false, false), nullptr);
    EXPECT_EQ(progressCallback(), nullptr);
}

} // namespace
} // namespace qx
