// PaintSurface: the device context a control paints on in its own client coordinates, for the length of one paint:
// BeginPaint of a native control, or, for a windowless one, the top window's shared paint context (or its native
// window's) with the origin moved onto the control. In a shared context that has a clip region the control is
// clipped to its rectangle, which is then taken out of the region so later painting of its ancestors and siblings
// leaves it alone. The window library's paint device takes this role for the controls once it exists.
#pragma once

#include "kt/window/ktWindow.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/Types.h"

namespace qx {

class PaintSurface {
public:
    explicit PaintSurface(ktWindow& window);
    ~PaintSurface();
    PaintSurface(const PaintSurface&) = delete;
    PaintSurface& operator=(const PaintSurface&) = delete;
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
