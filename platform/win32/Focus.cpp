// Focus, activation, capture, key state and the cursor.
#include "platform/win32/DesktopState.h"
#include "platform/win32/PresenterHooks.h"

#include <algorithm>

namespace win32 {
namespace detail {

// Moves focus, activation and mouse capture between windows and answers key, pointer and cursor
// queries, with the state kept on the one Desktop that desktop() returns. SetForegroundWindow
// raises a root window and passes the focus on through SetFocus, which raises the root itself when
// it is not in front yet. The new state is stored before window procedures run, since those may
// call back in. While a polling script is active, asynchronous key and pointer queries are
// answered from its frames. When a window leaves, its visible owner is preferred as successor,
// then the first visible, enabled window in topLevel.
void activateNextTopLevel(HWND leaving, HWND leavingOwner) {
    Desktop& d = desktop();
    HWND next = nullptr;
    Window* leavingWindow = findWindow(leaving);
    // A window that can still be looked up supplies its own owner; the leavingOwner argument
    // counts when it is already gone.
    if (leavingWindow) leavingOwner = leavingWindow->owner;
    if (leavingOwner) {
        Window* o = findWindow(leavingOwner);
        if (o && (o->style & WS_VISIBLE) && !o->destroying) next = o->handle;
    }
    if (!next) {
        for (HWND t : d.topLevel) {
            Window* w = findWindow(t);
            if (t != leaving && w && (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED) && !w->destroying) {
                next = t;
                break;
            }
        }
    }
    d.foreground = nullptr;
    if (next)
        SetForegroundWindow(next);
    else if (d.focus && isDescendant(leaving, d.focus))
        SetFocus(nullptr);
}

} // namespace detail

using namespace detail;

HWND SetFocus(HWND hwnd) {
    Desktop& d = desktop();
    HWND old = d.focus;
    if (hwnd && !checkWindow(hwnd)) return nullptr;
    if (hwnd == old) return old;
    if (hwnd) {
        HWND root = rootOf(hwnd);
        if (root != d.foreground) {
            // Activation without the focus step of SetForegroundWindow: the focus goes to hwnd below.
            d.foreground = root;
            auto& list = d.topLevel;
            list.erase(std::remove(list.begin(), list.end(), root), list.end());
            list.insert(list.begin(), root);
        }
    }
    d.focus = hwnd;
    // d.focus is stored first, so a WM_KILLFOCUS handler that calls GetFocus sees the new window.
    // That handler may also move the focus again or destroy hwnd, hence the second test and the
    // fresh findWindow before WM_SETFOCUS is sent.
    if (Window* o = findWindow(old)) callProc(*o, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    if (d.focus == hwnd) {
        if (Window* n = findWindow(hwnd)) callProc(*n, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    }
    return old;
}

HWND GetFocus() {
    return desktop().focus;
}

HWND GetForegroundWindow() {
    return desktop().foreground;
}

BOOL SetForegroundWindow(HWND hwnd) {
    Desktop& d = desktop();
    if (!checkWindow(hwnd)) return FALSE;
    HWND root = rootOf(hwnd);
    d.foreground = root;
    auto& list = d.topLevel;
    list.erase(std::remove(list.begin(), list.end(), root), list.end());
    list.insert(list.begin(), root);
    // A focus already inside this root is kept: activating a dialog again does not pull the focus
    // out of its edit field.
    if (!d.focus || rootOf(d.focus) != root) SetFocus(root);
    return TRUE;
}

HWND GetActiveWindow() {
    return desktop().foreground;
}

HWND SetActiveWindow(HWND hwnd) {
    HWND old = desktop().foreground;
    SetForegroundWindow(hwnd);
    return old;
}

HWND SetCapture(HWND hwnd) {
    Desktop& d = desktop();
    if (hwnd && !checkWindow(hwnd)) return nullptr;
    HWND old = d.capture;
    d.capture = hwnd;
    // The new holder is stored before the queue is rerouted and before the old window gets
    // WM_CAPTURECHANGED; setting the same window again does neither.
    if (old != hwnd) rerouteQueuedMouse();
    if (old && old != hwnd) {
        if (Window* o = findWindow(old)) callProc(*o, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
    }
    return old;
}

BOOL ReleaseCapture() {
    Desktop& d = desktop();
    HWND old = d.capture;
    d.capture = nullptr;
    if (old) rerouteQueuedMouse();
    if (Window* o = findWindow(old)) callProc(*o, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND GetCapture() {
    return desktop().capture;
}

// ---- Key state and cursor -------------------------------------------------------------------------------------------

namespace {
// Left and right variants of Shift, Control and Alt count for the general key too.
uint8_t keyBits(const KeyTable& keys, int vk) {
    uint8_t bits = keys[static_cast<size_t>(vk)];
    if (vk == VK_SHIFT) bits |= keys[VK_LSHIFT] | keys[VK_RSHIFT];
    if (vk == VK_CONTROL) bits |= keys[VK_LCONTROL] | keys[VK_RCONTROL];
    if (vk == VK_MENU) bits |= keys[VK_LMENU] | keys[VK_RMENU];
    return bits;
}

// Moves the polling script on when a query repeats one already answered in this frame; true while a frame applies.
bool pollStep(int query) {
    Desktop& d = desktop();
    if (!d.pollActive) {
        // After the script has run out the queries are still counted; passing
        // kPollLimitAfterScript reports the endless loop, and clearing pollRanOut keeps it to one
        // report.
        if (d.pollRanOut && ++d.pollsAfterScript > kPollLimitAfterScript) {
            d.pollRanOut = false;
            driver::fail("a polling loop still runs after its polling script ran out (all buttons are up)");
        }
        return false;
    }
    // A repeat marks the next turn of the caller's loop. Asked for the left button, the cursor
    // (-1) and the left button again, the third query moves from frame 0 to frame 1, so such a
    // loop uses one frame a turn.
    if (std::find(d.pollAsked.begin(), d.pollAsked.end(), query) != d.pollAsked.end()) {
        d.pollAsked.clear();
        ++d.pollIndex;
        if (d.pollIndex >= d.pollFrames.size()) {
            // The script ran out: every button is up, the cursor stays where the last frame left it.
            d.pollActive = false;
            d.pollRanOut = true;
            d.pollsAfterScript = 0;
            d.cursor = d.pollFrames.back().cursor;
            d.asyncKeys[VK_LBUTTON] = d.asyncKeys[VK_RBUTTON] = d.asyncKeys[VK_MBUTTON] = 0;
            for (int vk : d.pollFrames.back().keys) d.asyncKeys[static_cast<size_t>(vk & 0xFF)] &= 0x01;
            d.pollFrames.clear();
            d.pollIndex = 0;
            return false;
        }
    }
    d.pollAsked.push_back(query);
    return true;
}
} // namespace

SHORT GetAsyncKeyState(int vk) {
    Desktop& d = desktop();
    if (vk < 0 || vk > 255) return 0;
    if (PresenterHooks* p = runningPresenter(); p && !d.pollActive) p->poll();
    if (pollStep(vk)) {
        const driver::PollFrame& f = d.pollFrames[d.pollIndex];
        bool down = (vk == VK_LBUTTON && f.left) || (vk == VK_RBUTTON && f.right) || (vk == VK_MBUTTON && f.middle);
        for (int k : f.keys) {
            if (k == vk || (vk == VK_SHIFT && (k == VK_LSHIFT || k == VK_RSHIFT)) ||
                (vk == VK_CONTROL && (k == VK_LCONTROL || k == VK_RCONTROL)) ||
                (vk == VK_MENU && (k == VK_LMENU || k == VK_RMENU)))
                down = true;
        }
        // A scripted answer carries just the down bit; asyncPressedSinceQuery is left as it is.
        return down ? static_cast<SHORT>(0x8000) : 0;
    }
    uint8_t bits = keyBits(d.asyncKeys, vk);
    SHORT result = (bits & 0x80) ? static_cast<SHORT>(0x8000) : 0;
    // Bit 0: pressed since the last query of this key.
    if (d.asyncPressedSinceQuery[static_cast<size_t>(vk)]) {
        result = static_cast<SHORT>(result | 1);
        // Reading uses the mark up, for this key code alone: a query of VK_SHIFT leaves the mark
        // of VK_LSHIFT standing.
        d.asyncPressedSinceQuery[static_cast<size_t>(vk)] = 0;
    }
    return result;
}

// Reads syncKeys and neither polls the presenter nor moves the script on. Bits 0x81, a key held
// down and toggled on, come out as 0xFF81.
SHORT GetKeyState(int vk) {
    if (vk < 0 || vk > 255) return 0;
    uint8_t bits = keyBits(desktop().syncKeys, vk);
    SHORT result = (bits & 0x80) ? static_cast<SHORT>(0xFF80) : 0;
    if (bits & 0x01) result = static_cast<SHORT>(result | 1);
    return result;
}

BOOL GetCursorPos(POINT* out) {
    Desktop& d = desktop();
    if (!out) return FALSE;
    if (PresenterHooks* p = runningPresenter(); p && !d.pollActive) p->poll();
    // -1 lies outside the key codes 0 to 255, so the cursor query has an entry of its own in
    // pollAsked.
    if (pollStep(-1))
        *out = d.pollFrames[d.pollIndex].cursor;
    else
        *out = d.cursor;
    return TRUE;
}

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name) {
    if (!name || !IS_INTRESOURCE(name)) {
        desktop().lastError = ERROR_INVALID_PARAMETER;
        return nullptr;
    }
    uintptr_t id = reinterpret_cast<uintptr_t>(name);
    // The handle is just base plus id, so loading the same id again gives an equal handle and
    // there is nothing to free.
    return handleFromValue<HCURSOR>((instance ? kModuleCursorBase : kStockCursorBase) + id);
}

HICON LoadIconA(HINSTANCE instance, LPCSTR name) {
    if (!name || !IS_INTRESOURCE(name)) {
        desktop().lastError = ERROR_INVALID_PARAMETER;
        return nullptr;
    }
    uintptr_t id = reinterpret_cast<uintptr_t>(name);
    return handleFromValue<HICON>((instance ? kModuleCursorBase : kStockCursorBase) + id);
}

HCURSOR SetCursor(HCURSOR cursor) {
    Desktop& d = desktop();
    HCURSOR old = d.cursorShape;
    d.cursorShape = cursor;
    if (PresenterHooks* p = runningPresenter(); p && old != cursor) p->cursorChanged();
    return old;
}

} // namespace win32
