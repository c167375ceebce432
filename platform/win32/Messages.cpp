// Sent and posted messages, the thread's queue and loops, timers of the message clock, update regions and the
// default window procedure.
#include "platform/win32/DesktopState.h"
#include "platform/win32/PresenterHooks.h"

#include <algorithm>
#include <cstring>

namespace win32 {
namespace detail {

DWORD tick() {
    // The cast keeps the low 32 bits, so message times and GetTickCount wrap, while timers compare
    // their due times with the unwrapped clock.
    return static_cast<DWORD>(desktop().clock);
}

void logDelivery(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, driver::Delivery how) {
    Desktop& d = desktop();
    if (d.logging) d.log.push_back(driver::LoggedMessage{hwnd, msg, wParam, lParam, how});
}

// The log entry goes in before the procedure runs, so messages it sends in turn are listed after
// the one that caused them. w is not touched after the call, because the procedure may destroy the
// window.
LRESULT callProc(Window& w, UINT msg, WPARAM wParam, LPARAM lParam) {
    logDelivery(w.handle, msg, wParam, lParam, driver::Delivery::Sent);
    return w.proc(w.handle, msg, wParam, lParam);
}

// Cuts the rectangle to the client area and grows the window's single update rectangle to cover
// it. Adding (50,50,60,60) to (0,0,10,10) gives (0,0,60,60), so the gap between them is repainted
// too. A rectangle that is empty after the cut changes nothing, not even the erase flag.
void setUpdate(Window& w, const RECT& rect, bool erase) {
    RECT cr;
    GetClientRect(w.handle, &cr);
    RECT r{std::max(rect.left, cr.left), std::max(rect.top, cr.top), std::min(rect.right, cr.right),
           std::min(rect.bottom, cr.bottom)};
    if (r.right <= r.left || r.bottom <= r.top) return;
    if (!w.hasUpdate) {
        w.update = r;
        w.hasUpdate = true;
    } else {
        w.update = RECT{std::min(w.update.left, r.left), std::min(w.update.top, r.top),
                        std::max(w.update.right, r.right), std::max(w.update.bottom, r.bottom)};
    }
    // One request to erase holds until the region is validated; a later invalidation without erase
    // does not withdraw it.
    w.eraseUpdate = w.eraseUpdate || erase;
}

} // namespace detail

using namespace detail;

namespace {

// A range of 0 to 0 means no filter; otherwise both ends are included.
bool inRange(UINT msg, UINT lo, UINT hi) {
    return (lo == 0 && hi == 0) || (msg >= lo && msg <= hi);
}

// A null filter takes everything, -1 takes only messages without a window, and a window takes its
// own messages and those of its descendants.
bool forFilter(HWND target, HWND filter) {
    if (!filter) return true;
    if (filter == handleFromValue<HWND>(static_cast<uintptr_t>(-1))) return target == nullptr;
    return target == filter || isDescendant(filter, target);
}

// Callers check this before they look for messages: a handle that names no window would match
// nothing, and GetMessageA would wait for messages that cannot come.
bool validFilter(HWND filter) {
    return !filter || filter == handleFromValue<HWND>(static_cast<uintptr_t>(-1)) || findWindow(filter);
}

// The first visible window with an update region, parents before their children, top-level windows in z-order.
HWND findPaintWindow(const std::vector<HWND>& list, HWND filter) {
    for (HWND h : list) {
        Window* w = findWindow(h);
        // Skipping a hidden window skips its children as well. The filter, in contrast, is tested
        // on each window alone, so the search passes through parents outside the filter to reach a
        // child inside it.
        if (!w || !(w->style & WS_VISIBLE)) continue;
        if (w->hasUpdate && forFilter(h, filter)) return h;
        if (HWND c = findPaintWindow(w->children, filter)) return c;
    }
    return nullptr;
}

// Picks the earliest due timer that the filter admits, and the lower order number when two are due
// at the same time. The result points into the timer list, so it must be used before that list
// changes.
Timer* dueTimer(HWND filter) {
    Desktop& d = desktop();
    Timer* best = nullptr;
    for (Timer& t : d.timers) {
        if (t.due > d.clock || !forFilter(t.hwnd, filter)) continue;
        if (!best || t.due < best->due || (t.due == best->due && t.order < best->order)) best = &t;
    }
    return best;
}

// Posted messages get their time and cursor position when they are posted; quit, paint and timer
// messages are made on demand and get them when they are found.
MSG stamped(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Desktop& d = desktop();
    return MSG{hwnd, msg, wParam, lParam, tick(), d.cursor};
}

// Looks for a message as PeekMessageA does; with remove, takes it.
bool takeMessage(MSG* out, HWND filter, UINT lo, UINT hi, bool remove) {
    // The order of the searches is the priority: posted messages, input, quit, paint, then timers.
    // A loop without a filter therefore sees WM_PAINT only when nothing is posted or typed, and
    // WM_TIMER only when no visible window needs painting.
    Desktop& d = desktop();
    for (auto it = d.posted.begin(); it != d.posted.end(); ++it) {
        if (inRange(it->message, lo, hi) && forFilter(it->hwnd, filter)) {
            // Copied first, since erasing the entry invalidates the iterator.
            MSG m = *it;
            if (remove) {
                d.posted.erase(it);
                // Taking a posted or input message breaks a run of paints, so the repeat count
                // below covers only paints with no such message between them.
                d.repeatedPaint = nullptr;
            }
            if (out) *out = m;
            return true;
        }
    }
    for (auto it = d.input.begin(); it != d.input.end(); ++it) {
        if (inRange(it->msg.message, lo, hi) && forFilter(it->msg.hwnd, filter)) {
            MSG m = it->msg;
            if (remove) {
                // The key table becomes the one stored with this input event, not the keys held
                // now. TranslateMessage reads it, so Shift counts as it was when the key went
                // down, even if it has been released since.
                d.syncKeys = it->keys;
                d.input.erase(it);
                d.repeatedPaint = nullptr;
            }
            if (out) *out = m;
            return true;
        }
    }
    // Quit is a flag and not a queue entry, so messages posted after PostQuitMessage are still
    // delivered ahead of it.
    if (d.quitPosted && inRange(WM_QUIT, lo, hi)) {
        if (remove) d.quitPosted = false;
        if (out) *out = stamped(nullptr, WM_QUIT, static_cast<WPARAM>(d.quitCode), 0);
        return true;
    }
    // Taking WM_PAINT does not clear the update region. The same window is found again until
    // something validates it, which is why repeats are counted.
    if (inRange(WM_PAINT, lo, hi)) {
        if (HWND h = findPaintWindow(d.topLevel, filter)) {
            if (remove) {
                // The first paint of a window counts 1 and each repeat adds 1; a different window
                // starts again at 1. Merely peeking does not count.
                d.paintRepeats = h == d.repeatedPaint ? d.paintRepeats + 1 : 1;
                d.repeatedPaint = h;
                if (d.paintRepeats > kPaintRepeatLimit) {
                    Window* w = findWindow(h);
                    d.paintRepeats = 0;
                    driver::fail("window \"" + (w ? w->text : std::string()) +
                                 "\" takes WM_PAINT again and again without validating its update region");
                    ValidateRect(h, nullptr);
                    return false;
                }
            }
            if (out) *out = stamped(h, WM_PAINT, 0, 0);
            return true;
        }
    }
    if (inRange(WM_TIMER, lo, hi)) {
        if (Timer* t = dueTimer(filter)) {
            MSG m = stamped(t->hwnd, WM_TIMER, t->id, reinterpret_cast<LPARAM>(t->proc));
            // The next period runs from now and not from the missed due time, so a late loop gets
            // one message instead of a burst. With a period of 100, due at 100 and taken at 350,
            // the timer is next due at 450. A peek without removal leaves it due.
            if (remove) t->due = d.clock + t->elapse;
            if (out) *out = m;
            return true;
        }
    }
    return false;
}

// Names the waiting loop for failure texts: the top-level window of the focus, else the foreground
// window, else the first top-level window.
std::string waiterName() {
    Desktop& d = desktop();
    HWND h = d.focus ? rootOf(d.focus) : d.foreground;
    if (!h && !d.topLevel.empty()) h = d.topLevel.front();
    Window* w = findWindow(h);
    if (!w) return "a message loop with no window";
    return "the message loop of window \"" + w->text + "\" (class " + w->cls->name + ")";
}

} // namespace

namespace detail {

// One round of waiting, for a loop that found nothing to take. True means something may have
// changed and the queue is worth another look; false means the wait was reported as stuck and a
// quit was posted.
bool idleOnce(const char* waiter) {
    Desktop& d = desktop();
    // On a display the wait sleeps on the display's input and the next timer; the script's idle steps come first.
    if (PresenterHooks* p = runningPresenter(); p && p->idle()) return true;
    std::string who = waiter ? std::string(waiter) : waiterName();
    if (!d.script.empty() && !d.script.front().modal) {
        // The step is moved out and removed before it runs, because it may start a nested loop
        // that comes back here and would otherwise meet the same step again.
        std::function<void()> step = std::move(d.script.front().idle);
        d.script.pop_front();
        noteDriverActivity();
        if (step) step();
        return true;
    }
    // Timers already due were not what the waiting loop takes (its filter passed them over): only a later one helps.
    uint64_t next = UINT64_MAX;
    for (const Timer& t : d.timers) {
        if (t.due > d.clock) next = std::min(next, t.due);
    }
    if (next != UINT64_MAX) {
        // The clock jumps straight to the next due time instead of sleeping: at 1000 with timers
        // due at 1050 and 1200 it moves by 50. The jumps add up in idleTimerSpent, so a loop kept
        // going by timers alone ends in a failure and not in an endless run.
        uint64_t step = next - d.clock;
        if (d.idleTimerSpent + step <= kIdleTimerBudgetMs) {
            d.idleTimerSpent += step;
            d.clock += step;
            return true;
        }
        driver::fail(who + " runs only on timers past the idle limit with no scripted input left");
        d.quitPosted = true;
        return false;
    }
    // Idle steps were handled above, so a step still at the front is a modal one. It stays in the
    // script, as a plain message loop cannot answer it.
    if (!d.script.empty()) {
        driver::fail(who + " waits for input, but the script expects a " +
                     driver::modalKindName(d.script.front().kind) + " next");
    } else {
        driver::fail(who + " waits for input the script does not give");
    }
    // A handler that returned: end the loop rather than spin.
    d.quitPosted = true;
    return false;
}

} // namespace detail

// ---- Sending and posting --------------------------------------------------------------------------------------------

LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Calls the procedure directly, past the queue, so a sent message overtakes everything posted.
    // A handle that names no window gives 0.
    Window* w = checkWindow(hwnd);
    if (!w) return 0;
    return callProc(*w, msg, wParam, lParam);
}

BOOL PostMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Desktop& d = desktop();
    // A null handle is allowed and posts a message to the thread. DispatchMessageA drops such a
    // message, so the loop has to act on it itself.
    if (hwnd && !checkWindow(hwnd)) return FALSE;
    d.posted.push_back(stamped(hwnd, msg, wParam, lParam));
    return TRUE;
}

void PostQuitMessage(int exitCode) {
    Desktop& d = desktop();
    // Repeated calls before the loop sees the quit still give one WM_QUIT, with the last exit
    // code.
    d.quitPosted = true;
    d.quitCode = exitCode;
}

BOOL PeekMessageA(MSG* out, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags) {
    if (!validFilter(hwnd)) {
        desktop().lastError = ERROR_INVALID_WINDOW_HANDLE;
        return FALSE;
    }
    // Unlike GetMessageA this never idles: with nothing to take it returns at once, and neither
    // the script nor the clock moves.
    MSG m;
    if (!takeMessage(&m, hwnd, filterMin, filterMax, (removeFlags & PM_REMOVE) != 0)) return FALSE;
    if (out) *out = m;
    if (removeFlags & PM_REMOVE) desktop().lastMessage = m;
    return TRUE;
}

BOOL GetMessageA(MSG* out, HWND hwnd, UINT filterMin, UINT filterMax) {
    if (!validFilter(hwnd)) {
        desktop().lastError = ERROR_INVALID_WINDOW_HANDLE;
        // This is not zero, so a loop that only tests for nonzero goes on after an invalid handle.
        return -1;
    }
    // The result of idleOnce is not needed: after a failure it has posted a quit, which the next
    // look finds if the range admits WM_QUIT.
    MSG m;
    while (!takeMessage(&m, hwnd, filterMin, filterMax, true)) idleOnce(nullptr);
    desktop().lastMessage = m;
    if (out) *out = m;
    return m.message == WM_QUIT ? FALSE : TRUE;
}

// Looks without removing, so the message that ends the wait is still there for the next
// GetMessageA or PeekMessageA.
BOOL WaitMessage() {
    while (!takeMessage(nullptr, nullptr, 0, 0, false)) idleOnce(nullptr);
    return TRUE;
}

namespace {
// The character a key gives on a US keyboard with the keys held as in the table; 0 for none.
char charForKey(int vk, const KeyTable& keys, bool extended) {
    // Bit 0x80 means the key is held; bit 0x01, used for Caps Lock, means it is toggled on.
    bool shift = (keys[VK_SHIFT] & 0x80) != 0;
    bool ctrl = (keys[VK_CONTROL] & 0x80) != 0;
    bool alt = (keys[VK_MENU] & 0x80) != 0;
    bool caps = (keys[VK_CAPITAL] & 0x01) != 0;
    (void)extended;
    if (vk >= 'A' && vk <= 'Z') {
        // Ctrl with a letter gives the control codes 1 to 26: for C, 67 - 65 + 1 = 3. With Alt
        // held as well the letter stays an ordinary character.
        if (ctrl && !alt) return static_cast<char>(vk - 'A' + 1);
        // Shift and Caps Lock cancel each other, so both together give a small letter.
        bool upper = shift != caps;
        return static_cast<char>(upper ? vk : vk - 'A' + 'a');
    }
    // Under Ctrl alone only Enter and Backspace still give a character; digits, Space, Escape and
    // the rest give none.
    if (ctrl && !alt) return vk == VK_RETURN ? '\n' : (vk == VK_BACK ? 0x7F : 0);
    // The string is indexed by the digit: Shift+2 picks index 2, which is '@'.
    if (vk >= '0' && vk <= '9') return shift ? ")!@#$%^&*("[vk - '0'] : static_cast<char>(vk);
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return static_cast<char>('0' + vk - VK_NUMPAD0);
    switch (vk) {
    case VK_SPACE:
        return ' ';
    case VK_RETURN:
        return '\r';
    case VK_BACK:
        return '\b';
    case VK_TAB:
        return '\t';
    case VK_ESCAPE:
        return 0x1B;
    case VK_MULTIPLY:
        return '*';
    case VK_ADD:
        return '+';
    case VK_SUBTRACT:
        return '-';
    case VK_DECIMAL:
        return '.';
    case VK_DIVIDE:
        return '/';
    case VK_OEM_1:
        return shift ? ':' : ';';
    case VK_OEM_PLUS:
        return shift ? '+' : '=';
    case VK_OEM_COMMA:
        return shift ? '<' : ',';
    case VK_OEM_MINUS:
        return shift ? '_' : '-';
    case VK_OEM_PERIOD:
        return shift ? '>' : '.';
    case VK_OEM_2:
        return shift ? '?' : '/';
    case VK_OEM_3:
        return shift ? '~' : '`';
    case VK_OEM_4:
        return shift ? '{' : '[';
    case VK_OEM_5:
        return shift ? '|' : '\\';
    case VK_OEM_6:
        return shift ? '}' : ']';
    case VK_OEM_7:
        return shift ? '"' : '\'';
    default:
        return 0;
    }
}
} // namespace

BOOL TranslateMessage(const MSG* msg) {
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
    Desktop& d = desktop();
    char c = charForKey(static_cast<int>(msg->wParam), d.syncKeys, (msg->lParam & KF_EXTENDED_BIT) != 0);
    if (!c) return FALSE;
    UINT charMsg = msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
    // The character goes to the posted messages, which takeMessage searches before input, so it
    // arrives ahead of the next key event. It keeps the time and position of its key message.
    d.posted.push_back(
        MSG{msg->hwnd, charMsg, static_cast<WPARAM>(static_cast<unsigned char>(c)), msg->lParam, msg->time, msg->pt});
    return TRUE;
}

LRESULT DispatchMessageA(const MSG* msg) {
    if (!msg) return 0;
    // A timer with a procedure calls it, also a thread timer (no window).
    if (msg->message == WM_TIMER && msg->lParam) {
        // The window may have been destroyed after the message was taken; its timer procedure is
        // then not called.
        if (msg->hwnd && !findWindow(msg->hwnd)) return 0;
        reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, tick());
        return 0;
    }
    if (!msg->hwnd) return 0;
    Window* w = checkWindow(msg->hwnd);
    if (!w) return 0;
    // Logged as Dispatched, so the procedure is called directly here; callProc would log it as
    // Sent.
    logDelivery(w->handle, msg->message, msg->wParam, msg->lParam, driver::Delivery::Dispatched);
    return w->proc(w->handle, msg->message, msg->wParam, msg->lParam);
}

// ---- Timers ---------------------------------------------------------------------------------------------------------

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
    Desktop& d = desktop();
    if (hwnd && !checkWindow(hwnd)) return 0;
    // A thread timer ignores the id passed in and gets a new one, so the caller must keep the
    // returned id to kill it.
    if (!hwnd) id = d.nextThreadTimerId++;
    elapse = std::max(elapse, kMinimumTimerPeriod);
    for (Timer& t : d.timers) {
        if (t.hwnd == hwnd && t.id == id) {
            // Setting a window's timer again restarts its period: one of 200 set at 1000 and again
            // at 1100 is due at 1300, not 1200. Its order number stays, so ties are decided as
            // before.
            t.elapse = elapse;
            t.proc = proc;
            t.due = d.clock + elapse;
            return hwnd ? 1 : id;
        }
    }
    d.timers.push_back(Timer{hwnd, id, elapse, proc, d.clock + elapse, d.timerOrder++});
    return hwnd ? (id ? id : 1) : id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
    Desktop& d = desktop();
    // A timer is known by window and id together, so the same id on two windows means two timers.
    auto it =
        std::find_if(d.timers.begin(), d.timers.end(), [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    if (it == d.timers.end()) return FALSE;
    d.timers.erase(it);
    // A WM_TIMER already queued for it is dropped too, as Windows does.
    d.posted.erase(
        std::remove_if(d.posted.begin(), d.posted.end(),
                       [&](const MSG& m) { return m.message == WM_TIMER && m.hwnd == hwnd && m.wParam == id; }),
        d.posted.end());
    return TRUE;
}

DWORD GetTickCount() {
    return tick();
}

// ---- Update regions -------------------------------------------------------------------------------------------------

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
    Desktop& d = desktop();
    if (!hwnd) {
        // Every window is marked with an oversized rectangle, which setUpdate cuts to each client
        // area.
        for (auto& [h, w] : d.windows)
            setUpdate(*w, RECT{INT32_MIN / 2, INT32_MIN / 2, INT32_MAX / 2, INT32_MAX / 2}, erase);
        return TRUE;
    }
    Window* w = checkWindow(hwnd);
    if (!w) return FALSE;
    RECT r;
    if (rect)
        r = *rect;
    else
        GetClientRect(hwnd, &r);
    setUpdate(*w, r, erase != FALSE);
    // Without WS_CLIPCHILDREN the children under the rectangle are painted over, so they are invalid too.
    if (!(w->style & WS_CLIPCHILDREN)) {
        std::vector<HWND> children = w->children;
        for (HWND c : children) {
            Window* cw = findWindow(c);
            if (!cw) continue;
            // Moves the rectangle into the child's client coordinates: with the child's left edge
            // at 20 and an inset of 2, a left edge of 30 becomes 8. The recursive call then marks
            // the child and, by the child's own style, its children.
            RECT cr{r.left - cw->rect.left - cw->insets.left, r.top - cw->rect.top - cw->insets.top,
                    r.right - cw->rect.left - cw->insets.left, r.bottom - cw->rect.top - cw->insets.top};
            if (r.right > cw->rect.left && r.left < cw->rect.right && r.bottom > cw->rect.top &&
                r.top < cw->rect.bottom)
                InvalidateRect(c, &cr, erase);
        }
    }
    return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT* rect) {
    Window* w = checkWindow(hwnd);
    if (!w) return FALSE;
    if (!w->hasUpdate) return TRUE;
    // The update region is its bounding rectangle: only a rectangle that covers it all validates it.
    if (!rect || (rect->left <= w->update.left && rect->top <= w->update.top && rect->right >= w->update.right &&
                  rect->bottom >= w->update.bottom)) {
        // The erase flag goes with the region; left set, it would carry over to a later
        // invalidation that asked for no erase.
        w->hasUpdate = false;
        w->eraseUpdate = false;
        w->update = RECT{};
    }
    return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, RECT* out, BOOL) {
    Window* w = checkWindow(hwnd);
    if (!w) return FALSE;
    // Only reads the region: it stays pending, and the unnamed last argument has no effect.
    if (out) *out = w->hasUpdate ? w->update : RECT{};
    return w->hasUpdate ? TRUE : FALSE;
}

BOOL UpdateWindow(HWND hwnd) {
    Window* w = checkWindow(hwnd);
    if (!w) return FALSE;
    // Sends WM_PAINT at once, ahead of queued messages and outside the repeat count of
    // takeMessage. Validating the region is left to the procedure.
    if (w->hasUpdate && isVisibleChain(*w)) callProc(*w, WM_PAINT, 0, 0);
    return TRUE;
}

// ---- Window procedures ----------------------------------------------------------------------------------------------

LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Not logged, unlike a send: this passes on a message to another procedure, as a subclass
    // does.
    if (!proc) return 0;
    return proc(hwnd, msg, wParam, lParam);
}

// Painting hooks: the drawing half of the layer answers WM_PAINT and WM_ERASEBKGND with real devices once linked in;
// until then a paint only validates the window.
namespace detail {
LRESULT defaultPaint(HWND hwnd);
LRESULT defaultErase(HWND hwnd, WPARAM hdc);
} // namespace detail

LRESULT DefWindowProcA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Window* w = findWindow(hwnd);
    if (!w) return 0;
    switch (msg) {
    case WM_NCCREATE: {
        const CREATESTRUCTA* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        // A name may be a small integer in place of a pointer; reading that as a string would
        // crash.
        if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) w->text = cs->lpszName;
        return TRUE;
    }
    case WM_NCCALCSIZE: {
        RECT* r = reinterpret_cast<RECT*>(lParam);
        // With wParam 0, lParam points to a single rectangle, which is shrunk in place from the
        // window's bounds to its client area.
        if (r && !wParam) {
            RECT in = frameInsets(w->style, w->exStyle, !(w->style & WS_CHILD) && w->id != 0);
            r->left += in.left;
            r->top += in.top;
            r->right -= in.right;
            r->bottom -= in.bottom;
        }
        return 0;
    }
    case WM_SETTEXT:
        w->text = lParam ? reinterpret_cast<const char*>(lParam) : "";
        return TRUE;
    case WM_GETTEXT: {
        char* buffer = reinterpret_cast<char*>(lParam);
        // A zero size must be turned away first, since wParam - 1 would wrap to a huge number. The
        // size includes the terminator: ten characters of text with wParam 5 give four characters
        // and the answer 4.
        if (!buffer || wParam == 0) return 0;
        size_t n = std::min(w->text.size(), static_cast<size_t>(wParam - 1));
        std::memcpy(buffer, w->text.data(), n);
        buffer[n] = '\0';
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(w->text.size());
    case WM_PAINT:
        return defaultPaint(hwnd);
    case WM_ERASEBKGND:
        return defaultErase(hwnd, wParam);
    case WM_CLOSE:
        // This is only the default; a procedure that handles WM_CLOSE itself can keep the window.
        // w may be gone after the call, so nothing below uses it.
        DestroyWindow(hwnd);
        return 0;
    case WM_CANCELMODE:
        if (desktop().capture == hwnd) ReleaseCapture();
        return 0;
    case WM_MOUSEACTIVATE:
        return 1; // MA_ACTIVATE
    case WM_SYSCHAR:
        // Alt+Space asks the top-level window for its window menu.
        if (wParam == ' ') SendMessageA(rootOf(hwnd), WM_SYSCOMMAND, SC_KEYMENU, ' ');
        return 0;
    case WM_SYSKEYDOWN:
        // The Alt bit is tested because WM_SYSKEYDOWN also arrives without Alt when no window has
        // the keyboard focus.
        if (wParam == static_cast<WPARAM>(VK_F4) && (lParam & KF_ALTDOWN_BIT))
            SendMessageA(rootOf(hwnd), WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    case WM_SYSCOMMAND:
        // The system uses the low four bits of the command itself, so they are masked off before
        // comparing: 0xF063 becomes 0xF060, SC_CLOSE.
        switch (wParam & 0xFFF0) {
        case SC_CLOSE:
            // Alt+F4 and the window menu both end up here, so CS_NOCLOSE blocks both. WM_CLOSE is
            // sent, rather than the window destroyed, to let its procedure decide.
            if (!(w->cls->wc.style & CS_NOCLOSE)) SendMessageA(hwnd, WM_CLOSE, 0, 0);
            return 0;
        case SC_KEYMENU:
            // The window menu is a modal menu: the script answers it like any other (0: nothing chosen).
            if (trackWindowMenu(hwnd) == SC_CLOSE && IsWindow(hwnd)) SendMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
            return 0;
        default:
            return 0;
        }
    default:
        return 0;
    }
}

// ---- Beep -----------------------------------------------------------------------------------------------------------

BOOL MessageBeep(UINT type) {
    // Recorded whether or not a presenter sounds it, so a headless run can still tell which beeps
    // were asked for.
    desktop().beeps.push_back(type);
    if (PresenterHooks* p = runningPresenter()) p->beep(type);
    return TRUE;
}

} // namespace win32
