/*
 * Picks a device context for a window and records in flags what was done to it, so that the
 * destructor undoes exactly that. A borrowed paint context sets neither painting_ nor released_
 * and so stays with its owner.
 */
#include "kt/controls/ControlSurface.h"

#include "kt/window/ktWindow.h"

namespace qx {

using namespace win32;

ControlSurface::ControlSurface(ktWindow& window, bool paint) {
    if (!window.isWindowless()) {
        hwnd_ = window.handle();
        if (!hwnd_) return;
        if (paint) {
            dc_ = BeginPaint(hwnd_, &ps_);
            painting_ = true;
        } else {
            dc_ = GetDC(hwnd_);
            released_ = true;
        }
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
    if (paint) {
        savedClip_ = CreateRectRgn(0, 0, 0, 0);
        // GetClipRgn answers 1 only when the context has a clip region; otherwise there is none to
        // narrow or restore.
        if (GetClipRgn(dc_, savedClip_) == 1) {
            IntersectClipRect(dc_, inTop_.left, inTop_.top, inTop_.right, inTop_.bottom);
            protect_ = true;
        }
    }
    GetWindowOrgEx(dc_, &savedOrigin_);
    // With a saved origin of 0 and a window at left 30 the origin becomes -30, so x = 0 is drawn
    // 30 units further right.
    SetWindowOrgEx(dc_, savedOrigin_.x - inTop.left(), savedOrigin_.y - inTop.top(), nullptr);
    moved_ = true;
}

ControlSurface::~ControlSurface() {
    if (!dc_) return;
    // The origin goes back first: inTop_ is in the top window's coordinates, and ExcludeClipRect
    // takes logical ones.
    if (moved_) SetWindowOrgEx(dc_, savedOrigin_.x, savedOrigin_.y, nullptr);
    if (protect_) {
        SelectClipRgn(dc_, savedClip_);
        ExcludeClipRect(dc_, inTop_.left, inTop_.top, inTop_.right, inTop_.bottom);
    }
    if (savedClip_) DeleteObject(savedClip_);
    if (painting_) EndPaint(hwnd_, &ps_);
    if (released_) ReleaseDC(hwnd_, dc_);
}

} // namespace qx
