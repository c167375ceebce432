// The colour chooser dialog (see ColorChooser.h).
#include "platform/win32/ColorChooser.h"

#include "platform/win32/Constants.h"
#include "platform/win32/DialogRun.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/User.h"

#include <cstdio>
#include <vector>

namespace win32 {

namespace {

// Swatches in dialog pixels: 8 across, basic colours in 6 rows, custom colours in 2.
constexpr int kColumns = 8;
constexpr int kBasicRows = 6;
constexpr int kSwatch = 18;
constexpr int kSwatchGap = 5;
constexpr int kLeft = 8;
constexpr int kBasicTop = 22;
constexpr int kCustomLabelTop = kBasicTop + kBasicRows * (kSwatch + kSwatchGap) + 4;
constexpr int kCustomTop = kCustomLabelTop + 16;
constexpr int kPreviewLeft = kLeft + kColumns * (kSwatch + kSwatchGap) + 12;
constexpr int kPreviewSize = 64;
constexpr int kRedId = 706, kGreenId = 707, kBlueId = 708;

// The basic colours: five rows of eight hues from dark to light, then a row of greys.
const std::vector<COLORREF>& basicColors() {
    static const std::vector<COLORREF> colors = [] {
        const BYTE hues[kColumns][3] = {{255, 0, 0},   {255, 128, 0}, {255, 255, 0}, {0, 192, 0},
                                        {0, 255, 255}, {0, 64, 255},  {128, 0, 255}, {255, 0, 255}};
        const int levels[5][2] = {{128, 0}, {192, 0}, {255, 0}, {255, 96}, {255, 176}}; // scale, then lighten
        std::vector<COLORREF> out;
        for (const auto& level : levels) {
            for (const auto& hue : hues) {
                BYTE c[3];
                for (int i = 0; i < 3; ++i) {
                    int v = hue[i] * level[0] / 255;
                    c[i] = static_cast<BYTE>(v + (255 - v) * level[1] / 255);
                }
                out.push_back(RGB(c[0], c[1], c[2]));
            }
        }
        for (int i = 0; i < kColumns; ++i) {
            auto g = static_cast<BYTE>(i * 255 / (kColumns - 1));
            out.push_back(RGB(g, g, g));
        }
        return out;
    }();
    return colors;
}

struct ChooserState {
    CHOOSECOLORA* cc;
    COLORREF original;
};

RECT swatchRect(int top, int index) {
    int x = kLeft + (index % kColumns) * (kSwatch + kSwatchGap);
    int y = top + (index / kColumns) * (kSwatch + kSwatchGap);
    return {x, y, x + kSwatch, y + kSwatch};
}

void fillColor(HDC dc, const RECT& r, COLORREF c) {
    HBRUSH brush = CreateSolidBrush(c);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

void drawSwatch(HDC dc, const RECT& r, COLORREF c, bool chosen) {
    RECT frame = r;
    InflateRect(&frame, 2, 2);
    FrameRect(dc, &frame, GetSysColorBrush(chosen ? COLOR_WINDOWTEXT : COLOR_BTNFACE));
    RECT inner = r;
    FrameRect(dc, &inner, GetSysColorBrush(COLOR_BTNSHADOW));
    InflateRect(&inner, -1, -1);
    fillColor(dc, inner, c);
}

void showValues(HWND dialog, COLORREF c) {
    char text[32];
    std::snprintf(text, sizeof text, "Red: %d", GetRValue(c));
    SetDlgItemTextA(dialog, kRedId, text);
    std::snprintf(text, sizeof text, "Green: %d", GetGValue(c));
    SetDlgItemTextA(dialog, kGreenId, text);
    std::snprintf(text, sizeof text, "Blue: %d", GetBValue(c));
    SetDlgItemTextA(dialog, kBlueId, text);
}

void choose(HWND dialog, ChooserState& s, COLORREF c) {
    s.cc->rgbResult = c;
    showValues(dialog, c);
    InvalidateRect(dialog, nullptr, FALSE);
}

LONG_PTR chooserProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* s = reinterpret_cast<ChooserState*>(GetWindowLongA(dialog, GWL_USERDATA));
    switch (msg) {
    case WM_INITDIALOG:
        SetWindowLongA(dialog, GWL_USERDATA, lParam);
        s = reinterpret_cast<ChooserState*>(lParam);
        showValues(dialog, s->cc->rgbResult);
        return 1;
    case WM_PAINT: {
        if (!s) return 0;
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(dialog, &ps);
        RECT client;
        GetClientRect(dialog, &client);
        FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
        COLORREF current = s->cc->rgbResult;
        const std::vector<COLORREF>& basic = basicColors();
        for (size_t i = 0; i < basic.size(); ++i)
            drawSwatch(dc, swatchRect(kBasicTop, static_cast<int>(i)), basic[i], basic[i] == current);
        for (int i = 0; i < kCustomColorCount; ++i) {
            COLORREF c = s->cc->lpCustColors[i] & 0xFFFFFF;
            drawSwatch(dc, swatchRect(kCustomTop, i), c, c == current);
        }
        if (s->cc->Flags & CC_FULLOPEN) {
            RECT preview{kPreviewLeft, kBasicTop, kPreviewLeft + kPreviewSize, kBasicTop + kPreviewSize};
            FrameRect(dc, &preview, GetSysColorBrush(COLOR_WINDOWTEXT));
            InflateRect(&preview, -1, -1);
            fillColor(dc, preview, current);
        }
        EndPaint(dialog, &ps);
        return 1;
    }
    case WM_LBUTTONDOWN: {
        if (!s) return 0;
        POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        const std::vector<COLORREF>& basic = basicColors();
        for (size_t i = 0; i < basic.size(); ++i) {
            RECT r = swatchRect(kBasicTop, static_cast<int>(i));
            if (PtInRect(&r, p)) choose(dialog, *s, basic[i]);
        }
        for (int i = 0; i < kCustomColorCount; ++i) {
            RECT r = swatchRect(kCustomTop, i);
            if (PtInRect(&r, p)) choose(dialog, *s, s->cc->lpCustColors[i] & 0xFFFFFF);
        }
        return 1;
    }
    case WM_COMMAND:
        if (!s) return 0;
        if (LOWORD(wParam) == IDOK) {
            EndDialog(dialog, TRUE);
            return 1;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            s->cc->rgbResult = s->original;
            EndDialog(dialog, FALSE);
            return 1;
        }
        return 0;
    default:
        return 0;
    }
}

} // namespace

BOOL ChooseColorA(CHOOSECOLORA* cc) {
    // The chooser shows and may change the caller's custom colours; without them there is nothing to show.
    if (!cc || cc->lStructSize < sizeof(CHOOSECOLORA) || !cc->lpCustColors) return FALSE;
    ChooserState state{cc, cc->rgbResult};
    if (!(cc->Flags & CC_RGBINIT)) cc->rgbResult = 0;
    bool full = (cc->Flags & CC_FULLOPEN) && !(cc->Flags & CC_PREVENTFULLOPEN);
    if (!full) cc->Flags &= ~CC_FULLOPEN;

    // The layout is in pixels; the dialog's units are converted with the font's base units (6 x 13 for "MS Sans
    // Serif" 8 on this desktop), so the template states them in units of that size.
    constexpr int kUnitX = 6, kUnitY = 13;
    auto ux = [](int pixels) { return static_cast<short>((pixels * 4 + kUnitX - 1) / kUnitX); };
    auto uy = [](int pixels) { return static_cast<short>((pixels * 8 + kUnitY - 1) / kUnitY); };
    int width = full ? kPreviewLeft + kPreviewSize + 80 : kPreviewLeft;
    int buttonsTop = kCustomTop + 2 * (kSwatch + kSwatchGap) + 6;
    int height = buttonsTop + 30;
    constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
    std::vector<DialogItemTemplate> items = {
        {kChild | SS_LEFT, 0, ux(kLeft), uy(6), ux(120), uy(13), -1, "STATIC", "&Basic colors:"},
        {kChild | SS_LEFT, 0, ux(kLeft), uy(kCustomLabelTop), ux(120), uy(13), -1, "STATIC", "&Custom colors:"},
        {kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, ux(kLeft), uy(buttonsTop), ux(70), uy(22), IDOK, "BUTTON", "OK"},
        {kChild | WS_TABSTOP | BS_PUSHBUTTON, 0, ux(kLeft + 80), uy(buttonsTop), ux(70), uy(22), IDCANCEL, "BUTTON",
         "Cancel"},
    };
    if (full) {
        int x = kPreviewLeft, y = kBasicTop + kPreviewSize + 10;
        items.push_back({kChild | SS_LEFT, 0, ux(x), uy(y), ux(100), uy(13), kRedId, "STATIC", ""});
        items.push_back({kChild | SS_LEFT, 0, ux(x), uy(y + 18), ux(100), uy(13), kGreenId, "STATIC", ""});
        items.push_back({kChild | SS_LEFT, 0, ux(x), uy(y + 36), ux(100), uy(13), kBlueId, "STATIC", ""});
    }
    DialogTemplate t{WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
                     0,
                     ux(40),
                     uy(40),
                     ux(width),
                     uy(height),
                     "Color",
                     "MS Sans Serif",
                     8,
                     items.data(),
                     static_cast<int>(items.size())};
    LONG_PTR result = runDialog(nullptr, &t, cc->hwndOwner, chooserProc, reinterpret_cast<LPARAM>(&state),
                                driver::ModalKind::ColorChooser, "Color", kRunColorLoop, cc);
    if (result != TRUE) {
        cc->rgbResult = state.original;
        return FALSE;
    }
    return TRUE;
}

} // namespace win32
