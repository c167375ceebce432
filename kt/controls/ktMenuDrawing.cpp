// Drawing of the pop-up menu control: the button's three looks, its flashing arrows, the text part, and the
// owner-drawn items of the native pop-up. Every pen, brush and font is made for one step and deleted at once.
#include "kt/controls/ktMenu.h"
#include "kt/draw/ktDevice.h"
#include "platform/win32/Win32.h"

#include <algorithm>
#include <cstring>

namespace qx {

using namespace win32;

namespace {

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
// The outline of the disabled look: the colour value 7 (a red of 7), nearly black.
constexpr COLORREF kDisabledOutline = 7;
// The arrows' colour in the lit phase of the flashing.
constexpr COLORREF kFlashColour = RGB(102, 102, 204);
// Arrow sections narrow for buttons lower than this.
constexpr int32_t kSmallHeight = 18;
// Owner-drawn pop-up items: where the text starts (the mark goes before it) and the room kept after it, so the
// longest item's last letter does not touch the menu's edge.
constexpr int32_t kItemTextIndent = 10;
constexpr int32_t kItemRightRoom = 8;
// A space and the bullet of the Windows-1252 code page.
constexpr const char* kItemMark = " \x95";

// The greys get steadily darker up to index 11 only; 12 to 15 have the levels 34, 0, 51 and 17, so
// a higher index there need not be darker. Entries 16 to 19 are the blues.
constexpr COLORREF kShades[20] = {
    RGB(255, 255, 255), RGB(238, 238, 238), RGB(221, 221, 221), RGB(204, 204, 204), RGB(187, 187, 187),
    RGB(170, 170, 170), RGB(153, 153, 153), RGB(136, 136, 136), RGB(119, 119, 119), RGB(102, 102, 102),
    RGB(85, 85, 85),    RGB(68, 68, 68),    RGB(34, 34, 34),    RGB(0, 0, 0),       RGB(51, 51, 51),
    RGB(17, 17, 17),    RGB(204, 204, 255), RGB(153, 153, 255), RGB(102, 102, 204), RGB(51, 51, 153),
};

// A one-pixel solid pen selected for one step.
class Pen {
public:
    Pen(HDC dc, COLORREF colour) : dc_(dc), pen_(CreatePen(PS_SOLID, 1, colour)) { old_ = SelectObject(dc_, pen_); }
    ~Pen() {
        // The old pen goes back first: a pen must not be deleted while it is still selected in a
        // device context.
        SelectObject(dc_, old_);
        DeleteObject(pen_);
    }
    Pen(const Pen&) = delete;
    Pen& operator=(const Pen&) = delete;

private:
    HDC dc_;
    HPEN pen_;
    HGDIOBJ old_;
};

// A solid brush selected for one step.
class Brush {
public:
    Brush(HDC dc, COLORREF colour) : dc_(dc), brush_(CreateSolidBrush(colour)) { old_ = SelectObject(dc_, brush_); }
    ~Brush() {
        SelectObject(dc_, old_);
        DeleteObject(brush_);
    }
    Brush(const Brush&) = delete;
    Brush& operator=(const Brush&) = delete;

private:
    HDC dc_;
    HBRUSH brush_;
    HGDIOBJ old_;
};

// A font the caller keeps, selected for one step.
class Selected {
public:
    // A null font selects nothing, and the destructor then has nothing to restore. The font itself
    // is not deleted here, because itemFont keeps it for later items.
    Selected(HDC dc, HFONT font) : dc_(dc), old_(font ? SelectObject(dc, font) : nullptr) {}
    ~Selected() {
        if (old_) SelectObject(dc_, old_);
    }
    Selected(const Selected&) = delete;
    Selected& operator=(const Selected&) = delete;

private:
    HDC dc_;
    HGDIOBJ old_;
};

// A font of the interface (face, cell height, bold, italic), selected for one step.
class Font {
public:
    Font(HDC dc, const char* face, int32_t height, bool bold, bool italic)
        : dc_(dc), font_(CreateFontA(height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, italic ? TRUE : FALSE, FALSE, FALSE,
                                     ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY,
                                     DEFAULT_PITCH, face)) {
        old_ = SelectObject(dc_, font_);
    }
    ~Font() {
        SelectObject(dc_, old_);
        DeleteObject(font_);
    }
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

private:
    HDC dc_;
    HFONT font_;
    HGDIOBJ old_;
};

void line(HDC dc, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    MoveToEx(dc, x0, y0, nullptr);
    // LineTo leaves out its end point: a line from x 0 to x 10 sets pixels 0 to 9. The coordinates
    // in the looks and arrows below have to be read that way.
    LineTo(dc, x1, y1);
}

void roundRect(HDC dc, const RECT& c, int32_t corner) {
    // Draws the outline and fills the interior, with the pen and brush now selected, so a call for
    // the outline has to come before the inner fill.
    RoundRect(dc, c.left, c.top, c.right, c.bottom, corner, corner);
}

// Draws text with DT_WORDBREAK, centred when bit 0 of align is set and vertically centred when bit 1 is.
void drawText(HDC dc, const char* text, RECT r, int32_t align) {
    UINT format = DT_WORDBREAK;
    if (align & 1) format |= DT_CENTER;
    if (align & 2) format |= DT_VCENTER;
    DrawTextA(dc, text, -1, &r, format);
}

int32_t arrowSectionWidth(int32_t height) {
    // A height of 17 gives 19 pixels and 18 gives 22. The looks and drawArrows both take the width
    // from here, so the divider and the arrows stay aligned.
    return height < kSmallHeight ? 19 : 22;
}

} // namespace

COLORREF ktMenu::menuShade(int32_t index) {
    return index >= 0 && index < 20 ? kShades[index] : kBlack;
}

// Draws the bottom edge from left to right, then the right edge upward, stopping one pixel short
// of c.top + dt. The insets are counted from the last pixel row and column, hence the - 1.
void ktMenu::drawLowerRightCorner(HDC dc, const RECT& c, int32_t dt, int32_t dl, int32_t db, int32_t dr) {
    MoveToEx(dc, c.left + dl, c.bottom - 1 - db, nullptr);
    LineTo(dc, c.right - 1 - dr, c.bottom - 1 - db);
    LineTo(dc, c.right - 1 - dr, c.top + dt);
}

// Goes up the left edge and then along the top. Example: on a 120 by 20 button, insets 2, 100, 3,
// 3 run from (100, 16) up to (100, 2) and right to just before x 116.
void ktMenu::drawUpperLeftCorner(HDC dc, const RECT& c, int32_t dt, int32_t dl, int32_t db, int32_t dr) {
    MoveToEx(dc, c.left + dl, c.bottom - 1 - db, nullptr);
    LineTo(dc, c.left + dl, c.top + dt);
    LineTo(dc, c.right - 1 - dr, c.top + dt);
}

bool ktMenu::onDraw(ktEvent&) {
    ktPaintDevice surface(this);
    HDC dc = surface.hdc();
    if (!dc) return true;
    // The pressed look takes precedence over the disabled one. The content comes after the look,
    // because each look fills the whole button.
    if (isHilitedAndPressed()) {
        drawPressedLook(dc);
    } else if (isDisabled()) {
        drawDisabledLook(dc);
    } else {
        drawNormalLook(dc);
    }
    drawContent(dc);
    return true;
}

// Layers the button from back to front: outline, fill, edges of the text part and of the arrow
// section, arrows, divider. Later steps paint over earlier ones, so the order matters. On a 120 by
// 20 button w is 22 and the arrow section starts at x 98.
void ktMenu::drawNormalLook(HDC dc) {
    ktRect client;
    clientRect(client);
    RECT c;
    client.toRECT(&c);
    const int32_t l = c.left, t = c.top, r = c.right, b = c.bottom;
    const int32_t cw = r - l, w = arrowSectionWidth(b - t);
    {
        Pen pen(dc, kBlack);
        roundRect(dc, c, 8);
    }
    {
        RECT inner = c;
        InflateRect(&inner, -1, -1);
        Pen pen(dc, menuShade(2));
        Brush brush(dc, menuShade(2));
        roundRect(dc, inner, 4);
    }
    {
        Pen pen(dc, kWhite);
        line(dc, l + 1, b - 3, l + 1, t + 2);
        line(dc, l + 2, t + 1, r - w, t + 1);
    }
    {
        Pen pen(dc, menuShade(5));
        drawLowerRightCorner(dc, c, 2, cw - (w - 1), 1, w - 1);
    }
    {
        Pen pen(dc, kWhite);
        drawUpperLeftCorner(dc, c, 2, cw - (w - 2), 3, 3);
    }
    {
        // Shade 8 at the rim and the lighter shade 5 one pixel further in make the arrow section
        // look raised.
        Pen pen(dc, menuShade(8));
        line(dc, r - w + 2, b - 2, r - 3, b - 2);
        line(dc, r - 2, b - 3, r - 2, t + 3);
    }
    {
        Pen pen(dc, menuShade(5));
        drawLowerRightCorner(dc, c, 3, cw - (w - 3), 2, 2);
    }
    drawArrows(dc, false);
    {
        // A light column at r - w beside a darker one at r - w - 1 reads as a groove between text
        // and arrows.
        Pen pen(dc, menuShade(1));
        line(dc, r - w, t + 2, r - w, b - 2);
    }
    {
        Pen pen(dc, menuShade(5));
        line(dc, r - w - 1, t + 2, r - w - 1, b - 2);
    }
}

// Follows the layering of the normal look with darker shades and without the two divider columns
// at the end. Passing true to drawArrows asks for white arrows, which stand out on the dark fill.
void ktMenu::drawPressedLook(HDC dc) {
    ktRect client;
    clientRect(client);
    RECT c;
    client.toRECT(&c);
    const int32_t l = c.left, t = c.top, r = c.right, b = c.bottom;
    const int32_t cw = r - l, w = arrowSectionWidth(b - t);
    {
        Pen pen(dc, kBlack);
        roundRect(dc, c, 8);
    }
    {
        RECT inner = c;
        InflateRect(&inner, -1, -1);
        Pen pen(dc, menuShade(9));
        Brush brush(dc, menuShade(9));
        roundRect(dc, inner, 4);
    }
    {
        Pen pen(dc, menuShade(10));
        line(dc, l + 1, b - 3, l + 1, t + 2);
        line(dc, l + 2, t + 1, r - (w - 1), t + 1);
    }
    {
        Pen pen(dc, menuShade(8));
        drawLowerRightCorner(dc, c, 2, 2, 1, w - 1);
    }
    {
        Pen pen(dc, menuShade(11));
        drawUpperLeftCorner(dc, c, 1, cw - (w - 1), 1, 2);
    }
    {
        Pen pen(dc, menuShade(9));
        drawUpperLeftCorner(dc, c, 2, cw - (w - 2), 3, 3);
    }
    {
        Pen pen(dc, menuShade(7));
        line(dc, r - w + 2, b - 2, r - 3, b - 2);
        line(dc, r - 2, b - 3, r - 2, t + 3);
    }
    {
        Pen pen(dc, menuShade(8));
        drawLowerRightCorner(dc, c, 3, cw - (w - 3), 2, 2);
    }
    drawArrows(dc, true);
}

void ktMenu::drawDisabledLook(HDC dc) {
    ktRect client;
    clientRect(client);
    RECT c;
    client.toRECT(&c);
    // Taken before c is shrunk: a button 18 high would count as 16 afterwards and get the narrow
    // width of 19.
    const int32_t w = arrowSectionWidth(c.bottom - c.top);
    {
        Pen pen(dc, kDisabledOutline);
        roundRect(dc, c, 8);
    }
    InflateRect(&c, -1, -1);
    {
        Pen pen(dc, menuShade(2));
        Brush brush(dc, menuShade(2));
        roundRect(dc, c, 4);
    }
    {
        Pen pen(dc, menuShade(5));
        line(dc, c.right - w, c.top + 2, c.right - w, c.bottom - 2);
    }
    drawArrows(dc, false);
}

// Builds both arrows from horizontal lines that change by two pixels per row and lie between r - e
// and r - a at their widest.
void ktMenu::drawArrows(HDC dc, bool pressed) {
    ktRect client;
    clientRect(client);
    const int32_t t = client.top(), r = client.right(), h = client.bottom() - client.top();
    const bool small = h < kSmallHeight;
    const int32_t w = arrowSectionWidth(h);
    const int32_t n = small ? 2 : 3;
    const int32_t a = small ? w - 11 : w - 13;
    const int32_t e = w - 7;
    COLORREF colour = kBlack;
    // The order decides: grey for a disabled control, then white for a press, and the flash colour
    // only when neither applies.
    if (isDisabled()) {
        colour = menuShade(7);
    } else if (pressed) {
        colour = kWhite;
    } else if (flashing_ && flashPhase_) {
        colour = kFlashColour;
    }
    Pen pen(dc, colour);
    // Centres the pair. Example: height 20 gives n 3 and y0 = (20 - 10) / 2 = 5. The row at k 0
    // has no length, so the upper arrow shows in rows 6 to 8, and the lower, with y1 11, in rows
    // 11 to 13.
    const int32_t y0 = (h - (2 * n + 4)) / 2;
    for (int32_t k = 0; k <= n; ++k) line(dc, r - e + (n - k), t + y0 + k, r - a - (n - k), t + y0 + k);
    const int32_t y1 = small ? y0 + 5 : y0 + 6;
    for (int32_t k = 0; k <= n; ++k) line(dc, r - e + k, t + y1 + k, r - a - k, t + y1 + k);
}

void ktMenu::drawContent(HDC paintDc) {
    if (!texts_) return;
    ktRect client;
    clientRect(client);
    RECT c;
    client.toRECT(&c);
    const int32_t h = c.bottom - c.top;

    // A windowless menu draws its text part off screen and copies it over in one piece, so the host's window never
    // shows it half drawn.
    HDC dc = paintDc;
    HDC memory = nullptr;
    HBITMAP dib = nullptr;
    HGDIOBJ previousBitmap = nullptr;
    if (isWindowless()) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = c.right - c.left;
        info.bmiHeader.biHeight = h;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 24;
        info.bmiHeader.biCompression = BI_RGB;
        HDC screen = GetDC(nullptr);
        void* bits = nullptr;
        dib = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        memory = CreateCompatibleDC(screen);
        ReleaseDC(nullptr, screen);
        // Either object may be missing alone, so whichever was made is released; this paint then
        // shows the button without its text.
        if (!dib || !memory) {
            if (memory) DeleteDC(memory);
            if (dib) DeleteObject(dib);
            return;
        }
        // The bitmap that came with the device context is kept, to be put back before dib is
        // deleted.
        previousBitmap = SelectObject(memory, dib);
        dc = memory;
    }

    char text[kTextEntrySize];
    if (label_[0]) {
        std::strcpy(text, label_);
    } else {
        selectionText(text, currentIndex_, submenuIndex_);
    }
    RECT tr = c;
    {
        // The braces end the font's selection before the memory device context is deleted below.
        Font font(dc, "MS Sans Serif", largeFont_ ? 11 : 8, false, false);
        SIZE x{0, 0};
        // The height of one line places the text: with a height of 20 and a line of 13 the top is
        // (20 - 13) / 2 = 3 and the bottom 16. Text that wraps is cut off below this line.
        GetTextExtentPoint32A(dc, "X", 1, &x);
        InflateRect(&tr, 0, -2);
        tr.right -= 19;
        tr.left += 8;
        tr.top = c.top + (h - x.cy) / 2;
        tr.bottom = tr.top + x.cy;
        if (memory) {
            // The new bitmap does not contain the button's fill, so the text area gets it here.
            HBRUSH fill = CreateSolidBrush(menuShade(2));
            FillRect(dc, &tr, fill);
            DeleteObject(fill);
            Pen pen(dc, kWhite);
            line(dc, tr.left, tr.top + 1, tr.right, tr.top + 1);
        }
        COLORREF previous = SetTextColor(dc, isDisabled() ? menuShade(6) : kBlack);
        int oldMode = SetBkMode(dc, TRANSPARENT);
        drawText(dc, text, tr, 1);
        SetBkMode(dc, oldMode);
        SetTextColor(dc, previous);
    }
    if (memory) {
        // Copies the text rectangle only, so the edges and arrows already drawn on paintDc around
        // it stay untouched.
        BitBlt(paintDc, tr.left, tr.top, tr.right - tr.left, tr.bottom - tr.top, memory, tr.left, tr.top, SRCCOPY);
        SelectObject(memory, previousBitmap);
        DeleteDC(memory);
        DeleteObject(dib);
    }
}

bool ktMenu::onMessage(ktEvent& e) {
    // The two owner-draw requests for a pop-up built with plain false are answered here; other
    // messages cause no action.
    if (e.msg == WM_MEASUREITEM) {
        measureItem(e);
    } else if (e.msg == WM_DRAWITEM) {
        drawItem(e);
    }
    return true;
}

HFONT ktMenu::itemFont(bool bold, bool italic) {
    // Bold adds 1 and italic 2, so the four faces take slots 0 to 3, with bold italic in 3. They
    // live until the destructor; a failed creation leaves null and is tried again at the next
    // call.
    HFONT& f = itemFonts_[(bold ? 1 : 0) + (italic ? 2 : 0)];
    if (!f) {
        f = CreateFontA(14, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, italic ? TRUE : FALSE, FALSE, FALSE, ANSI_CHARSET,
                        OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH, "Arial");
    }
    return f;
}

void ktMenu::measureItem(ktEvent& e) {
    auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(e.lParam);
    if (!mis || mis->CtlType != ODT_MENU) return;
    char text[kTextEntrySize] = {};
    // itemID is the item's value, as buildPopup set it. text was zeroed, so an unknown value
    // measures as an empty string.
    textOfValueDeep(static_cast<int32_t>(mis->itemID), text);
    HDC screen = GetDC(nullptr);
    HGDIOBJ old = SelectObject(screen, font_);
    SIZE size{0, 0};
    GetTextExtentPoint32A(screen, text, static_cast<int>(std::strlen(text)), &size);
    mis->itemHeight = static_cast<UINT>(size.cy);
    SelectObject(screen, old);
    {
        // The width in the face and weight the item is drawn in: a bold item is wider than the measuring font says.
        ktMenuItemStyle none;
        const ktMenuItemStyle* style = styleForValue(static_cast<int32_t>(mis->itemID));
        if (!style) style = &none;
        Selected font(screen, itemFont(style->bold, style->italic));
        SIZE drawn{0, 0};
        GetTextExtentPoint32A(screen, text, static_cast<int>(std::strlen(text)), &drawn);
        // Example: a text 40 pixels wide in font_ and 46 in bold gets 10 + 46 + 8 = 64.
        mis->itemWidth = static_cast<UINT>(kItemTextIndent + std::max(size.cx, drawn.cx) + kItemRightRoom);
    }
    e.setResult(1);
    ReleaseDC(nullptr, screen);
}

void ktMenu::drawItem(ktEvent& e) {
    auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(e.lParam);
    if (!dis || dis->CtlType != ODT_MENU || !dis->hDC) return;
    HDC dc = dis->hDC;
    const RECT rect = dis->rcItem;
    const auto id = static_cast<int32_t>(dis->itemID);
    char text[kTextEntrySize] = {};
    textOfValueDeep(id, text);
    const bool separator = text[0] == '-';
    if (dis->itemAction == ODA_DRAWENTIRE) {
        ktMenuItemStyle none;
        const ktMenuItemStyle* style = styleForValue(id);
        if (!style) style = &none;
        Selected font(dc, itemFont(style->bold, style->italic));
        if (separator) {
            const int32_t centre = (rect.top + rect.bottom) / 2;
            line(dc, 0, centre, rect.right, centre);
        } else {
            // currentValue_ also holds a value chosen in a submenu, so the mark shows there too.
            // The text is indented with or without a mark, which keeps the items aligned.
            if (showMarks_ && (style->marked || id == currentValue_)) drawText(dc, kItemMark, rect, 0);
            RECT textRect = rect;
            textRect.left = rect.left + kItemTextIndent;
            drawText(dc, text, textRect, 0);
        }
        if (dis->itemState == ODS_SELECTED && !separator) InvertRect(dc, &rect);
    } else if (dis->itemAction == ODA_SELECT) {
        // A change of selection only inverts the item: the second inversion restores it, so the
        // text need not be drawn again.
        if (!separator) InvertRect(dc, &rect);
    }
}

} // namespace qx
