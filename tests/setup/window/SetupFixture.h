// The Set-Up side as the module runs it, in the test's process: the entry point linked in, driven by a test host
// whose memory handles back the Cancel backup, with the Set-Up side installed (window, selection, panel events) and
// recording pages registered in every slot. One instance is set up (a new scene: no one answers the start-up dialog
// unless the test scripts it) and set down at the end.
//
//     TEST_F(SetupWindowTest, ...) {
//         SetupMainWindow& w = window();
//         w.onKeyDown(...);                  // the window outside a run
//         runSetup([&] { ... ; ok(); });     // a DO_DIALOG whose modal loop runs the step, then the step's end
//         EXPECT_EQ(log(), ...);
//     }
#pragma once

#include "platform/win32/Types.h"
#include "setup/app/SetupServices.h"
#include "testhost/TestHost.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qx {
class EffectApplication;
class SceneX;
class SetupMainWindow;
class SetupSide;
enum class SetupPageSlot : int32_t;
} // namespace qx

namespace qx::test {

// Queues a control's notification (id, value) for the window, as a click of the control does.
void postCommand(win32::HWND window, int32_t id, int32_t value);

// What the recording pages were asked, in order: "<slot name> <what> [arguments]".
std::vector<std::string>& pageLog();

class SetupWindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Registers the recording pages in every slot but those listed (their areas stay empty); call before
    // startInstance.
    void withoutPages(std::vector<SetupPageSlot> slots) { missing_ = std::move(slots); }
    // Global and parameter setup, then the instance (a new scene). Called by the tests that use it.
    void startInstance(int16_t hostMajor = 13);

    EffectApplication& app();
    SetupSide& side();
    SetupMainWindow& window();
    SceneX& scene();
    // The project text as the flatten writes it.
    std::string projectText();

    // A DO_DIALOG whose modal loop runs steps when it waits; each step must end the loop or leave the next step to
    // do so. Answers the entry point's code.
    PF_Err runSetup(std::vector<std::function<void()>> steps);
    // Clicks of the window's buttons inside a step, queued for the modal loop; with ctrl, Ctrl is pressed first
    // and stays held until the test releases it.
    void press(int32_t buttonId, bool ctrl = false);

    // The Set-Up side's services of this test's applications (its commands are the test's to set).
    SetupServices services;
    std::unique_ptr<qxhost::TestHost> host;
    qxhost::Instance instance;
    bool started = false;

private:
    std::vector<SetupPageSlot> missing_;
};

} // namespace qx::test
