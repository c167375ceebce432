// The lens dialog accepts 2 to 10000 mm and stays open otherwise; Cancel ends it unaccepted. The help window closes
// on a click inside it and on nothing else.
#include "setup/dialogs/QuendHelpDialog.h"
#include "setup/dialogs/QuendLensDialog.h"

#include "kt/controls/ktButton.h"
#include "kt/controls/ktEditField.h"
#include "kt/window/ModalLoop.h"
#include "platform/win32/Desktop.h"
#include "platform/win32/InputDriver.h"
#include "platform/win32/Snapshot.h"
#include "platform/win32/Win32.h"
#include "tests/support/EachCase.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace qx {
namespace {

namespace driver = win32::driver;

// The desktop reset before and after each test also keeps windows and focus of one dialog from
// reaching the next test.
class Dialogs : public ::testing::Test {
protected:
    void SetUp() override { win32::resetDesktop(); }
    void TearDown() override { win32::resetDesktop(); }
};

// Types text into the lens dialog's field and presses a button, in the modal loop's first idle moment.
void typeAndPress(QuendLensDialog& dialog, const char* text, ktButton* button) {
    // The step only runs later, inside runModal, so the dialog captured by reference and the text
    // and button pointers must still be valid then.
    driver::whenIdle([&dialog, text, button] {
        dialog.lengthField()->setText(text);
        driver::clickClient(button->handle(), 5, 5);
    });
}

TEST_F(Dialogs, LensDialogAcceptsTwoToTenThousand) {
    const struct {
        const char* typed;
        bool accepted;
    } cases[] = {{"1", false}, {"2", true}, {"50", true}, {"10000", true}, {"10001", false}, {"0", false}};
    test::eachCase(cases, [&](const auto& c) {
        // The record starts as accepted on purpose: the check after construction then proves that
        // the dialog clears the flag itself, before any button is pressed.
        LensResult result{35, true};
        QuendLensDialog dialog(ktRect(0, 0, 190, 115), "", &result);
        EXPECT_FALSE(result.accepted);
        typeAndPress(dialog, c.typed, dialog.okButton());
        // A refused length leaves the dialog open: Cancel then ends it.
        if (!c.accepted) typeAndPress(dialog, "", dialog.cancelButton());
        runModal(dialog.handle());
        EXPECT_EQ(result.accepted, c.accepted);
        // The length is stored even when it is refused. For "10001" OK writes 10001 and leaves
        // accepted false, and Cancel then keeps that number.
        EXPECT_EQ(result.value, std::atoi(c.typed));
        // No steps left means the dialog ended exactly where expected: after one step for an
        // accepted length, after two for a refused one.
        EXPECT_EQ(driver::scriptStepsLeft(), 0);
    });
}

TEST_F(Dialogs, LensDialogShowsTheLengthAndCancelsUnaccepted) {
    LensResult result{85, false};
    QuendLensDialog dialog(ktRect(0, 0, 190, 115), "", &result);
    char shown[32] = {};
    // Read from the window itself, so the check covers the text the field really shows for the 85
    // in the record.
    win32::GetWindowTextA(dialog.lengthField()->handle(), shown, sizeof shown);
    EXPECT_STREQ(shown, "85");
    char type[64];
    dialog.typeName(type);
    EXPECT_STREQ(type, "QuendLensDialog");
    driver::whenIdle([&] { driver::clickClient(dialog.cancelButton()->handle(), 5, 5); });
    runModal(dialog.handle());
    EXPECT_FALSE(result.accepted);
    // The field was not edited, so this shows only that Cancel leaves the record's length as it
    // was.
    EXPECT_EQ(result.value, 85);
}

TEST_F(Dialogs, LensDialogAnswersReturnAndEnterAsOkAndEscapeAsCancel) {
    struct Case {
        const char* name;
        bool clickWindowFirst; // the key pressed with the focus in the window, not in the field
        int key;
        bool keypad;
        const char* typed;
        bool accepted;
        int32_t value;
    };
    // The keypad flag is what separates Enter from Return here, as both carry the key code
    // VK_RETURN. Every accepted row types a number other than the initial 85, so a key that closed
    // the dialog without reading the field would show.
    const Case cases[] = {
        {"Return in the field", false, win32::VK_RETURN, false, "135", true, 135},
        {"keypad Enter in the field", false, win32::VK_RETURN, true, "200", true, 200},
        {"Escape in the field", false, win32::VK_ESCAPE, false, "135", false, 85},
        {"Return in the window", true, win32::VK_RETURN, false, "28", true, 28},
        {"Escape in the window", true, win32::VK_ESCAPE, false, "28", false, 85},
    };
    test::eachCase(cases, [&](const Case& c) {
        SCOPED_TRACE(c.name);
        LensResult result{85, false};
        QuendLensDialog dialog(ktRect(0, 0, 190, 115), "Lens", &result);
        driver::whenIdle([&] {
            win32::SetFocus(dialog.lengthField()->handle());
            // Selects the whole field, so the typed digits replace the 85 instead of being added
            // to it.
            win32::SendMessageA(dialog.lengthField()->handle(), win32::EM_SETSEL, 0, -1);
            driver::typeText(c.typed);
            // The focus moves only after the typing, so the field already holds the new length
            // when the key reaches the window.
            if (c.clickWindowFirst) win32::SetFocus(dialog.handle());
            driver::keyPress(c.key, c.keypad);
        });
        runModal(dialog.handle());
        EXPECT_EQ(result.accepted, c.accepted);
        // The value is compared for accepted rows only; for Escape the accepted flag decides.
        if (c.accepted) {
            EXPECT_EQ(result.value, c.value);
        }
        char title[32] = {};
        win32::GetWindowTextA(dialog.handle(), title, sizeof title);
        EXPECT_STREQ(title, "Lens");
    });
}

// With no record to fill, OK must leave the dialog open. The second step can then press Cancel,
// and the empty script at the end shows that both steps ran.
TEST_F(Dialogs, LensDialogWithoutRecordIgnoresOk) {
    QuendLensDialog dialog(ktRect(0, 0, 190, 115), "", nullptr);
    driver::whenIdle([&] { driver::clickClient(dialog.okButton()->handle(), 5, 5); });
    driver::whenIdle([&] { driver::clickClient(dialog.cancelButton()->handle(), 5, 5); });
    runModal(dialog.handle());
    EXPECT_EQ(driver::scriptStepsLeft(), 0);
}

TEST_F(Dialogs, HelpWindowClosesOnAClickOnly) {
    QuendHelpDialog help(ktRect(0, 0, 633, 376), "Quendrix Help", QuendHelpDialog::kSetupHelpPicture);
    ASSERT_NE(help.background(), nullptr);
    bool keysDone = false;
    // The keys and the click are separate steps. Had a key closed the window, the loop would have
    // ended before the second step and keysDone would still be false.
    driver::whenIdle([&] {
        win32::SetFocus(help.handle());
        driver::keyPress(0x0D); // Enter
        driver::keyPress(0x1B); // Escape
        driver::keyPress('A');
    });
    driver::whenIdle([&] {
        keysDone = true;
        driver::clickClient(help.handle(), 300, 200);
    });
    runModal(help.handle());
    EXPECT_TRUE(keysDone);
    EXPECT_EQ(driver::scriptStepsLeft(), 0);
    char type[64];
    help.typeName(type);
    EXPECT_STREQ(type, "QuendHelpDialog");
}

TEST_F(Dialogs, LensDialogLooksLikeTheCheckedInPicture) {
    LensResult result{135, false};
    QuendLensDialog dialog(ktRect(0, 0, 190, 115), "", &result);
    // Handles the waiting messages first, so that the dialog has had its chance to paint before
    // the picture is taken.
    driver::pumpMessages();
    win32::Image shot = win32::snapshot(dialog.handle());
    // With the variable set, the new picture is written to that folder, and the comparison with
    // the checked-in one still runs afterwards.
    if (const char* dir = std::getenv("QX_WRITE_GOLDENS")) {
        EXPECT_TRUE(win32::writePng(std::string(dir) + "/lens-dialog.png", shot));
    }
    win32::Image golden;
    std::string error;
    ASSERT_TRUE(win32::readPng(std::string(QX_TEST_DATA) + "/setup/lens-dialog.png", golden, error)) << error;
    win32::ImageDifference d = win32::compareImages(shot, golden);
    EXPECT_TRUE(d.sameSize);
    // Small drawing differences are allowed: up to 48 in a channel, and up to one pixel in a
    // hundred, rounded down. A picture of 190 by 115 has 21850 pixels, so 218 of them may differ.
    EXPECT_LE(d.largestChannelDifference, 48);
    EXPECT_LE(d.differingPixels, shot.width * shot.height / 100);
}

} // namespace
} // namespace qx

namespace qx {
namespace {

TEST_F(Dialogs, HelpWindowLooksLikeTheCheckedInPicture) {
    QuendHelpDialog help(ktRect(0, 0, 633, 376), "Quendrix Help", QuendHelpDialog::kSetupHelpPicture);
    win32::driver::pumpMessages();
    win32::Image shot = win32::snapshot(help.handle());
    if (const char* dir = std::getenv("QX_WRITE_GOLDENS")) {
        EXPECT_TRUE(win32::writePng(std::string(dir) + "/help-window.png", shot));
    }
    win32::Image golden;
    std::string error;
    // Stops the test here when the picture cannot be read, as the comparison below would otherwise
    // run against an empty image.
    ASSERT_TRUE(win32::readPng(std::string(QX_TEST_DATA) + "/setup/help-window.png", golden, error)) << error;
    win32::ImageDifference d = win32::compareImages(shot, golden);
    EXPECT_TRUE(d.sameSize);
    EXPECT_LE(d.largestChannelDifference, 48);
    // For a picture of 633 by 376, 238008 pixels, this allows 2380 to differ.
    EXPECT_LE(d.differingPixels, shot.width * shot.height / 100);
}

} // namespace
} // namespace qx
