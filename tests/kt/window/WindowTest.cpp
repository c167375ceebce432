// The window: kinds, creation and placement, rectangles between windows, backgrounds and the child list.
#include "kt/window/ktWindow.h"
#include "platform/win32/Win32.h"
#include "resources/ModuleResources.h"
#include "scene/ports/ktPicture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace qx {
namespace {

using namespace win32;

// Each test starts and ends on a reset desktop, so the counts of live windows below concern the
// test's own windows.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override { resetDesktop(); }
    void TearDown() override { resetDesktop(); }
};

// A window created the way every subclass creates itself: at the end of its constructor.
class Created : public ktWindow {
public:
    Created(const ktRect& r, ktWindow* parent, const char* title = "w", bool visible = true, bool dialogFrame = true,
            bool windowless = false)
        : ktWindow(r, parent, title, visible, dialogFrame, windowless) {
        create();
    }
};

// Gives the outer rectangle, frame and caption included, in screen coordinates. It starts zeroed,
// so a failing call yields an empty rectangle.
RECT windowRectOf(HWND hwnd) {
    RECT r{};
    GetWindowRect(hwnd, &r);
    return r;
}

// Both children ask for a real window, their last argument being false, but take the windowless
// kind from the parent. So they get no handle and live only in their parent's child list.
TEST_F(WindowTest, WindowlessIsInheritedThroughAWindowlessTop) {
    ktWindow root(ktRect(0, 0, 300, 200), nullptr, "root", true, false, true);
    Created a(ktRect(10, 10, 100, 100), &root, "a", true, false, false);
    Created b(ktRect(5, 5, 20, 20), &a, "b", true, false, false);
    EXPECT_TRUE(a.isWindowless());
    EXPECT_TRUE(b.isWindowless());
    EXPECT_EQ(a.handle(), nullptr);
    ASSERT_EQ(root.childCount(), 1);
    EXPECT_EQ(root.childAt(0), &a);
    ASSERT_EQ(a.childCount(), 1);
    EXPECT_EQ(a.childAt(0), &b);
    a.addChild(&b); // present already: stays once
    EXPECT_EQ(a.childCount(), 1);
    EXPECT_EQ(liveWindowCount(), 0);

    // The rectangle in the top window adds every ancestor's offset and the root's place in its foreign window.
    root.attach(nullptr, 7, 3);
    ktRect inTop;
    b.getRectInTop(inTop);
    // The sum is 22: b's own 5, a's 10, the root's 0 and the 7 given to attach. The width stays 20
    // - 5 = 15, since a rectangle is given by its edges.
    EXPECT_EQ(inTop.left(), 5 + 10 + 0 + 7);
    EXPECT_EQ(inTop.top(), 5 + 10 + 0 + 3);
    EXPECT_EQ(inTop.width(), 15);
}

// There is no system window to show or hide here, so isHidden must answer from the stored flag.
TEST_F(WindowTest, ShowAndHideOfAWindowlessWindowOnlyChangeItsFlag) {
    ktWindow root(ktRect(0, 0, 300, 200), nullptr, "root", true, false, true);
    Created hiddenAtStart(ktRect(0, 0, 10, 10), &root, "h", false);
    EXPECT_TRUE(hiddenAtStart.isHidden());
    hiddenAtStart.show();
    EXPECT_FALSE(hiddenAtStart.isHidden());
    hiddenAtStart.hide();
    EXPECT_TRUE(hiddenAtStart.isHidden());
}

// The frame adds 3 on each side and the caption 19: 400 + 6 = 406 and 300 + 6 + 19 = 325. On the
// 1024 x 768 screen, left is (1024 - 406) / 2 = 309, and top is a third of 768 - 325 = 443, cut to
// 147.
TEST_F(WindowTest, TopLevelPlacementLeavesAThirdOfTheFreeHeightAbove) {
    Created top(ktRect(0, 0, 400, 300), nullptr);
    ASSERT_NE(top.handle(), nullptr);
    RECT r = windowRectOf(top.handle());
    EXPECT_EQ(r.right - r.left, 406);
    EXPECT_EQ(r.bottom - r.top, 325);
    EXPECT_EQ(r.left, 309);
    EXPECT_EQ(r.top, 147);
    RECT client{};
    GetClientRect(top.handle(), &client);
    EXPECT_EQ(client.right, 400);
    EXPECT_EQ(client.bottom, 300);
}

// The stored 400 x 300 is centred, not the outer 406 x 325, which gives 312 and 234. The outer
// window therefore sits slightly right of and below the true middle.
TEST_F(WindowTest, CenterOnScreenUsesTheStoredRectangle) {
    Created top(ktRect(0, 0, 400, 300), nullptr);
    top.centerOnScreen();
    RECT r = windowRectOf(top.handle());
    EXPECT_EQ(r.left, (1024 - 400) / 2);
    EXPECT_EQ(r.top, (768 - 300) / 2);
    EXPECT_EQ(r.top - 0, 768 - 300 - r.top); // the same space above and below the stored size
}

// offsetTo gives the way from this window's origin to the other's space, and the convert calls add
// it. Between siblings no caption counts: 10 - 100 = -90 and 30 - 40 = -10. To the top window the
// point (1, 1) becomes (1 + 13, 1 + 32).
TEST_F(WindowTest, OffsetToATopLevelWindowAllowsForItsCaption) {
    Created top(ktRect(0, 0, 400, 300), nullptr);
    Created first(ktRect(10, 30, 60, 80), &top);
    Created second(ktRect(100, 40, 150, 90), &top);
    ktPoint d;
    first.offsetTo(d, &top);
    // The child's outer left and top are 3 (frame) + 10 and 3 + 19 (caption) + 30 from the top window's; only 20
    // is taken off for the caption.
    EXPECT_EQ(d.x(), 13);
    EXPECT_EQ(d.y(), 52 - 20);
    first.offsetTo(d, &second);
    EXPECT_EQ(d.x(), -90);
    EXPECT_EQ(d.y(), -10);
    ktRect r(0, 0, 5, 5);
    first.convertRect(r, &second);
    EXPECT_EQ(r.left(), -90);
    EXPECT_EQ(r.top(), -10);
    ktPoint p(1, 1);
    first.convertPoint(p, &top);
    EXPECT_EQ(p.x(), 14);
    EXPECT_EQ(p.y(), 33);
}

// The id 0 means no picture: it clears both the picture and the stored id, and is allowed when
// there is none yet.
TEST_F(WindowTest, ReplacingTheBackgroundFreesTheOldPicture) {
    ktWindow w(ktRect(0, 0, 10, 10), nullptr, "w", true, false, true);
    w.setBackgroundPicture(0); // nothing to free
    EXPECT_EQ(w.background(), nullptr);
    w.setBackgroundPicture(104); // a palette button, 24 x 22
    ASSERT_NE(w.background(), nullptr);
    EXPECT_EQ(w.background()->width(), 24);
    EXPECT_EQ(w.background()->height(), 22);
    w.setBackgroundPicture(349); // an arrow, 7 x 13; the first picture is freed (the leak checker holds us to it)
    EXPECT_EQ(w.backgroundId(), 349);
    EXPECT_EQ(w.background()->width(), 7);
    EXPECT_EQ(w.background()->height(), 13);
    w.setBackgroundPicture(0);
    EXPECT_EQ(w.background(), nullptr);
    EXPECT_EQ(w.backgroundId(), 0);
}

// An unknown id still gives a picture object, of size 0 x 0. A test for null does not catch this
// case; isValid does.
TEST_F(WindowTest, AMissingBitmapGivesAnEmptyPicture) {
    ktWindow w(ktRect(0, 0, 10, 10), nullptr, "w", true, false, true);
    w.setBackgroundPicture(9999);
    ASSERT_NE(w.background(), nullptr);
    EXPECT_EQ(w.background()->width(), 0);
    EXPECT_EQ(w.background()->height(), 0);
    EXPECT_FALSE(w.background()->isValid());
}

// The middle child is taken out and the later ones close up without changing places, so c moves
// from index 2 to 1 and d from 3 to 2.
TEST_F(WindowTest, DeletingAWindowlessChildKeepsTheOrderOfItsSiblings) {
    ktWindow root(ktRect(0, 0, 100, 100), nullptr, "root", true, false, true);
    ktWindow a(ktRect(), &root, "a", true, false, true);
    auto* b = new ktWindow(ktRect(), &root, "b", true, false, true);
    ktWindow c(ktRect(), &root, "c", true, false, true);
    ktWindow d(ktRect(), &root, "d", true, false, true);
    delete b;
    ASSERT_EQ(root.childCount(), 3);
    EXPECT_EQ(root.childAt(0), &a);
    EXPECT_EQ(root.childAt(1), &c);
    EXPECT_EQ(root.childAt(2), &d);
}

// The child outlives its parent here. Its parent pointer must be cleared by the parent's deletion,
// or the child's own destruction would follow a dangling pointer. From then on it is its own top
// window.
TEST_F(WindowTest, AParentDeletedFirstLeavesItsChildrenWithoutAParent) {
    auto* root = new ktWindow(ktRect(0, 0, 100, 100), nullptr, "root", true, false, true);
    ktWindow child(ktRect(), root, "child", true, false, true);
    delete root;
    EXPECT_EQ(child.parent(), nullptr);
    EXPECT_EQ(child.topWindow(), &child);
}

// Every creation takes a reference to the class, and destroying the window does not give it back.
// After three rounds the class is still registered and needs three calls of unregisterClasses.
TEST_F(WindowTest, TheClassIsRegisteredOnceAndCountedByAtoms) {
    for (int i = 0; i < 3; ++i) {
        Created w(ktRect(0, 0, 50, 50), nullptr);
        ASSERT_NE(w.handle(), nullptr);
    }
    WNDCLASSA wc{};
    // Windowless and never created, so it adds no reference; it serves to reach the instance and
    // unregisterClasses.
    ktWindow probe(ktRect(), nullptr, "probe", true, false, true);
    ASSERT_TRUE(GetClassInfoA(probe.instance(), ktWindow::kClassName, &wc));
    EXPECT_EQ(wc.style, CS_DBLCLKS | CS_NOCLOSE);
    EXPECT_EQ(wc.lpfnWndProc, &ktWindowProc);
    EXPECT_STREQ(wc.lpszMenuName, ktWindow::kClassName);
    // Three creations, three references: the class goes with the last one.
    probe.unregisterClasses();
    probe.unregisterClasses();
    EXPECT_TRUE(GetClassInfoA(probe.instance(), ktWindow::kClassName, &wc));
    probe.unregisterClasses();
    EXPECT_FALSE(GetClassInfoA(probe.instance(), ktWindow::kClassName, &wc));
    // The atom that carries the count is gone together with the class.
    EXPECT_EQ(GlobalFindAtomA(ktWindow::kClassName), 0);
}

// Visible and hidden windows differ by WS_VISIBLE, 0x10000000: 0x54000000 against 0x44000000 for
// children, 0x10C80000 against 0x00C80000 for top-level windows. The extended style follows the
// dialog frame argument.
TEST_F(WindowTest, StyleBitsOfChildAndTopLevelWindows) {
    Created top(ktRect(0, 0, 100, 100), nullptr, "top", true, true);
    Created child(ktRect(0, 0, 10, 10), &top);
    Created hiddenChild(ktRect(0, 0, 10, 10), &top, "h", false);
    ktWindow plain(ktRect(), nullptr, "plain", false, false, false);
    EXPECT_EQ(child.style(), 0x54000000u);
    EXPECT_EQ(hiddenChild.style(), 0x44000000u);
    EXPECT_EQ(top.style(), 0x10C80000u);
    EXPECT_EQ(plain.style(), 0x00C80000u);
    EXPECT_EQ(top.exStyle(), static_cast<DWORD>(WS_EX_DLGMODALFRAME));
    EXPECT_EQ(plain.exStyle(), 0u);
    // The created top-level window is a pop-up as well.
    auto style = static_cast<DWORD>(GetWindowLongA(top.handle(), GWL_STYLE));
    EXPECT_EQ(style & (WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE),
              WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE);
    // The low 16 bits are masked off, because their meaning depends on the window class.
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(child.handle(), GWL_STYLE)) & 0xFFFF0000u, 0x54000000u);
    EXPECT_FALSE(IsWindowVisible(hiddenChild.handle()));
}

// The handle is kept outside the scope to ask about it after the object has gone: the destructor
// has to destroy the system window as well.
TEST_F(WindowTest, TheWindowCarriesItsObjectUntilItIsDeleted) {
    HWND hwnd;
    {
        Created top(ktRect(0, 0, 100, 100), nullptr);
        hwnd = top.handle();
        EXPECT_EQ(windowOf(hwnd), &top);
        EXPECT_EQ(liveWindowCount(), 1);
    }
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(liveWindowCount(), 0);
}

// A window whose class was never registered: its creation fails.
class Unregistered : public ktWindow {
public:
    // create() is called here and not in the base constructor, where the two overrides below would
    // not yet be in effect and the normal class would be registered and used.
    Unregistered() : ktWindow(ktRect(0, 0, 50, 50), nullptr, "lost", true, true, false) { create(); }
    void registerClasses() override {}
    void className(char* buffer) const override { std::strcpy(buffer, "no such class"); }
};

// The calls have no result to check; getting through them without a window is the test. isHidden
// answers true although the window was asked to be visible, and the client rectangle is empty.
TEST_F(WindowTest, AFailedCreationLeavesTheHandleNullAndLaterCallsHarmless) {
    Unregistered w;
    EXPECT_EQ(w.handle(), nullptr);
    w.show();
    w.hide();
    w.invalidate();
    w.redraw();
    w.centerOnScreen();
    w.captureMouse();
    w.releaseMouse();
    w.sendCommand(1, 2, 0x13);
    w.drawDebugCross();
    w.reposition(ktRect(1, 2, 3, 4), nullptr);
    ktRect r;
    w.clientRect(r);
    EXPECT_EQ(r.width(), 0);
    w.getRectInTop(r);
    EXPECT_TRUE(w.isHidden());
    EXPECT_EQ(liveWindowCount(), 0);
}

// A title of 300 characters keeps 259. The cut happens on the way in, in the constructor, so
// title() never shows the rest.
TEST_F(WindowTest, TitlesAreCutToTheirBuffer) {
    std::string longTitle(300, 't');
    ktWindow w(ktRect(), nullptr, longTitle.c_str(), true, false, true);
    EXPECT_EQ(std::strlen(w.title()), 259u);
    w.setTitle("short");
    EXPECT_STREQ(w.title(), "short");
    char name[32];
    w.typeName(name);
    EXPECT_STREQ(name, "ktWindow");
}

TEST_F(WindowTest, TheDefaultPaintFillsWithTheInterfaceBackground) {
    Created top(ktRect(0, 0, 60, 40), nullptr);
    // The paint arrives as a message, so the queue has to be pumped before the snapshot shows it.
    driver::pumpMessages();
    Image shot = snapshot(top.handle());
    // Inside the 3-pixel frame and the 19-pixel caption: standard colour 1.
    EXPECT_EQ(shot.at(3 + 30, 3 + 19 + 20), 0xE9E7E3u);
}

TEST_F(WindowTest, TheBackgroundPictureIsDrawnAtTheOrigin) {
    // The picture is set before create(), so it is already there for the first paint.
    struct Pictured : ktWindow {
        Pictured() : ktWindow(ktRect(0, 0, 60, 40), nullptr, "p", true, true, false) {
            setBackgroundPicture(349);
            create();
        }
    } top;
    driver::pumpMessages();
    Image shot = snapshot(top.handle());
    int x0 = 3, y0 = 3 + 19;
    const ktPicture& p = *top.background();
    const uint8_t* corner = p.pixel(0, 0);
    // The picture's bytes lie as blue, green, red, the snapshot's pixels as 0xRRGGBB: the bytes
    // 10, 20, 30 in hex become 0x302010.
    uint32_t expected = (uint32_t{corner[2]} << 16) | (uint32_t{corner[1]} << 8) | corner[0];
    EXPECT_EQ(shot.at(x0, y0), expected);
    // Past the picture nothing is filled: neither standard colour 1 (the top window has a picture, which shows
    // through) nor the class brush (the erase is answered without the system's default).
    EXPECT_NE(shot.at(x0 + 30, y0 + 30), 0xE9E7E3u);
    EXPECT_NE(shot.at(x0 + 30, y0 + 30), 0xEEEEEEu);
}

} // namespace
} // namespace qx
