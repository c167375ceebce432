// The input driver: how tests and the test host play the user of the headless desktop.
//
// Input events update the key state and the cursor at once and queue the messages Windows would queue, routed when
// they are queued: mouse messages to the capture window, or else to the deepest visible window under the cursor
// (a disabled child passes the message to its parent; a disabled top-level window gets nothing), key messages to
// the focus window (or as WM_SYSKEY* messages to the active window when nothing has the focus). Mouse messages still
// queued when the capture changes are routed again from their points, as if routed when taken. Each event moves the
// message clock by DesktopConfig::inputStepMs, so two presses in a row are a double click for a CS_DBLCLKS class
// unless the test advances the clock between them.
//
//     win32::driver::click(320, 200);                 // screen coordinates
//     win32::driver::typeText("12.5\r");              // US keyboard layout; TranslateMessage makes the WM_CHARs
//     win32::driver::pumpMessages();                  // dispatches everything that waits, paints included
//
// Loops that poll instead of reading messages (GetAsyncKeyState, GetCursorPos) read a polling script: a list of
// frames (cursor and keys held). The script moves to the next frame when a query asks again for something it has
// already answered in the current frame; after the last frame every mouse button is up, so such loops always end.
//
// Modal entries and idle waits follow one ordered script:
//
//     win32::driver::whenIdle([] { win32::driver::click(500, 400); });      // a loop waits: give it input
//     win32::driver::expectModal(win32::driver::ModalKind::MessageBox,     // the next modal entry must be this
//                                [](const win32::driver::ModalEntry&) { return win32::IDOK; });
//
// When a message loop waits with nothing queued, the next step must be an idle step (it runs), or a timer fires;
// otherwise the wait could never end (on a display the wait takes the display's input instead). When a dialog, menu,
// message box, file dialog or colour chooser starts and the next step is a modal step of that kind, its answer
// decides it. Otherwise the entry runs live: its own loop takes the input that comes (the display's, or the idle
// steps'), as it does for a person at the screen. Tests turn on strict modal entries (setStrictModals), and then an
// entry the script does not answer calls the failure handler with its name instead. A wait nothing can end always
// does. The default handler throws ScriptFailure, so the test fails instead of hanging.
//
// resetDesktop() (Desktop.h) clears the script, the polling frames, the key state, the log and the beeps.
#pragma once

#include "platform/win32/Types.h"

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace win32::driver {

// Input events; coordinates are on the screen.
void mouseMove(int x, int y);
void mouseDown(int button = 0x01); // VK_LBUTTON, VK_RBUTTON or VK_MBUTTON, at the cursor
void mouseUp(int button = 0x01);
void click(int x, int y, int button = 0x01); // move, press, release
// The same at a point of a window's client area (converted to the screen when called).
void mouseMoveClient(HWND hwnd, int x, int y);
void clickClient(HWND hwnd, int x, int y, int button = 0x01);
void keyDown(int vk, bool extended = false); // extended: the keypad Enter and the other extended keys (lParam bit 24)
void keyUp(int vk, bool extended = false);
void keyPress(int vk, bool extended = false);
void typeText(std::string_view text); // printable ASCII, '\r' or '\n' as Enter, '\t', '\b'; Shift as the text needs
void advanceTime(DWORD ms);

// Dispatches every message that waits (TranslateMessage first), WM_PAINT and due timers included, until nothing is
// left; answers how many were dispatched. Never waits and never runs idle steps. A WM_QUIT found is left queued.
int pumpMessages();

// Polling script.
struct PollFrame {
    PollFrame() = default;
    PollFrame(int x, int y, bool leftDown, std::vector<int> held = {})
        : cursor{x, y}, left(leftDown), keys(std::move(held)) {}
    POINT cursor = {0, 0};
    bool left = false;
    bool right = false;
    bool middle = false;
    std::vector<int> keys; // other virtual keys held in this frame (VK_SHIFT, VK_ESCAPE, ...)
};
void pollScript(std::vector<PollFrame> frames);
int pollFramesLeft();

// Modal entries and idle steps.
enum class ModalKind { Dialog, Menu, MessageBox, FileDialog, ColorChooser };
const char* modalKindName(ModalKind kind);
struct ModalEntry {
    ModalKind kind;
    std::string name; // dialog template or caption, menu owner, message text, file dialog title
    HWND window;      // the dialog or owner window, when there is one
    void* data;       // the call's own record (OPENFILENAMEA, CHOOSECOLORA, ...), when there is one
};
using ModalAnswer = std::function<LONG_PTR(const ModalEntry&)>;
void expectModal(ModalKind kind, ModalAnswer answer);
void whenIdle(std::function<void()> step);
int scriptStepsLeft();

// Called by the layer when a modal entry starts: the script's answer when its next step is a modal step of this
// kind; else liveAnswer, the entry's own value for "run your loop on the input that comes", unless modal entries
// are strict, when the failure handler is called (and 0 answered if it returns).
LONG_PTR enterModal(ModalKind kind, std::string_view name, HWND window, void* data, LONG_PTR liveAnswer);

// Whether a modal entry the script does not answer is a failure. Off unless a test turns it on; process-wide (a
// desktop reset keeps it), so a test program turns it on once.
void setStrictModals(bool strict);
bool strictModals();

// Failures of the script. The handler must not return normally if the caller is to stop; if it does return, the
// desktop posts WM_QUIT so that loops end.
class ScriptFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
using FailureHandler = std::function<void(const std::string& what)>;
void setFailureHandler(FailureHandler handler); // null: the default, which throws ScriptFailure
void fail(const std::string& what);

// Message log: every message that reaches a window procedure through SendMessageA, DispatchMessageA or the
// desktop's own sends, in order, while logging is on.
enum class Delivery { Sent, Dispatched };
struct LoggedMessage {
    HWND hwnd;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    Delivery delivery;
};
void setLogging(bool on);
const std::vector<LoggedMessage>& messageLog();
void clearMessageLog();
std::vector<UINT> messagesOf(HWND hwnd); // the logged message numbers of one window
const char* messageName(UINT msg);       // "WM_CREATE", or null for a number this layer has no name for
std::string formatLog();                 // one line per entry: "<hwnd hex> <name or number> <wParam> <lParam>"

// MessageBeep calls, in order.
const std::vector<UINT>& beeps();

} // namespace win32::driver
