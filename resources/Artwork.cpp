/*
 * Draws the interface's pictures with GDI at run time and returns them as packed bitmap resources.
 * artworkTable pairs the id, size and depth of a picture with a drawing function; drawArtwork
 * looks up an id, creates a Canvas of that size, runs the function on it and packs the pixels. The
 * shared helpers for faces, labels, icons and tabs keep the states of a button alike. The table is
 * built once on first use and holds no pixels, so a picture is drawn anew on each request. The
 * cursor and the class icon bypass the table and use Canvas directly.
 */
#include "resources/Artwork.h"

#include "platform/win32/Gdi.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

namespace qx {

using namespace win32;

namespace {

// The palette of the artwork: the interface's own background (standard colour 1) and bevel greys, a dark ink for
// glyphs, a blue for pressed and hilited states.
constexpr COLORREF kFace = RGB(233, 231, 227);
// The face of sunken buttons and of the tabs lying behind the front one.
constexpr COLORREF kFaceDown = RGB(200, 198, 194);
// Also the face of the front tab and of the material slot discs.
constexpr COLORREF kFaceHilite = RGB(246, 245, 242);
constexpr COLORREF kLight = RGB(255, 255, 255);
constexpr COLORREF kShadow = RGB(128, 128, 128);
constexpr COLORREF kDark = RGB(64, 64, 64);
constexpr COLORREF kInk = RGB(24, 24, 24);
constexpr COLORREF kInkOn = RGB(16, 48, 128);
// Serves both hilited states; with OnHilited, the sunken face is what still shows that the button
// is on.
constexpr COLORREF kInkHilite = RGB(32, 96, 192);
constexpr COLORREF kInkDisabled = RGB(160, 160, 160);
// Marks what should stand out from the ink: the layer-map letter, the normal out-of-date marker
// and the class icon.
constexpr COLORREF kAccent = RGB(208, 120, 24);

// On and OnHilited share the sunken, darker face and differ in ink. Disabled keeps the normal
// raised face and shows by its grey ink alone.
enum class State { Normal, On, OnHilited, Hilited, Disabled };

// A 32-bit top-down drawing surface of the window layer's GDI, packed into a bitmap resource when complete.
class Canvas {
public:
    Canvas(int width, int height) : width_(width), height_(height) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        // A negative height makes the surface top-down, so row 0 is the top one and pack can find
        // a pixel at y * width + x. At 32 bits a pixel the rows need no padding.
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        dc_ = CreateCompatibleDC(nullptr);
        bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits_, nullptr, 0);
        // The bitmap the device context came with is kept, because it has to be selected back
        // before ours can be deleted.
        old_ = SelectObject(dc_, bitmap_);
        // Text is drawn without a background box, so the button face stays visible between the
        // letters.
        SetBkMode(dc_, TRANSPARENT);
    }
    // The order matters: GDI does not delete a bitmap that is still selected into a device
    // context. Deleting the bitmap also frees the pixels bits_ points to.
    ~Canvas() {
        SelectObject(dc_, old_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    // A copy would hold the same GDI handles and delete them a second time.
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    HDC dc() const { return dc_; }

    // The right and bottom edges are exclusive, as FillRect takes them: fill(0, 0, 7, 13) covers
    // columns 0 to 6 and rows 0 to 12.
    void fill(int l, int t, int r, int b, COLORREF c) {
        RECT rect{l, t, r, b};
        HBRUSH brush = CreateSolidBrush(c);
        FillRect(dc_, &rect, brush);
        DeleteObject(brush);
    }
    // LineTo leaves out the end point, so a one-pixel line from x 1 to 12 covers 1 to 11. Callers
    // pass an end one past the last pixel they want.
    void line(int x0, int y0, int x1, int y1, COLORREF c, int width = 1) {
        HPEN pen = CreatePen(PS_SOLID, width, c);
        HGDIOBJ old = SelectObject(dc_, pen);
        MoveToEx(dc_, x0, y0, nullptr);
        LineTo(dc_, x1, y1);
        SelectObject(dc_, old);
        DeleteObject(pen);
    }
    // A raised (or sunken) bevel around the rectangle's edge pixels.
    void bevel(int l, int t, int r, int b, bool raised) {
        // The light comes from the top left, so swapping the two colours turns raised into sunken.
        // The top line stops at r - 2 and the left one at b - 2; the top-right and bottom-left
        // corners therefore take the bottom-right colour.
        COLORREF topLeft = raised ? kLight : kShadow;
        COLORREF bottomRight = raised ? kShadow : kLight;
        line(l, t, r - 1, t, topLeft);
        line(l, t, l, b - 1, topLeft);
        line(l, b - 1, r, b - 1, bottomRight);
        line(r - 1, t, r - 1, b - 1, bottomRight);
    }
    void frame(int l, int t, int r, int b, COLORREF c) {
        RECT rect{l, t, r, b};
        HBRUSH brush = CreateSolidBrush(c);
        FrameRect(dc_, &rect, brush);
        DeleteObject(brush);
    }
    // Runs draw with a brush and a pen selected, then puts the former ones back before deleting
    // its own, since a selected object cannot be deleted. The callback should draw on this
    // canvas's device context, where the two are in force.
    void shape(const std::function<void()>& draw, COLORREF fillColor, COLORREF penColor) {
        HBRUSH brush = CreateSolidBrush(fillColor);
        HPEN pen = CreatePen(PS_SOLID, 1, penColor);
        HGDIOBJ oldBrush = SelectObject(dc_, brush);
        HGDIOBJ oldPen = SelectObject(dc_, pen);
        draw();
        SelectObject(dc_, oldBrush);
        SelectObject(dc_, oldPen);
        DeleteObject(brush);
        DeleteObject(pen);
    }
    void polygon(std::initializer_list<POINT> points, COLORREF c) {
        std::vector<POINT> p(points);
        // The pen has the fill's colour, so the outline belongs to the figure and the corner
        // points themselves are painted.
        shape([&] { Polygon(dc_, p.data(), static_cast<int>(p.size())); }, c, c);
    }
    void ellipse(int l, int t, int r, int b, COLORREF fillColor, COLORREF penColor) {
        shape([&] { Ellipse(dc_, l, t, r, b); }, fillColor, penColor);
    }
    void text(const std::string& s, int l, int t, int r, int b, COLORREF c, int pixels, bool bold,
              UINT align = DT_CENTER, const char* face = "Arial") {
        // A negative height asks for the height of the characters rather than of the whole line
        // cell, so pixels gives the letter size without the leading.
        HFONT font = CreateFontA(-pixels, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, 0, 0, 0, ANSI_CHARSET,
                                 OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH, face);
        HGDIOBJ old = SelectObject(dc_, font);
        SetTextColor(dc_, c);
        RECT rect{l, t, r, b};
        // Vertical centring works only together with DT_SINGLELINE, so text neither wraps nor
        // breaks. DT_NOPREFIX keeps an ampersand as a plain character, and what does not fit the
        // rectangle is clipped.
        DrawTextA(dc_, s.c_str(), static_cast<int>(s.size()), &rect, align | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        SelectObject(dc_, old);
        DeleteObject(font);
    }

    // The packed bitmap: a 40-byte header, then bottom-up rows of 24 (or 8, through a grey palette) bits a pixel.
    std::vector<uint8_t> pack(int bitsPerPixel) const {
        const auto* pixels = static_cast<const uint32_t*>(bits_);
        // Rows are padded to a multiple of four bytes, as the bitmap format requires. A picture 7
        // wide at 24 bits has 168 bits a row: (168 + 31) / 32 = 6 words, so 24 bytes hold 21 bytes
        // of pixels.
        size_t stride = ((static_cast<size_t>(width_) * static_cast<size_t>(bitsPerPixel) + 31) / 32) * 4;
        size_t paletteBytes = bitsPerPixel == 8 ? 256 * 4 : 0;
        std::vector<uint8_t> out(40 + paletteBytes + stride * static_cast<size_t>(height_), 0);
        // Writes the low byte first, the order of the bitmap header, whatever the byte order of
        // the machine.
        auto put32 = [&](size_t at, uint32_t v) {
            for (int i = 0; i < 4; ++i) out[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
        };
        put32(0, 40);
        put32(4, static_cast<uint32_t>(width_));
        // The positive height declares the rows bottom-up, which is why the copy below reverses
        // them. The compression field at offset 16 stays 0, meaning uncompressed.
        put32(8, static_cast<uint32_t>(height_));
        out[12] = 1;
        out[14] = static_cast<uint8_t>(bitsPerPixel);
        put32(20, static_cast<uint32_t>(stride * static_cast<size_t>(height_)));
        if (bitsPerPixel == 8) {
            put32(32, 256);
            // Entry i is the grey with blue, green and red all equal to i, so a pixel's index is
            // also its brightness.
            for (uint32_t i = 0; i < 256; ++i) put32(40 + i * 4, i | (i << 8) | (i << 16));
        }
        uint8_t* rows = out.data() + 40 + paletteBytes;
        for (int y = 0; y < height_; ++y) {
            // The top canvas row goes last: at height 22, row 0 is written to row 21 and row 21 to
            // row 0.
            uint8_t* row = rows + stride * static_cast<size_t>(height_ - 1 - y);
            for (int x = 0; x < width_; ++x) {
                // Without a surface the pixels read as 0, so the result is a black picture of the
                // right size.
                uint32_t p = pixels ? pixels[static_cast<size_t>(y) * static_cast<size_t>(width_) + x] : 0;
                // A surface pixel holds blue in its lowest byte and red in its third, the reverse
                // of a COLORREF, so the RGB macros' accessors would swap the two here.
                uint8_t blue = p & 0xFF, green = (p >> 8) & 0xFF, red = (p >> 16) & 0xFF;
                if (bitsPerPixel == 8) {
                    // The weights add up to 100, so greys keep their value: white gives 25500 /
                    // 100 = 255 and kInk stays 24.
                    row[x] = static_cast<uint8_t>((red * 30 + green * 59 + blue * 11) / 100);
                } else {
                    row[x * 3] = blue;
                    row[x * 3 + 1] = green;
                    row[x * 3 + 2] = red;
                }
            }
        }
        return out;
    }

private:
    int width_;
    int height_;
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ old_ = nullptr;
    // The surface's pixel memory, set by CreateDIBSection and owned by bitmap_.
    void* bits_ = nullptr;
};

COLORREF inkOf(State s) {
    switch (s) {
    case State::On:
        return kInkOn;
    case State::OnHilited:
    case State::Hilited:
        return kInkHilite;
    case State::Disabled:
        return kInkDisabled;
    default:
        return kInk;
    }
}

// A button face in one state: raised, or sunken and darker while on.
void buttonFace(Canvas& c, State s) {
    // The parts are laid from the outside in: the fill, a dark one-pixel frame at the edge, then
    // the bevel one pixel further in. Labels and icons must be drawn afterwards, because the fill
    // covers the whole canvas.
    bool down = s == State::On || s == State::OnHilited;
    COLORREF face = down ? kFaceDown : (s == State::Hilited ? kFaceHilite : kFace);
    c.fill(0, 0, c.width(), c.height(), face);
    c.frame(0, 0, c.width(), c.height(), kDark);
    c.bevel(1, 1, c.width() - 1, c.height() - 1, !down);
}

// A palette button: the face and a short label that names its mode or tool.
void labelButton(Canvas& c, const char* label, State s) {
    buttonFace(c, s);
    // The whole text rectangle moves one pixel right and down with a sunken face, so the centred
    // label seems to sink with it. On a button 24 wide it goes from columns 1 to 22 to columns 2
    // to 23.
    int shift = (s == State::On || s == State::OnHilited) ? 1 : 0;
    c.text(label, 1 + shift, 1 + shift, c.width() - 1 + shift, c.height() - 1 + shift, inkOf(s), 9, true);
}

// Small icons of the panel buttons (18 x 16).
void cameraIcon(Canvas& c, COLORREF ink, int shift) {
    // A box for the body and a triangle for the lens, which touches the body with its point and
    // widens to the right. The shift is added to every coordinate so the icon moves as one piece.
    c.fill(3 + shift, 5 + shift, 11 + shift, 11 + shift, ink);
    c.polygon({{11 + shift, 8 + shift}, {15 + shift, 5 + shift}, {15 + shift, 11 + shift}}, ink);
}
void lightIcon(Canvas& c, COLORREF ink, int shift) {
    // A pale yellow bulb outlined in the ink, over a narrow base. The fill keeps its colour in all
    // states; only the outline and the base follow the ink.
    c.ellipse(5 + shift, 2 + shift, 13 + shift, 10 + shift, RGB(255, 230, 120), ink);
    c.fill(7 + shift, 10 + shift, 11 + shift, 13 + shift, ink);
}
void sphereIcon(Canvas& c, COLORREF ink, int shift) {
    c.ellipse(4 + shift, 2 + shift, 15 + shift, 13 + shift, RGB(120, 150, 210), ink);
    // A small white spot up and left of the centre makes the disc read as a lit ball; it must come
    // after the disc that would cover it.
    c.ellipse(6 + shift, 4 + shift, 9 + shift, 7 + shift, kLight, kLight);
}

// The icon is a plain function pointer, drawn over the face in the ink of the state. It shifts for
// State::On alone, unlike a label, which also shifts for OnHilited.
void iconButton(Canvas& c, State s, void (*icon)(Canvas&, COLORREF, int)) {
    buttonFace(c, s);
    icon(c, inkOf(s), s == State::On ? 1 : 0);
}

// Alignment buttons (25 x 13): three lines set left, centred or right.
void alignButton(Canvas& c, int align, bool on) {
    buttonFace(c, on ? State::On : State::Normal);
    const int lengths[3] = {15, 9, 13};
    for (int i = 0; i < 3; ++i) {
        int length = lengths[i];
        // Left lines start at 5 and right lines end at 20. Centred ones start at (25 - length) /
        // 2, so lengths 15, 9 and 13 begin at 5, 8 and 6.
        int left = align == 0 ? 5 : align == 1 ? (25 - length) / 2 : 20 - length;
        c.line(left, 3 + i * 3, left + length, 3 + i * 3, on ? kInkOn : kInk);
    }
}

// A strip of tabs lying end to end, the named one in front.
void tabStrip(Canvas& c, const std::vector<std::pair<const char*, int>>& tabs, size_t front) {
    c.fill(0, 0, c.width(), c.height(), kFace);
    // The base line goes in before the tabs: the front tab is filled to the bottom edge and covers
    // it, so that tab seems to open into the page below, while the others stop one pixel short and
    // leave it showing.
    c.line(0, c.height() - 1, c.width(), c.height() - 1, kShadow);
    int x = 0;
    for (size_t i = 0; i < tabs.size(); ++i) {
        int w = tabs[i].second;
        bool isFront = i == front;
        // Tabs at the back start two pixels lower, so the front one stands higher.
        int top = isFront ? 0 : 2;
        c.fill(x, top, x + w, c.height() - (isFront ? 0 : 1), isFront ? kFaceHilite : kFaceDown);
        c.line(x, top, x + w - 1, top, kLight);
        c.line(x, top, x, c.height() - 1, kLight);
        c.line(x + w - 1, top, x + w - 1, c.height() - 1, kShadow);
        // The narrow face: the strips' tab widths were made for a font narrower than Arial. Its upright weight is
        // drawn a pixel smaller, where its hinted letters are as narrow as the bold ones at the front tab's size.
        c.text(tabs[i].first, x, top, x + w, c.height(), isFront ? kInk : kDark, isFront ? 10 : 9, isFront, DT_CENTER,
               "Arial Narrow");
        x += w;
    }
}

// The Set-Up window's skin: the background with the places of its parts sunk into it.
void setUpSkin(Canvas& c) {
    // The coordinates are fixed for the window's layout and do not scale with the canvas. A part
    // that moves in the window needs its rectangle here moved too.
    c.fill(0, 0, c.width(), c.height(), kFace);
    c.bevel(0, 0, c.width(), c.height(), true);
    c.bevel(8, 23, 310, 225, false);   // viewer
    c.bevel(7, 233, 312, 257, false);  // palettes
    c.bevel(7, 255, 313, 394, false);  // lower-left pages
    c.bevel(322, 20, 639, 436, false); // right pages
    // A dark line directly above a light one reads as a groove cut into the face.
    c.line(8, 399, 312, 399, kShadow);
    c.line(8, 400, 312, 400, kLight);
}

void helpPage(Canvas& c, const char* title, const std::vector<const char*>& lines) {
    c.fill(0, 0, c.width(), c.height(), kLight);
    c.frame(0, 0, c.width(), c.height(), kShadow);
    c.text(title, 16, 10, c.width() - 16, 36, kInk, 18, true, DT_LEFT);
    c.line(16, 38, c.width() - 16, 38, kShadow);
    // Lines follow at a pitch of 20 pixels from 48 and are not wrapped, so their text must be
    // broken by hand to fit the width. On a page 376 high sixteen lines fit: the last runs from
    // 348 to 366.
    int y = 48;
    for (const char* line : lines) {
        c.text(line, 16, y, c.width() - 16, y + 18, kInk, 12, false, DT_LEFT);
        y += 20;
    }
}

// x and y move the whole figure, which lets the button shift it by one pixel when pressed and the
// cursor set it lower in its square.
void dropperShape(Canvas& c, COLORREF ink, int x, int y) {
    // A pipette from bottom-left (its tip) to top-right (its bulb).
    c.line(x + 2, y + 17, x + 11, y + 8, ink, 2);
    c.ellipse(x + 11, y + 1, x + 18, y + 8, ink, ink);
    // The short collar across the shaft, just below the bulb.
    c.line(x + 9, y + 6, x + 13, y + 10, ink, 2);
}

// The function relies on getting a canvas of exactly the size in info, since many of them draw to
// fixed coordinates.
struct Drawn {
    ArtworkInfo info;
    std::function<void(Canvas&)> draw;
};

// The closure keeps the text pointer, not a copy, so the text has to outlive the table. The
// callers pass string literals, directly or through the sets, whose own array may go away.
std::function<void(Canvas&)> label(const char* text, State s) {
    return [text, s](Canvas& c) { labelButton(c, text, s); };
}

const std::vector<Drawn>& artworkTable() {
    static const std::vector<Drawn> table = [] {
        std::vector<Drawn> t;
        // Pictures are 24-bit unless a depth is given; the two help pages ask for 8.
        auto add = [&](int32_t id, int32_t w, int32_t h, const char* role, std::function<void(Canvas&)> draw,
                       int32_t bits = 24) {
            t.push_back({{id, w, h, bits, role}, std::move(draw)});
        };
        // Palette buttons, 24 x 22: one label per mode or tool, one picture per state.
        struct Set {
            const char* label;
            const char* role;
            // These are picture ids. A 0 in onHilited or disabled means there is no such picture
            // and it is skipped; normal, on and hilited are added unchecked, so they must be
            // given.
            int32_t normal, on, onHilited, hilited, disabled;
        };
        // The numbers follow the order of the fields. The textures switch has 114 normal, 208 on,
        // 310 on and hilited, 196 hilited and no disabled picture; it is the one set with an
        // on-and-hilited picture.
        const Set sets[] = {
            {"Cam", "camera mode", 104, 103, 0, 197, 356},      {"Lit", "light mode", 110, 108, 0, 198, 312},
            {"Obj", "object mode", 109, 107, 0, 200, 0},        {"Obj", "object mode (panel)", 313, 314, 0, 315, 0},
            {"Tex", "textures switch", 114, 208, 310, 196, 0},  {"Tum", "tumble tool", 127, 115, 0, 195, 128},
            {"Rol", "roll tool", 122, 123, 0, 203, 121},        {"Trk", "track tool", 116, 117, 0, 199, 207},
            {"Dly", "dolly tool", 119, 120, 0, 202, 118},       {"Scl", "scale tool", 125, 126, 0, 204, 124},
            {"Pik", "pick tool", 132, 130, 0, 205, 322},        {"Zm", "zoom tool", 170, 190, 0, 191, 316},
            {"Spl", "splits switch", 168, 174, 0, 206, 0},      {"Edt", "profile edit tool", 178, 179, 0, 193, 0},
            {"Trk", "profile track tool", 171, 189, 0, 194, 0},
        };
        for (const Set& s : sets) {
            add(s.normal, 24, 22, s.role, label(s.label, State::Normal));
            add(s.on, 24, 22, s.role, label(s.label, State::On));
            if (s.onHilited) add(s.onHilited, 24, 22, s.role, label(s.label, State::OnHilited));
            add(s.hilited, 24, 22, s.role, label(s.label, State::Hilited));
            if (s.disabled) add(s.disabled, 24, 22, s.role, label(s.label, State::Disabled));
        }
        // Layer-cycle arrows, 7 x 13: next (349 normal, 350 pressed), previous (351, 352).
        for (int i = 0; i < 4; ++i) {
            // i 0 and 1 give the next arrow, 2 and 3 the previous one, with the odd value pressed.
            // Both flags are captured by value because the drawing runs long after the loop has
            // ended.
            bool next = i < 2;
            bool pressed = i % 2 == 1;
            add(349 + i, 7, 13, next ? "next frame arrow" : "previous frame arrow", [next, pressed](Canvas& c) {
                c.fill(0, 0, 7, 13, kFace);
                COLORREF ink = pressed ? kInkOn : kInk;
                if (next) {
                    c.polygon({{1, 1}, {6, 6}, {1, 11}}, ink);
                } else {
                    c.polygon({{5, 1}, {0, 6}, {5, 11}}, ink);
                }
            });
        }
        // Text alignment, 25 x 13: 341/342 right (on, normal), 343/344 centre, 345/346 left.
        for (int i = 0; i < 6; ++i) {
            // Counts down as the ids go up: i = 0 and 1 give 2 (right), 2 and 3 give 1, 4 and 5
            // give 0 (left). Id 344 is i = 3, so centred and not on.
            int align = 2 - i / 2;
            bool on = i % 2 == 0;
            add(341 + i, 25, 13, "text alignment", [align, on](Canvas& c) { alignButton(c, align, on); });
        }
        add(347, 13, 11, "letter spacing icon", [](Canvas& c) {
            c.fill(0, 0, 13, 11, kFace);
            c.text("AV", 0, 0, 13, 7, kInk, 7, true);
            // A line with an arrowhead at each end, pointing outwards under the letters, shows the
            // distance between them.
            c.line(1, 9, 12, 9, kInk);
            c.polygon({{0, 9}, {3, 6}, {3, 12}}, kInk);
            c.polygon({{12, 9}, {9, 6}, {9, 12}}, kInk);
        });
        add(348, 12, 17, "leading icon", [](Canvas& c) {
            c.fill(0, 0, 12, 17, kFace);
            c.text("A", 0, 0, 8, 8, kInk, 8, true);
            c.text("A", 0, 9, 8, 17, kInk, 8, true);
            // The same double arrow set upright beside two letters one above the other, for the
            // distance between lines.
            c.line(10, 1, 10, 16, kInk);
            c.polygon({{10, 0}, {8, 3}, {12, 3}}, kInk);
            c.polygon({{10, 16}, {8, 13}, {12, 13}}, kInk);
        });
        add(311, 318, 6, "separator bar", [](Canvas& c) {
            c.fill(0, 0, 318, 6, kFace);
            c.line(0, 2, 318, 2, kShadow);
            c.line(0, 3, 318, 3, kLight);
        });
        add(317, 37, 32, "layer-map picture", [](Canvas& c) {
            // Squares of four pixels alternate by the parity of (x + y) / 4: the one at (0, 0) is
            // grey, the one at (4, 0) white. The last column starts at 36 and is cut to one pixel
            // by the edge of the picture.
            for (int y = 0; y < 32; y += 4)
                for (int x = 0; x < 37; x += 4) c.fill(x, y, x + 4, y + 4, ((x + y) / 4) % 2 ? kLight : kShadow);
            c.frame(0, 0, 37, 32, kDark);
            c.text("L", 0, 0, 37, 32, kAccent, 18, true);
        });
        // Material slot handles, 13 x 13, numbered 1 to 6 for slots 0 to 5.
        const int32_t slotIds[6] = {185, 181, 182, 183, 184, 180};
        for (int slot = 0; slot < 6; ++slot) {
            // The ids do not run in slot order, hence the list: slot 0 is picture 185 and shows 1,
            // slot 5 is picture 180 and shows 6. The digit is made at run time, so the closure
            // holds its own string.
            std::string number(1, static_cast<char>('1' + slot));
            add(slotIds[slot], 13, 13, "material slot handle", [number](Canvas& c) {
                c.fill(0, 0, 13, 13, kFace);
                c.ellipse(0, 0, 13, 13, kFaceHilite, kDark);
                c.text(number, 0, 0, 13, 13, kInk, 9, true);
            });
        }
        for (int i = 0; i < 2; ++i) {
            State s = i == 0 ? State::Normal : State::On;
            add(320 + i, 47, 18, "out-of-date marker", [s](Canvas& c) {
                buttonFace(c, s);
                // The normal marker is written in the accent colour to draw the eye; pressed, it
                // turns to the ink of a button that is on.
                c.text("Update", 0, 0, 47, 18, s == State::On ? kInkOn : kAccent, 10, true);
            });
        }
        for (int i = 0; i < 2; ++i) {
            bool pressed = i == 1;
            add(323 + i, 20, 20, "dropper", [pressed](Canvas& c) {
                buttonFace(c, pressed ? State::On : State::Normal);
                dropperShape(c, pressed ? kInkOn : kInk, pressed ? 1 : 0, pressed ? 1 : 0);
            });
        }
        add(102, 639, 433, "Set-Up window skin", setUpSkin);
        // The widths must match where the window expects the tabs. These add up to 179 of the 191
        // pixels, leaving 12 of bare face at the right; the two light tabs fill their 192 exactly.
        const std::vector<std::pair<const char*, int>> objectTabs = {
            {"Object", 51}, {"Materials", 70}, {"Object Styles", 58}};
        const std::vector<std::pair<const char*, int>> lightTabs = {{"Lights", 49}, {"Lighting Styles", 143}};
        // The last argument is the position of the front tab, and the ids do not follow it: 134,
        // 135 and 133 stand for tabs 0, 1 and 2. The closures copy the list, which is local to
        // this builder.
        add(134, 191, 14, "tab strip, Object in front", [objectTabs](Canvas& c) { tabStrip(c, objectTabs, 0); });
        add(135, 191, 14, "tab strip, Materials in front", [objectTabs](Canvas& c) { tabStrip(c, objectTabs, 1); });
        add(133, 191, 14, "tab strip, Object Styles in front", [objectTabs](Canvas& c) { tabStrip(c, objectTabs, 2); });
        add(187, 192, 14, "tab strip, Lights in front", [lightTabs](Canvas& c) { tabStrip(c, lightTabs, 0); });
        add(186, 192, 14, "tab strip, Lighting Styles in front", [lightTabs](Canvas& c) { tabStrip(c, lightTabs, 1); });
        // Buttons of the effect-controls panel, 18 x 16.
        add(326, 18, 16, "help button", label("?", State::Normal));
        // The pressed picture has the lower id here, 325 against 326, the opposite of the other
        // buttons of this panel.
        add(325, 18, 16, "help button", label("?", State::On));
        add(327, 18, 16, "update camera", [](Canvas& c) { iconButton(c, State::Normal, cameraIcon); });
        add(328, 18, 16, "update camera", [](Canvas& c) { iconButton(c, State::On, cameraIcon); });
        add(355, 18, 16, "update camera", [](Canvas& c) { iconButton(c, State::Disabled, cameraIcon); });
        add(329, 18, 16, "update lights", [](Canvas& c) { iconButton(c, State::Normal, lightIcon); });
        add(330, 18, 16, "update lights", [](Canvas& c) { iconButton(c, State::On, lightIcon); });
        add(336, 18, 16, "update lights", [](Canvas& c) { iconButton(c, State::Disabled, lightIcon); });
        add(337, 18, 16, "open the Set-Up window", [](Canvas& c) { iconButton(c, State::Normal, sphereIcon); });
        add(338, 18, 16, "open the Set-Up window", [](Canvas& c) { iconButton(c, State::On, sphereIcon); });
        // A help page uses greys alone, so 8 bits a pixel lose nothing and save much: a row 633
        // wide takes 636 bytes instead of 1900.
        add(
            1024, 633, 376, "Set-Up help page",
            [](Canvas& c) {
                helpPage(c, "Set-Up window",
                         {"Areas: the viewer (top left) shows the scene; below it the tool palette, then the camera",
                          "presets, lights and materials pages. The tabs on the right edit the selected object, its",
                          "materials, its object style, the lights and the lighting styles, with their bins.",
                          "Tools: pick a mode (camera, light or object) above the tools, then drag in the viewer to",
                          "tumble, roll, track, dolly, pick, zoom or scale. Drag swatches from the bins onto objects.",
                          "Keys: C camera, L light, O object mode; T tumble, R roll, M track, D dolly, V pick,",
                          "Z zoom, S scale; the arrow keys nudge (Shift for larger steps). Delete removes the",
                          "selection. Ctrl+Z undo, Ctrl+Y redo, Ctrl+S save the project, Ctrl+I import a model,",
                          "Ctrl+E export. In the material set-up view: S edit, D dolly, G track, Z zoom.",
                          "Ok keeps your changes, Cancel leaves the effect as it was when the window opened;",
                          "hold Ctrl to turn Ok into Test. Click this page to close it."});
            },
            8);
        add(
            1025, 633, 376, "effect controls help page",
            [](Canvas& c) {
                helpPage(c, "Effect controls",
                         {"The sphere button opens the Set-Up window, where the scene is built.",
                          "The camera button takes the host's camera into the scene; the light button",
                          "takes the host's lights. The arrows step through the frames of a layer cycle.",
                          "Everything the effect draws is set up in the Set-Up window."});
            },
            8);
        // Pictures are added by group, so the sort is what gives artworkList its rising order of
        // ids.
        std::sort(t.begin(), t.end(), [](const Drawn& a, const Drawn& b) { return a.info.id < b.info.id; });
        return t;
    }();
    return table;
}

} // namespace

const std::vector<ArtworkInfo>& artworkList() {
    static const std::vector<ArtworkInfo> list = [] {
        std::vector<ArtworkInfo> out;
        for (const Drawn& d : artworkTable()) out.push_back(d.info);
        return out;
    }();
    return list;
}

// Searches the table from the start and draws the first picture with this id. An unknown id gives
// an empty vector, which callers can tell from a picture because a packed one has at least its
// header.
std::vector<uint8_t> drawArtwork(int32_t id) {
    for (const Drawn& d : artworkTable()) {
        if (d.info.id != id) continue;
        Canvas canvas(d.info.width, d.info.height);
        d.draw(canvas);
        return canvas.pack(d.info.bitsPerPixel);
    }
    return {};
}

std::vector<uint8_t> drawDropperCursor() {
    Canvas c(32, 32);
    c.fill(0, 0, 32, 32, RGB(255, 0, 255)); // the transparent colour of the cursor
    // Placed at (0, 12), the figure has its tip near (2, 29), close to the lower left corner of
    // the square.
    dropperShape(c, kInk, 0, 12);
    return c.pack(24);
}

std::vector<uint8_t> drawClassIcon() {
    Canvas c(32, 32);
    c.fill(0, 0, 32, 32, kFace);
    // A bevelled letter: a shadow offset below and right, the face above.
    c.text("Q", 3, 3, 32, 32, kShadow, 26, true);
    // Both rectangles are 29 by 29, so the letter is centred alike in each and the face lies
    // exactly three pixels up and left of its shadow. It must be drawn second to lie on top.
    c.text("Q", 0, 0, 29, 29, kAccent, 26, true);
    return c.pack(24);
}

} // namespace qx
