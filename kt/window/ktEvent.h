// ktEvent: one window event, built on the stack from a Win32 message (or empty, for the events the library makes
// itself) and handed to a ktWindow handler by the dispatcher. The handler answers true to let the system's default
// processing follow, false when it handled the message; it may set the result the window procedure then returns.
//
// Types: 0 command notifications 3/7/8/9 (no handler), 1 left up, 2 left down, 3 move, 4 double click, 5 command
// (WM_COMMAND and the private notify message), 6 paint, 7 erase, 8 destroy, 9 size, 10 key, 12 create, 13-17 scroll
// line down/up, page down/up, thumb position, 18 focus lost, 19 everything else.
#pragma once

#include "kt/geometry/ktPoint.h"
#include "platform/win32/Types.h"

#include <cstdint>

namespace qx {

class ktWindow;

// The private message by which a control notifies its native parent: wParam the sender's id (low 16 bits arrive),
// lParam the value.
inline constexpr win32::UINT kNotifyMessage = 0x8064;
// The notification type controls send: a click (value 0) or a double click (value 1); a windowless receiver sees it
// as a command (type 5).
inline constexpr int32_t kControlNotify = 0x13;

class ktEvent {
public:
    enum Type : int32_t {
        CommandNotice = 0,
        MouseUp = 1,
        MouseDown = 2,
        MouseMove = 3,
        DoubleClick = 4,
        Command = 5,
        Draw = 6,
        EraseBackground = 7,
        Destroy = 8,
        Resize = 9,
        KeyDown = 10,
        Unused = 11,
        Create = 12,
        ScrollLineDown = 13,
        ScrollLineUp = 14,
        ScrollPageDown = 15,
        ScrollPageUp = 16,
        ScrollThumb = 17,
        KillFocus = 18,
        Message = 19,
    };

    // An empty event for the window: message 0, type 0, the key flags read now.
    explicit ktEvent(ktWindow* window);
    // The event of a message for the window (see the type list above).
    ktEvent(ktWindow* window, win32::UINT msg, win32::WPARAM wParam, win32::LPARAM lParam);
    virtual ~ktEvent() = default;

    virtual void setResult(int32_t result) { result_ = result; }
    virtual int32_t result() const { return result_; }
    virtual int32_t type() const { return type_; }
    void setType(int32_t type) { type_ = type; }

    ktWindow* window = nullptr;
    ktPoint point;
    bool ctrl = false;
    bool shift = false;
    bool alt = false;
    int32_t key = 0;
    int32_t id = 0;
    int32_t value = 0;
    win32::UINT msg = 0;
    win32::WPARAM wParam = 0;
    win32::LPARAM lParam = 0;

private:
    void readKeyFlags();

    int32_t type_ = 0;
    int32_t result_ = 0;
};

// The window procedure of the library's window class.
win32::LRESULT ktWindowProc(win32::HWND hwnd, win32::UINT msg, win32::WPARAM wParam, win32::LPARAM lParam);
// Builds the event, calls the handler of its type and writes the event's result back; answers whether the system's
// default processing is to follow.
bool ktDispatchEvent(ktWindow* window, win32::UINT msg, win32::WPARAM wParam, win32::LPARAM lParam, int32_t* result);
// Follows findChildAt from the window with the same point (top-window client coordinates) as deep as it goes.
ktWindow* deepestChildAt(ktWindow* window, int32_t x, int32_t y);
// The window object a native window carries (its "KTPROP" property), or null.
ktWindow* windowOf(win32::HWND hwnd);

inline constexpr const char* kWindowProperty = "KTPROP";

} // namespace qx
