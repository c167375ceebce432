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

// Static and edit styles.
inline constexpr DWORD SS_LEFT = 0x0000;
inline constexpr DWORD SS_CENTER = 0x0001;
inline constexpr DWORD SS_RIGHT = 0x0002;
inline constexpr DWORD ES_LEFT = 0x0000;
inline constexpr DWORD ES_MULTILINE = 0x0004;
inline constexpr DWORD ES_UPPERCASE = 0x0008;
inline constexpr DWORD ES_AUTOHSCROLL = 0x0080;
inline constexpr DWORD ES_NUMBER = 0x2000;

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

} // namespace win32
