// ChooseColorA: the colour chooser as a real dialog: 48 basic colours, the caller's 16 custom colours and, with
// CC_FULLOPEN, the chosen colour's swatch and its red, green and blue values. A click on a swatch chooses it; OK
// keeps the choice in rgbResult and answers TRUE, Cancel (Escape, the close box) leaves rgbResult as it was and
// answers FALSE.
//
// When it is up the input driver's next modal step (kind ColorChooser, named "Color", its data the CHOOSECOLORA)
// answers. While the chooser runs, rgbResult holds the colour shown as chosen, so a script picks any colour by
// writing it there and answering IDOK; IDCANCEL cancels; kRunColorLoop lets the chooser run on the input the step
// queued.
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
