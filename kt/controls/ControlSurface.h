// ControlSurface: the device context a control of this folder draws on, in the control's own client coordinates: a
// paint of a native window (BeginPaint), a native window's device context, or, for a windowless window, its top
// window's shared paint context (or that window's native context) with the origin moved to the window's place and,
// while painting into a context with a clip region, clipped to the window, whose rectangle is then taken out of the
// region so that what is painted later leaves it alone. The library's drawing devices do the same; these controls
// go through this one small class until they are drawn through those.
//
//     bool ktSlider::onDraw(ktEvent&) { ControlSurface s(*this, true); FillRect(s.dc(), ...); return false; }
#pragma once

#include "platform/win32/Gdi.h"
#include "platform/win32/Types.h"

namespace qx {

class ktWindow;

class ControlSurface {
public:
    // paint: the surface of a paint event (validates the update region); otherwise a plain device context.
    ControlSurface(ktWindow& window, bool paint);
    ~ControlSurface();
    ControlSurface(const ControlSurface&) = delete;
    ControlSurface& operator=(const ControlSurface&) = delete;
    // Null when the window has no native window to draw on; every drawing call then does nothing.
    win32::HDC dc() const { return dc_; }

private:
    win32::HWND hwnd_ = nullptr;
    win32::HDC dc_ = nullptr;
    win32::PAINTSTRUCT ps_{};
    win32::POINT savedOrigin_{0, 0};
    win32::RECT inTop_{0, 0, 0, 0};
    win32::HRGN savedClip_ = nullptr;
    bool protect_ = false;
    bool painting_ = false;
    bool released_ = false;
    bool moved_ = false;
};

} // namespace qx
