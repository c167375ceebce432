// The Set-Up run as the host's options command starts it: Ok keeps what was done, Cancel and an error read the
// project back from its backup, a failed backup disables Cancel, Ctrl+Ok renders a test picture into the viewer.
#include "host/Application.h"
#include "host/ApplicationServices.h"
#include "kt/controls/ktButton.h"
#include "scene/camera/CameraX.h"
#include "scene/doc/SceneX.h"
#include "setup/app/SetupServices.h"
#include "setup/app/SetupSide.h"
#include "setup/viewer/ViewerController.h"
#include "setup/window/SetupMainWindow.h"
#include "tests/setup/kit/KitModalScript.h"
#include "tests/setup/kit/KitScenes.h"
#include "tests/setup/window/SetupFixture.h"

#include "platform/win32/Constants.h"
#include "platform/win32/InputDriver.h"
#include "platform/win32/User.h"

#include <gtest/gtest.h>

#include <new>

namespace qx::test {

using W = SetupMainWindow;

// Opens the window as a modal run and works inside it through steps: runSetup takes a list of
// callbacks that act while the window is up, and returns once a button or an exception has ended
// the run. The outcome is read from outside, by comparing projectText() before and after and by
// accepted(), hasBackup() and isHidden(). The host receives PF_Err_NONE on each of these paths, so
// that answer does not tell Ok from Cancel. A message box expected in a run is scripted before the
// run starts.
TEST_F(SetupWindowTest, CancelRestoresTheProjectByteForByteAndOkKeepsTheChanges) {
    startInstance();
    const std::string before = projectText();
    // Makes sure the text holds real scene content, as two empty texts would also compare equal
    // after Cancel.
    ASSERT_NE(before.find("dflt_cam"), std::string::npos);
    EXPECT_EQ(runSetup({[&] {
                  EXPECT_FALSE(window().isHidden());
                  EXPECT_TRUE(window().hasBackup());
                  EXPECT_EQ(app().currentViewer(), window().viewer());
                  kit::addCube(scene(), "added in the run", 10);
                  press(W::kCancelButton);
              }}),
              PF_Err_NONE);
    EXPECT_TRUE(window().isHidden());
    EXPECT_FALSE(window().hasBackup());
    EXPECT_EQ(projectText(), before);

    // The same name can be used again because the comparison above has shown that the cancelled
    // cube is gone, so a match below can only come from this run.
    EXPECT_EQ(runSetup({[&] {
                  kit::addCube(scene(), "added in the run", 10);
                  press(W::kOkButton);
              }}),
              PF_Err_NONE);
    EXPECT_TRUE(window().accepted());
    EXPECT_NE(projectText().find("added in the run"), std::string::npos);
    EXPECT_FALSE(window().hasBackup());
}

TEST_F(SetupWindowTest, TheRunAnswersOneForOkAndZeroForCancel) {
    startInstance();
    for (auto [button, expected] : {std::pair{W::kOkButton, 1}, std::pair{W::kCancelButton, 0}}) {
        // Queued before the call, which does not return until the window has closed. The capture b
        // = button makes an ordinary variable of the structured binding, which a C++17 lambda
        // could not capture directly.
        win32::driver::whenIdle([&, b = button] { press(b); });
        EXPECT_EQ(setupServices().runSetupWindow(app()), expected);
        EXPECT_TRUE(window().isHidden());
    }
}

TEST_F(SetupWindowTest, AFailedBackupDisablesCancelWithItsMessageAndOkKeepsTheChanges) {
    startInstance();
    kit::KitModalScript script;
    script.messageBox(W::kBackupFailedText);
    // Aimed at the size of the backup so that this allocation fails while the run itself can go
    // on. It is set before the run because the backup is made as the window opens.
    host->heap().refuseNew(true, W::kBackupSize);
    EXPECT_EQ(runSetup({[&] {
                  // With no backup there is nothing for Cancel to read back, so the native button
                  // itself must be disabled.
                  EXPECT_FALSE(win32::IsWindowEnabled(window().button(W::kCancelButton)->handle()));
                  EXPECT_FALSE(window().hasBackup());
                  kit::addCube(scene(), "kept", 10);
                  press(W::kOkButton);
              }}),
              PF_Err_NONE);
    host->heap().refuseNew(false);
    EXPECT_NE(projectText().find("kept"), std::string::npos);
    EXPECT_EQ(script.shownMessages(), std::vector<std::string>{W::kBackupFailedText});
}

TEST_F(SetupWindowTest, AnErrorInsideTheRunRestoresTheProjectAsCancelDoes) {
    startInstance();
    const std::string before = projectText();
    kit::KitModalScript script;
    script.messageBox("Not enough memory to complete operation.");
    EXPECT_EQ(runSetup({[&] {
                  kit::addCube(scene(), "lost", 10);
                  // Leaves the step with no button pressed: the run has to end itself, show the
                  // scripted message and restore the project, and still answers PF_Err_NONE.
                  throw std::bad_alloc();
              }}),
              PF_Err_NONE);
    EXPECT_TRUE(window().isHidden());
    EXPECT_FALSE(window().hasBackup());
    EXPECT_EQ(projectText(), before);
    // A later run starts as usual.
    EXPECT_EQ(runSetup({[&] { press(W::kOkButton); }}), PF_Err_NONE);
    EXPECT_TRUE(window().accepted());
}

TEST_F(SetupWindowTest, CtrlOkRendersATestPictureIntoTheViewerAndTheWindowStays) {
    startInstance();
    EXPECT_EQ(runSetup({[&] {
                            press(W::kOkButton, true);
                        },
                        [&] {
                            EXPECT_EQ(window().testRenders(), 1);
                            EXPECT_EQ(window().lastTestWidth(), 301);
                            EXPECT_EQ(window().lastTestHeight(), 201);
                            EXPECT_FALSE(window().isHidden());
                            // The first step's press held Ctrl down. It has to be released here,
                            // or this Ok would render another picture instead of closing the
                            // window.
                            win32::driver::keyUp(win32::VK_CONTROL);
                            press(W::kOkButton);
                        }}),
              PF_Err_NONE);
    EXPECT_TRUE(window().accepted());
}

TEST_F(SetupWindowTest, ASetupCameraLeftInTransformModeIsResetWhenTheNextRunOpens) {
    startInstance();
    CameraX* camera = window().viewer()->viewerCamera();
    ASSERT_NE(camera, nullptr);
    camera->setMode(CameraBase::kTransform);
    // The Set-Up viewer's camera comes back from the pushed scene of the last Ok: that one is in TRANSFORM too.
    applicationServices().pushViewerCamera(app(), app().setupPushed());
    EXPECT_EQ(runSetup({[&] {
                  // Both the viewer's camera and the pushed one were in transform mode, so orbit
                  // can only come from a reset at opening.
                  EXPECT_EQ(window().viewer()->viewerCamera()->mode(), CameraBase::kOrbit);
                  press(W::kOkButton);
              }}),
              PF_Err_NONE);
}

TEST_F(SetupWindowTest, WithoutAPanelTheSetupViewerStaysCurrentAfterTheRun) {
    startInstance();
    EXPECT_EQ(runSetup({[&] { press(W::kCancelButton); }}), PF_Err_NONE);
    // The run does not put another viewer back in place, even when it ends with Cancel.
    EXPECT_EQ(app().currentViewer(), window().viewer());
}

} // namespace qx::test
