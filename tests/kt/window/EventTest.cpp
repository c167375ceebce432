// Events, the window procedure and the dispatcher; windowless hit-testing and drawing.
#include "Recorder.h"
#include "kt/window/ktEvent.h"
#include "platform/win32/Win32.h"
#include "scene/ports/ktPicture.h"
#include "tests/support/EachCase.h"

#include <gtest/gtest.h>

namespace qx {
namespace {

using namespace win32;
using testing::Recorder;
using testing::seen;
using testing::Seen;

class EventTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetDesktop();
        seen().clear();
    }
    void TearDown() override { resetDesktop(); }
    std::vector<Seen> of(const std::string& handler) {
        std::vector<Seen> out;
        for (const Seen& s : seen()) {
            if (s.handler == handler) out.push_back(s);
        }
        return out;
    }
};

TEST_F(EventTest, AReleaseInAChildPostsThePressToTheTopWindowAfterTheRelease) {
    Recorder top("top", ktRect(0, 0, 300, 200), nullptr);
    Recorder child("child", ktRect(100, 40, 200, 140), &top);
    driver::pumpMessages();
    seen().clear();
    driver::clickClient(child.handle(), 5, 5);
    driver::pumpMessages();
    std::vector<std::string> order;
    for (const Seen& s : seen()) {
        if (s.handler == "down" || s.handler == "up") order.push_back(s.window + " " + s.handler);
    }
    ASSERT_EQ(order, (std::vector<std::string>{"child down", "child up", "top down"}));
    const Seen posted = of("down").back();
    EXPECT_EQ(posted.x, 105);
    EXPECT_EQ(posted.y, 45);
    EXPECT_EQ(posted.type, ktEvent::MouseDown);

    // In the top window itself the press comes back at the same point.
    seen().clear();
    driver::clickClient(top.handle(), 7, 9);
    driver::pumpMessages();
    ASSERT_EQ(of("down").size(), 2u);
    EXPECT_EQ(of("down")[1].x, 7);
    EXPECT_EQ(of("down")[1].y, 9);
}

TEST_F(EventTest, RightAndMiddleButtonsReachOnMessage) {
    Recorder top("top", ktRect(0, 0, 300, 200), nullptr);
    driver::pumpMessages();
    seen().clear();
    driver::clickClient(top.handle(), 10, 10, VK_RBUTTON);
    driver::clickClient(top.handle(), 10, 10, VK_MBUTTON);
    driver::pumpMessages();
    std::vector<int32_t> types;
    for (const Seen& s : of("message")) types.push_back(s.type);
    EXPECT_GE(types.size(), 4u);
    for (int32_t t : types) EXPECT_EQ(t, ktEvent::Message);
    EXPECT_TRUE(of("down").empty());
}

TEST_F(EventTest, AltSpaceIsSwallowedOtherSystemCommandsAreNot) {
    Recorder top("top", ktRect(0, 0, 300, 200), nullptr);
    seen().clear();
    // Had the default processing run, the window menu would be a modal entry the empty script fails.
    SendMessageA(top.handle(), WM_SYSCOMMAND, SC_KEYMENU, 0x20);
    EXPECT_TRUE(of("message").empty());
    SendMessageA(top.handle(), WM_SYSCOMMAND, SC_MOVE, 0);
    EXPECT_EQ(of("message").size(), 1u);
}

TEST_F(EventTest, ScrollMessagesCarryTheScrollBarsId) {
    Recorder top("top", ktRect(0, 0, 300, 200), nullptr);
    Recorder bar("bar", ktRect(0, 0, 16, 100), &top);
    bar.setId(77);
    seen().clear();
    auto scroll = [&](WORD code, WORD position) {
        SendMessageA(top.handle(), WM_VSCROLL, MAKEWPARAM(code, position), reinterpret_cast<LPARAM>(bar.handle()));
    };
    struct Case {
        WORD code;
        const char* handler;
        int32_t type;
        int32_t value;
    };
    const Case cases[] = {
        {SB_LINEDOWN, "command", ktEvent::ScrollLineDown, 0},    {SB_LINEUP, "command", ktEvent::ScrollLineUp, 0},
        {SB_PAGEDOWN, "command", ktEvent::ScrollPageDown, 0},    {SB_PAGEUP, "command", ktEvent::ScrollPageUp, 0},
        {SB_THUMBPOSITION, "command", ktEvent::ScrollThumb, 30}, {SB_THUMBTRACK, "message", ktEvent::Message, 0},
        {SB_ENDSCROLL, "message", ktEvent::Message, 0},
    };
    for (const Case& c : cases) {
        seen().clear();
        scroll(c.code, 30);
        ASSERT_EQ(seen().size(), 1u) << c.code;
        EXPECT_EQ(seen()[0].handler, c.handler) << c.code;
        EXPECT_EQ(seen()[0].type, c.type) << c.code;
        EXPECT_EQ(seen()[0].id, 77) << c.code;
        EXPECT_EQ(seen()[0].value, c.value) << c.code;
    }
    // A scroll bar without a window object gives id 0.
    seen().clear();
    SendMessageA(top.handle(), WM_HSCROLL, SB_LINEUP, 0);
    EXPECT_EQ(seen()[0].id, 0);
}

TEST_F(EventTest, CommandIdsToNativeAndWindowlessWindows) {
    Recorder native("native", ktRect(0, 0, 100, 100), nullptr);
    Recorder windowless("windowless", ktRect(0, 0, 100, 100), nullptr, true);
    seen().clear();
    native.sendCommand(70000, 5, kControlNotify);
    windowless.sendCommand(70000, 6, kControlNotify);
    windowless.sendCommand(12, 7, 42);
    ASSERT_EQ(seen().size(), 3u);
    EXPECT_EQ(seen()[0].id, 70000 & 0xFFFF);
    EXPECT_EQ(seen()[0].value, 5);
    EXPECT_EQ(seen()[0].type, ktEvent::Command);
    EXPECT_EQ(seen()[1].id, 70000);
    EXPECT_EQ(seen()[1].type, ktEvent::Command);
    EXPECT_EQ(seen()[2].type, 42);
}

TEST_F(EventTest, WmCommandValues) {
    Recorder top("top", ktRect(0, 0, 100, 100), nullptr);
    HWND button = CreateWindowExA(0, "BUTTON", "b", WS_CHILD | WS_VISIBLE, 0, 0, 20, 20, top.handle(),
                                  reinterpret_cast<HMENU>(intptr_t{9}), nullptr, nullptr);
    ASSERT_NE(button, nullptr);
    SetFocus(button);
    seen().clear();
    SendMessageA(top.handle(), WM_COMMAND, MAKEWPARAM(9, 0), reinterpret_cast<LPARAM>(button));
    SendMessageA(top.handle(), WM_COMMAND, MAKEWPARAM(3, 0), 0x08000000 | 123456);
    SendMessageA(top.handle(), WM_COMMAND, MAKEWPARAM(4, 3), 0);
    SendMessageA(top.handle(), WM_COMMAND, MAKEWPARAM(5, 0x300), 0);
    ASSERT_EQ(of("command").size(), 3u);
    EXPECT_EQ(of("command")[0].value, static_cast<int32_t>(reinterpret_cast<uintptr_t>(button) & 0x07FFFFFF));
    EXPECT_EQ(GetFocus(), top.handle()); // a button's click gives the keyboard back to the top window
    EXPECT_EQ(of("command")[1].value, 123456);
    EXPECT_EQ(of("command")[2].id, 5);
    EXPECT_EQ(of("command")[2].value, 0);
}

TEST_F(EventTest, CommandNotificationCodesThatOnlyGetTheDefaultProcessing) {
    // Codes 3, 7, 8 and 9 (focus, drop-down and list notices of native controls) are no commands: no handler runs.
    // Every other code but 0 and 1 is a command whose value stays 0.
    struct Case {
        WORD code;
        int32_t type;
    };
    const Case cases[] = {{3, ktEvent::CommandNotice}, {7, ktEvent::CommandNotice}, {8, ktEvent::CommandNotice},
                          {9, ktEvent::CommandNotice}, {2, ktEvent::Command},       {4, ktEvent::Command},
                          {6, ktEvent::Command},       {10, ktEvent::Command},      {0x300, ktEvent::Command}};
    Recorder top("top", ktRect(0, 0, 100, 100), nullptr);
    qx::test::eachCase(cases, [&](const Case& c) {
        ktEvent e(&top, WM_COMMAND, MAKEWPARAM(17, c.code), 0x1234);
        EXPECT_EQ(e.type(), c.type) << c.code;
        EXPECT_EQ(e.id, 17);
        EXPECT_EQ(e.value, 0);
        seen().clear();
        SendMessageA(top.handle(), WM_COMMAND, MAKEWPARAM(17, c.code), 0);
        EXPECT_EQ(of("command").size(), c.type == ktEvent::Command ? 1u : 0u) << c.code;
    });
}

TEST_F(EventTest, DestroyNeverReachesOnDestroy) {
    auto* top = new Recorder("top", ktRect(0, 0, 100, 100), nullptr);
    HWND hwnd = top->handle();
    DestroyWindow(hwnd);
    EXPECT_TRUE(of("destroy").empty());
    EXPECT_EQ(windowOf(hwnd), nullptr);
    delete top;
    EXPECT_TRUE(of("destroy").empty());
}

TEST_F(EventTest, KeyFlagsAreReadWhenTheEventIsBuilt) {
    Recorder top("top", ktRect(0, 0, 100, 100), nullptr);
    driver::pumpMessages();
    seen().clear();
    driver::mouseMoveClient(top.handle(), 5, 5);
    driver::mouseDown();
    driver::keyDown(VK_SHIFT); // after the press was queued, before it is dispatched
    driver::pumpMessages();
    ASSERT_FALSE(of("down").empty());
    EXPECT_TRUE(of("down")[0].shift);
    driver::keyUp(VK_SHIFT);
    driver::mouseUp();
    driver::pumpMessages();
}

TEST_F(EventTest, WindowlessOverlapEarlierSiblingWinsAndDescendantsFirst) {
    Recorder root("root", ktRect(0, 0, 200, 200), nullptr, true);
    Recorder a("a", ktRect(10, 10, 60, 60), &root, true);
    Recorder b("b", ktRect(40, 40, 100, 100), &root, true);
    Recorder inner("inner", ktRect(5, 5, 15, 15), &b, true);
    root.attach(nullptr, 0, 0);
    EXPECT_EQ(root.findChildAt(50, 50), &a);      // overlap: the earlier sibling
    EXPECT_EQ(root.findChildAt(70, 70), &b);      // b alone
    EXPECT_EQ(root.findChildAt(47, 47), &a);      // a covers b's child too: a comes first in the list
    EXPECT_EQ(root.findChildAt(60, 30), nullptr); // right edge of a is outside
    EXPECT_EQ(root.findChildAt(50, 45 + 10), &a);
    b.hide();
    EXPECT_EQ(root.findChildAt(70, 70), nullptr);
    b.show();
    EXPECT_EQ(deepestChildAt(&root, 90, 90), &b);
    EXPECT_EQ(deepestChildAt(&root, 150, 150), &root);
    EXPECT_EQ(deepestChildAt(nullptr, 0, 0), nullptr);

    // Post-order drawing: every window after its descendants, siblings in list order; a hidden root still draws
    // its children, a hidden child is skipped with its subtree.
    seen().clear();
    root.drawNow(true);
    std::vector<std::string> order;
    for (const Seen& s : of("draw")) order.push_back(s.window);
    EXPECT_EQ(order, (std::vector<std::string>{"a", "inner", "b", "root"}));
    seen().clear();
    root.hide();
    b.hide();
    root.drawNow(true);
    order.clear();
    for (const Seen& s : of("draw")) order.push_back(s.window);
    EXPECT_EQ(order, (std::vector<std::string>{"a"}));
}

TEST_F(EventTest, WindowlessTreeDrawsIntoTheSharedContextAtItsPlace) {
    // The host's window and its drawing context: the panel's root sits at (20, 10) in it.
    Recorder host("host", ktRect(0, 0, 200, 120), nullptr);
    driver::pumpMessages();
    Recorder root("root", ktRect(0, 0, 100, 60), nullptr, true);
    Recorder child("child", ktRect(10, 10, 30, 30), &root, true);
    root.attach(host.handle(), 20, 10);
    HDC dc = GetDC(host.handle());
    // Paint the host black first, so what the tree draws shows.
    RECT all{0, 0, 200, 120};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    child.setPaintDC(dc);
    EXPECT_EQ(root.paintDC(), dc);
    child.drawNow(false);
    ReleaseDC(host.handle(), dc);
    Image shot = snapshot(host.handle());
    int x0 = 3, y0 = 3 + 19;                                   // the host's client area in its framebuffer
    EXPECT_EQ(shot.at(x0 + 20 + 10, y0 + 10 + 10), 0xE9E7E3u); // the child's first pixel
    EXPECT_EQ(shot.at(x0 + 20 + 29, y0 + 10 + 29), 0xE9E7E3u); // its last
    EXPECT_EQ(shot.at(x0 + 20 + 30, y0 + 10 + 30), 0u);        // past it
    EXPECT_EQ(shot.at(x0 + 20 + 9, y0 + 10 + 10), 0u);
}

TEST_F(EventTest, AnEarlierSiblingStaysPaintedOnTopWhenTheHostClips) {
    Recorder host("host", ktRect(0, 0, 200, 120), nullptr);
    driver::pumpMessages();
    Recorder root("root", ktRect(0, 0, 150, 100), nullptr, true);
    Recorder a("a", ktRect(10, 10, 60, 60), &root, true);
    Recorder b("b", ktRect(30, 30, 90, 90), &root, true);
    a.setBackgroundPicture(317); // the checkered layer-map picture, 37 x 32
    b.setBackgroundPicture(102); // the skin
    root.attach(host.handle(), 0, 0);
    HDC dc = GetDC(host.handle());
    HRGN clip = CreateRectRgn(0, 0, 200, 120);
    SelectClipRgn(dc, clip);
    DeleteObject(clip);
    root.setPaintDC(dc);
    root.drawNow(true);
    ReleaseDC(host.handle(), dc);
    Image shot = snapshot(host.handle());
    auto pictureAt = [](const ktPicture& p, int x, int y) {
        const uint8_t* px = p.pixel(x, y);
        return (uint32_t{px[2]} << 16) | (uint32_t{px[1]} << 8) | px[0];
    };
    int x0 = 3, y0 = 3 + 19;
    // Where a and b overlap, a (drawn first) shows; b shows where it is alone; the root's fill covers neither.
    for (auto [x, y] : {std::pair{35, 35}, std::pair{40, 38}, std::pair{31, 41}}) {
        EXPECT_EQ(shot.at(x0 + x, y0 + y), pictureAt(*a.background(), x - 10, y - 10)) << x << "," << y;
    }
    EXPECT_EQ(shot.at(x0 + 80, y0 + 80), pictureAt(*b.background(), 50, 50));
    EXPECT_EQ(shot.at(x0 + 120, y0 + 20), 0xE9E7E3u); // the root's own fill
}

} // namespace
} // namespace qx
