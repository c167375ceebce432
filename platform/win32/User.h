// The Win32 user-interface calls of the window layer: classes and atoms, windows, properties, messages and loops,
// focus, capture, timers, key state and the cursor. Each behaves as the Win32 call of the same name does for one
// thread, within the headless desktop of Desktop.h. Where the desktop cannot do what Windows does (block, show a
// real menu), the input driver of InputDriver.h answers instead; the differences are noted beside the calls.
#pragma once

#include "platform/win32/Constants.h"
#include "platform/win32/Types.h"

namespace win32 {

// Errors.
DWORD GetLastError();
void SetLastError(DWORD code);

// Global atoms: case-insensitive names with reference counts. Numbers below 0xC000 are integer atoms.
ATOM GlobalAddAtomA(LPCSTR name);
ATOM GlobalFindAtomA(LPCSTR name);
ATOM GlobalDeleteAtom(ATOM atom); // 0 on success, as on Windows
UINT GlobalGetAtomNameA(ATOM atom, LPSTR buffer, int size);

// Window classes, by case-insensitive name (or class atom) and instance; CS_GLOBALCLASS classes serve every instance.
ATOM RegisterClassA(const WNDCLASSA* wc);
BOOL UnregisterClassA(LPCSTR className, HINSTANCE instance);
BOOL GetClassInfoA(HINSTANCE instance, LPCSTR className, WNDCLASSA* out);
int GetClassNameA(HWND hwnd, LPSTR buffer, int size);

// Windows.
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
BOOL IsChild(HWND parent, HWND hwnd);
HWND GetParent(HWND hwnd); // the parent of a child window, the owner of a pop-up
HWND GetAncestor(HWND hwnd, UINT flags);
HWND GetWindow(HWND hwnd, UINT command);
HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND hwnd);

// Window longs are pointer-wide in this layer (LONG_PTR), so that subclassing through GWL_WNDPROC and a pointer in
// GWL_USERDATA keep their whole value on a 64-bit machine; GetWindowLongPtrA is the same call.
LONG_PTR GetWindowLongA(HWND hwnd, int index);
LONG_PTR SetWindowLongA(HWND hwnd, int index, LONG_PTR value);
LONG_PTR GetWindowLongPtrA(HWND hwnd, int index);

BOOL SetPropA(HWND hwnd, LPCSTR name, HANDLE value);
HANDLE GetPropA(HWND hwnd, LPCSTR name);

BOOL SetWindowTextA(HWND hwnd, LPCSTR text);
int GetWindowTextA(HWND hwnd, LPSTR buffer, int size);
int GetWindowTextLengthA(HWND hwnd);

BOOL ShowWindow(HWND hwnd, int command);   // answers whether the window was visible before
BOOL IsWindowVisible(HWND hwnd);           // the window and every ancestor have WS_VISIBLE
BOOL EnableWindow(HWND hwnd, BOOL enable); // answers whether the window was disabled before
BOOL IsWindowEnabled(HWND hwnd);

// Geometry. Window rectangles of children are kept in their parent's client coordinates, of top-level windows on the
// screen; the client area sits inside the frame that the style gives (see DesktopConfig).
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int width, int height, UINT flags);
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
BOOL GetWindowRect(HWND hwnd, RECT* out);
BOOL GetClientRect(HWND hwnd, RECT* out);
BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle);
int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count);
BOOL ClientToScreen(HWND hwnd, POINT* point);
BOOL ScreenToClient(HWND hwnd, POINT* point);
HWND ChildWindowFromPointEx(HWND parent, POINT point, UINT flags);
HWND WindowFromPoint(POINT point);
int GetSystemMetrics(int index);
BOOL SystemParametersInfoA(UINT action, UINT param, LPVOID out, UINT winIni);

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam);
BOOL EnumThreadWindows(DWORD threadId, WNDENUMPROC proc, LPARAM lParam);
DWORD GetCurrentThreadId();

// Painting state. The update region is kept as its bounding rectangle, which is what BeginPaint reports.
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
BOOL ValidateRect(HWND hwnd, const RECT* rect);
BOOL GetUpdateRect(HWND hwnd, RECT* out, BOOL erase);
BOOL UpdateWindow(HWND hwnd);

// Window procedures.
LRESULT DefWindowProcA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Messages. Sent messages call the procedure at once; posted ones wait in the thread's queue. A loop takes, in this
// order: posted messages, input from the driver, WM_QUIT, WM_PAINT for a visible window with an update region (only
// when nothing else waits), WM_TIMER of a timer that is due on the message clock.
LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL PostMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
BOOL PeekMessageA(MSG* out, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags);
BOOL GetMessageA(MSG* out, HWND hwnd, UINT filterMin, UINT filterMax); // 0 for WM_QUIT, -1 for a bad window
// Returns at once when a message waits. With an empty queue the desktop cannot block: it runs the input driver's
// next idle step, or fires the next timer; when neither exists the wait can never end and the driver's failure
// handler is called with the name of the waiting window (a test fails instead of hanging).
BOOL WaitMessage();
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessageA(const MSG* msg);

// Timers of the message clock (virtual milliseconds, see GetTickCount).
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc);
BOOL KillTimer(HWND hwnd, UINT_PTR id);
DWORD GetTickCount(); // the desktop's virtual clock: it moves only by the input driver and by idle waits

// Focus, activation and capture.
HWND SetFocus(HWND hwnd);
HWND GetFocus();
HWND GetForegroundWindow();
BOOL SetForegroundWindow(HWND hwnd);
HWND GetActiveWindow();
HWND SetActiveWindow(HWND hwnd);
HWND SetCapture(HWND hwnd);
BOOL ReleaseCapture();
HWND GetCapture();

// Key state and cursor, owned by the input driver.
SHORT GetAsyncKeyState(int vk);
SHORT GetKeyState(int vk);
BOOL GetCursorPos(POINT* out);
HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name);
HICON LoadIconA(HINSTANCE instance, LPCSTR name);
HCURSOR SetCursor(HCURSOR cursor);

// Sound and the plain message box: the beep is recorded (InputDriver.h); the message box is a real dialog (the
// caption "Error" when none is given, the buttons its type asks for) answered by the input driver's script, as a
// modal entry of kind MessageBox named by its text: the answer ends the box with that value, and
// kRunMessageBoxLoop lets it run on the input the step queued (Enter presses the first button; Escape and the close
// box answer Cancel, or OK when OK is the only button).
inline constexpr LONG_PTR kRunMessageBoxLoop = -1;
BOOL MessageBeep(UINT type);
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

} // namespace win32
