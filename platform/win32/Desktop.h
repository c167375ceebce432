// The headless desktop: the one process-wide, single-threaded state of the window layer (windows, classes, atoms,
// the message queue, focus, capture, timers, the message clock, key state and cursor), with its configuration and
// the reset that tests call between cases.
//
//     win32::DesktopConfig config;           // 1024 x 768 at 96 dpi, 3-pixel frames and 19-pixel captions
//     win32::resetDesktop(config);           // every window, class, atom, message, timer and script is gone
//
// The reset frees everything without sending a message: window procedures are not called for windows that still
// exist, so objects behind them (that a test may already have deleted) are never touched. Handles are handed out
// again from the same first numbers after a reset, so tests see the same values run to run.
#pragma once

#include "platform/win32/Types.h"

namespace win32 {

struct DesktopConfig {
    int screenWidth = 1024;
    int screenHeight = 768;
    RECT workArea = {0, 0, 1024, 768}; // empty: the whole screen
    int dpi = 96;
    // Frames: a dialog frame or WS_THICKFRAME / WS_DLGFRAME border, a WS_BORDER line, WS_EX_CLIENTEDGE and
    // WS_EX_STATICEDGE edges, the caption of WS_CAPTION and the menu bar of a top-level window given a menu.
    int frameBorder = 3;
    int thinBorder = 1;
    int clientEdge = 2;
    int staticEdge = 1;
    int captionHeight = 19;
    int menuHeight = 19;
    // Double clicks: a second press of the same button on the same window within this many milliseconds of the
    // message clock and inside a rectangle of this size centred on the first press.
    int doubleClickTime = 500;
    int doubleClickWidth = 4;
    int doubleClickHeight = 4;
    // The message clock's value after a reset, and how far each input event of the driver moves it.
    DWORD startTick = 100000;
    DWORD inputStepMs = 10;
};

// Frees every window, class, atom, queued message, timer, property, GDI object and script, clears the message log
// and the recorded beeps, and starts again with the configuration given.
void resetDesktop(const DesktopConfig& config = DesktopConfig());
const DesktopConfig& desktopConfig();

// Number of live windows (tests check that destruction and reset leave none behind).
int liveWindowCount();

} // namespace win32
