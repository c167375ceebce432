// MessageBoxA: a real dialog with the text and the buttons its type asks for, answered by the input driver's script
// (a modal entry of kind MessageBox named by the text). The script's answer ends the box with that value at once;
// kRunMessageBoxLoop lets the box run on the input the step queued.
#include "platform/win32/Constants.h"
#include "platform/win32/DialogRun.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/User.h"

#include <algorithm>
#include <string>
#include <vector>

namespace win32 {

namespace {

// Layout in dialog units of "MS Sans Serif" 8: margins, the widest a line of text may run before it wraps, and the
// buttons.
constexpr int kMargin = 10;
constexpr int kMaxTextWidthPixels = 360;
constexpr int kButtonWidth = 50;
constexpr int kButtonHeight = 14;
constexpr int kButtonGap = 6;
constexpr int kMinimumWidth = 120;
constexpr int kTextId = 0xFFFF;
constexpr UINT MB_TYPEMASK = 0x0000000F;

struct Button {
    int id;
    const char* text;
};

std::vector<Button> buttonsOf(UINT type) {
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
    case MB_YESNOCANCEL:
        return {{IDYES, "&Yes"}, {IDNO, "&No"}, {IDCANCEL, "Cancel"}};
    case MB_YESNO:
        return {{IDYES, "&Yes"}, {IDNO, "&No"}};
    default:
        return {{IDOK, "OK"}};
    }
}

struct BoxParams {
    std::vector<Button> buttons;
};

LONG_PTR messageBoxProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_INITDIALOG) {
        SetWindowLongA(dialog, GWL_USERDATA, lParam);
        RECT r{};
        GetWindowRect(dialog, &r);
        SetWindowPos(dialog, nullptr, (GetSystemMetrics(SM_CXSCREEN) - (r.right - r.left)) / 2,
                     (GetSystemMetrics(SM_CYSCREEN) - (r.bottom - r.top)) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        return 1;
    }
    if (msg != WM_COMMAND) return 0;
    const auto* params = reinterpret_cast<const BoxParams*>(GetWindowLongA(dialog, GWL_USERDATA));
    int id = LOWORD(wParam);
    if (id == IDCANCEL && params) {
        // Escape and the close box: Cancel when the box has it, OK when OK is its only button, else nothing.
        bool hasCancel = std::any_of(params->buttons.begin(), params->buttons.end(),
                                     [](const Button& b) { return b.id == IDCANCEL; });
        if (!hasCancel) {
            if (params->buttons.size() == 1 && params->buttons[0].id == IDOK) EndDialog(dialog, IDOK);
            return 1;
        }
    }
    EndDialog(dialog, id);
    return 1;
}

} // namespace

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    std::string message = text ? text : "";
    BoxParams params{buttonsOf(type)};

    // The text's size in dialog units, measured in the box's font.
    DialogTemplate probe{DS_SETFONT, 0, 0, 0, 0, 0, "", "MS Sans Serif", 8, nullptr, 0};
    HFONT font = CreateFontA(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                             DEFAULT_QUALITY, DEFAULT_PITCH, probe.fontFace);
    HDC screen = GetDC(nullptr);
    HGDIOBJ old = SelectObject(screen, font);
    SIZE letters{};
    GetTextExtentPoint32A(screen, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &letters);
    TEXTMETRICA tm{};
    GetTextMetricsA(screen, &tm);
    RECT textRect{0, 0, kMaxTextWidthPixels, 0};
    DrawTextA(screen, message.c_str(), static_cast<int>(message.size()), &textRect, DT_CALCRECT | DT_WORDBREAK);
    SelectObject(screen, old);
    ReleaseDC(nullptr, screen);
    DeleteObject(font);
    int baseX = std::max(1, (static_cast<int>(letters.cx) / 26 + 1) / 2);
    int baseY = std::max(1, static_cast<int>(tm.tmHeight));
    int textWidth = (textRect.right * 4 + baseX - 1) / baseX + 2;
    int textHeight = std::max(8, (textRect.bottom * 8 + baseY - 1) / baseY);

    int count = static_cast<int>(params.buttons.size());
    int row = count * kButtonWidth + (count - 1) * kButtonGap;
    int width = std::max({textWidth + 2 * kMargin, row + 2 * kMargin, kMinimumWidth});
    int buttonsTop = kMargin + textHeight + kMargin;
    int height = buttonsTop + kButtonHeight + kMargin / 2 + 3;

    std::vector<DialogItemTemplate> items;
    items.push_back({WS_CHILD | WS_VISIBLE | SS_LEFT, 0, static_cast<short>(kMargin), static_cast<short>(kMargin),
                     static_cast<short>(textWidth), static_cast<short>(textHeight), kTextId, "STATIC",
                     message.c_str()});
    int x = (width - row) / 2;
    for (int i = 0; i < count; ++i) {
        DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (i == 0 ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        items.push_back({style, 0, static_cast<short>(x), static_cast<short>(buttonsTop),
                         static_cast<short>(kButtonWidth), static_cast<short>(kButtonHeight), params.buttons[i].id,
                         "BUTTON", params.buttons[i].text});
        x += kButtonWidth + kButtonGap;
    }
    DialogTemplate t{WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
                     0,
                     0,
                     0,
                     static_cast<short>(width),
                     static_cast<short>(height),
                     caption ? caption : "Error",
                     "MS Sans Serif",
                     8,
                     items.data(),
                     static_cast<int>(items.size())};
    LONG_PTR result = runDialog(nullptr, &t, owner, messageBoxProc, reinterpret_cast<LPARAM>(&params),
                                driver::ModalKind::MessageBox, message, kRunMessageBoxLoop, nullptr);
    return static_cast<int>(result);
}

} // namespace win32
