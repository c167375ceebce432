// The colour chooser dialog (see ColorChooser.h).
#include "platform/win32/ColorChooser.h"

#include "platform/win32/Constants.h"
#include "platform/win32/DialogRun.h"
#include "platform/win32/Edit.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/User.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace win32 {

namespace {

// Swatches in dialog pixels: 8 across, basic colours in 6 rows, custom colours in 2.
constexpr int kColumns = 8;
// Six rows of eight must match the 48 colours basicColors returns, since the custom label is
// placed right below them.
constexpr int kBasicRows = 6;
constexpr int kSwatch = 18;
constexpr int kSwatchGap = 5;
constexpr int kLeft = 8;
constexpr int kBasicTop = 22;
// Each part hangs on the one above it, so a changed swatch size moves all below. With these values
// the label is at 164, the custom swatches at 180, the define button at 230 and the OK row at 260.
constexpr int kCustomLabelTop = kBasicTop + kBasicRows * (kSwatch + kSwatchGap) + 4;
constexpr int kCustomTop = kCustomLabelTop + 16;
// The last column has no gap after it: 8 * 23 - 5 = 179.
constexpr int kGridWidth = kColumns * (kSwatch + kSwatchGap) - kSwatchGap;
constexpr int kDefineTop = kCustomTop + 2 * (kSwatch + kSwatchGap) + 4;
constexpr int kButtonsTop = kDefineTop + 30;
constexpr int kButtonHeight = 22;
// The right half, shown when the chooser is opened full: the chosen colour, its red, green and blue fields and the
// button that keeps it among the custom colours.
constexpr int kPreviewLeft = kLeft + kGridWidth + 17;
constexpr int kPreviewSize = 64;
// The right half stacks the same way: fields from 96, 24 apart, and the add button at 172.
constexpr int kFieldsTop = kBasicTop + kPreviewSize + 10;
constexpr int kFieldStep = 24;
constexpr int kLabelWidth = 40;
constexpr int kFieldWidth = 40;
constexpr int kFieldHeight = 20;
constexpr int kAddTop = kFieldsTop + 3 * kFieldStep + 4;
constexpr int kAddWidth = 140;
// The two widths come to 195 and 352 pixels; openFull widens the dialog by their difference, 157.
constexpr int kNarrowWidth = kLeft + kGridWidth + kLeft;
constexpr int kFullWidth = kPreviewLeft + kAddWidth + kLeft;
constexpr int kRedId = 706, kGreenId = 707, kBlueId = 708;
constexpr int kRedLabelId = 726, kGreenLabelId = 727, kBlueLabelId = 728;
constexpr int kAddId = 712;
constexpr int kDefineId = 719;
// Red, green, blue: the loops that fill, read and create the fields index this together with their
// own arrays, so the order must stay the same in all of them.
constexpr int kFieldIds[3] = {kRedId, kGreenId, kBlueId};
// Ids of the right half, shown together.
constexpr int kFullOnlyIds[] = {kRedLabelId, kGreenLabelId, kBlueLabelId, kRedId, kGreenId, kBlueId, kAddId};

// The basic colours: five rows of eight hues from dark to light, then a row of greys.
const std::vector<COLORREF>& basicColors() {
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const std::vector<COLORREF> colors = [] {
        const BYTE hues[kColumns][3] = {{255, 0, 0},   {255, 128, 0}, {255, 255, 0}, {0, 192, 0},
                                        {0, 255, 255}, {0, 64, 255},  {128, 0, 255}, {255, 0, 255}};
        const int levels[5][2] = {{128, 0}, {192, 0}, {255, 0}, {255, 96}, {255, 176}}; // scale, then lighten
        std::vector<COLORREF> out;
        for (const auto& level : levels) {
            for (const auto& hue : hues) {
                BYTE c[3];
                for (int i = 0; i < 3; ++i) {
                    // Scaling darkens the hue, then the second step moves each channel towards
                    // 255. Hue (255,128,0) at level {128, 0} gives (128,64,0); at {255, 96} it
                    // gives (255,175,96).
                    int v = hue[i] * level[0] / 255;
                    c[i] = static_cast<BYTE>(v + (255 - v) * level[1] / 255);
                }
                out.push_back(RGB(c[0], c[1], c[2]));
            }
        }
        for (int i = 0; i < kColumns; ++i) {
            // Spreads the greys from black to white with both ends exact: 0, 36, 72, 109, 145,
            // 182, 218, 255.
            auto g = static_cast<BYTE>(i * 255 / (kColumns - 1));
            out.push_back(RGB(g, g, g));
        }
        return out;
    }();
    return colors;
}

// Lives on ChooseColorA's stack for the run of the dialog and is reached through the dialog's user
// data. The current colour is not kept here but in cc->rgbResult, the caller's own structure;
// original is what a cancel puts back.
struct ChooserState {
    CHOOSECOLORA* cc;
    COLORREF original;
    bool full = false;
    bool filling = false; // the fields are being set from the colour: their changes are not the person's
    int customSlot = 0;   // the custom colour "Add to Custom Colors" fills next
};

// Painting and hit testing both use this, so a click always lands on the swatch seen. Index 10 in
// the basic grid is column 2, row 1: x = 8 + 46 = 54, y = 22 + 23 = 45.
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
    // The mark is a ring two pixels outside the swatch. With a gap of 5, the rings of neighbours
    // still have one free pixel between them.
    InflateRect(&frame, 2, 2);
    FrameRect(dc, &frame, GetSysColorBrush(chosen ? COLOR_WINDOWTEXT : COLOR_BTNFACE));
    RECT inner = r;
    FrameRect(dc, &inner, GetSysColorBrush(COLOR_BTNSHADOW));
    InflateRect(&inner, -1, -1);
    fillColor(dc, inner, c);
}

void showValues(HWND dialog, ChooserState& s, COLORREF c) {
    // Setting a field's text makes it send EN_CHANGE at once. Without the flag, fieldChanged would
    // run after the first field and mix one new value with two old ones.
    s.filling = true;
    const int values[3] = {GetRValue(c), GetGValue(c), GetBValue(c)};
    for (int i = 0; i < 3; ++i) {
        char text[8];
        std::snprintf(text, sizeof text, "%d", values[i]);
        SetDlgItemTextA(dialog, kFieldIds[i], text);
    }
    s.filling = false;
}

// Used for a clicked swatch: the result, the fields and the picture change together. No erase is
// asked for, as WM_PAINT fills the whole client area.
void choose(HWND dialog, ChooserState& s, COLORREF c) {
    s.cc->rgbResult = c;
    showValues(dialog, s, c);
    InvalidateRect(dialog, nullptr, FALSE);
}

// A field changed by the person: the colour takes its value (a value over 255 is written back as 255).
void fieldChanged(HWND dialog, ChooserState& s, int id) {
    // Changes made by showValues, or by the correction to 255 below, come back here and stop.
    if (s.filling) return;
    int values[3];
    for (int i = 0; i < 3; ++i) {
        char text[8] = {};
        GetDlgItemTextA(dialog, kFieldIds[i], text, sizeof text);
        // An emptied field counts as 0. There is no lower limit because the fields are created
        // with ES_NUMBER and take digits only.
        values[i] = std::min(std::atoi(text), 255);
        // Only the field being typed in is rewritten: 300 becomes 255, with the caret put after
        // the last digit so typing can go on.
        if (kFieldIds[i] == id && std::atoi(text) > 255) {
            s.filling = true;
            SetDlgItemTextA(dialog, id, "255");
            SendDlgItemMessageA(dialog, id, EM_SETSEL, 3, 3);
            s.filling = false;
        }
    }
    s.cc->rgbResult = RGB(values[0], values[1], values[2]);
    InvalidateRect(dialog, nullptr, FALSE);
}

// "Define Custom Colors >>": the right half shows and the dialog widens to hold it.
void openFull(HWND dialog, ChooserState& s) {
    // The dialog opens one way only; a second pass would widen it again.
    if (s.full) return;
    s.full = true;
    for (int id : kFullOnlyIds) ShowWindow(GetDlgItem(dialog, id), SW_SHOW);
    RECT r{};
    GetWindowRect(dialog, &r);
    // The difference is added to the outer width, so the frame and caption need no separate
    // reckoning. SWP_NOMOVE makes the zero position be ignored.
    SetWindowPos(dialog, nullptr, 0, 0, r.right - r.left + (kFullWidth - kNarrowWidth), r.bottom - r.top,
                 SWP_NOMOVE | SWP_NOZORDER);
    // The button just clicked is disabled, so the focus has to move to a control that can take the
    // keys. The red field can, as it was shown above.
    EnableWindow(GetDlgItem(dialog, kDefineId), FALSE);
    SetFocus(GetDlgItem(dialog, kRedId));
    SendDlgItemMessageA(dialog, kRedId, EM_SETSEL, 0, -1);
    InvalidateRect(dialog, nullptr, FALSE);
}

// The state pointer is null until WM_INITDIALOG stores it, so the other cases test it before use.
// Apart from WM_INITDIALOG, 1 means the message was handled and 0 that it was not.
LONG_PTR chooserProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* s = reinterpret_cast<ChooserState*>(GetWindowLongA(dialog, GWL_USERDATA));
    switch (msg) {
    case WM_INITDIALOG:
        SetWindowLongA(dialog, GWL_USERDATA, lParam);
        s = reinterpret_cast<ChooserState*>(lParam);
        for (int id : kFieldIds) SendDlgItemMessageA(dialog, id, EM_LIMITTEXT, 3, 0);
        showValues(dialog, *s, s->cc->rgbResult);
        // Returning 1 leaves the first focus to the dialog code; 0 below says that it has been set
        // here.
        if (!s->full) return 1;
        // Opened full, the red field takes the keys first, its value ready to be typed over.
        SetFocus(GetDlgItem(dialog, kRedId));
        SendDlgItemMessageA(dialog, kRedId, EM_SETSEL, 0, -1);
        return 0;
    case WM_PAINT: {
        if (!s) return 0;
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(dialog, &ps);
        RECT client;
        GetClientRect(dialog, &client);
        FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
        COLORREF current = s->cc->rgbResult;
        const std::vector<COLORREF>& basic = basicColors();
        // Swatches are compared by colour, not by position, so a colour that appears in several
        // swatches is marked in each.
        for (size_t i = 0; i < basic.size(); ++i)
            drawSwatch(dc, swatchRect(kBasicTop, static_cast<int>(i)), basic[i], basic[i] == current);
        for (int i = 0; i < kCustomColorCount; ++i) {
            // The colour is in the low 24 bits; a caller's leftover high byte must not spoil the
            // comparison.
            COLORREF c = s->cc->lpCustColors[i] & 0xFFFFFF;
            drawSwatch(dc, swatchRect(kCustomTop, i), c, c == current);
        }
        if (s->full) {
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
        // Swatches do not overlap, so at most one matches and the loops need no early exit. A
        // click in a gap changes nothing.
        for (size_t i = 0; i < basic.size(); ++i) {
            RECT r = swatchRect(kBasicTop, static_cast<int>(i));
            if (PtInRect(&r, p)) choose(dialog, *s, basic[i]);
        }
        for (int i = 0; i < kCustomColorCount; ++i) {
            RECT r = swatchRect(kCustomTop, i);
            if (PtInRect(&r, p)) {
                // A clicked custom swatch also becomes the one the add button overwrites next.
                s->customSlot = i;
                choose(dialog, *s, s->cc->lpCustColors[i] & 0xFFFFFF);
            }
        }
        return 1;
    }
    case WM_COMMAND: {
        if (!s) return 0;
        int id = LOWORD(wParam);
        // The notification code is tested along with the id, because a field also sends codes
        // other than EN_CHANGE.
        if (HIWORD(wParam) == EN_CHANGE && (id == kRedId || id == kGreenId || id == kBlueId)) {
            fieldChanged(dialog, *s, id);
            return 1;
        }
        if (HIWORD(wParam) != BN_CLICKED) return 0;
        switch (id) {
        case IDOK:
            EndDialog(dialog, TRUE);
            return 1;
        case IDCANCEL:
            // Clicks have been writing into the caller's structure all along, so cancelling must
            // put the old colour back.
            s->cc->rgbResult = s->original;
            EndDialog(dialog, FALSE);
            return 1;
        case kDefineId:
            openFull(dialog, *s);
            return 1;
        case kAddId:
            // Goes straight into the caller's array, and a later cancel does not undo it. The slot
            // then moves on and wraps to the first after the last.
            s->cc->lpCustColors[s->customSlot] = s->cc->rgbResult & 0xFFFFFF;
            s->customSlot = (s->customSlot + 1) % kCustomColorCount;
            InvalidateRect(dialog, nullptr, FALSE);
            return 1;
        default:
            return 0;
        }
    }
    default:
        return 0;
    }
}

} // namespace

BOOL ChooseColorA(CHOOSECOLORA* cc) {
    // The chooser shows and may change the caller's custom colours; without them there is nothing to show.
    if (!cc || cc->lStructSize < sizeof(CHOOSECOLORA) || !cc->lpCustColors) return FALSE;
    // The caller's colour is saved before the next line may set it to black, so a cancel returns
    // the real one.
    ChooserState state{cc, cc->rgbResult};
    if (!(cc->Flags & CC_RGBINIT)) cc->rgbResult = 0;
    // CC_PREVENTFULLOPEN wins over CC_FULLOPEN, and the next line then clears the losing flag in
    // the caller's structure.
    bool full = (cc->Flags & CC_FULLOPEN) && !(cc->Flags & CC_PREVENTFULLOPEN);
    if (!full) cc->Flags &= ~CC_FULLOPEN;
    state.full = full;

    // The layout is in pixels; the dialog's units are converted with the font's base units (6 x 13 for "MS Sans
    // Serif" 8 on this desktop), so the template states them in units of that size.
    constexpr int kUnitX = 6, kUnitY = 13;
    // Both round up, so that a part converted back to pixels is not smaller than asked: 179 pixels
    // become 120 units, which are 180 pixels.
    auto ux = [](int pixels) { return static_cast<short>((pixels * 4 + kUnitX - 1) / kUnitX); };
    auto uy = [](int pixels) { return static_cast<short>((pixels * 8 + kUnitY - 1) / kUnitY); };
    int width = full ? kFullWidth : kNarrowWidth;
    // Room for the 22-pixel button row and 8 pixels below it.
    int height = kButtonsTop + 30;
    constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
    const DWORD right = full ? kChild : WS_CHILD; // the right half waits hidden until the dialog opens full
    // There is nothing left to open when the dialog starts full, and nothing allowed when the
    // caller forbids it; the button stays visible but disabled.
    const DWORD define =
        kChild | WS_TABSTOP | BS_PUSHBUTTON | (full || (cc->Flags & CC_PREVENTFULLOPEN) ? WS_DISABLED : 0);
    // The order of the items is also the order in which Tab visits them.
    std::vector<DialogItemTemplate> items = {
        {kChild | SS_LEFT, 0, ux(kLeft), uy(6), ux(120), uy(13), -1, "STATIC", "&Basic colors:"},
        {kChild | SS_LEFT, 0, ux(kLeft), uy(kCustomLabelTop), ux(120), uy(13), -1, "STATIC", "&Custom colors:"},
        {define, 0, ux(kLeft), uy(kDefineTop), ux(kGridWidth), uy(kButtonHeight), kDefineId, "BUTTON",
         "&Define Custom Colors >>"},
        {kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, ux(kLeft), uy(kButtonsTop), ux(70), uy(kButtonHeight), IDOK,
         "BUTTON", "OK"},
        {kChild | WS_TABSTOP | BS_PUSHBUTTON, 0, ux(kLeft + 80), uy(kButtonsTop), ux(70), uy(kButtonHeight), IDCANCEL,
         "BUTTON", "Cancel"},
    };
    const char* labels[3] = {"&Red:", "&Green:", "&Blue:"};
    const int labelIds[3] = {kRedLabelId, kGreenLabelId, kBlueLabelId};
    for (int i = 0; i < 3; ++i) {
        int y = kFieldsTop + i * kFieldStep;
        // Each label comes right before its field, because the mnemonic of a static text moves the
        // focus to the next control. The 3 pixels bring its text level with the field's.
        items.push_back({right | SS_LEFT, 0, ux(kPreviewLeft), uy(y + 3), ux(kLabelWidth), uy(13), labelIds[i],
                         "STATIC", labels[i]});
        // The right half is created even in the narrow dialog, only hidden, so showValues and
        // fieldChanged can use the fields in either form.
        items.push_back({right | WS_TABSTOP | WS_BORDER | ES_NUMBER | ES_AUTOHSCROLL, 0, ux(kPreviewLeft + kLabelWidth),
                         uy(y), ux(kFieldWidth), uy(kFieldHeight), kFieldIds[i], "EDIT", ""});
    }
    items.push_back({right | WS_TABSTOP | BS_PUSHBUTTON, 0, ux(kPreviewLeft), uy(kAddTop), ux(kAddWidth),
                     uy(kButtonHeight), kAddId, "BUTTON", "&Add to Custom Colors"});
    // The template points into items, so nothing may be added to the vector from here on and it
    // must outlive the run.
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
    // The address of state comes back as the lParam of WM_INITDIALOG, and TRUE is what the OK
    // button passed to EndDialog.
    LONG_PTR result = runDialog(nullptr, &t, cc->hwndOwner, chooserProc, reinterpret_cast<LPARAM>(&state),
                                driver::ModalKind::ColorChooser, "Color", kRunColorLoop, cc);
    // Covers more than the Cancel button: whatever other way the dialog ends or fails, the
    // caller's colour is restored.
    if (result != TRUE) {
        cc->rgbResult = state.original;
        return FALSE;
    }
    return TRUE;
}

} // namespace win32
