#include "setup/app/HostSurfaceWindow.h"

#include "platform/win32/Gdi.h"
#include "platform/win32/Presenter.h"
#include "platform/win32/Snapshot.h"
#include "platform/win32/User.h"

#include <algorithm>
#include <cstring>

namespace qx {

using namespace win32;

namespace {

constexpr const char* kClassName = "QuendHostSurface";

// Nothing is painted by the stand-in itself: the panel draws into it when the host asks.
LRESULT standInProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        (void)BeginPaint(hwnd, &ps); // the stand-in paints nothing: the pair only validates the window
        (void)EndPaint(hwnd, &ps);   // the stand-in paints nothing: the pair only validates the window
        return 0;
    }
    if (msg == WM_ERASEBKGND) return 1;
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

void registerClass() {
    WNDCLASSA existing{};
    if (GetClassInfoA(nullptr, kClassName, &existing)) return;
    WNDCLASSA wc{};
    wc.lpfnWndProc = standInProc;
    wc.lpszClassName = kClassName;
    (void)RegisterClassA(&wc); // a class that failed to register makes the window creation below fail, which is checked
}

} // namespace

HostSurfaceWindow::~HostSurfaceWindow() {
    release();
}

void HostSurfaceWindow::release() {
    if (dc_ != nullptr) (void)ReleaseDC(window_, dc_);    // teardown: nothing is left to act on a refusal
    if (window_ != nullptr) (void)DestroyWindow(window_); // teardown: nothing is left to act on a refusal
    dc_ = nullptr;
    window_ = nullptr;
}

bool HostSurfaceWindow::usable(const PF_HostSurface& s) {
    if (s.struct_size != sizeof(PF_HostSurface) || s.pixels == nullptr) return false;
    if (s.width < 1 || s.height < 1 || s.width > kMostSide || s.height > kMostSide) return false;
    if (s.rowbytes % 4 != 0 || s.rowbytes / 4 < s.width || s.rowbytes / 4 > kMostSide) return false;
    return s.screen_h >= -kMostScreenOffset && s.screen_h <= kMostScreenOffset && s.screen_v >= -kMostScreenOffset &&
           s.screen_v <= kMostScreenOffset;
}

HDC HostSurfaceWindow::take(const PF_HostSurface& s) {
    if (!usable(s)) return nullptr;
    // A window the layer took away (a desktop made afresh) is made again.
    if (window_ != nullptr && !IsWindow(window_)) {
        dc_ = nullptr;
        window_ = nullptr;
    }
    if (window_ == nullptr) {
        registerClass();
        // Disabled: the layer's own input never reaches it (the host forwards the events), and it never becomes the
        // active window in place of the windows the module shows itself.
        window_ = CreateWindowExA(0, kClassName, "", WS_POPUP | WS_DISABLED, s.screen_h, s.screen_v, s.width, s.height,
                                  nullptr, nullptr, nullptr, nullptr);
        if (window_ == nullptr) return nullptr;
        // Shown, since the layer draws only on shown windows, but never by the display presenter, and never taking
        // the activation from the window the person works in.
        showElsewhere(window_);
        (void)ShowWindow(window_, SW_SHOWNA); // the answer is whether it was visible before
        dc_ = GetDC(window_);
        if (dc_ == nullptr) {
            release();
            return nullptr;
        }
        return dc_;
    }
    RECT r{};
    (void)GetWindowRect(window_, &r); // a window that answers no rectangle leaves r empty, which differs and is moved
    if (r.left != s.screen_h || r.top != s.screen_v || r.right - r.left != s.width || r.bottom - r.top != s.height)
        // A stand-in left where it was is compared and moved again on the next call.
        (void)SetWindowPos(window_, nullptr, s.screen_h, s.screen_v, s.width, s.height,
                           SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    return dc_;
}

void HostSurfaceWindow::copyOut(const PF_HostSurface& s, const PF_Rect& area) const {
    if (window_ == nullptr || !usable(s)) return;
    const Image shown = snapshot(window_);
    const int32_t right = std::min({area.right, s.width, static_cast<int32_t>(shown.width)});
    const int32_t bottom = std::min({area.bottom, s.height, static_cast<int32_t>(shown.height)});
    const int32_t left = std::max(area.left, 0);
    const int32_t top = std::max(area.top, 0);
    if (left >= right || top >= bottom) return;
    const size_t stride = static_cast<size_t>(s.rowbytes) / 4;
    for (int32_t y = top; y < bottom; ++y) {
        const uint32_t* from = shown.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(shown.width);
        std::memcpy(s.pixels + static_cast<size_t>(y) * stride + left, from + left,
                    static_cast<size_t>(right - left) * sizeof(uint32_t));
    }
}

} // namespace qx
