// What the default window procedure does with WM_PAINT and WM_ERASEBKGND.
#include "platform/win32/GdiState.h"

namespace win32::detail {

LRESULT defaultPaint(HWND hwnd) {
    PAINTSTRUCT ps;
    if (BeginPaint(hwnd, &ps)) EndPaint(hwnd, &ps);
    return 0;
}

// The class brush paints the update area; without one nothing is erased and the answer says so.
LRESULT defaultErase(HWND hwnd, WPARAM wParam) {
    Window* w = findWindow(hwnd);
    HDC hdc = reinterpret_cast<HDC>(wParam);
    if (!w || !w->cls->wc.hbrBackground || !findDevice(hdc)) return 0;
    RECT r;
    GetClientRect(hwnd, &r);
    FillRect(hdc, &r, w->cls->wc.hbrBackground);
    return 1;
}

} // namespace win32::detail
