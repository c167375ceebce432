// ChooseColorA: the colour chooser as a real dialog: 48 basic colours and the caller's 16 custom colours in grids,
// and, opened full (CC_FULLOPEN, or "Define Custom Colors >>" unless CC_PREVENTFULLOPEN), the chosen colour's swatch,
// its red, green and blue fields and "Add to Custom Colors". A click on a swatch chooses it; a value typed in a field
// (0 to 255; Tab moves between them) changes that part of the colour; "Add to Custom Colors" writes the colour into
// the caller's custom colours, first into the one last clicked, then the one after it. OK keeps the choice in
// rgbResult and answers TRUE, Cancel (Escape, the close box) leaves rgbResult as it was and answers FALSE.
//
// When it is up the input driver's next modal step (kind ColorChooser, named "Color", its data the CHOOSECOLORA)
// answers. While the chooser runs, rgbResult holds the colour shown as chosen, so a script picks any colour by
// writing it there and answering IDOK; IDCANCEL cancels; kRunColorLoop lets the chooser run on the input that comes,
// as it does when no script step answers.
//
//     COLORREF custom[16] = {};
//     CHOOSECOLORA cc{sizeof cc, owner, nullptr, RGB(255, 0, 0), custom, CC_RGBINIT | CC_FULLOPEN, 0, nullptr,
//     nullptr}; if (ChooseColorA(&cc)) use(cc.rgbResult);
#pragma once

#include "platform/win32/Types.h"

namespace win32 {

inline constexpr DWORD CC_RGBINIT = 0x00000001;
inline constexpr DWORD CC_FULLOPEN = 0x00000002;
inline constexpr DWORD CC_PREVENTFULLOPEN = 0x00000004;
inline constexpr DWORD CC_ANYCOLOR = 0x00000100;
inline constexpr LONG_PTR kRunColorLoop = -1;
inline constexpr int kCustomColorCount = 16;

struct CHOOSECOLORA {
    DWORD lStructSize;
    HWND hwndOwner;
    HWND hInstance;
    COLORREF rgbResult;
    COLORREF* lpCustColors; // 16 colours; required
    DWORD Flags;
    LPARAM lCustData;
    void* lpfnHook;
    LPCSTR lpTemplateName;
};

BOOL ChooseColorA(CHOOSECOLORA* cc);

} // namespace win32
