// The open and save common dialogs of the window layer: GetOpenFileNameA and GetSaveFileNameA as real modal dialogs
// that the layer draws, explorer style, with the caller's child template and hook.
//
//     char file[260] = "";
//     win32::OPENFILENAMEA ofn{};
//     ofn.lStructSize = sizeof ofn;
//     ofn.hwndOwner = GetForegroundWindow();
//     ofn.lpstrFilter = "OBJ (*.obj)\0*.obj\0All files\0*.*\0";
//     ofn.lpstrFile = file;
//     ofn.nMaxFile = sizeof file;
//     ofn.Flags = OFN_EXPLORER | OFN_ENABLEHOOK | OFN_HIDEREADONLY;
//     ofn.lpfnHook = myHook;                       // gets WM_INITDIALOG (lParam = &ofn), WM_COMMAND, WM_NOTIFY CDN_*
//     if (win32::GetOpenFileNameA(&ofn)) ... file holds the chosen path, ofn.nFilterIndex the 1-based filter ...
//
// The dialog: the folder's path at the top, a list of its entries ("[..]" and "[sub folders]" first, then the files
// the current filter matches, in name order), the name field (EDIT 1152), the filter list (1136: a click or the down
// arrow steps to the next filter, the up arrow back), and the buttons IDOK ("Open" or "Save") and IDCANCEL. A click on
// an entry selects it (a file's name goes into the name field) and sends CDN_SELCHANGE to the hook; a double click
// opens a folder or confirms a file. Enter confirms, Escape cancels. Confirming a folder name opens the folder.
//
// Child template and hook: with OFN_ENABLEHOOK or OFN_ENABLETEMPLATE a child dialog is created inside the dialog; its
// procedure calls the hook, which gets WM_INITDIALOG with the OPENFILENAMEA, then WM_COMMAND from its controls,
// WM_NOTIFY with OFNOTIFYA (CDN_INITDONE, CDN_FOLDERCHANGE, CDN_SELCHANGE, CDN_TYPECHANGE, CDN_FILEOK) and
// WM_DESTROY. The hook's dialog is the child; its parent is the dialog, which answers CDM_GETFILEPATH, CDM_GETSPEC and
// CDM_GETFOLDERPATH. The template's controls are made by the child template builder (setChildTemplateBuilder): it
// fills the child from (instance, template name) and answers the template's size in pixels. When the template has a
// control 1119, the dialog's own controls take its place and the template's controls right of it and below it move
// aside to make room, as the explorer dialog lays them out.
//
// Results: the path in lpstrFile (FNERR_BUFFERTOOSMALL when it does not fit: the first two bytes then hold the size
// needed), the name in lpstrFileTitle, nFileOffset, nFileExtension and the 1-based nFilterIndex. lpstrDefExt is
// appended (with its dot) to a name typed without an extension. With OFN_OVERWRITEPROMPT, saving over an existing
// file asks "<path> already exists.\nDo you want to replace it?" (MB_YESNO) first; with OFN_FILEMUSTEXIST, opening a
// missing file says "<name>\nFile not found.\nPlease verify the correct file name was given." and the dialog stays.
//
// Scripts: the dialog is a modal entry of kind FileDialog named by its title (lpstrTitle, or "Open" / "Save As"),
// with the dialog window and the OPENFILENAMEA. The answer runs when the dialog is shown: it may queue input (click
// an entry, type a name, press a button) and answer 0, or answer IDOK to confirm what the dialog holds at once, or
// IDCANCEL to cancel at once. When the queued input runs out, idle steps of the script follow.
//
// Where the layer differs from Windows: no places bar, views or drop-down filter list; the folder is the one in
// lpstrFile's path, else lpstrInitialDir, else the current directory; multiple selection is not offered.
#pragma once

#include "platform/win32/Types.h"

#include <functional>
#include <string>
#include <vector>

namespace win32 {

using LPOFNHOOKPROC = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

struct OPENFILENAMEA {
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance;
    LPCSTR lpstrFilter;
    LPSTR lpstrCustomFilter;
    DWORD nMaxCustFilter;
    DWORD nFilterIndex;
    LPSTR lpstrFile;
    DWORD nMaxFile;
    LPSTR lpstrFileTitle;
    DWORD nMaxFileTitle;
    LPCSTR lpstrInitialDir;
    LPCSTR lpstrTitle;
    DWORD Flags;
    WORD nFileOffset;
    WORD nFileExtension;
    LPCSTR lpstrDefExt;
    LPARAM lCustData;
    LPOFNHOOKPROC lpfnHook;
    LPCSTR lpTemplateName;
    void* pvReserved;
    DWORD dwReserved;
    DWORD FlagsEx;
};

struct NMHDR {
    HWND hwndFrom;
    UINT_PTR idFrom;
    UINT code;
};

struct OFNOTIFYA {
    NMHDR hdr;
    OPENFILENAMEA* lpOFN;
    LPSTR pszFile;
};

// Flags.
inline constexpr DWORD OFN_READONLY = 0x00000001;
inline constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
inline constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
inline constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
inline constexpr DWORD OFN_ENABLEHOOK = 0x00000020;
inline constexpr DWORD OFN_ENABLETEMPLATE = 0x00000040;
inline constexpr DWORD OFN_ENABLETEMPLATEHANDLE = 0x00000080;
inline constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
inline constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
inline constexpr DWORD OFN_EXPLORER = 0x00080000;

// Notifications to the hook (WM_NOTIFY) and messages to the dialog.
inline constexpr UINT CDN_FIRST = 0u - 601u;
inline constexpr UINT CDN_INITDONE = CDN_FIRST - 0;
inline constexpr UINT CDN_SELCHANGE = CDN_FIRST - 1;
inline constexpr UINT CDN_FOLDERCHANGE = CDN_FIRST - 2;
inline constexpr UINT CDN_FILEOK = CDN_FIRST - 5;
inline constexpr UINT CDN_TYPECHANGE = CDN_FIRST - 6;
inline constexpr UINT CDM_FIRST = 0x0400 + 100;
inline constexpr UINT CDM_GETSPEC = CDM_FIRST + 0;
inline constexpr UINT CDM_GETFILEPATH = CDM_FIRST + 1;
inline constexpr UINT CDM_GETFOLDERPATH = CDM_FIRST + 2;

// Control ids of the dialog's own controls, and the placeholder a child template marks their place with.
inline constexpr int kFileListId = 1120;    // lst1
inline constexpr int kFileTypesId = 1136;   // cmb1
inline constexpr int kFileNameId = 1152;    // edt1
inline constexpr int kFolderLabelId = 1091; // stc4
inline constexpr int kPlaceholderId = 1119; // stc32

// CommDlgExtendedError codes.
inline constexpr DWORD CDERR_DIALOGFAILURE = 0xFFFF;
inline constexpr DWORD CDERR_STRUCTSIZE = 0x0001;
inline constexpr DWORD CDERR_INITIALIZATION = 0x0002;
inline constexpr DWORD CDERR_NOTEMPLATE = 0x0003;
inline constexpr DWORD FNERR_INVALIDFILENAME = 0x3002;
inline constexpr DWORD FNERR_BUFFERTOOSMALL = 0x3003;

BOOL GetOpenFileNameA(OPENFILENAMEA* ofn);
BOOL GetSaveFileNameA(OPENFILENAMEA* ofn);
DWORD CommDlgExtendedError();

// Fills a file dialog's child window from its template and answers the template's size in pixels; false when the
// template cannot be found (the dialog then fails with CDERR_NOTEMPLATE). The window library's dialog manager installs
// the builder that reads the module's dialog templates; tests may install their own. Null restores the default,
// which knows no template.
using ChildTemplateBuilder = std::function<bool(HINSTANCE instance, LPCSTR templateName, HWND child, SIZE* size)>;
void setChildTemplateBuilder(ChildTemplateBuilder builder);

// The filter pairs of an OPENFILENAMEA filter text ("name\0pattern\0...\0\0"); a pair without its pattern is dropped.
struct FileFilter {
    std::string name;
    std::string pattern;
};
std::vector<FileFilter> parseFileFilter(LPCSTR filter);
// Whether a file name matches a filter pattern of one or more ';'-separated wildcards ("*.ttf;*.pfb").
bool matchesFilterPattern(const std::string& pattern, const char* name);

} // namespace win32
