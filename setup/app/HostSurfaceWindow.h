// HostSurfaceWindow: the window of this module's window layer that stands in for a host window the module cannot
// draw on itself. A host whose window layer is not ours hands over the pixels of its window instead of a device
// context (PF_HostSurface); the panel is attached to this window of the same size and place, draws into its
// device context as into the host's, and what it drew inside the effect's frame is copied into the host's pixels.
// The window is shown (the layer draws only on shown windows) but never by the display presenter; pop-ups the
// panel opens are placed over the host's window because the stand-in sits where the host says it is.
//
//     PF_HostSurface s{sizeof s};
//     ... the host fills s ...
//     if (HostSurfaceWindow::usable(s)) { win32::HDC dc = standIn.take(s); ... draw ...; standIn.copyOut(s, frame); }
//
// The stand-in owns its window and device context; the host's pixels stay the host's and are never kept.
#pragma once

#include "platform/effectsdk/EffectSdk.h"
#include "platform/win32/Types.h"

#include <cstdint>

namespace qx {

class HostSurfaceWindow {
public:
    // A host window larger than this on either side is a damaged description, not a window.
    static constexpr int32_t kMostSide = 8192;
    // Screen places beyond this are damaged too (a desktop is never that far across).
    static constexpr int32_t kMostScreenOffset = 65536;

    HostSurfaceWindow() = default;
    ~HostSurfaceWindow();
    HostSurfaceWindow(const HostSurfaceWindow&) = delete;
    HostSurfaceWindow& operator=(const HostSurfaceWindow&) = delete;

    // Whether the host's description can be drawn into: its size field, a size within kMostSide, rows of at least
    // width pixels (whole pixels apart), pixels given, a screen place within reach.
    static bool usable(const PF_HostSurface& surface);
    // Makes the stand-in (or fits it) to a usable surface's size and screen place; its device context, or null
    // when the layer cannot make the window.
    win32::HDC take(const PF_HostSurface& surface);
    // Copies what the stand-in shows inside area (the host window's coordinates, clipped to both) into the host's
    // pixels.
    void copyOut(const PF_HostSurface& surface, const PF_Rect& area) const;
    win32::HWND window() const { return window_; }

private:
    void release();

    win32::HWND window_ = nullptr;
    win32::HDC dc_ = nullptr;
};

} // namespace qx
