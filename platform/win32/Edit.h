// The EDIT system control of the window layer, and the in-process clipboard it copies to and pastes from.
//
//     HWND field = CreateWindowExA(0, "EDIT", "12.5", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL,
//                                  10, 10, 60, 20, dialog, (HMENU)1017, instance, nullptr);
//     SendMessageA(field, EM_SETSEL, 0, -1);   // select everything
//     GetWindowTextA(field, buffer, 32);
//
// The class is registered with every desktop (no instance: any module finds it). Single-line and multi-line fields
// keep a caret and a selection, take typed characters (WM_CHAR default processing: printable characters replace the
// selection, Backspace deletes, ES_NUMBER refuses anything but digits with a beep, ES_UPPERCASE / ES_LOWERCASE change
// the case, ES_READONLY takes nothing), the arrow keys, Home, End and Delete with and without Shift, Ctrl+A / C / X / V
// (and Ctrl+Insert, Shift+Insert, Shift+Delete), clicks and drags. The parent hears WM_COMMAND with EN_SETFOCUS,
// EN_KILLFOCUS, EN_UPDATE then EN_CHANGE after every change of the text (WM_SETTEXT included, as Windows does), and
// EN_MAXTEXT when typing meets the limit. Painting asks the parent for colours with WM_CTLCOLOREDIT (or
// WM_CTLCOLORSTATIC when read-only or disabled).
//
// Where the layer differs from Windows: there is no blinking system caret; a field with the focus draws its caret as
// a one-pixel line when it paints. Multi-line fields break lines only at "\r\n" (no word wrap) and scroll to keep the
// caret in view; there is no undo.
#pragma once

#include "platform/win32/Types.h"

#include <string>

namespace win32 {

// Edit styles.
inline constexpr DWORD ES_LEFT = 0x0000;
inline constexpr DWORD ES_CENTER = 0x0001;
inline constexpr DWORD ES_RIGHT = 0x0002;
inline constexpr DWORD ES_MULTILINE = 0x0004;
inline constexpr DWORD ES_UPPERCASE = 0x0008;
inline constexpr DWORD ES_LOWERCASE = 0x0010;
inline constexpr DWORD ES_PASSWORD = 0x0020;
inline constexpr DWORD ES_AUTOVSCROLL = 0x0040;
inline constexpr DWORD ES_AUTOHSCROLL = 0x0080;
inline constexpr DWORD ES_NOHIDESEL = 0x0100;
inline constexpr DWORD ES_READONLY = 0x0800;
inline constexpr DWORD ES_WANTRETURN = 0x1000;
inline constexpr DWORD ES_NUMBER = 0x2000;

// Edit messages.
inline constexpr UINT EM_GETSEL = 0x00B0;
inline constexpr UINT EM_SETSEL = 0x00B1;
inline constexpr UINT EM_GETLINECOUNT = 0x00BA;
inline constexpr UINT EM_LINEINDEX = 0x00BB;
inline constexpr UINT EM_LINELENGTH = 0x00C1;
inline constexpr UINT EM_REPLACESEL = 0x00C2;
inline constexpr UINT EM_LIMITTEXT = 0x00C5;
inline constexpr UINT EM_SETLIMITTEXT = 0x00C5;
inline constexpr UINT EM_LINEFROMCHAR = 0x00C9;
inline constexpr UINT EM_SETREADONLY = 0x00CF;
inline constexpr UINT EM_GETLIMITTEXT = 0x00D5;

// Edit notifications (high word of WM_COMMAND's wParam).
inline constexpr WORD EN_SETFOCUS = 0x0100;
inline constexpr WORD EN_KILLFOCUS = 0x0200;
inline constexpr WORD EN_CHANGE = 0x0300;
inline constexpr WORD EN_UPDATE = 0x0400;
inline constexpr WORD EN_ERRSPACE = 0x0500;
inline constexpr WORD EN_MAXTEXT = 0x0501;

// Colour messages a control sends its parent before it paints; the answer is the background brush.
inline constexpr UINT WM_CTLCOLOREDIT = 0x0133;
inline constexpr UINT WM_CTLCOLORSTATIC = 0x0138;

// What a control answers to WM_GETDLGCODE.
inline constexpr LRESULT DLGC_WANTARROWS = 0x0001;
inline constexpr LRESULT DLGC_WANTTAB = 0x0002;
inline constexpr LRESULT DLGC_WANTALLKEYS = 0x0004;
inline constexpr LRESULT DLGC_HASSETSEL = 0x0008;
inline constexpr LRESULT DLGC_WANTCHARS = 0x0080;

// The longest text a field takes unless EM_LIMITTEXT says otherwise.
inline constexpr int kDefaultEditLimit = 30000;

// The in-process clipboard (text only). It belongs to the desktop: resetDesktop() empties it.
void setClipboardText(const std::string& text);
std::string clipboardText();

} // namespace win32
