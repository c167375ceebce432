// The input driver: scripted mouse and keyboard input, polling frames, modal answers, the message log and beeps.
#include "platform/win32/InputDriver.h"
#include "platform/win32/DesktopState.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace win32 {
namespace detail {

// Runs on each scripted input event, on advanceTime and when a scripted modal answer is taken, so
// both counters start again from zero whenever the driver acts.
void noteDriverActivity() {
    Desktop& d = desktop();
    d.idleTimerSpent = 0;
    d.pollsAfterScript = 0;
}

// The window that takes the mouse at a point of the screen and the point in its client area; null when nothing
// takes it (no window there, a disabled top-level window, or the frame of a window: only client areas take the
// mouse).
HWND mouseTargetAt(POINT at, POINT& local) {
    Desktop& d = desktop();
    // Capture beats geometry: the holder takes the mouse even where the point lies outside it, so
    // local may be negative or past the client size. A capture handle whose window is gone falls
    // through to the ordinary search.
    if (d.capture && findWindow(d.capture)) {
        local = at;
        ScreenToClient(d.capture, &local);
        return d.capture;
    }
    // The first visible window containing the point decides, and the ones after it are not tried,
    // so the list has to run from front to back. A disabled or frame hit therefore ends in null
    // instead of reaching the window behind.
    for (HWND t : d.topLevel) {
        Window* w = findWindow(t);
        const RECT& r = w->rect;
        // Right and bottom are exclusive: a window from left 10 to right 110 takes x 10 to 109.
        if (!(w->style & WS_VISIBLE) || at.x < r.left || at.x >= r.right || at.y < r.top || at.y >= r.bottom)
            continue;
        if (w->style & WS_DISABLED) return nullptr;
        // Each turn goes one level down. Child rectangles are relative to the parent's client
        // area, so the point is converted again for every level: with the client origin at (100,
        // 50), screen point (130, 80) is tested as (30, 30).
        for (;;) {
            POINT o = clientOrigin(*w);
            POINT p{at.x - o.x, at.y - o.y};
            Window* next = nullptr;
            // The first hit ends the search before its disabled flag is looked at, so a disabled
            // child in front gives the mouse to the parent, not to a sibling that it overlaps.
            for (HWND c : w->children) {
                Window* cw = findWindow(c);
                const RECT& cr = cw->rect;
                if ((cw->style & WS_VISIBLE) && p.x >= cr.left && p.x < cr.right && p.y >= cr.top && p.y < cr.bottom) {
                    next = cw;
                    break;
                }
            }
            // A disabled child passes the mouse to its parent.
            if (!next || (next->style & WS_DISABLED)) {
                RECT client;
                GetClientRect(w->handle, &client);
                // Inside the window's rectangle but outside its client area means border or
                // caption. This holds for children too: a hit on a child's border yields null and
                // is not handed up to the parent.
                if (p.x < 0 || p.y < 0 || p.x >= client.right || p.y >= client.bottom) return nullptr;
                local = p;
                return w->handle;
            }
            w = next;
        }
    }
    return nullptr;
}

// Windows routes a mouse message when the program takes it from the queue, not when the hand moved: a click that
// waits behind a slow command goes where the capture then says. A press queued while a control held the capture
// (it keeps it after a release inside, to follow the hover) would otherwise reach that control although its own
// release and the move away from it, queued before, let the capture go: the click meant for the next control is
// lost. So whenever the capture changes, the mouse messages still queued are routed again from their screen points.
void rerouteQueuedMouse() {
    Desktop& d = desktop();
    // The iterator moves on by itself only when the entry stays, since erase already returns the
    // next one. Keyboard messages keep their window and their place in the order.
    for (auto it = d.input.begin(); it != d.input.end();) {
        MSG& m = it->msg;
        if (m.message < WM_MOUSEFIRST || m.message > WM_MOUSELAST) {
            ++it;
            continue;
        }
        POINT local{};
        // Uses the cursor position stored when the message was queued, not the present one, but
        // the windows and the capture as they are now. A message that nothing takes any more is
        // dropped, just as the driver queues none when it finds no target.
        HWND target = mouseTargetAt(m.pt, local);
        if (!target) {
            it = d.input.erase(it);
            continue;
        }
        if (target != m.hwnd) {
            // A double click is two presses on one window.
            if (m.message == WM_LBUTTONDBLCLK) m.message = WM_LBUTTONDOWN;
            if (m.message == WM_RBUTTONDBLCLK) m.message = WM_RBUTTONDOWN;
            if (m.message == WM_MBUTTONDBLCLK) m.message = WM_MBUTTONDOWN;
            m.hwnd = target;
        }
        // Rewritten even when the target is unchanged, because the window may have moved since.
        // The cast to WORD keeps the low 16 bits, so a negative coordinate under capture survives:
        // -5 becomes 0xFFFB, which reads back as -5 when taken as a signed 16-bit value.
        m.lParam = MAKELPARAM(static_cast<WORD>(local.x), static_cast<WORD>(local.y));
        ++it;
    }
}

} // namespace detail

namespace driver {

using namespace detail;

namespace {

// Has to come first in an input event: the clock moves before the message is stamped, and double
// clicks are measured on this clock, not on real time.
void step() {
    Desktop& d = desktop();
    d.clock += d.config.inputStepMs;
    noteDriverActivity();
}

// Stamps the message with the present tick, cursor and key table, so callers must update cursor
// and keys before they call it. rerouteQueuedMouse later depends on the stored cursor.
void queueInput(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Desktop& d = desktop();
    d.input.push_back(QueuedInput{MSG{hwnd, msg, wParam, lParam, tick(), d.cursor}, d.asyncKeys});
}

// Reads the key table as it stands, so the caller changes it first: a left press then carries
// MK_LBUTTON and the matching release does not.
WPARAM mouseFlags() {
    Desktop& d = desktop();
    WPARAM f = 0;
    if (d.asyncKeys[VK_LBUTTON] & 0x80) f |= MK_LBUTTON;
    if (d.asyncKeys[VK_RBUTTON] & 0x80) f |= MK_RBUTTON;
    if (d.asyncKeys[VK_MBUTTON] & 0x80) f |= MK_MBUTTON;
    if (GetAsyncKeyState(VK_SHIFT) & 0x8000) f |= MK_SHIFT;
    if (GetAsyncKeyState(VK_CONTROL) & 0x8000) f |= MK_CONTROL;
    return f;
}

HWND mouseTarget(POINT& local) {
    return mouseTargetAt(desktop().cursor, local);
}

// Gives the position in the left, right, middle message tables. Any other value would count as
// middle, which is why the callers run checkButton first.
int buttonIndex(int button) {
    return button == VK_LBUTTON ? 0 : (button == VK_RBUTTON ? 1 : 2);
}

void checkButton(int button) {
    if (button != VK_LBUTTON && button != VK_RBUTTON && button != VK_MBUTTON)
        fail("a mouse event names key " + std::to_string(button) + ", not a mouse button");
}

// Only ever raises system and never clears it, so a caller's own reason for a system key (Alt or
// F10) stays. The result is null when there is neither focus nor an active window; the key state
// has then changed, but no message is queued.
HWND keyTarget(bool& system) {
    Desktop& d = desktop();
    if (d.focus && findWindow(d.focus)) return d.focus;
    system = true; // with no focus the active window takes keys as system keys
    return d.foreground;
}

// The low word is a repeat count of 1 and the key number sits from bit 16 up: a first press of 'A'
// (0x41) without Alt gives 0x00410001. The Alt bit comes from the key table, so it matters whether
// the caller updates that table before or after this call.
LPARAM keyLParam(int vk, bool extended, bool up, bool wasDown) {
    Desktop& d = desktop();
    LPARAM l = 1;
    l |= static_cast<LPARAM>((vk & 0xFF)) << 16; // a stand-in scan code: the key's own number
    if (extended) l |= KF_EXTENDED_BIT;
    if (d.asyncKeys[VK_MENU] & 0x80) l |= KF_ALTDOWN_BIT;
    if (wasDown) l |= KF_REPEAT_BIT;
    if (up) l |= KF_UP_BIT;
    return l;
}

} // namespace

void mouseMove(int x, int y) {
    Desktop& d = desktop();
    step();
    // The cursor moves even if no window takes the mouse, so a later press or release starts from
    // here.
    d.cursor = POINT{x, y};
    POINT local;
    if (HWND target = mouseTarget(local))
        queueInput(target, WM_MOUSEMOVE, mouseFlags(),
                   MAKELPARAM(static_cast<WORD>(local.x), static_cast<WORD>(local.y)));
}

void mouseDown(int button) {
    checkButton(button);
    Desktop& d = desktop();
    step();
    // Key state changes before the target is looked up, so a press over no window still shows to
    // code that polls the keys. mouseUp clears only the 0x80 bit and leaves the pressed mark, so a
    // short press leaves a trace.
    d.asyncKeys[static_cast<size_t>(button)] |= 0x80;
    d.asyncPressedSinceQuery[static_cast<size_t>(button)] = 1;
    POINT local;
    HWND target = mouseTarget(local);
    if (!target) return;
    // A press activates the top-level window under it (without taking the focus from a window inside it).
    if (!d.capture && rootOf(target) != d.foreground) SetForegroundWindow(target);
    // Activation can run the application's window procedures, and these may destroy the target.
    if (!findWindow(target)) return;
    static constexpr UINT kDown[3] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
    static constexpr UINT kDouble[3] = {WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK, WM_MBUTTONDBLCLK};
    int i = buttonIndex(button);
    UINT msg = kDown[i];
    Click& last = d.lastClick;
    // The distance allowed is half the configured width or height to either side: a width of 4
    // accepts 2 pixels left or right of the first press.
    bool dbl = last.valid && last.hwnd == target && last.button == button &&
               d.clock - last.time <= static_cast<uint64_t>(d.config.doubleClickTime) &&
               std::abs(d.cursor.x - last.pt.x) <= d.config.doubleClickWidth / 2 &&
               std::abs(d.cursor.y - last.pt.y) <= d.config.doubleClickHeight / 2;
    Window* w = findWindow(target);
    // A class without CS_DBLCLKS gets a plain press, which is then recorded as the first click of
    // a possible new pair.
    if (dbl && (w->cls->wc.style & CS_DBLCLKS)) {
        msg = kDouble[i];
        last.valid = false; // a third press starts a new click
    } else {
        last = Click{target, button, d.clock, d.cursor, true};
    }
    queueInput(target, msg, mouseFlags(), MAKELPARAM(static_cast<WORD>(local.x), static_cast<WORD>(local.y)));
}

// The release goes to whatever is under the cursor now, which need not be the window that got the
// press unless that window holds the capture.
void mouseUp(int button) {
    checkButton(button);
    Desktop& d = desktop();
    step();
    d.asyncKeys[static_cast<size_t>(button)] &= static_cast<uint8_t>(~0x80);
    POINT local;
    HWND target = mouseTarget(local);
    if (!target) return;
    static constexpr UINT kUp[3] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
    queueInput(target, kUp[buttonIndex(button)], mouseFlags(),
               MAKELPARAM(static_cast<WORD>(local.x), static_cast<WORD>(local.y)));
}

// Each of the three calls advances the clock one step. Between the presses of two successive
// clicks lie a release, a move and a press, so at 10 ms a step they are 30 ms apart; this must not
// exceed the double-click time if a pair is wanted.
void click(int x, int y, int button) {
    mouseMove(x, y);
    mouseDown(button);
    mouseUp(button);
}

void mouseMoveClient(HWND hwnd, int x, int y) {
    POINT p{x, y};
    // The conversion uses the window's position at this moment, before queued messages that might
    // move it have run.
    if (!ClientToScreen(hwnd, &p)) {
        fail("mouseMoveClient names a window that does not exist");
        return;
    }
    mouseMove(p.x, p.y);
}

void clickClient(HWND hwnd, int x, int y, int button) {
    POINT p{x, y};
    if (!ClientToScreen(hwnd, &p)) {
        fail("clickClient names a window that does not exist");
        return;
    }
    click(p.x, p.y, button);
}

void keyDown(int vk, bool extended) {
    Desktop& d = desktop();
    if (vk <= 0 || vk > 255) {
        fail("key " + std::to_string(vk) + " is not a virtual key");
        return;
    }
    step();
    // Taken before the key is marked down, so pressing a held key again counts as auto-repeat and
    // sets the repeat bit.
    bool wasDown = (d.asyncKeys[static_cast<size_t>(vk)] & 0x80) != 0;
    LPARAM l = keyLParam(vk, extended, false, wasDown);
    d.asyncKeys[static_cast<size_t>(vk)] |= 0x80;
    if (!wasDown) {
        // The low bit is the toggle state and flips on a fresh press only. From 0x00 a press gives
        // 0x81 and the release 0x01; the next press gives 0x80 and the release 0x00.
        d.asyncKeys[static_cast<size_t>(vk)] ^= 0x01;
        d.asyncPressedSinceQuery[static_cast<size_t>(vk)] = 1;
    }
    // Alt makes other keys system keys, but Ctrl with Alt does not; Alt itself and F10 are system
    // keys in any case.
    bool system = vk == VK_MENU || vk == VK_F10 || (d.asyncKeys[VK_MENU] & 0x80 && !(d.asyncKeys[VK_CONTROL] & 0x80));
    // The lParam was built before Alt was marked down, so Alt's own press needs the bit added
    // here.
    if (vk == VK_MENU) l |= KF_ALTDOWN_BIT;
    HWND target = keyTarget(system);
    if (target) queueInput(target, system ? WM_SYSKEYDOWN : WM_KEYDOWN, static_cast<WPARAM>(vk), l);
}

void keyUp(int vk, bool extended) {
    Desktop& d = desktop();
    if (vk <= 0 || vk > 255) {
        fail("key " + std::to_string(vk) + " is not a virtual key");
        return;
    }
    step();
    // Both this test and the lParam must read the key table before the bit is cleared below, so
    // they see the state in which the key was still held.
    bool system = vk == VK_MENU || vk == VK_F10 || (d.asyncKeys[VK_MENU] & 0x80 && !(d.asyncKeys[VK_CONTROL] & 0x80));
    LPARAM l = keyLParam(vk, extended, true, true);
    d.asyncKeys[static_cast<size_t>(vk)] &= static_cast<uint8_t>(~0x80);
    HWND target = keyTarget(system);
    if (target) queueInput(target, system ? WM_SYSKEYUP : WM_KEYUP, static_cast<WPARAM>(vk), l);
}

void keyPress(int vk, bool extended) {
    keyDown(vk, extended);
    keyUp(vk, extended);
}

namespace {
// The key and Shift state that type a character on a US keyboard; vk 0 for a character it cannot type.
struct Stroke {
    int vk;
    bool shift;
};
// Letter and digit keys have the codes of the upper-case ASCII characters, so 'a' and 'A' both
// give 0x41 and differ only in Shift.
Stroke strokeFor(char c) {
    if (c >= 'a' && c <= 'z') return {c - 'a' + 'A', false};
    if (c >= 'A' && c <= 'Z') return {c, true};
    if (c >= '0' && c <= '9') return {c, false};
    // The index of a character is the digit it shares a key with: '%' is at 5, so it is typed as
    // Shift+5. The loop stops at 10 and so never matches the terminating zero.
    static const char kShiftedDigits[] = ")!@#$%^&*(";
    for (int i = 0; i < 10; ++i) {
        if (kShiftedDigits[i] == c) return {'0' + i, true};
    }
    struct Oem {
        char plain, shifted;
        int vk;
    };
    static const Oem kOem[] = {{';', ':', VK_OEM_1},     {'=', '+', VK_OEM_PLUS},   {',', '<', VK_OEM_COMMA},
                               {'-', '_', VK_OEM_MINUS}, {'.', '>', VK_OEM_PERIOD}, {'/', '?', VK_OEM_2},
                               {'`', '~', VK_OEM_3},     {'[', '{', VK_OEM_4},      {'\\', '|', VK_OEM_5},
                               {']', '}', VK_OEM_6},     {'\'', '"', VK_OEM_7}};
    for (const Oem& o : kOem) {
        if (o.plain == c) return {o.vk, false};
        if (o.shifted == c) return {o.vk, true};
    }
    switch (c) {
    case ' ':
        return {VK_SPACE, false};
    case '\r':
    // A line feed and a carriage return both press Enter, so "\r\n" presses it twice.
    case '\n':
        return {VK_RETURN, false};
    case '\t':
        return {VK_TAB, false};
    case '\b':
        return {VK_BACK, false};
    case 0x1B:
        return {VK_ESCAPE, false};
    default:
        return {0, false};
    }
}
} // namespace

void typeText(std::string_view text) {
    Desktop& d = desktop();
    for (char c : text) {
        Stroke s = strokeFor(c);
        if (!s.vk) {
            fail(std::string("typeText cannot type character ") + std::to_string(static_cast<unsigned char>(c)));
            return;
        }
        // A Shift that the script already holds is left alone, neither pressed again nor released,
        // so lower-case letters then go out with Shift down as well.
        bool shiftHeld = (d.asyncKeys[VK_SHIFT] & 0x80) != 0;
        if (s.shift && !shiftHeld) keyDown(VK_SHIFT);
        keyPress(s.vk);
        if (s.shift && !shiftHeld) keyUp(VK_SHIFT);
    }
}

void advanceTime(DWORD ms) {
    desktop().clock += ms;
    noteDriverActivity();
}

int pumpMessages() {
    int count = 0;
    MSG m;
    // Looks before it removes, so that WM_QUIT stays in the queue for the program's own loop to
    // find. The count covers dispatched messages only.
    while (PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE)) {
        if (m.message == WM_QUIT) break;
        if (!PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) break;
        TranslateMessage(&m);
        DispatchMessageA(&m);
        ++count;
    }
    return count;
}

// Replaces any earlier script and starts at its first frame. An empty list switches polling frames
// off.
void pollScript(std::vector<PollFrame> frames) {
    Desktop& d = desktop();
    d.pollFrames = std::move(frames);
    d.pollIndex = 0;
    d.pollAsked.clear();
    d.pollActive = !d.pollFrames.empty();
    d.pollRanOut = false;
    d.pollsAfterScript = 0;
}

int pollFramesLeft() {
    Desktop& d = desktop();
    // Counts from the current index: at index 1 of 3 frames, 2 are left.
    return d.pollActive ? static_cast<int>(d.pollFrames.size() - d.pollIndex) : 0;
}

const char* modalKindName(ModalKind kind) {
    switch (kind) {
    case ModalKind::Dialog:
        return "dialog";
    case ModalKind::Menu:
        return "menu";
    case ModalKind::MessageBox:
        return "message box";
    case ModalKind::FileDialog:
        return "file dialog";
    case ModalKind::ColorChooser:
        return "colour chooser";
    }
    return "modal entry";
}

// Modal answers and idle steps share one queue, so the order of expectModal and whenIdle calls is
// the order in which they must be met.
void expectModal(ModalKind kind, ModalAnswer answer) {
    ScriptStep s;
    s.modal = true;
    s.kind = kind;
    s.answer = std::move(answer);
    desktop().script.push_back(std::move(s));
}

void whenIdle(std::function<void()> idle) {
    ScriptStep s;
    s.idle = std::move(idle);
    desktop().script.push_back(std::move(s));
}

int scriptStepsLeft() {
    return static_cast<int>(desktop().script.size());
}

namespace {
// Kept outside the desktop, so replacing the desktop does not change it.
bool gStrictModals = false;
} // namespace

void setStrictModals(bool strict) {
    gStrictModals = strict;
}

bool strictModals() {
    return gStrictModals;
}

// Looks only at the front of the script and never searches further on. When the front does not
// match, the script is left as it was: outside strict mode liveAnswer goes back to the caller, in
// strict mode the mismatch is reported, with 0 as the result if the failure handler returns.
LONG_PTR enterModal(ModalKind kind, std::string_view name, HWND window, void* data, LONG_PTR liveAnswer) {
    Desktop& d = desktop();
    ModalEntry entry{kind, std::string(name), window, data};
    if (d.script.empty() || !d.script.front().modal || d.script.front().kind != kind) {
        // Nothing scripted answers it: a person does, through the entry's own loop.
        if (!gStrictModals) return liveAnswer;
        std::string what = std::string("unexpected ") + modalKindName(kind) + " \"" + entry.name + "\"";
        if (!d.script.empty())
            what += d.script.front().modal
                        ? std::string(": the script expects a ") + modalKindName(d.script.front().kind) + " next"
                        : ": the script expects an idle step next";
        fail(what);
        return 0;
    }
    // The step is taken out and removed before the answer runs, because the answer may itself open
    // another modal entry, which must find the following step at the front.
    ModalAnswer answer = std::move(d.script.front().answer);
    d.script.pop_front();
    noteDriverActivity();
    // An empty answer closes the entry with 0.
    return answer ? answer(entry) : 0;
}

void setFailureHandler(FailureHandler handler) {
    desktop().failureHandler = std::move(handler);
}

void fail(const std::string& what) {
    // The local copy keeps the running handler alive even if it installs another one. A handler
    // may return, and so callers of fail must stop by themselves; without a handler the exception
    // does this.
    FailureHandler handler = desktop().failureHandler;
    if (handler) {
        handler(what);
        return;
    }
    throw ScriptFailure(what);
}

// Switching the log does not empty it; clearMessageLog does that.
void setLogging(bool on) {
    desktop().logging = on;
}
// Refers to the live log, so it changes as messages are logged or cleared; copy it to compare two
// moments.
const std::vector<LoggedMessage>& messageLog() {
    return desktop().log;
}
void clearMessageLog() {
    desktop().log.clear();
}

// Keeps log order and repeats, so sequences can be compared directly.
std::vector<UINT> messagesOf(HWND hwnd) {
    std::vector<UINT> out;
    for (const LoggedMessage& m : desktop().log) {
        if (m.hwnd == hwnd) out.push_back(m.msg);
    }
    return out;
}

// Returns null for a message not in the table; formatLog then prints its number, for example
// 0x0400.
const char* messageName(UINT msg) {
    struct Name {
        UINT msg;
        const char* name;
    };
    static const Name kNames[] = {
        {WM_NULL, "WM_NULL"},
        {WM_CREATE, "WM_CREATE"},
        {WM_DESTROY, "WM_DESTROY"},
        {WM_MOVE, "WM_MOVE"},
        {WM_SIZE, "WM_SIZE"},
        {WM_ACTIVATE, "WM_ACTIVATE"},
        {WM_SETFOCUS, "WM_SETFOCUS"},
        {WM_KILLFOCUS, "WM_KILLFOCUS"},
        {WM_ENABLE, "WM_ENABLE"},
        {WM_SETTEXT, "WM_SETTEXT"},
        {WM_GETTEXT, "WM_GETTEXT"},
        {WM_GETTEXTLENGTH, "WM_GETTEXTLENGTH"},
        {WM_PAINT, "WM_PAINT"},
        {WM_CLOSE, "WM_CLOSE"},
        {WM_QUIT, "WM_QUIT"},
        {WM_ERASEBKGND, "WM_ERASEBKGND"},
        {WM_SHOWWINDOW, "WM_SHOWWINDOW"},
        {WM_CANCELMODE, "WM_CANCELMODE"},
        {WM_SETCURSOR, "WM_SETCURSOR"},
        {WM_MOUSEACTIVATE, "WM_MOUSEACTIVATE"},
        {WM_GETMINMAXINFO, "WM_GETMINMAXINFO"},
        {WM_DRAWITEM, "WM_DRAWITEM"},
        {WM_MEASUREITEM, "WM_MEASUREITEM"},
        {WM_SETFONT, "WM_SETFONT"},
        {WM_GETFONT, "WM_GETFONT"},
        {WM_NOTIFY, "WM_NOTIFY"},
        {WM_NCCREATE, "WM_NCCREATE"},
        {WM_NCDESTROY, "WM_NCDESTROY"},
        {WM_NCCALCSIZE, "WM_NCCALCSIZE"},
        {WM_KEYDOWN, "WM_KEYDOWN"},
        {WM_KEYUP, "WM_KEYUP"},
        {WM_CHAR, "WM_CHAR"},
        {WM_SYSKEYDOWN, "WM_SYSKEYDOWN"},
        {WM_SYSKEYUP, "WM_SYSKEYUP"},
        {WM_SYSCHAR, "WM_SYSCHAR"},
        {WM_INITDIALOG, "WM_INITDIALOG"},
        {WM_COMMAND, "WM_COMMAND"},
        {WM_SYSCOMMAND, "WM_SYSCOMMAND"},
        {WM_TIMER, "WM_TIMER"},
        {WM_HSCROLL, "WM_HSCROLL"},
        {WM_VSCROLL, "WM_VSCROLL"},
        {WM_MOUSEMOVE, "WM_MOUSEMOVE"},
        {WM_LBUTTONDOWN, "WM_LBUTTONDOWN"},
        {WM_LBUTTONUP, "WM_LBUTTONUP"},
        {WM_LBUTTONDBLCLK, "WM_LBUTTONDBLCLK"},
        {WM_RBUTTONDOWN, "WM_RBUTTONDOWN"},
        {WM_RBUTTONUP, "WM_RBUTTONUP"},
        {WM_RBUTTONDBLCLK, "WM_RBUTTONDBLCLK"},
        {WM_MBUTTONDOWN, "WM_MBUTTONDOWN"},
        {WM_MBUTTONUP, "WM_MBUTTONUP"},
        {WM_MBUTTONDBLCLK, "WM_MBUTTONDBLCLK"},
        {WM_CAPTURECHANGED, "WM_CAPTURECHANGED"},
    };
    for (const Name& n : kNames) {
        if (n.msg == msg) return n.name;
    }
    return nullptr;
}

std::string formatLog() {
    std::string out;
    char line[160];
    for (const LoggedMessage& m : desktop().log) {
        const char* name = messageName(m.msg);
        char number[16];
        std::snprintf(number, sizeof number, "0x%04X", m.msg);
        // A dispatched WM_COMMAND for window 0x10001 with wParam 100 and lParam 0 prints as
        // "00010001 WM_COMMAND 64 0 (queued)"; other kinds of delivery get no mark.
        std::snprintf(line, sizeof line, "%08llX %s %llX %llX%s\n",
                      static_cast<unsigned long long>(handleValue(m.hwnd)), name ? name : number,
                      static_cast<unsigned long long>(m.wParam), static_cast<unsigned long long>(m.lParam),
                      m.delivery == Delivery::Dispatched ? " (queued)" : "");
        out += line;
    }
    return out;
}

const std::vector<UINT>& beeps() {
    return desktop().beeps;
}

} // namespace driver
} // namespace win32
