/*
 * Drives the emulated message queue and checks which message comes out next, for which window and
 * at what moment. The tests create windows on the fixture's desktop, queue input, posts, timers or
 * invalid areas, then either pump everything or take messages one at a time with PeekMessageA and
 * GetMessageA. Results are seen through the driver's message log or through a procedure hook,
 * whose true return means handled and whose false return lets normal processing go on. Creating a
 * visible window leaves a paint pending, so tests that count or order messages first validate the
 * window or pump the queue.
 */
#include "DesktopFixture.h"

#include <string>
#include <vector>

namespace win32::testing {
namespace {

using MessagesTest = DesktopTest;

constexpr UINT kA = WM_USER + 1, kB = WM_USER + 2, kC = WM_USER + 3;

// Reduces the log for one window to application messages, paints, timers and basic mouse messages,
// in log order. Creation and activation traffic drops out, so tests can compare against an exact
// list.
std::vector<UINT> userMessages(HWND w) {
    std::vector<UINT> out;
    for (UINT m : driver::messagesOf(w)) {
        if (m >= WM_USER || m == WM_PAINT || m == WM_TIMER || m == WM_LBUTTONDOWN || m == WM_LBUTTONUP ||
            m == WM_MOUSEMOVE)
            out.push_back(m);
    }
    return out;
}

TEST_F(MessagesTest, SentMessagesArriveAtOncePostedOnesInOrderAndBeforeInput) {
    HWND w = topLevel("w", 0, 0, 100, 100);
    // The filter keeps WM_PAINT, so the new window's pending paint would otherwise appear in the
    // expected lists.
    ValidateRect(w, nullptr);
    driver::setLogging(true);
    driver::click(50, 50); // input, queued first
    PostMessageA(w, kA, 1, 0);
    PostMessageA(w, kB, 2, 0);
    // A send bypasses the queue: kC is logged before any pumping, while kA and kB still wait.
    SendMessageA(w, kC, 3, 0);
    EXPECT_EQ(userMessages(w), (std::vector<UINT>{kC}));
    driver::pumpMessages();
    // The click was queued before both posts yet comes after them, as a move, a press and a
    // release.
    EXPECT_EQ(userMessages(w), (std::vector<UINT>{kC, kA, kB, WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP}));
    EXPECT_EQ(driver::messageLog().back().delivery, driver::Delivery::Dispatched);
    EXPECT_FALSE(PostMessageA(handleFromValue<HWND>(0x1234), kA, 0, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

TEST_F(MessagesTest, PaintComesOnlyWhenNothingElseWaitsAndUntilValidated) {
    int paints = 0;
    bool validate = false;
    // One hook serves both phases: while validate is false it counts the paint but leaves the area
    // invalid.
    procHook() = [&](HWND hwnd, UINT msg, WPARAM, LPARAM, LRESULT& r) {
        if (msg != WM_PAINT) return false;
        ++paints;
        if (validate) ValidateRect(hwnd, nullptr);
        r = 0;
        return true;
    };
    HWND w = topLevel("w", 0, 0, 100, 100); // shown: its whole client area is invalid
    RECT update;
    RECT client;
    GetClientRect(w, &client);
    EXPECT_EQ(client.right, 94); // the window's outer width is 100
    ASSERT_TRUE(GetUpdateRect(w, &update, FALSE));
    EXPECT_EQ(update.right, client.right);
    EXPECT_EQ(update.bottom, client.bottom);
    PostMessageA(w, kA, 0, 0);
    MSG m;
    // The window has been invalid since it was shown, yet the later post is retrieved first.
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, kA);
    // A paint is never removed: it stays until the window validates itself.
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_PAINT));
    // Paint number one leaves the update region alone, so the next peek finds WM_PAINT again.
    DispatchMessageA(&m);
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_PAINT));
    validate = true;
    // Paint number two validates, which empties the queue and leaves the count at 2.
    DispatchMessageA(&m);
    EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(paints, 2);

    // UpdateWindow paints at once, and only with an update region.
    UpdateWindow(w);
    EXPECT_EQ(paints, 2);
    RECT part{10, 10, 20, 20};
    InvalidateRect(w, &part, FALSE);
    GetUpdateRect(w, &update, FALSE);
    EXPECT_EQ(update.left, 10);
    EXPECT_EQ(update.bottom, 20);
    UpdateWindow(w);
    EXPECT_EQ(paints, 3);

    // A hidden window is not painted; the default procedure validates.
    procHook() = nullptr;
    InvalidateRect(w, nullptr, TRUE);
    ShowWindow(w, SW_HIDE);
    // The filter admits WM_PAINT alone, so messages caused by hiding the window cannot affect the
    // answer.
    EXPECT_FALSE(PeekMessageA(&m, nullptr, WM_PAINT, WM_PAINT, PM_NOREMOVE));
    ShowWindow(w, SW_SHOW);
    // With the hook cleared, the one message pumped is the paint, and default handling validates
    // the window.
    EXPECT_EQ(driver::pumpMessages(), 1);
    EXPECT_FALSE(GetUpdateRect(w, nullptr, FALSE));
}

TEST_F(MessagesTest, AWindowThatNeverValidatesFailsInsteadOfKeepingLoopsBusy) {
    procHook() = [](HWND, UINT msg, WPARAM, LPARAM, LRESULT& r) {
        r = 0;
        return msg == WM_PAINT; // handled without BeginPaint or ValidateRect
    };
    topLevel("Stubborn", 0, 0, 100, 100);
    // A try block is used rather than EXPECT_THROW because the text must be inspected too: it has
    // to name the offending window.
    try {
        driver::pumpMessages();
        FAIL() << "the pump should have failed";
    } catch (const driver::ScriptFailure& e) {
        EXPECT_NE(std::string(e.what()).find("\"Stubborn\""), std::string::npos) << e.what();
    }
}

TEST_F(MessagesTest, InvalidatingAParentInvalidatesChildrenUnlessItClipsThem) {
    HWND clipping = topLevel("clip", 0, 0, 100, 100, "plain", WS_VISIBLE | WS_CLIPCHILDREN);
    HWND plain = topLevel("plain", 0, 0, 100, 100);
    HWND c1 = child(clipping, 1, 10, 10, 20, 20);
    HWND c2 = child(plain, 1, 10, 10, 20, 20);
    // Clears the paints left from creation, so any update region found below comes from the two
    // InvalidateRect calls.
    driver::pumpMessages();
    // In parent coordinates this overlaps the child at (10, 10) from 10 to 15 on both axes, which
    // is 0 to 5 in the child's own coordinates.
    RECT r{0, 0, 15, 15};
    InvalidateRect(clipping, &r, FALSE);
    InvalidateRect(plain, &r, FALSE);
    RECT u;
    EXPECT_FALSE(GetUpdateRect(c1, &u, FALSE));
    ASSERT_TRUE(GetUpdateRect(c2, &u, FALSE));
    EXPECT_EQ(u.left, 0);
    EXPECT_EQ(u.right, 5);
    EXPECT_EQ(u.bottom, 5);
}

TEST_F(MessagesTest, PeekFiltersByRangeAndWindow) {
    HWND a = topLevel("a", 0, 0, 100, 100);
    HWND b = topLevel("b", 200, 0, 100, 100);
    HWND ac = child(a, 1, 0, 0, 10, 10);
    driver::pumpMessages();
    PostMessageA(a, kA, 0, 0);
    PostMessageA(b, kB, 0, 0);
    PostMessageA(ac, kC, 0, 0);
    PostMessageA(a, WM_MOUSEMOVE, 0, 0);
    MSG m;
    // The modal loop's drain of mouse input removes only mouse messages.
    int drained = 0;
    while (PeekMessageA(&m, nullptr, WM_MOUSEFIRST, WM_MBUTTONDBLCLK, PM_REMOVE)) ++drained;
    // Of the four posts, only WM_MOUSEMOVE lies in the range; the other three stay queued for the
    // checks below.
    EXPECT_EQ(drained, 1);
    ASSERT_TRUE(PeekMessageA(&m, b, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, kB);
    ASSERT_TRUE(PeekMessageA(&m, a, kC, kC, PM_REMOVE)); // a window's filter takes its children's messages too
    EXPECT_EQ(m.hwnd, ac);
    // PM_NOREMOVE leaves kA in place, so the next call can take the same message and only then is
    // the queue empty.
    ASSERT_TRUE(PeekMessageA(&m, a, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.message, kA);
    ASSERT_TRUE(PeekMessageA(&m, a, 0, 0, PM_REMOVE));
    EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    // An invalid window gives -1, which is nonzero: a loop testing only for truth would take it
    // for a message.
    EXPECT_EQ(GetMessageA(&m, handleFromValue<HWND>(0x4444), 0, 0), -1);
}

TEST_F(MessagesTest, QuitEndsGetMessageAfterPostedMessagesWithItsCode) {
    HWND w = topLevel("w", 0, 0, 100, 100);
    driver::pumpMessages();
    // Quit is requested before kA is posted but is held back until no posted message remains.
    PostQuitMessage(7);
    PostMessageA(w, kA, 0, 0);
    MSG m;
    EXPECT_EQ(GetMessageA(&m, nullptr, 0, 0), TRUE);
    EXPECT_EQ(m.message, kA);
    EXPECT_EQ(GetMessageA(&m, nullptr, 0, 0), FALSE);
    EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(m.wParam, 7u);
}

TEST_F(MessagesTest, TranslateMessageTypesCharactersOfAUsKeyboard) {
    topLevel("w", 0, 0, 100, 100);
    std::string typed;
    std::vector<LPARAM> enterFlags;
    // Returns false every time, so it only observes the characters and normal processing
    // continues.
    procHook() = [&](HWND, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT&) {
        if (msg == WM_CHAR) {
            typed.push_back(static_cast<char>(wParam));
            if (wParam == '\r') enterFlags.push_back(lParam);
        }
        return false;
    };
    driver::pumpMessages();
    driver::typeText("aZ1!-_.\r");
    driver::keyPress(VK_RETURN, true); // the keypad's Enter
    driver::keyPress(VK_NUMPAD0 + 5);
    driver::pumpMessages();
    // The first carriage return comes from typeText, the second from the keypad's Enter, and the 5
    // from the numeric keypad key.
    EXPECT_EQ(typed, "aZ1!-_.\r\r5");
    ASSERT_EQ(enterFlags.size(), 2u);
    // Both Enter keys type the same character; only the extended bit in lParam tells them apart.
    EXPECT_EQ(enterFlags[0] & KF_EXTENDED_BIT, 0);
    EXPECT_EQ(enterFlags[1] & KF_EXTENDED_BIT, KF_EXTENDED_BIT);
    // Z, ! and _ need Shift, which must not stay down after typing.
    EXPECT_EQ(GetKeyState(VK_SHIFT) & 0x8000, 0);
    EXPECT_THROW(driver::typeText("\x01"), driver::ScriptFailure);
}

TEST_F(MessagesTest, TimersFireOnTheMessageClockWhenALoopWaits) {
    HWND w = topLevel("w", 0, 0, 100, 100);
    // A pending paint would satisfy GetMessageA at once, and the clock would never have to move.
    driver::pumpMessages();
    DWORD start = GetTickCount();
    ASSERT_EQ(SetTimer(w, 5, 250, nullptr), 5u);
    MSG m;
    EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE)); // not due yet
    ASSERT_TRUE(GetMessageA(&m, nullptr, 0, 0));                // waits: the clock moves to the timer
    EXPECT_EQ(m.message, static_cast<UINT>(WM_TIMER));
    EXPECT_EQ(m.wParam, 5u);
    EXPECT_EQ(GetTickCount() - start, 250u);
    ASSERT_TRUE(GetMessageA(&m, nullptr, 0, 0));
    // The timer repeats without being set again: the second wait adds another 250 to reach 500.
    EXPECT_EQ(GetTickCount() - start, 500u);
    EXPECT_TRUE(KillTimer(w, 5));
    EXPECT_FALSE(KillTimer(w, 5));
    // A thread timer with a procedure: dispatching its message calls the procedure.
    static int fired = 0;
    // A lambda without captures can become a plain timer procedure, so the counter is static and
    // must be reset for repeated runs.
    fired = 0;
    // With no window the system picks the identifier, so the returned value is the one to pass to
    // KillTimer.
    UINT_PTR id = SetTimer(nullptr, 0, 100, [](HWND, UINT, UINT_PTR, DWORD) { ++fired; });
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(GetMessageA(&m, nullptr, 0, 0));
    EXPECT_EQ(m.hwnd, nullptr);
    DispatchMessageA(&m);
    EXPECT_EQ(fired, 1);
    EXPECT_TRUE(KillTimer(nullptr, id));
    // A due timer of another window does not end a wait for this one.
    HWND other = topLevel("other", 200, 0, 100, 100);
    driver::pumpMessages();
    SetTimer(other, 1, 10, nullptr);
    // Moves the clock past the 10 ms period, so the other window's timer is already due when the
    // wait on w starts.
    driver::advanceTime(20);
    EXPECT_THROW(GetMessageA(&m, w, WM_TIMER, WM_TIMER), driver::ScriptFailure);
    // Left running, this timer would satisfy the unfiltered wait below instead of letting it fail.
    KillTimer(other, 1);
    // With no timer and no script, a wait can never end: it fails instead of hanging.
    EXPECT_THROW(GetMessageA(&m, nullptr, 0, 0), driver::ScriptFailure);
}

TEST_F(MessagesTest, TextMessagesOfTheDefaultProcedure) {
    HWND w = topLevel("abc", 0, 0, 100, 100);
    EXPECT_EQ(GetWindowTextLengthA(w), 3);
    SetWindowTextA(w, "longer title");
    char buffer[5];
    // Five bytes hold four characters and the terminator.
    EXPECT_EQ(GetWindowTextA(w, buffer, sizeof buffer), 4); // cut to the buffer
    EXPECT_STREQ(buffer, "long");
}

TEST_F(MessagesTest, TheLogNamesMessages) {
    HWND w = topLevel("w", 0, 0, 100, 100);
    driver::setLogging(true);
    // Default handling of WM_CLOSE destroys the window, which is why WM_NCDESTROY is logged as
    // well.
    SendMessageA(w, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(w));
    std::string text = driver::formatLog();
    EXPECT_NE(text.find("WM_CLOSE 0 0\n"), std::string::npos) << text;
    EXPECT_NE(text.find("WM_NCDESTROY"), std::string::npos);
    EXPECT_STREQ(driver::messageName(WM_LBUTTONDBLCLK), "WM_LBUTTONDBLCLK");
    // An unknown number answers null, so callers must check before using the name as a string.
    EXPECT_EQ(driver::messageName(0x7FFF), nullptr);
}

} // namespace
} // namespace win32::testing
