// Window records, classes, atoms, properties, creation and destruction, geometry and enumeration.
#include "platform/win32/DesktopState.h"
#include "platform/win32/Dialogs.h"
#include "platform/win32/PresenterHooks.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace win32 {
namespace detail {

namespace {
// The one desktop lives in a function-local static, so it is built on first use whatever the order
// in which other statics are set up. desktop() fills the slot when it is empty, and resetDesktop()
// replaces its contents.
std::unique_ptr<Desktop>& desktopSlot() {
    static std::unique_ptr<Desktop> slot;
    return slot;
}

// A configured work area without width or height counts as not given, and the whole screen stands
// in for it. With a 640 x 480 screen and a work area of {0, 0, 0, 0} the answer is {0, 0, 640,
// 480}.
RECT effectiveWorkArea(const DesktopConfig& c) {
    RECT r = c.workArea;
    if (r.right <= r.left || r.bottom <= r.top) r = {0, 0, c.screenWidth, c.screenHeight};
    return r;
}
} // namespace

// The slot is filled before registerSystemClasses() runs, so a call back to desktop() from there
// finds the new desktop and does not start a second one. The reference holds only until
// resetDesktop() replaces the object, so do not keep it across a reset.
Desktop& desktop() {
    std::unique_ptr<Desktop>& slot = desktopSlot();
    if (!slot) {
        slot = std::make_unique<Desktop>();
        slot->clock = slot->config.startTick;
        registerSystemClasses();
    }
    return *slot;
}

// Window pointers are looked up by handle again and again in this code because a window procedure
// may destroy any window, itself included. After a callProc, treat an earlier Window* as stale and
// ask here again; null means the window is gone.
Window* findWindow(HWND hwnd) {
    Desktop& d = desktop();
    auto it = d.windows.find(handleValue(hwnd));
    return it == d.windows.end() ? nullptr : it->second.get();
}

// The lookup for calls that report a bad handle: it sets the last error, which findWindow leaves
// alone. Internal checks that may well find nothing use findWindow.
Window* checkWindow(HWND hwnd) {
    Window* w = findWindow(hwnd);
    if (!w) desktop().lastError = ERROR_INVALID_WINDOW_HANDLE;
    return w;
}

// The walk starts at hwnd itself, so a window counts as its own descendant; callers that release
// capture or focus rely on that. Only parent links are followed, so an owned pop-up is not a
// descendant of its owner.
bool isDescendant(HWND ancestor, HWND hwnd) {
    for (Window* w = findWindow(hwnd); w; w = findWindow(w->parent)) {
        if (w->handle == ancestor) return true;
    }
    return false;
}

// Climbs parent links, not owner links, and stops at the last window that still has a record. An
// unknown handle gives null.
HWND rootOf(HWND hwnd) {
    Window* w = findWindow(hwnd);
    if (!w) return nullptr;
    while (w->parent) {
        Window* p = findWindow(w->parent);
        if (!p) break;
        w = p;
    }
    return w->handle;
}

// Screen position of the client area's top left corner, summed up the parent chain because a
// child's rectangle is relative to its parent's client area. A top-level window at (100, 50) with
// insets of 4 on the left and 23 on top gives (104, 73); a frameless child at (10, 10) in it gives
// (114, 83).
POINT clientOrigin(const Window& w) {
    POINT p{w.rect.left + w.insets.left, w.rect.top + w.insets.top};
    if (Window* parent = findWindow(w.parent)) {
        POINT o = clientOrigin(*parent);
        p.x += o.x;
        p.y += o.y;
    }
    return p;
}

// Widths that the styles take from each side of a window. A dialog or sizing frame replaces the
// thin border, while the client and static edges add to either. With a frame border of 3, a
// caption of 19 and no extra edges, a captioned window gets {3, 22, 3, 3}.
RECT frameInsets(DWORD style, DWORD exStyle, bool menu) {
    const DesktopConfig& c = desktop().config;
    int edge = 0;
    if ((exStyle & WS_EX_DLGMODALFRAME) || (style & (WS_DLGFRAME | WS_THICKFRAME)))
        edge += c.frameBorder;
    else if (style & WS_BORDER)
        edge += c.thinBorder;
    if (exStyle & WS_EX_CLIENTEDGE) edge += c.clientEdge;
    if (exStyle & WS_EX_STATICEDGE) edge += c.staticEdge;
    int top = edge;
    // WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME, so the whole mask is compared;
    // testing for any bit would give a caption to a window that has only a border.
    if ((style & WS_CAPTION) == WS_CAPTION) top += c.captionHeight;
    if (menu && !(style & WS_CHILD)) top += c.menuHeight;
    return RECT{edge, top, edge, edge};
}

// One hidden ancestor hides the window, even though its own WS_VISIBLE bit stays set. Owners are
// not looked at.
bool isVisibleChain(const Window& w) {
    for (const Window* p = &w; p; p = findWindow(p->parent)) {
        if (!(p->style & WS_VISIBLE)) return false;
    }
    return true;
}

// The casts to unsigned char matter: tolower is undefined for negative values, which a plain char
// above 127 may have. Here b must be a real string, so callers sort out numeric names first.
bool sameName(const std::string& a, const char* b) {
    size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// Builds the key under which SetPropA and GetPropA store a property. The numeric case has to be
// tested first, because such a name is a number in a pointer and must not be read as text. The
// number 32 becomes "#32", the same key as the string "#32".
std::string lowerName(const char* s) {
    std::string out;
    if (IS_INTRESOURCE(s)) {
        out = std::to_string(reinterpret_cast<uintptr_t>(s));
        out.insert(out.begin(), '#');
        return out;
    }
    for (; *s; ++s) out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(*s))));
    return out;
}

} // namespace detail

using namespace detail;

// The presenter is told first, while the old desktop is still in the slot. Replacing the slot then
// drops the old windows, classes, atoms and queues together; no WM_DESTROY is sent from here. Any
// Desktop or Window pointer taken before is invalid afterwards.
void resetDesktop(const DesktopConfig& config) {
    if (PresenterHooks* p = runningPresenter()) p->desktopReset();
    std::unique_ptr<Desktop>& slot = desktopSlot();
    slot = std::make_unique<Desktop>();
    slot->config = config;
    slot->clock = config.startTick;
    registerSystemClasses();
}

const DesktopConfig& desktopConfig() {
    return desktop().config;
}

int liveWindowCount() {
    return static_cast<int>(desktop().windows.size());
}

DWORD GetLastError() {
    return desktop().lastError;
}
void SetLastError(DWORD code) {
    desktop().lastError = code;
}

// ---- Atoms ----------------------------------------------------------------------------------------------------------

namespace {
// A numeric name is returned as it is, without asking whether such an atom exists; GlobalFindAtomA
// adds that check. Strings are compared without regard to case, and 0 means not found.
ATOM findAtom(LPCSTR name) {
    if (!name) return 0;
    if (IS_INTRESOURCE(name)) return static_cast<ATOM>(reinterpret_cast<uintptr_t>(name));
    for (auto& [atom, a] : desktop().atoms) {
        if (sameName(a.name, name)) return atom;
    }
    return 0;
}
} // namespace

ATOM GlobalAddAtomA(LPCSTR name) {
    Desktop& d = desktop();
    if (!name) {
        d.lastError = ERROR_INVALID_PARAMETER;
        return 0;
    }
    if (IS_INTRESOURCE(name)) {
        // Integer atoms stand for themselves and are never counted.
        ATOM v = static_cast<ATOM>(reinterpret_cast<uintptr_t>(name));
        // Only numbers from 1 up to just below kFirstStringAtom are integer atoms. Anything higher
        // would collide with the numbers given to strings.
        if (v == 0 || v >= kFirstStringAtom) {
            d.lastError = ERROR_INVALID_PARAMETER;
            return 0;
        }
        return v;
    }
    // A name already in the table gets another reference, not another number, so each successful
    // add of a string needs its own GlobalDeleteAtom.
    if (ATOM a = findAtom(name)) {
        ++d.atoms[a].refs;
        return a;
    }
    // Numbers are handed out upwards and not reused after a delete. Stopping at 0xFFFF keeps the
    // 16-bit counter from wrapping to 0, which means failure, and then into the integer atoms.
    if (d.nextAtom == 0xFFFF) {
        d.lastError = ERROR_NOT_ENOUGH_MEMORY;
        return 0;
    }
    ATOM a = d.nextAtom++;
    d.atoms[a] = Desktop::Atom{name, 1};
    return a;
}

ATOM GlobalFindAtomA(LPCSTR name) {
    ATOM a = findAtom(name);
    // findAtom lets numbers through unchecked, so one in the string range counts only if the table
    // holds it. Integer atoms need no entry.
    if (a >= kFirstStringAtom && !desktop().atoms.count(a)) return 0;
    return a;
}

// Gives back one reference; the entry goes with the last one. A name added twice survives the
// first delete with a count of 1 and is removed by the second. Integer atoms are not counted, so
// deleting one succeeds without effect.
ATOM GlobalDeleteAtom(ATOM atom) {
    Desktop& d = desktop();
    if (atom < kFirstStringAtom) return 0;
    auto it = d.atoms.find(atom);
    if (it == d.atoms.end()) {
        d.lastError = ERROR_INVALID_PARAMETER;
        return atom;
    }
    if (--it->second.refs <= 0) d.atoms.erase(it);
    return 0;
}

// Answers the number of characters copied, without the terminator. A name that does not fit is
// cut: "Palette" with a size of 4 leaves "Pal" and answers 3. Integer atoms have no table entry,
// so their text is made from the number, as "#42".
UINT GlobalGetAtomNameA(ATOM atom, LPSTR buffer, int size) {
    if (!buffer || size <= 0) return 0;
    std::string name;
    if (atom < kFirstStringAtom) {
        name = std::to_string(atom);
        name.insert(name.begin(), '#');
    } else {
        auto it = desktop().atoms.find(atom);
        if (it == desktop().atoms.end()) return 0;
        name = it->second.name;
    }
    size_t n = std::min(name.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, name.data(), n);
    buffer[n] = '\0';
    return static_cast<UINT>(n);
}

// ---- Classes --------------------------------------------------------------------------------------------------------

namespace {
// Three passes give the order of preference: the instance's own class, then a CS_GLOBALCLASS
// class, then one registered with a null instance. A program can thus register its own version of
// a shared name and get it. The answer is a shared pointer, which keeps the record alive while the
// caller holds it.
std::shared_ptr<WindowClass> findClass(LPCSTR name, HINSTANCE instance) {
    Desktop& d = desktop();
    if (!name) return nullptr;
    auto matches = [&](const std::shared_ptr<WindowClass>& c) {
        if (IS_INTRESOURCE(name)) return c->atom == static_cast<ATOM>(reinterpret_cast<uintptr_t>(name));
        return sameName(c->name, name);
    };
    for (auto& c : d.classes) {
        if (matches(c) && c->wc.hInstance == instance && !(c->wc.style & CS_GLOBALCLASS)) return c;
    }
    for (auto& c : d.classes) {
        if (matches(c) && (c->wc.style & CS_GLOBALCLASS)) return c;
    }
    for (auto& c : d.classes) {
        if (matches(c) && c->wc.hInstance == nullptr) return c;
    }
    return nullptr;
}
} // namespace

ATOM RegisterClassA(const WNDCLASSA* wc) {
    Desktop& d = desktop();
    if (!wc || !wc->lpszClassName || IS_INTRESOURCE(wc->lpszClassName) || !wc->lpfnWndProc) {
        d.lastError = ERROR_INVALID_PARAMETER;
        return 0;
    }
    // A name is taken if the same instance already has it, or if both the old and the new class
    // are global. A private class may share its name with a global one, and findClass then prefers
    // the private one.
    for (auto& c : d.classes) {
        if (sameName(c->name, wc->lpszClassName) &&
            (c->wc.hInstance == wc->hInstance || ((c->wc.style & CS_GLOBALCLASS) && (wc->style & CS_GLOBALCLASS)))) {
            d.lastError = ERROR_CLASS_ALREADY_EXISTS;
            return 0;
        }
    }
    auto c = std::make_shared<WindowClass>();
    c->name = wc->lpszClassName;
    c->wc = *wc;
    if (wc->lpszMenuName && !IS_INTRESOURCE(wc->lpszMenuName)) c->menuName = wc->lpszMenuName;
    c->wc.lpszClassName = nullptr; // the record keeps its own copies of the names
    c->wc.lpszMenuName = nullptr;
    c->atom = d.nextClassAtom++;
    d.classes.push_back(c);
    return c->atom;
}

// Refused while windows of the class exist. The count is raised by CreateWindowExA and lowered by
// freeWindow, so any new way to make or free a window must keep it in step.
BOOL UnregisterClassA(LPCSTR className, HINSTANCE instance) {
    Desktop& d = desktop();
    std::shared_ptr<WindowClass> c = findClass(className, instance);
    if (!c) {
        d.lastError = ERROR_CLASS_DOES_NOT_EXIST;
        return FALSE;
    }
    if (c->windowCount > 0) {
        d.lastError = ERROR_CLASS_HAS_WINDOWS;
        return FALSE;
    }
    d.classes.erase(std::find(d.classes.begin(), d.classes.end(), c));
    return TRUE;
}

// The two name pointers handed out point into the class record, so they are good only as long as
// that record lives; a caller that keeps them past UnregisterClassA must copy the text. A null out
// simply asks whether the class exists.
BOOL GetClassInfoA(HINSTANCE instance, LPCSTR className, WNDCLASSA* out) {
    std::shared_ptr<WindowClass> c = findClass(className, instance);
    if (!c) {
        desktop().lastError = ERROR_CLASS_DOES_NOT_EXIST;
        return FALSE;
    }
    if (out) {
        *out = c->wc;
        out->lpszClassName = c->name.c_str();
        out->lpszMenuName = c->menuName.empty() ? nullptr : c->menuName.c_str();
    }
    return TRUE;
}

int GetClassNameA(HWND hwnd, LPSTR buffer, int size) {
    Window* w = checkWindow(hwnd);
    if (!w || !buffer || size <= 0) return 0;
    size_t n = std::min(w->cls->name.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, w->cls->name.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

// ---- Creation and destruction ---------------------------------------------------------------------------------------

namespace {
// Takes the handle out of the one list that holds it: the parent's children, or the top-level list
// when there is no parent. The parent must still have its record for the right list to be found.
void unlinkWindow(Window& w) {
    Desktop& d = desktop();
    std::vector<HWND>* list = &d.topLevel;
    if (Window* p = findWindow(w.parent)) list = &p->children;
    list->erase(std::remove(list->begin(), list->end(), w.handle), list->end());
}

// Frees a window whose messages are done: its record, timers and queued messages go.
void freeWindow(HWND hwnd) {
    Desktop& d = desktop();
    Window* w = findWindow(hwnd);
    if (!w) return;
    unlinkWindow(*w);
    w->cls->windowCount--;
    d.timers.erase(std::remove_if(d.timers.begin(), d.timers.end(), [&](const Timer& t) { return t.hwnd == hwnd; }),
                   d.timers.end());
    d.posted.erase(std::remove_if(d.posted.begin(), d.posted.end(), [&](const MSG& m) { return m.hwnd == hwnd; }),
                   d.posted.end());
    // Mouse input the going capture would have taken goes where the pointer was, as it would once taken.
    if (d.capture == hwnd) {
        d.capture = nullptr;
        rerouteQueuedMouse();
    }
    // This runs after the rerouting above, so only input still addressed to this window is
    // dropped. The other way round, mouse input queued for the capture would be lost instead of
    // passed on.
    d.input.erase(
        std::remove_if(d.input.begin(), d.input.end(), [&](const QueuedInput& q) { return q.msg.hwnd == hwnd; }),
        d.input.end());
    if (d.focus == hwnd) d.focus = nullptr;
    if (d.foreground == hwnd) d.foreground = nullptr;
    if (d.lastClick.hwnd == hwnd) d.lastClick.valid = false;
    // The record is destroyed here and w dangles from now on. Unlinking and the class count come
    // earlier because they read the record; the steps that follow use only the handle.
    d.windows.erase(handleValue(hwnd));
    d.controlState.erase(handleValue(hwnd));
    onWindowFreed(hwnd);
}

// WM_DESTROY goes to a window before its children, WM_NCDESTROY after them, as Windows sends them.
void destroyTree(HWND hwnd) {
    Window* w = findWindow(hwnd);
    if (!w) return;
    callProc(*w, WM_DESTROY, 0, 0);
    if ((w = findWindow(hwnd)) == nullptr) return;
    // A copy, because every child that is freed takes itself out of w->children, which would upset
    // a loop over the list itself.
    std::vector<HWND> children = w->children;
    for (HWND c : children) destroyTree(c);
    if ((w = findWindow(hwnd)) == nullptr) return;
    callProc(*w, WM_NCDESTROY, 0, 0);
    freeWindow(hwnd);
}

// Marks the whole subtree before any of its messages go out. DestroyWindow returns at once for a
// marked window, so a WM_DESTROY handler that destroys its own children does not start a second
// teardown, and CreateWindowExA refuses a marked window as parent.
void markDestroying(Window& w) {
    w.destroying = true;
    for (HWND c : w.children) {
        if (Window* cw = findWindow(c)) markDestroying(*cw);
    }
}

// The default marker in x decides for y too, and the one in width for height; a marker in y or
// height alone is not looked at. On an 800 x 600 screen a top-level window left to the defaults is
// 600 x 450 at (26, 26), while a child gets zeros.
void applyDefaultPlacement(int& x, int& y, int& width, int& height, bool child) {
    const DesktopConfig& c = desktop().config;
    if (x == CW_USEDEFAULT) {
        x = child ? 0 : 26;
        y = child ? 0 : 26;
    }
    if (width == CW_USEDEFAULT) {
        width = child ? 0 : c.screenWidth * 3 / 4;
        height = child ? 0 : c.screenHeight * 3 / 4;
    }
}
} // namespace

// Makes the record, links it into its z-order list and only then sends the creation messages, so
// the procedure can already use the handle. Any of these messages may destroy the window, hence
// the check after each one; a caller gets null whenever the window did not survive. The record
// starts hidden and is shown last through ShowWindow, which also activates a visible top-level
// window.
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
    Desktop& d = desktop();
    std::shared_ptr<WindowClass> cls = findClass(className, instance);
    if (!cls) {
        // The system's own control classes exist from the start on Windows; here they are registered when first
        // asked for, so a reset desktop gets them back.
        registerSystemControlClasses();
        cls = findClass(className, instance);
    }
    if (!cls) {
        d.lastError = ERROR_CANNOT_FIND_WND_CLASS;
        return nullptr;
    }
    Window* parentWindow = nullptr;
    // The desktop's handle as parent means no parent at all. With WS_CHILD that leads to the error
    // below, since a child needs a real window to sit in.
    if (parent && parent != handleFromValue<HWND>(kDesktopHandle)) {
        parentWindow = findWindow(parent);
        if (!parentWindow || parentWindow->destroying) {
            d.lastError = ERROR_INVALID_WINDOW_HANDLE;
            return nullptr;
        }
    }
    bool child = (style & WS_CHILD) != 0;
    if (child && !parentWindow) {
        d.lastError = ERROR_TLW_WITH_WSCHILD;
        return nullptr;
    }
    // Overlapped windows always have a caption and clip their siblings.
    if (!(style & (WS_CHILD | WS_POPUP))) style |= WS_CAPTION | WS_CLIPSIBLINGS;
    applyDefaultPlacement(x, y, width, height, child);

    auto owned = std::make_unique<Window>();
    Window& w = *owned;
    // Handle numbers only go up until the desktop is reset, so a stale handle is not found rather
    // than naming a newer window.
    w.handle = handleFromValue<HWND>(d.nextWindow);
    d.nextWindow += kHandleStep;
    w.cls = cls;
    w.proc = cls->wc.lpfnWndProc;
    w.style = style & ~WS_VISIBLE; // shown after WM_CREATE, as Windows does
    w.exStyle = exStyle;
    w.instance = instance;
    w.rect = RECT{x, y, x + width, y + height};
    if (child) {
        w.parent = parent;
        // The menu argument carries the control id for a child window, the value that GetDlgItem
        // and GetDlgCtrlID read.
        w.id = reinterpret_cast<LONG_PTR>(menu);
    } else if (parentWindow) {
        // The owner is the top-level window above the given parent: a pop-up made with a button as
        // its parent is owned by the dialog that holds the button.
        w.owner = rootOf(parent);
    }
    HWND hwnd = w.handle;
    // The count goes up together with the new record, and freeWindow undoes both. All the failure
    // paths below end in freeWindow, directly or through DestroyWindow.
    cls->windowCount++;
    d.windows[handleValue(hwnd)] = std::move(owned);
    // Children join at the bottom of their siblings (dialog controls keep template order from the top), a new
    // top-level window at the top.
    if (child)
        parentWindow->children.push_back(hwnd);
    else
        d.topLevel.insert(d.topLevel.begin(), hwnd);

    // The procedure sees the style with WS_VISIBLE still in it and the position after defaults
    // were applied, while the record has the bit cleared. The same structure serves WM_NCCREATE
    // and WM_CREATE.
    CREATESTRUCTA cs{param,      instance,  menu,   parent, height, width, y, x, static_cast<LONG>(style),
                     windowName, className, exStyle};
    // Asks by handle, not through w or a saved pointer, because the record may be freed during any
    // message.
    auto gone = [&] { return findWindow(hwnd) == nullptr; };
    if (!child) {
        MINMAXINFO mmi{};
        const DesktopConfig& c = d.config;
        // The maximised size lets the frame hang over each side of the screen: with a 640 x 480
        // screen and a border of 4 it is 648 x 488 at (-4, -4).
        mmi.ptMaxSize = POINT{c.screenWidth + 2 * c.frameBorder, c.screenHeight + 2 * c.frameBorder};
        mmi.ptMaxPosition = POINT{-c.frameBorder, -c.frameBorder};
        mmi.ptMinTrackSize = POINT{112, 27};
        mmi.ptMaxTrackSize = POINT{c.screenWidth + 12, c.screenHeight + 12};
        callProc(*findWindow(hwnd), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
        if (gone()) return nullptr;
    }
    // A zero answer refuses the window before it was properly made, so it gets WM_NCDESTROY but no
    // WM_DESTROY. A failed WM_CREATE below goes through the full DestroyWindow instead.
    if (!callProc(*findWindow(hwnd), WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
        if (!gone()) {
            callProc(*findWindow(hwnd), WM_NCDESTROY, 0, 0);
            freeWindow(hwnd);
        }
        return nullptr;
    }
    if (gone()) return nullptr;
    // The procedure is handed the window rectangle and shrinks it to the client area; the
    // differences become the insets. A window of {100, 100, 300, 250} answered with {104, 123,
    // 296, 246} gets insets {4, 23, 4, 4}. A side moved outwards counts as 0.
    RECT client = findWindow(hwnd)->rect;
    callProc(*findWindow(hwnd), WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&client));
    if (gone()) return nullptr;
    {
        Window& cw = *findWindow(hwnd);
        // The frame keeps its widths whatever the size the window is made at: a window made smaller than its own
        // frame (as a dialog made at 10 x 10 and then placed) would otherwise keep a client area reaching past its
        // bottom edge after it grows, painted over the frame. GetClientRect gives an empty area meanwhile.
        cw.insets = RECT{std::max<LONG>(0, client.left - cw.rect.left), std::max<LONG>(0, client.top - cw.rect.top),
                         std::max<LONG>(0, cw.rect.right - client.right),
                         std::max<LONG>(0, cw.rect.bottom - client.bottom)};
    }
    if (callProc(*findWindow(hwnd), WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        if (!gone()) DestroyWindow(hwnd);
        return nullptr;
    }
    if (gone()) return nullptr;
    {
        Window& cw = *findWindow(hwnd);
        cw.created = true;
        RECT cr;
        GetClientRect(hwnd, &cr);
        callProc(cw, WM_SIZE, SIZE_RESTORED, MAKELPARAM(cr.right, cr.bottom));
    }
    if (gone()) return nullptr;
    {
        Window& cw = *findWindow(hwnd);
        // WM_MOVE carries the client area's corner, not the window's, in the parent's client
        // coordinates or on the screen. Each coordinate is packed into 16 bits, and GET_X_LPARAM
        // and GET_Y_LPARAM restore the sign.
        callProc(cw, WM_MOVE, 0, MAKELPARAM(cw.rect.left + cw.insets.left, cw.rect.top + cw.insets.top));
    }
    if (gone()) return nullptr;
    if (style & WS_DISABLED) findWindow(hwnd)->style |= WS_DISABLED;
    if (style & WS_VISIBLE) ShowWindow(hwnd, SW_SHOW);
    if (gone()) return nullptr;
    return hwnd;
}

// Owned windows go first, then the window with its children. Capture and focus are released before
// destroyTree, while the windows still have their records; repainting the parent and activating
// another window wait until the tree is gone. A window already being destroyed answers TRUE at
// once.
BOOL DestroyWindow(HWND hwnd) {
    Desktop& d = desktop();
    Window* w = checkWindow(hwnd);
    if (!w) return FALSE;
    if (w->destroying) return TRUE;
    // Windows owned by this one go first.
    std::vector<HWND> ownedWindows;
    // The owned windows are collected first because destroying them changes the top-level list.
    for (HWND t : d.topLevel) {
        Window* tw = findWindow(t);
        if (tw && tw->owner == hwnd) ownedWindows.push_back(t);
    }
    for (HWND o : ownedWindows) DestroyWindow(o);
    // The handlers of the owned windows may have destroyed this one meanwhile, so it is looked up
    // afresh.
    if ((w = findWindow(hwnd)) == nullptr || w->destroying) return TRUE;

    // What is needed after the teardown is saved now, since the record no longer exists by then.
    bool wasForeground = d.foreground == hwnd;
    bool wasVisible = (w->style & WS_VISIBLE) != 0;
    HWND parent = w->parent;
    HWND owner = w->owner;
    RECT rect = w->rect;
    markDestroying(*w);
    w->style &= ~WS_VISIBLE;
    if (d.capture && isDescendant(hwnd, d.capture)) ReleaseCapture();
    if (d.focus && isDescendant(hwnd, d.focus)) SetFocus(nullptr);
    destroyTree(hwnd);
    if (wasVisible && parent) InvalidateRect(parent, &rect, TRUE);
    if (wasForeground) activateNextTopLevel(hwnd, owner);
    return TRUE;
}

BOOL IsWindow(HWND hwnd) {
    return findWindow(hwnd) != nullptr ? TRUE : FALSE;
}

// Starts at the window's parent, so a window is not its own child. Depth does not matter: a
// grandchild counts, an owned pop-up does not.
BOOL IsChild(HWND parent, HWND hwnd) {
    Window* w = findWindow(hwnd);
    if (!w || !parent || hwnd == parent) return FALSE;
    return isDescendant(parent, w->parent) ? TRUE : FALSE;
}

// A plain overlapped window answers null even when it has an owner; GetWindow with GW_OWNER
// reports that one.
HWND GetParent(HWND hwnd) {
    Window* w = checkWindow(hwnd);
    if (!w) return nullptr;
    if (w->style & WS_CHILD) return w->parent;
    return (w->style & WS_POPUP) ? w->owner : nullptr;
}

HWND GetAncestor(HWND hwnd, UINT flags) {
    Window* w = checkWindow(hwnd);
    if (!w) return nullptr;
    switch (flags) {
    case GA_PARENT:
        return w->parent ? w->parent : handleFromValue<HWND>(kDesktopHandle);
    case GA_ROOT:
        return rootOf(hwnd);
    // Climbs to the top-level window first and then along the owners: a button in a dialog owned
    // by a main window leads to the main window.
    case GA_ROOTOWNER: {
        HWND r = rootOf(hwnd);
        for (Window* o = findWindow(r); o && o->owner; o = findWindow(o->owner)) r = o->owner;
        return r;
    }
    default:
        return nullptr;
    }
}

HWND GetWindow(HWND hwnd, UINT command) {
    Desktop& d = desktop();
    Window* w = checkWindow(hwnd);
    if (!w) return nullptr;
    if (command == GW_OWNER) return w->owner;
    if (command == GW_CHILD) return w->children.empty() ? nullptr : w->children.front();
    // Sibling lists run from the top of the z-order to the bottom, so GW_HWNDNEXT is the window
    // just below and GW_HWNDPREV the one just above. The ends answer null.
    const std::vector<HWND>& list = w->parent ? findWindow(w->parent)->children : d.topLevel;
    auto it = std::find(list.begin(), list.end(), hwnd);
    switch (command) {
    case GW_HWNDFIRST:
        return list.front();
    case GW_HWNDLAST:
        return list.back();
    case GW_HWNDNEXT:
        return (it + 1 < list.end()) ? *(it + 1) : nullptr;
    case GW_HWNDPREV:
        return it == list.begin() ? nullptr : *(it - 1);
    default:
        return nullptr;
    }
}

HWND GetDlgItem(HWND dialog, int id) {
    Window* w = checkWindow(dialog);
    if (!w) return nullptr;
    // Only direct children are searched, from the top of the z-order, so with a duplicate id the
    // topmost control wins.
    for (HWND c : w->children) {
        if (static_cast<int>(findWindow(c)->id) == id) return c;
    }
    desktop().lastError = ERROR_INVALID_WINDOW_HANDLE;
    return nullptr;
}

int GetDlgCtrlID(HWND hwnd) {
    Window* w = checkWindow(hwnd);
    return w && (w->style & WS_CHILD) ? static_cast<int>(w->id) : 0;
}

// ---- Window longs and properties ------------------------------------------------------------------------------------

LONG_PTR GetWindowLongA(HWND hwnd, int index) {
    Window* w = checkWindow(hwnd);
    if (!w) return 0;
    switch (index) {
    case GWL_WNDPROC:
        return reinterpret_cast<LONG_PTR>(w->proc);
    case GWL_HINSTANCE:
        return reinterpret_cast<LONG_PTR>(w->instance);
    case GWL_HWNDPARENT:
        return reinterpret_cast<LONG_PTR>(w->parent ? w->parent : w->owner);
    case GWL_ID:
        return w->id;
    case GWL_STYLE:
        return static_cast<LONG_PTR>(w->style);
    case GWL_EXSTYLE:
        return static_cast<LONG_PTR>(w->exStyle);
    case GWL_USERDATA:
        return w->userData;
    default:
        break;
    }
    // Indexes into the class's extra window bytes. The range check counts four bytes per value:
    // with cbWndExtra of 8, index 4 is accepted and 5 is not, as 5 + 4 exceeds 8. Values are kept
    // whole under their exact index, so those at 0 and 4 do not overlap, and an index that was not
    // set reads 0.
    if (index < 0 || index + static_cast<int>(sizeof(LONG)) > w->cls->wc.cbWndExtra) {
        desktop().lastError = ERROR_INVALID_INDEX;
        return 0;
    }
    auto it = w->extra.find(index);
    return it == w->extra.end() ? 0 : it->second;
}

LONG_PTR SetWindowLongA(HWND hwnd, int index, LONG_PTR value) {
    Window* w = checkWindow(hwnd);
    if (!w) return 0;
    LONG_PTR old = GetWindowLongA(hwnd, index);
    switch (index) {
    case GWL_WNDPROC:
        // A null procedure is refused, because the next message to the window would call it.
        if (value == 0) {
            desktop().lastError = ERROR_INVALID_PARAMETER;
            return 0;
        }
        w->proc = reinterpret_cast<WNDPROC>(value);
        return old;
    case GWL_HINSTANCE:
        w->instance = reinterpret_cast<HINSTANCE>(value);
        return old;
    case GWL_HWNDPARENT:
        // Replaces the owner of a top-level window. A child keeps its parent, although the call
        // still answers the old value.
        if (!(w->style & WS_CHILD)) w->owner = reinterpret_cast<HWND>(value);
        return old;
    case GWL_ID:
        w->id = value;
        return old;
    case GWL_STYLE:
        // Stores the bits and nothing more: no message, no repaint, and the frame insets stay as
        // creation set them. Use ShowWindow and EnableWindow when the side effects of visibility
        // or disabling are wanted.
        w->style = static_cast<DWORD>(value);
        return old;
    case GWL_EXSTYLE:
        w->exStyle = static_cast<DWORD>(value);
        return old;
    case GWL_USERDATA:
        w->userData = value;
        return old;
    default:
        break;
    }
    if (index < 0 || index + static_cast<int>(sizeof(LONG)) > w->cls->wc.cbWndExtra) {
        desktop().lastError = ERROR_INVALID_INDEX;
        return 0;
    }
    w->extra[index] = value;
    return old;
}

LONG_PTR GetWindowLongPtrA(HWND hwnd, int index) {
    return GetWindowLongA(hwnd, index);
}

BOOL SetPropA(HWND hwnd, LPCSTR name, HANDLE value) {
    Window* w = checkWindow(hwnd);
    if (!w || !name) return FALSE;
    std::string key = lowerName(name);
    // Setting a name again replaces its value, so a key occurs once per window. A stored null
    // cannot be told from a missing property in GetPropA.
    for (auto& p : w->props) {
        if (p.first == key) {
            p.second = value;
            return TRUE;
        }
    }
    w->props.emplace_back(key, value);
    return TRUE;
}

HANDLE GetPropA(HWND hwnd, LPCSTR name) {
    // Uses the quiet lookup, so asking a dead window for a property gives null and leaves the last
    // error as it was.
    Window* w = findWindow(hwnd);
    if (!w || !name) return nullptr;
    std::string key = lowerName(name);
    for (auto& p : w->props) {
        if (p.first == key) return p.second;
    }
    return nullptr;
}

BOOL SetWindowTextA(HWND hwnd, LPCSTR text) {
    if (!checkWindow(hwnd)) return FALSE;
    // The text goes through the window procedure, so a control or a subclass can react to the
    // change or keep the text its own way.
    return SendMessageA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}

int GetWindowTextA(HWND hwnd, LPSTR buffer, int size) {
    if (!checkWindow(hwnd) || !buffer || size <= 0) return 0;
    // Ends the string before asking, so a procedure that does not answer WM_GETTEXT leaves an
    // empty string rather than old bytes.
    buffer[0] = '\0';
    return static_cast<int>(
        SendMessageA(hwnd, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLengthA(HWND hwnd) {
    if (!checkWindow(hwnd)) return 0;
    return static_cast<int>(SendMessageA(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

// ---- Visibility and enabled state -----------------------------------------------------------------------------------

BOOL ShowWindow(HWND hwnd, int command) {
    // WM_SHOWWINDOW goes out before the visible bit changes, so the handler still sees the old
    // state, and the window is looked up again in case the handler destroyed it. The answer is the
    // state before the call, not success.
    Desktop& d = desktop();
    Window* w = checkWindow(hwnd);
    if (!w) return FALSE;
    bool wasVisible = (w->style & WS_VISIBLE) != 0;
    if (command == SW_HIDE) {
        if (!wasVisible) return FALSE;
        callProc(*w, WM_SHOWWINDOW, FALSE, 0);
        if ((w = findWindow(hwnd)) == nullptr) return TRUE;
        w->style &= ~WS_VISIBLE;
        // The parent has to repaint the area that the hidden window covered; then capture and
        // activation move away, as neither may stay with a hidden window.
        if (w->parent) InvalidateRect(w->parent, &w->rect, TRUE);
        if (d.capture && isDescendant(hwnd, d.capture)) ReleaseCapture();
        if (d.foreground == hwnd) activateNextTopLevel(hwnd);
        return TRUE;
    }
    if (!wasVisible) {
        callProc(*w, WM_SHOWWINDOW, TRUE, 0);
        if ((w = findWindow(hwnd)) == nullptr) return FALSE;
        w->style |= WS_VISIBLE;
        InvalidateRect(hwnd, nullptr, TRUE);
    }
    // The other showing commands, such as SW_SHOWNA, make the window visible without activating
    // it. Children are not activated by any of them.
    bool activates =
        command == SW_SHOW || command == SW_SHOWNORMAL || command == SW_RESTORE || command == SW_SHOWMAXIMIZED;
    if (activates && !(w->style & WS_CHILD)) SetForegroundWindow(hwnd);
    return wasVisible ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND hwnd) {
    Window* w = findWindow(hwnd);
    return w && isVisibleChain(*w) ? TRUE : FALSE;
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
    Desktop& d = desktop();
    Window* w = checkWindow(hwnd);
    if (!w) return FALSE;
    bool wasDisabled = (w->style & WS_DISABLED) != 0;
    // Nothing changes when the window is already in the wanted state, so no message is sent. The
    // negation turns any non-zero enable into plain true before the comparison.
    if (wasDisabled == !enable) return wasDisabled ? TRUE : FALSE;
    if (!enable) {
        // WM_CANCELMODE is sent while the window is still enabled, so it can end a drag or similar
        // mode first. Afterwards the focus is taken from the window and everything inside it.
        callProc(*w, WM_CANCELMODE, 0, 0);
        if ((w = findWindow(hwnd)) == nullptr) return wasDisabled;
        w->style |= WS_DISABLED;
        if (d.focus && isDescendant(hwnd, d.focus)) SetFocus(nullptr);
    } else {
        w->style &= ~WS_DISABLED;
    }
    if ((w = findWindow(hwnd)) != nullptr) callProc(*w, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return wasDisabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND hwnd) {
    // Looks at the window's own bit only; a control in a disabled dialog still answers TRUE.
    Window* w = findWindow(hwnd);
    return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

// ---- Geometry -------------------------------------------------------------------------------------------------------

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int width, int height, UINT flags) {
    // Works in a fixed order: z-order, rectangle, invalidation, WM_MOVE, WM_SIZE, then showing or
    // hiding. The window is looked up again before each later step because a handler may have
    // destroyed it.
    Desktop& d = desktop();
    Window* w = checkWindow(hwnd);
    if (!w) return FALSE;
    if (!(flags & SWP_NOZORDER)) {
        std::vector<HWND>& list = w->parent ? findWindow(w->parent)->children : d.topLevel;
        list.erase(std::remove(list.begin(), list.end(), hwnd), list.end());
        if (insertAfter == HWND_BOTTOM) {
            list.push_back(hwnd);
        } else if (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST) {
            list.insert(list.begin(), hwnd);
        } else {
            // The handle was taken out first, so the position is found among the others: moving C
            // behind A in A, B, C gives A, C, B. An insertAfter that is no sibling puts the window
            // on top.
            auto it = std::find(list.begin(), list.end(), insertAfter);
            list.insert(it == list.end() ? list.begin() : it + 1, hwnd);
        }
    }
    RECT old = w->rect;
    RECT r = old;
    if (!(flags & SWP_NOMOVE)) {
        // The far edges move before the near ones, because the shift is measured from the old
        // corner. Moving {10, 10, 60, 40} to (30, 20) gives {30, 20, 80, 50}, the size unchanged.
        r.right += x - r.left;
        r.bottom += y - r.top;
        r.left = x;
        r.top = y;
    }
    if (!(flags & SWP_NOSIZE)) {
        r.right = r.left + std::max(width, 0);
        r.bottom = r.top + std::max(height, 0);
    }
    bool moved = r.left != old.left || r.top != old.top;
    bool sized = (r.right - r.left) != (old.right - old.left) || (r.bottom - r.top) != (old.bottom - old.top);
    // Stored before any message goes out, so a WM_MOVE or WM_SIZE handler that asks for the
    // geometry gets the new one.
    w->rect = r;
    if ((moved || sized) && !(flags & SWP_NOREDRAW) && (w->style & WS_VISIBLE)) {
        if (w->parent) {
            // Both rectangles are needed: the old one shows what the window uncovered, the new one
            // where it now lies.
            InvalidateRect(w->parent, &old, TRUE);
            InvalidateRect(w->parent, &r, TRUE);
        }
        InvalidateRect(hwnd, nullptr, TRUE);
    }
    if (moved && (w = findWindow(hwnd)) != nullptr)
        callProc(*w, WM_MOVE, 0, MAKELPARAM(r.left + w->insets.left, r.top + w->insets.top));
    if (sized && (w = findWindow(hwnd)) != nullptr) {
        RECT cr;
        GetClientRect(hwnd, &cr);
        callProc(*w, WM_SIZE, SIZE_RESTORED, MAKELPARAM(cr.right, cr.bottom));
    }
    if ((flags & SWP_SHOWWINDOW) && findWindow(hwnd)) ShowWindow(hwnd, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    if ((flags & SWP_HIDEWINDOW) && findWindow(hwnd)) ShowWindow(hwnd, SW_HIDE);
    return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
    return SetWindowPos(hwnd, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL GetWindowRect(HWND hwnd, RECT* out) {
    if (!out) return FALSE;
    if (hwnd == handleFromValue<HWND>(kDesktopHandle)) {
        *out = RECT{0, 0, desktop().config.screenWidth, desktop().config.screenHeight};
        return TRUE;
    }
    Window* w = checkWindow(hwnd);
    if (!w) return FALSE;
    POINT o{0, 0};
    // The stored rectangle of a child is relative to its parent's client area, so that area's
    // origin on the screen is added. A top-level window is already in screen coordinates.
    if (Window* p = findWindow(w->parent)) o = clientOrigin(*p);
    *out = RECT{w->rect.left + o.x, w->rect.top + o.y, w->rect.right + o.x, w->rect.bottom + o.y};
    return TRUE;
}

BOOL GetClientRect(HWND hwnd, RECT* out) {
    if (!out) return FALSE;
    if (hwnd == handleFromValue<HWND>(kDesktopHandle)) {
        *out = RECT{0, 0, desktop().config.screenWidth, desktop().config.screenHeight};
        return TRUE;
    }
    Window* w = checkWindow(hwnd);
    if (!w) return FALSE;
    // The client area always starts at (0, 0), and a window smaller than its frame gives an empty
    // one: 10 x 10 with insets {4, 23, 4, 4} gives a width of 2 and a height of 0, not -17.
    int width = (w->rect.right - w->rect.left) - w->insets.left - w->insets.right;
    int height = (w->rect.bottom - w->rect.top) - w->insets.top - w->insets.bottom;
    *out = RECT{0, 0, std::max(width, 0), std::max(height, 0)};
    return TRUE;
}

// Grows a wanted client rectangle by the frame that these styles give. With insets {3, 22, 3, 3},
// {0, 0, 200, 100} becomes {-3, -22, 203, 103}, a window of 206 x 125.
BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle) {
    if (!rect) return FALSE;
    RECT in = frameInsets(style, exStyle, menu != FALSE);
    rect->left -= in.left;
    rect->top -= in.top;
    rect->right += in.right;
    rect->bottom += in.bottom;
    return TRUE;
}

namespace {
// Null and the desktop's handle both stand for the screen. That suits MapWindowPoints;
// ClientToScreen and ScreenToClient turn null away before they get here.
bool originOf(HWND hwnd, POINT& out) {
    if (!hwnd || hwnd == handleFromValue<HWND>(kDesktopHandle)) {
        out = POINT{0, 0};
        return true;
    }
    Window* w = checkWindow(hwnd);
    if (!w) return false;
    out = clientOrigin(*w);
    return true;
}
} // namespace

int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count) {
    POINT a, b;
    if (!originOf(from, a) || !originOf(to, b)) return 0;
    // One shift serves all the points: from a window with origin (104, 73) to one at (54, 23) it
    // is (50, 50). It is also the answer, x in the low word and y in the high word.
    int dx = a.x - b.x, dy = a.y - b.y;
    for (UINT i = 0; points && i < count; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    // A shift of (0, 0) answers 0, just as a bad window does. Clearing the last error on success
    // lets the caller tell them apart.
    desktop().lastError = ERROR_SUCCESS;
    return MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy));
}

BOOL ClientToScreen(HWND hwnd, POINT* point) {
    POINT o;
    if (!point || !hwnd || !originOf(hwnd, o)) return FALSE;
    point->x += o.x;
    point->y += o.y;
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* point) {
    POINT o;
    if (!point || !hwnd || !originOf(hwnd, o)) return FALSE;
    point->x -= o.x;
    point->y -= o.y;
    return TRUE;
}

namespace {
bool contains(const RECT& r, POINT p) {
    // The right and bottom edges lie outside, so windows that sit side by side do not both claim
    // the pixel between them.
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}
} // namespace

// The point is in the parent's client coordinates. Outside the client area the answer is null, and
// inside it with no matching child it is the parent itself. Only direct children are tried,
// topmost first.
HWND ChildWindowFromPointEx(HWND parent, POINT point, UINT flags) {
    Window* w = checkWindow(parent);
    if (!w) return nullptr;
    RECT cr;
    GetClientRect(parent, &cr);
    if (!contains(cr, point)) return nullptr;
    for (HWND c : w->children) {
        Window* cw = findWindow(c);
        if ((flags & CWP_SKIPINVISIBLE) && !(cw->style & WS_VISIBLE)) continue;
        if ((flags & CWP_SKIPDISABLED) && (cw->style & WS_DISABLED)) continue;
        if ((flags & CWP_SKIPTRANSPARENT) && (cw->exStyle & WS_EX_TRANSPARENT)) continue;
        if (contains(cw->rect, point)) return c;
    }
    return parent;
}

// Takes the topmost visible top-level window under a screen point and goes down as deep as it can.
// A disabled child is passed over, so its parent or a sibling below it answers; a disabled
// top-level window is still returned, and so is the window itself for a point on its frame.
HWND WindowFromPoint(POINT point) {
    Desktop& d = desktop();
    for (HWND t : d.topLevel) {
        Window* w = findWindow(t);
        if (!(w->style & WS_VISIBLE) || !contains(w->rect, point)) continue;
        // Descend through visible, enabled children.
        for (;;) {
            // Recomputed at each level, because the children's rectangles are relative to the
            // client area of the window just entered.
            POINT o = clientOrigin(*w);
            POINT local{point.x - o.x, point.y - o.y};
            Window* next = nullptr;
            for (HWND c : w->children) {
                Window* cw = findWindow(c);
                if ((cw->style & WS_VISIBLE) && !(cw->style & WS_DISABLED) && contains(cw->rect, local)) {
                    next = cw;
                    break;
                }
            }
            if (!next) return w->handle;
            w = next;
        }
    }
    return nullptr;
}

int GetSystemMetrics(int index) {
    const DesktopConfig& c = desktop().config;
    switch (index) {
    case SM_CXSCREEN:
        return c.screenWidth;
    case SM_CYSCREEN:
        return c.screenHeight;
    case SM_CYCAPTION:
        return c.captionHeight;
    case SM_CXBORDER:
    case SM_CYBORDER:
        return c.thinBorder;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
        return c.frameBorder;
    case SM_CYMENU:
        return c.menuHeight;
    case SM_CXFULLSCREEN: {
        RECT wa = effectiveWorkArea(c);
        return wa.right - wa.left;
    }
    case SM_CYFULLSCREEN: {
        RECT wa = effectiveWorkArea(c);
        // The height left for a client area under a caption: a work area 460 high with a caption
        // of 19 gives 441.
        return wa.bottom - wa.top - c.captionHeight;
    }
    case SM_CXDOUBLECLK:
        return c.doubleClickWidth;
    case SM_CYDOUBLECLK:
        return c.doubleClickHeight;
    case SM_CXEDGE:
    case SM_CYEDGE:
        return c.clientEdge;
    default:
        return 0;
    }
}

BOOL SystemParametersInfoA(UINT action, UINT, LPVOID out, UINT) {
    // The one action answered here; out must point to a RECT. Any other action, or a null out,
    // fails with an invalid parameter.
    if (action == SPI_GETWORKAREA && out) {
        *static_cast<RECT*>(out) = effectiveWorkArea(desktop().config);
        return TRUE;
    }
    desktop().lastError = ERROR_INVALID_PARAMETER;
    return FALSE;
}

// ---- Enumeration ----------------------------------------------------------------------------------------------------

namespace {
// Lists each window before its own children, so a branch is finished before the next sibling
// starts.
void collectDescendants(HWND hwnd, std::vector<HWND>& out) {
    Window* w = findWindow(hwnd);
    if (!w) return;
    for (HWND c : w->children) {
        out.push_back(c);
        collectDescendants(c, out);
    }
}
} // namespace

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam) {
    if (!proc) return FALSE;
    // The handles are gathered before the first callback, so callbacks may create, destroy or
    // reorder windows without upsetting the loop; windows made meanwhile are not visited. Without
    // a parent only the top-level windows are listed, not their children.
    std::vector<HWND> list;
    if (!parent || parent == handleFromValue<HWND>(kDesktopHandle)) {
        list = desktop().topLevel;
    } else {
        if (!checkWindow(parent)) return FALSE;
        collectDescendants(parent, list);
    }
    for (HWND h : list) {
        if (!findWindow(h)) continue; // destroyed by an earlier callback
        // A callback that answers FALSE ends the walk, yet the call still reports TRUE.
        // EnumThreadWindows differs: it reports FALSE for an early stop and also when there are no
        // windows.
        if (!proc(h, lParam)) break;
    }
    return TRUE;
}

BOOL EnumThreadWindows(DWORD threadId, WNDENUMPROC proc, LPARAM lParam) {
    if (!proc || threadId != kThreadId) return FALSE;
    std::vector<HWND> list = desktop().topLevel;
    if (list.empty()) return FALSE;
    for (HWND h : list) {
        if (!findWindow(h)) continue;
        if (!proc(h, lParam)) return FALSE;
    }
    return TRUE;
}

DWORD GetCurrentThreadId() {
    return kThreadId;
}

} // namespace win32
