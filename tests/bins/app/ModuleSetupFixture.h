// The module's Set-Up side in the test's process: the entry point linked in and driven by a test host (whose memory
// handles back the Cancel backup), with everything the module installs at load: the Set-Up side, the bins and the
// real pages in the Set-Up window. One instance (a new scene) is set up and set down at the end.
//
//     TEST_F(ModuleSetupTest, ...) {
//         startInstance();
//         runSetup({[&] { ...the window is shown...; press(SetupMainWindow::kOkButton); }});
//     }
#pragma once

#include "testhost/TestHost.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace qx {
class EffectApplication;
class SceneX;
class SetupMainWindow;
class SetupSide;
} // namespace qx

namespace qx::test {

class ModuleSetupTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    void startInstance();

    EffectApplication& app();
    SetupSide& side();
    SetupMainWindow& window();
    SceneX& scene();
    int32_t undoLevels();

    // A DO_DIALOG whose modal loop runs the steps when it waits; the last must end the run.
    PF_Err runSetup(std::vector<std::function<void()>> steps);
    // A click of one of the window's buttons, queued for the modal loop.
    void press(int32_t buttonId);
    // The frame the host's next render call gives, over a mid-grey input.
    std::vector<PF_Pixel> render();

    std::unique_ptr<qxhost::TestHost> host;
    qxhost::Instance instance;
    bool started = false;
};

} // namespace qx::test
