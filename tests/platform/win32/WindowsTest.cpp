/*
 * Tests the window side of the Win32 layer: creation and destruction with their message order,
 * placement, handles, classes and atoms, subclassing, hit tests, enumeration, and showing and
 * enabling. A test usually sets a hook with procHook or turns on the driver's message log, makes a
 * small tree of windows, and then compares return values, error codes and logged messages with
 * fixed expectations. A hook that returns true answers the message with its result, and one that
 * returns false lets it go on. Window procedures and enumeration callbacks are plain functions
 * that cannot capture, so they share globals with the tests, which set or clear them before use.
 */
#include "DesktopFixture.h"

#include <string>
#include <vector>

namespace win32::testing {
namespace {

using WindowsTest = DesktopTest;

// Keeps the order of msgs and drops what keep does not list, so a test can state the order of a
// few messages without naming the rest. A value listed twice in keep would come out twice for each
// match.
std::vector<UINT> only(const std::vector<UINT>& msgs, std::initializer_list<UINT> keep) {
    std::vector<UINT> out;
    for (UINT m : msgs) {
        for (UINT k : keep) {
            if (m == k) out.push_back(m);
        }
    }
    return out;
}

TEST_F(WindowsTest, CreationSendsTheMessagesOfWindowsInOrderWithTheCreationParameter) {
    int marker = 0;
    void* seenParam = nullptr;
    // Starts as true so that the test fails if WM_NCCREATE never reaches the hook.
    bool propBeforeCreate = true;
    procHook() = [&](HWND hwnd, UINT msg, WPARAM, LPARAM lParam, LRESULT&) {
        if (msg == WM_NCCREATE) propBeforeCreate = GetPropA(hwnd, "KTPROP") != nullptr;
        if (msg == WM_CREATE) {
            seenParam = reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams;
            SetPropA(hwnd, "KTPROP", &marker);
        }
        return false;
    };
    driver::setLogging(true);
    HWND top = CreateWindowExA(WS_EX_DLGMODALFRAME, "plain", "Top", WS_POPUP | WS_CAPTION | WS_VISIBLE, 10, 10, 200,
                               100, nullptr, nullptr, testInstance(), &marker);
    ASSERT_NE(top, nullptr);
    // These values are checked before the child is made, because the hook is still set and would
    // overwrite them for the child.
    EXPECT_EQ(seenParam, &marker);
    EXPECT_FALSE(propBeforeCreate);
    EXPECT_EQ(GetPropA(top, "ktprop"), &marker); // property names ignore case
    EXPECT_EQ(driver::messagesOf(top), (std::vector<UINT>{WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE,
                                                          WM_SIZE, WM_MOVE, WM_SHOWWINDOW, WM_SETFOCUS}));
    // The window is shown only after WM_CREATE, and a visible top-level window is active with the focus.
    EXPECT_EQ(GetForegroundWindow(), top);
    EXPECT_EQ(GetFocus(), top);

    HWND c = child(top, 7, 5, 5, 20, 20);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(driver::messagesOf(c),
              (std::vector<UINT>{WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW}));
    EXPECT_EQ(GetDlgCtrlID(c), 7);
    EXPECT_EQ(GetDlgItem(top, 7), c);
    char text[16];
    // The count leaves out the terminating null: 3 for "Top".
    EXPECT_EQ(GetWindowTextA(top, text, sizeof text), 3);
    EXPECT_STREQ(text, "Top");
}

TEST_F(WindowsTest, CreationFailuresLeaveNothingAndSetTheError) {
    EXPECT_EQ(
        CreateWindowExA(0, "no such class", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, testInstance(), nullptr),
        nullptr);
    EXPECT_EQ(GetLastError(), ERROR_CANNOT_FIND_WND_CLASS);
    // WS_CHILD with a null parent has an error of its own, apart from that of an unknown class.
    EXPECT_EQ(CreateWindowExA(0, "plain", "", WS_CHILD, 0, 0, 10, 10, nullptr, nullptr, testInstance(), nullptr),
              nullptr);
    EXPECT_EQ(GetLastError(), ERROR_TLW_WITH_WSCHILD);

    // WM_CREATE answering -1 destroys the window again.
    procHook() = [](HWND, UINT msg, WPARAM, LPARAM, LRESULT& r) {
        if (msg != WM_CREATE) return false;
        r = -1;
        return true;
    };
    driver::setLogging(true);
    EXPECT_EQ(topLevel("refused", 0, 0, 50, 50), nullptr);
    EXPECT_EQ(liveWindowCount(), 0);
    // The log must hold something before back() may be called. Its last entry then shows that the
    // refused window went through the whole teardown.
    ASSERT_FALSE(driver::messageLog().empty());
    EXPECT_EQ(driver::messageLog().back().msg, static_cast<UINT>(WM_NCDESTROY));
}

// The tree is top with children a and b, and a1 inside a. A window gets WM_DESTROY before its
// children and WM_NCDESTROY after them, and the subtree of a is finished before b gets its first
// message.
TEST_F(WindowsTest, DestructionSendsDestroyTopDownAndNcDestroyBottomUp) {
    HWND top = topLevel("top", 0, 0, 300, 200);
    HWND a = child(top, 1, 0, 0, 100, 100);
    HWND a1 = child(a, 2, 0, 0, 50, 50);
    HWND b = child(top, 3, 100, 0, 100, 100);
    driver::setLogging(true);
    ASSERT_TRUE(DestroyWindow(top));
    std::vector<std::pair<HWND, UINT>> seen;
    for (const driver::LoggedMessage& m : driver::messageLog()) {
        if (m.msg == WM_DESTROY || m.msg == WM_NCDESTROY) seen.emplace_back(m.hwnd, m.msg);
    }
    std::vector<std::pair<HWND, UINT>> expected = {
        {top, WM_DESTROY}, {a, WM_DESTROY}, {a1, WM_DESTROY},  {a1, WM_NCDESTROY},
        {a, WM_NCDESTROY}, {b, WM_DESTROY}, {b, WM_NCDESTROY}, {top, WM_NCDESTROY},
    };
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(driver::messagesOf(top).front(), static_cast<UINT>(WM_KILLFOCUS)); // it had the focus
    EXPECT_EQ(liveWindowCount(), 0);
    EXPECT_FALSE(IsWindow(a1));
    EXPECT_EQ(GetFocus(), nullptr);
    // The handle is stale by now, so a second destruction fails and sets an error.
    EXPECT_FALSE(DestroyWindow(top));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

TEST_F(WindowsTest, AWindowMadeSmallerThanItsFrameKeepsTheFrameWhenItGrows) {
    // Dialogs are made at a few pixels and placed once their layout is known.
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    HWND w = CreateWindowExA(WS_EX_DLGMODALFRAME, "plain", "small first", style, 0, 0, 10, 10, nullptr, nullptr,
                             testInstance(), nullptr);
    ASSERT_NE(w, nullptr);
    RECT cr;
    GetClientRect(w, &cr);
    // The frame needs 3 + 3 = 6 pixels across and 3 + 19 + 3 = 25 down. Of 10 x 10 that leaves 4
    // across; 10 - 25 would be negative, so the height is held at 0.
    EXPECT_EQ(cr.right, 4);
    EXPECT_EQ(cr.bottom, 0);
    ASSERT_TRUE(MoveWindow(w, 0, 0, 406, 325, FALSE));
    GetClientRect(w, &cr);
    // The full frame comes off the new size: 406 - 6 = 400 and 325 - 25 = 300. A frame cut down to
    // fit at creation and then remembered would give a different client area.
    EXPECT_EQ(cr.right, 400);
    EXPECT_EQ(cr.bottom, 300);
    DestroyWindow(w);
}

TEST_F(WindowsTest, PlacementOfADialogFramedWindowWithThreePixelBordersAndNineteenPixelCaption) {
    // The window library's placement: client 400 x 300 becomes 406 x 325, centred across with a third of the free
    // height above.
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
    RECT r{0, 0, 400, 300};
    // The rectangle grows outwards around the client area, so left and top turn negative: (0, 0)
    // becomes (-3, -22). The window is first made at that position and moved to its place
    // afterwards.
    ASSERT_TRUE(AdjustWindowRectEx(&r, style, FALSE, WS_EX_DLGMODALFRAME));
    EXPECT_EQ(r.right - r.left, 406);
    EXPECT_EQ(r.bottom - r.top, 325);
    HWND w = CreateWindowExA(WS_EX_DLGMODALFRAME, "plain", "placed", style, r.left, r.top, r.right - r.left,
                             r.bottom - r.top, nullptr, nullptr, testInstance(), nullptr);
    int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    EXPECT_EQ(sw, 1024);
    EXPECT_EQ(sh, 768);
    // x is (1024 - 406) / 2 = 309, and y is (768 - 325) * 2 / 6 = 886 / 6, which integer division
    // cuts to 147.
    int x = (sw - 406) / 2, y = ((sh - 325) * 2) / 6;
    // SWP_NOSIZE makes the two zero sizes be ignored, and SWP_NOZORDER does the same for the null
    // window to insert after.
    ASSERT_TRUE(SetWindowPos(w, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER));
    RECT wr, cr;
    GetWindowRect(w, &wr);
    GetClientRect(w, &cr);
    EXPECT_EQ(wr.left, 309);
    EXPECT_EQ(wr.top, 147);
    EXPECT_EQ(wr.right, 715);
    EXPECT_EQ(wr.bottom, 472);
    EXPECT_EQ(cr.right, 400);
    EXPECT_EQ(cr.bottom, 300);
    POINT origin{0, 0};
    ClientToScreen(w, &origin);
    // The client area starts inside the frame: 309 + 3 = 312 and 147 + 3 + 19 = 169.
    EXPECT_EQ(origin.x, 312);
    EXPECT_EQ(origin.y, 169);
    RECT work;
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0));
    EXPECT_EQ(work.right, 1024);
}

TEST_F(WindowsTest, HandlesAreSmallAndTheSameAfterAReset) {
    HWND first = topLevel("a", 0, 0, 10, 10);
    HWND second = child(first, 1, 0, 0, 5, 5);
    EXPECT_LT(handleValue(first), 0x08000000u);
    EXPECT_EQ(handleValue(second) & 0x07FFFFFF, handleValue(second)); // survives the command-value mask
    EXPECT_NE(first, second);
    resetDesktop();
    registerClass("plain", 0);
    EXPECT_EQ(liveWindowCount(), 0);
    // The value of first now names a new window. A handle kept across a reset can equal a fresh
    // one, so equal handles do not prove that it is the same window.
    EXPECT_EQ(topLevel("again", 0, 0, 10, 10), first);
}

TEST_F(WindowsTest, ClassesAndAtoms) {
    WNDCLASSA wc{};
    EXPECT_TRUE(GetClassInfoA(testInstance(), "PLAIN", &wc)); // class names ignore case
    EXPECT_EQ(wc.lpfnWndProc, &testProc);
    EXPECT_STREQ(wc.lpszClassName, "plain");
    // A class is found only under the instance that registered it, so another instance value finds
    // nothing even though the name is right.
    EXPECT_FALSE(GetClassInfoA(handleFromValue<HINSTANCE>(0x500000), "plain", &wc));
    wc.lpszClassName = "plain";
    EXPECT_EQ(RegisterClassA(&wc), 0);
    EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);

    HWND w = topLevel("x", 0, 0, 10, 10);
    char name[32];
    EXPECT_EQ(GetClassNameA(w, name, sizeof name), 5);
    EXPECT_STREQ(name, "plain");
    // A class cannot go while a window of it lives; the same call succeeds once w is destroyed.
    EXPECT_FALSE(UnregisterClassA("plain", testInstance()));
    EXPECT_EQ(GetLastError(), ERROR_CLASS_HAS_WINDOWS);
    DestroyWindow(w);
    EXPECT_TRUE(UnregisterClassA("plain", testInstance()));
    EXPECT_FALSE(GetClassInfoA(testInstance(), "plain", &wc));

    // Atoms count their references.
    ATOM a = GlobalAddAtomA("__ktWindowClassName");
    // Atoms made from strings start at 0xC000; lower values are integer atoms.
    EXPECT_GE(a, 0xC000);
    // The same name in another case gives the same atom and raises its count to two. The first
    // deletion therefore leaves it in place, and the second removes it.
    EXPECT_EQ(GlobalAddAtomA("__KTWINDOWCLASSNAME"), a);
    EXPECT_EQ(GlobalFindAtomA("__ktWindowClassName"), a);
    // The result is 0 after both deletions, so it does not tell whether the atom is gone; the
    // lookup after each one does.
    EXPECT_EQ(GlobalDeleteAtom(a), 0);
    EXPECT_EQ(GlobalFindAtomA("__ktWindowClassName"), a);
    EXPECT_EQ(GlobalDeleteAtom(a), 0);
    EXPECT_EQ(GlobalFindAtomA("__ktWindowClassName"), 0);
    char atomName[8];
    EXPECT_EQ(GlobalGetAtomNameA(a, atomName, sizeof atomName), 0u);
}

LRESULT g_calls = 0;
// The procedure that subclassProc took the place of.
WNDPROC g_previous = nullptr;
// Counts WM_USER and hands each message on to g_previous, so the window keeps its old behaviour.
// It relies on g_previous being set before a message arrives.
LRESULT subclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_USER) ++g_calls;
    return CallWindowProcA(g_previous, hwnd, msg, wParam, lParam);
}

TEST_F(WindowsTest, SubclassingAndUserDataKeepWholePointers) {
    int seenByOriginal = 0;
    procHook() = [&](HWND, UINT msg, WPARAM, LPARAM, LRESULT& r) {
        if (msg != WM_USER) return false;
        ++seenByOriginal;
        r = 42;
        return true;
    };
    HWND w = topLevel("sub", 0, 0, 10, 10);
    g_calls = 0;
    g_previous = reinterpret_cast<WNDPROC>(SetWindowLongA(w, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&subclassProc)));
    EXPECT_EQ(g_previous, &testProc);
    // The message passes through subclassProc, which counts it, and then reaches the hook by way
    // of testProc. The 42 set there comes back through both procedures.
    EXPECT_EQ(SendMessageA(w, WM_USER, 0, 0), 42);
    EXPECT_EQ(g_calls, 1);
    EXPECT_EQ(seenByOriginal, 1);

    static int data;
    EXPECT_EQ(SetWindowLongA(w, GWL_USERDATA, reinterpret_cast<LONG_PTR>(&data)), 0);
    EXPECT_EQ(reinterpret_cast<int*>(GetWindowLongA(w, GWL_USERDATA)), &data);
    EXPECT_EQ(GetWindowLongA(w, 0), 0); // no extra bytes
    // A result of 0 can also be a real value, as the unset user data above shows, so the error
    // code is what tells a bad index.
    EXPECT_EQ(GetLastError(), ERROR_INVALID_INDEX);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(w, GWL_STYLE)) & WS_POPUP, WS_POPUP);
}

TEST_F(WindowsTest, PointsMapBetweenWindowsAndHitTestsSkipWhatTheFlagsSay) {
    // The client origin is 100 + 3 across and 50 + 3 + 19 down.
    HWND top = topLevel("top", 100, 50, 300, 200); // client origin (103, 72)
    HWND visible = child(top, 1, 10, 10, 50, 50);
    HWND hidden = child(top, 2, 100, 10, 50, 50, "plain", 0);
    HWND disabled = child(top, 3, 200, 10, 50, 50, "plain", WS_VISIBLE | WS_DISABLED);
    HWND inner = child(visible, 4, 5, 5, 10, 10);

    POINT p{0, 0};
    ClientToScreen(inner, &p);
    EXPECT_EQ(p.x, 103 + 10 + 5);
    EXPECT_EQ(p.y, 72 + 10 + 5);
    POINT pts[2] = {{0, 0}, {10, 10}};
    // inner lies at 10 + 5 = 15 in the client area of top, so (10, 10) becomes (25, 25). The
    // result packs the shift, with x in the low word and y in the high word.
    int delta = MapWindowPoints(inner, top, pts, 2);
    EXPECT_EQ(pts[0].x, 15);
    EXPECT_EQ(pts[1].y, 25);
    EXPECT_EQ(LOWORD(static_cast<uint32_t>(delta)), 15);
    EXPECT_EQ(HIWORD(static_cast<uint32_t>(delta)), 15);
    ScreenToClient(top, &p);
    EXPECT_EQ(p.x, 15);

    // Points are in client coordinates of top. The child visible covers 10 to 59 both ways, so 59
    // hits it and 60 does not. (15, 15) also lies over inner, yet the expected answer is visible,
    // because only direct children are looked at.
    struct Case {
        POINT pt;
        UINT flags;
        HWND expected;
    } cases[] = {
        {{15, 15}, CWP_ALL, visible},
        {{59, 59}, CWP_ALL, visible}, // right and bottom edges are outside
        {{60, 60}, CWP_ALL, top},     // in no child: the parent itself
        {{110, 20}, CWP_ALL, hidden},
        {{110, 20}, CWP_SKIPINVISIBLE, top},
        {{210, 20}, CWP_SKIPINVISIBLE, disabled},
        {{210, 20}, CWP_SKIPINVISIBLE | CWP_SKIPDISABLED, top},
        {{-1, 20}, CWP_ALL, nullptr}, // outside the parent's client area
        {{300, 20}, CWP_ALL, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChildWindowFromPointEx(top, c.pt, c.flags), c.expected) << c.pt.x << "," << c.pt.y;
    }
    // This lookup goes down to the deepest window: inner covers 15 to 24 of the client area of
    // top, so 17 is inside it.
    EXPECT_EQ(WindowFromPoint(POINT{103 + 17, 72 + 17}), inner);
    EXPECT_EQ(WindowFromPoint(POINT{103 + 210, 72 + 20}), top); // disabled children are passed over
    EXPECT_EQ(WindowFromPoint(POINT{5, 5}), nullptr);
}

// Filled by collect; it must be cleared before each enumeration, or the windows of the last one
// stay in front.
std::vector<HWND> g_enumerated;
// Records the window first and compares it afterwards, so the window that stops the enumeration is
// itself in the list. With stopAt at 0 no window matches, and the enumeration runs to its end.
BOOL collect(HWND hwnd, LPARAM stopAt) {
    g_enumerated.push_back(hwnd);
    return hwnd != reinterpret_cast<HWND>(stopAt);
}

TEST_F(WindowsTest, EnumerationVisitsChildrenDepthFirstInZOrderAndThreadWindowsUntilStopped) {
    HWND top = topLevel("top", 0, 0, 300, 200);
    HWND a = child(top, 1, 0, 0, 10, 10);
    HWND a1 = child(a, 2, 0, 0, 5, 5);
    HWND b = child(top, 3, 20, 0, 10, 10);
    g_enumerated.clear();
    EnumChildWindows(top, collect, 0);
    // A child comes right after its parent and before the next sibling. Of the siblings, the one
    // made first comes first, unlike top-level windows, where the newest does.
    EXPECT_EQ(g_enumerated, (std::vector<HWND>{a, a1, b}));
    // Raising b to the top of its siblings changes the order.
    SetWindowPos(b, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    g_enumerated.clear();
    EnumChildWindows(top, collect, 0);
    EXPECT_EQ(g_enumerated, (std::vector<HWND>{b, a, a1}));

    HWND second = topLevel("second", 0, 0, 10, 10); // the newest top-level window is on top
    g_enumerated.clear();
    EXPECT_TRUE(EnumThreadWindows(GetCurrentThreadId(), collect, 0));
    EXPECT_EQ(g_enumerated, (std::vector<HWND>{second, top}));
    g_enumerated.clear();
    // The callback returned false at the first window, and the enumeration passes that on as its
    // result.
    EXPECT_FALSE(EnumThreadWindows(GetCurrentThreadId(), collect, reinterpret_cast<LPARAM>(second)));
    EXPECT_EQ(g_enumerated, (std::vector<HWND>{second}));
}

TEST_F(WindowsTest, ShowHideEnableAndResize) {
    HWND top = topLevel("top", 0, 0, 300, 200, "plain", 0);
    HWND c = child(top, 1, 0, 0, 10, 10);
    EXPECT_FALSE(IsWindowVisible(c)); // its parent is hidden
    driver::setLogging(true);
    // ShowWindow answers whether the window was visible before the call, not whether it worked:
    // false the first time, true the second.
    EXPECT_FALSE(ShowWindow(top, SW_SHOW));
    EXPECT_TRUE(IsWindowVisible(c));
    EXPECT_TRUE(ShowWindow(top, SW_SHOW));
    // EnableWindow answers whether the window was disabled before, so the first call gives false
    // and the repeated one true.
    EXPECT_FALSE(EnableWindow(c, FALSE));
    EXPECT_TRUE(EnableWindow(c, FALSE));
    EXPECT_FALSE(IsWindowEnabled(c));
    EXPECT_TRUE(EnableWindow(c, TRUE));
    // Three calls leave three messages: the first disabling sends WM_CANCELMODE and WM_ENABLE, the
    // repeated one changes nothing and sends neither, and the enabling sends WM_ENABLE alone.
    EXPECT_EQ(only(driver::messagesOf(c), {WM_ENABLE, WM_CANCELMODE}),
              (std::vector<UINT>{WM_CANCELMODE, WM_ENABLE, WM_ENABLE}));
    driver::clearMessageLog();
    SetWindowPos(c, nullptr, 5, 6, 30, 40, SWP_NOZORDER);
    EXPECT_EQ(only(driver::messagesOf(c), {WM_MOVE, WM_SIZE}), (std::vector<UINT>{WM_MOVE, WM_SIZE}));
    const driver::LoggedMessage& size = driver::messageLog().back();
    // WM_SIZE carries the client width in the low word and the height in the high word.
    EXPECT_EQ(size.lParam, MAKELPARAM(30, 40));
}

} // namespace
} // namespace win32::testing
