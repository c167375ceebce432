// The dialog manager: dialogs from template records, their nested modal loop and keyboard, the item helpers, and
// the STATIC class of their texts.
#include "platform/win32/Dialogs.h"

#include "platform/win32/Constants.h"
#include "platform/win32/DialogRun.h"
#include "platform/win32/Edit.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/InputDriver.h"
#include "platform/win32/Resources.h"
#include "platform/win32/User.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace win32 {

namespace {

// The font a template names is made at its point size on a 96 dpi screen, as the dialog's text is measured in it.
constexpr int kPointsPerInch = 72;
// The letters whose average width is a dialog's horizontal base unit.
constexpr const char* kBaseUnitLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
// Window extra bytes of the control classes: the font at 0, the button state at 8.
constexpr int kFontSlot = 0;
constexpr int kControlExtraBytes = 16;

struct DialogState {
    DLGPROC proc = nullptr;
    LONG_PTR result = 0;
    bool ended = false;
    HFONT font = nullptr;
    int baseX = 6;
    int baseY = 13;
};

// Live dialogs by window; an entry goes with its window's WM_NCDESTROY.
std::map<HWND, DialogState>& dialogs() {
    static std::map<HWND, DialogState> table;
    return table;
}

DialogState* stateOf(HWND dialog) {
    auto it = dialogs().find(dialog);
    return it == dialogs().end() ? nullptr : &it->second;
}

LRESULT dialogWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    DialogState* state = stateOf(hwnd);
    if (state && state->proc) {
        LONG_PTR handled = state->proc(hwnd, msg, wParam, lParam);
        if (handled && msg != WM_NCDESTROY) return handled;
    }
    switch (msg) {
    case WM_CLOSE:
        // The close box and WM_CLOSE cancel, as Escape does, whether or not a Cancel button is shown.
        PostMessageA(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(hwnd, IDCANCEL)));
        return 0;
    case WM_ERASEBKGND: {
        RECT r;
        GetClientRect(hwnd, &r);
        FillRect(reinterpret_cast<HDC>(wParam), &r, GetSysColorBrush(COLOR_BTNFACE));
        return 1;
    }
    case WM_GETFONT:
        return state ? reinterpret_cast<LRESULT>(state->font) : 0;
    case WM_NCDESTROY:
        if (state) {
            if (state->font) DeleteObject(state->font);
            dialogs().erase(hwnd);
        }
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    default:
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

LRESULT staticWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT r;
        GetClientRect(hwnd, &r);
        FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
        char text[1024];
        int length = GetWindowTextA(hwnd, text, sizeof text);
        auto font = reinterpret_cast<HFONT>(GetWindowLongA(hwnd, kFontSlot));
        HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(IsWindowEnabled(hwnd) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
        DWORD style = static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE));
        UINT align = (style & 3) == SS_CENTER ? DT_CENTER : ((style & 3) == SS_RIGHT ? DT_RIGHT : DT_LEFT);
        DrawTextA(dc, text, length, &r, align | DT_WORDBREAK);
        if (old) SelectObject(dc, old);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        return 1; // the paint fills the whole control
    case WM_SETFONT:
        SetWindowLongA(hwnd, kFontSlot, static_cast<LONG_PTR>(wParam));
        if (LOWORD(static_cast<uintptr_t>(lParam))) InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return GetWindowLongA(hwnd, kFontSlot);
    case WM_SETTEXT:
    case WM_ENABLE: {
        LRESULT r = DefWindowProcA(hwnd, msg, wParam, lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return r;
    }
    default:
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

int scaleUnits(int units, int base, int divisor) {
    return (units * base + divisor / 2) / divisor;
}

HWND defaultButtonOf(HWND dialog, bool& found) {
    found = false;
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        char name[16];
        GetClassNameA(c, name, sizeof name);
        DWORD style = static_cast<DWORD>(GetWindowLongA(c, GWL_STYLE));
        if ((name[0] == 'B' || name[0] == 'b') && (style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
            found = true;
            return c;
        }
    }
    return nullptr;
}

// Tab and Shift+Tab: the focus moves to the next (previous) shown, enabled control that is a tab stop, round the
// dialog; a field it lands on has its text selected, ready to be typed over.
void moveTabFocus(HWND dialog, bool back) {
    std::vector<HWND> stops;
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        DWORD style = static_cast<DWORD>(GetWindowLongA(c, GWL_STYLE));
        if ((style & WS_TABSTOP) && IsWindowVisible(c) && IsWindowEnabled(c)) stops.push_back(c);
    }
    if (stops.empty()) return;
    HWND focus = GetFocus();
    auto at = std::find_if(stops.begin(), stops.end(), [&](HWND c) { return c == focus || IsChild(c, focus); });
    size_t n = stops.size();
    size_t i = at == stops.end() ? (back ? n - 1 : 0)
                                 : (static_cast<size_t>(at - stops.begin()) + (back ? n - 1 : 1)) % n;
    SetFocus(stops[i]);
    char name[16] = {};
    GetClassNameA(stops[i], name, sizeof name);
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    if (lower == "edit") SendMessageA(stops[i], EM_SETSEL, 0, -1);
}

// The dialog's own keys, taken before the message is dispatched: Enter presses the default button, Escape cancels,
// Tab moves the focus.
bool handleDialogKey(HWND dialog, const MSG& m) {
    if (m.message != WM_KEYDOWN || !(m.hwnd == dialog || IsChild(dialog, m.hwnd))) return false;
    if (m.wParam == static_cast<WPARAM>(VK_TAB) &&
        !(SendMessageA(m.hwnd, WM_GETDLGCODE, m.wParam, 0) & (DLGC_WANTTAB | DLGC_WANTALLKEYS))) {
        moveTabFocus(dialog, (GetKeyState(VK_SHIFT) & 0x8000) != 0);
        return true;
    }
    if (m.wParam == static_cast<WPARAM>(VK_RETURN)) {
        bool found = false;
        HWND button = defaultButtonOf(dialog, found);
        if (!found) {
            SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        } else if (IsWindowVisible(button) && IsWindowEnabled(button)) {
            SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED),
                         reinterpret_cast<LPARAM>(button));
        } else {
            MessageBeep(0);
        }
        return true;
    }
    if (m.wParam == static_cast<WPARAM>(VK_ESCAPE)) {
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
        return true;
    }
    return false;
}

void paintNow(HWND dialog) {
    UpdateWindow(dialog);
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) UpdateWindow(c);
}

// Ends a dialog however its loop is left (a script failure in a test throws through it): the owner is enabled again
// when the dialog had disabled it, before the window goes, so that the activation can return to the owner.
class DialogScope {
public:
    DialogScope(HWND dialog, HWND owner) : dialog_(dialog), owner_(owner) {
        // The dialog takes the mouse from a control that still holds the capture (a drag whose drop asks a
        // question): otherwise the person's first click on the dialog would reach that control instead.
        if (GetCapture()) ReleaseCapture();
        if (owner_ && IsWindowEnabled(owner_)) {
            EnableWindow(owner_, FALSE);
            reenable_ = true;
        }
    }
    ~DialogScope() {
        if (reenable_ && IsWindow(owner_)) EnableWindow(owner_, TRUE);
        if (IsWindow(dialog_)) DestroyWindow(dialog_);
    }
    DialogScope(const DialogScope&) = delete;
    DialogScope& operator=(const DialogScope&) = delete;

private:
    HWND dialog_;
    HWND owner_;
    bool reenable_ = false;
};

void registerControlClass(const char* name, WNDPROC proc, UINT style, int extraBytes, HBRUSH background) {
    WNDCLASSA wc{};
    wc.style = style | CS_GLOBALCLASS;
    wc.lpfnWndProc = proc;
    wc.cbWndExtra = extraBytes;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = background;
    wc.lpszClassName = name;
    RegisterClassA(&wc);
}

} // namespace

LRESULT buttonWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);    // Buttons.cpp
LRESULT scrollBarWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam); // ScrollBars.cpp

void registerSystemControlClasses() {
    WNDCLASSA existing;
    if (GetClassInfoA(nullptr, "BUTTON", &existing)) return;
    registerControlClass("BUTTON", buttonWindowProc, CS_DBLCLKS, kControlExtraBytes, nullptr);
    registerControlClass("STATIC", staticWindowProc, 0, kControlExtraBytes, nullptr);
    registerControlClass("SCROLLBAR", scrollBarWindowProc, CS_DBLCLKS, 48, nullptr);
    registerControlClass(kDialogClassName, dialogWindowProc, CS_DBLCLKS | CS_SAVEBITS, 30, nullptr);
}

namespace {

// The template's font, and the base units of its dialog units measured in it.
void makeFont(const DialogTemplate* t, DialogState& state) {
    if (!(t->style & DS_SETFONT)) return;
    int height = -(t->pointSize * 96 + kPointsPerInch / 2) / kPointsPerInch;
    state.font = CreateFontA(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                             DEFAULT_QUALITY, DEFAULT_PITCH, t->fontFace);
    HDC screen = GetDC(nullptr);
    HGDIOBJ old = SelectObject(screen, state.font);
    SIZE size{};
    GetTextExtentPoint32A(screen, kBaseUnitLetters, 52, &size);
    TEXTMETRICA tm{};
    GetTextMetricsA(screen, &tm);
    SelectObject(screen, old);
    ReleaseDC(nullptr, screen);
    if (size.cx > 0) state.baseX = (size.cx / 26 + 1) / 2;
    if (tm.tmHeight > 0) state.baseY = tm.tmHeight;
}

} // namespace

LONG_PTR runDialog(HINSTANCE instance, const DialogTemplate* t, HWND owner, DLGPROC proc, LPARAM param,
                   driver::ModalKind kind, const std::string& name, LONG_PTR runLoopAnswer, void* data) {
    registerSystemControlClasses();
    // Entries of windows a desktop reset took away without their last messages are dropped here.
    for (auto it = dialogs().begin(); it != dialogs().end();)
        it = IsWindow(it->first) ? std::next(it) : dialogs().erase(it);
    if (!t || (t->itemCount > 0 && !t->items) || t->itemCount < 0) return -1;

    DialogState state;
    state.proc = proc;
    makeFont(t, state);

    DWORD style = (t->style & 0xFFFF0000u) & ~WS_VISIBLE;
    DWORD exStyle = t->exStyle | ((t->style & DS_MODALFRAME) ? WS_EX_DLGMODALFRAME : 0);
    RECT r{0, 0, scaleUnits(t->cx, state.baseX, 4), scaleUnits(t->cy, state.baseY, 8)};
    AdjustWindowRectEx(&r, style, FALSE, exStyle);
    // The template's point is the window's top-left corner, counted from the owner's client area (from the screen
    // without an owner), and the whole window stays on the screen: a dialog at (0, 0) must not put its caption
    // above the screen's edge where no one can see or move it.
    POINT at{scaleUnits(t->x, state.baseX, 4), scaleUnits(t->y, state.baseY, 8)};
    if (owner && !(style & WS_CHILD)) ClientToScreen(owner, &at);
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN), screenHeight = GetSystemMetrics(SM_CYSCREEN);
    at.x = std::max<LONG>(0, std::min<LONG>(at.x, screenWidth - (r.right - r.left)));
    at.y = std::max<LONG>(0, std::min<LONG>(at.y, screenHeight - (r.bottom - r.top)));
    OffsetRect(&r, at.x - r.left, at.y - r.top);
    HWND dialog = CreateWindowExA(exStyle, kDialogClassName, t->caption ? t->caption : "", style, r.left, r.top,
                                  r.right - r.left, r.bottom - r.top, owner, nullptr, instance, nullptr);
    if (!dialog) {
        if (state.font) DeleteObject(state.font);
        return -1;
    }
    dialogs()[dialog] = state;
    DialogScope scope(dialog, owner);

    for (int i = 0; i < t->itemCount; ++i) {
        const DialogItemTemplate& item = t->items[i];
        int x = scaleUnits(item.x, state.baseX, 4), y = scaleUnits(item.y, state.baseY, 8);
        HWND control =
            CreateWindowExA(item.exStyle, item.className, item.text ? item.text : "", item.style | WS_CHILD, x, y,
                            scaleUnits(item.cx, state.baseX, 4), scaleUnits(item.cy, state.baseY, 8), dialog,
                            reinterpret_cast<HMENU>(static_cast<intptr_t>(item.id)), instance, nullptr);
        // As on Windows, a control that cannot be made fails the whole dialog.
        if (!control) return -1;
        SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(state.font), FALSE);
    }
    LRESULT setDefaultFocus = SendMessageA(dialog, WM_INITDIALOG, 0, param);
    DialogState* live = stateOf(dialog);
    if (live && !live->ended) {
        ShowWindow(dialog, SW_SHOW);
        // A procedure that answers FALSE has put the focus where it wants it; only a focus left outside the dialog
        // is moved into it.
        HWND focus = GetFocus();
        if (setDefaultFocus || !focus || (focus != dialog && !IsChild(dialog, focus))) SetFocus(dialog);
        paintNow(dialog);
        LONG_PTR press = driver::enterModal(kind, name, dialog, data, runLoopAnswer);
        live = stateOf(dialog);
        if (live && !live->ended && press != runLoopAnswer) {
            SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(press), BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(dialog, static_cast<int>(press))));
        }
    }
    MSG m;
    while ((live = stateOf(dialog)) && !live->ended) {
        if (!PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE)) {
            WaitMessage();
            continue;
        }
        if (!GetMessageA(&m, nullptr, 0, 0)) {
            // A quit message ends the dialog and is left for the loop outside it.
            PostQuitMessage(static_cast<int>(m.wParam));
            break;
        }
        if (handleDialogKey(dialog, m)) continue;
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
    live = stateOf(dialog);
    return live ? live->result : 0;
}

LONG_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc, LPARAM param) {
    HRSRC found = FindResourceA(instance, templateName, RT_DIALOG);
    if (!found || SizeofResource(instance, found) < sizeof(DialogTemplate)) return -1;
    const auto* t = static_cast<const DialogTemplate*>(LockResource(LoadResource(instance, found)));
    return runDialog(instance, t, owner, proc, param, driver::ModalKind::Dialog, t && t->caption ? t->caption : "", 0,
                     nullptr);
}

BOOL EndDialog(HWND dialog, LONG_PTR result) {
    DialogState* state = stateOf(dialog);
    if (!state) return FALSE;
    state->result = result;
    state->ended = true;
    return TRUE;
}

BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text) {
    HWND item = GetDlgItem(dialog, id);
    return item ? SetWindowTextA(item, text) : FALSE;
}

UINT GetDlgItemTextA(HWND dialog, int id, LPSTR buffer, int size) {
    HWND item = GetDlgItem(dialog, id);
    if (!item) {
        if (buffer && size > 0) buffer[0] = '\0';
        return 0;
    }
    return static_cast<UINT>(GetWindowTextA(item, buffer, size));
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
    HWND item = GetDlgItem(dialog, id);
    if (!item) return FALSE;
    SendMessageA(item, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
    HWND item = GetDlgItem(dialog, id);
    return item ? static_cast<UINT>(SendMessageA(item, BM_GETCHECK, 0, 0)) : 0;
}

LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam) {
    HWND item = GetDlgItem(dialog, id);
    return item ? SendMessageA(item, msg, wParam, lParam) : 0;
}

BOOL MapDialogRect(HWND dialog, RECT* rect) {
    DialogState* state = stateOf(dialog);
    if (!state || !rect) return FALSE;
    rect->left = scaleUnits(rect->left, state->baseX, 4);
    rect->right = scaleUnits(rect->right, state->baseX, 4);
    rect->top = scaleUnits(rect->top, state->baseY, 8);
    rect->bottom = scaleUnits(rect->bottom, state->baseY, 8);
    return TRUE;
}

} // namespace win32
