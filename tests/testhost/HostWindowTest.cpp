// The host's own window: sizes it has no use for and a display it cannot reach are refused with a reason, never a
// crash or a window of damaged size.
#include "platform/hostwindow/HostWindow.h"
#include "tests/support/EachCase.h"

#include <gtest/gtest.h>

namespace {

TEST(HostWindowTest, SizesBeyondAnyWindowAndUnreachableDisplaysAreRefusedWithAReason) {
    struct Case {
        int width;
        int height;
        const char* display;
        const char* said;
    };
    const Case cases[] = {
        {0, 260, "", "refused"},
        {319, -1, "", "refused"},
        {qxhost::HostWindow::kMostSide + 1, 260, "", "refused"},
        {319, 260, "unix:9999", "cannot open the X display"},
    };
    qx::test::eachCase(cases, [](const Case& c) {
        std::string error;
        auto window = qxhost::HostWindow::open("Effect Controls", c.width, c.height, 0, 0, error, c.display);
        EXPECT_EQ(window, nullptr);
        EXPECT_NE(error.find(c.said), std::string::npos) << error;
    });
}

} // namespace
