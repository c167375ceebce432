// Menus and the pop-up menu loop (see Menus.h).
#include "platform/win32/Menus.h"

#include "platform/win32/Constants.h"
#include "platform/win32/DesktopState.h"
#include "platform/win32/Dialogs.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/InputDriver.h"
#include "platform/win32/User.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace win32 {

namespace {

struct Item {
    UINT flags = 0;
    UINT_PTR id = 0;
    std::string text;
    HMENU submenu = nullptr;
    ULONG_PTR data = 0;
    // Laid out when the menu shows: the item's place, and the width its text asks for.
    int left = 0;
    int top = 0;
    int height = 0;
    int width = 0;
    // The width of the item's column, which the item fills.
    int span = 0;
};

struct Menu {
    std::vector<Item> items;
};

// Menu handles apart from windows, GDI objects and global memory, below 0x08000000 like them.
constexpr uintptr_t kFirstMenuHandle = 0x00070000;
constexpr uintptr_t kMenuHandleStep = 4;
// Room around an item's text: the left column (for marks), the right column (for a submenu's arrow), and above and
// below the text; a separator's height.
constexpr int kLeftColumn = 18;
constexpr int kRightColumn = 18;
constexpr int kTextPad = 2;
constexpr int kSeparatorHeight = 8;
// A menu whose submenus nest deeper than this is refused: a menu appended into itself would open without end.
constexpr int kMaxMenuDepth = 16;
// The pointer resting on an item this long opens its submenu, or closes a sibling's that is open, as the desktop's
// menus do: a person moving along a menu expects the submenu under the pointer without a click.
constexpr UINT kHoverTimer = 1;
constexpr UINT kHoverDelayMs = 400;

struct Menus {
    std::map<uintptr_t, std::unique_ptr<Menu>> table;
    uintptr_t next = kFirstMenuHandle;
};
Menus& menus() {
    static Menus m;
    return m;
}

Menu* menuOf(HMENU handle) {
    auto it = menus().table.find(reinterpret_cast<uintptr_t>(handle));
    return it == menus().table.end() ? nullptr : it->second.get();
}

HMENU newMenu() {
    uintptr_t handle = menus().next;
    menus().next += kMenuHandleStep;
    menus().table[handle] = std::make_unique<Menu>();
    return reinterpret_cast<HMENU>(handle);
}

bool selectable(const Item& item) {
    return !(item.flags & (MF_GRAYED | MF_DISABLED | MF_SEPARATOR | MF_POPUP));
}

// Whether the command id names a selectable item of the menu or of one of its submenus.
bool findCommand(HMENU handle, UINT_PTR id, int depth) {
    Menu* menu = menuOf(handle);
    if (!menu || depth > kMaxMenuDepth) return false;
    for (const Item& item : menu->items) {
        if (item.flags & MF_POPUP) {
            if (findCommand(item.submenu, id, depth + 1)) return true;
        } else if (item.id == id && selectable(item)) {
            return true;
        }
    }
    return false;
}

} // namespace

// One run of TrackPopupMenu; the desktop points at the innermost run while it lasts.
struct detail::MenuTracking {
    // One open menu window of the run.
    struct Open {
        HMENU menu;
        HWND window;
        int hot = -1;
    };
    HWND owner = nullptr;
    std::vector<Open> open; // the top menu first, then each open submenu
    bool done = false;
    UINT_PTR chosen = 0;
    HFONT font = nullptr;
};

namespace {

using Tracking = detail::MenuTracking;
using Open = Tracking::Open;

Tracking*& tracking() {
    return detail::desktop().menuTracking;
}

Open* openOf(HWND window) {
    if (!tracking()) return nullptr;
    for (Open& o : tracking()->open) {
        if (o.window == window) return &o;
    }
    return nullptr;
}

void drawItem(HDC dc, HMENU handle, const Item& item, bool hot, UINT action) {
    const int width = item.left + item.span;
    RECT r{item.left, item.top, width, item.top + item.height};
    if (item.flags & MF_OWNERDRAW) {
        DRAWITEMSTRUCT dis{ODT_MENU,
                           0,
                           static_cast<UINT>(item.id),
                           action,
                           (hot ? ODS_SELECTED : 0u) | ((item.flags & MF_GRAYED) ? ODS_GRAYED : 0u),
                           reinterpret_cast<HWND>(handle),
                           dc,
                           r,
                           item.data};
        SendMessageA(tracking()->owner, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&dis));
        return;
    }
    FillRect(dc, &r, GetSysColorBrush(hot ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
    if (item.flags & MF_SEPARATOR) {
        RECT line{item.left + 2, item.top + item.height / 2 - 1, width - 2, item.top + item.height / 2};
        FillRect(dc, &line, GetSysColorBrush(COLOR_BTNSHADOW));
        OffsetRect(&line, 0, 1);
        FillRect(dc, &line, GetSysColorBrush(COLOR_BTNHIGHLIGHT));
        return;
    }
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc,
                 GetSysColor((item.flags & MF_GRAYED) ? COLOR_GRAYTEXT : (hot ? COLOR_HIGHLIGHTTEXT : COLOR_BTNTEXT)));
    RECT text{item.left + kLeftColumn, item.top, width - kRightColumn, item.top + item.height};
    DrawTextA(dc, item.text.c_str(), static_cast<int>(item.text.size()), &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    if (item.flags & MF_POPUP) {
        int cx = width - kRightColumn / 2, cy = item.top + item.height / 2;
        POINT arrow[3] = {{cx - 2, cy - 4}, {cx + 2, cy}, {cx - 2, cy + 4}};
        COLORREF ink = GetSysColor(hot ? COLOR_HIGHLIGHTTEXT : COLOR_BTNTEXT);
        HBRUSH brush = CreateSolidBrush(ink);
        HPEN pen = CreatePen(PS_SOLID, 1, ink);
        HGDIOBJ ob = SelectObject(dc, brush), op = SelectObject(dc, pen);
        Polygon(dc, arrow, 3);
        SelectObject(dc, ob);
        SelectObject(dc, op);
        DeleteObject(brush);
        DeleteObject(pen);
    }
}

LRESULT menuWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Open* o = openOf(hwnd);
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        if (o) {
            RECT r;
            GetClientRect(hwnd, &r);
            FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
            HGDIOBJ old = SelectObject(dc, tracking()->font);
            Menu* menu = menuOf(o->menu);
            for (size_t i = 0; menu && i < menu->items.size(); ++i)
                drawItem(dc, o->menu, menu->items[i], static_cast<int>(i) == o->hot, ODA_DRAWENTIRE);
            SelectObject(dc, old);
        }
        EndPaint(hwnd, &ps);
        return 0;
    }
    if (msg == WM_ERASEBKGND) return 1;
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

void registerMenuClass() {
    WNDCLASSA existing;
    if (GetClassInfoA(nullptr, kMenuClassName, &existing)) return;
    WNDCLASSA wc{};
    wc.style = CS_GLOBALCLASS | CS_SAVEBITS;
    wc.lpfnWndProc = menuWindowProc;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = kMenuClassName;
    RegisterClassA(&wc);
}

// Measures the menu's items and opens its window with its top-left corner at (x, y), or nearer the screen's
// top-left corner where the menu would not fit. Items that do not fit under one another on the screen go on in
// further columns, so that every item of a long list (the installed fonts) can be reached.
bool openMenu(HMENU handle, int x, int y) {
    Menu* menu = menuOf(handle);
    if (!menu || menu->items.empty() || tracking()->open.size() > static_cast<size_t>(kMaxMenuDepth)) return false;
    HDC screen = GetDC(nullptr);
    HGDIOBJ old = SelectObject(screen, tracking()->font);
    TEXTMETRICA tm{};
    GetTextMetricsA(screen, &tm);
    RECT frame{0, 0, 0, 0};
    AdjustWindowRectEx(&frame, WS_POPUP | WS_BORDER, FALSE, WS_EX_TOPMOST);
    const int frameWidth = frame.right - frame.left, frameHeight = frame.bottom - frame.top;
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN), screenHeight = GetSystemMetrics(SM_CYSCREEN);
    const int columnHeight = std::max(1, screenHeight - frameHeight);
    int width = 0, height = 0, top = 0, columnStart = 0;
    // Gives the items of the column begun at columnStart its place and width.
    auto endColumn = [&](size_t end) {
        int span = 0;
        for (size_t i = static_cast<size_t>(columnStart); i < end; ++i) span = std::max(span, menu->items[i].width);
        for (size_t i = static_cast<size_t>(columnStart); i < end; ++i) {
            menu->items[i].left = width;
            menu->items[i].span = span;
        }
        width += span;
        columnStart = static_cast<int>(end);
    };
    for (size_t i = 0; i < menu->items.size(); ++i) {
        Item& item = menu->items[i];
        if (item.flags & MF_OWNERDRAW) {
            MEASUREITEMSTRUCT mis{ODT_MENU, 0, static_cast<UINT>(item.id), 0, 0, item.data};
            SendMessageA(tracking()->owner, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&mis));
            item.width = static_cast<int>(mis.itemWidth);
            item.height = static_cast<int>(mis.itemHeight);
        } else if (item.flags & MF_SEPARATOR) {
            item.width = 0;
            item.height = kSeparatorHeight;
        } else {
            SIZE size{};
            GetTextExtentPoint32A(screen, item.text.c_str(), static_cast<int>(item.text.size()), &size);
            item.width = kLeftColumn + size.cx + kRightColumn;
            item.height = tm.tmHeight + 2 * kTextPad;
        }
        if (top > 0 && top + item.height > columnHeight) {
            endColumn(i);
            top = 0;
        }
        item.top = top;
        top += item.height;
        height = std::max(height, top);
    }
    endColumn(menu->items.size());
    SelectObject(screen, old);
    ReleaseDC(nullptr, screen);
    x = std::max(0, std::min(x, screenWidth - frameWidth - width));
    y = std::max(0, std::min(y, screenHeight - frameHeight - height));
    RECT r{x, y, x + width, y + height};
    AdjustWindowRectEx(&r, WS_POPUP | WS_BORDER, FALSE, WS_EX_TOPMOST);
    // The menu's client area, not its border, starts at the point asked for.
    HWND window = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kMenuClassName, "", WS_POPUP | WS_BORDER,
                                  x - (x - r.left), y - (y - r.top), r.right - r.left, r.bottom - r.top,
                                  tracking()->owner, nullptr, nullptr, nullptr);
    if (!window) return false;
    tracking()->open.push_back({handle, window, -1});
    ShowWindow(window, SW_SHOWNA);
    UpdateWindow(window);
    return true;
}

void closeFrom(size_t level) {
    while (tracking()->open.size() > level) {
        DestroyWindow(tracking()->open.back().window);
        tracking()->open.pop_back();
    }
}

void setHot(size_t level, int index) {
    Open& o = tracking()->open[level];
    if (o.hot == index) return;
    Menu* menu = menuOf(o.menu);
    HDC dc = GetDC(o.window);
    HGDIOBJ old = SelectObject(dc, tracking()->font);
    int previous = o.hot;
    o.hot = index;
    for (int i : {previous, index}) {
        if (i < 0 || static_cast<size_t>(i) >= menu->items.size()) continue;
        drawItem(dc, o.menu, menu->items[static_cast<size_t>(i)], i == index,
                 (menu->items[static_cast<size_t>(i)].flags & MF_OWNERDRAW) ? ODA_SELECT : ODA_DRAWENTIRE);
    }
    SelectObject(dc, old);
    ReleaseDC(o.window, dc);
}

// Acts on an item of an open menu: a submenu opens beside it, a selectable item is chosen.
void activate(size_t level, int index) {
    Open& o = tracking()->open[level];
    Menu* menu = menuOf(o.menu);
    if (index < 0 || static_cast<size_t>(index) >= menu->items.size()) return;
    const Item& item = menu->items[static_cast<size_t>(index)];
    setHot(level, index);
    if (item.flags & MF_POPUP) {
        closeFrom(level + 1);
        RECT r, client;
        GetWindowRect(tracking()->open[level].window, &r);
        GetClientRect(tracking()->open[level].window, &client);
        // Beside the item's own column.
        openMenu(item.submenu, r.right - (client.right - item.left - item.span), r.top + 1 + item.top);
        return;
    }
    if (!selectable(item)) return;
    tracking()->chosen = item.id;
    tracking()->done = true;
}

int itemAt(const Open& o, int x, int y) {
    Menu* menu = menuOf(o.menu);
    for (size_t i = 0; i < menu->items.size(); ++i) {
        const Item& item = menu->items[i];
        if (x >= item.left && x < item.left + item.span && y >= item.top && y < item.top + item.height)
            return static_cast<int>(i);
    }
    return -1;
}

// The keys and mouse of the menu loop, taken before any window sees them. Answers whether the message was the
// menu's.
bool isMouseMessage(UINT message) {
    return message >= WM_MOUSEFIRST && message <= WM_MOUSELAST;
}

bool handleMenuInput(const MSG& m) {
    Tracking& t = *tracking();
    // The run holds the mouse (a press anywhere on the screen comes to it), so a mouse message names the menu
    // window under the pointer by its place on the screen, whichever window it was sent to; submenus lie above.
    size_t level = 0;
    bool onMenu = false;
    int x = GET_X_LPARAM(m.lParam), y = GET_Y_LPARAM(m.lParam);
    if (isMouseMessage(m.message)) {
        POINT at{x, y};
        if (m.hwnd) ClientToScreen(m.hwnd, &at);
        for (size_t i = t.open.size(); i-- > 0 && !onMenu;) {
            RECT r{};
            if (!GetWindowRect(t.open[i].window, &r) || at.x < r.left || at.x >= r.right || at.y < r.top ||
                at.y >= r.bottom)
                continue;
            POINT local = at;
            ScreenToClient(t.open[i].window, &local);
            level = i;
            onMenu = true;
            x = local.x;
            y = local.y;
        }
    }
    switch (m.message) {
    case WM_MOUSEMOVE:
        if (onMenu) {
            const int before = t.open[level].hot;
            setHot(level, itemAt(t.open[level], x, y));
            if (t.open[level].hot != before) SetTimer(t.open[level].window, kHoverTimer, kHoverDelayMs, nullptr);
        }
        // While the menu holds the mouse, moves elsewhere are its own too: they only leave the items as they are.
        return onMenu || GetCapture() == t.open.front().window;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (!onMenu) t.done = true; // a press outside the menu cancels it, and goes nowhere else
        return true;
    case WM_LBUTTONUP:
        if (onMenu) activate(level, itemAt(t.open[level], x, y));
        return true;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
        size_t deepest = t.open.size() - 1;
        Open& o = t.open[deepest];
        int count = static_cast<int>(menuOf(o.menu)->items.size());
        switch (m.wParam) {
        case VK_ESCAPE:
            if (deepest == 0) {
                t.done = true;
            } else {
                closeFrom(deepest);
            }
            break;
        case VK_UP:
        case VK_DOWN: {
            int step = m.wParam == static_cast<WPARAM>(VK_DOWN) ? 1 : -1;
            int i = o.hot;
            for (int n = 0; n < count; ++n) {
                i = ((i < 0 ? (step > 0 ? -1 : 0) : i) + step + count) % count;
                if (!(menuOf(o.menu)->items[static_cast<size_t>(i)].flags & MF_SEPARATOR)) break;
            }
            setHot(deepest, i);
            break;
        }
        case VK_RIGHT:
        case VK_RETURN:
            activate(deepest, o.hot);
            break;
        case VK_LEFT:
            if (deepest > 0) closeFrom(deepest);
            break;
        default:
            break;
        }
        return true;
    }
    case WM_TIMER:
        for (size_t i = 0; i < t.open.size(); ++i) {
            if (m.hwnd != t.open[i].window || m.wParam != kHoverTimer) continue;
            KillTimer(m.hwnd, kHoverTimer);
            const int hot = t.open[i].hot;
            const Menu* menu = menuOf(t.open[i].menu);
            if (hot < 0 || static_cast<size_t>(hot) >= menu->items.size()) return true;
            const Item& item = menu->items[static_cast<size_t>(hot)];
            const bool subOpen = t.open.size() > i + 1;
            if (item.flags & MF_POPUP) {
                if (!subOpen || t.open[i + 1].menu != item.submenu) activate(i, hot);
            } else if (subOpen) {
                closeFrom(i + 1);
            }
            return true;
        }
        return false;
    case WM_KEYUP:
    case WM_SYSKEYUP:
    case WM_CHAR:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
        return true;
    default:
        return false;
    }
}

// Ends a tracking run however it is left: its windows and font go, and no other run is disturbed.
class TrackingScope {
public:
    explicit TrackingScope(Tracking& t) : run_(t), saved_(tracking()) { tracking() = &t; }
    ~TrackingScope() {
        // A desktop reset during the run took the run's windows with the old desktop.
        if (tracking() == &run_) {
            if (!run_.open.empty() && GetCapture() == run_.open.front().window) ReleaseCapture();
            closeFrom(0);
        }
        if (run_.font) DeleteObject(run_.font);
        tracking() = saved_;
    }
    TrackingScope(const TrackingScope&) = delete;
    TrackingScope& operator=(const TrackingScope&) = delete;

private:
    Tracking& run_;
    Tracking* saved_;
};

} // namespace

HMENU CreateMenu() {
    return newMenu();
}

HMENU CreatePopupMenu() {
    return newMenu();
}

BOOL AppendMenuA(HMENU handle, UINT flags, UINT_PTR id, LPCSTR lpNewItem) {
    Menu* menu = menuOf(handle);
    if (!menu) return FALSE;
    Item item;
    item.flags = flags;
    if (flags & MF_POPUP) {
        item.submenu = reinterpret_cast<HMENU>(id);
        if (!menuOf(item.submenu) || item.submenu == handle) return FALSE;
    } else {
        item.id = id;
    }
    if (flags & MF_OWNERDRAW) {
        item.data = reinterpret_cast<ULONG_PTR>(lpNewItem);
    } else if (!(flags & MF_SEPARATOR) && lpNewItem) {
        item.text = lpNewItem;
    }
    menu->items.push_back(std::move(item));
    return TRUE;
}

namespace {
int positionOf(Menu* menu, UINT position, UINT flags) {
    if (flags & MF_BYPOSITION) return position < menu->items.size() ? static_cast<int>(position) : -1;
    for (size_t i = 0; i < menu->items.size(); ++i) {
        if (!(menu->items[i].flags & MF_POPUP) && menu->items[i].id == position) return static_cast<int>(i);
    }
    return -1;
}
} // namespace

BOOL RemoveMenu(HMENU handle, UINT position, UINT flags) {
    Menu* menu = menuOf(handle);
    int i = menu ? positionOf(menu, position, flags) : -1;
    if (i < 0) return FALSE;
    menu->items.erase(menu->items.begin() + i);
    return TRUE;
}

BOOL DestroyMenu(HMENU handle) {
    auto it = menus().table.find(reinterpret_cast<uintptr_t>(handle));
    if (it == menus().table.end()) return FALSE;
    std::unique_ptr<Menu> menu = std::move(it->second);
    menus().table.erase(it);
    for (const Item& item : menu->items) {
        if (item.submenu) DestroyMenu(item.submenu);
    }
    return TRUE;
}

BOOL IsMenu(HMENU handle) {
    return menuOf(handle) ? TRUE : FALSE;
}

int GetMenuItemCount(HMENU handle) {
    Menu* menu = menuOf(handle);
    return menu ? static_cast<int>(menu->items.size()) : -1;
}

UINT GetMenuItemID(HMENU handle, int position) {
    Menu* menu = menuOf(handle);
    if (!menu || position < 0 || static_cast<size_t>(position) >= menu->items.size()) return static_cast<UINT>(-1);
    const Item& item = menu->items[static_cast<size_t>(position)];
    return (item.flags & MF_POPUP) ? static_cast<UINT>(-1) : static_cast<UINT>(item.id);
}

HMENU GetSubMenu(HMENU handle, int position) {
    Menu* menu = menuOf(handle);
    if (!menu || position < 0 || static_cast<size_t>(position) >= menu->items.size()) return nullptr;
    return menu->items[static_cast<size_t>(position)].submenu;
}

int GetMenuStringA(HMENU handle, UINT item, LPSTR text, int max, UINT flags) {
    Menu* menu = menuOf(handle);
    int i = menu ? positionOf(menu, item, flags) : -1;
    if (i < 0) return 0;
    const std::string& s = menu->items[static_cast<size_t>(i)].text;
    if (!text || max <= 0) return static_cast<int>(s.size());
    size_t n = std::min(s.size(), static_cast<size_t>(max - 1));
    s.copy(text, n);
    text[n] = '\0';
    return static_cast<int>(n);
}

int liveMenuCount() {
    return static_cast<int>(menus().table.size());
}

namespace {

// Shows the menu and runs its loop (or takes the script's answer); the chosen command, 0 for none.
UINT_PTR track(HMENU handle, int x, int y, HWND owner, const std::string& name) {
    registerMenuClass();
    // The menu takes the mouse from a control that opened it on a press and holds the capture: otherwise the
    // person's moves and clicks would go on reaching that control instead of the menu.
    if (GetCapture()) ReleaseCapture();
    Tracking tracking;
    tracking.owner = owner;
    tracking.font = CreateFontA(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                DEFAULT_QUALITY, DEFAULT_PITCH, "MS Sans Serif");
    TrackingScope scope(tracking);
    if (!openMenu(handle, x, y)) return 0;
    // The menu holds the mouse while it is open: a press anywhere else on the screen (another window, the desktop)
    // comes to it and closes it, as on every desktop, instead of reaching a window the menu does not know of.
    SetCapture(tracking.open.front().window);
    LONG_PTR answer = driver::enterModal(driver::ModalKind::Menu, name, tracking.open[0].window, handle, kRunMenuLoop);
    if (answer != kRunMenuLoop) {
        tracking.done = true;
        if (answer > 0 && findCommand(handle, static_cast<UINT_PTR>(answer), 0))
            tracking.chosen = static_cast<UINT_PTR>(answer);
    }
    MSG m;
    while (!tracking.done) {
        if (!PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE)) {
            WaitMessage();
            continue;
        }
        if (!GetMessageA(&m, nullptr, 0, 0)) {
            PostQuitMessage(static_cast<int>(m.wParam)); // for the loop outside the menu
            break;
        }
        if (handleMenuInput(m)) continue;
        // Closing the window a menu belongs to ends the menu: the close goes on to the window, the menu chose nothing.
        if (m.message == WM_CLOSE && (m.hwnd == owner || m.hwnd == GetAncestor(owner, GA_ROOT))) tracking.done = true;
        TranslateMessage(&m);
        DispatchMessageA(&m);
        if (!IsWindow(owner)) tracking.done = true;
    }
    return tracking.chosen;
}

} // namespace

BOOL TrackPopupMenu(HMENU handle, UINT flags, int x, int y, int, HWND owner, const RECT*) {
    if (!menuOf(handle) || !IsWindow(owner)) return FALSE;
    char title[260] = {};
    GetWindowTextA(owner, title, sizeof title);
    UINT_PTR chosen = track(handle, x, y, owner, title);
    if (flags & TPM_RETURNCMD) return static_cast<BOOL>(chosen);
    if (chosen) PostMessageA(owner, WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
    return chosen ? TRUE : FALSE;
}

namespace detail {

UINT_PTR trackWindowMenu(HWND window) {
    Window* w = findWindow(window);
    if (!w) return 0;
    HMENU menu = CreatePopupMenu();
    AppendMenuA(menu, (w->cls->wc.style & CS_NOCLOSE) ? MF_GRAYED : MF_STRING, SC_CLOSE, "Close\tAlt+F4");
    // Below the left end of the caption, where a click on the window's icon would open it.
    RECT r{};
    GetWindowRect(window, &r);
    UINT_PTR chosen =
        track(menu, r.left, r.top + GetSystemMetrics(SM_CYCAPTION), window, "window menu of \"" + w->text + "\"");
    DestroyMenu(menu);
    return chosen;
}

} // namespace detail

} // namespace win32
