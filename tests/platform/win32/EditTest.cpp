/*
 * Drives an EDIT control with queued keys, mouse input and direct messages, then reads back its
 * text, selection and the notifications its parent received. The fixture makes the parent and
 * hooks its procedure; a test calls makeField first, because the helpers work on the field it
 * leaves in field_. Queued input takes effect when messages are pumped, so a check on its result
 * has to come after a pump. A callback run inside the parent's handling of a notification lets a
 * test act in the middle of an edit. The last test compares a drawn field with a stored picture.
 */
#include "DesktopFixture.h"

#include "platform/win32/Edit.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace win32::testing {
namespace {

// Given to CreateWindowExA in the menu parameter, which for a child window is its id, and returned
// in the low word of WM_COMMAND.
constexpr int kFieldId = 1017;

class EditTest : public DesktopTest {
protected:
    void SetUp() override {
        DesktopTest::SetUp();
        parent_ = topLevel("Parent", 100, 100, 300, 200);
        // Records the field's notifications and returns false, so the parent's usual handling
        // still follows. Codes sent while the field is being created are not recorded, because
        // field_ receives the handle only after CreateWindowExA returns.
        procHook() = [this](HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT&) {
            if (hwnd == parent_ && msg == WM_COMMAND && LOWORD(wParam) == kFieldId &&
                reinterpret_cast<HWND>(lParam) == field_) {
                codes_.push_back(HIWORD(wParam));
                // The code is stored first, so it is kept even if the callback destroys the field.
                if (onCode_) onCode_(HIWORD(wParam));
            }
            return false;
        };
    }
    // A second call makes another field and moves the helpers to it; the earlier one is not
    // destroyed.
    HWND makeField(DWORD style, const char* text = "", int width = 120, int height = 20) {
        field_ =
            CreateWindowExA(0, "EDIT", text, WS_CHILD | WS_VISIBLE | WS_BORDER | style, 10, 10, width, height, parent_,
                            reinterpret_cast<HMENU>(static_cast<uintptr_t>(kFieldId)), testInstance(), nullptr);
        return field_;
    }
    // Texts longer than 511 characters would come back cut.
    std::string text() const {
        char buf[512] = {};
        GetWindowTextA(field_, buf, sizeof buf);
        return buf;
    }
    // Asks through the two pointers, which carry whole 32-bit positions; the message's return
    // value packs both ends into 16 bits each.
    std::pair<DWORD, DWORD> selection() const {
        DWORD a = 0;
        DWORD b = 0;
        SendMessageA(field_, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
        return {a, b};
    }
    // The focus is set first because keys go to the window that holds it. Control characters such
    // as \r and \b may be part of the text.
    void focusAndType(const char* typed) {
        SetFocus(field_);
        driver::typeText(typed);
        driver::pumpMessages();
    }
    void ctrl(int key) {
        driver::keyDown(VK_CONTROL);
        driver::keyPress(key);
        driver::keyUp(VK_CONTROL);
        driver::pumpMessages();
    }
    void shifted(int key, int times = 1) {
        driver::keyDown(VK_SHIFT);
        for (int i = 0; i < times; ++i) driver::keyPress(key);
        driver::keyUp(VK_SHIFT);
        driver::pumpMessages();
    }
    HWND parent_ = nullptr;
    HWND field_ = nullptr;
    std::vector<WORD> codes_;
    // Empty unless a test sets it; it runs while the field is still waiting for its notification
    // to return.
    std::function<void(WORD)> onCode_;
};

TEST_F(EditTest, TypingNotifiesTheParentAroundEveryChange) {
    ASSERT_NE(makeField(ES_AUTOHSCROLL), nullptr);
    focusAndType("12.5");
    EXPECT_EQ(text(), "12.5");
    EXPECT_EQ(selection(), (std::pair<DWORD, DWORD>{4, 4}));
    // Four characters give four pairs of EN_UPDATE and EN_CHANGE after the one EN_SETFOCUS, nine
    // codes in all.
    std::vector<WORD> expected = {EN_SETFOCUS};
    for (int i = 0; i < 4; ++i) {
        expected.push_back(EN_UPDATE);
        expected.push_back(EN_CHANGE);
    }
    EXPECT_EQ(codes_, expected);
    codes_.clear();
    SetFocus(parent_);
    EXPECT_EQ(codes_, (std::vector<WORD>{EN_KILLFOCUS}));
    codes_.clear();
    SetWindowTextA(field_, "abc"); // setting the text is a change too, and puts the caret at the start
    EXPECT_EQ(codes_, (std::vector<WORD>{EN_UPDATE, EN_CHANGE}));
    EXPECT_EQ(selection(), (std::pair<DWORD, DWORD>{0, 0}));
    EXPECT_EQ(GetWindowTextLengthA(field_), 3);
    // DLGC_WANTALLKEYS is absent for a single-line field, which is how its dialog gets Enter and
    // Tab.
    EXPECT_EQ(SendMessageA(field_, WM_GETDLGCODE, 0, 0), DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS);
}

TEST_F(EditTest, SetSelectionCases) {
    makeField(ES_AUTOHSCROLL, "abcdefgh");
    struct Case {
        LONG_PTR start;
        LONG_PTR end;
        DWORD a;
        DWORD b;
    };
    // The cases run in order on one field, and the last depends on the one before it: the caret it
    // keeps at 3 was put there by {3, 3}.
    const Case cases[] = {
        {0, -1, 0, 8},  // everything
        {5, 2, 2, 5},   // ends in either order
        {2, 100, 2, 8}, // clamped to the text
        {3, 3, 3, 3},   // a caret only
        {-1, 0, 3, 3},  // -1 removes the selection and keeps the caret
    };
    for (const Case& c : cases) {
        SendMessageA(field_, EM_SETSEL, static_cast<WPARAM>(c.start), c.end);
        EXPECT_EQ(selection(), (std::pair<DWORD, DWORD>{c.a, c.b})) << c.start << " " << c.end;
    }
    SendMessageA(field_, EM_SETSEL, 0, -1);
    // Without pointers the answer is packed, the start in the low word and the end in the high
    // word.
    EXPECT_EQ(SendMessageA(field_, EM_GETSEL, 0, 0), MAKELONG(0, 8));
}

TEST_F(EditTest, KeysEditAndMoveTheCaretAndSelection) {
    makeField(ES_AUTOHSCROLL, "hello world");
    SetFocus(field_);
    SendMessageA(field_, EM_SETSEL, 5, 5);
    // Six steps from 5 select " world", the rest of the text, and the typed "!" then replaces it.
    shifted(VK_RIGHT, 6);
    EXPECT_EQ(selection(), (std::pair<DWORD, DWORD>{5, 11}));
    driver::typeText("!");
    driver::pumpMessages();
    EXPECT_EQ(text(), "hello!");
    driver::keyPress(VK_HOME);
    driver::keyPress(VK_DELETE);
    driver::pumpMessages();
    EXPECT_EQ(text(), "ello!");
    driver::keyPress(VK_END);
    driver::typeText("\b\b");
    driver::pumpMessages();
    EXPECT_EQ(text(), "ell");
    // The caret goes from 3 to 2, so Shift and Home select the two characters before it.
    driver::keyPress(VK_LEFT);
    shifted(VK_HOME);
    EXPECT_EQ(selection(), (std::pair<DWORD, DWORD>{0, 2}));
    driver::keyPress(VK_RIGHT); // collapses to the selection's right end
    driver::pumpMessages();
    EXPECT_EQ(selection(), (std::pair<DWORD, DWORD>{2, 2}));
    driver::typeText("\r\t"); // a single-line field leaves Enter and Tab to its dialog
    driver::pumpMessages();
    EXPECT_EQ(text(), "ell");
}

TEST_F(EditTest, ClipboardCopyCutAndPaste) {
    makeField(ES_AUTOHSCROLL, "alpha beta");
    SetFocus(field_);
    SendMessageA(field_, EM_SETSEL, 0, 5);
    ctrl('C');
    EXPECT_EQ(clipboardText(), "alpha");
    EXPECT_EQ(text(), "alpha beta");
    // Positions 5 to 10 hold " beta" with its blank; pasted at the start it gives " betaalpha".
    SendMessageA(field_, EM_SETSEL, 5, 10);
    ctrl('X');
    EXPECT_EQ(clipboardText(), " beta");
    EXPECT_EQ(text(), "alpha");
    SendMessageA(field_, EM_SETSEL, 0, 0);
    ctrl('V');
    EXPECT_EQ(text(), " betaalpha");
    ctrl('A');
    EXPECT_EQ(selection(), (std::pair<DWORD, DWORD>{0, 10}));
    setClipboardText("one\r\ntwo"); // a single-line field takes the first line of a paste
    ctrl('V');
    EXPECT_EQ(text(), "one");
    SendMessageA(field_, EM_SETSEL, 0, -1);
    // The older key pairs do the same work: Ctrl+Insert copies, Shift+Delete cuts and Shift+Insert
    // pastes.
    driver::keyDown(VK_CONTROL);
    driver::keyPress(VK_INSERT);
    driver::keyUp(VK_CONTROL);
    shifted(VK_DELETE);
    EXPECT_EQ(text(), "");
    EXPECT_EQ(clipboardText(), "one");
    shifted(VK_INSERT);
    EXPECT_EQ(text(), "one");
    resetDesktop();
    EXPECT_EQ(clipboardText(), "");
}

TEST_F(EditTest, StylesFilterWhatIsTyped) {
    struct Case {
        DWORD style;
        const char* typed;
        const char* paste; // pasted after typing
        const char* result;
        size_t beeps;
    };
    // The beeps count refusals. In the first case "a" and the blank are refused, which leaves 123
    // before the paste. The read-only field beeps for each of three keys and once more for the
    // paste.
    const Case cases[] = {
        {ES_NUMBER, "1a2 3", "1-2.3.4", "1231-2.3.4", 2}, // typed letters and blanks refused, a paste is not
        {ES_UPPERCASE, "abC1", "xy", "ABC1XY", 0},
        {ES_LOWERCASE, "AbC", "", "abc", 0},
        {ES_READONLY, "abc", "x", "", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Each case needs a fresh desktop, as the beeps would otherwise add up; SetUp then makes a
        // new parent for the new field.
        resetDesktop();
        SetUp();
        makeField(ES_AUTOHSCROLL | c.style);
        focusAndType(c.typed);
        setClipboardText(c.paste);
        ctrl('V');
        EXPECT_EQ(text(), c.result);
        EXPECT_EQ(driver::beeps().size(), c.beeps);
    }
}

TEST_F(EditTest, LimitStopsTypingAndCutsPastes) {
    makeField(ES_AUTOHSCROLL);
    SendMessageA(field_, EM_LIMITTEXT, 4, 0);
    EXPECT_EQ(SendMessageA(field_, EM_GETLIMITTEXT, 0, 0), 4);
    focusAndType("abcdef");
    EXPECT_EQ(text(), "abcd");
    // "e" and "f" are each refused with their own EN_MAXTEXT.
    EXPECT_EQ(std::count(codes_.begin(), codes_.end(), EN_MAXTEXT), 2);
    // The selection's two characters are replaced, so with a limit of 4 there is room for two of
    // the four pasted: "WX" goes between "a" and "d".
    SendMessageA(field_, EM_SETSEL, 1, 3);
    setClipboardText("WXYZ");
    ctrl('V');
    EXPECT_EQ(text(), "aWXd");
    // Zero does not forbid text but sets the largest limit.
    SendMessageA(field_, EM_LIMITTEXT, 0, 0);
    EXPECT_EQ(SendMessageA(field_, EM_GETLIMITTEXT, 0, 0), 0x7FFFFFFE);
    EXPECT_EQ(SendMessageA(makeField(0), EM_GETLIMITTEXT, 0, 0), kDefaultEditLimit);
}

TEST_F(EditTest, MultiLineFieldsKeepLinesApart) {
    makeField(ES_MULTILINE | ES_AUTOVSCROLL, "", 120, 60);
    EXPECT_EQ(SendMessageA(field_, WM_GETDLGCODE, 0, 0) & DLGC_WANTALLKEYS, DLGC_WANTALLKEYS);
    focusAndType("one\rtwo\rthree");
    EXPECT_EQ(text(), "one\r\ntwo\r\nthree");
    EXPECT_EQ(SendMessageA(field_, EM_GETLINECOUNT, 0, 0), 3);
    // Each break counts as two characters, so the lines start at 0, 5 and 10. A line past the last
    // gives -1.
    EXPECT_EQ(SendMessageA(field_, EM_LINEINDEX, 2, 0), 10);
    EXPECT_EQ(SendMessageA(field_, EM_LINEINDEX, 3, 0), -1);
    EXPECT_EQ(SendMessageA(field_, EM_LINEFROMCHAR, 6, 0), 1);
    EXPECT_EQ(SendMessageA(field_, EM_LINELENGTH, 10, 0), 5);
    driver::keyPress(VK_UP);
    driver::keyPress(VK_HOME);
    driver::pumpMessages();
    EXPECT_EQ(selection(), (std::pair<DWORD, DWORD>{5, 5}));
    driver::typeText("\b"); // a line break is deleted whole
    driver::pumpMessages();
    EXPECT_EQ(text(), "onetwo\r\nthree");
    // The caret is at 3, where the break was removed. The end is checked by its line alone,
    // because the column reached below depends on the widths of the letters.
    shifted(VK_DOWN);
    EXPECT_EQ(selection().first, 3u);
    EXPECT_EQ(SendMessageA(field_, EM_LINEFROMCHAR, selection().second, 0), 1);
}

TEST_F(EditTest, ClicksPlaceTheCaretAndDragsSelect) {
    makeField(ES_AUTOHSCROLL, "abcdefghij", 200, 20);
    HDC dc = GetDC(field_);
    // The field was given no font and draws in the system font, so the text is measured in the
    // same one. The tests take a character's x as 2 plus the width of the text before it.
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    SIZE four{};
    GetTextExtentPoint32A(dc, "abcd", 4, &four);
    SIZE seven{};
    GetTextExtentPoint32A(dc, "abcdefg", 7, &seven);
    ReleaseDC(field_, dc);
    driver::mouseMoveClient(field_, 2 + four.cx, 8);
    driver::mouseDown();
    driver::mouseMoveClient(field_, 2 + seven.cx, 8);
    driver::mouseUp();
    driver::pumpMessages();
    EXPECT_EQ(GetFocus(), field_);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(selection(), (std::pair<DWORD, DWORD>{4, 7}));
    driver::clickClient(field_, 190, 8); // beyond the text: its end
    driver::pumpMessages();
    EXPECT_EQ(selection(), (std::pair<DWORD, DWORD>{10, 10}));
}

TEST_F(EditTest, DoubleClickSelectsAWord) {
    makeField(ES_AUTOHSCROLL, "one two three", 200, 20);
    HDC dc = GetDC(field_);
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    SIZE prefix{};
    GetTextExtentPoint32A(dc, "one tw", 6, &prefix);
    ReleaseDC(field_, dc);
    // Two clicks at one place with no time between them make a double click. The point lies inside
    // "two", and the blank after the word is not selected.
    driver::clickClient(field_, 2 + prefix.cx, 8);
    driver::clickClient(field_, 2 + prefix.cx, 8);
    driver::pumpMessages();
    EXPECT_EQ(selection(), (std::pair<DWORD, DWORD>{4, 7}));
}

TEST_F(EditTest, AParentMayDestroyTheFieldFromANotification) {
    makeField(ES_AUTOHSCROLL);
    // The first "a" destroys the field from inside its own EN_CHANGE, so the control must not use
    // its state after the notification returns, and the queued "b" finds no field.
    onCode_ = [this](WORD code) {
        if (code == EN_CHANGE) DestroyWindow(field_);
    };
    focusAndType("ab");
    EXPECT_FALSE(IsWindow(field_));
}

TEST_F(EditTest, FieldDrawsTextSelectionAndCaret) {
    // Without antialiasing the letters have hard edges, which is why this comparison can demand
    // that no pixel differs.
    HFONT font =
        CreateFontA(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, NONANTIALIASED_QUALITY, 0, "MS Sans Serif");
    makeField(ES_AUTOHSCROLL, "Scale 250.000", 100, 20);
    SendMessageA(field_, WM_SETFONT, reinterpret_cast<WPARAM>(font), 1);
    SetFocus(field_);
    // Selects "250", so the picture holds text before, inside and after a selection.
    SendMessageA(field_, EM_SETSEL, 6, 9);
    driver::pumpMessages();
    Image image = snapshot(field_);
    std::string error;
    Image golden;
    bool read = readPng(std::string(QX_TEST_DATA) + "/win32/edit-selection.png", golden, error);
    ImageDifference d = compareImages(image, golden);
    // The picture is written before the assertions, so that a failed run leaves it in the working
    // directory for comparison by eye.
    if (!read || !d.sameSize || d.differingPixels) {
        EXPECT_TRUE(writePng("edit-selection-actual.png", image));
    }
    ASSERT_TRUE(read) << error;
    EXPECT_TRUE(d.sameSize);
    EXPECT_EQ(d.differingPixels, 0);
    DeleteObject(font);
}

} // namespace
} // namespace win32::testing
