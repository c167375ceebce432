#include "DesktopFixture.h"
#include "tests/support/EachCase.h"

#include <functional>
#include <string>
#include <vector>

namespace win32::testing {
namespace {

using InputTest = DesktopTest;

struct Seen {
    HWND hwnd;
    UINT msg;
    int x, y;
    bool operator==(const Seen&) const = default;
};

std::vector<Seen> mouseMessages() {
    std::vector<Seen> out;
    for (const driver::LoggedMessage& m : driver::messageLog()) {
        if (m.msg >= WM_MOUSEFIRST && m.msg <= WM_MOUSELAST && m.msg != WM_MOUSEMOVE)
            out.push_back(Seen{m.hwnd, m.msg, GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam)});
    }
    return out;
}

TEST_F(InputTest, MouseGoesToTheWindowUnderItOrToTheCaptureWindow) {
    HWND top = topLevel("top", 100, 50, 300, 200); // client origin (103, 72)
    HWND left = child(top, 1, 0, 0, 100, 100);
    HWND right = child(top, 2, 150, 0, 100, 100);
    driver::pumpMessages();
    driver::setLogging(true);
    driver::click(103 + 160, 72 + 10);
    driver::pumpMessages();
    EXPECT_EQ(mouseMessages(), (std::vector<Seen>{{right, WM_LBUTTONDOWN, 10, 10}, {right, WM_LBUTTONUP, 10, 10}}));
    driver::clearMessageLog();
    driver::advanceTime(1000);
    driver::clickClient(right, 10, 10); // the same point, given in the window's client area
    driver::pumpMessages();
    EXPECT_EQ(mouseMessages(), (std::vector<Seen>{{right, WM_LBUTTONDOWN, 10, 10}, {right, WM_LBUTTONUP, 10, 10}}));
    EXPECT_THROW(driver::clickClient(handleFromValue<HWND>(0x4444), 0, 0), driver::ScriptFailure);

    // With the capture, the other window's presses and releases come to the capturing one, in its coordinates.
    driver::clearMessageLog();
    EXPECT_EQ(SetCapture(left), nullptr);
    EXPECT_EQ(GetCapture(), left);
    driver::click(103 + 160, 72 + 10);
    driver::click(5, 5); // off every window
    driver::pumpMessages();
    EXPECT_EQ(mouseMessages(), (std::vector<Seen>{{left, WM_LBUTTONDOWN, 160, 10},
                                                  {left, WM_LBUTTONUP, 160, 10},
                                                  {left, WM_LBUTTONDOWN, -98, -67},
                                                  {left, WM_LBUTTONUP, -98, -67}}));
    EXPECT_EQ(SetCapture(right), left);
    EXPECT_EQ(driver::messagesOf(left).back(), static_cast<UINT>(WM_CAPTURECHANGED));
    ReleaseCapture();
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(driver::messageLog().back().hwnd, right);
    EXPECT_EQ(driver::messageLog().back().msg, static_cast<UINT>(WM_CAPTURECHANGED));
}

// A control that keeps the capture after a release inside it, to follow the hover, and lets it go when the pointer
// leaves: a click on another window that was queued while the capture was held still reaches that window once the
// move away has let the capture go, as when a person clicks on while a slow command runs.
TEST_F(InputTest, QueuedClicksGoWhereTheCaptureSaysWhenTheyAreTaken) {
    HWND top = topLevel("top", 100, 50, 300, 200); // client origin (103, 72)
    HWND left = child(top, 1, 0, 0, 100, 100);
    HWND right = child(top, 2, 150, 0, 100, 100);
    procHook() = [&](HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT&) {
        if (hwnd != left) return false;
        if (msg == WM_LBUTTONDOWN) SetCapture(left);
        const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
        if (msg == WM_MOUSEMOVE && !(wParam & MK_LBUTTON) && (x < 0 || y < 0 || x >= 100 || y >= 100)) ReleaseCapture();
        return false;
    };
    driver::pumpMessages();
    driver::setLogging(true);
    driver::mouseMove(103 + 10, 72 + 10);
    driver::mouseDown();
    driver::pumpMessages();
    ASSERT_EQ(GetCapture(), left);
    driver::mouseUp();
    driver::advanceTime(1000);
    driver::click(103 + 160, 72 + 10);
    driver::pumpMessages();
    EXPECT_EQ(mouseMessages(), (std::vector<Seen>{{left, WM_LBUTTONDOWN, 10, 10},
                                                  {left, WM_LBUTTONUP, 10, 10},
                                                  {right, WM_LBUTTONDOWN, 10, 10},
                                                  {right, WM_LBUTTONUP, 10, 10}}));
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(InputTest, DisabledChildrenPassTheMouseToTheirParentAndDisabledWindowsGetNothing) {
    HWND top = topLevel("top", 0, 0, 300, 200); // client origin (3, 22)
    HWND c = child(top, 1, 0, 0, 100, 100);
    HWND other = topLevel("other", 500, 0, 100, 100);
    driver::pumpMessages();
    EnableWindow(c, FALSE);
    driver::setLogging(true);
    driver::click(3 + 10, 22 + 10);
    driver::pumpMessages();
    EXPECT_EQ(mouseMessages(), (std::vector<Seen>{{top, WM_LBUTTONDOWN, 10, 10}, {top, WM_LBUTTONUP, 10, 10}}));
    driver::clearMessageLog();
    EnableWindow(top, FALSE); // as a modal loop disables the windows behind it
    driver::click(3 + 10, 22 + 10);
    driver::click(510, 30);
    driver::pumpMessages();
    EXPECT_EQ(mouseMessages(), (std::vector<Seen>{{other, WM_LBUTTONDOWN, 7, 8}, {other, WM_LBUTTONUP, 7, 8}}));
    // The frame takes no mouse messages: only client areas do.
    driver::clearMessageLog();
    driver::click(510, 5);
    driver::pumpMessages();
    EXPECT_TRUE(mouseMessages().empty());
}

TEST_F(InputTest, DoubleClicksOnlyForClassesThatAskWithinTimeAndDistance) {
    struct Case {
        const char* cls;
        DWORD pause;
        int dx, dy;
        UINT second;
    } cases[] = {
        {"dbl", 0, 0, 0, WM_LBUTTONDBLCLK},
        {"dbl", 400, 2, 2, WM_LBUTTONDBLCLK}, // release, move and press add 30 ms to the pause
        {"dbl", 470, 0, 0, WM_LBUTTONDBLCLK},
        {"dbl", 471, 0, 0, WM_LBUTTONDOWN}, // 501 ms apart: too slow
        {"dbl", 0, 3, 0, WM_LBUTTONDOWN},   // outside the 4 x 4 rectangle
        {"dbl", 0, 0, -3, WM_LBUTTONDOWN},
        {"plain", 0, 0, 0, WM_LBUTTONDOWN}, // no CS_DBLCLKS
    };
    for (const Case& c : cases) {
        resetDesktop();
        registerClass("plain", 0);
        registerClass("dbl", CS_DBLCLKS);
        HWND w = topLevel("w", 0, 0, 200, 200, c.cls);
        driver::pumpMessages();
        driver::setLogging(true);
        driver::mouseMove(50, 50);
        driver::mouseDown();
        driver::mouseUp();
        driver::advanceTime(c.pause);
        driver::mouseMove(50 + c.dx, 50 + c.dy);
        driver::mouseDown();
        driver::mouseUp();
        // A third press starts a new click.
        driver::mouseDown();
        driver::mouseUp();
        driver::pumpMessages();
        std::vector<UINT> presses;
        for (UINT m : driver::messagesOf(w)) {
            if (m == WM_LBUTTONDOWN || m == WM_LBUTTONDBLCLK) presses.push_back(m);
        }
        ASSERT_EQ(presses.size(), 3u);
        EXPECT_EQ(presses[1], c.second) << c.cls << " pause " << c.pause << " dx " << c.dx << " dy " << c.dy;
        // After a double click the third press is a new click; after a slow or distant one it pairs with the second.
        bool dblClass = std::string(c.cls) == "dbl";
        UINT third = (c.second == WM_LBUTTONDBLCLK || !dblClass) ? WM_LBUTTONDOWN : WM_LBUTTONDBLCLK;
        EXPECT_EQ(presses[2], third) << c.cls << " pause " << c.pause;
    }
}

TEST_F(InputTest, FocusMovesWithKillAndSetMessagesAndKeysGoToIt) {
    HWND top = topLevel("top", 0, 0, 300, 200);
    HWND a = child(top, 1, 0, 0, 100, 100);
    HWND b = child(top, 2, 100, 0, 100, 100);
    driver::pumpMessages();
    driver::setLogging(true);
    EXPECT_EQ(SetFocus(a), top);
    EXPECT_EQ(SetFocus(b), a);
    const auto& log = driver::messageLog();
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0].msg, static_cast<UINT>(WM_KILLFOCUS));
    EXPECT_EQ(log[0].hwnd, top);
    EXPECT_EQ(log[1].msg, static_cast<UINT>(WM_SETFOCUS));
    EXPECT_EQ(log[1].wParam, reinterpret_cast<WPARAM>(top));
    EXPECT_EQ(log[2].hwnd, a);
    EXPECT_EQ(log[2].msg, static_cast<UINT>(WM_KILLFOCUS));
    EXPECT_EQ(log[2].wParam, reinterpret_cast<WPARAM>(b));
    EXPECT_EQ(log[3].hwnd, b);

    driver::clearMessageLog();
    driver::keyPress(VK_ESCAPE);
    driver::pumpMessages();
    EXPECT_EQ(driver::messagesOf(b), (std::vector<UINT>{WM_KEYDOWN, WM_CHAR, WM_KEYUP}));
    // Disabling the window with the focus takes the focus away; keys then reach the active window as system keys.
    EnableWindow(b, FALSE);
    EXPECT_EQ(GetFocus(), nullptr);
    driver::clearMessageLog();
    driver::keyPress('X');
    driver::pumpMessages();
    EXPECT_EQ(driver::messagesOf(top), (std::vector<UINT>{WM_SYSKEYDOWN, WM_SYSCHAR, WM_SYSKEYUP}));
}

TEST_F(InputTest, KeyStateIsAsynchronousForTheDriverAndSynchronousForMessages) {
    HWND w = topLevel("w", 0, 0, 100, 100);
    driver::pumpMessages();
    driver::keyDown(VK_SHIFT);
    EXPECT_NE(GetAsyncKeyState(VK_SHIFT) & 0x8000, 0);
    EXPECT_EQ(GetKeyState(VK_SHIFT) & 0x8000, 0); // not yet taken from the queue
    driver::pumpMessages();
    EXPECT_NE(GetKeyState(VK_SHIFT) & 0x8000, 0);
    driver::keyUp(VK_SHIFT);
    EXPECT_EQ(GetAsyncKeyState(VK_SHIFT) & 0x8000, 0);
    driver::mouseMove(40, 30);
    driver::mouseDown(VK_RBUTTON);
    EXPECT_NE(GetAsyncKeyState(VK_RBUTTON) & 0x8000, 0);
    POINT p;
    GetCursorPos(&p);
    EXPECT_EQ(p.x, 40);
    EXPECT_EQ(p.y, 30);
    driver::mouseUp(VK_RBUTTON);
    // Caps Lock held is the high bit; its toggle is the low bit of GetKeyState.
    driver::keyPress(VK_CAPITAL);
    driver::pumpMessages();
    EXPECT_EQ(GetAsyncKeyState(VK_CAPITAL) & 0x8000, 0);
    EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 1);
    (void)w;
    EXPECT_THROW(driver::mouseDown(VK_SHIFT), driver::ScriptFailure);
}

TEST_F(InputTest, PollingLoopsReadTheirScriptAndAlwaysEnd) {
    driver::pollScript({{10, 10, true}, {20, 15, true, {VK_SHIFT}}, {30, 20, true}});
    std::vector<std::pair<POINT, bool>> seen;
    int guard = 0;
    while ((GetAsyncKeyState(VK_LBUTTON) & 0x8000) && ++guard < 100) {
        POINT p;
        GetCursorPos(&p);
        seen.emplace_back(p, (GetAsyncKeyState(VK_SHIFT) & 0x8000) != 0);
    }
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].first.x, 10);
    EXPECT_FALSE(seen[0].second);
    EXPECT_EQ(seen[1].first.x, 20);
    EXPECT_TRUE(seen[1].second);
    EXPECT_EQ(seen[2].first.y, 20);
    EXPECT_EQ(driver::pollFramesLeft(), 0);
    POINT p;
    GetCursorPos(&p); // the cursor stays where the script left it
    EXPECT_EQ(p.x, 30);

    // A loop waiting for a press the script never gives is stopped.
    driver::pollScript({{0, 0, false}});
    EXPECT_THROW(
        {
            for (;;) {
                if (GetAsyncKeyState(VK_LBUTTON) & 0x8000) break;
            }
        },
        driver::ScriptFailure);
}

// The window library's modal loop, as the window library runs it.
int runModalLoop(HWND window, bool& endRequested) {
    MSG m{};
    while (PeekMessageA(&m, nullptr, WM_MOUSEFIRST, WM_MBUTTONDBLCLK, PM_REMOVE)) {}
    do {
        if (!PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE)) {
            WaitMessage();
            continue;
        }
        if (!GetMessageA(&m, nullptr, 0, 0)) break;
        TranslateMessage(&m);
        DispatchMessageA(&m);
    } while (!endRequested);
    (void)window;
    return static_cast<int>(m.wParam);
}

TEST_F(InputTest, AScriptedModalLoopEndsAndAClickQueuedBeforeItIsDropped) {
    bool end = false;
    int presses = 0;
    procHook() = [&](HWND, UINT msg, WPARAM, LPARAM, LRESULT&) {
        if (msg == WM_LBUTTONDOWN) ++presses;
        if (msg == WM_LBUTTONUP) end = true;
        return false;
    };
    HWND dialog = topLevel("Dialog", 100, 100, 200, 100);
    driver::click(150, 150); // the rest of the click that opened the dialog
    driver::whenIdle([] { driver::mouseMove(160, 150); });
    driver::whenIdle([] { driver::click(170, 150); });
    runModalLoop(dialog, end);
    EXPECT_TRUE(end);
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(driver::scriptStepsLeft(), 0);
}

TEST_F(InputTest, UnexpectedModalEntriesFailWithTheirNameInsteadOfHanging) {
    HWND w = topLevel("Set-Up", 0, 0, 200, 100);
    driver::pumpMessages();
    bool end = false;
    try {
        runModalLoop(w, end);
        FAIL() << "the loop should have failed";
    } catch (const driver::ScriptFailure& e) {
        EXPECT_NE(std::string(e.what()).find("\"Set-Up\""), std::string::npos) << e.what();
    }
    try {
        MessageBoxA(nullptr, "Disk full.", nullptr, MB_OK);
        FAIL() << "the message box should have failed";
    } catch (const driver::ScriptFailure& e) {
        EXPECT_EQ(std::string(e.what()), "unexpected message box \"Disk full.\"");
    }
    // Expected, it is answered by the script.
    std::string seen;
    driver::expectModal(driver::ModalKind::MessageBox, [&](const driver::ModalEntry& e) {
        seen = e.name;
        return IDOK;
    });
    EXPECT_EQ(MessageBoxA(nullptr, "Saved.", nullptr, MB_OK), IDOK);
    EXPECT_EQ(seen, "Saved.");
    // Alt+Space asks for the window menu, a modal entry of its own.
    driver::keyDown(VK_MENU);
    driver::keyPress(VK_SPACE);
    driver::keyUp(VK_MENU);
    EXPECT_THROW(driver::pumpMessages(), driver::ScriptFailure);

    // A custom handler that returns ends the loop through WM_QUIT instead of spinning.
    std::vector<std::string> failures;
    driver::setFailureHandler([&](const std::string& what) { failures.push_back(what); });
    EXPECT_EQ(MessageBoxA(nullptr, "x", nullptr, MB_OK), 0);
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {}
    EXPECT_EQ(GetMessageA(&m, nullptr, 0, 0), FALSE);
    EXPECT_EQ(failures.size(), 2u);
}

// A program at a display, not a strict test: what the script does not answer, the entry's own loop does.
class LiveModalEntries {
public:
    LiveModalEntries() : was_(driver::strictModals()) { driver::setStrictModals(false); }
    ~LiveModalEntries() { driver::setStrictModals(was_); }
    LiveModalEntries(const LiveModalEntries&) = delete;
    LiveModalEntries& operator=(const LiveModalEntries&) = delete;

private:
    bool was_;
};

TEST_F(InputTest, WithoutStrictModalEntriesEveryKindRunsLiveOnTheInputThatComes) {
    LiveModalEntries live;
    HWND owner = topLevel("Set-Up", 10, 10, 400, 300);
    driver::pumpMessages();
    struct Case {
        const char* what;
        std::function<void()> input;       // what the person does once the entry is up
        std::function<std::string()> run; // opens the entry, answers what came of it
        std::string want;
    };
    static char file[260];
    const Case cases[] = {
        {"pop-up menu", [] { driver::keyPress(VK_DOWN); driver::keyPress(VK_DOWN);
                             driver::keyPress(VK_RETURN); },
         [&] {
             HMENU m = CreatePopupMenu();
             AppendMenuA(m, MF_STRING, 10, "Ten");
             AppendMenuA(m, MF_STRING, 20, "Twenty");
             UINT_PTR chosen = static_cast<UINT_PTR>(TrackPopupMenu(m, TPM_RETURNCMD, 50, 50, 0, owner, nullptr));
             DestroyMenu(m);
             return std::to_string(chosen);
         },
         "20"},
        {"message box", [] { driver::keyPress(VK_ESCAPE); },
         [&] { return std::to_string(MessageBoxA(owner, "Replace it?", "Save", MB_OKCANCEL)); },
         std::to_string(IDCANCEL)},
        {"colour chooser", [] { typeAcrossFields("\t\t77\r"); },
         [&] {
             COLORREF custom[kCustomColorCount] = {};
             CHOOSECOLORA cc{sizeof cc, owner, nullptr, RGB(255, 0, 0), custom, CC_RGBINIT | CC_FULLOPEN, 0, nullptr,
                             nullptr};
             return ChooseColorA(&cc) ? std::to_string(cc.rgbResult) : std::string("cancelled");
         },
         std::to_string(RGB(255, 0, 77))},
        {"save dialog", [] { driver::typeText("live-answer.txt\r"); },
         [&] {
             file[0] = '\0';
             OPENFILENAMEA ofn{};
             ofn.lStructSize = sizeof ofn;
             ofn.hwndOwner = owner;
             ofn.lpstrFile = file;
             ofn.nMaxFile = sizeof file;
             ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY;
             if (!GetSaveFileNameA(&ofn)) return std::string("cancelled");
             std::string path(file);
             return path.substr(path.rfind('/') + 1);
         },
         "live-answer.txt"},
        {"window menu", [] { driver::keyPress(VK_DOWN); driver::keyPress(VK_RETURN); },
         [&] {
             HWND w = topLevel("Lens", 40, 40, 200, 100);
             driver::pumpMessages();
             SetForegroundWindow(w);
             SetFocus(nullptr);
             driver::keyDown(VK_MENU);
             driver::keyPress(VK_SPACE);
             driver::keyUp(VK_MENU);
             driver::pumpMessages();
             return std::string(IsWindow(w) ? "open" : "closed");
         },
         "closed"},
    };
    qx::test::eachCase(cases, [&](const Case& c) {
        SCOPED_TRACE(c.what);
        driver::whenIdle(c.input);
        EXPECT_EQ(c.run(), c.want);
        EXPECT_EQ(driver::scriptStepsLeft(), 0);
    });
    // Strict, as tests are, the same entry fails by name instead.
    driver::setStrictModals(true);
    EXPECT_THROW(MessageBoxA(owner, "Replace it?", "Save", MB_OKCANCEL), driver::ScriptFailure);
}

TEST_F(InputTest, BeepsAreRecordedAndAResetLeavesNothingBehind) {
    MessageBeep(MB_ICONEXCLAMATION);
    EXPECT_EQ(driver::beeps(), (std::vector<UINT>{MB_ICONEXCLAMATION}));
    HWND top = topLevel("top", 0, 0, 300, 200);
    child(top, 1, 0, 0, 10, 10);
    SetTimer(top, 1, 100, nullptr);
    PostMessageA(top, WM_USER, 0, 0);
    SetPropA(top, "KTPROP", top);
    SetCapture(top);
    GlobalAddAtomA("left behind");
    driver::setLogging(true);
    driver::whenIdle([] {});
    driver::pollScript({{1, 1, true}});
    driver::keyDown(VK_SHIFT);
    resetDesktop();
    EXPECT_EQ(liveWindowCount(), 0);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_EQ(GlobalFindAtomA("left behind"), 0);
    EXPECT_TRUE(driver::beeps().empty());
    EXPECT_TRUE(driver::messageLog().empty());
    EXPECT_EQ(driver::scriptStepsLeft(), 0);
    EXPECT_EQ(driver::pollFramesLeft(), 0);
    EXPECT_EQ(GetAsyncKeyState(VK_SHIFT), 0);
    MSG m;
    EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    WNDCLASSA wc;
    EXPECT_FALSE(GetClassInfoA(testInstance(), "plain", &wc));
    EXPECT_EQ(GetTickCount(), desktopConfig().startTick);
}

} // namespace
} // namespace win32::testing
