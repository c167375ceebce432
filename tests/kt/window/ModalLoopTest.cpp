// Modal loops, key state, alerts and message boxes.
#include "kt/window/ModalLoop.h"
#include "Recorder.h"
#include "platform/win32/Win32.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace qx {
namespace {

using namespace win32;
using testing::Recorder;
using testing::seen;

// The log behind seen() is one static vector for the whole program, so it is emptied here before
// each test. The desktop and the modal state are reset at both ends, so windows or a loop depth
// left by one test cannot reach the next.
class ModalLoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetDesktop();
        resetModalState();
        seen().clear();
    }
    void TearDown() override {
        resetDesktop();
        resetModalState();
    }
};

// Asks a window to end its loop from one of its handlers.
void postEnd(Recorder& w) {
    // The number posted below arrives as e.id. Filtering on 1 keeps other commands from ending the
    // loop.
    w.onCommandHook = [](ktEvent& e) {
        if (e.id == 1) endModal();
    };
    // Posted rather than sent: the call returns at once, and the handler runs later, when the
    // running loop takes the message from the queue.
    PostMessageA(w.handle(), kNotifyMessage, 1, 0);
}

// The click is put in the queue before runModal starts. The loop has to drop it, otherwise a
// dialog opened by a mouse press would at once take the rest of that same click as its own.
TEST_F(ModalLoopTest, AClickQueuedBeforeTheLoopNeverReachesTheWindow) {
    Recorder dialog("dialog", ktRect(0, 0, 200, 100), nullptr);
    driver::pumpMessages();
    // The creation messages have been pumped by now; clearing the log leaves just what happens
    // from the click on.
    seen().clear();
    driver::clickClient(dialog.handle(), 10, 10); // the rest of the click that opened the window
    // Registered before runModal, because that call does not return until the loop ends.
    driver::whenIdle([&] { postEnd(dialog); });
    runModal(dialog.handle());
    for (const auto& s : seen()) {
        EXPECT_NE(s.handler, "down");
        EXPECT_NE(s.handler, "up");
    }
    // No step left shows that the idle step ran, so the loop was ended by the posted command.
    EXPECT_EQ(driver::scriptStepsLeft(), 0);
    EXPECT_FALSE(isInModalLoop());
}

// With no loop running, endModal has nothing to end and leaves a WM_QUIT in the queue. The next
// runModal finds it and returns without any scripted step.
TEST_F(ModalLoopTest, EndModalOutsideALoopPostsQuitWhichEndsTheNextLoop) {
    Recorder dialog("dialog", ktRect(0, 0, 200, 100), nullptr);
    driver::pumpMessages();
    endModal();
    MSG m;
    // PM_NOREMOVE looks at the quit without taking it, so it is still there for runModal below.
    ASSERT_TRUE(PeekMessageA(&m, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE));
    EXPECT_EQ(runModal(dialog.handle()), 0); // the quit's exit code, and the quit is consumed
    EXPECT_FALSE(PeekMessageA(&m, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE));
}

// The outer loop's idle step posts 5, whose handler runs the inner loop from inside the outer one.
// The second idle step then runs at depth 2 and posts 6, which ends the inner loop. Control
// returns into the outer handler, which samples the windows and ends the outer loop at depth 1.
TEST_F(ModalLoopTest, ANestedLoopLeavesTheHostDisabledUntilTheOuterLoopEnds) {
    Recorder host("host", ktRect(0, 0, 300, 200), nullptr);
    Recorder outer("outer", ktRect(0, 0, 200, 100), nullptr);
    Recorder inner("inner", ktRect(0, 0, 100, 50), nullptr);
    driver::pumpMessages();
    // Each flag starts with the opposite of its expected value, so a step or handler that never
    // ran makes the checks fail.
    bool hostDuringInner = true, outerDuringInner = true, hostAfterInner = true, outerAfterInner = false;
    outer.onCommandHook = [&](ktEvent& e) {
        if (e.id != 5) return;
        // Blocks inside this handler until the inner loop ends; the lines after it see the state
        // the inner loop left behind.
        runModal(inner.handle());
        hostAfterInner = IsWindowEnabled(host.handle()) != FALSE;
        outerAfterInner = IsWindowEnabled(outer.handle()) != FALSE;
        EXPECT_EQ(modalDepth(), 1);
        // The depth is back to 1 here, so this call ends the outer loop.
        endModal();
    };
    inner.onCommandHook = [](ktEvent& e) {
        if (e.id == 6) endModal();
    };
    // The order of registration matters: the first step serves the outer loop's wait, the second
    // the wait of the inner loop which the first one brought about.
    driver::whenIdle([&] { PostMessageA(outer.handle(), kNotifyMessage, 5, 0); });
    driver::whenIdle([&] {
        hostDuringInner = IsWindowEnabled(host.handle()) != FALSE;
        outerDuringInner = IsWindowEnabled(outer.handle()) != FALSE;
        EXPECT_EQ(modalDepth(), 2);
        PostMessageA(inner.handle(), kNotifyMessage, 6, 0);
    });
    runModal(outer.handle());
    EXPECT_FALSE(hostDuringInner);
    EXPECT_FALSE(outerDuringInner);
    EXPECT_FALSE(hostAfterInner); // the outer loop still runs: the host stays disabled
    EXPECT_TRUE(outerAfterInner);
    EXPECT_TRUE(IsWindowEnabled(host.handle()));
    EXPECT_TRUE(IsWindowEnabled(inner.handle()));
    EXPECT_EQ(modalDepth(), 0);
    MSG m;
    EXPECT_FALSE(PeekMessageA(&m, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE)); // no quit reaches the host
}

// Ending the loop must restore the state each window had before. Simply enabling the windows again
// would wake the host, which was disabled on its own account.
TEST_F(ModalLoopTest, AWindowDisabledBeforeTheLoopStaysDisabled) {
    Recorder host("host", ktRect(0, 0, 300, 200), nullptr);
    Recorder dialog("dialog", ktRect(0, 0, 200, 100), nullptr);
    EnableWindow(host.handle(), FALSE);
    driver::whenIdle([&] { postEnd(dialog); });
    runModal(dialog.handle());
    EXPECT_FALSE(IsWindowEnabled(host.handle()));
}

// With no step scripted, the wait throws. The exception passes through runModal, which must still
// enable the host and lower the depth on the way out.
TEST_F(ModalLoopTest, AFailedScriptUnwindsTheLoopAndEnablesTheWindows) {
    Recorder host("host", ktRect(0, 0, 300, 200), nullptr);
    Recorder dialog("dialog", ktRect(0, 0, 200, 100), nullptr);
    driver::pumpMessages();
    EXPECT_THROW(runModal(dialog.handle()), driver::ScriptFailure); // nobody answers the wait
    EXPECT_TRUE(IsWindowEnabled(host.handle()));
    EXPECT_FALSE(isInModalLoop());
}

TEST_F(ModalLoopTest, AStepTheWindowLayerCouldNotRunIsShownAndTheLoopGoesOn) {
    // At a display (modal entries not strict): the failure of one message's step is told in a message box, and the
    // window's loop goes on to the next message. A failure of the wait itself still ends the loop.
    const bool strict = driver::strictModals();
    // The mode belongs to the driver and outlives this test, so the value saved above is put back
    // on the last line.
    driver::setStrictModals(false);
    Recorder dialog("dialog", ktRect(0, 0, 200, 100), nullptr);
    driver::pumpMessages();
    int commands = 0;
    dialog.onCommandHook = [&](ktEvent& e) {
        // Counted before the failure, so the failing command 2 and the ending command 1 make the
        // expected 2.
        ++commands;
        if (e.id == 2) driver::fail("the display could not show the menu");
        if (e.id == 1) endModal();
    };
    std::string told;
    driver::whenIdle([&] { PostMessageA(dialog.handle(), kNotifyMessage, 2, 0); });
    // For a message box, the entry's name holds the shown text; the returned IDOK is the user's
    // answer.
    driver::expectModal(driver::ModalKind::MessageBox, [&](const driver::ModalEntry& e) -> LONG_PTR {
        told = e.name;
        return IDOK;
    });
    // Reached only if the loop survived the failure of the previous message.
    driver::whenIdle([&] { PostMessageA(dialog.handle(), kNotifyMessage, 1, 0); });
    runModal(dialog.handle());
    EXPECT_EQ(told, std::string(kWindowFailureText) + "\nthe display could not show the menu");
    EXPECT_EQ(commands, 2);
    EXPECT_EQ(driver::scriptStepsLeft(), 0);
    // The script is used up, so this time the wait fails and not a message's step. That failure
    // comes out of runModal even with strict entries off.
    EXPECT_THROW(runModal(dialog.handle()), driver::ScriptFailure); // nobody answers the wait
    EXPECT_FALSE(isInModalLoop());
    driver::setStrictModals(strict);
}

// Two WM_USER messages and the notification that ends the loop give three idle calls: the last
// message gets its idle step too.
TEST_F(ModalLoopTest, TheIdleStepFollowsEveryMessage) {
    Recorder dialog("dialog", ktRect(0, 0, 200, 100), nullptr);
    driver::pumpMessages();
    SetForegroundWindow(dialog.handle());
    driver::whenIdle([&] {
        PostMessageA(dialog.handle(), WM_USER, 0, 0);
        PostMessageA(dialog.handle(), WM_USER, 0, 0);
        postEnd(dialog);
    });
    runModal(dialog.handle());
    EXPECT_EQ(dialog.idles, 3);
}

TEST_F(ModalLoopTest, KeyStateQueries) {
    struct Case {
        int vk;
        bool (*query)();
        const char* name;
    };
    // IsMouseButtonDown answers for either button, and control stands behind two queries, so both
    // share a value with another row.
    const Case cases[] = {
        {VK_LBUTTON, IsMouseButtonDown, "left button"},
        {VK_RBUTTON, IsMouseButtonDown, "right button"},
        {VK_SHIFT, IsShiftDown, "shift"},
        {VK_MENU, isAltDown, "alt"},
        {VK_CONTROL, isControlDown, "control"},
        {VK_CONTROL, isCommandDown, "command"},
        {VK_SPACE, isSpaceDown, "space"},
        {VK_ESCAPE, isEscapeDown, "escape"},
        {VK_CAPITAL, isCapsLockDown, "caps lock"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(c.query()) << c.name;
        // The third argument is the left button and the list holds the keys that are down.
        driver::pollScript({driver::PollFrame(0, 0, c.vk == VK_LBUTTON, {c.vk})});
        // The right button is a field of its own and no constructor argument, so this row replaces
        // the script with a frame that sets it.
        if (c.vk == VK_RBUTTON) {
            driver::PollFrame f(0, 0, false);
            f.right = true;
            driver::pollScript({f});
        }
        EXPECT_TRUE(c.query()) << c.name;
        // The empty script and the reset release everything, so the next row's first check starts
        // with no key down.
        driver::pollScript({});
        resetDesktop();
    }
}

// The alert's buttons as shown: (id, text) of the visible ones, left to right, with their client x.
struct Shown {
    int id;
    std::string text;
    int x;
};
// The result follows the order of the id list and is not sorted by x. Buttons that are absent or
// hidden are left out, so its size is the number of buttons the user sees.
std::vector<Shown> shownButtons(HWND dialog) {
    std::vector<Shown> out;
    for (int id : {10, 2, 1}) {
        HWND b = GetDlgItem(dialog, id);
        if (!b || !IsWindowVisible(b)) continue;
        char text[64];
        GetWindowTextA(b, text, sizeof text);
        RECT r;
        GetWindowRect(b, &r);
        // GetWindowRect answers in screen coordinates; the corner is converted so that x can be
        // compared with a place in the dialog.
        POINT p{r.left, r.top};
        ScreenToClient(dialog, &p);
        out.push_back({id, text, p.x});
    }
    return out;
}

TEST_F(ModalLoopTest, AnAlertWithOneButtonShowsItOnTheRight) {
    std::vector<Shown> shown;
    std::string message;
    RECT units{165, 70, 0, 0}; // the template's place of button 1, in dialog units
    // The dialog exists only while this callback and the alert run, so the buttons, the text and
    // the mapped units are collected here and checked afterwards. Returning 0 leaves the answer to
    // the queued key.
    driver::expectModal(driver::ModalKind::Dialog, [&](const driver::ModalEntry& e) -> LONG_PTR {
        EXPECT_EQ(e.name, "Quendrix");
        shown = shownButtons(e.window);
        // Dialog units depend on the dialog's font, so the mapping needs its window.
        MapDialogRect(e.window, &units);
        char text[256];
        GetDlgItemTextA(e.window, kAlertMessageId, text, sizeof text);
        message = text;
        driver::keyPress(VK_RETURN);
        return 0;
    });
    EXPECT_EQ(showAlert(nullptr, "Nothing to undo.", "OK", nullptr, nullptr, 1), 1);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].id, 1);
    EXPECT_EQ(shown[0].text, "OK");
    EXPECT_EQ(shown[0].x, units.left);
    EXPECT_GT(units.left, 165); // more than one pixel a unit: the mapping ran
    EXPECT_EQ(message, "Nothing to undo.");
    EXPECT_EQ(driver::beeps(), (std::vector<UINT>{MB_ICONEXCLAMATION}));
    EXPECT_EQ(liveWindowCount(), 0);
}

// Both alerts are shown without a second button, yet Escape and the close command answer 2. A
// caller must therefore expect 2 even when it offered no such choice.
TEST_F(ModalLoopTest, EscapeAndTheCloseBoxAnswerTwoEvenWithoutASecondButton) {
    driver::expectModal(driver::ModalKind::Dialog, [](const driver::ModalEntry&) -> LONG_PTR {
        driver::keyPress(VK_ESCAPE);
        return 0;
    });
    EXPECT_EQ(showAlert(nullptr, "Escape", "OK", nullptr, nullptr, 1), 2);
    driver::expectModal(driver::ModalKind::Dialog, [](const driver::ModalEntry& e) -> LONG_PTR {
        SendMessageA(e.window, WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    });
    EXPECT_EQ(showAlert(nullptr, "Close", "OK", nullptr, "Third", 3), 2);
}

// The third button has the id 10 but answers 3, so the id cannot be passed on as the answer.
TEST_F(ModalLoopTest, EachButtonAnswersItsNumber) {
    struct Case {
        int press;
        int32_t answer;
    };
    for (const Case& c : {Case{1, 1}, Case{2, 2}, Case{10, 3}}) {
        driver::expectModal(driver::ModalKind::Dialog, [&](const driver::ModalEntry& e) -> LONG_PTR {
            // A real click on the button, at its middle.
            HWND b = GetDlgItem(e.window, c.press);
            RECT r;
            GetClientRect(b, &r);
            // A client rectangle starts at 0, 0, so half of right and bottom is the middle.
            driver::clickClient(b, r.right / 2, r.bottom / 2);
            return 0;
        });
        EXPECT_EQ(showAlert(nullptr, "Replace?", "Replace old", "Rename new", "Ignore new", 1), c.answer) << c.press;
    }
    // The script may also press a button by its id.
    driver::expectModal(driver::ModalKind::Dialog, [](const driver::ModalEntry&) -> LONG_PTR { return 10; });
    EXPECT_EQ(showAlert(nullptr, "Replace?", "Replace old", "Rename new", "Ignore new", 1), 3);
}

TEST_F(ModalLoopTest, TheAlertDrawnAsLookedAt) {
    Image shot;
    int left = 0, top = 0;
    // The picture and the place are taken while the alert is open; the returned 2 then presses the
    // second button.
    driver::expectModal(driver::ModalKind::Dialog, [&](const driver::ModalEntry& e) -> LONG_PTR {
        shot = snapshot(e.window);
        RECT r;
        GetWindowRect(e.window, &r);
        left = r.left;
        top = r.top;
        return 2;
    });
    Recorder owner("owner", ktRect(0, 0, 300, 200), nullptr);
    EXPECT_EQ(showAlert(&owner,
                        "During this load operation there has been a name conflict! Some incoming (new) "
                        "lighting styles have the same name as existing (old) lighting styles.",
                        "Replace old", "Rename new", "Ignore new", 1),
              2);
    EXPECT_TRUE(IsWindowEnabled(owner.handle()));
    // Centred on the screen by its outer size.
    EXPECT_EQ(left, (1024 - shot.width) / 2);
    EXPECT_EQ(top, (768 - shot.height) / 2);
    // The image is written before the comparison, so a new one can be had even when the old one no
    // longer matches. The comparison still reads from the test data directory.
    if (const char* dir = std::getenv("QX_WRITE_GOLDENS")) {
        EXPECT_TRUE(writePng(std::string(dir) + "/alert.png", shot));
    }
    Image golden;
    std::string error;
    ASSERT_TRUE(readPng(std::string(QX_TEST_DATA) + "/kt/window/alert.png", golden, error)) << error;
    ImageDifference d = compareImages(shot, golden);
    EXPECT_TRUE(d.sameSize);
    // Small differences pass: up to 48 in a channel, and in at most one pixel of a hundred. An
    // alert of 400 x 150 has 60,000 pixels, so 600 may differ.
    EXPECT_LE(d.largestChannelDifference, 48);
    EXPECT_LE(d.differingPixels, shot.width * shot.height / 100);
}

TEST_F(ModalLoopTest, TheMessageBoxIsTheSystems) {
    std::string text;
    driver::expectModal(driver::ModalKind::MessageBox, [&](const driver::ModalEntry& e) -> LONG_PTR {
        text = e.name;
        return IDOK;
    });
    showMessageBox("Could not read the file.");
    EXPECT_EQ(text, "Could not read the file.");
}

} // namespace
} // namespace qx
