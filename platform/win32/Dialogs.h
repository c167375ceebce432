// Dialog templates and the styles of the system controls they name.
//
// A module keeps its dialogs as DialogTemplate records registered as RT_DIALOG resources (Resources.h). Sizes and
// positions are in dialog units of the template's font, as in a resource script:
//
//     static const win32::DialogItemTemplate kItems[] = {
//         {win32::WS_CHILD | win32::WS_VISIBLE | win32::BS_DEFPUSHBUTTON, 0, 165, 70, 50, 14, 1, "BUTTON", "OK"},
//     };
//     static const win32::DialogTemplate kAlert = {style, 0, 0, 0, 231, 97, "Caption", "MS Sans Serif", 8, kItems, 1};
//     win32::registerResourceRecord(win32::RT_DIALOG, 1000, &kAlert, sizeof kAlert);
#pragma once

#include "platform/win32/Types.h"

namespace win32 {

// Dialog styles.
inline constexpr DWORD DS_3DLOOK = 0x0004;
inline constexpr DWORD DS_SETFONT = 0x0040;
inline constexpr DWORD DS_MODALFRAME = 0x0080;
inline constexpr DWORD DS_CONTROL = 0x0400;
inline constexpr DWORD DS_CENTER = 0x0800;

// Button styles.
inline constexpr DWORD BS_PUSHBUTTON = 0x0000;
inline constexpr DWORD BS_DEFPUSHBUTTON = 0x0001;
inline constexpr DWORD BS_CHECKBOX = 0x0002;
inline constexpr DWORD BS_AUTOCHECKBOX = 0x0003;
inline constexpr DWORD BS_RADIOBUTTON = 0x0004;
inline constexpr DWORD BS_AUTORADIOBUTTON = 0x0009;
inline constexpr DWORD BS_OWNERDRAW = 0x000B;
inline constexpr DWORD BS_TYPEMASK = 0x000F;

// Static styles. (The EDIT class has its own header.)
inline constexpr DWORD SS_LEFT = 0x0000;
inline constexpr DWORD SS_CENTER = 0x0001;
inline constexpr DWORD SS_RIGHT = 0x0002;

struct DialogItemTemplate {
    DWORD style;
    DWORD exStyle;
    short x;
    short y;
    short cx;
    short cy;
    int id;           // -1 for a static text without an id
    LPCSTR className; // "BUTTON", "STATIC", "EDIT", "SCROLLBAR" or a registered class
    LPCSTR text;
};

struct DialogTemplate {
    DWORD style;
    DWORD exStyle;
    short x;
    short y;
    short cx;
    short cy;
    LPCSTR caption;
    LPCSTR fontFace; // with DS_SETFONT
    WORD pointSize;
    const DialogItemTemplate* items;
    int itemCount;
};

// Button messages and notifications.
inline constexpr UINT BM_GETCHECK = 0x00F0;
inline constexpr UINT BM_SETCHECK = 0x00F1;
inline constexpr UINT BM_GETSTATE = 0x00F2;
inline constexpr UINT BM_SETSTATE = 0x00F3;
inline constexpr UINT BM_CLICK = 0x00F5;
inline constexpr WORD BN_CLICKED = 0;
inline constexpr WPARAM BST_UNCHECKED = 0;
inline constexpr WPARAM BST_CHECKED = 1;
inline constexpr WPARAM BST_PUSHED = 4;
inline constexpr UINT DM_GETDEFID = 0x0400;

// Scroll bar styles and messages. A scroll bar control never moves its own position on a line or page step: it
// tells its parent (WM_VSCROLL or WM_HSCROLL, lParam its handle, with SB_ENDSCROLL when the button comes up), and
// the parent sets the position it wants.
inline constexpr DWORD SBS_HORZ = 0x0000;
inline constexpr DWORD SBS_VERT = 0x0001;
inline constexpr UINT SBM_SETPOS = 0x00E0;
inline constexpr UINT SBM_GETPOS = 0x00E1;
inline constexpr UINT SBM_SETRANGE = 0x00E2;
inline constexpr UINT SBM_GETRANGE = 0x00E3;
inline constexpr UINT SBM_SETRANGEREDRAW = 0x00E6;
int SetScrollPos(HWND hwnd, int bar, int position, BOOL redraw); // SB_CTL only: the control itself
int GetScrollPos(HWND hwnd, int bar);
BOOL SetScrollRange(HWND hwnd, int bar, int minimum, int maximum, BOOL redraw);
BOOL GetScrollRange(HWND hwnd, int bar, int* minimum, int* maximum);

// The class of dialog windows.
inline constexpr const char* kDialogClassName = "#32770";

// Dialogs. DialogBoxParamA creates the dialog from a template resource (RT_DIALOG, a DialogTemplate record), its
// controls from the items in template order (positions from dialog units of the template's font), sends
// WM_INITDIALOG with the parameter and runs a nested modal loop until the dialog procedure calls EndDialog; the owner
// is disabled meanwhile. In the loop Enter presses the default button (IDOK when there is none) and Escape, like
// WM_CLOSE and the close box, sends IDCANCEL, whether or not a button 2 is shown. When the dialog is up the input
// driver's next modal step (kind Dialog, named by the caption) answers: a control id presses that control, 0 lets
// the loop run on the input the step queued. -1 when the template is missing or the dialog cannot be created.
LONG_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc, LPARAM param);
BOOL EndDialog(HWND dialog, LONG_PTR result);
BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text);
UINT GetDlgItemTextA(HWND dialog, int id, LPSTR buffer, int size);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam);
// A dialog unit rectangle in pixels of the dialog's font (MapDialogRect).
BOOL MapDialogRect(HWND dialog, RECT* rect);

// Registers the system control classes ("BUTTON", "STATIC", "SCROLLBAR" and the dialog class) as global classes, once
// per desktop; creating a window of these classes does it too.
void registerSystemControlClasses();

} // namespace win32
