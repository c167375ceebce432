/*
 * Draws one fixed scene with GDI calls and checks that the window's framebuffer survives a trip
 * through the PNG writer and reader, that it stays close to a stored reference image, and that the
 * reader refuses bad input with a message. The first two tests share drawScene, so the round trip
 * and the comparison with the reference look at the same picture. When QX_WRITE_GOLDENS names a
 * directory, the round-trip test also writes the scene there as scene.png, the name the second
 * test reads from its data folder.
 */
#include "DesktopFixture.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace win32::testing {
namespace {

using SnapshotTest = DesktopTest;

// A window with a caption-like band, a framed box, a round-cornered button, a radio circle, a focus frame and text:
// the shapes the window library draws.
HWND drawScene() {
    // The frame takes 3 pixels on each side and the caption 19: 166 - 6 = 160 and 111 - 6 - 19 =
    // 86. The coordinates below are laid out for that client size.
    HWND w = CreateWindowExA(WS_EX_DLGMODALFRAME, "plain", "scene", WS_POPUP | WS_CAPTION | WS_VISIBLE, 40, 30, 166,
                             111, nullptr, nullptr, testInstance(), nullptr); // client 160 x 86
    // Messages left from the creation are handled before the drawing, so that a pending paint does
    // not come later and cover it.
    driver::pumpMessages();
    HDC dc = GetDC(w);
    RECT all{0, 0, 160, 86};
    FillRect(dc, &all, GetSysColorBrush(COLOR_BTNFACE));
    HBRUSH band = CreateSolidBrush(RGB(0, 84, 227));
    RECT top{0, 0, 160, 14};
    FillRect(dc, &top, band);
    RECT box{6, 20, 50, 60};
    FrameRect(dc, &box, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    HPEN pen2 = CreatePen(PS_SOLID, 2, RGB(200, 0, 0));
    HGDIOBJ oldPen = SelectObject(dc, pen2);
    MoveToEx(dc, 8, 22, nullptr);
    LineTo(dc, 48, 58);
    SelectObject(dc, oldPen);
    HBRUSH yellow = CreateSolidBrush(RGB(255, 230, 0));
    HGDIOBJ oldBrush = SelectObject(dc, yellow);
    RoundRect(dc, 58, 20, 110, 40, 10, 10);
    Ellipse(dc, 118, 20, 136, 38);
    // The path below is filled with this brush and outlined with the pen put back above. The
    // result is not kept, because oldBrush already holds the brush to restore.
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    BeginPath(dc);
    // AngleArc first draws a line from the current position to the start of the arc, here (146 +
    // 7, 29). Starting at that very point keeps a stray spoke out of the path.
    MoveToEx(dc, 153, 29, nullptr);
    AngleArc(dc, 146, 29, 7, 0.0f, 360.0f);
    EndPath(dc);
    StrokeAndFillPath(dc);
    SelectObject(dc, oldBrush);
    RECT focus{58, 44, 110, 58};
    DrawFocusRect(dc, &focus);
    // A negative height asks for characters 11 units high, not for a line cell of 11.
    HFONT font = CreateFontA(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, ANTIALIASED_QUALITY, 0, "Arial");
    HGDIOBJ oldFont = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    RECT title{0, 0, 160, 14};
    DrawTextA(dc, "Quendrix", -1, &title, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    SetTextColor(dc, RGB(0, 0, 0));
    RECT label{56, 62, 158, 86};
    DrawTextA(dc, "Bevel depth and round edges", -1, &label, DT_WORDBREAK);
    SelectObject(dc, oldFont);
    ReleaseDC(w, dc);
    // None of the four is still selected in the device context here, which GDI asks for before an
    // object is deleted.
    for (HGDIOBJ o : {static_cast<HGDIOBJ>(band), static_cast<HGDIOBJ>(pen2), static_cast<HGDIOBJ>(yellow),
                      static_cast<HGDIOBJ>(font)})
        DeleteObject(o);
    return w;
}

TEST_F(SnapshotTest, APngWrittenReadsBackEqualToTheFramebuffer) {
    HWND w = drawScene();
    Image shot = snapshot(w);
    // The snapshot takes in the frame and caption, not just the client area.
    ASSERT_EQ(shot.width, 166);
    ASSERT_EQ(shot.height, 111);
    char path[] = "/tmp/qx-win32-snapshot-XXXXXX";
    // mkstemp writes the chosen name into path, so path has to be a writable array.
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    std::string error;
    ASSERT_TRUE(writePng(path, shot, &error)) << error;
    Image back;
    ASSERT_TRUE(readPng(path, back, error)) << error;
    std::remove(path);
    ImageDifference d = compareImages(shot, back);
    EXPECT_TRUE(d.sameSize);
    EXPECT_EQ(d.differingPixels, 0);
    if (const char* dir = std::getenv("QX_WRITE_GOLDENS")) {
        EXPECT_TRUE(writePng(std::string(dir) + "/scene.png", shot));
    }
}

TEST_F(SnapshotTest, TheSceneMatchesTheImageLookedAt) {
    HWND w = drawScene();
    Image golden;
    std::string error;
    ASSERT_TRUE(readPng(std::string(QX_TEST_DATA) + "/win32/scene.png", golden, error)) << error;
    ImageDifference d = compareImages(snapshot(w), golden);
    ASSERT_TRUE(d.sameSize);
    // Shapes are exact; anti-aliased text may move by a few levels with another FreeType.
    EXPECT_LE(d.largestChannelDifference, 48);
    // Both limits apply together: of 166 x 111 = 18426 pixels at most 60 may differ.
    EXPECT_LE(d.differingPixels, 60);
}

TEST_F(SnapshotTest, BadPngFilesAreRefusedWithAMessage) {
    Image img;
    std::string error;
    EXPECT_FALSE(readPng(std::string(QX_TEST_DATA) + "/win32", img, error)); // a folder
    EXPECT_NE(error.find("not a regular file"), std::string::npos);
    const uint8_t notPng[] = {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0};
    EXPECT_FALSE(readPngMemory(notPng, sizeof notPng, img, error));
    EXPECT_EQ(error, "not a PNG file");
    // A header that promises a huge image is refused before anything is allocated.
    const uint8_t huge[] = {0x89, 'P',  'N',  'G',  '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I',  'H',  'D',  'R', 0x00,
                            0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 8,    2, 0, 0, 0,  0x90, 0x77, 0x53, 0xDE};
    EXPECT_FALSE(readPngMemory(huge, sizeof huge, img, error));
    EXPECT_EQ(img.width, 0);
    // One within the side limit, whose file could not hold its rows, is refused before its pixels are allocated.
    const uint8_t tooShort[] = {0x89, 'P',  'N',  'G',  '\r', '\n', 0x1A, '\n', 0,    0,    0,    13,   'I',
                                'H',  'D',  'R',  0x00, 0x00, 0x3F, 0xFF, 0x00, 0x00, 0x3F, 0xFF, 16,   4,
                                0,    0,    0,    0x21, 0x28, 0x7E, 0x63, 0,    0,    0,    2,    'I',  'D',
                                'A',  'T',  0x78, 0x01, 0xEC, 0x1A, 0x7E, 0xD2};
    EXPECT_FALSE(readPngMemory(tooShort, sizeof tooShort, img, error));
    EXPECT_NE(error.find("too short for an image of its size"), std::string::npos) << error;
    EXPECT_EQ(img.width, 0);
}

} // namespace
} // namespace win32::testing
