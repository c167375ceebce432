// Colours, drawing devices and items: what reaches the pixels.
#include "../window/Recorder.h"
#include "kt/draw/ktColor.h"
#include "kt/draw/ktDevice.h"
#include "kt/draw/ktDrawingItem.h"
#include "platform/win32/Win32.h"
#include "scene/ports/ktPicture.h"

#include <gtest/gtest.h>

namespace qx {
namespace {

using namespace win32;
using testing::Recorder;

uint32_t rgbAt(const ktPicture& p, int x, int y) {
    const uint8_t* px = p.pixel(x, y);
    return (uint32_t{px[2]} << 16) | (uint32_t{px[1]} << 8) | px[0];
}

TEST(ColorTest, ChannelsAndTheirScreenColour) {
    struct Case {
        ktColor color;
        uint16_t r, g, b;
        COLORREF screen;
    };
    const Case cases[] = {
        {ktColor(255, 0, 0), 255, 0, 0, RGB(0, 0, 0)}, // 8-bit values on the 16-bit scale are nearly black
        {ktColor(0xFFFF, 0, 0), 0xFFFF, 0, 0, RGB(255, 0, 0)},
        {ktColor(0x12FF, 0x3400, 0x56AB), 0x12FF, 0x3400, 0x56AB, RGB(0x12, 0x34, 0x56)},
        {ktColor(0x1ABCD, -1, 0), 0xABCD, 0xFFFF, 0, RGB(0xAB, 0xFF, 0)}, // the low 16 bits of each argument
        {ktColor(1), 0xE900, 0xE700, 0xE300, RGB(233, 231, 227)},
        {ktColor(8), 0xEEEE, 0xEEEE, 0xEEEE, RGB(238, 238, 238)},
        {ktColor(14), 0xFC00, 0, 0, RGB(252, 0, 0)},
        {ktColor(17), 0x6D00, 0x6D00, 0x6D00, RGB(109, 109, 109)},
        {ktColor(18), 0, 0, 0, RGB(0, 0, 0)},
        {ktColor(-1), 0, 0, 0, RGB(0, 0, 0)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.color.r(), c.r);
        EXPECT_EQ(c.color.g(), c.g);
        EXPECT_EQ(c.color.b(), c.b);
        EXPECT_EQ(c.color.colorRef(), c.screen);
    }
    ktColor kept(0x1000, 0x2000, 0x3000);
    kept.set(99); // an unknown index changes nothing
    EXPECT_EQ(kept.colorRef(), RGB(0x10, 0x20, 0x30));
}

TEST(ColorTest, TheEighteenStandardColours) {
    const uint16_t table[18][3] = {{0xE500, 0xE500, 0xE500},
                                   {0xE900, 0xE700, 0xE300},
                                   {0xFFFF, 0xFFFF, 0xFFFF},
                                   {0x8000, 0x8000, 0x8000},
                                   {0x8000, 0x8000, 0x8000},
                                   {0xA000, 0xA000, 0xA000},
                                   {0, 0, 0},
                                   {0x8000, 0x8000, 0x8000},
                                   {0xEEEE, 0xEEEE, 0xEEEE},
                                   {0xFFFF, 0xFFFF, 0xFFFF},
                                   {0, 0, 0},
                                   {0x8D00, 0x8D00, 0xA900},
                                   {0xC700, 0xC700, 0xC700},
                                   {0xD600, 0xD600, 0xFE00},
                                   {0xFC00, 0, 0},
                                   {0, 0, 0xFC00},
                                   {0, 0xFC00, 0},
                                   {0x6D00, 0x6D00, 0x6D00}};
    for (int32_t i = 0; i < 18; ++i) {
        const ktColor c(i);
        EXPECT_EQ(c.r(), table[i][0]) << i;
        EXPECT_EQ(c.g(), table[i][1]) << i;
        EXPECT_EQ(c.b(), table[i][2]) << i;
    }
}

class DeviceTest : public ::testing::Test {
protected:
    void SetUp() override { resetDesktop(); }
    void TearDown() override { resetDesktop(); }
};

TEST_F(DeviceTest, FrameRectTouchesTheInnerEdgeOnlyInAPicture) {
    ktPicture picture(12, 12, 24);
    {
        ktDevice device(picture);
        ktBrush white(ktColor(2));
        device.fillRect(ktRect(0, 0, 12, 12), white);
        device.frameRect(ktRect(0, 0, 10, 10)); // the initial pen is black, one pixel
    }
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 12; ++x) {
            bool onFrame = x < 10 && y < 10 && (x == 0 || y == 0 || x == 9 || y == 9);
            EXPECT_EQ(rgbAt(picture, x, y), onFrame ? 0u : 0xFFFFFFu) << x << "," << y;
        }
    }
}

TEST_F(DeviceTest, PensAndTextTakeTheirColoursAndMeasureWithoutTabStops) {
    ktPicture picture(40, 20, 32);
    {
        ktDevice device(picture);
        ktColor green(0, 0xFC00, 0);
        ktPen pen(1, &green);
        pen.selectInto(&device);
        device.moveTo(0, 5);
        device.lineTo(10, 5); // the end point stays unpainted
        pen.deselect();
        device.lineTo(20, 5); // the initial black pen again
        EXPECT_EQ(device.textWidth(""), 0);
        EXPECT_GT(device.textWidth("a\tb"), device.textWidth("ab"));
        // No stops of the caller's: the tab goes to the system's default stop, and only the width is answered.
        EXPECT_EQ(device.textWidth("a\tb"),
                  static_cast<int32_t>(GetTabbedTextExtentA(device.hdc(), "a\tb", 3, 0, nullptr) & 0xFFFF));
    }
    EXPECT_EQ(rgbAt(picture, 0, 5), 0x00FC00u);
    EXPECT_EQ(rgbAt(picture, 9, 5), 0x00FC00u);
    EXPECT_EQ(rgbAt(picture, 10, 5), 0u);
    EXPECT_EQ(rgbAt(picture, 19, 5), 0u);
    EXPECT_EQ(rgbAt(picture, 25, 5), 0u); // the picture's own black beyond the line
}

TEST_F(DeviceTest, RegionsFillByTheirPolygon) {
    ktPicture picture(10, 10, 24);
    {
        ktDevice device(picture);
        const ktPoint square[] = {{2, 2}, {6, 2}, {6, 6}, {2, 6}};
        ktRegion region(square, 4);
        device.fillRegion(region, ktBrush(ktColor(2)));
    }
    EXPECT_EQ(rgbAt(picture, 2, 2), 0xFFFFFFu);
    EXPECT_EQ(rgbAt(picture, 5, 5), 0xFFFFFFu);
    EXPECT_EQ(rgbAt(picture, 6, 6), 0u);
    EXPECT_EQ(rgbAt(picture, 1, 1), 0u);
}

// A windowless child at (20, 10)-(60, 40) of a windowless root on a native host, painting into a shared context.
class WindowlessDeviceTest : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        host = std::make_unique<Recorder>("host", ktRect(0, 0, 200, 120), nullptr);
        driver::pumpMessages();
        root = std::make_unique<Recorder>("root", ktRect(0, 0, 150, 100), nullptr, true);
        child = std::make_unique<Recorder>("child", ktRect(20, 10, 60, 40), root.get(), true);
        root->attach(host->handle(), 0, 0);
        dc = GetDC(host->handle());
        root->setPaintDC(dc);
    }
    void TearDown() override {
        root->setPaintDC(nullptr);
        ReleaseDC(host->handle(), dc);
        child.reset();
        root.reset();
        host.reset();
        DeviceTest::TearDown();
    }
    // Paints the child with red beyond its own rectangle, then the whole root with blue.
    void paintChildThenRoot() {
        {
            ktPaintDevice device(child.get());
            device.fillRect(ktRect(-20, -10, 130, 90), ktBrush(ktColor(0xFFFF, 0, 0)));
        }
        ktDevice all(root.get(), true);
        all.fillRect(ktRect(0, 0, 150, 100), ktBrush(ktColor(0, 0, 0xFFFF)));
    }
    uint32_t shownAt(int x, int y) {
        Image shot = snapshot(host->handle());
        RECT client{}, window{};
        GetClientRect(host->handle(), &client);
        POINT origin{0, 0};
        ClientToScreen(host->handle(), &origin);
        GetWindowRect(host->handle(), &window);
        return shot.at(origin.x - window.left + x, origin.y - window.top + y);
    }
    std::unique_ptr<Recorder> host, root, child;
    HDC dc = nullptr;
};

TEST_F(WindowlessDeviceTest, WithoutAClipRegionTheWindowPaintsUnclippedAndProtectsNothing) {
    paintChildThenRoot();
    EXPECT_EQ(shownAt(25, 15), 0x0000FFu); // covered by the later fill
    EXPECT_EQ(shownAt(5, 5), 0x0000FFu);
    EXPECT_EQ(GetWindowOrgEx(dc, nullptr), TRUE);
    POINT org{};
    GetWindowOrgEx(dc, &org);
    EXPECT_EQ(org.x, 0);
    EXPECT_EQ(org.y, 0);
}

TEST_F(WindowlessDeviceTest, WithAClipRegionTheWindowKeepsToItsRectangleAndIsProtected) {
    HRGN clip = CreateRectRgn(0, 0, 200, 120);
    SelectClipRgn(dc, clip);
    DeleteObject(clip);
    {
        ktPaintDevice device(child.get());
        EXPECT_TRUE(device.clipsToWindow());
        device.fillRect(ktRect(-20, -10, 130, 90), ktBrush(ktColor(0xFFFF, 0, 0)));
    }
    EXPECT_EQ(shownAt(20, 10), 0xFF0000u);
    EXPECT_EQ(shownAt(59, 39), 0xFF0000u);
    EXPECT_NE(shownAt(60, 40), 0xFF0000u); // outside the child: clipped
    EXPECT_NE(shownAt(19, 10), 0xFF0000u);
    ktDevice all(root.get(), true);
    all.fillRect(ktRect(0, 0, 150, 100), ktBrush(ktColor(0, 0, 0xFFFF)));
    EXPECT_EQ(shownAt(30, 20), 0xFF0000u); // the child's pixels were taken out of the region
    EXPECT_EQ(shownAt(5, 5), 0x0000FFu);
}

TEST_F(WindowlessDeviceTest, AnOffscreenBufferCopiesItsRowsOntoTheWindow) {
    Recorder wide("wide", ktRect(0, 50, 100, 90), root.get(), true); // client area 100 x 40
    ktDevice screen(&wide, true);
    screen.fillRect(ktRect(0, 0, 100, 50), ktBrush(ktColor(2)));
    ktOffscreenDevice buffer(&wide);
    EXPECT_EQ(buffer.width(), 100);
    EXPECT_EQ(buffer.height(), 40);
    buffer.fillRect(ktRect(0, 0, 100, 40), ktBrush(ktColor(0xFFFF, 0, 0)));
    buffer.fillRect(ktRect(0, 0, 10, 10), ktBrush(ktColor(0, 0xFFFF, 0)));
    buffer.CopyTo(&screen);
    EXPECT_EQ(shownAt(5, 50), 0x00FF00u); // the buffer's top row at the window's top
    EXPECT_EQ(shownAt(50, 50), 0xFF0000u);
    EXPECT_EQ(shownAt(99, 89), 0xFF0000u); // its 40th row
    EXPECT_EQ(shownAt(50, 90), 0xFFFFFFu); // nothing below it
    // A part of the buffer: its source rows count from the bottom, as the system reads a bottom-up image, so the
    // source (0, 30)-(10, 40) is the buffer's top ten rows.
    buffer.CopyRect(&screen, ktRect(0, 30, 10, 40), ktRect(60, 20, 70, 30));
    EXPECT_EQ(shownAt(60, 70), 0x00FF00u);
    EXPECT_EQ(shownAt(69, 79), 0x00FF00u);
    EXPECT_EQ(shownAt(70, 79), 0xFF0000u);
    ktOffscreenDevice empty(nullptr);
    EXPECT_EQ(empty.hdc(), nullptr);
    empty.CopyTo(&screen); // a buffer without pixels copies nothing
    EXPECT_EQ(shownAt(50, 50), 0xFF0000u);
}

} // namespace
} // namespace qx
