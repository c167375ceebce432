// The colour chooser: the script's colour, clicks on swatches, the red, green and blue fields, the custom colours,
// opening it full, Cancel, and how it looks.
#include "DesktopFixture.h"
#include "tests/support/EachCase.h"

#include <cstdlib>
#include <string>

namespace win32::testing {
namespace {

// Holds a request that starts from red with the number fields open. cc points at custom, so
// colours the chooser stores there show up in the array directly.
class ColorChooserTest : public DesktopTest {
protected:
    void SetUp() override {
        DesktopTest::SetUp();
        // Red rises by 16 from swatch to swatch, so a colour tells which one was picked: swatch 2
        // is RGB(32, 40, 200).
        for (int i = 0; i < kCustomColorCount; ++i) custom[i] = RGB(static_cast<BYTE>(i * 16), 40, 200);
        cc = {sizeof cc, nullptr, nullptr, RGB(255, 0, 0), custom, CC_RGBINIT | CC_FULLOPEN | CC_ANYCOLOR,
              0,         nullptr, nullptr};
    }
    COLORREF custom[kCustomColorCount];
    CHOOSECOLORA cc;
};

TEST_F(ColorChooserTest, TheScriptPicksAnyColour) {
    driver::expectModal(driver::ModalKind::ColorChooser, [](const driver::ModalEntry& e) -> LONG_PTR {
        auto* data = static_cast<CHOOSECOLORA*>(e.data);
        EXPECT_EQ(e.name, "Color");
        EXPECT_EQ(data->rgbResult, RGB(255, 0, 0)); // CC_RGBINIT: the caller's colour is shown first
        data->rgbResult = RGB(171, 0, 255);
        // IDOK settles the dialog at once with the colour set above. Tests that return
        // kRunColorLoop have queued input for the dialog to work through instead.
        return IDOK;
    });
    EXPECT_TRUE(ChooseColorA(&cc));
    EXPECT_EQ(cc.rgbResult, RGB(171, 0, 255));
    EXPECT_EQ(liveWindowCount(), 0);
}

TEST_F(ColorChooserTest, CancelLeavesTheColourAsItWas) {
    driver::expectModal(driver::ModalKind::ColorChooser, [](const driver::ModalEntry& e) -> LONG_PTR {
        // The colour is changed before Escape, so the test fails if a cancelled choice still
        // reaches the caller's cc.
        static_cast<CHOOSECOLORA*>(e.data)->rgbResult = RGB(1, 2, 3);
        driver::keyPress(VK_ESCAPE);
        return kRunColorLoop;
    });
    EXPECT_FALSE(ChooseColorA(&cc));
    EXPECT_EQ(cc.rgbResult, RGB(255, 0, 0));
}

TEST_F(ColorChooserTest, AClickOnACustomSwatchChoosesIt) {
    driver::expectModal(driver::ModalKind::ColorChooser, [](const driver::ModalEntry& e) -> LONG_PTR {
        // The third custom swatch: the custom rows start below six rows of basic colours.
        driver::clickClient(e.window, 8 + 2 * 23 + 9, 22 + 6 * 23 + 4 + 16 + 9);
        driver::advanceTime(1000);
        driver::keyPress(VK_RETURN);
        return kRunColorLoop;
    });
    EXPECT_TRUE(ChooseColorA(&cc));
    // The click falls at x = 8 + 46 + 9 = 63 and y = 22 + 138 + 4 + 16 + 9 = 189, inside swatch 2,
    // whose red is 2 * 16 = 32.
    EXPECT_EQ(cc.rgbResult, RGB(32, 40, 200));
}

// Points of the chooser's client area.
constexpr int kRed = 706;
constexpr int kGreen = 707;
constexpr int kAdd = 712;
constexpr int kDefine = 719;
// Swatches lie 8 to a row and 23 pixels apart, and the added 9 puts the point inside one. Swatch 4
// gives (109, 189); swatch 8 starts the next row at (17, 212).
POINT customSwatch(int i) {
    return {8 + (i % 8) * 23 + 9, 22 + 6 * 23 + 4 + 16 + (i / 8) * 23 + 9};
}
// GetWindowRect answers in screen coordinates while clickClient takes the dialog's client ones,
// hence the conversion.
POINT centreOf(HWND dialog, int id) {
    RECT r{};
    GetWindowRect(GetDlgItem(dialog, id), &r);
    POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ScreenToClient(dialog, &p);
    return p;
}

TEST_F(ColorChooserTest, TheRedGreenAndBlueFieldsTakeTypedValues) {
    // Opened full, the red field has the focus with its text selected; Tab goes on to green and blue.
    struct Case {
        const char* typed;
        COLORREF want;
        const char* redShown;
    };
    // Typing replaces the selected text, and a field that gets no digits keeps its part of the
    // starting colour 255, 0, 0.
    const Case cases[] = {
        {"12\t34\t56", RGB(12, 34, 56), "12"},
        {"0\t0\t0", RGB(0, 0, 0), "0"},
        {"300", RGB(255, 0, 0), "255"},      // over the top: written back as 255
        {"\t\t128", RGB(255, 0, 128), "255"}, // only blue changes
        {"x7", RGB(7, 0, 0), "7"},            // a letter is refused, the digit is typed
    };
    qx::test::eachCase(cases, [&](const Case& c) {
        cc.rgbResult = RGB(255, 0, 0);
        std::string red;
        driver::expectModal(driver::ModalKind::ColorChooser, [&](const driver::ModalEntry&) -> LONG_PTR {
            typeAcrossFields(c.typed);
            // Queued behind the idle steps of typeAcrossFields, so it reads the field after the
            // last piece is typed and before Return closes the dialog.
            driver::whenIdle([&] {
                // This step runs after the handler has returned, when its entry can no longer be
                // relied on, so the dialog is found as the active window.
                HWND dialog = GetActiveWindow();
                char text[8] = {};
                GetDlgItemTextA(dialog, kRed, text, sizeof text);
                red = text;
                driver::keyPress(VK_RETURN);
            });
            return kRunColorLoop;
        });
        EXPECT_TRUE(ChooseColorA(&cc));
        EXPECT_EQ(cc.rgbResult, c.want);
        EXPECT_EQ(red, c.redShown);
        // A step left over would mean the dialog closed before all the input was used.
        EXPECT_EQ(driver::scriptStepsLeft(), 0);
    });
}

TEST_F(ColorChooserTest, AddToCustomColorsFillsTheSwatchLastClickedThenTheNext) {
    const COLORREF seventh = custom[6];
    driver::expectModal(driver::ModalKind::ColorChooser, [&](const driver::ModalEntry& e) -> LONG_PTR {
        // This click makes swatch 4 the one that the first press of the Add button fills.
        POINT p = customSwatch(4);
        driver::clickClient(e.window, p.x, p.y);
        driver::advanceTime(1000);
        p = centreOf(e.window, kRed);
        driver::clickClient(e.window, p.x, p.y);
        // The field was reached by a click, not by Tab, so Ctrl+A selects the old 255 for the
        // typing to replace.
        driver::keyDown(VK_CONTROL);
        driver::keyPress('A');
        driver::keyUp(VK_CONTROL);
        typeAcrossFields("9\t8\t7");
        // The dialog handle is copied into the step, which runs after the handler's entry is out
        // of reach.
        driver::whenIdle([dialog = e.window] {
            POINT add = centreOf(dialog, kAdd);
            driver::clickClient(dialog, add.x, add.y);
            // A second passes between the presses, so that they count as two clicks and not as one
            // double click.
            driver::advanceTime(1000);
            driver::clickClient(dialog, add.x, add.y);
            driver::advanceTime(1000);
            driver::keyPress(VK_ESCAPE);
        });
        return kRunColorLoop;
    });
    // The custom colours are the caller's and stay changed, whatever the chooser answers.
    EXPECT_FALSE(ChooseColorA(&cc));
    EXPECT_EQ(cc.rgbResult, RGB(255, 0, 0));
    EXPECT_EQ(custom[4], RGB(9, 8, 7));
    EXPECT_EQ(custom[5], RGB(9, 8, 7));
    // Two presses fill swatches 4 and 5 and must go no further.
    EXPECT_EQ(custom[6], seventh);
}

TEST_F(ColorChooserTest, DefineCustomColorsOpensTheFieldsUnlessPrevented) {
    struct Case {
        DWORD flags;
        bool opens;
    };
    // Neither case has CC_FULLOPEN, so the chooser opens narrow with its fields hidden.
    const Case cases[] = {{CC_RGBINIT, true}, {CC_RGBINIT | CC_PREVENTFULLOPEN, false}};
    qx::test::eachCase(cases, [&](const Case& c) {
        cc.Flags = c.flags;
        cc.rgbResult = RGB(255, 0, 0);
        int narrow = 0, wide = 0;
        // Starts as true so that the check below fails if the handler never runs.
        bool fieldShown = true;
        driver::expectModal(driver::ModalKind::ColorChooser, [&](const driver::ModalEntry& e) -> LONG_PTR {
            RECT r{};
            GetWindowRect(e.window, &r);
            narrow = r.right - r.left;
            fieldShown = IsWindowVisible(GetDlgItem(e.window, kGreen)) != FALSE;
            POINT p = centreOf(e.window, kDefine);
            driver::clickClient(e.window, p.x, p.y);
            // The width is measured again only once the queued click has been handled.
            driver::whenIdle([&, dialog = e.window] {
                RECT after{};
                GetWindowRect(dialog, &after);
                wide = after.right - after.left;
                // The red field has the focus when it opens; typing there changes the colour.
                typeAcrossFields("\t\t200\r");
            });
            return kRunColorLoop;
        });
        EXPECT_TRUE(ChooseColorA(&cc));
        EXPECT_FALSE(fieldShown);
        if (c.opens) {
            EXPECT_GT(wide, narrow);
            EXPECT_EQ(cc.rgbResult, RGB(255, 0, 200));
        } else {
            EXPECT_EQ(wide, narrow);
            // With the fields still hidden the typed 200 changes nothing, and Return accepts the
            // starting red.
            EXPECT_EQ(cc.rgbResult, RGB(255, 0, 0));
        }
    });
}

// No modal is expected here: the call must fail without opening a dialog, whether the colour array
// or the whole request is missing.
TEST_F(ColorChooserTest, WithoutCustomColoursThereIsNoChooser) {
    cc.lpCustColors = nullptr;
    EXPECT_FALSE(ChooseColorA(&cc));
    EXPECT_FALSE(ChooseColorA(nullptr));
}

TEST_F(ColorChooserTest, DrawnAsLookedAt) {
    Image shot;
    std::string values;
    driver::expectModal(driver::ModalKind::ColorChooser, [&](const driver::ModalEntry& e) -> LONG_PTR {
        // The picture and the field's text are taken inside the handler, while the window still
        // exists; IDCANCEL then ends the dialog without any input.
        shot = snapshot(e.window);
        char text[32];
        GetDlgItemTextA(e.window, kRed, text, sizeof text);
        values = text;
        return IDCANCEL;
    });
    EXPECT_FALSE(ChooseColorA(&cc));
    EXPECT_EQ(values, "255");
    // With the variable set the shot is also written to that directory, but the comparison below
    // still uses the picture in the test data.
    if (const char* dir = std::getenv("QX_WRITE_GOLDENS")) {
        EXPECT_TRUE(writePng(std::string(dir) + "/color-chooser.png", shot));
    }
    Image golden;
    std::string error;
    ASSERT_TRUE(readPng(std::string(QX_TEST_DATA) + "/win32/color-chooser.png", golden, error)) << error;
    ImageDifference d = compareImages(shot, golden);
    EXPECT_TRUE(d.sameSize);
    // Both limits must hold: no channel off by more than 48, and at most one pixel in a hundred
    // differing. A 400 by 300 shot would allow 1200 such pixels.
    EXPECT_LE(d.largestChannelDifference, 48);
    EXPECT_LE(d.differingPixels, shot.width * shot.height / 100);
}

} // namespace
} // namespace win32::testing
