/*
 * Runs modal open and save file dialogs built from the layer's own windows and writes the chosen
 * path into the caller's OPENFILENAMEA. The run() function checks the request, picks the starting
 * folder and filter, lets build() create the windows, then pumps messages until finish() sets the
 * done flag. The state of a dialog lives on run()'s stack, and the window procedures find it by
 * handle through the registry's active list, so it has to stay on that list as long as its windows
 * exist. Clicks, keys and a driver's answer lead to confirm(), which validates the name and fills
 * the caller's buffers, or to finish() for a cancel. A caller's hook is served through a child
 * window and hears of changes by WM_NOTIFY.
 */
#include "platform/win32/FileDialogs.h"

#include "platform/win32/Constants.h"
#include "platform/win32/Edit.h"
#include "platform/win32/Files.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/InputDriver.h"
#include "platform/win32/Menus.h"
#include "platform/win32/User.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace win32 {

namespace {

constexpr const char* kDialogClass = "qxFileDialog";
constexpr const char* kChildClass = "qxFileDialogChild";
constexpr const char* kPartClass = "qxFileDialogPart";

// The dialog's own controls fill an area of this many pixels (the placeholder's place in a child template).
constexpr int kAreaWidth = 424;
constexpr int kAreaHeight = 236;
// Painting, hit testing and scrolling all work from this height; they must share it to agree on
// which row lies under a point.
constexpr int kRowHeight = 16;
// A filter text is read up to this many characters: a caller's filter without its closing double NUL must not run
// through memory for ever.
constexpr size_t kMaxFilterText = 65536;
// Name field texts longer than this are refused (no path of the system is longer).
constexpr int kMaxNameText = 4096;

// One window procedure serves all these controls and tells them apart by this value, which
// makePart() stores in GWL_USERDATA. Counting from 1 keeps zero, the value before makePart()
// stores a kind, distinct from them.
enum PartKind : LONG_PTR { kFolderLabel = 1, kList, kTypes, kButton, kStaticText };

// The name is the bare leaf (or ".."), without folder or brackets; joinFolder() turns it into a
// path.
struct Entry {
    std::string name;
    bool folder;
};

// Owned by run() and only pointed to by the registry. The handles stay null until build() fills
// them in, and child stays null when the caller asks for neither hook nor template.
struct DialogState {
    OPENFILENAMEA* ofn = nullptr;
    bool save = false;
    std::string title;
    std::vector<FileFilter> filters;
    // Zero-based, while the caller's nFilterIndex counts from 1. It is 0 with no filters too, so
    // check that filters is not empty before indexing with it.
    size_t filterIndex = 0;
    std::string folder;
    std::vector<Entry> entries;
    // An index into entries, or -1 for none. Both this and topRow are meaningless once entries is
    // rebuilt, so fillEntries() resets them.
    int selected = -1;
    int topRow = 0;
    HWND dialog = nullptr;
    HWND child = nullptr;
    HWND list = nullptr;
    HWND types = nullptr;
    HWND name = nullptr;
    HWND label = nullptr;
    HFONT font = nullptr;
    // True from just before WM_INITDIALOG until the child's WM_DESTROY; outside that span the hook
    // is not called.
    bool hookReady = false;
    bool done = false;
    bool accepted = false;
    // The control id of that button, or 0 when none is down.
    int pressed = 0; // a button held down
};

// A list and not a single pointer, because a hook can open another dialog while the first is still
// running.
struct Registry {
    std::vector<DialogState*> active; // open dialogs, innermost last
    ChildTemplateBuilder builder;
    DWORD lastError = 0;
};

Registry& registry() {
    static Registry r;
    return r;
}

// Gives null for messages that arrive while the dialog window is still being created, since
// build() can only register the state once it has the handle. The window procedures must therefore
// cope with null.
DialogState* stateOf(HWND dialog) {
    for (DialogState* s : registry().active) {
        if (s->dialog == dialog) return s;
    }
    return nullptr;
}

// ---- Paths ----------------------------------------------------------------------------------------------------------

std::string slashes(std::string p) {
    std::replace(p.begin(), p.end(), '\\', '/');
    return p;
}

// The test for a trailing slash matters in the root: "/" and "a" give "/a", not "//a".
std::string joinFolder(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// stat() follows symbolic links, so a link to a folder counts as a folder; a path that can't be
// examined counts as none.
bool isFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// Removes "..", "." and links, which is how the ".." row works: "/data/sub/.." becomes "/data".
// realpath() needs an existing path, so a path it refuses comes back unchanged.
std::string resolved(const std::string& path) {
    char buf[PATH_MAX];
    if (::realpath(path.c_str(), buf)) return buf;
    return path;
}

std::string currentFolder() {
    char buf[PATH_MAX];
    if (::getcwd(buf, sizeof buf)) return buf;
    return "/";
}

// ---- Notifications --------------------------------------------------------------------------------------------------

LRESULT notifyHook(DialogState& st, UINT code) {
    // Without a child window, or outside the hook's lifetime, there is nobody to tell, and callers
    // need not check first.
    if (!st.child || !st.hookReady) return 0;
    // The structure can live on the stack because SendMessageA returns only after the message has
    // been handled; its address is invalid afterwards.
    OFNOTIFYA n{};
    n.hdr.hwndFrom = st.dialog;
    n.hdr.idFrom = 0;
    n.hdr.code = code;
    n.lpOFN = st.ofn;
    return SendMessageA(st.child, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&n));
}

// ---- Folder contents ------------------------------------------------------------------------------------------------

void fillEntries(DialogState& st) {
    // The old selection and scroll position index the old list, so they go together with it.
    st.entries.clear();
    st.selected = -1;
    st.topRow = 0;
    std::vector<Entry> folders;
    std::vector<Entry> files;
    // The root has no parent to go to, so it gets no ".." row.
    if (st.folder != "/") folders.push_back({"..", true});
    const std::string pattern = st.filters.empty() ? std::string("*.*") : st.filters[st.filterIndex].pattern;
    if (DIR* dir = ::opendir(st.folder.c_str())) {
        while (const struct dirent* d = ::readdir(dir)) {
            std::string n = d->d_name;
            // Hidden entries stay hidden, as the system's dialog hides them; names too long for a path buffer too.
            if (n.empty() || n[0] == '.' || n.size() >= MAX_PATH) continue;
            // Folders are listed whatever the filter says; otherwise a pattern such as "*.txt"
            // would leave no way to reach files further down.
            if (isFolder(joinFolder(st.folder, n))) {
                folders.push_back({n, true});
            } else if (matchesFilterPattern(pattern, n.c_str())) {
                files.push_back({n, false});
            }
        }
        ::closedir(dir);
    }
    auto byName = [](const Entry& a, const Entry& b) { return a.name < b.name; };
    // Sorting starts behind ".." to keep it the first row. The condition must stay the same as the
    // one that added the row, or a real folder would be left out of the sort.
    std::sort(folders.begin() + (st.folder != "/" ? 1 : 0), folders.end(), byName);
    std::sort(files.begin(), files.end(), byName);
    st.entries = std::move(folders);
    st.entries.insert(st.entries.end(), files.begin(), files.end());
    if (st.list) InvalidateRect(st.list, nullptr, TRUE);
}

// The hook is told last, so a CDM_GETFOLDERPATH it sends in answer already gives the new folder.
// The text in the name field is left alone; callers clear it where needed.
void enterFolder(DialogState& st, const std::string& path) {
    st.folder = resolved(path);
    fillEntries(st);
    if (st.label) SetWindowTextA(st.label, st.folder.c_str());
    notifyHook(st, CDN_FOLDERCHANGE);
}

void setFilter(DialogState& st, size_t index) {
    // Choosing the current filter again neither reads the folder anew nor notifies the hook. The
    // index is not range-checked here: callers pass one below filters.size().
    if (st.filters.empty() || index == st.filterIndex) return;
    st.filterIndex = index;
    fillEntries(st);
    if (st.types) InvalidateRect(st.types, nullptr, TRUE);
    notifyHook(st, CDN_TYPECHANGE);
}

void select(DialogState& st, int row) {
    // Rows outside the list are ignored, so the arrow keys can ask for one past the end without a
    // check of their own.
    if (row < 0 || row >= static_cast<int>(st.entries.size())) return;
    st.selected = row;
    RECT rc{};
    GetClientRect(st.list, &rc);
    // The frame takes one pixel at the top and one at the bottom: a list 146 pixels high shows
    // (146 - 2) / 16 = 9 rows. The floor of 1 keeps the scrolling below sound in a very low list.
    int rows = std::max(1, static_cast<int>(rc.bottom - 2) / kRowHeight);
    // Scrolls just far enough to show the row. With 9 rows visible and topRow 0, selecting row 9
    // sets topRow to 1.
    if (row < st.topRow) st.topRow = row;
    if (row >= st.topRow + rows) st.topRow = row - rows + 1;
    // A folder leaves the name field as it is, so a name typed for saving survives browsing.
    if (!st.entries[static_cast<size_t>(row)].folder) {
        SetWindowTextA(st.name, st.entries[static_cast<size_t>(row)].name.c_str());
    }
    InvalidateRect(st.list, nullptr, TRUE);
    notifyHook(st, CDN_SELCHANGE);
}

std::string nameText(const DialogState& st) {
    // The extra character is for the terminating NUL; the resize below then cuts the string at the
    // first NUL, so padding never becomes part of a path.
    int n = std::min(GetWindowTextLengthA(st.name), kMaxNameText);
    std::string text(static_cast<size_t>(n) + 1, '\0');
    GetWindowTextA(st.name, text.data(), n + 1);
    text.resize(std::strlen(text.c_str()));
    return text;
}

std::string fullPathOf(const DialogState& st, const std::string& typed) {
    std::string t = slashes(typed);
    // An absolute name ignores the folder shown. Otherwise, with the folder "/data", typing
    // "sub\a.txt" gives "/data/sub/a.txt".
    if (!t.empty() && t[0] == '/') return t;
    return joinFolder(st.folder, t);
}

// The path CDM_GETFILEPATH answers: the selected folder, else the name in the field, else the folder itself.
std::string currentPath(const DialogState& st) {
    // Only a selected folder is taken from the list. For a selected file the field decides, since
    // select() has put the name there and the user may have edited it since.
    if (st.selected >= 0 && st.entries[static_cast<size_t>(st.selected)].folder) {
        return resolved(joinFolder(st.folder, st.entries[static_cast<size_t>(st.selected)].name));
    }
    std::string typed = nameText(st);
    return typed.empty() ? st.folder : fullPathOf(st, typed);
}

// Answers the size needed, NUL included, whether or not anything was copied, so a caller can ask
// with a null buffer first. A buffer that is too small stays untouched: "abc" needs 4, and with a
// size of 3 nothing is written.
LRESULT copyOut(const std::string& text, WPARAM size, LPARAM buffer) {
    auto needed = static_cast<LRESULT>(text.size() + 1);
    if (!buffer || size < text.size() + 1) return needed;
    std::memcpy(reinterpret_cast<char*>(buffer), text.c_str(), text.size() + 1);
    return needed;
}

// ---- Confirming -----------------------------------------------------------------------------------------------------

void finish(DialogState& st, bool accepted) {
    // Only sets flags. The loop in run() sees them on its next turn, and DialogGuard destroys the
    // windows, so this can be called from inside a window procedure.
    st.done = true;
    st.accepted = accepted;
}

// Checks the typed name step by step. A return without finish() leaves the dialog open for another
// try; this happens for an empty name, a folder, a wildcard, a failed check or a refused
// overwrite.
void confirm(DialogState& st) {
    std::string typed = nameText(st);
    if (typed.empty()) {
        // With no name typed, confirming opens the selected folder, and does nothing if there is
        // none.
        if (st.selected >= 0 && st.entries[static_cast<size_t>(st.selected)].folder) {
            enterFolder(st, joinFolder(st.folder, st.entries[static_cast<size_t>(st.selected)].name));
        }
        return;
    }
    std::string full = fullPathOf(st, typed);
    if (isFolder(full)) {
        enterFolder(st, full);
        // The typed folder has been used up; left in the field, it would be taken as a name again
        // on the next confirmation, now relative to the new folder unless absolute.
        SetWindowTextA(st.name, "");
        return;
    }
    if (typed.find_first_of("*?") != std::string::npos) {
        MessageBeep(0xFFFFFFFF);
        return;
    }
    size_t slash = full.rfind('/');
    std::string leaf = full.substr(slash + 1);
    // For a file in the root the slash is at 0, and substr(0, 0) would give an empty parent
    // instead of "/".
    std::string parent = slash == 0 ? std::string("/") : full.substr(0, slash);
    // Reached when the text ends in a slash but names no existing folder, so there is no file name
    // to return.
    if (leaf.empty()) {
        MessageBeep(0xFFFFFFFF);
        return;
    }
    const OPENFILENAMEA& ofn = *st.ofn;
    // Any dot in the name counts as an extension: with the default "txt", "report" becomes
    // "report.txt" while "report.old" stays. This comes before the existence checks so that they
    // test the name the caller will receive.
    if (leaf.find('.') == std::string::npos && ofn.lpstrDefExt && *ofn.lpstrDefExt) {
        full += ".";
        full += ofn.lpstrDefExt;
        // The text grew only at its end, so slash and parent still hold; the leaf has to be cut
        // out again.
        leaf = full.substr(slash + 1);
    }
    if (!isFolder(parent)) {
        // Without either flag a missing folder is accepted, and the caller receives a path whose
        // folder doesn't exist.
        if (ofn.Flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST)) {
            MessageBoxA(st.dialog, (full + "\nPath does not exist.\nCheck the path and try again.").c_str(),
                        st.title.c_str(), MB_OK | MB_ICONEXCLAMATION);
            return;
        }
    }
    if (!st.save && (ofn.Flags & OFN_FILEMUSTEXIST) && !exists(full)) {
        MessageBoxA(st.dialog, (leaf + "\nFile not found.\nPlease verify the correct file name was given.").c_str(),
                    st.title.c_str(), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (st.save && (ofn.Flags & OFN_OVERWRITEPROMPT) && exists(full)) {
        int answer = MessageBoxA(st.dialog, (full + " already exists.\nDo you want to replace it?").c_str(),
                                 st.title.c_str(), MB_YESNO | MB_ICONEXCLAMATION);
        // Any answer but Yes returns to the dialog with the name still in the field.
        if (answer != IDYES) return;
    }
    OPENFILENAMEA& out = *st.ofn;
    // Back to the caller's count from 1. This is written before the size check, so it is updated
    // even when the buffer turns out too small.
    if (!st.filters.empty()) out.nFilterIndex = static_cast<DWORD>(st.filterIndex + 1);
    // The size must include the NUL: a path of 260 characters needs nMaxFile of at least 261. The
    // second limit exists because the offsets below are stored in a WORD.
    if (full.size() + 1 > out.nMaxFile || full.size() > 0xFFFF) {
        // The caller's buffer is too small: its first two bytes say how large it must be.
        registry().lastError = FNERR_BUFFERTOOSMALL;
        if (out.nMaxFile >= 2) {
            auto needed = static_cast<WORD>(std::min<size_t>(full.size() + 1, 0xFFFF));
            std::memcpy(out.lpstrFile, &needed, sizeof needed);
        }
        // Ends like a cancel; the caller tells the two apart through CommDlgExtendedError().
        finish(st, false);
        return;
    }
    std::memcpy(out.lpstrFile, full.c_str(), full.size() + 1);
    // Both offsets count from the start of the path. For "/data/a.txt" the last slash is at 5, so
    // the name starts at 6, and the dot at 1 within the leaf puts the extension at 5 + 1 + 1 + 1 =
    // 8. Without a dot the extension offset points at the terminating NUL.
    out.nFileOffset = static_cast<WORD>(slash + 1);
    size_t dot = leaf.rfind('.');
    out.nFileExtension = static_cast<WORD>(dot == std::string::npos ? full.size() : slash + 1 + dot + 1);
    if (out.lpstrFileTitle && out.nMaxFileTitle > 0) {
        // A title longer than its buffer is cut, leaving room for the NUL, and is not treated as
        // an error.
        size_t n = std::min<size_t>(leaf.size(), out.nMaxFileTitle - 1);
        std::memcpy(out.lpstrFileTitle, leaf.data(), n);
        out.lpstrFileTitle[n] = '\0';
    }
    // Sent once the caller's buffers are filled, so the hook can already read the chosen path from
    // them.
    notifyHook(st, CDN_FILEOK);
    finish(st, true);
}

// ---- Window procedures ----------------------------------------------------------------------------------------------

void drawFrame(HDC hdc, const RECT& rc) {
    FrameRect(hdc, &rc, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
}

// Draws all the dialog's own controls but the name field, according to their kind. The state can
// be null while the dialog is being set up or taken down; then only what needs no state is drawn.
void paintPart(HWND hwnd, DialogState* st) {
    PAINTSTRUCT ps{};
    HDC hdc = BeginPaint(hwnd, &ps);
    RECT rc{};
    GetClientRect(hwnd, &rc);
    LONG_PTR kind = GetWindowLongA(hwnd, GWL_USERDATA);
    HGDIOBJ oldFont = st && st->font ? SelectObject(hdc, st->font) : nullptr;
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
    char text[MAX_PATH] = {};
    GetWindowTextA(hwnd, text, sizeof text);
    switch (kind) {
    case kList: {
        FillRect(hdc, &rc, GetSysColorBrush(COLOR_WINDOW));
        drawFrame(hdc, rc);
        if (!st) break;
        for (int row = st->topRow; row < static_cast<int>(st->entries.size()); ++row) {
            int y = 1 + (row - st->topRow) * kRowHeight;
            // Rows that don't fit whole are not drawn. At a height of 146 the ninth row ends
            // exactly at 145 and is the last, in step with the count in select().
            if (y + kRowHeight > rc.bottom - 1) break;
            const Entry& e = st->entries[static_cast<size_t>(row)];
            std::string shown = e.folder ? "[" + e.name + "]" : e.name;
            RECT line{1, y, rc.right - 1, y + kRowHeight};
            if (row == st->selected) {
                FillRect(hdc, &line, GetSysColorBrush(COLOR_HIGHLIGHT));
                SetTextColor(hdc, GetSysColor(COLOR_HIGHLIGHTTEXT));
            } else {
                // The colour stays set in the device context, so rows after the highlighted one
                // need it put back.
                SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
            }
            RECT textRect{4, y, rc.right - 2, y + kRowHeight};
            DrawTextA(hdc, shown.c_str(), static_cast<int>(shown.size()), &textRect,
                      DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        }
        break;
    }
    case kTypes: {
        FillRect(hdc, &rc, GetSysColorBrush(COLOR_WINDOW));
        drawFrame(hdc, rc);
        if (st && !st->filters.empty()) {
            const std::string& shown = st->filters[st->filterIndex].name;
            RECT textRect{4, 0, rc.right - 18, rc.bottom};
            DrawTextA(hdc, shown.c_str(), static_cast<int>(shown.size()), &textRect,
                      DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        }
        // The arrow that says the box drops a list of the filters.
        int cx = rc.right - 10;
        int cy = rc.bottom / 2 - 1;
        // Four bars, each two pixels narrower than the one above (7, 5, 3 and 1), form a triangle
        // pointing down.
        for (int i = 0; i < 4; ++i) {
            RECT bar{cx - 3 + i, cy + i, cx + 4 - i, cy + i + 1};
            FillRect(hdc, &bar, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        }
        break;
    }
    case kButton: {
        FillRect(hdc, &rc, GetSysColorBrush(COLOR_BTNFACE));
        drawFrame(hdc, rc);
        if (st && st->pressed == GetDlgCtrlID(hwnd)) InvertRect(hdc, &rc);
        DrawTextA(hdc, text, -1, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        break;
    }
    default: {
        FillRect(hdc, &rc, GetSysColorBrush(COLOR_BTNFACE));
        RECT textRect = rc;
        DrawTextA(hdc, text, -1, &textRect, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        break;
    }
    }
    // The dialog's font must not stay selected when the device context is given back.
    if (oldFont) SelectObject(hdc, oldFont);
    EndPaint(hwnd, &ps);
}

// The types drop their list below the box; the focus goes back to the name field afterwards, chosen or not, so
// that what the user types next lands in the name and not in the closed list.
void dropTypes(DialogState& st, HWND types) {
    if (!st.filters.empty()) {
        HMENU list = CreatePopupMenu();
        if (list) {
            for (size_t i = 0; i < st.filters.size(); ++i) {
                UINT flags = MF_STRING | (i == st.filterIndex ? MF_CHECKED : 0);
                // Command ids start at 1 because TrackPopupMenu with TPM_RETURNCMD answers 0 when
                // nothing was chosen.
                AppendMenuA(list, flags, static_cast<UINT_PTR>(i + 1), st.filters[i].name.c_str());
            }
            RECT rc{};
            GetWindowRect(types, &rc);
            UINT chosen = static_cast<UINT>(
                TrackPopupMenu(list, TPM_RETURNCMD | TPM_LEFTALIGN, rc.left, rc.bottom, 0, st.dialog, nullptr));
            DestroyMenu(list);
            if (chosen >= 1 && chosen <= st.filters.size()) setFilter(st, chosen - 1);
        }
    }
    if (st.name) SetFocus(st.name);
}

LRESULT partProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    DialogState* st = stateOf(GetParent(hwnd));
    LONG_PTR kind = GetWindowLongA(hwnd, GWL_USERDATA);
    switch (msg) {
    case WM_ERASEBKGND:
        // Claims the background as erased: paintPart() fills the whole control itself, and erasing
        // first would only flicker.
        return 1;
    case WM_PAINT:
        paintPart(hwnd, st);
        return 0;
    case WM_LBUTTONDOWN:
    // The class has CS_DBLCLKS, so the second of two quick presses arrives as this message;
    // sharing the case lets a button react to it as to any press.
    case WM_LBUTTONDBLCLK:
        if (!st) break;
        if (kind == kList) {
            SetFocus(hwnd);
            // Takes off the one-pixel frame, then counts rows from the top one: y = 20 with topRow
            // 3 gives 3 + 19 / 16 = 4.
            int row = st->topRow + (GET_Y_LPARAM(lParam) - 1) / kRowHeight;
            // The test for y below 1 is needed because division rounds towards zero: on the frame
            // line, -1 / 16 is 0 and would hit the top row. Clicks below the last entry only move
            // the focus.
            if (GET_Y_LPARAM(lParam) < 1 || row >= static_cast<int>(st->entries.size())) return 0;
            // Opens the row only if the first click selected it; a double click on another row
            // just selects that one.
            if (msg == WM_LBUTTONDBLCLK && row == st->selected) {
                // A copy, because enterFolder() rebuilds entries and a reference into it would
                // dangle.
                const Entry e = st->entries[static_cast<size_t>(row)];
                if (e.folder) {
                    enterFolder(*st, joinFolder(st->folder, e.name));
                } else {
                    confirm(*st);
                }
                return 0;
            }
            select(*st, row);
            return 0;
        }
        if (kind == kTypes) {
            dropTypes(*st, hwnd);
            return 0;
        }
        if (kind == kButton) {
            st->pressed = GetDlgCtrlID(hwnd);
            // With the capture the button gets the release even when the mouse has left it, so
            // pressed is not left set.
            SetCapture(hwnd);
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        }
        return 0;
    case WM_LBUTTONUP:
        if (st && kind == kButton && st->pressed == GetDlgCtrlID(hwnd)) {
            // Cleared before ReleaseCapture(), which sends WM_CAPTURECHANGED back to this window;
            // that case then finds nothing left to undo.
            st->pressed = 0;
            if (GetCapture() == hwnd) ReleaseCapture();
            InvalidateRect(hwnd, nullptr, TRUE);
            RECT rc{};
            GetClientRect(hwnd, &rc);
            POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            // Releasing outside the button drops the click, so the user can change their mind by
            // moving away.
            if (PtInRect(&rc, p)) {
                SendMessageA(GetParent(hwnd), WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(hwnd)), 0),
                             reinterpret_cast<LPARAM>(hwnd));
            }
        }
        return 0;
    case WM_CAPTURECHANGED:
        // Another window took the capture in the middle of a press: the button comes up without
        // sending its command.
        if (st && kind == kButton && st->pressed == GetDlgCtrlID(hwnd)) {
            st->pressed = 0;
            InvalidateRect(hwnd, nullptr, TRUE);
        }
        return 0;
    case WM_KEYDOWN:
        if (!st) break;
        if (kind == kList) {
            // With nothing selected, -1 + 1 picks the first row; on the last row select() ignores
            // the step.
            if (wParam == static_cast<WPARAM>(VK_DOWN)) select(*st, std::max(0, st->selected + 1));
            if (wParam == static_cast<WPARAM>(VK_UP) && st->selected > 0) select(*st, st->selected - 1);
            return 0;
        }
        if (kind == kTypes && !st->filters.empty()) {
            size_t n = st->filters.size();
            // The step is held at the last filter, where setFilter() sees no change and does
            // nothing.
            if (wParam == static_cast<WPARAM>(VK_DOWN)) setFilter(*st, std::min(st->filterIndex + 1, n - 1));
            if (wParam == static_cast<WPARAM>(VK_UP) && st->filterIndex > 0) setFilter(*st, st->filterIndex - 1);
            return 0;
        }
        break;
    case WM_SETTEXT: {
        // The text must be stored first, since the repaint reads it back with GetWindowTextA.
        LRESULT r = DefWindowProcA(hwnd, msg, wParam, lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return r;
    }
    default:
        break;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

LRESULT dialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    DialogState* st = stateOf(hwnd);
    if (st) {
        switch (msg) {
        case WM_COMMAND:
            // A high word of 0 marks a button click. The name field reports with nonzero EN_ codes
            // in the same message, and those must not confirm anything.
            if (LOWORD(wParam) == IDOK && HIWORD(wParam) == 0) {
                confirm(*st);
                return 0;
            }
            if (LOWORD(wParam) == IDCANCEL && HIWORD(wParam) == 0) {
                finish(*st, false);
                return 0;
            }
            return 0;
        case WM_CLOSE:
            // The message is not passed on, because default processing would destroy the window at
            // once; the loop ends first and DialogGuard does the destroying.
            finish(*st, false);
            return 0;
        // The hook sends these to the dialog, whose handle it gets as hwndFrom in its
        // notifications, with the buffer size in wParam and the buffer in lParam.
        case CDM_GETFILEPATH:
            return copyOut(currentPath(*st), wParam, lParam);
        case CDM_GETSPEC:
            return copyOut(nameText(*st), wParam, lParam);
        case CDM_GETFOLDERPATH:
            return copyOut(st->folder, wParam, lParam);
        default:
            break;
        }
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

LRESULT childProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    DialogState* st = stateOf(GetParent(hwnd));
    // The hook is called before any default handling, but only with both its flag and its pointer
    // set and within the span of hookReady.
    if (st && st->hookReady && st->ofn->lpfnHook && (st->ofn->Flags & OFN_ENABLEHOOK)) {
        UINT_PTR answer = st->ofn->lpfnHook(hwnd, msg, wParam, lParam);
        // The hook still hears WM_DESTROY, and nothing after it.
        if (msg == WM_DESTROY) st->hookReady = false;
        // A nonzero answer means the hook dealt with the message. WM_INITDIALOG is the exception:
        // there the answer is about the focus, so processing goes on.
        if (answer && msg != WM_INITDIALOG) return static_cast<LRESULT>(answer);
    }
    // The template's controls take the dialog's face, as a template's font would give them: without it they fall
    // back to the system face, which is wider than the dialog units they were laid out in.
    if (msg == WM_GETFONT && st) return reinterpret_cast<LRESULT>(st->font);
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

void registerClasses() {
    WNDCLASSA wc{};
    struct Class {
        const char* name;
        WNDPROC proc;
        UINT style;
    };
    const Class classes[] = {
        {kDialogClass, dialogProc, 0}, {kChildClass, childProc, 0}, {kPartClass, partProc, CS_DBLCLKS}};
    for (const Class& c : classes) {
        // Called for each dialog, so it asks the window layer whether the class exists instead of
        // keeping a flag; a class that is gone is simply registered again.
        if (GetClassInfoA(nullptr, c.name, &wc)) continue;
        wc = WNDCLASSA{};
        wc.style = c.style;
        wc.lpfnWndProc = c.proc;
        wc.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(IDC_ARROW_ID));
        wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
        wc.lpszClassName = c.name;
        RegisterClassA(&wc);
    }
}

HWND makePart(HWND dialog, LONG_PTR kind, int id, const char* text, DWORD extraStyle = 0) {
    // The 1 x 1 size is a placeholder for build(), which knows the real position only after the
    // template has been laid out. For a child window the menu argument carries the control id.
    HWND h = CreateWindowExA(0, kPartClass, text, WS_CHILD | WS_VISIBLE | extraStyle, 0, 0, 1, 1, dialog,
                             reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)), nullptr, nullptr);
    if (h) SetWindowLongA(h, GWL_USERDATA, kind);
    return h;
}

// The rectangle is relative to the dialog's own area, not to the client area; build() adds the
// origin once it knows where that area lies.
struct Placed {
    HWND hwnd;
    RECT rect;
};

// Builds the dialog's windows; false (with the extended error set) when a window or the template fails.
bool build(DialogState& st) {
    const OPENFILENAMEA& ofn = *st.ofn;
    st.dialog = CreateWindowExA(WS_EX_DLGMODALFRAME, kDialogClass, st.title.c_str(),
                                WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN, 0, 0, 10, 10, ofn.hwndOwner,
                                nullptr, nullptr, nullptr);
    if (!st.dialog) return false;
    // Registered before the first control is made, so their messages find the state. If something
    // below fails, DialogGuard takes it off the list again.
    registry().active.push_back(&st);
    st.font = CreateFontA(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, DEFAULT_QUALITY, 0, "MS Sans Serif");
    // The dialog's own controls come first, so that they lie above the child dialog that covers the whole area.
    std::vector<Placed> own;
    auto place = [&](HWND h, int x, int y, int w, int hgt) {
        if (h) own.push_back({h, RECT{x, y, x + w, y + hgt}});
        return h;
    };
    st.label = place(makePart(st.dialog, kFolderLabel, kFolderLabelId, st.folder.c_str()), 8, 6, kAreaWidth - 16, 16);
    st.list = place(makePart(st.dialog, kList, kFileListId, "", WS_TABSTOP), 8, 26, kAreaWidth - 16, 146);
    place(makePart(st.dialog, kStaticText, -1, "File name:"), 8, 184, 78, 20);
    st.name = place(CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0,
                                    0, 1, 1, st.dialog, reinterpret_cast<HMENU>(static_cast<uintptr_t>(kFileNameId)),
                                    nullptr, nullptr),
                    90, 184, 232, 20);
    place(makePart(st.dialog, kStaticText, -1, "Files of type:"), 8, 210, 78, 20);
    st.types = place(makePart(st.dialog, kTypes, kFileTypesId, "", WS_TABSTOP), 90, 210, 232, 20);
    place(makePart(st.dialog, kButton, IDOK, st.save ? "Save" : "Open", WS_TABSTOP), 332, 183, 82, 22);
    place(makePart(st.dialog, kButton, IDCANCEL, "Cancel", WS_TABSTOP), 332, 209, 82, 22);
    for (const Placed& p : own) {
        if (!p.hwnd) return false;
    }
    // The EDIT control paints itself and has to be told the font; the dialog's own parts select it
    // from the state instead.
    SendMessageA(st.name, WM_SETFONT, reinterpret_cast<WPARAM>(st.font), 0);

    // The child dialog of the hook and the template.
    POINT origin{0, 0};
    SIZE total{kAreaWidth, kAreaHeight};
    if (ofn.Flags & (OFN_ENABLEHOOK | OFN_ENABLETEMPLATE)) {
        st.child = CreateWindowExA(0, kChildClass, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, kAreaWidth,
                                   kAreaHeight, st.dialog, nullptr, ofn.hInstance, nullptr);
        if (!st.child) return false;
        SIZE templateSize{0, 0};
        if (ofn.Flags & OFN_ENABLETEMPLATE) {
            const ChildTemplateBuilder& builder = registry().builder;
            // The builder creates the template's controls inside the child and reports the
            // template's size, which the layout below relies on.
            if (!builder || !builder(ofn.hInstance, ofn.lpTemplateName, st.child, &templateSize)) {
                // This code survives in run(), which puts in its general failure code only when
                // none has been set.
                registry().lastError = CDERR_NOTEMPLATE;
                return false;
            }
        }
        // With a placeholder the dialog's own controls take its place and the template's controls right of it and
        // below it move aside; without one, the template's controls sit below the dialog's own.
        HWND holder = GetDlgItem(st.child, kPlaceholderId);
        RECT hole{0, 0, 0, 0};
        int dx = 0;
        // Without a placeholder the hole stays empty at 0, 0, and the template's controls all move
        // down by the full height of the dialog's own area.
        int dy = kAreaHeight;
        if (holder) {
            GetWindowRect(holder, &hole);
            // A RECT is treated as two points here, turning screen coordinates into those of the
            // child.
            MapWindowPoints(nullptr, st.child, reinterpret_cast<POINT*>(&hole), 2);
            ShowWindow(holder, SW_HIDE);
            // The growth needed when the placeholder is smaller than the area: a hole of 300 x 200
            // gives dx = 424 - 300 = 124 and dy = 236 - 200 = 36. A larger hole moves nothing.
            dx = std::max(0, kAreaWidth - static_cast<int>(hole.right - hole.left));
            dy = std::max(0, kAreaHeight - static_cast<int>(hole.bottom - hole.top));
        }
        for (HWND c = GetWindow(st.child, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
            if (c == holder) continue;
            RECT r{};
            GetWindowRect(c, &r);
            MapWindowPoints(nullptr, st.child, reinterpret_cast<POINT*>(&r), 2);
            // Only controls starting at or past the hole's right edge move right, and only those
            // at or below its bottom move down; the ones above or to the left keep their place.
            int x = r.left + ((holder && r.left >= hole.right) ? dx : 0);
            int y = r.top + ((!holder || r.top >= hole.bottom) ? dy : 0);
            SetWindowPos(c, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        origin = POINT{hole.left, hole.top};
        // Covers both the moved template and the dialog's own area, whichever reaches further. A
        // 300 x 100 template without a placeholder gives 424 wide and 100 + 236 = 336 high.
        total.cx = std::max<LONG>(templateSize.cx + dx, hole.left + kAreaWidth);
        total.cy = std::max<LONG>(templateSize.cy + dy, hole.top + kAreaHeight);
        // The child spans the whole client area, so it has to lie beneath the dialog's own
        // controls or it would cover them.
        SetWindowPos(st.child, HWND_BOTTOM, 0, 0, total.cx, total.cy, SWP_NOACTIVATE);
    }
    for (const Placed& p : own) {
        MoveWindow(p.hwnd, p.rect.left + origin.x, p.rect.top + origin.y, p.rect.right - p.rect.left,
                   p.rect.bottom - p.rect.top, FALSE);
        InvalidateRect(p.hwnd, nullptr, TRUE); // made at 1 x 1: the whole control is still to be drawn
    }
    // The dialog's client area takes the whole layout, centred over its owner or the screen.
    RECT outer{0, 0, total.cx, total.cy};
    // Turns the client size into the outer size; the frame styles must match those the window was
    // created with, or the layout would be cut off or leave a gap.
    AdjustWindowRectEx(&outer, WS_POPUP | WS_CAPTION | WS_SYSMENU, FALSE, WS_EX_DLGMODALFRAME);
    int w = outer.right - outer.left;
    int h = outer.bottom - outer.top;
    RECT around{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (ofn.hwndOwner) GetWindowRect(ofn.hwndOwner, &around);
    // An owner from 100 to 500 and a width of 430 give (600 - 430) / 2 = 85. The floor of 0 keeps
    // the left and top edges on the screen when the dialog is larger than its owner.
    int x = std::max<int>(0, (around.left + around.right - w) / 2);
    int y = std::max<int>(0, (around.top + around.bottom - h) / 2);
    MoveWindow(st.dialog, x, y, w, h, FALSE);
    return true;
}

// Ends the dialog whatever happens in between (a script failure throws through the loop).
class DialogGuard {
public:
    DialogGuard(DialogState& st, HWND owner) : st_(st), owner_(owner) {}
    ~DialogGuard() {
        auto& active = registry().active;
        // Destroyed while the state is still registered, so the child's WM_DESTROY reaches the
        // hook; only then is the pointer dropped.
        if (st_.dialog && IsWindow(st_.dialog)) DestroyWindow(st_.dialog);
        active.erase(std::remove(active.begin(), active.end(), &st_), active.end());
        // An owner that was already disabled before the dialog opened stays disabled.
        if (ownerDisabled_ && IsWindow(owner_)) {
            EnableWindow(owner_, TRUE);
            SetActiveWindow(owner_);
        }
        // Goes last, after the windows that draw with it.
        if (st_.font) DeleteObject(st_.font);
    }
    DialogGuard(const DialogGuard&) = delete;
    DialogGuard& operator=(const DialogGuard&) = delete;
    // Apart from the constructor, so that run() can call it after a successful build; a dialog
    // that never opens doesn't touch its owner.
    void disableOwner() {
        if (owner_ && IsWindow(owner_) && IsWindowEnabled(owner_)) {
            EnableWindow(owner_, FALSE);
            ownerDisabled_ = true;
        }
    }

private:
    DialogState& st_;
    HWND owner_;
    bool ownerDisabled_ = false;
};

bool isInside(const DialogState& st, HWND hwnd) {
    return hwnd && (hwnd == st.dialog || IsChild(st.dialog, hwnd));
}

BOOL run(OPENFILENAMEA* ofn, bool save) {
    Registry& reg = registry();
    // Cleared at the start, so that a plain cancel leaves 0 and the caller can tell it from a
    // failure.
    reg.lastError = 0;
    // The structure has a shorter form that ends before pvReserved. Both sizes are accepted, so
    // nothing from that field on may be read without looking at lStructSize.
    constexpr DWORD kOldSize = static_cast<DWORD>(offsetof(OPENFILENAMEA, pvReserved));
    if (!ofn || (ofn->lStructSize != sizeof(OPENFILENAMEA) && ofn->lStructSize != kOldSize)) {
        reg.lastError = CDERR_STRUCTSIZE;
        return FALSE;
    }
    if (!ofn->lpstrFile || ofn->nMaxFile == 0 || ((ofn->Flags & OFN_ENABLEHOOK) && !ofn->lpfnHook) ||
        (ofn->hwndOwner && !IsWindow(ofn->hwndOwner))) {
        reg.lastError = CDERR_INITIALIZATION;
        return FALSE;
    }
    registerClasses();
    DialogState st;
    st.ofn = ofn;
    st.save = save;
    st.title = ofn->lpstrTitle ? ofn->lpstrTitle : (save ? "Save As" : "Open");
    st.filters = parseFileFilter(ofn->lpstrFilter);
    if (!st.filters.empty()) {
        DWORD index = ofn->nFilterIndex;
        // The caller counts from 1: 2 becomes index 1, while 0 or a number past the end selects
        // the first filter.
        st.filterIndex = (index >= 1 && index <= st.filters.size()) ? index - 1 : 0;
    }
    // The starting folder and name: the path in the file buffer, else the initial folder, else the current one.
    std::string given(ofn->lpstrFile, strnlen(ofn->lpstrFile, ofn->nMaxFile));
    given = slashes(given);
    std::string startName = given;
    std::string startFolder;
    size_t slash = given.rfind('/');
    if (slash != std::string::npos) {
        // "/data/a.txt" starts in "/data" with the name "a.txt". A bare "a.txt" leaves the folder
        // empty, so the fallbacks below choose it.
        startFolder = slash == 0 ? std::string("/") : given.substr(0, slash);
        startName = given.substr(slash + 1);
    }
    if (startFolder.empty() || !isFolder(startFolder)) {
        startFolder = ofn->lpstrInitialDir && isFolder(slashes(ofn->lpstrInitialDir)) ? slashes(ofn->lpstrInitialDir)
                                                                                      : currentFolder();
    }
    st.folder = resolved(startFolder);

    // Declared after the state and before build(): it is destroyed first, while the state still
    // exists, and cleans up a half-built dialog as well.
    DialogGuard guard(st, ofn->hwndOwner);
    if (!build(st)) {
        if (!reg.lastError) reg.lastError = CDERR_DIALOGFAILURE;
        return FALSE;
    }
    fillEntries(st);
    SetWindowTextA(st.name, startName.c_str());
    if (st.child) {
        // Set only now, so that the messages of creation don't reach the hook and WM_INITDIALOG,
        // with the caller's structure in lParam, is the first it sees.
        st.hookReady = true;
        SendMessageA(st.child, WM_INITDIALOG, 0, reinterpret_cast<LPARAM>(ofn));
        notifyHook(st, CDN_INITDONE);
        notifyHook(st, CDN_FOLDERCHANGE);
    }
    guard.disableOwner();
    // Shown only after the hook has had its initial messages, so it can arrange its controls
    // before the user sees them.
    ShowWindow(st.dialog, SW_SHOW);
    SetFocus(st.name);
    // The suggested name is fully selected, so typing replaces it.
    SendMessageA(st.name, EM_SETSEL, 0, -1);

    LONG_PTR answer = driver::enterModal(driver::ModalKind::FileDialog, st.title, st.dialog, ofn, 0);
    // A driver can settle the dialog without any input. If confirm() refuses the name, done stays
    // false and the loop waits as usual; so it does for other answers.
    if (answer == IDOK) confirm(st);
    if (answer == IDCANCEL) finish(st, false);
    while (!st.done) {
        if (!IsWindow(st.dialog)) {
            finish(st, false); // destroyed from outside: nothing was chosen
            break;
        }
        MSG m{};
        BOOL got = GetMessageA(&m, nullptr, 0, 0);
        if (got == 0) {
            // Quitting ends the dialog as a cancel, and the quit goes on to the loop outside.
            PostQuitMessage(static_cast<int>(m.wParam));
            finish(st, false);
            break;
        }
        if (got < 0) break;
        // Handled before dispatching, so Return and Escape work whichever control has the focus,
        // the template's controls included.
        if (m.message == WM_KEYDOWN && isInside(st, m.hwnd)) {
            if (m.wParam == static_cast<WPARAM>(VK_RETURN)) {
                confirm(st);
                continue;
            }
            if (m.wParam == static_cast<WPARAM>(VK_ESCAPE)) {
                finish(st, false);
                continue;
            }
        }
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
    return st.accepted ? TRUE : FALSE;
}

} // namespace

// Reads pairs of NUL-terminated strings up to an empty one. "Text\0*.txt\0\0" gives one pair: the
// name ends at 4, the pattern starts at 5, and the empty string at 11 ends the list. The bound is
// tested before each read of filter[pos].
std::vector<FileFilter> parseFileFilter(LPCSTR filter) {
    std::vector<FileFilter> out;
    if (!filter) return out;
    size_t pos = 0;
    while (pos < kMaxFilterText && filter[pos]) {
        size_t nameLen = strnlen(filter + pos, kMaxFilterText - pos);
        std::string name(filter + pos, nameLen);
        pos += nameLen + 1;
        if (pos >= kMaxFilterText || !filter[pos]) break; // a name without its pattern ends the list
        size_t patLen = strnlen(filter + pos, kMaxFilterText - pos);
        out.push_back({name, std::string(filter + pos, patLen)});
        pos += patLen + 1;
    }
    return out;
}

bool matchesFilterPattern(const std::string& pattern, const char* name) {
    size_t start = 0;
    // The comparison includes the end so that the last part is handled: for "*.a;*.b", of length
    // 7, start goes 0, 4, 8 and stops. An empty pattern takes one turn and matches nothing.
    while (start <= pattern.size()) {
        size_t end = pattern.find(';', start);
        if (end == std::string::npos) end = pattern.size();
        std::string one = pattern.substr(start, end - start);
        // Blanks around the parts of a list are not part of the patterns.
        while (!one.empty() && one.front() == ' ') one.erase(one.begin());
        while (!one.empty() && one.back() == ' ') one.pop_back();
        // Empty parts, as in "*.a;;*.b", are skipped, and one matching part is enough.
        if (!one.empty() && matchesFindPattern(one.c_str(), name)) return true;
        start = end + 1;
    }
    return false;
}

BOOL GetOpenFileNameA(OPENFILENAMEA* ofn) {
    return run(ofn, false);
}

BOOL GetSaveFileNameA(OPENFILENAMEA* ofn) {
    return run(ofn, true);
}

DWORD CommDlgExtendedError() {
    // Holds the result of the latest dialog, open or save, until the next one starts; 0 after a
    // success or a cancel.
    return registry().lastError;
}

void setChildTemplateBuilder(ChildTemplateBuilder builder) {
    // Stays in force for later dialogs. With an empty builder, a dialog that asks for a template
    // fails with CDERR_NOTEMPLATE.
    registry().builder = std::move(builder);
}

} // namespace win32
