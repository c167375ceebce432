/*
 * Turns native window messages into ktEvents and hands them to the ktWindow whose pointer is kept
 * as a property of the native window. ktWindowProc stores that pointer at WM_CREATE and looks it
 * up for later messages; ktDispatchEvent builds the event, chooses the handler by event type and
 * brings back its result. A true answer sends the message on to DefWindowProcA, while false makes
 * the event's result the reply. Before the property is set and after it is cleared, messages get
 * default processing alone.
 */
#include "kt/window/ktEvent.h"

#include "kt/window/ktWindow.h"
#include "platform/win32/Constants.h"
#include "platform/win32/User.h"

#include <cctype>

namespace qx {

using namespace win32;

namespace {

// Bit 0x08000000 of a command's lParam marks a value carried whole instead of a sender's handle; the top five bits
// are cleared from either.
constexpr LPARAM kCommandValueFlag = 0x08000000;
constexpr LPARAM kCommandValueMask = 0x07FFFFFF;

// The comparison includes the terminator, so a longer class name that merely begins with "button"
// does not match.
bool isButtonWindow(HWND hwnd) {
    char name[16] = {};
    if (!hwnd || GetClassNameA(hwnd, name, sizeof name) == 0) return false;
    const char* expected = "button";
    for (int i = 0;; ++i) {
        if (std::tolower(static_cast<unsigned char>(name[i])) != expected[i]) return false;
        if (!expected[i]) return true;
    }
}

int32_t scrollType(WORD code) {
    switch (code) {
    case SB_LINEDOWN:
        return ktEvent::ScrollLineDown;
    case SB_LINEUP:
        return ktEvent::ScrollLineUp;
    case SB_PAGEDOWN:
        return ktEvent::ScrollPageDown;
    case SB_PAGEUP:
        return ktEvent::ScrollPageUp;
    case SB_THUMBPOSITION:
        return ktEvent::ScrollThumb;
    // Other codes, such as SB_THUMBTRACK while the thumb is dragged, become plain messages and
    // reach onMessage instead of onCommand.
    default:
        return ktEvent::Message;
    }
}

} // namespace

ktWindow* windowOf(HWND hwnd) {
    return hwnd ? static_cast<ktWindow*>(GetPropA(hwnd, kWindowProperty)) : nullptr;
}

void ktEvent::readKeyFlags() {
    // Read when the event is built, not when its message was queued.
    ctrl = (GetAsyncKeyState(VK_CONTROL) & 0x8000) != 0;
    // The high bit means the key is down now; the mask drops the other bits of the state.
    shift = (GetAsyncKeyState(VK_SHIFT) & 0x8000) != 0;
    alt = (GetAsyncKeyState(VK_MENU) & 0x8000) != 0;
}

ktEvent::ktEvent(ktWindow* w) : window(w) {
    readKeyFlags();
    if (w) id = w->id();
}

ktEvent::ktEvent(ktWindow* w, UINT m, WPARAM wp, LPARAM lp) : window(w), msg(m), wParam(wp), lParam(lp) {
    // Taken from lParam for every message, so it is a position only where lParam holds one. The
    // signed macros keep negative coordinates, which a captured mouse produces left of or above
    // the window.
    point.set(GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
    readKeyFlags();
    if (w) id = w->id();
    switch (m) {
    case WM_LBUTTONUP:
        type_ = MouseUp;
        break;
    case WM_LBUTTONDOWN:
        type_ = MouseDown;
        break;
    case WM_MOUSEMOVE:
        type_ = MouseMove;
        break;
    case WM_LBUTTONDBLCLK:
        type_ = DoubleClick;
        break;
    case WM_PAINT:
        type_ = Draw;
        break;
    case WM_ERASEBKGND:
        type_ = EraseBackground;
        break;
    case WM_DESTROY:
        type_ = Destroy;
        break;
    case WM_SIZE:
        type_ = Resize;
        break;
    case WM_KEYDOWN:
    // A key pressed with Alt held arrives as WM_SYSKEYDOWN, which stays a plain message; its
    // release is what gets reported as KeyDown.
    case WM_SYSKEYUP:
        type_ = KeyDown;
        key = static_cast<int32_t>(wp);
        break;
    case WM_CREATE:
        type_ = Create;
        break;
    case WM_KILLFOCUS:
        type_ = KillFocus;
        break;
    case kNotifyMessage:
        type_ = Command;
        id = LOWORD(wp);
        value = static_cast<int32_t>(lp);
        break;
    case WM_HSCROLL:
    case WM_VSCROLL: {
        ktWindow* bar = windowOf(reinterpret_cast<HWND>(lp));
        // A window's own scroll bar sends a null handle, which leaves id 0.
        id = bar ? bar->id() : 0;
        type_ = scrollType(LOWORD(wp));
        if (type_ == ScrollThumb) value = HIWORD(wp);
        break;
    }
    case WM_COMMAND: {
        type_ = Command;
        id = LOWORD(wp);
        // Tested before lParam is used as a handle: 0x08000005 carries the value 5 and names no
        // sender.
        if (lp & kCommandValueFlag) {
            value = static_cast<int32_t>(lp & kCommandValueMask);
            break;
        }
        WORD code = HIWORD(wp);
        HWND sender = reinterpret_cast<HWND>(lp);
        if (code == 0) {
            // Takes the keyboard focus away from a clicked native button. Building the event
            // therefore has a side effect, so build it once per message.
            if (w && isButtonWindow(sender)) SetFocus(w->topWindow()->handle());
            value = static_cast<int32_t>(lp & kCommandValueMask);
        } else if (code == 1) {
            ktWindow* control = windowOf(sender);
            value = control ? control->commandValue() : 0;
        } else if (code == 3 || code == 7 || code == 8 || code == 9) {
            // ktDispatchEvent has no handler for notices, so these codes go straight to default
            // processing. Codes not listed here remain Command.
            type_ = CommandNotice;
        }
        break;
    }
    default:
        type_ = Message;
        break;
    }
}

bool ktDispatchEvent(ktWindow* window, UINT msg, WPARAM wParam, LPARAM lParam, int32_t* result) {
    ktEvent e(window, msg, wParam, lParam);
    // Starts from the caller's value, so a handler that sets no result returns what was passed in,
    // which is 1 from ktWindowProc.
    e.setResult(*result);
    bool defaultProcessing = true;
    if (window) {
        switch (e.type()) {
        case ktEvent::MouseUp:
            defaultProcessing = window->onMouseUp(e);
            break;
        case ktEvent::MouseDown:
            defaultProcessing = window->onMouseDown(e);
            break;
        case ktEvent::MouseMove:
            defaultProcessing = window->onMouseMove(e);
            break;
        case ktEvent::DoubleClick:
            defaultProcessing = window->onDoubleClick(e);
            break;
        case ktEvent::Command:
        case ktEvent::ScrollLineDown:
        case ktEvent::ScrollLineUp:
        case ktEvent::ScrollPageDown:
        case ktEvent::ScrollPageUp:
        case ktEvent::ScrollThumb:
            defaultProcessing = window->onCommand(e);
            break;
        case ktEvent::Draw:
            window->onDraw(e);
            // The handler's answer is ignored because DefWindowProcA validates the update region;
            // a region left invalid would bring WM_PAINT again and again.
            defaultProcessing = true;
            break;
        case ktEvent::EraseBackground:
            defaultProcessing = window->onEraseBackground(e);
            break;
        case ktEvent::Destroy:
            defaultProcessing = window->onDestroy(e);
            break;
        case ktEvent::Resize:
            defaultProcessing = window->onResize(e);
            break;
        case ktEvent::KeyDown:
            defaultProcessing = window->onKeyDown(e);
            break;
        case ktEvent::Create:
            defaultProcessing = window->onCreate(e);
            break;
        case ktEvent::KillFocus:
            window->onKillFocus(e);
            defaultProcessing = true;
            break;
        case ktEvent::Message:
            // Alt+Space asks for the window menu from the keyboard; the library's windows have none to show.
            if (msg == WM_SYSCOMMAND && wParam == SC_KEYMENU && lParam == 0x20) {
                defaultProcessing = false;
            } else {
                defaultProcessing = window->onMessage(e);
            }
            break;
        default: // command notices and the unused type: no handler
            break;
        }
    }
    *result = e.result();
    return defaultProcessing;
}

LRESULT ktWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    int32_t result = 1;
    if (msg == WM_LBUTTONUP) {
        if (ktWindow* w = windowOf(hwnd)) {
            // Every release is followed by a press at the same place in the top window, delivered after the release.
            ktWindow* top = w->topWindow();
            // Goes through screen coordinates because the release is relative to this window: (5,
            // 6) in a child placed at (30, 40) of the top window's client area becomes (35, 46).
            POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            ClientToScreen(hwnd, &p);
            ScreenToClient(top->handle(), &p);
            PostMessageA(top->handle(), WM_LBUTTONDOWN, wParam, MAKELPARAM(p.x, p.y));
        }
    } else if (msg == WM_CREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
        // Must come before the lookup below, so that this same WM_CREATE already reaches onCreate.
        // The creation parameter has to be a ktWindow pointer, since windowOf casts it back
        // unchecked.
        if (create && create->lpCreateParams) SetPropA(hwnd, kWindowProperty, create->lpCreateParams);
    } else if (msg == WM_DESTROY || msg == WM_NCDESTROY) {
        // Once cleared, messages sent during the rest of the teardown no longer reach the
        // ktWindow. The call returns here, so WM_DESTROY is not dispatched as an event from this
        // procedure.
        if (windowOf(hwnd)) SetPropA(hwnd, kWindowProperty, nullptr);
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    ktWindow* window = windowOf(hwnd);
    bool defaultProcessing = true;
    if (window) defaultProcessing = ktDispatchEvent(window, msg, wParam, lParam, &result);
    if (defaultProcessing) return DefWindowProcA(hwnd, msg, wParam, lParam);
    return result;
}

ktWindow* deepestChildAt(ktWindow* window, int32_t x, int32_t y) {
    ktWindow* current = window;
    while (current) {
        ktWindow* next = current->findChildAt(x, y);
        // A window may answer with itself, which would loop forever without the second test. The
        // same x and y go to every level, so they are not converted on the way down.
        if (!next || next == current) break;
        current = next;
    }
    return current;
}

} // namespace qx
