// The host's own window: sizes it has no use for and a display it cannot reach or none named are refused with a
// reason, never a crash or a window of damaged size.
#include "platform/hostwindow/HostWindow.h"
#include "tests/support/EachCase.h"
#include "tests/testhost/DisplayPerson.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace {

using namespace std::chrono_literals;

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
        {319, 260, "", "no X display was named"},
    };
    qx::test::eachCase(cases, [](const Case& c) {
        std::string error;
        auto window = qxhost::HostWindow::open("Effect Controls", c.width, c.height, 0, 0, error, c.display);
        EXPECT_EQ(window, nullptr);
        EXPECT_NE(error.find(c.said), std::string::npos) << error;
    });
}

// A window put over the host's window and taken away again leaves the host's pixels there, though the host answers
// no exposure: it may be inside an effect's call (a dialog the effect runs) for as long as the person likes. Before,
// the part a closed pop-up menu had covered kept the menu's pixels until the call ended.
TEST(HostWindowTest, WhatACoveringWindowHidSeenAgainWithoutTheHostAnswering) {
    qxtest::Xvfb x;
    if (x.display.empty()) GTEST_SKIP() << "Xvfb cannot be started (scripts/setup installs xvfb)";
    std::string error;
    auto window = qxhost::HostWindow::open("Effect Controls", 80, 60, 10, 10, error, x.display);
    ASSERT_NE(window, nullptr) << error;
    std::fill(window->pixels(), window->pixels() + 80 * 60, 0x00336699u);
    window->show();
    qxtest::Person person(x.display);
    ASSERT_TRUE(person.ok());
    Display* dpy = XOpenDisplay(x.display.c_str());
    ASSERT_NE(dpy, nullptr);
    XSetWindowAttributes a{};
    a.override_redirect = True;
    a.background_pixel = 0xFFFFFFu;
    const ::Window cover = XCreateWindow(dpy, DefaultRootWindow(dpy), 30, 30, 100, 100, 0, CopyFromParent, InputOutput,
                                         CopyFromParent, CWOverrideRedirect | CWBackPixel, &a);
    XMapRaised(dpy, cover);
    XSync(dpy, False);
    std::this_thread::sleep_for(200ms);
    XDestroyWindow(dpy, cover);
    XSync(dpy, False);
    XCloseDisplay(dpy);
    std::this_thread::sleep_for(200ms);
    const qxhost::ArgbImage shown = person.image(static_cast<Window>(window->windowId()));
    ASSERT_EQ(shown.width, 80);
    ASSERT_EQ(shown.height, 60);
    int other = 0;
    for (const PF_Pixel& p : shown.pixels) other += p.red != 0x33 || p.green != 0x66 || p.blue != 0x99;
    EXPECT_EQ(other, 0);
}

// A window another client destroys (a window manager's kill) ends as one the person closes: before, the host went on
// waiting for events of a window that was gone.
TEST(HostWindowTest, AWindowDestroyedByAnotherClientEndsAsClosed) {
    qxtest::Xvfb x;
    if (x.display.empty()) GTEST_SKIP() << "Xvfb cannot be started (scripts/setup installs xvfb)";
    std::string error;
    auto window = qxhost::HostWindow::open("Effect Controls", 80, 60, 10, 10, error, x.display);
    ASSERT_NE(window, nullptr) << error;
    window->show();
    Display* dpy = XOpenDisplay(x.display.c_str());
    ASSERT_NE(dpy, nullptr);
    XDestroyWindow(dpy, static_cast<::Window>(window->windowId()));
    XSync(dpy, False);
    XCloseDisplay(dpy);
    // Bounded: without the close the window would give nothing but time-outs.
    qxhost::HostWindow::Event e;
    for (int wait = 0; wait < 50 && e.kind != qxhost::HostWindow::Event::Closed; ++wait) e = window->next(100);
    EXPECT_EQ(e.kind, qxhost::HostWindow::Event::Closed);
    EXPECT_TRUE(e.gone);
}

} // namespace
