// The edit field's filters and notifications, and the input dialog over template 172.
#include "../window/Recorder.h"
#include "kt/controls/ktEditField.h"
#include "kt/controls/ktInputDialog.h"
#include "platform/win32/Edit.h"
#include "platform/win32/Win32.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qx {
namespace {

using namespace win32;
using testing::Recorder;
using testing::seen;
using Notices = std::vector<std::pair<int32_t, int32_t>>;

// Drives an edit field inside a Recorder window with scripted keys and clicks, then checks its
// text, the focus and what its parent is told. The fixture builds the window, each test picks a
// field variant through make, and pumpMessages has to run before results are read, because it
// delivers the driver's queued input. Two records serve the checks: the message log, which notices
// filters, and seen(), which the Recorder fills. The second fixture builds on the first and runs
// the input dialog, whose answer must be scripted before the dialog is run.
constexpr int32_t kFieldId = 7;

class EditFieldTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetDesktop();
        seen().clear();
        top = std::make_unique<Recorder>("top", ktRect(0, 0, 300, 200), nullptr);
        driver::pumpMessages();
    }
    // The field was built with a raw pointer to top, so it is destroyed while its parent still
    // exists.
    void TearDown() override {
        field.reset();
        top.reset();
        resetDesktop();
    }
    void make(bool numeric, bool multiline, bool upper) {
        field = std::make_unique<ktEditField>(ktRect(10, 10, 210, 60), top.get(), kFieldId, numeric, multiline,
                                              false, upper, 0);
        driver::pumpMessages();
        // Focus is set and its messages pumped before seen() is cleared, so that a test starts
        // with a focused field and counts only what it causes itself.
        SetFocus(field->handle());
        driver::pumpMessages();
        seen().clear();
    }
    std::string text() {
        // getText is given no size, so the buffer must hold the field's whole limit plus the
        // terminator.
        char buffer[ktEditField::kTextLimit + 1];
        field->getText(buffer);
        return buffer;
    }
    // The notifications of the field itself (value 0 typed, 1 done), not the native EN_ commands, which also carry
    // value 0: those arrive as WM_COMMAND, the field's through the private notify message.
    Notices notices() {
        Notices out;
        for (const auto& m : driver::messageLog()) {
            // The window and the message must both match. The field's id travels in wParam and the
            // value in lParam.
            if (m.hwnd == top->handle() && m.msg == kNotifyMessage)
                out.emplace_back(static_cast<int32_t>(m.wParam), static_cast<int32_t>(m.lParam));
        }
        return out;
    }
    // Clearing first drops whatever earlier steps logged, so notices reports only what follows
    // this call.
    void startLog() {
        driver::clearMessageLog();
        driver::setLogging(true);
    }
    std::unique_ptr<Recorder> top;
    std::unique_ptr<ktEditField> field;
};

TEST_F(EditFieldTest, TheFieldIsAnEditWindowWithTheNamedStylesAndTypeName) {
    make(true, false, false);
    char name[32];
    field->typeName(name);
    EXPECT_STREQ(name, "ktEditField");
    GetClassNameA(field->handle(), name, sizeof name);
    EXPECT_STREQ(name, "EDIT");
    // The mask drops the ES_ bits in the low word and compares the rest exactly: 0x50000000 is
    // WS_CHILD | WS_VISIBLE, so an added border, scroll bar or tab stop would fail here.
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(field->handle(), GWL_STYLE)) & 0xFFFF0000u, 0x50000000u);
    EXPECT_EQ(GetWindowLongA(field->handle(), GWL_STYLE) & ES_MULTILINE, 0);
    EXPECT_EQ(GetWindowLongA(field->handle(), GWL_STYLE) & ES_AUTOHSCROLL, 0);
    EXPECT_EQ(GetWindowLongA(field->handle(), GWL_EXSTYLE) & WS_EX_CLIENTEDGE, WS_EX_CLIENTEDGE);
    EXPECT_EQ(GetDlgCtrlID(field->handle()), kFieldId);
}

TEST_F(EditFieldTest, NumericFieldTakesDigitsPointAndMinusOnlyButAnyPaste) {
    make(true, false, false);
    startLog();
    // The filter judges single characters, not the shape of a number. Of the ten typed, the a, the
    // space and the x are refused, and the other seven stay even with two points and a minus in
    // the middle.
    driver::typeText("a 1-2.3.4x");
    driver::pumpMessages();
    EXPECT_EQ(text(), "1-2.3.4");
    // One value-0 notification per character taken, none for the three refused.
    EXPECT_EQ(notices(), Notices(7, {kFieldId, 0}));

    setClipboardText("ab c");
    driver::keyDown(VK_CONTROL);
    driver::keyPress('V');
    driver::keyUp(VK_CONTROL);
    // The keys are queued but not yet handled, so clearing here removes the seven earlier
    // notifications and leaves only what the paste causes.
    driver::clearMessageLog();
    driver::pumpMessages();
    // The paste goes in at the caret unfiltered, with letters and a space, and sends no value-0
    // notification.
    EXPECT_EQ(text(), "1-2.3.4ab c");
    EXPECT_TRUE(notices().empty());
}

TEST_F(EditFieldTest, BackspaceIsTakenByANumericField) {
    make(true, false, false);
    // Backspace arrives as a character like the digits, so the filter has to let it through: 12
    // loses its 2, then 3 is added.
    driver::typeText("12\b3");
    driver::pumpMessages();
    EXPECT_EQ(text(), "13");
}

TEST_F(EditFieldTest, EnterCommitsTwiceLeavesTheFocusInTheTopWindowAndNeverArrives) {
    struct Case {
        bool multiline;
        bool keypad;
    };
    // A multi-line field commits only on the keypad's Enter. The missing fourth case, multi-line
    // with the main Enter, breaks the line instead and has its own test below.
    for (Case c : {Case{false, false}, Case{false, true}, Case{true, true}}) {
        SCOPED_TRACE(::testing::Message() << "multiline " << c.multiline << " keypad " << c.keypad);
        make(false, c.multiline, false);
        // The text is set before logging starts, so its messages cannot mix with those of Enter.
        field->setText("5");
        startLog();
        driver::keyPress(VK_RETURN, c.keypad);
        driver::pumpMessages();
        EXPECT_EQ(text(), "5");
        // One done comes from the focus leaving the field and the other from Enter itself. No
        // value 0 appears, because the key never reaches the text.
        EXPECT_EQ(notices(), (Notices{{kFieldId, 1}, {kFieldId, 1}}));
        EXPECT_EQ(GetFocus(), top->handle());
        // Assigning in make would build the next field before deleting this one. The reset keeps
        // two fields with the same id from existing together.
        field.reset();
    }
}

TEST_F(EditFieldTest, EnterFromTheMainKeyboardBreaksTheLineOfAMultiLineField) {
    make(false, true, false);
    driver::typeText("a\rb");
    driver::pumpMessages();
    // The edit control stores a line break as two characters, so one Enter adds \r\n.
    EXPECT_EQ(text(), "a\r\nb");
    EXPECT_EQ(GetFocus(), field->handle());
}

TEST_F(EditFieldTest, AtTheLineLimitEnterPassesWithoutNotification) {
    make(false, true, false);
    field->setMaxLines(2);
    EXPECT_EQ(field->maxLines(), 2);
    // Three lines are already above the limit of 2: setText is not held to it.
    field->setText("a\r\nb\r\nc");
    // The text is 7 characters long (three letters and two \r\n pairs), so 7, 7 puts the caret at
    // its end without selecting anything.
    SendMessageA(field->handle(), EM_SETSEL, 7, 7);
    startLog();
    driver::keyPress(VK_RETURN);
    driver::pumpMessages();
    // The limit does not stop the line break; what it changes is that the parent gets no
    // notification.
    EXPECT_EQ(text(), "a\r\nb\r\nc\r\n");
    EXPECT_TRUE(notices().empty());
}

TEST_F(EditFieldTest, WithoutALimitMaxLinesIsZero) {
    make(false, true, false);
    EXPECT_EQ(field->maxLines(), 0);
}

TEST_F(EditFieldTest, ClickingIntoAFieldSelectsItsWholeText) {
    make(false, false, false);
    field->setText("hello");
    // make left the focus in the field. It is moved away first, so that the click is what brings
    // it back.
    SetFocus(top->handle());
    driver::pumpMessages();
    driver::clickClient(field->handle(), 20, 5);
    driver::pumpMessages();
    // Starting at 99 makes the check fail if EM_GETSEL does not write the values.
    DWORD start = 99, end = 99;
    SendMessageA(field->handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 5u);
}

TEST_F(EditFieldTest, LosingTheFocusSendsDone) {
    make(false, false, false);
    startLog();
    SetFocus(top->handle());
    driver::pumpMessages();
    // Losing the focus alone gives one done, against the two that Enter gives.
    EXPECT_EQ(notices(), (Notices{{kFieldId, 1}}));
}

TEST_F(EditFieldTest, TheNativeNotificationsReachTheParentAsCommandsOfValueZero) {
    make(false, false, false);
    driver::typeText("x");
    driver::pumpMessages();
    int native = 0;
    // The Recorder logs both routes under the handler name command, so this count mixes native and
    // own notifications, which notices keeps apart.
    for (const auto& s : seen()) native += s.handler == "command" && s.id == kFieldId && s.value == 0;
    // EN_UPDATE and EN_CHANGE of the native field, then the field's own value-0 notification.
    EXPECT_EQ(native, 3);
}

TEST_F(EditFieldTest, GetTextReturnsTheFirst63Characters) {
    make(false, false, false);
    std::string hundred(100, 'x');
    // The repeating digits make each position recognisable, so a result that starts at the wrong
    // place fails as well as one of the wrong length.
    for (size_t i = 0; i < hundred.size(); ++i) hundred[i] = static_cast<char>('0' + i % 10);
    field->setText(hundred.c_str());
    EXPECT_EQ(text(), hundred.substr(0, 63));
}

TEST_F(EditFieldTest, UpperCaseTurnsAToZOnly) {
    make(false, false, true);
    driver::typeText("abC-z1");
    driver::pumpMessages();
    // Sent straight to the window, so no pump is needed. 0xE9 is an accented small letter in the
    // Western code page and must stay as it is: the conversion covers a to z and ignores the
    // locale.
    SendMessageA(field->handle(), WM_CHAR, 0xE9, 0);
    EXPECT_EQ(text(), "ABC-Z1\xE9");
}

TEST_F(EditFieldTest, NumbersAreReadFromTheStartOfTheText) {
    make(false, false, false);
    struct Case {
        const char* text;
        int32_t integer;
        double real;
    };
    // Reading stops at the first character that does not fit: 1-2.3.4 gives 1, and -3.5 gives -3
    // as an integer. Text without a leading number gives 0, including inf and nan, which strtod
    // would accept. An integer that is too large is held at 2147483647, while the real value keeps
    // its full size.
    for (Case c : {Case{"12abc", 12, 12.0}, Case{"abc", 0, 0.0}, Case{"-3.5", -3, -3.5}, Case{" 7", 7, 7.0},
                   Case{"", 0, 0.0}, Case{"1-2.3.4", 1, 1.0}, Case{"inf", 0, 0.0}, Case{"nan", 0, 0.0},
                   Case{"99999999999", 2147483647, 99999999999.0}}) {
        SCOPED_TRACE(c.text);
        field->setText(c.text);
        EXPECT_EQ(field->getInt(), c.integer);
        EXPECT_DOUBLE_EQ(field->getFloat(), c.real);
    }
    field->setInt(-42);
    EXPECT_EQ(text(), "-42");
    field->setFloat(2.5);
    // setFloat writes six decimals and does not trim the zeros.
    EXPECT_EQ(text(), "2.500000");
}

TEST_F(EditFieldTest, DisableAndEnableReachTheNativeWindow) {
    make(false, false, false);
    field->disable();
    EXPECT_FALSE(IsWindowEnabled(field->handle()));
    field->enable();
    EXPECT_TRUE(IsWindowEnabled(field->handle()));
}

TEST_F(EditFieldTest, DeletingTheFieldDestroysItsWindowAndAForeignEditAnswersNothing) {
    make(false, false, false);
    int before = liveWindowCount();
    field.reset();
    EXPECT_EQ(liveWindowCount(), before - 1);
    HWND plain = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, top->handle(), nullptr,
                                 nullptr, nullptr);
    // This window was created without a ktEditField, so the procedure has no field object to go
    // with the handle and must answer 0.
    EXPECT_EQ(editFieldProc(plain, WM_GETTEXTLENGTH, 0, 0), 0);
}

// The input dialog, answered by the script.
class InputDialogTest : public EditFieldTest {
protected:
    // Types the text into the edit control and presses the button.
    static void answer(const char* typed, int button, std::string* prompt = nullptr, std::string* caption = nullptr,
                       std::pair<DWORD, DWORD>* selection = nullptr) {
        // The lambda copies its captures, but the typed text and the output arguments are
        // pointers, so what they point to must live until the dialog has run.
        driver::expectModal(driver::ModalKind::Dialog, [=](const driver::ModalEntry& e) -> LONG_PTR {
            char text[256];
            if (prompt) {
                GetDlgItemTextA(e.window, ktInputDialog::kPromptId, text, sizeof text);
                *prompt = text;
            }
            if (caption) {
                GetWindowTextA(e.window, text, sizeof text);
                *caption = text;
            }
            driver::pumpMessages();
            // The selection is read before any typing, since replacing the text would lose the one
            // the dialog opened with.
            if (selection) {
                SendDlgItemMessageA(e.window, ktInputDialog::kEditId, EM_GETSEL,
                                    reinterpret_cast<WPARAM>(&selection->first),
                                    reinterpret_cast<LPARAM>(&selection->second));
            }
            // Null keeps the default text, while an empty string clears the field and types
            // nothing.
            if (typed) {
                // Clearing first makes the typed text the whole answer. typeText names no window,
                // so the keys go to whichever control has the focus.
                SetDlgItemTextA(e.window, ktInputDialog::kEditId, "");
                driver::typeText(typed);
            }
            HWND b = GetDlgItem(e.window, button);
            RECT r;
            GetClientRect(b, &r);
            driver::clickClient(b, r.right / 2, r.bottom / 2);
            return 0;
        });
    }
};

TEST_F(InputDialogTest, OkGivesTheTypedTextWithPromptAndCaption) {
    ktInputDialog ask(172, top.get(), "Please name this view:", 1004, 1003, nullptr, "Views");
    std::string prompt, caption;
    answer("Front", IDOK, &prompt, &caption);
    char out[64] = "unchanged";
    EXPECT_EQ(ask.runText(out, sizeof out), 0);
    EXPECT_STREQ(out, "Front");
    EXPECT_EQ(prompt, "Please name this view:");
    EXPECT_EQ(caption, "Views");
}

TEST_F(InputDialogTest, CancelLeavesTheBufferAndOkWithAnEmptyFieldGivesEmptyText) {
    ktInputDialog ask(172, top.get(), "Please name this view:", 1004, 1003, nullptr, "");
    char out[64] = "unchanged";
    answer("typed", IDCANCEL);
    EXPECT_EQ(ask.runText(out, sizeof out), -1);
    EXPECT_STREQ(out, "unchanged");
    // OK on an empty field still counts as an answer: it returns 0 and overwrites the buffer,
    // where cancel returns -1 and leaves it alone.
    answer("", IDOK);
    EXPECT_EQ(ask.runText(out, sizeof out), 0);
    EXPECT_STREQ(out, "");
    // No step left over means that both dialogs were really shown. The same object can be run more
    // than once.
    EXPECT_EQ(driver::scriptStepsLeft(), 0);
}

TEST_F(InputDialogTest, TheDefaultValueIsShownSelectedAndReadBackAsANumber) {
    ktInputDialog ask(172, top.get(), "Set value:", 1004, 1003, "42", "");
    std::pair<DWORD, DWORD> selection{99, 99};
    answer(nullptr, IDOK, nullptr, nullptr, &selection);
    int32_t value = -1;
    EXPECT_EQ(ask.runInt(&value), 0);
    EXPECT_EQ(value, 42);
    // The range 0 to 2 covers both characters of 42, so typing would replace the default.
    EXPECT_EQ(selection, (std::pair<DWORD, DWORD>{0, 2}));

    // Text without a number still returns 0, so the caller cannot tell it from a valid answer by
    // the result alone.
    answer("abc", IDOK);
    EXPECT_EQ(ask.runInt(&value), 0);
    EXPECT_EQ(value, 42); // no number: unchanged
    answer("17x", IDOK);
    EXPECT_EQ(ask.runInt(&value), 0);
    EXPECT_EQ(value, 17);
    answer("5", IDCANCEL);
    EXPECT_EQ(ask.runInt(&value), -1);
    EXPECT_EQ(value, 17);
}

TEST_F(InputDialogTest, TheAnswerIsCutToTheCallersBufferAnd255Characters) {
    ktInputDialog ask(172, nullptr, "p", 1004, 1003, nullptr, nullptr);
    answer("abcdef", IDOK);
    char small[4] = "zzz";
    // A buffer of 4 holds three characters and the terminator, so abcdef becomes abc.
    EXPECT_EQ(ask.runText(small, sizeof small), 0);
    EXPECT_STREQ(small, "abc");

    std::string longText(300, 'q');
    answer(longText.c_str(), IDOK);
    // This buffer has room for all 300 characters, so the cut at 255 comes from the dialog and not
    // from the caller's size.
    char big[512];
    EXPECT_EQ(ask.runText(big, sizeof big), 0);
    EXPECT_EQ(std::string(big), longText.substr(0, 255));
}

TEST_F(InputDialogTest, NoTemplateOrAMissingOneShowsNothing) {
    char out[8] = "keep";
    ktInputDialog none(0, top.get(), "p", 1004, 1003, nullptr, nullptr);
    // Template 0 and an id without a template give the same -1 as cancel, and the buffer keeps its
    // text.
    EXPECT_EQ(none.runText(out, sizeof out), -1);
    ktInputDialog missing(4321, top.get(), "p", 1004, 1003, nullptr, nullptr);
    EXPECT_EQ(missing.runText(out, sizeof out), -1);
    EXPECT_STREQ(out, "keep");
}

} // namespace
} // namespace qx
