// The dialog manager and the BUTTON class, with a template of the test's own.
#include "DesktopFixture.h"

#include <cstdlib>
#include <string>

namespace win32::testing {
namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
// The ids 100 to 103 are the ones optionsProc reads back. Neither radio button carries WS_GROUP,
// so the two form one group and checking one clears the other. IDOK is a plain push button and not
// a default one, which is what lets a test see how Enter behaves without a default.
const DialogItemTemplate kItems[] = {
    {kChild | BS_PUSHBUTTON, 0, 10, 60, 50, 14, IDOK, "BUTTON", "Go"},
    {kChild | BS_AUTOCHECKBOX, 0, 10, 10, 80, 10, 100, "BUTTON", "Check"},
    {kChild | BS_AUTORADIOBUTTON, 0, 10, 24, 80, 10, 101, "BUTTON", "First"},
    {kChild | BS_AUTORADIOBUTTON, 0, 10, 36, 80, 10, 102, "BUTTON", "Second"},
    {kChild | SS_LEFT, 0, 100, 10, 80, 10, 103, "STATIC", "Label"},
};
// The last number is the count of kItems and has to follow it when an item is added. The font name
// and size before the items belong to DS_SETFONT in the style.
const DialogTemplate kDialog = {WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
                                0,
                                0,
                                0,
                                200,
                                80,
                                "Options",
                                "MS Sans Serif",
                                8,
                                kItems,
                                5};

// What optionsProc records. The check states and the label are filled at the closing command,
// because the controls can no longer be asked once DialogBoxParamA has returned.
struct Seen {
    std::vector<int> commands;
    UINT check = 0, first = 0, second = 0;
    std::string label;
};
// A dialog procedure has no place for a test's own pointer here, so the record is reached through
// this global. SetUp points it at the fixture's member before a dialog can run.
Seen* gSeen = nullptr;

// Returns 1 for a command it has taken and 0 for other messages, which leaves those to the dialog
// manager. The results 7 and 8 differ from IDOK, IDCANCEL and the failure value -1, so a test can
// tell that the number really came through EndDialog.
LONG_PTR optionsProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
    if (msg == WM_COMMAND) {
        gSeen->commands.push_back(LOWORD(wParam));
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            // The states are read before EndDialog, while the controls still exist.
            gSeen->check = IsDlgButtonChecked(dialog, 100);
            gSeen->first = IsDlgButtonChecked(dialog, 101);
            gSeen->second = IsDlgButtonChecked(dialog, 102);
            char text[32];
            GetDlgItemTextA(dialog, 103, text, sizeof text);
            gSeen->label = text;
            EndDialog(dialog, LOWORD(wParam) == IDOK ? 7 : 8);
        }
        return 1;
    }
    return 0;
}

class DialogsTest : public DesktopTest {
protected:
    void SetUp() override {
        DesktopTest::SetUp();
        // Drops what an earlier test registered, so that 50 is the sole dialog id known and a
        // lookup of another id fails.
        clearResources();
        // The size is that of the template record alone; the items are reached through the pointer
        // inside it.
        registerResourceRecord(RT_DIALOG, 50, &kDialog, sizeof kDialog);
        gSeen = &seen;
    }
    void TearDown() override {
        clearResources();
        DesktopTest::TearDown();
    }
    // Blocks until the dialog ends, so the script for it has to be queued with expectModal before
    // this call. The result is the value given to EndDialog, or -1 when no dialog could be made.
    LONG_PTR run(HWND owner = nullptr) {
        return DialogBoxParamA(testInstance(), MAKEINTRESOURCEA(50), owner, optionsProc, 0);
    }
    Seen seen;
};

// Clicks near the left edge at half height, which for a check box or radio button is where its
// mark is drawn. A client rectangle starts at 0, so its bottom is the height.
void clickItem(HWND dialog, int id) {
    HWND item = GetDlgItem(dialog, id);
    RECT r;
    GetClientRect(item, &r);
    driver::clickClient(item, 3, r.bottom / 2);
}

TEST_F(DialogsTest, ClicksToggleCheckBoxesAndRadioButtonsAndNotifyTheDialog) {
    HWND owner = topLevel("owner", 0, 0, 300, 200);
    bool ownerDisabled = false;
    driver::expectModal(driver::ModalKind::Dialog, [&](const driver::ModalEntry& e) -> LONG_PTR {
        EXPECT_EQ(e.name, "Options");
        // Taken while the dialog is open, since the owner is enabled again by the time run
        // returns.
        ownerDisabled = !IsWindowEnabled(owner);
        clickItem(e.window, 100);
        clickItem(e.window, 101);
        driver::advanceTime(1000);
        clickItem(e.window, 102);
        SetDlgItemTextA(e.window, 103, "Changed");
        driver::advanceTime(1000);
        driver::keyPress(VK_RETURN); // no default button: IDOK
        // 0 presses no button: the dialog goes on with its own loop and works through the clicks
        // and the key queued above.
        return 0;
    });
    EXPECT_EQ(run(owner), 7);
    EXPECT_TRUE(ownerDisabled);
    EXPECT_TRUE(IsWindowEnabled(owner));
    // One command for each click in the order made, then the IDOK that Enter produced.
    EXPECT_EQ(seen.commands, (std::vector<int>{100, 101, 102, IDOK}));
    EXPECT_EQ(seen.check, BST_CHECKED);
    EXPECT_EQ(seen.first, BST_UNCHECKED); // the second radio button cleared the first
    EXPECT_EQ(seen.second, BST_CHECKED);
    EXPECT_EQ(seen.label, "Changed");
}

// The box is checked and then unchecked by the program, so the unchecked state found at the end is
// not just the initial one. IDCANCEL takes the other branch of optionsProc and gives 8.
TEST_F(DialogsTest, ProgramChecksAndAScriptedPress) {
    driver::expectModal(driver::ModalKind::Dialog, [&](const driver::ModalEntry& e) -> LONG_PTR {
        CheckDlgButton(e.window, 100, BST_CHECKED);
        EXPECT_EQ(IsDlgButtonChecked(e.window, 100), BST_CHECKED);
        CheckDlgButton(e.window, 100, BST_UNCHECKED);
        CheckDlgButton(e.window, 102, BST_CHECKED);
        return IDCANCEL; // no such button: the press still reaches the dialog
    });
    EXPECT_EQ(run(), 8);
    EXPECT_EQ(seen.check, BST_UNCHECKED);
    EXPECT_EQ(seen.second, BST_CHECKED);
    EXPECT_EQ(liveWindowCount(), 0);
}

// A template's point is the window's top-left corner from the owner's client area, and no part of the window leaves
// the screen: a template at (0, 0) without an owner once put its caption above the screen's top edge.
TEST_F(DialogsTest, TheWindowStartsAtTheOwnersClientAreaAndStaysOnTheScreen) {
    struct Case {
        const char* name;
        int ownerX, ownerY; // no owner when negative
        // A left of -2 means that the window's right edge is expected to touch the screen's right
        // edge.
        int left, top;      // where the window's frame is expected; -1: the owner's client origin
    };
    // In the last case 40 pixels are left between the owner's left edge and the screen's, too few
    // for the dialog, so it is expected at the screen width minus its own width. Its top still
    // follows the owner.
    const Case cases[] = {
        {"no owner", -1, -1, 0, 0},
        {"owner", 120, 90, -1, -1},
        {"owner at the screen's right edge", GetSystemMetrics(SM_CXSCREEN) - 40, 30, -2, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The sign of ownerX alone decides whether there is an owner, so a case cannot place one
        // at a negative x.
        HWND owner = c.ownerX < 0 ? nullptr : topLevel("Owner", c.ownerX, c.ownerY, 300, 200);
        RECT shown{};
        driver::expectModal(driver::ModalKind::Dialog, [&](const driver::ModalEntry& e) -> LONG_PTR {
            // The frame has to be measured here, as the window is gone when run returns.
            GetWindowRect(e.window, &shown);
            return IDOK;
        });
        EXPECT_EQ(run(owner), 7);
        POINT origin{0, 0};
        if (owner) ClientToScreen(owner, &origin);
        // The width is measured and not written down, because template units are scaled by the
        // font and the frame is added to them.
        const int width = shown.right - shown.left;
        EXPECT_EQ(shown.left, c.left == -1 ? origin.x : c.left == -2 ? GetSystemMetrics(SM_CXSCREEN) - width : c.left);
        EXPECT_EQ(shown.top, c.top == -1 ? origin.y : c.top);
        EXPECT_LE(shown.right, GetSystemMetrics(SM_CXSCREEN));
        // Each case makes its own owner, so the last one is removed before the next begins.
        if (owner) DestroyWindow(owner);
    }
}

TEST_F(DialogsTest, PressOutsideAButtonAndReleaseSendsNothing) {
    driver::expectModal(driver::ModalKind::Dialog, [&](const driver::ModalEntry& e) -> LONG_PTR {
        HWND check = GetDlgItem(e.window, 100);
        driver::mouseMoveClient(check, 3, 3);
        driver::mouseDown();
        // Delivers the press before the pointer moves, so that the button has begun its tracking
        // when the release comes from elsewhere.
        driver::pumpMessages();
        // The x is counted from the check box's own left edge and lies past its right one, so the
        // release falls outside it.
        driver::mouseMoveClient(check, 300, 3);
        driver::mouseUp();
        driver::pumpMessages();
        EXPECT_EQ(GetCapture(), nullptr);
        // The template has no Cancel button, yet Escape still arrives as IDCANCEL. It is the one
        // command expected, which shows that the abandoned press sent none.
        driver::keyPress(VK_ESCAPE);
        return 0;
    });
    EXPECT_EQ(run(), 8);
    EXPECT_EQ(seen.commands, (std::vector<int>{IDCANCEL}));
    EXPECT_EQ(seen.check, BST_UNCHECKED);
}

// Both calls fail before a modal loop starts, so no script is queued for them. The second template
// is found but names an unregistered class, and the dialog window made for it must not be left
// behind.
TEST_F(DialogsTest, AMissingTemplateOrControlClassFails) {
    EXPECT_EQ(DialogBoxParamA(testInstance(), MAKEINTRESOURCEA(51), nullptr, optionsProc, 0), -1);
    static const DialogItemTemplate badItems[] = {{kChild, 0, 0, 0, 10, 10, 1, "NO SUCH CLASS", ""}};
    static const DialogTemplate bad = {WS_POPUP, 0, 0, 0, 50, 50, "Bad", nullptr, 0, badItems, 1};
    registerResourceRecord(RT_DIALOG, 52, &bad, sizeof bad);
    EXPECT_EQ(DialogBoxParamA(testInstance(), MAKEINTRESOURCEA(52), nullptr, optionsProc, 0), -1);
    EXPECT_EQ(liveWindowCount(), 0);
}

} // namespace
} // namespace win32::testing

namespace win32::testing {
namespace {

class MessageBoxTest : public DesktopTest {};

TEST_F(MessageBoxTest, ButtonsByTypeAndTheirKeys) {
    struct Case {
        UINT type;
        int key;
        int answer;
    };
    // Escape gives IDOK in a box whose one button is OK, and IDCANCEL where Cancel exists. Enter
    // takes the default, which for Yes and No is Yes.
    const Case cases[] = {
        {MB_OK, VK_RETURN, IDOK},
        {MB_OK, VK_ESCAPE, IDOK},
        {MB_OKCANCEL, VK_ESCAPE, IDCANCEL},
        {MB_YESNO, VK_RETURN, IDYES},
        {MB_YESNOCANCEL, VK_ESCAPE, IDCANCEL},
    };
    for (const Case& c : cases) {
        driver::expectModal(driver::ModalKind::MessageBox, [&](const driver::ModalEntry&) -> LONG_PTR {
            driver::advanceTime(1000);
            driver::keyPress(c.key);
            // Lets the box run its own loop and meet the queued key. Returning a button id instead
            // would answer the box directly and leave the keys untested.
            return kRunMessageBoxLoop;
        });
        EXPECT_EQ(MessageBoxA(nullptr, "Question?", "Title", c.type), c.answer) << c.type;
    }
    // Escape does nothing in a box without Cancel or a lone OK; a click on No answers it.
    driver::expectModal(driver::ModalKind::MessageBox, [](const driver::ModalEntry& e) -> LONG_PTR {
        // Were Escape to close the box, the click below would come too late and the answer would
        // not be IDNO.
        driver::keyPress(VK_ESCAPE);
        HWND no = GetDlgItem(e.window, IDNO);
        RECT r;
        GetClientRect(no, &r);
        driver::advanceTime(1000);
        driver::clickClient(no, r.right / 2, r.bottom / 2);
        return kRunMessageBoxLoop;
    });
    EXPECT_EQ(MessageBoxA(nullptr, "Overwrite?", nullptr, MB_YESNO), IDNO);
    EXPECT_EQ(liveWindowCount(), 0);
}

TEST_F(MessageBoxTest, TheActivationReturnsToTheOwnerWhenTheBoxGoes) {
    // The owner lies under another window, so only the owner link (not the z-order) brings it back.
    HWND owner = topLevel("Owner", 10, 10, 200, 150);
    HWND other = topLevel("Other", 40, 40, 200, 150);
    SetForegroundWindow(other);
    // The focus is set after the other window is brought forward, because that step moves the
    // focus away from the owner.
    SetFocus(owner);
    driver::expectModal(driver::ModalKind::MessageBox, [&](const driver::ModalEntry&) -> LONG_PTR {
        EXPECT_FALSE(IsWindowEnabled(owner));
        return IDOK;
    });
    EXPECT_EQ(MessageBoxA(owner, "Done.", "Title", MB_OK), IDOK);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(GetForegroundWindow(), owner);
    EXPECT_EQ(GetFocus(), owner);
}

TEST_F(MessageBoxTest, ABoxOpenedWhileAControlHoldsTheMouseTakesTheFirstClick) {
    // A control that asks on the release of a drag still holds the capture: the box takes the mouse from it, so that
    // the person's first click lands on the box's button and not on the control behind it.
    HWND owner = topLevel("Owner", 10, 10, 200, 150);
    HWND dock = child(owner, 7, 10, 10, 50, 50);
    SetCapture(dock);
    driver::expectModal(driver::ModalKind::MessageBox, [](const driver::ModalEntry& e) -> LONG_PTR {
        // Checked before any input: opening the box is what has to end the capture, not the click.
        EXPECT_EQ(GetCapture(), nullptr);
        HWND no = GetDlgItem(e.window, IDNO);
        RECT r;
        GetClientRect(no, &r);
        driver::clickClient(no, r.right / 2, r.bottom / 2);
        return kRunMessageBoxLoop;
    });
    EXPECT_EQ(MessageBoxA(owner, "Make a copy?", "Title", MB_YESNO), IDNO);
    // The owner and its child remain; the box and its buttons are gone.
    EXPECT_EQ(liveWindowCount(), 2);
}

TEST_F(MessageBoxTest, DrawnAsLookedAt) {
    Image shot;
    std::string caption;
    driver::expectModal(driver::ModalKind::MessageBox, [&](const driver::ModalEntry& e) -> LONG_PTR {
        // The picture and the caption are taken while the box is open and compared after it has
        // been answered.
        shot = snapshot(e.window);
        char text[64];
        GetWindowTextA(e.window, text, sizeof text);
        caption = text;
        return IDCANCEL;
    });
    EXPECT_EQ(MessageBoxA(nullptr, "The file \"scene.qxp\" already exists. Do you want to replace it?", nullptr,
                          MB_YESNOCANCEL),
              IDCANCEL);
    // A null title gives the caption "Error".
    EXPECT_EQ(caption, "Error");
    // With the variable set, the picture is also written to that directory. The comparison below
    // still runs, against the file under QX_TEST_DATA.
    if (const char* dir = std::getenv("QX_WRITE_GOLDENS")) {
        EXPECT_TRUE(writePng(std::string(dir) + "/message-box.png", shot));
    }
    Image golden;
    std::string error;
    // Stops the test here when the stored picture cannot be read, as a comparison with an empty
    // image would only add misleading failures.
    ASSERT_TRUE(readPng(std::string(QX_TEST_DATA) + "/win32/message-box.png", golden, error)) << error;
    ImageDifference d = compareImages(shot, golden);
    EXPECT_TRUE(d.sameSize);
    // Small drawing differences are allowed: up to 48 in a channel, and in no more than one pixel
    // in a hundred. The division rounds down, so an image of 266 by 115 pixels may differ in 305.
    EXPECT_LE(d.largestChannelDifference, 48);
    EXPECT_LE(d.differingPixels, shot.width * shot.height / 100);
}

} // namespace
} // namespace win32::testing

namespace win32::testing {
namespace {

class ButtonLooksTest : public DesktopTest {};

TEST_F(ButtonLooksTest, PushCheckAndRadioButtonsInEachStateAsLookedAt) {
    HWND top = topLevel("Buttons", 0, 0, 266, 115);
    // A negative height asks for characters 11 pixels high, without the internal leading that a
    // positive height would include.
    HFONT font = CreateFontA(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                             DEFAULT_QUALITY, DEFAULT_PITCH, "MS Sans Serif");
    struct Spec {
        DWORD style;
        const char* text;
        int x, y, w, h;
        bool disabled, checked;
    };
    const Spec specs[] = {
        {BS_DEFPUSHBUTTON, "Default", 8, 8, 75, 23, false, false},
        {BS_PUSHBUTTON, "Push", 91, 8, 75, 23, false, false},
        {BS_PUSHBUTTON, "Disabled", 174, 8, 75, 23, true, false},
        {BS_AUTOCHECKBOX, "Checked", 8, 40, 80, 16, false, true},
        {BS_AUTOCHECKBOX, "Unchecked", 91, 40, 80, 16, false, false},
        {BS_AUTORADIOBUTTON, "Radio on", 8, 62, 80, 16, false, true},
        {BS_AUTORADIOBUTTON, "Grey radio", 91, 62, 90, 16, true, false},
    };
    for (const Spec& s : specs) {
        HWND b = CreateWindowExA(0, "BUTTON", s.text, WS_CHILD | WS_VISIBLE | s.style, s.x, s.y, s.w, s.h, top, nullptr,
                                 testInstance(), nullptr);
        ASSERT_NE(b, nullptr);
        // A button draws in the system font until it is given another, so the font is sent before
        // anything is painted.
        SendMessageA(b, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
        if (s.checked) SendMessageA(b, BM_SETCHECK, BST_CHECKED, 0);
        if (s.disabled) EnableWindow(b, FALSE);
    }
    // Lets the waiting paint messages through, so that the snapshot shows the final font, check
    // marks and disabled states.
    driver::pumpMessages();
    Image shot = snapshot(top);
    if (const char* dir = std::getenv("QX_WRITE_GOLDENS")) {
        EXPECT_TRUE(writePng(std::string(dir) + "/buttons.png", shot));
    }
    Image golden;
    std::string error;
    ASSERT_TRUE(readPng(std::string(QX_TEST_DATA) + "/win32/buttons.png", golden, error)) << error;
    ImageDifference d = compareImages(shot, golden);
    EXPECT_TRUE(d.sameSize);
    EXPECT_LE(d.largestChannelDifference, 48);
    EXPECT_LE(d.differingPixels, shot.width * shot.height / 100);
    DeleteObject(font);
}

} // namespace
} // namespace win32::testing
