#include "DesktopFixture.h"
#include "tests/support/EachCase.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace win32::testing {
namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);

// A memory device over a white 32-bit top-down DIB section of the size given.
class Canvas {
public:
    Canvas(int width, int height, int bpp = 32, bool topDown = true) : width_(width), height_(height) {
        BITMAPINFO bmi{};
        bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bmi.bmiHeader.biWidth = width;
        bmi.bmiHeader.biHeight = topDown ? -height : height;
        bmi.bmiHeader.biPlanes = 1;
        bmi.bmiHeader.biBitCount = static_cast<WORD>(bpp);
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateDIBSection(dc, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
        old = SelectObject(dc, bitmap);
        RECT all{0, 0, width, height};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    ~Canvas() {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    // The picture as rows of '#' (not white) and '.' (white).
    std::string picture() const {
        std::string out;
        for (int y = 0; y < height_; ++y) {
            for (int x = 0; x < width_; ++x) out.push_back(GetPixel(dc, x, y) == kWhite ? '.' : '#');
            out.push_back('\n');
        }
        return out;
    }
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;
    void* bits = nullptr;

private:
    int width_, height_;
};

std::string rows(std::initializer_list<const char*> lines) {
    std::string out;
    for (const char* l : lines) {
        out += l;
        out += '\n';
    }
    return out;
}

using GdiTest = DesktopTest;

TEST_F(GdiTest, PixelRulesLeaveOutEndPointsAndRightAndBottomEdges) {
    struct Case {
        const char* name;
        void (*draw)(HDC);
        std::string expected;
    } cases[] = {
        {"LineTo leaves out its end point",
         [](HDC dc) {
             MoveToEx(dc, 1, 1, nullptr);
             LineTo(dc, 5, 1);
             MoveToEx(dc, 1, 3, nullptr);
             LineTo(dc, 4, 6);
         },
         rows({"......", ".####.", "......", ".#....", "..#...", "...#..", "......"})},
        {"FillRect leaves out right and bottom",
         [](HDC dc) {
             RECT r{1, 1, 4, 3};
             FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
         },
         rows({"......", ".###..", ".###..", "......", "......", "......", "......"})},
        {"FrameRect draws inside the rectangle",
         [](HDC dc) {
             RECT r{0, 0, 5, 4};
             FrameRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
         },
         rows({"#####.", "#...#.", "#...#.", "#####.", "......", "......", "......"})},
        {"a 2-pixel pen covers the line and the row above it",
         [](HDC dc) {
             HPEN pen = CreatePen(PS_SOLID, 2, kBlack);
             HGDIOBJ old = SelectObject(dc, pen);
             MoveToEx(dc, 1, 3, nullptr);
             LineTo(dc, 4, 3);
             SelectObject(dc, old);
             DeleteObject(pen);
         },
         rows({"......", "......", "####..", "####..", "......", "......", "......"})},
        {"Rectangle outlines with the pen and fills with the brush inside", [](HDC dc) { Rectangle(dc, 0, 0, 4, 3); },
         rows({"####..", "#..#..", "####..", "......", "......", "......", "......"})},
        {"an empty rectangle draws nothing",
         [](HDC dc) {
             RECT r{3, 3, 3, 5};
             FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
             FrameRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
         },
         rows({"......", "......", "......", "......", "......", "......", "......"})},
    };
    for (const Case& c : cases) {
        Canvas canvas(6, 7);
        c.draw(canvas.dc);
        EXPECT_EQ(canvas.picture(), c.expected) << c.name;
    }
}

TEST_F(GdiTest, XorDrawingRestoresWhenRepeated) {
    Canvas canvas(8, 6);
    RECT r{1, 1, 7, 5};
    FillRect(canvas.dc, &r, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
    std::string before = canvas.picture();
    COLORREF gray = GetPixel(canvas.dc, 2, 2);
    InvertRect(canvas.dc, &r);
    EXPECT_EQ(GetPixel(canvas.dc, 2, 2), RGB(255 - GetRValue(gray), 255 - GetGValue(gray), 255 - GetBValue(gray)));
    EXPECT_EQ(GetPixel(canvas.dc, 0, 0), kWhite); // outside: untouched
    InvertRect(canvas.dc, &r);
    EXPECT_EQ(canvas.picture(), before);

    Canvas focus(6, 4);
    RECT f{0, 0, 6, 4};
    DrawFocusRect(focus.dc, &f);
    EXPECT_EQ(focus.picture(), rows({"#.#.#.", ".....#", "#.....", ".#.#.#"}));
    DrawFocusRect(focus.dc, &f);
    EXPECT_EQ(focus.picture(), rows({"......", "......", "......", "......"}));
}

TEST_F(GdiTest, EllipsesAndRoundRectsStayInsideTheirBoxAndAreSymmetric) {
    struct Case {
        int l, t, r, b, w, h;
    } cases[] = {{0, 0, 9, 9, 0, 0}, {1, 2, 12, 9, 0, 0}, {0, 0, 12, 8, 4, 4}, {0, 0, 14, 10, 6, 6}};
    for (const Case& c : cases) {
        Canvas canvas(16, 12);
        if (c.w)
            RoundRect(canvas.dc, c.l, c.t, c.r, c.b, c.w, c.h);
        else
            Ellipse(canvas.dc, c.l, c.t, c.r, c.b);
        std::string pic = canvas.picture();
        auto at = [&](int x, int y) { return pic[static_cast<size_t>(y) * 17 + x] == '#'; };
        bool touchesLeft = false, touchesRight = false, touchesTop = false, touchesBottom = false;
        for (int y = 0; y < 12; ++y) {
            for (int x = 0; x < 16; ++x) {
                bool inside = x >= c.l && x < c.r && y >= c.t && y < c.b;
                if (!inside) {
                    EXPECT_FALSE(at(x, y)) << "outside at " << x << "," << y << "\n" << pic;
                    continue;
                }
                // Mirror images across both axes of the box.
                EXPECT_EQ(at(x, y), at(c.l + c.r - 1 - x, y)) << x << "," << y << "\n" << pic;
                EXPECT_EQ(at(x, y), at(x, c.t + c.b - 1 - y)) << x << "," << y << "\n" << pic;
                touchesLeft |= x == c.l && at(x, y);
                touchesRight |= x == c.r - 1 && at(x, y);
                touchesTop |= y == c.t && at(x, y);
                touchesBottom |= y == c.b - 1 && at(x, y);
            }
        }
        EXPECT_TRUE(touchesLeft && touchesRight && touchesTop && touchesBottom) << pic;
        EXPECT_FALSE(at(c.l, c.t)) << "the corner is rounded off\n" << pic;
        // The inside is the brush's (white), the outline the pen's (black).
        EXPECT_FALSE(at((c.l + c.r) / 2, (c.t + c.b) / 2));
    }
}

TEST_F(GdiTest, PathsWithAngleArcStrokeAndFill) {
    Canvas canvas(20, 20);
    HBRUSH red = CreateSolidBrush(kRed);
    HGDIOBJ oldBrush = SelectObject(canvas.dc, red);
    BeginPath(canvas.dc);
    MoveToEx(canvas.dc, 16, 10, nullptr);
    AngleArc(canvas.dc, 10, 10, 6, 0.0f, 360.0f);
    EndPath(canvas.dc);
    ASSERT_TRUE(StrokeAndFillPath(canvas.dc));
    EXPECT_EQ(GetPixel(canvas.dc, 10, 10), kRed);   // filled inside
    EXPECT_EQ(GetPixel(canvas.dc, 16, 10), kBlack); // stroked on the circle
    EXPECT_EQ(GetPixel(canvas.dc, 4, 10), kBlack);
    EXPECT_EQ(GetPixel(canvas.dc, 10, 4), kBlack);
    EXPECT_EQ(GetPixel(canvas.dc, 2, 2), kWhite);
    EXPECT_FALSE(StrokeAndFillPath(canvas.dc)); // the path is used up
    SelectObject(canvas.dc, oldBrush);
    DeleteObject(red);
}

TEST_F(GdiTest, PolygonRegionsFillByTheAlternateRule) {
    // A five-pointed star: its middle is crossed twice, so ALTERNATE leaves it out and WINDING fills it.
    POINT star[] = {{10, 0}, {16, 19}, {0, 7}, {20, 7}, {4, 19}};
    HRGN alternate = CreatePolygonRgn(star, 5, ALTERNATE);
    HRGN winding = CreatePolygonRgn(star, 5, WINDING);
    EXPECT_FALSE(PtInRegion(alternate, 10, 10));
    EXPECT_TRUE(PtInRegion(winding, 10, 10));
    EXPECT_TRUE(PtInRegion(alternate, 10, 3));
    // A rectangle as a polygon is the same pixels as the rectangle region.
    POINT square[] = {{2, 2}, {6, 2}, {6, 5}, {2, 5}};
    HRGN poly = CreatePolygonRgn(square, 4, ALTERNATE);
    HRGN rect = CreateRectRgn(2, 2, 6, 5);
    HRGN diff = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(CombineRgn(diff, poly, rect, RGN_XOR), NULLREGION);
    RECT box;
    EXPECT_EQ(GetRgnBox(poly, &box), SIMPLEREGION);
    EXPECT_EQ(box.right, 6);
    EXPECT_EQ(box.bottom, 5);

    Canvas canvas(8, 7);
    FrameRgn(canvas.dc, poly, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)), 1, 1);
    EXPECT_EQ(canvas.picture(),
              rows({"........", "........", "..####..", "..#..#..", "..####..", "........", "........"}));
    for (HRGN r : {alternate, winding, poly, rect, diff}) EXPECT_TRUE(DeleteObject(r));
}

TEST_F(GdiTest, ClipRegionsIntersectAndExclude) {
    Canvas canvas(8, 6);
    HRGN probe = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetClipRgn(canvas.dc, probe), 0);
    HRGN clip = CreateRectRgn(1, 1, 7, 5);
    EXPECT_EQ(SelectClipRgn(canvas.dc, clip), SIMPLEREGION);
    EXPECT_EQ(GetClipRgn(canvas.dc, probe), 1);
    ExcludeClipRect(canvas.dc, 3, 2, 5, 4);
    RECT all{0, 0, 8, 6};
    FillRect(canvas.dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(canvas.picture(), rows({"........", ".######.", ".##..##.", ".##..##.", ".######.", "........"}));
    SelectClipRgn(canvas.dc, nullptr);
    EXPECT_EQ(GetClipRgn(canvas.dc, probe), 0);
    IntersectClipRect(canvas.dc, 0, 0, 2, 1);
    HBRUSH red = CreateSolidBrush(kRed);
    FillRect(canvas.dc, &all, red);
    EXPECT_EQ(GetPixel(canvas.dc, 1, 0), kRed);
    EXPECT_EQ(GetPixel(canvas.dc, 2, 0), kWhite);
    // The window origin moves what logical coordinates mean.
    SelectClipRgn(canvas.dc, nullptr);
    SetWindowOrgEx(canvas.dc, 2, 1, nullptr);
    EXPECT_EQ(SetPixel(canvas.dc, 2, 1, kRed), kRed);
    SetWindowOrgEx(canvas.dc, 0, 0, nullptr);
    EXPECT_EQ(GetPixel(canvas.dc, 0, 0), kRed);
    EXPECT_EQ(SetPixel(canvas.dc, 100, 0, kRed), CLR_INVALID);
    for (HGDIOBJ o : {static_cast<HGDIOBJ>(probe), static_cast<HGDIOBJ>(clip), static_cast<HGDIOBJ>(red)})
        DeleteObject(o);
}

TEST_F(GdiTest, ChildrenDrawIntoTheirTopLevelFramebufferClippedBySiblingsAndParents) {
    HWND top = topLevel("top", 0, 0, 106, 85, "plain", WS_VISIBLE | WS_CLIPCHILDREN); // client 100 x 60 at (3, 22)
    HWND upper = child(top, 1, 10, 10, 30, 30);
    HWND lower = child(top, 2, 20, 20, 100, 30); // under `upper`, and reaching past the parent's right edge
    driver::pumpMessages();
    HBRUSH red = CreateSolidBrush(kRed);
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    HDC dc = GetDC(upper);
    RECT r{0, 0, 1000, 1000};
    FillRect(dc, &r, red);
    ReleaseDC(upper, dc);
    dc = GetDC(lower);
    FillRect(dc, &r, blue);
    ReleaseDC(lower, dc);
    dc = GetDC(top); // WS_CLIPCHILDREN: the parent cannot paint over its children
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    ReleaseDC(top, dc);
    Image shot = snapshot(top);
    ASSERT_EQ(shot.width, 106);
    auto at = [&](int clientX, int clientY) { return shot.at(clientX + 3, clientY + 22); };
    EXPECT_EQ(at(15, 15), 0xFF0000u);            // upper
    EXPECT_EQ(at(25, 25), 0xFF0000u);            // upper over lower
    EXPECT_EQ(at(45, 25), 0x0000FFu);            // lower alone
    EXPECT_EQ(at(99, 45), 0x0000FFu);            // lower up to the parent's edge
    EXPECT_EQ(shot.at(104, 45 + 22), 0xF0F0F0u); // the frame is not the client's to paint
    EXPECT_EQ(shot.at(105, 45 + 22), 0x404040u); // its outline
    EXPECT_EQ(at(5, 5), 0x000000u);              // the parent's own area
    Image part = snapshot(upper);
    EXPECT_EQ(part.width, 30);
    EXPECT_EQ(part.at(0, 0), 0xFF0000u);
    // The screen shows the window where it is.
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(GetPixel(screen, 3 + 15, 22 + 15), kRed);
    // An XOR outline on the screen stays until it is drawn again, across devices.
    RECT outline{100, 100, 120, 110};
    DrawFocusRect(screen, &outline);
    ReleaseDC(nullptr, screen);
    screen = GetDC(nullptr);
    COLORREF drawn = GetPixel(screen, 100, 100);
    DrawFocusRect(screen, &outline);
    EXPECT_NE(drawn, GetPixel(screen, 100, 100));
    ReleaseDC(nullptr, screen);
    // Moving a window composes the screen again.
    SetWindowPos(top, nullptr, 200, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    screen = GetDC(nullptr);
    EXPECT_EQ(GetPixel(screen, 203 + 15, 222 + 15), kRed);
    EXPECT_NE(GetPixel(screen, 3 + 15, 22 + 15), kRed);
    ReleaseDC(nullptr, screen);
    DeleteObject(red);
    DeleteObject(blue);
}

TEST_F(GdiTest, WhatIsDrawnIntoAHiddenWindowDoesNotShow) {
    HWND top = topLevel("top", 0, 0, 106, 85);
    HWND hidden = child(top, 1, 10, 10, 30, 30, "plain", 0);
    driver::pumpMessages();
    HDC dc = GetDC(hidden);
    RECT r{0, 0, 30, 30};
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    ReleaseDC(hidden, dc);
    EXPECT_EQ(snapshot(top).at(3 + 15, 22 + 15), 0xF0F0F0u);
}

TEST_F(GdiTest, PaintingErasesWithTheClassBrushAndValidates) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = testProc;
    wc.hInstance = testInstance();
    wc.hbrBackground = CreateSolidBrush(RGB(0xEE, 0xEE, 0xEE));
    wc.lpszClassName = "brushed";
    ASSERT_NE(RegisterClassA(&wc), 0);
    HDC erasedWith = nullptr;
    procHook() = [&](HWND, UINT msg, WPARAM wParam, LPARAM, LRESULT&) {
        if (msg == WM_ERASEBKGND) erasedWith = reinterpret_cast<HDC>(wParam);
        return false;
    };
    HWND w = topLevel("w", 0, 0, 50, 50, "brushed");
    EXPECT_EQ(driver::pumpMessages(), 1); // one paint, then nothing is left
    EXPECT_NE(erasedWith, nullptr);
    EXPECT_FALSE(GetUpdateRect(w, nullptr, FALSE));
    Image shot = snapshot(w);
    EXPECT_EQ(shot.at(10, 30), 0xEEEEEEu);
    DeleteObject(wc.hbrBackground);
}

// A parent without WS_CLIPCHILDREN paints over its children: a child that painted at once (UpdateWindow) while its
// parent's paint still waited paints again after it and stays on the screen; with WS_CLIPCHILDREN, or where the
// parent's region does not reach, the child is left alone.
TEST_F(GdiTest, AChildPaintedBeforeItsParentPaintsAgainAfterIt) {
    struct Case {
        DWORD parentStyle;
        RECT invalid; // of the parent's client area
        int childPaints;
    };
    const Case cases[] = {
        {0, {0, 0, 100, 60}, 2},
        {0, {12, 12, 20, 20}, 2},  // a part of the child
        {0, {60, 40, 100, 60}, 1}, // beside the child
        {WS_CLIPCHILDREN, {0, 0, 100, 60}, 1},
    };
    HBRUSH red = CreateSolidBrush(kRed);
    qx::test::eachCase(cases, [&](const Case& c) {
        HWND top = topLevel("top", 0, 0, 106, 85, "plain", WS_VISIBLE | c.parentStyle); // client 100 x 60 at (3, 22)
        HWND box = child(top, 1, 10, 10, 30, 30);
        driver::pumpMessages();
        int childPaints = 0;
        procHook() = [&](HWND hwnd, UINT msg, WPARAM, LPARAM, LRESULT& result) {
            if (msg != WM_PAINT) return false;
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            RECT all{0, 0, 1000, 1000};
            FillRect(dc, &all, hwnd == box ? red : static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
            EndPaint(hwnd, &ps);
            if (hwnd == box) ++childPaints;
            result = 0;
            return true;
        };
        InvalidateRect(box, nullptr, TRUE);
        InvalidateRect(top, &c.invalid, TRUE);
        UpdateWindow(box);
        driver::pumpMessages();
        procHook() = nullptr;
        EXPECT_EQ(childPaints, c.childPaints);
        EXPECT_EQ(snapshot(top).at(3 + 15, 22 + 15), 0xFF0000u);
        DestroyWindow(top);
    });
    DeleteObject(red);
}

// A 3 x 4 DIB whose pixel in image row r, column c (rows from the top of the picture) is 0x00RRCC00 + r * 16 + c.
std::vector<uint8_t> dibRows(bool topDown, int bpp) {
    const int w = 3, h = 4, bytes = bpp / 8, stride = ((w * bpp + 31) / 32) * 4;
    std::vector<uint8_t> bits(static_cast<size_t>(stride) * h, 0);
    for (int r = 0; r < h; ++r) {
        int memRow = topDown ? r : h - 1 - r;
        for (int c = 0; c < w; ++c) {
            uint8_t* p = bits.data() + memRow * stride + c * bytes;
            p[0] = static_cast<uint8_t>(r * 16 + c); // blue
            p[1] = 0x10;
            p[2] = 0x20;
        }
    }
    return bits;
}

TEST_F(GdiTest, SetDIBitsToDeviceFollowsTheDocumentedRulesForBothRowOrders) {
    struct Case {
        const char* name;
        bool topDown;
        int bpp;
        int width, height, xSrc, ySrc;
        UINT startScan, lines;
        int answer;
        std::vector<int> rowsShown; // image row shown in each destination row, -1 for untouched
    } cases[] = {
        {"bottom-up, whole", false, 24, 3, 4, 0, 0, 0, 4, 4, {0, 1, 2, 3}},
        {"top-down, whole", true, 32, 3, 4, 0, 0, 0, 4, 4, {0, 1, 2, 3}},
        // The source rectangle is measured from the lower-left corner for both orders: two rows from y 0 are the
        // bottom two rows of the picture, also for a top-down DIB.
        // A bottom-up block drops the scans above the source rectangle, and the answer counts the rest.
        {"bottom-up, two rows from the bottom", false, 32, 3, 2, 0, 0, 0, 4, 2, {2, 3, -1, -1}},
        {"top-down, two rows from the bottom", true, 24, 3, 2, 0, 0, 0, 4, 4, {2, 3, -1, -1}},
        {"bottom-up, two rows from y 2", false, 32, 3, 2, 0, 2, 0, 4, 4, {0, 1, -1, -1}},
        // A band of two scans starting at scan 1 (picture rows 2 and 1) lands where those rows belong.
        {"bottom-up band of scans 1 and 2", false, 24, 3, 4, 0, 0, 1, 2, 2, {-1, 1, 2, -1}},
        {"start scan past the picture", false, 32, 3, 4, 0, 0, 4, 2, 0, {-1, -1, -1, -1}},
    };
    for (const Case& c : cases) {
        Canvas canvas(3, 4);
        std::vector<uint8_t> bits = dibRows(c.topDown, c.bpp);
        BITMAPINFO bmi{};
        bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bmi.bmiHeader.biWidth = 3;
        bmi.bmiHeader.biHeight = c.topDown ? -4 : 4;
        bmi.bmiHeader.biPlanes = 1;
        bmi.bmiHeader.biBitCount = static_cast<WORD>(c.bpp);
        // A band passes the rows of its first scan on: bottom-up scan s is memory row s.
        const int stride = ((3 * c.bpp + 31) / 32) * 4;
        const uint8_t* start = c.topDown ? bits.data() : bits.data() + static_cast<size_t>(c.startScan) * stride;
        int answer = SetDIBitsToDevice(canvas.dc, 0, 0, static_cast<DWORD>(c.width), static_cast<DWORD>(c.height),
                                       c.xSrc, c.ySrc, c.startScan, c.lines, start, &bmi, DIB_RGB_COLORS);
        EXPECT_EQ(answer, c.answer) << c.name;
        for (int y = 0; y < 4; ++y) {
            COLORREF p = GetPixel(canvas.dc, 1, y);
            if (c.rowsShown[static_cast<size_t>(y)] < 0)
                EXPECT_EQ(p, kWhite) << c.name << " row " << y;
            else
                EXPECT_EQ(p, RGB(0x20, 0x10, c.rowsShown[static_cast<size_t>(y)] * 16 + 1)) << c.name << " row " << y;
        }
    }
}

TEST_F(GdiTest, DibSectionsKeepTheirRowOrderInMemory) {
    Canvas bottomUp(3, 2, 24, false);
    SetPixel(bottomUp.dc, 0, 0, RGB(1, 2, 3)); // the top row of a bottom-up DIB is its last row in memory
    const uint8_t* bits = static_cast<const uint8_t*>(bottomUp.bits);
    const int stride = 12; // 3 x 3 bytes padded to 4
    EXPECT_EQ(bits[stride + 0], 3);
    EXPECT_EQ(bits[stride + 1], 2);
    EXPECT_EQ(bits[stride + 2], 1);
    BITMAPINFO bad{};
    bad.bmiHeader.biWidth = 100000;
    bad.bmiHeader.biHeight = 1;
    bad.bmiHeader.biBitCount = 32;
    void* none = reinterpret_cast<void*>(1);
    EXPECT_EQ(CreateDIBSection(nullptr, &bad, DIB_RGB_COLORS, &none, nullptr, 0), nullptr);
    EXPECT_EQ(none, nullptr);
    bad.bmiHeader.biWidth = 4;
    bad.bmiHeader.biBitCount = 8;
    EXPECT_EQ(CreateDIBSection(nullptr, &bad, DIB_RGB_COLORS, &none, nullptr, 0), nullptr);
}

TEST_F(GdiTest, TextWidthsAreStableAndFacesMapToInstalledFonts) {
    Canvas canvas(200, 60);
    HFONT arial = CreateFontA(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, DEFAULT_QUALITY, 0, "Arial");
    HFONT sans = CreateFontA(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, DEFAULT_QUALITY, 0, "MS Sans Serif");
    HFONT mono = CreateFontA(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, DEFAULT_QUALITY, 0, "Courier New");
    HFONT bold = CreateFontA(-13, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, DEFAULT_QUALITY, 0, "Arial");
    auto width = [&](HFONT f, const char* text) {
        SelectObject(canvas.dc, f);
        SIZE s;
        EXPECT_TRUE(GetTextExtentPoint32A(canvas.dc, text, static_cast<int>(strlen(text)), &s));
        return s.cx;
    };
    int hello = width(arial, "Hello, world");
    EXPECT_GT(hello, 50);
    EXPECT_EQ(width(arial, "Hello, world"), hello);
    EXPECT_LT(width(sans, "Hello, world"), hello); // Liberation Sans too, at the narrower classic dialog face's scale
    EXPECT_EQ(width(arial, "Hello,") + width(arial, " world"), hello); // whole-pixel advances add up
    EXPECT_EQ(width(mono, "iii"), width(mono, "WWW"));
    EXPECT_GT(width(bold, "Hello, world"), hello);
    SelectObject(canvas.dc, arial);
    SIZE s;
    GetTextExtentPoint32A(canvas.dc, "x", 1, &s);
    EXPECT_GE(s.cy, 13);
    // Tabs: the plain extent measures the tab as a glyph, the tabbed one moves to the next stop.
    DWORD tabbed = GetTabbedTextExtentA(canvas.dc, "a\tb", 3, 0, nullptr);
    TEXTMETRICA tm;
    ASSERT_TRUE(GetTextMetricsA(canvas.dc, &tm));
    EXPECT_EQ(LOWORD(tabbed), 8 * tm.tmAveCharWidth + width(arial, "b"));
    EXPECT_EQ(HIWORD(tabbed), tm.tmHeight);
    EXPECT_EQ(GetDeviceCaps(canvas.dc, LOGPIXELSX), 96);
    EXPECT_EQ(GetDeviceCaps(canvas.dc, BITSPIXEL), 32);
    // An average width asked for: the window library's button font is 8 points with width 4.
    HFONT narrow =
        CreateFontA(-11, 4, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, DEFAULT_QUALITY, 0, "MS Sans Serif");
    SelectObject(canvas.dc, narrow);
    ASSERT_TRUE(GetTextMetricsA(canvas.dc, &tm));
    EXPECT_NEAR(tm.tmAveCharWidth, 4, 1);
    EXPECT_EQ(tm.tmHeight, [&] {
        HFONT plain =
            CreateFontA(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, DEFAULT_QUALITY, 0, "MS Sans Serif");
        SelectObject(canvas.dc, plain);
        TEXTMETRICA t;
        GetTextMetricsA(canvas.dc, &t);
        SelectObject(canvas.dc, narrow);
        DeleteObject(plain);
        return t.tmHeight;
    }());
    SelectObject(canvas.dc, GetStockObject(SYSTEM_FONT));
    for (HFONT f : {arial, sans, mono, bold, narrow}) EXPECT_TRUE(DeleteObject(f));
}

TEST_F(GdiTest, DrawTextWrapsWordsCentresAndIgnoresVerticalCentringWithoutSingleLine) {
    Canvas canvas(120, 80);
    HFONT font = CreateFontA(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, DEFAULT_QUALITY, 0, "Arial");
    SelectObject(canvas.dc, font);
    SetBkMode(canvas.dc, TRANSPARENT);
    TEXTMETRICA tm;
    GetTextMetricsA(canvas.dc, &tm);
    RECT calc{0, 0, 60, 0};
    int h = DrawTextA(canvas.dc, "one two three four", -1, &calc, DT_WORDBREAK | DT_CALCRECT);
    EXPECT_GT(h, tm.tmHeight); // wrapped onto more than one line
    EXPECT_EQ(h % tm.tmHeight, 0);
    EXPECT_LE(calc.right, 60);
    EXPECT_EQ(canvas.picture().find('#'), std::string::npos); // measuring draws nothing

    auto firstInkRow = [&](const RECT& box) {
        for (int y = box.top; y < box.bottom; ++y) {
            for (int x = box.left; x < box.right; ++x) {
                if (GetPixel(canvas.dc, x, y) != kWhite) return y;
            }
        }
        return -1;
    };
    RECT box{0, 0, 120, 80};
    DrawTextA(canvas.dc, "Mid", -1, &box, DT_CENTER | DT_VCENTER | DT_WORDBREAK);
    int top = firstInkRow(box);
    EXPECT_LT(top, tm.tmHeight); // DT_VCENTER needs DT_SINGLELINE: the text stays at the top
    RECT all{0, 0, 120, 80};
    FillRect(canvas.dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    DrawTextA(canvas.dc, "Mid", -1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    EXPECT_GT(firstInkRow(box), 30);
    // Centred across: ink on both sides of the middle.
    int left = 120, right = 0;
    for (int y = 0; y < 80; ++y) {
        for (int x = 0; x < 120; ++x) {
            if (GetPixel(canvas.dc, x, y) != kWhite) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    EXPECT_NEAR((left + right) / 2.0, 60, 3);
    SelectObject(canvas.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
}

// What a person sees cut: a word past the right edge, a wrapped line under the box, a descender under the bottom.
// Measuring (DT_CALCRECT), text drawn without clipping and text drawn while nobody watches are never noted.
TEST_F(GdiTest, DrawTextNotesTextsThatPassTheirBoxWhileWatched) {
    Canvas canvas(300, 80);
    HFONT font = CreateFontA(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, DEFAULT_QUALITY, 0, "MS Sans Serif");
    SelectObject(canvas.dc, font);
    SetBkMode(canvas.dc, TRANSPARENT);
    TEXTMETRICA tm;
    ASSERT_TRUE(GetTextMetricsA(canvas.dc, &tm));
    struct Case {
        const char* text;
        RECT box;
        UINT format;
        bool cut;
    };
    const Case cases[] = {
        {"Number of Undos", {10, 10, 200, 30}, DT_WORDBREAK, false},
        {"Number of Undos", {10, 10, 50, 10 + 14}, DT_WORDBREAK, true},      // "Undos" goes under the box
        {"Number of Undos", {10, 10, 50, 10 + 3 * 14}, DT_WORDBREAK, false}, // ... unless the box is tall enough
        {"Background", {10, 10, 40, 30}, DT_SINGLELINE, true},               // cut at the right
        {"Background", {10, 10, 40, 30}, DT_SINGLELINE | DT_CENTER, true},   // cut on both sides
        {"Quality", {10, 10, 200, 10 + 9}, DT_SINGLELINE, true},             // the descender of "y"
        {"Quality", {10, 10, 200, 10 + 16}, DT_SINGLELINE | DT_VCENTER, false},
        {"Background", {10, 10, 40, 30}, DT_SINGLELINE | DT_NOCLIP, false},
        {"Background", {10, 10, 40, 30}, DT_SINGLELINE | DT_CALCRECT, false},
        {"   ", {10, 10, 11, 11}, DT_SINGLELINE, false}, // blanks have no ink
    };
    qx::test::eachCase(cases, [&](const Case& c) {
        watchTextOverflows(true);
        RECT box = c.box;
        DrawTextA(canvas.dc, c.text, -1, &box, c.format);
        std::vector<TextOverflow> noted = textOverflows();
        watchTextOverflows(false);
        ASSERT_EQ(noted.size(), c.cut ? 1u : 0u);
        if (!c.cut) return;
        EXPECT_EQ(noted[0].text, c.text);
        EXPECT_EQ(noted[0].box.right, c.box.right);
        EXPECT_TRUE(noted[0].ink.left < c.box.left || noted[0].ink.right > c.box.right ||
                    noted[0].ink.bottom > c.box.bottom);
    });
    // Nobody watching: nothing is noted, and watching again starts afresh.
    RECT narrow{10, 10, 40, 30};
    DrawTextA(canvas.dc, "Background", -1, &narrow, DT_SINGLELINE);
    EXPECT_TRUE(textOverflows().empty());
    SelectObject(canvas.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
}

TEST_F(GdiTest, ObjectsSelectedAreNotDeletedAndStockObjectsStay) {
    Canvas canvas(4, 4);
    HPEN pen = CreatePen(PS_SOLID, 1, kRed);
    HGDIOBJ old = SelectObject(canvas.dc, pen);
    EXPECT_EQ(old, GetStockObject(BLACK_PEN));
    EXPECT_FALSE(DeleteObject(pen));
    EXPECT_EQ(SelectObject(canvas.dc, old), pen);
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_FALSE(DeleteObject(pen));
    EXPECT_TRUE(DeleteObject(GetStockObject(WHITE_BRUSH)));
    EXPECT_NE(GetStockObject(WHITE_BRUSH), nullptr);
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(240, 240, 240));
    RECT r{0, 0, 4, 4};
    FillRect(canvas.dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    EXPECT_EQ(GetPixel(canvas.dc, 3, 3), RGB(240, 240, 240));
    // A class brush may be a system colour index plus one.
    FillRect(canvas.dc, &r, reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_WINDOW + 1)));
    EXPECT_EQ(GetPixel(canvas.dc, 0, 0), kWhite);
}

} // namespace
} // namespace win32::testing
