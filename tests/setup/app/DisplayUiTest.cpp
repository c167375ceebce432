#include "setup/app/DisplayUi.h"

#include "platform/win32/Presenter.h"
#include "scene/core/Diagnostics.h"

#include <gtest/gtest.h>

namespace qx {
namespace {

// Without a display (a render from the command line) nobody can answer a dialog: the message stays a line on
// standard error and the dialogs count as cancelled, leaving the caller's path alone.
TEST(DisplayUiTest, WithoutADisplayTheMessageIsALineOnStandardErrorAndDialogsAreCancelled) {
    ASSERT_FALSE(win32::presenterRunning());
    DisplayUi ui;
    DiagnosticsCapture capture;
    ui.showMessageBox("Unable to open image: hopper.rgb");
    EXPECT_EQ(capture.errors(), "Unable to open image: hopper.rgb\n");
    EXPECT_EQ(capture.output(), "");
    char path[UiServices::kPathSize] = "kept";
    EXPECT_FALSE(ui.openDialog(UiServices::kImageFiles, "Please locate image: hopper.rgb", path));
    EXPECT_FALSE(ui.saveDialog(UiServices::kProjectFiles, "Save 3D Quendrix Project", "p.ktp", path));
    EXPECT_STREQ(path, "kept");
}

} // namespace
} // namespace qx
