// The desktop's internal state, shared by the layer's own sources and its display presenter (platform/x11), never
// included from anywhere else.
// Everything lives in one Desktop record reached through desktop(); resetDesktop() replaces it.
#pragma once

#include "platform/win32/Desktop.h"
#include "platform/win32/Fonts.h"
#include "platform/win32/InputDriver.h"
#include "platform/win32/User.h"

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace win32::detail {

struct GdiState;
struct MenuTracking;

// Handle numbers. All stay below 0x08000000: the window library takes `lParam & 0x07FFFFFF` of a command's sender
// as the command value, so a handle must pass through that mask unchanged.
inline constexpr uintptr_t kDesktopHandle = 0x00010010;
inline constexpr uintptr_t kFirstWindowHandle = 0x00010100;
inline constexpr uintptr_t kHandleStep = 4;
inline constexpr uintptr_t kStockCursorBase = 0x00030000;
inline constexpr uintptr_t kModuleCursorBase = 0x00038000;
inline constexpr ATOM kFirstStringAtom = 0xC000;
inline constexpr UINT_PTR kFirstThreadTimerId = 0x7F00;
inline constexpr DWORD kThreadId = 1;
inline constexpr DWORD kProcessId = 1;
// The shortest timer period Windows allows (USER_TIMER_MINIMUM).
inline constexpr UINT kMinimumTimerPeriod = 10;
// An idle loop whose only events are timers may run this long on the message clock without scripted input before
// the driver calls it stuck (a pop-up blinking every 500 ms with nobody to answer it would otherwise run forever).
inline constexpr uint64_t kIdleTimerBudgetMs = 10ull * 60 * 1000;
// A polling loop may ask this many questions after its script ran out before the driver calls it stuck (a loop
// waiting for a press that the script never gives would otherwise spin forever).
inline constexpr int kPollLimitAfterScript = 1000000;
// A window may take this many WM_PAINT messages in a row without validating before the desktop calls it stuck (a
// procedure that never calls BeginPaint or ValidateRect would otherwise keep every loop busy for ever).
inline constexpr int kPaintRepeatLimit = 1000;

struct WindowClass {
    std::string name;
    ATOM atom = 0;
    WNDCLASSA wc{};
    std::string menuName;
    int windowCount = 0;
};

struct Window {
    HWND handle = nullptr;
    std::shared_ptr<WindowClass> cls;
    WNDPROC proc = nullptr;
    HWND parent = nullptr;      // child windows only
    HWND owner = nullptr;       // top-level windows only
    std::vector<HWND> children; // z-order, topmost first
    DWORD style = 0;
    DWORD exStyle = 0;
    std::string text;
    LONG_PTR id = 0;
    LONG_PTR userData = 0;
    HINSTANCE instance = nullptr;
    std::vector<std::pair<std::string, HANDLE>> props; // names lower-cased
    std::map<int, LONG_PTR> extra;                     // cbWndExtra slots by byte offset
    RECT rect{};   // window rectangle: parent's client coordinates for a child, the screen for a top-level window
    RECT insets{}; // client area inside rect: left, top, right and bottom frame widths
    bool hasUpdate = false;
    bool eraseUpdate = false;
    RECT update{}; // bounding rectangle of the update region, client coordinates
    bool destroying = false;
    bool created = false; // the creation messages are done
};

struct Timer {
    HWND hwnd;
    UINT_PTR id;
    UINT elapse;
    TIMERPROC proc;
    uint64_t due;
    uint64_t order;
};

using KeyTable = std::array<uint8_t, 256>; // bit 0x80 down, bit 0x01 toggled

struct QueuedInput {
    MSG msg;
    KeyTable keys; // the key state after this event, what GetKeyState answers once it is taken from the queue
};

struct ScriptStep {
    bool modal = false;
    driver::ModalKind kind = driver::ModalKind::Dialog;
    driver::ModalAnswer answer;
    std::function<void()> idle;
};

struct Click {
    HWND hwnd = nullptr;
    int button = 0;
    uint64_t time = 0;
    POINT pt{};
    bool valid = false;
};

struct Desktop {
    DesktopConfig config;
    DWORD lastError = 0;

    // Atoms and classes.
    struct Atom {
        std::string name;
        int refs = 0;
    };
    std::map<ATOM, Atom> atoms;
    ATOM nextAtom = kFirstStringAtom;
    std::vector<std::shared_ptr<WindowClass>> classes;
    ATOM nextClassAtom = kFirstStringAtom;

    // Windows.
    std::map<uintptr_t, std::unique_ptr<Window>> windows;
    uintptr_t nextWindow = kFirstWindowHandle;
    std::vector<HWND> topLevel; // z-order, topmost first
    // Top-level windows whose pixels their program hands to another program's window: never presented.
    std::set<HWND> shownElsewhere;

    // Queue.
    std::deque<MSG> posted;
    std::deque<QueuedInput> input;
    bool quitPosted = false;
    int quitCode = 0;
    MSG lastMessage{};
    HWND repeatedPaint = nullptr;
    int paintRepeats = 0;

    // Timers and the message clock.
    std::vector<Timer> timers;
    uint64_t timerOrder = 0;
    UINT_PTR nextThreadTimerId = kFirstThreadTimerId;
    uint64_t clock = 0;
    uint64_t idleTimerSpent = 0;

    // Focus, activation and capture.
    HWND focus = nullptr;
    HWND foreground = nullptr;
    HWND capture = nullptr;
    HCURSOR cursorShape = nullptr;
    // The popup menu being tracked (Menus.cpp), whose windows' procedure finds it here; null outside a menu loop.
    MenuTracking* menuTracking = nullptr;

    // Input state.
    KeyTable asyncKeys{};
    KeyTable asyncPressedSinceQuery{};
    KeyTable syncKeys{};
    POINT cursor{};
    Click lastClick;
    std::vector<driver::PollFrame> pollFrames;
    size_t pollIndex = 0;
    bool pollActive = false;
    std::vector<int> pollAsked; // queries answered in the current frame; -1 is the cursor
    int pollsAfterScript = 0;
    bool pollRanOut = false;

    // Script, log and failure.
    std::deque<ScriptStep> script;
    driver::FailureHandler failureHandler;
    bool logging = false;
    std::vector<driver::LoggedMessage> log;
    std::vector<UINT> beeps;

    // Installed fonts: a fixed list a test set, else fontconfig's.
    bool fixedFonts = false;
    std::vector<InstalledFont> fonts;

    // Devices, objects and surfaces (GdiState.h), made on first use.
    std::shared_ptr<GdiState> gdi;

    // The system controls' records of each of their windows, freed with the window or with the desktop.
    std::map<uintptr_t, std::shared_ptr<void>> controlState;
    std::string clipboard; // the in-process clipboard's text
};

Desktop& desktop();
Window* findWindow(HWND hwnd);               // null for an unknown handle (no error set)
Window* checkWindow(HWND hwnd);              // null and ERROR_INVALID_WINDOW_HANDLE for an unknown handle
bool isDescendant(HWND ancestor, HWND hwnd); // hwnd is ancestor or below it
HWND rootOf(HWND hwnd);
POINT clientOrigin(const Window& w); // client area's top-left on the screen
RECT frameInsets(DWORD style, DWORD exStyle, bool menu);
bool isVisibleChain(const Window& w);
void setUpdate(Window& w, const RECT& rect, bool erase);
DWORD tick();
void logDelivery(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, driver::Delivery how);
LRESULT callProc(Window& w, UINT msg, WPARAM wParam, LPARAM lParam); // sends and logs
// Moves the activation away from a top-level window that is going: to its owner when that is still shown, else to
// the first enabled, shown top-level window. A destroyed window's record is gone by then, so its owner is passed.
void activateNextTopLevel(HWND leaving, HWND leavingOwner = nullptr);
// Runs one idle step of the script or fires the next timer; false when neither can happen (the failure handler has
// been called).
bool idleOnce(const char* waiter);
void noteDriverActivity();
// The window menu of a top-level window (Alt+Space), shown below its caption: the command chosen, 0 for none.
UINT_PTR trackWindowMenu(HWND window);
// The drawing half drops a freed window's framebuffer and forgets its devices.
void onWindowFreed(HWND hwnd);
// The mouse input window and point at a point of the screen, as routing takes it now (the capture first).
HWND mouseTargetAt(POINT at, POINT& local);
// Routes the mouse messages still queued again, as the capture now says (called when the capture changes).
void rerouteQueuedMouse();
// Registers the system control classes with a new desktop (SystemClasses.cpp), each through its own source.
void registerSystemClasses();
void registerEditClass();
// Case-insensitive equality of ASCII names.
bool sameName(const std::string& a, const char* b);
std::string lowerName(const char* s);

} // namespace win32::detail
