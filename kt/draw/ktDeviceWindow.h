// ktDeviceWindow: what a device asks of the window it draws in. Every window of the library (ktWindow) is one; the
// devices sit below the windows and see them only through this.
//
//     ktPaintDevice device(this);   // inside a ktWindow's onDraw
//
// A windowless window has no native window of its own: its devices borrow the paint context of the window at the
// top of its tree (or, without one, the top window's native context) and draw at its rectangle there.
#pragma once

#include "kt/geometry/ktRect.h"
#include "platform/win32/Types.h"

namespace qx {

class ktDeviceWindow {
public:
    // The native window, or null (a windowless window, or one whose creation failed).
    virtual win32::HWND handle() const = 0;
    // The client area in the window's own coordinates.
    virtual void clientRect(ktRect& out) const = 0;
    // The window at the top of a windowless window's tree; a native window is its own top.
    virtual ktDeviceWindow* topWindow() = 0;
    virtual bool isWindowless() const = 0;
    // The window's rectangle in its top window's client coordinates.
    virtual void getRectInTop(ktRect& out) = 0;
    // The context of the paint event under way in this window, or null.
    virtual win32::HDC paintDC() const = 0;

protected:
    // Not deleted through this interface: the window owns itself.
    ~ktDeviceWindow() = default;
};

} // namespace qx
