// Native buttons with the shared font, captions in their styles and alignments, and fills.
#include "../window/Recorder.h"
#include "kt/controls/ktButton.h"
#include "platform/win32/Win32.h"
#include "scene/ports/ktPicture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace qx {
namespace {

using namespace win32;
using testing::Recorder;
using testing::seen;

// Runs buttons, captions and fills as child windows on a test desktop and checks them through
// window messages, recorded commands and snapshot pixels. A test calls start, directly or through
// the derived fixture's SetUp, before it creates any control, because start makes the desktop and
// the parent window. The desktop, the shared button font and the list of seen events outlive a
// single test, so they are reset around each one. Controls are locals of the test and are gone
// before the parent is.
class ButtonTest : public ::testing::Test {
protected:
    void start(int dpi) {
        parent.reset(); // before the reset: handles are reused after it
        DesktopConfig config;
        config.dpi = dpi;
        resetDesktop(config);
        // Forgets the font made for the previous resolution, so the next button makes one for this
        // desktop.
        ktButton::resetSharedFont();
        seen().clear();
        parent = std::make_unique<Recorder>("parent", ktRect(0, 0, 300, 200), nullptr);
    }
    void TearDown() override {
        // The parent's window has to go while the desktop it belongs to still exists.
        parent.reset();
        ktButton::resetSharedFont();
        resetDesktop();
    }
    std::unique_ptr<Recorder> parent;
};

TEST_F(ButtonTest, TheSharedFontIsEightPointsAtTheScreensResolution) {
    struct Case {
        int dpi;
        int32_t height;
    };
    // Eight points are 8 * 96 / 72 = 10.67 pixels at 96 dpi and 13.33 at 120, cut to 10 and 13.
    // The minus sign is the Win32 way to ask for a character height instead of a cell height. Both
    // buttons go out of scope before the next round replaces their parent.
    for (const Case& c : {Case{96, -10}, Case{120, -13}}) {
        start(c.dpi);
        // The first button keeps the system's font, but the shared font is made all the same.
        ktButton first(ktRect(10, 10, 80, 30), parent.get(), "First", 11, true);
        ASSERT_NE(ktButton::sharedFont(), nullptr);
        EXPECT_EQ(ktButton::sharedFontHeight(), c.height) << c.dpi;
        // The last constructor argument decides: true leaves the system's font on the button,
        // false gives it the shared one.
        EXPECT_NE(SendMessageA(first.handle(), WM_GETFONT, 0, 0), reinterpret_cast<LRESULT>(ktButton::sharedFont()));
        HFONT made = ktButton::sharedFont();
        ktButton second(ktRect(10, 40, 80, 60), parent.get(), "Second", 12, false);
        EXPECT_EQ(ktButton::sharedFont(), made); // made once
        EXPECT_EQ(SendMessageA(second.handle(), WM_GETFONT, 0, 0), reinterpret_cast<LRESULT>(made));
    }
}

TEST_F(ButtonTest, ANativeButtonClicksThroughTheSystemAndDisablesOnlyTheNativeWindow) {
    start(96);
    ktButton button(ktRect(10, 10, 80, 30), parent.get(), "Apply", 31, false);
    char name[16] = {};
    GetClassNameA(button.handle(), name, sizeof name);
    EXPECT_STREQ(name, "BUTTON");
    EXPECT_EQ(GetDlgCtrlID(button.handle()), 31);
    driver::clickClient(button.handle(), 10, 10);
    // The click only queues input; the parent sees the command once the messages are pumped.
    driver::pumpMessages();
    // Counts at the time of the call, so it starts again from zero after the list is cleared
    // below.
    auto commands = [] {
        return std::count_if(seen().begin(), seen().end(),
                             [](const auto& s) { return s.handler == "command" && s.id == 31; });
    };
    EXPECT_EQ(commands(), 1);

    button.disable();
    EXPECT_FALSE(IsWindowEnabled(button.handle()));
    // Disabling reaches only the native window; the button's own flag stays as it was.
    EXPECT_FALSE(button.isDisabled());
    seen().clear();
    // Moves the clock on so that the next click cannot pair with the first as a double click.
    driver::advanceTime(1000);
    driver::clickClient(button.handle(), 10, 10);
    driver::pumpMessages();
    EXPECT_EQ(commands(), 0);
    button.enable();
    EXPECT_TRUE(IsWindowEnabled(button.handle()));

    button.setLabel("Done");
    char text[16] = {};
    GetWindowTextA(button.handle(), text, sizeof text);
    EXPECT_STREQ(text, "Done");
    EXPECT_STREQ(button.title(), "Apply"); // the window's own title keeps the constructor's text
}

// Fixes the resolution at 96 dpi, as the pixel positions expected below depend on the font's size.
class CaptionTest : public ButtonTest {
protected:
    void SetUp() override { start(96); }
    // The columns and rows that hold text (pixels darker than the fill) in the window's snapshot.
    struct Ink {
        // The limits start inside out, so the first text pixel sets all four. Without any text,
        // right stays at -1, which the tests read as empty.
        int left = 1 << 20, right = -1, top = 1 << 20, bottom = -1;
    };
    // Every pixel that differs from the fill counts, smoothed edges included, so the caller must
    // pass the exact background colour.
    static Ink inkOf(HWND hwnd, uint32_t fill) {
        // Carries out a pending paint first; the snapshot would otherwise show the window before
        // its text is drawn.
        UpdateWindow(hwnd);
        Image shot = snapshot(hwnd);
        Ink ink;
        for (int y = 0; y < shot.height; ++y)
            for (int x = 0; x < shot.width; ++x)
                if (shot.at(x, y) != fill) {
                    ink.left = std::min(ink.left, x);
                    ink.right = std::max(ink.right, x);
                    ink.top = std::min(ink.top, y);
                    ink.bottom = std::max(ink.bottom, y);
                }
        return ink;
    }
};

TEST_F(CaptionTest, StylesAndTheirFonts) {
    struct Case {
        int32_t style;
        const char* face;
        int32_t size;
        bool bold;
    };
    // Style 5 yields no face, size 0 and no bold, whereas a later switch to style 7 keeps the font
    // already set.
    const Case cases[] = {{0, "Arial", 14, false}, {1, "System", 10, true}, {5, "", 0, false}};
    for (const Case& c : cases) {
        ktCaption caption(ktRect(0, 0, 100, 20), parent.get(), "Text", c.style, 0, nullptr, false);
        EXPECT_STREQ(caption.faceName(), c.face);
        EXPECT_EQ(caption.fontSize(), c.size);
        EXPECT_EQ(caption.isBold(), c.bold);
        char type[32];
        caption.typeName(type);
        EXPECT_STREQ(type, "ktCaption");
    }
    ktCaption caption(ktRect(0, 0, 100, 20), parent.get(), "Text", 0, 0, nullptr, false);
    caption.setFontStyle(7); // changes nothing
    EXPECT_STREQ(caption.faceName(), "Arial");
}

TEST_F(CaptionTest, AlignmentCentresLinesButNeverVertically) {
    // The same colour as RGB(233, 231, 227), written in the snapshot's order of red, green, blue.
    const uint32_t fill = 0xE9E7E3;
    ktCaption left(ktRect(0, 0, 200, 60), parent.get(), "Mid", 0, 3, nullptr, false);
    ktCaption centred(ktRect(0, 70, 200, 130), parent.get(), "Mid", 0, 1, nullptr, false);
    ktCaption vertical(ktRect(0, 140, 200, 200), parent.get(), "Mid", 0, 2, nullptr, false);
    Ink l = inkOf(left.handle(), fill), c = inkOf(centred.handle(), fill), v = inkOf(vertical.handle(), fill);
    ASSERT_GE(l.right, 0);
    EXPECT_LT(l.left, 4); // alignment 3 is drawn left-aligned
    // Twice the middle of the text is compared with the width of 200: columns 90 to 109 give 90 +
    // 109 + 1 = 200. A difference of 2 allows the text to sit one pixel off centre.
    EXPECT_LE(std::abs((c.left + c.right + 1) - 200), 2);
    // Equal widths show that the same text was moved, not drawn differently.
    EXPECT_EQ(c.right - c.left, l.right - l.left);
    EXPECT_EQ(v.left, l.left); // 2 asks for vertical centring, which word-wrapped text does not do
    EXPECT_EQ(v.top, l.top);
    EXPECT_LT(l.top, 6);
}

TEST_F(CaptionTest, OpaqueCaptionsPaintTheirColourNativeOrWindowless) {
    ktCaption plain(ktRect(0, 0, 100, 30), parent.get(), "Opaque", 0, 0, nullptr, true);
    EXPECT_EQ(plain.color().colorRef(), RGB(233, 231, 227)); // standard colour 1 without a colour of its own
    const ktColor blue(0x2000, 0x4000, 0xC000);
    ktCaption coloured(ktRect(0, 40, 100, 70), parent.get(), "Opaque", 0, 0, &blue, true);
    UpdateWindow(coloured.handle());
    Image native = snapshot(coloured.handle());
    // The last pixel of the 100 by 30 caption, clear of the text. Colour parts have 16 bits and
    // the upper eight are shown: 0x2000, 0x4000 and 0xC000 become 20, 40 and C0.
    EXPECT_EQ(native.at(99, 29), 0x2040C0u);
    int dark = 0;
    for (uint32_t p : native.pixels) dark += p == 0 ? 1 : 0; // the text is black
    EXPECT_GT(dark, 0);

    // The same caption windowless under a root painting into the parent's context looks the same.
    Recorder root("root", ktRect(0, 0, 300, 200), nullptr, true);
    ktCaption windowless(ktRect(150, 40, 250, 70), &root, "Opaque", 0, 0, &blue, true);
    root.attach(parent->handle(), 0, 0);
    HDC dc = GetDC(parent->handle());
    HRGN clip = CreateRectRgn(0, 0, 300, 200); // the host's clip: the root, drawn after its children, stays off them
    SelectClipRgn(dc, clip);
    // Selecting a clip region copies it, so the region can be deleted at once.
    DeleteObject(clip);
    root.setPaintDC(dc);
    root.drawNow(true);
    // The root must let go of the context before it is released.
    root.setPaintDC(nullptr);
    ReleaseDC(parent->handle(), dc);
    Image all = snapshot(parent->handle());
    POINT origin{0, 0};
    ClientToScreen(parent->handle(), &origin);
    RECT frame{};
    GetWindowRect(parent->handle(), &frame);
    // The snapshot covers the whole window with its frame, while the caption is placed in client
    // coordinates; this is the distance between the two origins.
    int ox = origin.x - frame.left, oy = origin.y - frame.top;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 100; ++x) ASSERT_EQ(all.at(ox + 150 + x, oy + 40 + y), native.at(x, y)) << x << "," << y;
}

TEST_F(CaptionTest, ATransparentCaptionOverABackgroundPictureDrawsOnlyItsText) {
    parent->setBackgroundPicture(102); // the skin
    InvalidateRect(parent->handle(), nullptr, TRUE);
    UpdateWindow(parent->handle());
    ktCaption native(ktRect(20, 20, 120, 50), parent.get(), "Hi", 0, 0, nullptr, false);
    UpdateWindow(native.handle());
    Image shot = snapshot(native.handle());
    const ktPicture& skin = *parent->background();
    auto skinAt = [&](int x, int y) {
        const uint8_t* px = skin.pixel(x, y);
        // The picture stores blue, green, red; they are turned round to match the snapshot's
        // pixels.
        return (uint32_t{px[2]} << 16) | (uint32_t{px[1]} << 8) | px[0];
    };
    // The caption starts at (20, 20), so its pixel (90, 25) lies over (110, 45) of the parent's
    // picture.
    EXPECT_EQ(shot.at(90, 25), skinAt(110, 45)); // the picture shows through away from the text

    // A windowless one draws off-screen: the part of the picture it covers is laid in first.
    Recorder root("root", ktRect(0, 0, 300, 200), nullptr, true);
    // The windowless caption takes its background from the root, which therefore needs the picture
    // itself.
    root.setBackgroundPicture(102);
    ktCaption windowless(ktRect(150, 20, 250, 50), &root, "Hi", 0, 0, nullptr, false);
    root.attach(parent->handle(), 0, 0);
    HDC dc = GetDC(parent->handle());
    HRGN clip = CreateRectRgn(0, 0, 300, 200); // the root, drawn after the caption, leaves it alone
    SelectClipRgn(dc, clip);
    DeleteObject(clip);
    root.setPaintDC(dc);
    root.drawNow(true);
    root.setPaintDC(nullptr);
    ReleaseDC(parent->handle(), dc);
    Image all = snapshot(parent->handle());
    POINT origin{0, 0};
    ClientToScreen(parent->handle(), &origin);
    RECT frame{};
    GetWindowRect(parent->handle(), &frame);
    // Again pixel (90, 25) of the caption, now placed at (150, 20): 150 + 90 = 240 and 20 + 25 =
    // 45.
    EXPECT_EQ(all.at(origin.x - frame.left + 240, origin.y - frame.top + 45), skinAt(240, 45));
}

TEST_F(CaptionTest, SetTextRedrawsAtOnce) {
    ktCaption caption(ktRect(0, 0, 100, 20), parent.get(), "", 0, 0, nullptr, false);
    // This also completes the first paint, so any text found later comes from the change of text.
    EXPECT_LT(inkOf(caption.handle(), 0xE9E7E3).right, 0);
    caption.setText("New");
    EXPECT_STREQ(caption.title(), "New");
    EXPECT_GE(inkOf(caption.handle(), 0xE9E7E3).right, 0);
}

TEST_F(CaptionTest, AFillPaintsItsColour) {
    ktFill fill(ktRect(10, 10, 40, 20), parent.get(), ktColor(0xFFFF, 0x8000, 0));
    char type[32];
    fill.typeName(type);
    EXPECT_STREQ(type, "ktFill");
    UpdateWindow(fill.handle());
    Image shot = snapshot(fill.handle());
    EXPECT_EQ(shot.at(0, 0), 0xFF8000u);
    // The right and bottom edges are exclusive: columns 10 to 40 and rows 10 to 20 make 30 by 10
    // pixels, and (29, 9) is the last one.
    EXPECT_EQ(shot.at(29, 9), 0xFF8000u);
}

} // namespace
} // namespace qx
