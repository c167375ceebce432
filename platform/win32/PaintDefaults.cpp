// What the default window procedure does with WM_PAINT and WM_ERASEBKGND.
#include "platform/win32/DesktopState.h"

namespace win32::detail {

LRESULT defaultPaint(HWND hwnd) {
    ValidateRect(hwnd, nullptr);
    return 0;
}

LRESULT defaultErase(HWND, WPARAM) { return 0; }

} // namespace win32::detail
