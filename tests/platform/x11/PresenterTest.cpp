/*
 * Runs the desktop with its presenter against an X server and checks both directions: windows
 * appear as X windows that look like their framebuffers, and pointer and key input given to the
 * server comes back as Win32 messages. Input is scripted with driver::whenIdle: a step is queued
 * first, and it runs once the loop entered afterwards (runModal, popupMenu or runUntil) has
 * nothing else to do. Window procedures are plain functions, so they record through the global
 * pointers gLog, gPolled and gKeys, which a test points at a local object and sets back to null
 * after its loop. Checks made directly on the server go through the connection person_.
 */
#include "XDisplayFixture.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include "tests/support/EachCase.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace x11test {
namespace {

using namespace win32;

using PresenterTest = DisplayTest;

// Gives the middle of the window in screen coordinates. These agree with positions on the X root
// window, so the result can go straight to clickAt.
POINT centreOf(HWND hwnd) {
    RECT r;
    GetWindowRect(hwnd, &r);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// An alert: a message line and three buttons, answered 1, 2 and 3.
HWND makeAlert(HWND owner, std::vector<HWND>& buttons, const char* title = "Alert") {
    // Replaces what buttons held; the button that answers n is at index n - 1.
    HWND alert = makeDialog(title, 300, 100, owner);
    buttons = {addButton(alert, 1, "Yes", 20, 60, 75, 24), addButton(alert, 2, "No", 112, 60, 75, 24),
               addButton(alert, 3, "Cancel", 204, 60, 75, 24)};
    return alert;
}

// The owner has a fixed place, from (20, 20) to (420, 320), so a test can click on it at a known
// point such as (60, 80).
HWND makeOwner() {
    HWND owner = CreateWindowExA(0, "TDialog", "Owner", WS_POPUP | WS_CAPTION | WS_VISIBLE, 20, 20, 400, 300, nullptr,
                                 nullptr, handleFromValue<HINSTANCE>(0x400000), nullptr);
    return owner;
}

TEST_F(PresenterTest, AnAlertShowsCentredAsItsFramebufferAndAClickOnTheSecondButtonAnswersTwo) {
    HWND owner = makeOwner();
    std::vector<HWND> buttons;
    HWND alert = makeAlert(owner, buttons);
    RECT r;
    GetWindowRect(alert, &r);
    // The sum of both edges is twice the centre, which avoids halving. A window with an odd size
    // cannot be centred exactly, hence the tolerance of 1.
    EXPECT_NEAR(r.left + r.right, 1024, 1); // centred on the screen
    EXPECT_NEAR(r.top + r.bottom, 768, 1);
    // Only queued here: the step runs inside runModal below, and its click is what ends that loop.
    driver::whenIdle([&] {
        expectShownAsSnapshot(owner, "x11-owner");
        expectShownAsSnapshot(alert, "x11-alert");
        EXPECT_NE(presenterWindowOf(alert), 0u);
        // The owner is disabled just for the length of the modal loop, so this has to be checked
        // from inside it.
        EXPECT_FALSE(IsWindowEnabled(owner));
        POINT p = centreOf(buttons[1]);
        clickAt(p.x, p.y);
    });
    EXPECT_EQ(runModal(alert), 2);
    EXPECT_TRUE(IsWindowEnabled(owner));
    // No step left over means that the checks in the queued step did run.
    EXPECT_EQ(driver::scriptStepsLeft(), 0);
    presentWindows();
    EXPECT_EQ(presenterWindowOf(alert), 0u); // its X window went with it
}

TEST_F(PresenterTest, APageWithCheckBoxEditAndPopUpMenuShowsAndTakesClicksAndKeys) {
    HWND page = makeDialog("Page", 360, 200, nullptr);
    HWND check = addCheck(page, 101, "Shadow", 20, 20, 120, 18);
    HWND edit = addEdit(page, 102, 20, 50, 200, 22);
    driver::whenIdle([&] {
        expectShownAsSnapshot(page, "x11-page");
        POINT c = centreOf(check);
        clickAt(c.x, c.y);
        POINT e = centreOf(edit);
        clickAt(e.x, e.y);
        // Shift is held for the first letter only, which gives "Ab".
        key(XK_Shift_L, true);
        tapKey(XK_a);
        key(XK_Shift_L, false);
        tapKey(XK_b);
    });
    // The clicks were made before the keys, so once the text is complete the check box has had its
    // click too.
    runUntil([&] { return textOf(edit) == "Ab"; });
    EXPECT_TRUE(isChecked(check));
    EXPECT_EQ(GetFocus(), edit);
    // The last typed letter may still wait to be painted; the comparison needs the finished
    // picture.
    driver::pumpMessages();
    expectShownAsSnapshot(page, "x11-page-typed");

    // A pop-up menu below the page's edit field: an override-redirect window, chosen by a click on its second row.
    RECT er;
    GetWindowRect(edit, &er);
    HWND menu = nullptr;
    // popupMenu returns only after the menu has ended, so the step that looks at the menu and
    // clicks on it is queued from the callback, which is given the menu's window.
    int chosen = popupMenu(page, er.left, er.bottom + 2, {"Plain", "Bevelled", "Rounded"}, [&](HWND m) {
        menu = m;
        driver::whenIdle([&] {
            expectShownAsSnapshot(menu, "x11-menu");
            Display* d = static_cast<Display*>(person_);
            // Override-redirect tells a window manager to leave the window alone: right for a
            // menu, but not for the page under it.
            XWindowAttributes a;
            ASSERT_TRUE(XGetWindowAttributes(d, presenterWindowOf(menu), &a));
            EXPECT_TRUE(a.override_redirect);
            ASSERT_TRUE(XGetWindowAttributes(d, presenterWindowOf(page), &a));
            EXPECT_FALSE(a.override_redirect);
            RECT mr;
            GetWindowRect(menu, &mr);
            // Steps over one pixel at the top and the whole first row, then half a row more, which
            // lands in the middle of the second row.
            clickAt(mr.left + 30, mr.top + 1 + kMenuRowHeight + kMenuRowHeight / 2);
        });
    });
    // Rows count from 1, so "Bevelled" is 2.
    EXPECT_EQ(chosen, 2);

    // Escape in the focused edit field cancels the page.
    driver::whenIdle([&] { tapKey(XK_Escape); });
    EXPECT_EQ(runModal(page), IDCANCEL);
}

// A window that logs its mouse messages: a press takes the capture, the release gives it back.
struct MouseLog {
    // The messages in order of arrival, each with its position in client coordinates.
    std::vector<std::pair<UINT, POINT>> seen;
};
// While this is null, logProc still handles its messages but records nothing. A test clears it
// before its local log goes out of scope.
MouseLog* gLog = nullptr;

LRESULT logProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // The coordinates are read as signed numbers, since a captured drag may go left of the window
    // or above it.
    if (gLog && msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST)
        gLog->seen.emplace_back(msg, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    if (msg == WM_LBUTTONDOWN) SetCapture(hwnd);
    if (msg == WM_LBUTTONUP && GetCapture() == hwnd) ReleaseCapture();
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        // BeginPaint marks the window as painted. Without it WM_PAINT would come again and again,
        // and the loop would not fall idle to run the scripted steps.
        HDC dc = BeginPaint(hwnd, &ps);
        RECT r;
        GetClientRect(hwnd, &r);
        FillRect(dc, &r, reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

HWND logWindow(int x, int y, int width, int height) {
    WNDCLASSA wc{};
    // Only a class with this style is sent WM_LBUTTONDBLCLK; without it the second press would be
    // a plain WM_LBUTTONDOWN.
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = logProc;
    wc.hInstance = handleFromValue<HINSTANCE>(0x400000);
    wc.lpszClassName = "TLog";
    RegisterClassA(&wc);
    // A popup with neither caption nor border has its client area at the window's own corner, so
    // client coordinates are screen coordinates less x and y.
    return CreateWindowExA(0, "TLog", "Log", WS_POPUP | WS_VISIBLE, x, y, width, height, nullptr, nullptr, wc.hInstance,
                           nullptr);
}

// Leaves out the moves, whose number the tests do not fix, so that presses and releases can be
// compared exactly.
std::vector<UINT> buttonMessages(const MouseLog& log) {
    std::vector<UINT> out;
    for (const auto& [msg, p] : log.seen) {
        if (msg != WM_MOUSEMOVE) out.push_back(msg);
    }
    return out;
}

TEST_F(PresenterTest, WithoutSharedMemoryWholeAndPartialUpdatesShowTheFramebuffer) {
    PresenterOptions options;
    options.display = xvfbDisplay();
    // Starts the presenter with shared memory off, so that the images take the other way to the
    // server.
    options.sharedMemory = false;
    ASSERT_TRUE(startPresenter(options));
    HWND page = makeDialog("Plain images", 300, 120, nullptr);
    HWND check = addCheck(page, 101, "Outline", 20, 20, 120, 18);
    driver::pumpMessages();
    // The counts are compared as differences from here, so updates made earlier do not matter.
    PresenterCounts before = presenterCounts();
    expectShownAsSnapshot(page, "x11-plain");
    // Sent straight to the check box, without the pointer: the release alone toggles it, and just
    // its own part of the page needs painting.
    SendMessageA(check, WM_LBUTTONUP, 0, 0);
    driver::pumpMessages();
    expectShownAsSnapshot(page, "x11-plain-checked");
    PresenterCounts after = presenterCounts();
    EXPECT_FALSE(after.sharedMemory);
    EXPECT_EQ(after.wholeUpdates - before.wholeUpdates, 1);
    EXPECT_EQ(after.partialUpdates - before.partialUpdates, 1); // only the check box's part went again
}

TEST_F(PresenterTest, AMovedResizedRetitledOrHiddenWindowIsFollowed) {
    HWND page = makeDialog("Before", 200, 100, nullptr);
    driver::pumpMessages();
    presentWindows();
    // The identifier is taken before the changes and used after them, so the checks below also
    // show that the page kept the same X window.
    unsigned long xid = presenterWindowOf(page);
    ASSERT_NE(xid, 0u);
    MoveWindow(page, 50, 60, 320, 200, TRUE);
    SetWindowTextA(page, "After");
    driver::pumpMessages();
    expectShownAsSnapshot(page, "x11-moved");
    Display* d = static_cast<Display*>(person_);
    XWindowAttributes a;
    ASSERT_TRUE(XGetWindowAttributes(d, xid, &a));
    // X gives the position relative to the parent window, so it equals the desktop position as
    // long as the window sits directly on the root.
    EXPECT_EQ(a.x, 50);
    EXPECT_EQ(a.y, 60);
    EXPECT_EQ(a.width, 320);
    EXPECT_EQ(a.height, 200);
    char* name = nullptr;
    ASSERT_TRUE(XFetchName(d, xid, &name));
    EXPECT_STREQ(name, "After");
    // XFetchName allocates the string, and the caller has to free it with XFree.
    XFree(name);
    ShowWindow(page, SW_HIDE);
    presentWindows();
    // 0 stands for a window that has no X window, as a hidden one does.
    EXPECT_EQ(presenterWindowOf(page), 0u);
    ShowWindow(page, SW_SHOW);
    driver::pumpMessages();
    expectShownAsSnapshot(page, "x11-shown-again");
}

TEST_F(PresenterTest, AWindowShownElsewhereGetsNoXWindowWhileItsNeighbourDoes) {
    HWND standIn = makeDialog("Stand-in", 200, 100, nullptr);
    HWND page = makeDialog("Page", 200, 100, nullptr);
    // Marked before the windows are presented. To the desktop the window stays visible, and just
    // its X window is left out.
    showElsewhere(standIn);
    driver::pumpMessages();
    presentWindows();
    EXPECT_TRUE(IsWindowVisible(standIn));
    EXPECT_EQ(presenterWindowOf(standIn), 0u);
    EXPECT_NE(presenterWindowOf(page), 0u);
}

// logProc takes the capture at the press, which is why moves outside the window still reach it.
// The positions checked are the screen points less the window's corner at (100, 100).
TEST_F(PresenterTest, ADragWithCaptureArrivesInOrderAlsoOutsideTheWindow) {
    MouseLog log;
    gLog = &log;
    HWND w = logWindow(100, 100, 200, 150);
    driver::whenIdle([&] {
        moveTo(150, 150);
        button(1, true);
        moveTo(400, 350); // outside the window
        moveTo(420, 360);
        button(1, false);
    });
    runUntil([&] { return !log.seen.empty() && log.seen.back().first == WM_LBUTTONUP; });
    // Cleared before the assertions, since a failing ASSERT returns at once and would leave gLog
    // pointing at a dead object.
    gLog = nullptr;
    EXPECT_EQ(buttonMessages(log), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP}));
    // At least the press, two moves and the release. The move to the starting point may be logged
    // as well, so the press is searched for and not taken to be the first entry.
    ASSERT_GE(log.seen.size(), 4u);
    // Down at (50, 50), moves outside in client coordinates, up at the last point.
    size_t down = 0;
    while (log.seen[down].first != WM_LBUTTONDOWN) ++down;
    EXPECT_EQ(log.seen[down].second.x, 50);
    EXPECT_EQ(log.seen[down].second.y, 50);
    EXPECT_EQ(log.seen[down + 1].first, static_cast<UINT>(WM_MOUSEMOVE));
    // The first point outside is 400 - 100 = 300 and 350 - 100 = 250; the release is at 420 - 100
    // = 320 and 360 - 100 = 260.
    EXPECT_EQ(log.seen[down + 1].second.x, 300);
    EXPECT_EQ(log.seen[down + 1].second.y, 250);
    EXPECT_EQ(log.seen.back().second.x, 320);
    EXPECT_EQ(log.seen.back().second.y, 260);
    EXPECT_EQ(GetCapture(), nullptr);
    (void)w;
}

TEST_F(PresenterTest, TwoQuickClicksAreOneDoubleClickAndSlowOnesAreNot) {
    MouseLog log;
    gLog = &log;
    logWindow(100, 100, 200, 150);
    driver::whenIdle([&] {
        clickAt(150, 150);
        // One pixel away from the first click, so the pair need not hit the very same point to
        // count as a double click.
        clickAt(151, 150);
    });
    // Two clicks make four button messages, because a double click takes the place of the second
    // press and is not added to it.
    runUntil([&] { return buttonMessages(log).size() == 4; });
    EXPECT_EQ(buttonMessages(log), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}));

    // The second press comes later than the double-click time, as the server's clock tells.
    log.seen.clear();
    // 200 ms beyond the limit, so the second press is clearly too late.
    int late = desktopConfig().doubleClickTime + 200;
    driver::whenIdle([&] {
        clickAt(200, 150);
        button(1, true, static_cast<unsigned long>(late));
        button(1, false);
    });
    runUntil([&] { return buttonMessages(log).size() == 4; });
    gLog = nullptr;
    EXPECT_EQ(buttonMessages(log), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}));
}

// Each queued step opens the next alert and runs its loop inside the step, so the loops nest and
// end from the inside out. The third alert is answered with button 3, then the second with 1 and
// the first with 2, which gives the order 3, 1, 2 in answers.
TEST_F(PresenterTest, ThreeNestedModalLoopsEndCleanly) {
    HWND owner = makeOwner();
    std::vector<int> answers;
    std::vector<HWND> first, second, third;
    HWND a = makeAlert(owner, first, "First");
    driver::whenIdle([&] {
        HWND b = makeAlert(a, second, "Second");
        driver::whenIdle([&] {
            HWND c = makeAlert(b, third, "Third");
            driver::whenIdle([&] {
                // Only the innermost alert takes input: a click on the disabled owner does nothing.
                clickAt(60, 80);
                POINT p = centreOf(third[2]);
                clickAt(p.x, p.y);
            });
            answers.push_back(runModal(c));
            // Queued after the innermost loop has ended. It runs in the loop of b, which goes on
            // once the present step returns.
            driver::whenIdle([&] {
                POINT p = centreOf(second[0]);
                clickAt(p.x, p.y);
            });
        });
        answers.push_back(runModal(b));
        driver::whenIdle([&] {
            POINT p = centreOf(first[1]);
            clickAt(p.x, p.y);
        });
    });
    answers.push_back(runModal(a));
    EXPECT_EQ(answers, (std::vector<int>{3, 1, 2}));
    EXPECT_TRUE(IsWindowEnabled(owner));
    // The three alerts and their buttons are gone, and the owner is the one window left.
    EXPECT_EQ(liveWindowCount(), 1);
    EXPECT_EQ(driver::scriptStepsLeft(), 0);
}

TEST_F(PresenterTest, TheWindowManagersCloseIsWmClose) {
    HWND owner = makeOwner();
    std::vector<HWND> buttons;
    HWND alert = makeAlert(owner, buttons);
    // Builds the message with which a window manager asks a window to close: type WM_PROTOCOLS,
    // with the atom WM_DELETE_WINDOW as its first item. Format 32 says that the data is read as
    // the long values in data.l.
    auto closeRequest = [&](HWND hwnd) {
        Display* d = static_cast<Display*>(person_);
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = presenterWindowOf(hwnd);
        e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
        e.xclient.data.l[1] = CurrentTime;
        // With an empty event mask the server hands the event to the client that created the
        // window. It therefore reaches the presenter although another connection sends it.
        XSendEvent(d, e.xclient.window, False, NoEventMask, &e);
        // Waits until the server has handled the request, so it is on its way before the step goes
        // on.
        XSync(d, False);
    };
    driver::setLogging(true);
    driver::whenIdle([&] {
        // The owner is asked first: had its request been taken, its WM_CLOSE would be in the log
        // by the time the alert has closed.
        closeRequest(owner); // disabled by the alert's loop: no close
        closeRequest(alert);
    });
    EXPECT_EQ(runModal(alert), IDCANCEL);
    std::vector<UINT> ownerMessages = driver::messagesOf(owner);
    EXPECT_EQ(std::count(ownerMessages.begin(), ownerMessages.end(), static_cast<UINT>(WM_CLOSE)), 0);
    // Empties the log so that the count of 1 below belongs to the second request, made while the
    // owner is enabled again.
    driver::clearMessageLog();
    presentWindows();
    driver::whenIdle([&] { closeRequest(owner); });
    runUntil([&] {
        std::vector<UINT> m = driver::messagesOf(owner);
        return std::count(m.begin(), m.end(), static_cast<UINT>(WM_CLOSE)) == 1;
    });
}

TEST_F(PresenterTest, ATimerWakesALoopWaitingOnTheDisplayInRealTime) {
    HWND owner = makeOwner();
    ASSERT_NE(SetTimer(owner, 7, 150, nullptr), 0u);
    DWORD before = GetTickCount();
    auto start = std::chrono::steady_clock::now();
    MSG m{};
    // GetMessageA gives 0 for WM_QUIT and -1 for an error, so just a result above 0 stands for a
    // message to look at.
    ASSERT_GT(GetMessageA(&m, nullptr, 0, 0), 0);
    // Other messages may come before the timer's and are dispatched as a normal loop would; the
    // WM_TIMER itself is kept in m for the check.
    while (m.message != WM_TIMER) {
        DispatchMessageA(&m);
        ASSERT_GT(GetMessageA(&m, nullptr, 0, 0), 0);
    }
    auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    EXPECT_EQ(m.wParam, 7u);
    // Slightly below 150, because start is read after the timer was set and the result is cut to
    // whole milliseconds.
    EXPECT_GE(waited.count(), 140);
    EXPECT_GE(GetTickCount() - before, 150u);
    KillTimer(owner, 7);
}

TEST_F(PresenterTest, BeepsAndCursorsReachTheDisplayWithoutError) {
    HWND owner = makeOwner();
    presentWindows();
    MessageBeep(0);
    SetCursor(LoadCursorA(nullptr, IDC_WAIT));
    // A frame of the module's busy cursor.
    SetCursor(LoadCursorA(reinterpret_cast<HINSTANCE>(1), MAKEINTRESOURCEA(210)));
    presentWindows();
    SetCursor(LoadCursorA(nullptr, IDC_ARROW));
    presentWindows();
    // What counts is that the presenter outlived the requests and that the one MessageBeep was
    // recorded; the look of the cursors is not compared.
    EXPECT_TRUE(presenterRunning());
    EXPECT_EQ(driver::beeps().size(), 1u);
    (void)owner;
}

// A display that goes away ends the presenter with one message; the desktop goes on headless.
TEST(PresenterLostDisplay, EndsWithOneMessageAndTheDesktopGoesOnHeadless) {
    // The test stops its server, so it starts one of its own and leaves alone the display that the
    // other tests use.
    XvfbServer own("x11-xvfb-lost.log");
    if (own.display.empty()) GTEST_SKIP() << own.problem;
    // No fixture is used here, so the test prepares the desktop and its control classes itself.
    resetDesktop();
    registerControls();
    std::vector<std::string> messages;
    PresenterOptions options;
    options.display = own.display;
    options.idleLimitMs = 5000;
    options.report = [&](const std::string& m) { messages.push_back(m); };
    ASSERT_TRUE(startPresenter(options));
    HWND page = makeDialog("Page", 200, 100, nullptr);
    HWND ok = addButton(page, 1, "OK", 60, 40, 80, 24);
    presentWindows();
    ASSERT_NE(presenterWindowOf(page), 0u);
    own.stop();
    // Presenting, reading input and presenting again each meet the dead connection, yet the loss
    // may be reported just once.
    presentWindows();
    takeDisplayInput();
    presentWindows();
    EXPECT_FALSE(presenterRunning());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "the X display was lost; windows are no longer shown");
    // The scripted user still answers the dialog.
    driver::whenIdle([&] { driver::clickClient(ok, 10, 10); });
    EXPECT_EQ(runModal(page), 1);
    // The report function refers to the local messages, so the presenter is stopped before they go
    // out of scope.
    stopPresenter();
    resetDesktop();
}

// Another client destroys a window of ours (`xdotool windowclose`, a crude window manager): the window is asked to
// close, as by a close box, and the presenter goes on; the requests made on the gone window fail without ending it.
TEST_F(PresenterTest, AWindowDestroyedFromOutsideIsClosedAndThePresenterGoesOn) {
    std::vector<std::string> messages;
    PresenterOptions options;
    options.display = xvfbDisplay();
    options.report = [&](const std::string& m) { messages.push_back(m); };
    ASSERT_TRUE(startPresenter(options));
    HWND page = makeDialog("Page", 200, 100, nullptr);
    HWND ok = addButton(page, 1, "OK", 60, 40, 80, 24);
    driver::pumpMessages();
    presentWindows();
    Display* d = static_cast<Display*>(person_);
    // X lets any client destroy a window, so the presenter learns of it only afterwards from the
    // server.
    XDestroyWindow(d, presenterWindowOf(page));
    XSync(d, False);
    // Fresh paint and a changed text give the presenter something to draw on the window that is
    // gone.
    InvalidateRect(page, nullptr, TRUE);
    SetWindowTextA(ok, "Done");
    InvalidateRect(ok, nullptr, TRUE);
    driver::pumpMessages();
    // Presenting before and after the input is read covers both cases: the presenter that has not
    // yet heard of the destruction, and the one that has.
    presentWindows();
    takeDisplayInput();
    presentWindows();
    EXPECT_TRUE(presenterRunning());
    EXPECT_TRUE(messages.empty()) << messages.front();
    // The close the dialog was asked for cancels it.
    EXPECT_EQ(runModal(page), IDCANCEL);
}

// The program names the display: an empty name is refused even while DISPLAY names a working one, since the layer
// reads no environment.
TEST(PresenterStart, AnUnknownOrUnnamedDisplayIsAClearErrorAndTheDesktopStaysHeadless) {
    struct Case {
        const char* display;
        const char* error;
    };
    const Case cases[] = {
        {":999", "cannot open the X display \":999\""},
        {"", "no X display was named"},
    };
    const char* had = std::getenv("DISPLAY");
    // Copied because the pointer from getenv may no longer be valid once setenv changes the
    // variable. Afterwards had serves just to tell whether the variable was set.
    const std::string before = had ? had : "";
    // With a working display in the environment, a fallback to DISPLAY would let the empty name
    // succeed and so fail the test.
    if (!xvfbDisplay().empty()) setenv("DISPLAY", xvfbDisplay().c_str(), 1);
    qx::test::eachCase(cases, [](const Case& c) {
        resetDesktop();
        PresenterOptions options;
        options.display = c.display;
        std::string error;
        EXPECT_FALSE(startPresenter(options, &error));
        EXPECT_EQ(error, c.error);
        EXPECT_FALSE(presenterRunning());
    });
    // A variable that was not set is removed again, since an empty one would not be the same.
    if (had)
        setenv("DISPLAY", before.c_str(), 1);
    else
        unsetenv("DISPLAY");
}

TEST_F(PresenterTest, APopUpMenuHoldingTheCaptureSeesAClickOffEveryWindow) {
    HWND page = makeDialog("Page", 300, 120, nullptr);
    int chosen = popupMenu(page, 100, 100, {"One", "Two"}, [&](HWND) {
        driver::whenIdle([&] { clickAt(900, 700); }); // the root window: only the pointer grab brings it here
    });
    // 0 means that no row was chosen, as the rows count from 1.
    EXPECT_EQ(chosen, 0);
}

// The polled points in screen coordinates; while this is null, pollingProc leaves a press to the
// default handling.
std::vector<POINT>* gPolled = nullptr;

// A drag loop that polls the mouse instead of reading messages, as tracking loops do.
LRESULT pollingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_LBUTTONDOWN && gPolled) {
        // The high bit is set while the button is down. The loop reads no messages, so the release
        // can show itself only through these calls.
        while (GetAsyncKeyState(VK_LBUTTON) & 0x8000) {
            POINT p;
            GetCursorPos(&p);
            // A point is added only when it differs from the last one, so a resting pointer does
            // not fill the list.
            if (gPolled->empty() || gPolled->back().x != p.x || gPolled->back().y != p.y) gPolled->push_back(p);
        }
        POINT p;
        // Read once more after the release, so the last entry is the place where the button was
        // let go. It also leaves the list non-empty if the button was already up at the first
        // look.
        GetCursorPos(&p);
        gPolled->push_back(p);
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

TEST_F(PresenterTest, APollingDragLoopReadsTheDisplaysPointerUntilTheRelease) {
    std::vector<POINT> polled;
    gPolled = &polled;
    WNDCLASSA wc{};
    wc.lpfnWndProc = pollingProc;
    wc.hInstance = handleFromValue<HINSTANCE>(0x400000);
    wc.lpszClassName = "TPoll";
    RegisterClassA(&wc);
    CreateWindowExA(0, "TPoll", "Poll", WS_POPUP | WS_VISIBLE, 100, 100, 200, 150, nullptr, nullptr, wc.hInstance,
                    nullptr);
    driver::whenIdle([&] {
        moveTo(150, 150);
        button(1, true);
        moveTo(250, 200);
        moveTo(500, 400);
        button(1, false);
    });
    // The list is filled inside a single WM_LBUTTONDOWN, which returns after the release, so a
    // non-empty list means that the drag is over.
    runUntil([&] { return !polled.empty(); });
    gPolled = nullptr;
    ASSERT_FALSE(polled.empty());
    // Just the last point is checked, because which points in between are seen depends on how fast
    // the loop polls.
    EXPECT_EQ(polled.back().x, 500);
    EXPECT_EQ(polled.back().y, 400);
}

// Each entry is a message with its lParam, whose bits tell a repeated press from a first one.
std::vector<std::pair<UINT, LPARAM>>* gKeys = nullptr;

// Records the presses and releases of the A key alone and passes everything on to the default
// handling.
LRESULT keyProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (gKeys && (msg == WM_KEYDOWN || msg == WM_KEYUP) && wParam == 'A') gKeys->emplace_back(msg, lParam);
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

TEST_F(PresenterTest, AHeldKeyRepeatsAsPressesWithTheRepeatBit) {
    std::vector<std::pair<UINT, LPARAM>> keys;
    gKeys = &keys;
    WNDCLASSA wc{};
    wc.lpfnWndProc = keyProc;
    wc.hInstance = handleFromValue<HINSTANCE>(0x400000);
    wc.lpszClassName = "TKeys";
    RegisterClassA(&wc);
    HWND w = CreateWindowExA(0, "TKeys", "Keys", WS_POPUP | WS_VISIBLE, 100, 100, 200, 150, nullptr, nullptr,
                             wc.hInstance, nullptr);
    SetFocus(w);
    driver::whenIdle([&] {
        moveTo(150, 150);
        key(XK_a, true);
        std::this_thread::sleep_for(std::chrono::milliseconds(1200)); // past the server's repeat delay
        key(XK_a, false);
    });
    runUntil([&] { return !keys.empty() && keys.back().first == WM_KEYUP; });
    gKeys = nullptr;
    // At least the press, one repeat and the release.
    ASSERT_GE(keys.size(), 3u) << "the server did not repeat the held key";
    // An X server may report a repeating key as pairs of release and press. The window must see
    // one release only, the real one.
    EXPECT_EQ(std::count_if(keys.begin(), keys.end(), [](const auto& k) { return k.first == WM_KEYUP; }), 1);
    // The bit says that the key was already down before the message, so it is clear for the first
    // press and set for the next.
    EXPECT_EQ(keys[0].second & KF_REPEAT_BIT, 0);
    EXPECT_NE(keys[1].second & KF_REPEAT_BIT, 0);
}

// A dialog opens over its owner, which it disables, while the server's keyboard is still on the owner's X window (a
// window manager that has not yet moved it, or a person typing before the presenter moved it): the keys typed then are
// the dialog's, as they are on Windows, where keys go to the focus of the active window whichever window they were
// typed over.
TEST_F(PresenterTest, KeysTypedWhileTheServerStillFocusesTheDisabledOwnerReachTheDialog) {
    HWND owner = makeOwner();
    SetForegroundWindow(owner);
    // Gives the owner an X window, which the step below needs in order to put the keyboard on it.
    presentWindows();
    HWND dialog = makeDialog("Ask", 300, 120, owner);
    HWND edit = addEdit(dialog, 102, 20, 40, 200, 22);
    // Done by hand, as a modal loop would do it; here runUntil takes the place of runModal.
    EnableWindow(owner, FALSE);
    SetFocus(edit);
    ASSERT_EQ(GetForegroundWindow(), dialog);
    driver::whenIdle([&] {
        Display* d = static_cast<Display*>(person_);
        // Moves the server's keyboard back to the owner, whatever the presenter had chosen.
        XSetInputFocus(d, presenterWindowOf(owner), RevertToParent, CurrentTime);
        XSync(d, False);
        // No loop of the desktop runs inside this step: every key reaches the owner's X window.
        tapKey(XK_o);
        tapKey(XK_k);
    });
    runUntil([&] { return textOf(edit) == "ok"; });
    EXPECT_EQ(textOf(edit), "ok");
    // Enabled before the dialog goes, because a disabled window cannot become the active one in
    // its place.
    EnableWindow(owner, TRUE);
    DestroyWindow(dialog);
}

// A window hidden and shown again (a Set-Up window closed and opened again from the panel) gets a new X window, which
// is given the keyboard as the first one was: keys typed with the pointer elsewhere reach it.
TEST_F(PresenterTest, AWindowShownAgainGetsTheKeyboardAgain) {
    HWND page = makeDialog("Page", 300, 120, nullptr);
    HWND edit = addEdit(page, 102, 20, 40, 200, 22);
    Display* d = static_cast<Display*>(person_);
    // Compares the server's focus with the X window that the page has at this moment. The test for
    // 0 is needed because both sides can be 0, when nothing has the focus and the page has no X
    // window, and would then count as equal.
    const auto keyboardOnPage = [&] {
        ::Window focus = 0;
        int revert = 0;
        XGetInputFocus(d, &focus, &revert);
        return focus != 0 && focus == presenterWindowOf(page);
    };
    // The first round uses the page as it was made, the second after the hiding at the end of the
    // first.
    for (int shown = 0; shown < 2; ++shown) {
        ShowWindow(page, SW_SHOW);
        SetForegroundWindow(page);
        SetFocus(edit);
        // Cleared so that the "ok" of the first round does not end the second wait before a key is
        // typed.
        SetWindowTextA(edit, "");
        driver::whenIdle([&] {
            EXPECT_TRUE(keyboardOnPage()) << "shown " << shown;
            moveTo(1000, 750); // the pointer away from every window
            tapKey(XK_o);
            tapKey(XK_k);
        });
        runUntil([&] { return textOf(edit) == "ok"; });
        EXPECT_EQ(textOf(edit), "ok") << "shown " << shown;
        ShowWindow(page, SW_HIDE);
        // Presenting while the page is hidden drops its X window, so the next round has to make a
        // new one.
        presentWindows();
    }
}

} // namespace
} // namespace x11test
