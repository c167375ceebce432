// The BUTTON class: push buttons (the default one with a darker frame), check boxes and radio buttons, drawn by
// themselves in the dialog font. A press captures the mouse; the release inside clicks: automatic check boxes
// toggle, automatic radio buttons check themselves and clear the automatic radio buttons beside them, and the parent
// receives WM_COMMAND with BN_CLICKED and the button's handle.
#include "platform/win32/Constants.h"
#include "platform/win32/Dialogs.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/User.h"

namespace win32 {

namespace {

// Byte offsets into the window's extra memory. The font handle lies at 0 and the state bits at 8,
// eight bytes apart so that neither overwrites the other.
constexpr int kFontSlot = 0;
constexpr int kStateSlot = 8;
// kChecked and kPushed have the values of BST_CHECKED and BST_PUSHED, so BM_GETSTATE can hand them
// out untranslated. kTracking lies outside both and stays private to this file.
constexpr LONG_PTR kChecked = 0x0001;
constexpr LONG_PTR kPushed = 0x0004;   // the pressed look: the button is held and the pointer is over it
constexpr LONG_PTR kTracking = 0x0100; // the button went down on this button and has not come up
// The box of check boxes and radio buttons, and the space between it and the text.
constexpr int kBoxSize = 13;
constexpr int kBoxGap = 4;

// The style is read afresh on each call, so a type changed at run time counts from the next paint
// or click.
DWORD typeOf(HWND hwnd) {
    return static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE)) & BS_TYPEMASK;
}

// Decides both the drawing and whether BM_SETCHECK has an effect: a push button never gets
// kChecked through that message.
bool isBoxButton(DWORD type) {
    return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
}

LONG_PTR stateOf(HWND hwnd) {
    return GetWindowLongA(hwnd, kStateSlot);
}

// All changes of the state bits go through here. An unchanged state returns early, otherwise each
// mouse move during a press would repaint the button.
void setState(HWND hwnd, LONG_PTR state) {
    if (state == stateOf(hwnd)) return;
    SetWindowLongA(hwnd, kStateSlot, state);
    InvalidateRect(hwnd, nullptr, TRUE);
}

// LineTo leaves out its end point, and the corners depend on that. For a rectangle 0,0,10,10 the
// light pen ends at (8,0), the dark pen starts at (9,0), runs down to (9,9) and then left. Its
// target of r.left - 1 makes it cover (0,9), so the dark colour owns the bottom-left corner.
void edge(HDC dc, const RECT& r, COLORREF topLeft, COLORREF bottomRight) {
    HPEN light = CreatePen(PS_SOLID, 1, topLeft);
    HPEN dark = CreatePen(PS_SOLID, 1, bottomRight);
    HGDIOBJ old = SelectObject(dc, light);
    MoveToEx(dc, r.left, r.bottom - 1, nullptr);
    LineTo(dc, r.left, r.top);
    LineTo(dc, r.right - 1, r.top);
    SelectObject(dc, dark);
    LineTo(dc, r.right - 1, r.bottom - 1);
    LineTo(dc, r.left - 1, r.bottom - 1);
    // A pen still selected into a DC must not be deleted, so the old one goes back first.
    SelectObject(dc, old);
    DeleteObject(light);
    DeleteObject(dark);
}

void paintButton(HWND hwnd, HDC dc) {
    RECT r;
    GetClientRect(hwnd, &r);
    DWORD type = typeOf(hwnd);
    LONG_PTR state = stateOf(hwnd);
    bool enabled = IsWindowEnabled(hwnd) != FALSE;
    bool pushed = (state & kPushed) != 0;
    FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    // A caption longer than 255 characters is drawn cut off.
    char text[256];
    int length = GetWindowTextA(hwnd, text, sizeof text);
    // Without a WM_SETFONT the slot is null: the DC's own font is used and there is nothing to
    // restore at the end.
    auto font = reinterpret_cast<HFONT>(GetWindowLongA(hwnd, kFontSlot));
    HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));

    if (isBoxButton(type)) {
        // Centres the box vertically: a client height of 20 gives top 3, so the box spans 3 to 16.
        int top = (r.bottom - r.top - kBoxSize) / 2;
        RECT box{0, top, kBoxSize, top + kBoxSize};
        bool radio = type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
        HBRUSH fill = GetSysColorBrush(pushed || !enabled ? COLOR_BTNFACE : COLOR_WINDOW);
        HPEN frame = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
        HGDIOBJ oldPen = SelectObject(dc, frame);
        HGDIOBJ oldBrush = SelectObject(dc, fill);
        if (radio) {
            Ellipse(dc, box.left, box.top, box.right, box.bottom);
        } else {
            Rectangle(dc, box.left, box.top, box.right, box.bottom);
        }
        SelectObject(dc, oldPen);
        SelectObject(dc, oldBrush);
        DeleteObject(frame);
        if (state & kChecked) {
            HBRUSH ink = CreateSolidBrush(GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
            if (radio) {
                HPEN none = CreatePen(PS_SOLID, 1, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
                HGDIOBJ p = SelectObject(dc, none);
                HGDIOBJ b = SelectObject(dc, ink);
                // Four pixels in from each side of the 13-pixel box leave a dot 5 pixels across.
                Ellipse(dc, box.left + 4, box.top + 4, box.right - 4, box.bottom - 4);
                SelectObject(dc, p);
                SelectObject(dc, b);
                DeleteObject(none);
            } else {
                // A tick of two strokes, three pixels thick.
                for (int i = 0; i < 3; ++i) {
                    // Each pass draws the whole tick one pixel lower. For i = 0 the short stroke
                    // is (3,5), (4,6) and the long one climbs from (5,6) to (9,2), counted from
                    // the box's corner.
                    RECT a{box.left + 3, box.top + 5 + i, box.left + 4, box.top + 8 + i};
                    for (int step = 0; step < 2; ++step) {
                        RECT dot{a.left + step, a.top + step, a.left + step + 1, a.top + step + 1};
                        FillRect(dc, &dot, ink);
                    }
                    for (int step = 0; step < 5; ++step) {
                        RECT dot{box.left + 5 + step, box.top + 6 + i - step, box.left + 6 + step,
                                 box.top + 7 + i - step};
                        FillRect(dc, &dot, ink);
                    }
                }
            }
            DeleteObject(ink);
        }
        RECT label{kBoxSize + kBoxGap, r.top, r.right, r.bottom};
        DrawTextA(dc, text, length, &label, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    } else {
        bool isDefault = type == BS_DEFPUSHBUTTON;
        RECT face = r;
        // The default button's extra frame takes the outermost pixel, so the bevel moves in by
        // one; the label still uses the full rectangle and stays centred.
        if (isDefault) {
            FrameRect(dc, &face, GetSysColorBrush(COLOR_WINDOWFRAME));
            InflateRect(&face, -1, -1);
        }
        if (pushed) {
            FrameRect(dc, &face, GetSysColorBrush(COLOR_BTNSHADOW));
        } else {
            edge(dc, face, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_3DDKSHADOW));
            RECT inner = face;
            InflateRect(&inner, -1, -1);
            edge(dc, inner, GetSysColor(COLOR_3DLIGHT), GetSysColor(COLOR_BTNSHADOW));
        }
        RECT label = r;
        if (pushed) OffsetRect(&label, 1, 1);
        DrawTextA(dc, text, length, &label, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    if (oldFont) SelectObject(dc, oldFont);
}

// Every automatic radio button under the same parent counts as one set, wherever it stands among
// the children.
void clearRadioSiblings(HWND hwnd) {
    HWND parent = GetParent(hwnd);
    for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (c == hwnd) continue;
        char name[16];
        GetClassNameA(c, name, sizeof name);
        // The type bits mean something else in other window classes, so the class name is tested
        // first, by its initial letter only.
        if ((name[0] == 'B' || name[0] == 'b') && typeOf(c) == BS_AUTORADIOBUTTON) SendMessageA(c, BM_SETCHECK, 0, 0);
    }
}

// Shared by the mouse release and BM_CLICK. The check changes before the parent hears of it, so a
// WM_COMMAND handler that asks BM_GETCHECK gets the new value. Types that are not automatic only
// notify.
void click(HWND hwnd) {
    DWORD type = typeOf(hwnd);
    if (type == BS_AUTOCHECKBOX) {
        SendMessageA(hwnd, BM_SETCHECK, (stateOf(hwnd) & kChecked) ? BST_UNCHECKED : BST_CHECKED, 0);
    } else if (type == BS_AUTORADIOBUTTON) {
        clearRadioSiblings(hwnd);
        SendMessageA(hwnd, BM_SETCHECK, BST_CHECKED, 0);
    }
    // Sent, not posted: the parent's handler has run by the time this returns and may have
    // destroyed the button, so hwnd is not used afterwards.
    SendMessageA(GetParent(hwnd), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), BN_CLICKED),
                 reinterpret_cast<LPARAM>(hwnd));
}

// While the mouse is captured the pointer can be left of or above the button, so the coordinates
// must be read as signed.
bool pointInside(HWND hwnd, LPARAM lParam) {
    RECT r;
    GetClientRect(hwnd, &r);
    POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    return PtInRect(&r, p) != FALSE;
}

} // namespace

LRESULT buttonWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        paintButton(hwnd, dc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    // Claims the background as erased: paintButton fills the whole client area itself, and a
    // separate erase would flicker.
    case WM_ERASEBKGND:
        return 1;
    case WM_LBUTTONDOWN:
    // The second press of a quick pair can arrive as a double click; taking it as a press lets
    // both clicks count.
    case WM_LBUTTONDBLCLK:
        SetCapture(hwnd);
        setState(hwnd, stateOf(hwnd) | kPushed | kTracking);
        return 0;
    case WM_MOUSEMOVE:
        if (stateOf(hwnd) & kTracking) {
            LONG_PTR s = stateOf(hwnd);
            // Sliding off the held button pops it up and sliding back presses it again; tracking
            // goes on either way.
            setState(hwnd, pointInside(hwnd, lParam) ? (s | kPushed) : (s & ~kPushed));
        }
        return 0;
    case WM_LBUTTONUP: {
        LONG_PTR s = stateOf(hwnd);
        if (!(s & kTracking)) return 0;
        // The bits are cleared before the capture is released, because ReleaseCapture sends
        // WM_CAPTURECHANGED here and that handler then finds nothing to change. The click comes
        // last, with the mouse free for whatever the parent opens.
        setState(hwnd, s & ~(kPushed | kTracking));
        if (GetCapture() == hwnd) ReleaseCapture();
        if (pointInside(hwnd, lParam)) click(hwnd);
        return 0;
    }
    case WM_CAPTURECHANGED:
        // Losing the capture in mid-press cancels it: the later release fails the kTracking test
        // and does not click.
        setState(hwnd, stateOf(hwnd) & ~(kPushed | kTracking));
        return 0;
    case BM_CLICK:
        click(hwnd);
        return 0;
    case BM_GETCHECK:
        return (stateOf(hwnd) & kChecked) ? BST_CHECKED : BST_UNCHECKED;
    case BM_SETCHECK:
        // Any value but BST_CHECKED clears the check. The parent is not told; only click notifies
        // it.
        if (isBoxButton(typeOf(hwnd)))
            setState(hwnd, wParam == BST_CHECKED ? (stateOf(hwnd) | kChecked) : (stateOf(hwnd) & ~kChecked));
        return 0;
    case BM_GETSTATE:
        return stateOf(hwnd) & (kChecked | kPushed);
    case BM_SETSTATE:
        // Changes the look alone. Without kTracking, a later mouse release does not turn it into a
        // click.
        setState(hwnd, wParam ? (stateOf(hwnd) | kPushed) : (stateOf(hwnd) & ~kPushed));
        return 0;
    case WM_SETFONT:
        // The handle is only stored and never deleted here, so whoever set the font must keep it
        // alive while the button uses it.
        SetWindowLongA(hwnd, kFontSlot, static_cast<LONG_PTR>(wParam));
        if (LOWORD(static_cast<uintptr_t>(lParam))) InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return GetWindowLongA(hwnd, kFontSlot);
    case WM_SETTEXT:
    case WM_ENABLE: {
        // The default handling comes first so that the repaint finds the new caption in place.
        LRESULT r = DefWindowProcA(hwnd, msg, wParam, lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return r;
    }
    default:
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

} // namespace win32
