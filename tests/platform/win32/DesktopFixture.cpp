/*
 * Passes window messages to one shared hook, and to DefWindowProcA when the hook is empty or
 * declines.
 */
#include "DesktopFixture.h"

namespace win32::testing {

Hook& procHook() {
    static Hook hook;
    return hook;
}

LRESULT testProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (procHook() && procHook()(hwnd, msg, wParam, lParam, result)) return result;
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

} // namespace win32::testing
