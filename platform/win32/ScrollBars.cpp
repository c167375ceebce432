// The SCROLLBAR class: a vertical or horizontal bar with an arrow button at each end, the page areas between them
// and a thumb that shows the position in the range. Presses on the arrows and page areas send line and page steps
// to the parent; the thumb is dragged with the mouse captured, sending SB_THUMBTRACK while it moves and
// SB_THUMBPOSITION where it is let go; every press ends with SB_ENDSCROLL.
#include "platform/win32/Constants.h"
#include "platform/win32/Dialogs.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/User.h"

#include <algorithm>

namespace win32 {

namespace {

// Window extra slots.
constexpr int kMinSlot = 0;
// Slots are byte offsets 8 apart, so the window class must reserve 48 extra bytes to cover the
// last one.
constexpr int kMaxSlot = 8;
// The settled position, which dragging leaves alone. It changes through setPosition, or when
// setRange clamps it.
constexpr int kPosSlot = 16;
constexpr int kPartSlot = 24;  // the part the button went down on, while it is held
constexpr int kTrackSlot = 32; // the position shown while the thumb is dragged
constexpr int kGrabSlot = 40;  // where in the thumb it was taken, pixels from its start

// None is 0, so zeroed window storage means that nothing is held. The other values follow the
// order of the parts along the bar.
enum Part : LONG_PTR { None = 0, LineUp, PageUp, Thumb, PageDown, LineDown };

// Lengths and starts are pixels along the bar, whichever way it runs. The values are worked out
// afresh by geometryOf at each use, so a resize needs no update.
struct Geometry {
    bool vertical;
    int length;    // along the bar
    int thickness; // across it
    int arrow;     // each arrow button's length
    int thumbStart;
    int thumbLength;
    int trackStart;
    int trackLength; // between the arrows
};

bool isVertical(HWND hwnd) {
    return (static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE)) & SBS_VERT) != 0;
}

// During a drag the thumb follows the mouse through kTrackSlot, while SBM_GETPOS still answers the
// settled position.
int positionOf(HWND hwnd) {
    LONG_PTR part = GetWindowLongA(hwnd, kPartSlot);
    return static_cast<int>(part == Thumb ? GetWindowLongA(hwnd, kTrackSlot) : GetWindowLongA(hwnd, kPosSlot));
}

Geometry geometryOf(HWND hwnd) {
    RECT r;
    GetClientRect(hwnd, &r);
    Geometry g{};
    g.vertical = isVertical(hwnd);
    g.length = g.vertical ? r.bottom : r.right;
    g.thickness = g.vertical ? r.right : r.bottom;
    // Arrows are square, shrinking when the bar is too short for two squares and a thumb.
    g.arrow = std::max(0, std::min(g.thickness, g.length / 2));
    // A bar 100 long and 16 thick has arrows of 16, a track of 68 and a thumb of 16, which leaves
    // 52 pixels of travel. At position 50 of 0 to 100 the thumb starts at 16 + 26 = 42.
    g.trackStart = g.arrow;
    g.trackLength = std::max(0, g.length - 2 * g.arrow);
    g.thumbLength = std::min(g.thickness, g.trackLength);
    int minimum = static_cast<int>(GetWindowLongA(hwnd, kMinSlot));
    int maximum = static_cast<int>(GetWindowLongA(hwnd, kMaxSlot));
    int span = maximum - minimum;
    int travel = g.trackLength - g.thumbLength;
    // std::clamp needs its lower bound first, and nothing stops a caller from setting a minimum
    // above the maximum.
    int pos = std::clamp(positionOf(hwnd), std::min(minimum, maximum), std::max(minimum, maximum));
    // An empty or reversed range would divide by zero or run backwards, so the thumb rests at the
    // track's start. The product is taken in 64 bits because a wide range times the travel can
    // exceed an int.
    g.thumbStart =
        g.trackStart + (span > 0 ? static_cast<int>(static_cast<int64_t>(pos - minimum) * travel / span) : 0);
    return g;
}

// Looks only at the coordinate along the bar. The tests run from the ends inwards, so each later
// one can assume the earlier parts are ruled out.
Part partAt(HWND hwnd, int x, int y) {
    Geometry g = geometryOf(hwnd);
    int along = g.vertical ? y : x;
    if (along < 0 || along >= g.length) return None;
    if (along < g.arrow) return LineUp;
    if (along >= g.length - g.arrow) return LineDown;
    if (along < g.thumbStart) return PageUp;
    if (along < g.thumbStart + g.thumbLength) return Thumb;
    return PageDown;
}

// The position travels in the high 16 bits of wParam, so larger values are cut: 70000 arrives as
// 4464. The message is sent and not posted, so the parent has dealt with it before this returns.
void notifyParent(HWND hwnd, WORD code, int position) {
    UINT msg = isVertical(hwnd) ? WM_VSCROLL : WM_HSCROLL;
    SendMessageA(GetParent(hwnd), msg, MAKEWPARAM(code, static_cast<WORD>(position)), reinterpret_cast<LPARAM>(hwnd));
}

// Callers pass arrows and page areas only; the default branch is there for LineDown.
WORD codeOf(Part part) {
    switch (part) {
    case LineUp:
        return SB_LINEUP;
    case PageUp:
        return SB_PAGEUP;
    case PageDown:
        return SB_PAGEDOWN;
    default:
        return SB_LINEDOWN;
    }
}

// Turns a stretch along the bar into a rectangle across its full thickness, so the drawing code
// needs no case for each direction.
RECT partRect(const Geometry& g, int start, int length) {
    return g.vertical ? RECT{0, start, g.thickness, start + length} : RECT{start, 0, start + length, g.thickness};
}

// A pressed button is a flat face with a shadow frame; otherwise light lines run along the left
// and top and dark ones along the right and bottom.
void raised(HDC dc, const RECT& r, bool pressed) {
    FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    if (pressed) {
        FrameRect(dc, &r, GetSysColorBrush(COLOR_BTNSHADOW));
        return;
    }
    HPEN light = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
    HPEN dark = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_3DDKSHADOW));
    HGDIOBJ old = SelectObject(dc, light);
    MoveToEx(dc, r.left, r.bottom - 1, nullptr);
    LineTo(dc, r.left, r.top);
    LineTo(dc, r.right - 1, r.top);
    // LineTo leaves out its end pixel, so the light line stops short of the top right corner and
    // the dark one starts on it. The last line aims at left - 1 so that the bottom left pixel is
    // covered too.
    SelectObject(dc, dark);
    LineTo(dc, r.right - 1, r.bottom - 1);
    LineTo(dc, r.left - 1, r.bottom - 1);
    // The old pen goes back before the deletes, as a GDI object must not be deleted while it is
    // selected.
    SelectObject(dc, old);
    DeleteObject(light);
    DeleteObject(dark);
}

void arrow(HDC dc, const RECT& r, bool vertical, bool towardsStart, bool enabled) {
    int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    // In a 16 x 16 button at the origin, size is 4 and the arrow towards the start has its tip at
    // (8,6) and its base from (4,10) to (12,10). The minimum of 2 keeps it visible on tiny
    // buttons.
    int size = std::max(2, std::min(r.right - r.left, r.bottom - r.top) / 4);
    POINT p[3];
    if (vertical) {
        int tip = towardsStart ? cy - size / 2 : cy + size / 2;
        int base = towardsStart ? tip + size : tip - size;
        p[0] = {cx, tip};
        p[1] = {cx - size, base};
        p[2] = {cx + size, base};
    } else {
        int tip = towardsStart ? cx - size / 2 : cx + size / 2;
        int base = towardsStart ? tip + size : tip - size;
        p[0] = {tip, cy};
        p[1] = {base, cy - size};
        p[2] = {base, cy + size};
    }
    COLORREF ink = GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
    HBRUSH brush = CreateSolidBrush(ink);
    // The pen has the brush's colour, so the outline merges with the fill.
    HPEN pen = CreatePen(PS_SOLID, 1, ink);
    HGDIOBJ ob = SelectObject(dc, brush), op = SelectObject(dc, pen);
    Polygon(dc, p, 3);
    SelectObject(dc, ob);
    SelectObject(dc, op);
    DeleteObject(brush);
    DeleteObject(pen);
}

void paint(HWND hwnd, HDC dc) {
    Geometry g = geometryOf(hwnd);
    bool enabled = IsWindowEnabled(hwnd) != FALSE;
    LONG_PTR held = GetWindowLongA(hwnd, kPartSlot);
    RECT track = partRect(g, g.trackStart, g.trackLength);
    // The track is painted first because the thumb lies on top of it.
    FillRect(dc, &track, GetSysColorBrush(COLOR_SCROLLBAR));
    RECT first = partRect(g, 0, g.arrow), last = partRect(g, g.length - g.arrow, g.arrow);
    raised(dc, first, held == LineUp);
    raised(dc, last, held == LineDown);
    arrow(dc, first, g.vertical, true, enabled);
    arrow(dc, last, g.vertical, false, enabled);
    // A disabled bar shows no thumb, and a bar too short for a track has none to draw.
    if (enabled && g.thumbLength > 0) raised(dc, partRect(g, g.thumbStart, g.thumbLength), false);
}

void setRange(HWND hwnd, int minimum, int maximum, bool redraw) {
    SetWindowLongA(hwnd, kMinSlot, minimum);
    SetWindowLongA(hwnd, kMaxSlot, maximum);
    int pos = static_cast<int>(GetWindowLongA(hwnd, kPosSlot));
    // Keeps the stored position inside the new range: position 80 becomes 50 when the range
    // shrinks to 0 to 50.
    SetWindowLongA(hwnd, kPosSlot, std::clamp(pos, std::min(minimum, maximum), std::max(minimum, maximum)));
    if (redraw) InvalidateRect(hwnd, nullptr, TRUE);
}

// Answers the position before the change, clamps the new one and sends the parent nothing, so a
// parent may call it while handling a scroll message.
int setPosition(HWND hwnd, int position, bool redraw) {
    int old = static_cast<int>(GetWindowLongA(hwnd, kPosSlot));
    int minimum = static_cast<int>(GetWindowLongA(hwnd, kMinSlot));
    int maximum = static_cast<int>(GetWindowLongA(hwnd, kMaxSlot));
    SetWindowLongA(hwnd, kPosSlot, std::clamp(position, std::min(minimum, maximum), std::max(minimum, maximum)));
    if (redraw) InvalidateRect(hwnd, nullptr, TRUE);
    return old;
}

// The position for a thumb whose start is at the given pixel along the bar.
int positionAt(HWND hwnd, int thumbStart) {
    Geometry g = geometryOf(hwnd);
    int minimum = static_cast<int>(GetWindowLongA(hwnd, kMinSlot));
    int maximum = static_cast<int>(GetWindowLongA(hwnd, kMaxSlot));
    int travel = g.trackLength - g.thumbLength;
    // Without travel or range there is nothing to divide by or choose from, so the minimum is the
    // answer.
    if (travel <= 0 || maximum <= minimum) return minimum;
    int offset = std::clamp(thumbStart - g.trackStart, 0, travel);
    // The inverse of the thumbStart formula in geometryOf, with half the travel added to round to
    // the nearest position. With 52 pixels of travel over 0 to 100, offset 26 gives 2626 / 52 =
    // 50.
    return minimum + static_cast<int>((static_cast<int64_t>(offset) * (maximum - minimum) + travel / 2) / travel);
}

} // namespace

LRESULT scrollBarWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CREATE:
        setRange(hwnd, 0, 100, false);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        paint(hwnd, dc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    // paint covers the track and both arrows itself, so erasing first would only add flicker.
    case WM_ERASEBKGND:
        return 1;
    // The second press of a quick pair arrives as a double click, so it is handled as a press and
    // no step is lost.
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
        Part part = partAt(hwnd, x, y);
        if (part == None) return 0;
        // With the capture, moves and the release still arrive when the mouse leaves the bar.
        SetCapture(hwnd);
        SetWindowLongA(hwnd, kPartSlot, part);
        if (part == Thumb) {
            Geometry g = geometryOf(hwnd);
            SetWindowLongA(hwnd, kTrackSlot, GetWindowLongA(hwnd, kPosSlot));
            SetWindowLongA(hwnd, kGrabSlot, (g.vertical ? y : x) - g.thumbStart);
        } else {
            notifyParent(hwnd, codeOf(part), 0);
        }
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    }
    case WM_MOUSEMOVE: {
        // Only a held thumb follows the mouse; a held arrow or page area ignores movement.
        if (GetWindowLongA(hwnd, kPartSlot) != Thumb) return 0;
        int along = isVertical(hwnd) ? GET_Y_LPARAM(lParam) : GET_X_LPARAM(lParam);
        int position = positionAt(hwnd, along - static_cast<int>(GetWindowLongA(hwnd, kGrabSlot)));
        // Repaints only when the position really changes, though the parent hears of every move.
        if (position != static_cast<int>(GetWindowLongA(hwnd, kTrackSlot))) {
            SetWindowLongA(hwnd, kTrackSlot, position);
            InvalidateRect(hwnd, nullptr, TRUE);
        }
        notifyParent(hwnd, SB_THUMBTRACK, position);
        return 0;
    }
    case WM_LBUTTONUP: {
        LONG_PTR part = GetWindowLongA(hwnd, kPartSlot);
        if (part == None) return 0;
        int track = static_cast<int>(GetWindowLongA(hwnd, kTrackSlot));
        // Cleared before the capture is released, so the WM_CAPTURECHANGED that follows finds
        // nothing held. The bar now shows kPosSlot again, so a dragged thumb jumps back unless the
        // parent answers SB_THUMBPOSITION by setting the position.
        SetWindowLongA(hwnd, kPartSlot, None);
        if (GetCapture() == hwnd) ReleaseCapture();
        if (part == Thumb) notifyParent(hwnd, SB_THUMBPOSITION, track);
        notifyParent(hwnd, SB_ENDSCROLL, 0);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    }
    case WM_CAPTURECHANGED:
        // Another window took the capture, so the press is dropped and the thumb returns to the
        // settled position. Taking the capture again for this same window does not count.
        if (GetWindowLongA(hwnd, kPartSlot) != None && reinterpret_cast<HWND>(lParam) != hwnd) {
            SetWindowLongA(hwnd, kPartSlot, None);
            InvalidateRect(hwnd, nullptr, TRUE);
        }
        return 0;
    case SBM_SETPOS:
        return setPosition(hwnd, static_cast<int>(wParam), lParam != 0);
    case SBM_GETPOS:
        return GetWindowLongA(hwnd, kPosSlot);
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW:
        setRange(hwnd, static_cast<int>(wParam), static_cast<int>(lParam), msg == SBM_SETRANGEREDRAW);
        return 0;
    // Either pointer may be null when the caller wants just one end of the range.
    case SBM_GETRANGE:
        if (wParam) *reinterpret_cast<int*>(wParam) = static_cast<int>(GetWindowLongA(hwnd, kMinSlot));
        if (lParam) *reinterpret_cast<int*>(lParam) = static_cast<int>(GetWindowLongA(hwnd, kMaxSlot));
        return 0;
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    default:
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

int SetScrollPos(HWND hwnd, int bar, int position, BOOL redraw) {
    // Serves scroll bar controls only; the standard bars of a window's own frame are answered with
    // 0.
    if (bar != SB_CTL) return 0;
    // A negative position survives the trip through WPARAM, because the window procedure casts it
    // back to int.
    return static_cast<int>(SendMessageA(hwnd, SBM_SETPOS, static_cast<WPARAM>(position), redraw));
}

int GetScrollPos(HWND hwnd, int bar) {
    return bar == SB_CTL ? static_cast<int>(SendMessageA(hwnd, SBM_GETPOS, 0, 0)) : 0;
}

BOOL SetScrollRange(HWND hwnd, int bar, int minimum, int maximum, BOOL redraw) {
    if (bar != SB_CTL || !IsWindow(hwnd)) return FALSE;
    SendMessageA(hwnd, redraw ? SBM_SETRANGEREDRAW : SBM_SETRANGE, static_cast<WPARAM>(minimum), maximum);
    return TRUE;
}

BOOL GetScrollRange(HWND hwnd, int bar, int* minimum, int* maximum) {
    if (bar != SB_CTL || !IsWindow(hwnd)) return FALSE;
    // The message carries the caller's own pointers, which works because bar and caller share one
    // address space.
    SendMessageA(hwnd, SBM_GETRANGE, reinterpret_cast<WPARAM>(minimum), reinterpret_cast<LPARAM>(maximum));
    return TRUE;
}

} // namespace win32
