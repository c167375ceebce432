// The display presenter as the desktop sees it. The desktop is headless unless a program starts a presenter (the X11
// one: platform/x11/X11Presenter.h), which shows the top-level windows on a display and takes its mouse and keyboard
// as input. What only asks whether one runs, or shows what changed now, uses this header and needs no display:
//
//     if (win32::presenterRunning()) ...   // a person at the display can answer a modal window
//     win32::presentWindows();             // what changed is shown now, not at the next idle wait
#pragma once

#include "platform/win32/Types.h"

namespace win32 {

bool presenterRunning();
// Shows what changed now (otherwise it waits for the next idle wait), and waits until the display has it.
void presentWindows();
// Marks a top-level window whose pixels its program hands to another program's window (a host's window it stands in
// for): a presenter never shows it, visible or not.
void showElsewhere(HWND hwnd);

} // namespace win32
