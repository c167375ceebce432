// Pop-up menus: menus and their items by handle, and TrackPopupMenu, which shows a menu in a window of its own and
// runs a nested loop until an item is chosen or the menu is cancelled. Owner-drawn items are measured and drawn by
// the owner window (WM_MEASUREITEM once per item before the menu shows, WM_DRAWITEM with ODA_DRAWENTIRE and, as the
// highlight moves, ODA_SELECT); the menu draws plain, separator and submenu items itself.
//
//     HMENU m = CreateMenu();
//     AppendMenuA(m, MF_STRING, 20, "Twenty");
//     UINT chosen = TrackPopupMenu(m, TPM_RETURNCMD, x, y, 0, owner, nullptr);   // 0: nothing chosen
//
// When the menu is up the input driver's next modal step (kind Menu, named by the owner's title) answers: an item's
// command id chooses it (0 for a greyed, separator or unknown id: the system refuses those), 0 cancels, and
// kRunMenuLoop lets the loop run on the input that comes (clicks on items, Up, Down, Right, Enter, Escape, a press
// outside the menu), as it does when no step answers. The menu takes the mouse capture from whoever held it.
#pragma once

#include "platform/win32/Types.h"

namespace win32 {

inline constexpr UINT MF_BYCOMMAND = 0x0000;
inline constexpr UINT MF_STRING = 0x0000;
inline constexpr UINT MF_GRAYED = 0x0001;
inline constexpr UINT MF_DISABLED = 0x0002;
inline constexpr UINT MF_CHECKED = 0x0008;
inline constexpr UINT MF_POPUP = 0x0010;
inline constexpr UINT MF_OWNERDRAW = 0x0100;
inline constexpr UINT MF_BYPOSITION = 0x0400;
inline constexpr UINT MF_SEPARATOR = 0x0800;
inline constexpr UINT TPM_LEFTALIGN = 0x0000;
inline constexpr UINT TPM_NONOTIFY = 0x0080;
inline constexpr UINT TPM_RETURNCMD = 0x0100;

inline constexpr UINT ODT_MENU = 1;
inline constexpr UINT ODA_DRAWENTIRE = 0x0001;
inline constexpr UINT ODA_SELECT = 0x0002;
inline constexpr UINT ODA_FOCUS = 0x0004;
inline constexpr UINT ODS_SELECTED = 0x0001;
inline constexpr UINT ODS_GRAYED = 0x0002;

inline constexpr LONG_PTR kRunMenuLoop = -1;
inline constexpr const char* kMenuClassName = "#32768";

struct MEASUREITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    UINT itemWidth;
    UINT itemHeight;
    ULONG_PTR itemData;
};

struct DRAWITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    UINT itemAction;
    UINT itemState;
    HWND hwndItem; // the menu's handle, for menus
    HDC hDC;
    RECT rcItem;
    ULONG_PTR itemData;
};

HMENU CreateMenu();
HMENU CreatePopupMenu();
// lpNewItem is the text of a string item, the submenu's handle goes in id for MF_POPUP, and an owner-drawn item
// keeps lpNewItem as its item data.
BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR id, LPCSTR lpNewItem);
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags); // a removed submenu is not destroyed
BOOL DestroyMenu(HMENU menu);                           // with its submenus
BOOL IsMenu(HMENU menu);
int GetMenuItemCount(HMENU menu);
UINT GetMenuItemID(HMENU menu, int position); // -1 (as UINT) for a submenu or a bad position
HMENU GetSubMenu(HMENU menu, int position);
// The item's text, cut to max - 1 characters and terminated; the characters copied, 0 for an item not found.
int GetMenuStringA(HMENU menu, UINT item, LPSTR text, int max, UINT flags);
// With TPM_RETURNCMD the chosen command id, or 0; without it the command is posted to the owner as WM_COMMAND and
// the answer is whether one was chosen.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* rect);
int liveMenuCount(); // tests check that menus are destroyed

} // namespace win32
