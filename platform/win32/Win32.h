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
//   Presenter.h   whether a display presenter shows the top-level windows (a program starts one: platform/x11)
//   Edit.h        the EDIT control and the in-process clipboard
//   Files.h       the file calls over POSIX (CreateFileA, ReadFile, FindFirstFileA ...)
//   FileDialogs.h the open and save dialogs (GetOpenFileNameA, GetSaveFileNameA) with child templates and hooks
//   Resources.h   the module's resource table (bitmaps, cursors, icons, dialog templates) and global memory
//   Dialogs.h     dialog templates, the dialog manager and the system controls (BUTTON, STATIC, SCROLLBAR)
//   Menus.h       pop-up menus and their modal loop
//   ColorChooser.h the colour chooser dialog
//
// Tests reset the desktop in their fixture (win32::resetDesktop()) and script the user through win32::driver.
//
// Where the layer differs from Windows (on purpose, to stay headless and deterministic):
// - One thread, no blocking: GetMessageA and WaitMessage never sleep; with nothing queued they run the script's next
//   idle step or move the message clock to the next timer, and fail the test when neither exists. While a display
//   presenter runs (platform/x11) they sleep on the display until input or the next timer, and the message clock
//   follows the display's time.
// - The message clock (GetTickCount, MSG::time, double clicks, timers) moves only by the input driver (each input
//   event adds DesktopConfig::inputStepMs) and by idle waits for timers.
// - Input is routed when the driver queues it; a press activates the top-level window under it at that moment.
//   Mouse moves are not coalesced. Only client areas take the mouse (no WM_NC* messages).
// - Creation sends WM_GETMINMAXINFO (top-level windows only), WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE,
//   WM_MOVE and, for WS_VISIBLE, WM_SHOWWINDOW and the focus messages of activation. Moves and resizes send WM_MOVE
//   and WM_SIZE directly (no WM_WINDOWPOSCHANGING / WM_WINDOWPOSCHANGED), activation sends no WM_ACTIVATE, and the
//   frame is fixed at creation. Messages posted to a window are dropped when it is destroyed.
// - New child windows join the bottom of their siblings' z-order (dialog controls keep template order), new
//   top-level windows the top.
// - The update region is kept as its bounding rectangle. Window longs are pointer-wide (LONG_PTR).
// - The window menu (Alt+Space), dialogs, menus, MessageBoxA and the colour chooser are modal entries that the
//   driver's script may answer; otherwise they run on the input that comes (strict tests fail them instead).
// - LoadCursorA / LoadIconA answer handles by number; they do not check that a module resource exists.
#pragma once

#include "platform/win32/ColorChooser.h"
#include "platform/win32/Constants.h"
#include "platform/win32/Desktop.h"
#include "platform/win32/Dialogs.h"
#include "platform/win32/Edit.h"
#include "platform/win32/FileDialogs.h"
#include "platform/win32/Files.h"
#include "platform/win32/Fonts.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/InputDriver.h"
#include "platform/win32/Menus.h"
#include "platform/win32/Presenter.h"
#include "platform/win32/Resources.h"
#include "platform/win32/Snapshot.h"
#include "platform/win32/Types.h"
#include "platform/win32/User.h"
