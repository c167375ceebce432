// The colour chooser: the script's colour, clicks on swatches, Cancel, and how it looks.
#include "DesktopFixture.h"

#include <cstdlib>
#include <string>

namespace win32::testing {
namespace {

class ColorChooserTest : public DesktopTest {
protected:
    void SetUp() override {
        DesktopTest::SetUp();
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
        return IDOK;
    });
    EXPECT_TRUE(ChooseColorA(&cc));
    EXPECT_EQ(cc.rgbResult, RGB(171, 0, 255));
    EXPECT_EQ(liveWindowCount(), 0);
}

TEST_F(ColorChooserTest, CancelLeavesTheColourAsItWas) {
    driver::expectModal(driver::ModalKind::ColorChooser, [](const driver::ModalEntry& e) -> LONG_PTR {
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
    EXPECT_EQ(cc.rgbResult, RGB(32, 40, 200));
}

TEST_F(ColorChooserTest, WithoutCustomColoursThereIsNoChooser) {
    cc.lpCustColors = nullptr;
    EXPECT_FALSE(ChooseColorA(&cc));
    EXPECT_FALSE(ChooseColorA(nullptr));
}

TEST_F(ColorChooserTest, DrawnAsLookedAt) {
    Image shot;
    std::string values;
    driver::expectModal(driver::ModalKind::ColorChooser, [&](const driver::ModalEntry& e) -> LONG_PTR {
        shot = snapshot(e.window);
        char text[32];
        GetDlgItemTextA(e.window, 706, text, sizeof text);
        values = text;
        return IDCANCEL;
    });
    EXPECT_FALSE(ChooseColorA(&cc));
    EXPECT_EQ(values, "Red: 255");
    if (const char* dir = std::getenv("QX_WRITE_GOLDENS")) writePng(std::string(dir) + "/color-chooser.png", shot);
    Image golden;
    std::string error;
    ASSERT_TRUE(readPng(std::string(QX_TEST_DATA) + "/win32/color-chooser.png", golden, error)) << error;
    ImageDifference d = compareImages(shot, golden);
    EXPECT_TRUE(d.sameSize);
    EXPECT_LE(d.largestChannelDifference, 48);
    EXPECT_LE(d.differingPixels, shot.width * shot.height / 100);
}

} // namespace
} // namespace win32::testing
