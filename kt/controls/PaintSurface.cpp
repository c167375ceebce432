/*
 * Chooses the paint context in the constructor, moves it onto the control, and reverses the
 * recorded steps in the destructor. When there is no native window dc_ stays null and the
 * destructor does nothing.
 */
#include "kt/controls/PaintSurface.h"

#include "platform/win32/Win32.h"

namespace qx {

using namespace win32;

PaintSurface::PaintSurface(ktWindow& window) {
    if (!window.isWindowless()) {
        hwnd_ = window.handle();
        if (!hwnd_) return;
        dc_ = BeginPaint(hwnd_, &ps_);
        painting_ = true;
        return;
    }
    ktWindow* top = window.topWindow();
    dc_ = top->paintDC();
    if (!dc_) {
        hwnd_ = top->handle();
        if (!hwnd_) return;
        dc_ = GetDC(hwnd_);
        released_ = true;
    }
    ktRect inTop;
    window.getRectInTop(inTop);
    inTop.toRECT(&inTop_);
    savedClip_ = CreateRectRgn(0, 0, 0, 0);
    if (GetClipRgn(dc_, savedClip_) == 1) {
        // The clip is narrowed before the origin moves, since inTop_ is in the top window's
        // coordinates.
        IntersectClipRect(dc_, inTop_.left, inTop_.top, inTop_.right, inTop_.bottom);
        protect_ = true;
    }
    GetWindowOrgEx(dc_, &savedOrigin_);
    SetWindowOrgEx(dc_, savedOrigin_.x - inTop.left(), savedOrigin_.y - inTop.top(), nullptr);
    moved_ = true;
}

PaintSurface::~PaintSurface() {
    if (!dc_) return;
    if (moved_) SetWindowOrgEx(dc_, savedOrigin_.x, savedOrigin_.y, nullptr);
    if (protect_) {
        // SelectClipRgn copies the region, so savedClip_ still has to be deleted. The exclusion
        // must follow it, or restoring the region would open the control's rectangle to later
        // painting again.
        SelectClipRgn(dc_, savedClip_);
        ExcludeClipRect(dc_, inTop_.left, inTop_.top, inTop_.right, inTop_.bottom);
    }
    if (savedClip_) DeleteObject(savedClip_);
    if (painting_) EndPaint(hwnd_, &ps_);
    if (released_) ReleaseDC(hwnd_, dc_);
}

} // namespace qx
