/*
 * Runs window tests against a real X server: Xvfb is started on first use, the presenter connects
 * to it, and a second connection injects input with XTest and reads back the root window. The
 * server is shared by the cases, while the presenter and the second connection are set up and torn
 * down for each one. The lower half holds small window classes whose procedures keep their state
 * in maps keyed by window handle. A button click comes out of GetMessageA, goes to the button's
 * procedure and on to the dialog as WM_COMMAND, and there sets the flag that ends the modal loop.
 */
#include "XDisplayFixture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace x11test {

namespace {

// A loop that waits this long on the display with nothing happening has missed its input: the case fails instead of
// hanging.
constexpr int kIdleLimitMs = 5000;
// Xvfb prints its display number once it listens; a server that has not within this time is not coming.
constexpr int kStartLimitMs = 15000;

} // namespace

XvfbServer::XvfbServer(const std::string& logName) {
    int fds[2];
    if (pipe(fds) != 0) {
        problem = "no pipe for Xvfb";
        return;
    }
    // Xvfb picks a free display and writes its number and a newline to this descriptor. pipe()
    // sets no close-on-exec flag, so the child inherits the write end under the same number.
    std::string fd = std::to_string(fds[1]);
    const char* argv[] = {"Xvfb",        "-displayfd", fd.c_str(), "-screen",  "0",
                          "1024x768x24", "-nolisten",  "tcp",      "-noreset", nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, logName.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int rc = posix_spawnp(&pid, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its own write end before reading. Otherwise a server that dies early
    // would give no end of file, and the loop below would sit out the whole time limit.
    close(fds[1]);
    // posix_spawnp returns the error number instead of setting errno. The pid is zeroed because
    // its value is unspecified after a failure, and stop() acts on any positive one.
    if (rc != 0) {
        pid = 0;
        close(fds[0]);
        problem = std::string("Xvfb cannot be started: ") + std::strerror(rc) + " (scripts/setup installs xvfb)";
        return;
    }
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    // Collects one byte at a time up to the newline, so "99\n" becomes ":99". A poll result of 0
    // is the timeout, and a read of 0 bytes means the server closed its end; the limit applies to
    // each wait, not to the sum.
    for (;;) {
        int r = ::poll(&p, 1, kStartLimitMs);
        if (r < 0 && errno == EINTR) continue;
        char c;
        if (r <= 0 || read(fds[0], &c, 1) != 1) break;
        if (c == '\n') break;
        number.push_back(c);
    }
    close(fds[0]);
    if (number.empty()) {
        problem = "Xvfb did not start (see " + logName + ")";
        // The process may still be running without having answered, so it is ended and reaped
        // here.
        stop();
        return;
    }
    display = ":" + number;
}

XvfbServer::~XvfbServer() {
    stop();
}

void XvfbServer::stop() {
    // Makes a second call harmless, as when the destructor follows an explicit stop. It also keeps
    // kill() from getting 0, which would signal the test's own process group.
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    int status;
    waitpid(pid, &status, 0);
    pid = 0;
}

namespace {

// Constructed by the first caller and destroyed at exit, which stops Xvfb. A failed start is kept
// as well: it is not tried again, and later cases skip with the same reason.
XvfbServer& server() {
    static XvfbServer x("x11-xvfb.log");
    return x;
}

Display* dpy(void* p) {
    return static_cast<Display*>(p);
}

} // namespace

const std::string& xvfbDisplay() {
    return server().display;
}
const std::string& xvfbProblem() {
    return server().problem;
}

void DisplayTest::SetUp() {
    // GTEST_SKIP returns from SetUp, but googletest still calls TearDown, as it does after a
    // failed ASSERT here. That is why TearDown tests person_ before closing it.
    if (xvfbDisplay().empty()) GTEST_SKIP() << xvfbProblem();
    resetDesktop();
    registerControls();
    PresenterOptions options;
    options.display = xvfbDisplay();
    options.idleLimitMs = kIdleLimitMs;
    options.report = [](const std::string& message) { ADD_FAILURE() << "presenter stopped: " << message; };
    std::string error;
    ASSERT_TRUE(startPresenter(options, &error)) << error;
    person_ = XOpenDisplay(xvfbDisplay().c_str());
    ASSERT_NE(person_, nullptr);
    int event, error2, major, minor;
    ASSERT_TRUE(XTestQueryExtension(dpy(person_), &event, &error2, &major, &minor));
    // The server outlives the case, so the pointer would otherwise start where the previous case
    // left it.
    moveTo(1000, 750); // away from every window
}

void DisplayTest::TearDown() {
    if (person_) {
        XCloseDisplay(dpy(person_));
        person_ = nullptr;
    }
    stopPresenter();
    resetDesktop();
}

// CurrentTime is 0 and stands in the delay argument, so the event is made at once. XSync waits
// until the server has handled the request; window procedures see the input only once a message
// loop runs.
void DisplayTest::moveTo(int x, int y) {
    XTestFakeMotionEvent(dpy(person_), 0, x, y, CurrentTime);
    XSync(dpy(person_), False);
}

// The server waits out delayMs before it makes the event and handles this connection's next
// request, so with a delay XSync returns only after it.
void DisplayTest::button(int number, bool down, unsigned long delayMs) {
    XTestFakeButtonEvent(dpy(person_), static_cast<unsigned>(number), down ? True : False, delayMs);
    XSync(dpy(person_), False);
}

void DisplayTest::clickAt(int x, int y) {
    moveTo(x, y);
    button(1, true);
    button(1, false);
}

// Presses the physical key that carries the keysym, without any modifier: for a capital letter the
// test has to hold Shift itself. The ASSERT leaves only this function, so the caller carries on
// after the failure.
void DisplayTest::key(unsigned long keysym, bool down) {
    KeyCode code = XKeysymToKeycode(dpy(person_), keysym);
    ASSERT_NE(code, 0) << "no key for keysym " << keysym;
    XTestFakeKeyEvent(dpy(person_), code, down ? True : False, CurrentTime);
    XSync(dpy(person_), False);
}

void DisplayTest::tapKey(unsigned long keysym) {
    key(keysym, true);
    key(keysym, false);
}

Image DisplayTest::screenshot(int x, int y, int width, int height) {
    Image out;
    Display* d = dpy(person_);
    // The rectangle must lie inside the root window; XGetImage answers one that reaches outside
    // with a BadMatch error.
    XImage* image = XGetImage(d, DefaultRootWindow(d), x, y, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (!image) return out;
    out.width = width;
    out.height = height;
    out.pixels.resize(static_cast<size_t>(width) * height);
    // XGetPixel deals with the image's row padding and byte order, and the mask clears everything
    // above the 24 colour bits. Rows are packed without gaps: at width 100, the pixel (5, 2) lands
    // at index 205.
    for (int yy = 0; yy < height; ++yy) {
        for (int xx = 0; xx < width; ++xx)
            out.pixels[static_cast<size_t>(yy) * width + xx] =
                static_cast<uint32_t>(XGetPixel(image, xx, yy)) & 0xFFFFFF;
    }
    XDestroyImage(image);
    return out;
}

void DisplayTest::expectShownAsSnapshot(HWND hwnd, const std::string& name) {
    // Brings the display up to date before the two images are taken. The window must be wholly on
    // the screen and uncovered, since the crop comes from the root and shows whatever lies on top.
    presentWindows();
    RECT r;
    ASSERT_TRUE(GetWindowRect(hwnd, &r));
    Image shown = screenshot(r.left, r.top, r.right - r.left, r.bottom - r.top);
    Image own = snapshot(hwnd);
    Display* d = dpy(person_);
    Image screen = screenshot(0, 0, DisplayWidth(d, 0), DisplayHeight(d, 0));
    // Both files are written before the comparison, so a failing case leaves its images behind.
    EXPECT_TRUE(writePng(name + "-screen.png", screen));
    EXPECT_TRUE(writePng(name + "-window.png", own));
    ImageDifference diff = compareImages(shown, own);
    EXPECT_TRUE(diff.sameSize);
    EXPECT_EQ(diff.differingPixels, 0) << name << ": the display differs from the window's framebuffer";
}

void DisplayTest::runUntil(const std::function<bool()>& done) {
    MSG m;
    // The condition is tested only between messages, so a change that comes without one is noticed
    // after the next. GetMessageA gives 0 for WM_QUIT and -1 for an error; the loop then ends with
    // done() still false, and a caller that cares must check.
    while (!done()) {
        if (GetMessageA(&m, nullptr, 0, 0) <= 0) break;
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
}

// ---- Controls -------------------------------------------------------------------------------------------------------

namespace {

HINSTANCE instance() {
    return handleFromValue<HINSTANCE>(0x400000);
}

struct DialogState {
    bool done = false;
    int result = 0;
};
// Looking up an unknown handle with [] adds a default entry, which reads as a dialog not yet
// ended.
std::map<HWND, DialogState>& dialogs() {
    static std::map<HWND, DialogState> d;
    return d;
}
std::map<HWND, bool>& checks() {
    static std::map<HWND, bool> c;
    return c;
}

// The first ending wins: a WM_CLOSE that follows a button's command does not replace the button's
// id.
void end(HWND dialog, int result) {
    DialogState& s = dialogs()[dialog];
    if (s.done) return;
    s.done = true;
    s.result = result;
}

// BeginPaint validates the update region, and without it WM_PAINT would keep coming back. The
// rectangle handed on is the client area, so its origin is (0, 0).
void paintFace(HWND hwnd, const std::function<void(HDC, RECT)>& more) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT r;
    GetClientRect(hwnd, &r);
    more(dc, r);
    EndPaint(hwnd, &ps);
}

LRESULT dialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_PAINT:
        paintFace(hwnd, [](HDC dc, RECT r) { FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE)); });
        return 0;
    case WM_COMMAND:
        // Notification code 0 is a click. Ids below 100 end the dialog with that id, so 1 ends it
        // with result 1, while a button with id 100 or more leaves it open.
        if (HIWORD(wParam) == 0 && LOWORD(wParam) < 100) end(hwnd, LOWORD(wParam));
        return 0;
    case WM_KEYDOWN:
        if (wParam == static_cast<WPARAM>(VK_ESCAPE)) end(hwnd, IDCANCEL);
        return 0;
    // Not passed on to DefWindowProcA, which would destroy the window while runModal is still
    // using it.
    case WM_CLOSE:
        end(hwnd, IDCANCEL);
        return 0;
    default:
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

LRESULT buttonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_PAINT:
        paintFace(hwnd, [hwnd](HDC dc, RECT r) {
            SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
            Rectangle(dc, r.left, r.top, r.right, r.bottom);
            SetBkMode(dc, TRANSPARENT);
            std::string text = textOf(hwnd);
            DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        });
        return 0;
    case WM_LBUTTONDOWN:
        // With the capture, the release arrives here even when the pointer has left the button, so
        // dragging off before letting go cancels the click.
        SetCapture(hwnd);
        return 0;
    case WM_LBUTTONUP: {
        if (GetCapture() == hwnd) ReleaseCapture();
        RECT r;
        GetClientRect(hwnd, &r);
        // Under capture the coordinates can be negative, and these macros keep the sign; LOWORD
        // would turn -3 into 65533.
        POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        if (PtInRect(&r, p))
            SendMessageA(GetParent(hwnd), WM_COMMAND, MAKEWPARAM(static_cast<uintptr_t>(GetDlgCtrlID(hwnd)), 0),
                         reinterpret_cast<LPARAM>(hwnd));
        return 0;
    }
    default:
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

LRESULT checkProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_PAINT:
        paintFace(hwnd, [hwnd](HDC dc, RECT r) {
            FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
            // Right and bottom edges are exclusive, so the box covers x 0 to 12 and y 2 to 14.
            // LineTo leaves out its end point, so both strokes of the cross stay within x 2 to 10
            // and y 4 to 12, clear of the border.
            Rectangle(dc, 0, 2, 13, 15);
            if (checks()[hwnd]) {
                MoveToEx(dc, 2, 4, nullptr);
                LineTo(dc, 11, 13);
                MoveToEx(dc, 10, 4, nullptr);
                LineTo(dc, 1, 13);
            }
            SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
            SetBkMode(dc, TRANSPARENT);
            std::string text = textOf(hwnd);
            TextOutA(dc, 18, 2, text.c_str(), static_cast<int>(text.size()));
        });
        return 0;
    case WM_LBUTTONUP:
        // A box never clicked has no entry and counts as unchecked, so the first click checks it.
        // The repaint has to be asked for, as the map change alone draws nothing.
        checks()[hwnd] = !checks()[hwnd];
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    default:
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

LRESULT editProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_PAINT:
        paintFace(hwnd, [hwnd](HDC dc, RECT r) {
            FillRect(dc, &r, reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
            Rectangle(dc, r.left, r.top, r.right, r.bottom);
            SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
            SetBkMode(dc, TRANSPARENT);
            std::string text = textOf(hwnd);
            TextOutA(dc, 3, 3, text.c_str(), static_cast<int>(text.size()));
        });
        return 0;
    case WM_LBUTTONDOWN:
        SetFocus(hwnd);
        return 0;
    // The window text is the only store of what was typed. Backspace drops the last character,
    // codes 32 to 126 are appended, and other control characters such as Enter or Tab leave the
    // text as it was.
    case WM_CHAR: {
        std::string text = textOf(hwnd);
        if (wParam == '\b') {
            if (!text.empty()) text.pop_back();
        } else if (wParam >= 32 && wParam < 127) {
            text.push_back(static_cast<char>(wParam));
        }
        SetWindowTextA(hwnd, text.c_str());
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    }
    case WM_KEYDOWN:
        // The dialog decides what Escape and Enter do.
        if (wParam == static_cast<WPARAM>(VK_ESCAPE) || wParam == static_cast<WPARAM>(VK_RETURN))
            SendMessageA(GetParent(hwnd), WM_KEYDOWN, wParam, lParam);
        return 0;
    default:
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

struct MenuState {
    std::vector<std::string> items;
    bool done = false;
    int result = 0;
};
std::map<HWND, MenuState>& menus() {
    static std::map<HWND, MenuState> m;
    return m;
}

LRESULT menuProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_PAINT:
        paintFace(hwnd, [hwnd](HDC dc, RECT r) {
            FillRect(dc, &r, reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
            Rectangle(dc, r.left, r.top, r.right, r.bottom);
            SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
            SetBkMode(dc, TRANSPARENT);
            const std::vector<std::string>& items = menus()[hwnd].items;
            for (size_t i = 0; i < items.size(); ++i)
                TextOutA(dc, 6, 2 + static_cast<int>(i) * kMenuRowHeight, items[i].c_str(),
                         static_cast<int>(items[i].size()));
        });
        return 0;
    case WM_LBUTTONUP: {
        MenuState& s = menus()[hwnd];
        RECT r;
        GetClientRect(hwnd, &r);
        POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        // With three items, y = 40 gives 40 / 18 + 1 = 3. The menu is a little taller than its
        // rows, so y = 55 would give 4 and is held to 3. A click outside arrives through the
        // capture and gives 0.
        s.result = PtInRect(&r, p) ? std::min<int>(p.y / kMenuRowHeight + 1, static_cast<int>(s.items.size())) : 0;
        s.done = true;
        return 0;
    }
    default:
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

void registerOne(const char* name, WNDPROC proc, UINT style = 0) {
    WNDCLASSA wc{};
    wc.style = style;
    wc.lpfnWndProc = proc;
    wc.hInstance = instance();
    wc.lpszClassName = name;
    RegisterClassA(&wc);
}

} // namespace

// The maps are static and outlive a case. They are emptied so that a handle value used again does
// not inherit an old result or check mark.
void registerControls() {
    dialogs().clear();
    checks().clear();
    menus().clear();
    registerOne("TDialog", dialogProc);
    registerOne("TButton", buttonProc);
    registerOne("TCheck", checkProc);
    registerOne("TEdit", editProc);
    registerOne("TMenu", menuProc, CS_SAVEBITS);
}

HWND makeDialog(const char* title, int width, int height, HWND owner) {
    // width and height are the client area; the frame and caption are added around it, so child
    // positions do not depend on them. The outer size is then centred: 206 wide on a 1024 screen
    // gives x = 409.
    RECT r{0, 0, width, height};
    DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    AdjustWindowRectEx(&r, style, FALSE, WS_EX_DLGMODALFRAME);
    int w = r.right - r.left, h = r.bottom - r.top;
    int x = (GetSystemMetrics(SM_CXSCREEN) - w) / 2, y = (GetSystemMetrics(SM_CYSCREEN) - h) / 2;
    HWND dialog = CreateWindowExA(WS_EX_DLGMODALFRAME, "TDialog", title, style | WS_VISIBLE, x, y, w, h, owner, nullptr,
                                  instance(), nullptr);
    dialogs()[dialog] = DialogState{};
    SetFocus(dialog);
    return dialog;
}

namespace {
HWND addChild(const char* cls, HWND dialog, int id, const char* text, int x, int y, int width, int height) {
    // For a child window the menu argument carries the control id, which buttonProc reads back
    // with GetDlgCtrlID.
    return CreateWindowExA(0, cls, text, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, x, y, width, height, dialog,
                           reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)), instance(), nullptr);
}
} // namespace

HWND addButton(HWND dialog, int id, const char* text, int x, int y, int width, int height) {
    return addChild("TButton", dialog, id, text, x, y, width, height);
}
HWND addCheck(HWND dialog, int id, const char* text, int x, int y, int width, int height) {
    return addChild("TCheck", dialog, id, text, x, y, width, height);
}
HWND addEdit(HWND dialog, int id, int x, int y, int width, int height) {
    return addChild("TEdit", dialog, id, "", x, y, width, height);
}

bool isChecked(HWND check) {
    return checks()[check];
}

// Returns at most 255 characters; GetWindowTextA cuts longer text and keeps the terminator.
std::string textOf(HWND hwnd) {
    char buffer[256] = {};
    GetWindowTextA(hwnd, buffer, sizeof buffer);
    return buffer;
}

int runModal(HWND dialog) {
    // For a pop-up window GetParent answers the owner.
    HWND owner = GetParent(dialog);
    if (owner) EnableWindow(owner, FALSE);
    MSG m;
    while (!dialogs()[dialog].done) {
        if (GetMessageA(&m, nullptr, 0, 0) <= 0) break;
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
    int result = dialogs()[dialog].result;
    // The owner is enabled before the dialog is destroyed, because a disabled window cannot take
    // over the activation and another one would get it.
    if (owner) {
        EnableWindow(owner, TRUE);
        SetForegroundWindow(owner);
    }
    DestroyWindow(dialog);
    return result;
}

int popupMenu(HWND owner, int x, int y, const std::vector<std::string>& items, const std::function<void(HWND)>& shown) {
    int width = 120, height = static_cast<int>(items.size()) * kMenuRowHeight + 4;
    HWND menu = CreateWindowExA(0, "TMenu", "", WS_POPUP | WS_BORDER | WS_VISIBLE, x, y, width, height, owner, nullptr,
                                instance(), nullptr);
    // The items must be stored before shown() runs or the first paint is dispatched, since
    // menuProc draws them from this map.
    menus()[menu].items = items;
    SetCapture(menu); // a click anywhere ends the menu
    // Called with the menu up and holding the capture but before its loop blocks, which is the
    // caller's chance to queue input for it.
    if (shown) shown(menu);
    MSG m;
    while (!menus()[menu].done) {
        if (GetMessageA(&m, nullptr, 0, 0) <= 0) break;
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
    int result = menus()[menu].result;
    if (GetCapture() == menu) ReleaseCapture();
    DestroyWindow(menu);
    return result;
}

} // namespace x11test
