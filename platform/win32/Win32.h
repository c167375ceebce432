// The window layer: our own headless stand-in for the Win32 user interface that the window library, the Set-Up
// window and the bins are written against. Include this one header; everything is in namespace win32, so sources
// that transcribe Win32 code say `using namespace win32;`.
//
//   Types.h       integer widths, handles, MSG, RECT, WNDCLASSA, CREATESTRUCTA ...
//   Constants.h   WM_*, WS_*, SW_*, SWP_*, VK_*, SM_*, error codes
//   User.h        classes, windows, messages and loops, focus, capture, timers, key state
//   Desktop.h     the process-wide desktop: configuration (screen, frames, double clicks) and resetDesktop()
//   InputDriver.h the scripted user: input events, polling frames, modal answers, message log
//   Gdi.h         device contexts, DIB sections, pens, brushes, fonts, regions, the rasteriser and text
//   Snapshot.h    what a window, device or bitmap shows, as an image or a PNG file
//
// Tests reset the desktop in their fixture (win32::resetDesktop()) and script the user through win32::driver.
#pragma once

#include "platform/win32/Constants.h"
#include "platform/win32/Desktop.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/InputDriver.h"
#include "platform/win32/Snapshot.h"
#include "platform/win32/Types.h"
#include "platform/win32/User.h"
