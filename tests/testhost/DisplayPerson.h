// The person at an X display of its own, for the tests that run the Set-Up command: an Xvfb the test starts, the
// command running on it in the background, and the person who finds windows by title, looks at them, moves the
// mouse, clicks and types through XTest.
#pragma once

#include "testhost/PngImage.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

extern char** environ;

namespace qxtest {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

inline constexpr auto kWindowWait = 60s;

// How many pixels two looks at the same window differ in, inside a box of it (all of them when the sizes differ).
inline int changedPixels(const qxhost::ArgbImage& a, const qxhost::ArgbImage& b, int left = 0, int top = 0,
                         int right = 1 << 20, int bottom = 1 << 20) {
    if (a.width != b.width || a.height != b.height) return a.width * a.height + 1;
    int n = 0;
    for (int y = std::max(top, 0); y < std::min(bottom, a.height); ++y)
        for (int x = std::max(left, 0); x < std::min(right, a.width); ++x) {
            const PF_Pixel& p = a.pixels[static_cast<size_t>(y) * a.width + x];
            const PF_Pixel& q = b.pixels[static_cast<size_t>(y) * a.width + x];
            n += p.red != q.red || p.green != q.green || p.blue != q.blue;
        }
    return n;
}

class Xvfb {
public:
    Xvfb() {
        int fds[2];
        if (pipe(fds) != 0) return;
        const std::string fd = std::to_string(fds[1]);
        const char* argv[] = {"Xvfb",        "-displayfd", fd.c_str(), "-screen", "0",
                              "1024x768x24", "-nolisten",  "tcp",      nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const int rc = posix_spawnp(&pid, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (rc != 0) {
            pid = 0;
            close(fds[0]);
            return;
        }
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        char c;
        while (::poll(&p, 1, 15000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number.push_back(c);
        close(fds[0]);
        if (!number.empty()) display = ":" + number;
    }
    ~Xvfb() {
        if (pid <= 0) return;
        kill(pid, SIGTERM);
        int status;
        waitpid(pid, &status, 0);
    }
    int pid = 0;
    std::string display;
};

// The command running in the background on the display; its standard error goes to errFile, its standard output to
// outFile.
class Command {
public:
    Command(const std::string& display, const std::vector<std::string>& args, const fs::path& errFile,
            const fs::path& outFile = "/dev/null") {
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e)
            if (std::strncmp(*e, "DISPLAY=", 8) != 0) env.emplace_back(*e);
        env.push_back("DISPLAY=" + display);
        std::vector<char*> envp;
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::vector<std::string> all = {QX_SETUP_PROGRAM};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (posix_spawn(&pid, QX_SETUP_PROGRAM, &actions, nullptr, argv.data(), envp.data()) != 0) pid = 0;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Command() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            (void)wait(-1s);
        }
    }
    // The exit code, or -1 when it has not ended in time.
    int wait(std::chrono::seconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        for (;;) {
            int status = 0;
            const pid_t r = waitpid(pid, &status, WNOHANG);
            if (r == pid) {
                pid = 0;
                ended = WIFEXITED(status) ? "exit " + std::to_string(WEXITSTATUS(status))
                                          : "signal " + std::to_string(WIFSIGNALED(status) ? WTERMSIG(status) : 0);
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            if (r < 0 || std::chrono::steady_clock::now() > end) return -1;
            std::this_thread::sleep_for(50ms);
        }
    }
    pid_t pid = 0;
    // How the command ended ("exit 0", "signal 11"), once wait saw it end.
    std::string ended;
};

// The person at the display: finds windows by title, looks at them and clicks.
// Windows the module takes away while the person looks at them are simply gone.
inline int ignoreXErrors(Display*, XErrorEvent*) {
    return 0;
}

class Person {
public:
    explicit Person(const std::string& display) : dpy_(XOpenDisplay(display.c_str())) {
        XSetErrorHandler(ignoreXErrors);
    }
    ~Person() {
        if (dpy_ != nullptr) XCloseDisplay(dpy_);
    }
    bool ok() const { return dpy_ != nullptr; }

    // The mapped top-level window of that title, waited for.
    Window find(const char* title) {
        const auto end = std::chrono::steady_clock::now() + kWindowWait;
        while (std::chrono::steady_clock::now() < end) {
            if (Window w = search(title)) {
                settled(w);
                return w;
            }
            std::this_thread::sleep_for(100ms);
        }
        return 0;
    }
    // The mapped top-level windows, whatever their titles.
    std::vector<Window> shown() {
        std::vector<Window> out;
        Window root = DefaultRootWindow(dpy_), parent = 0, *children = nullptr;
        unsigned n = 0;
        if (!XQueryTree(dpy_, root, &root, &parent, &children, &n)) return out;
        for (unsigned i = 0; i < n; ++i)
            if (mapped(children[i])) out.push_back(children[i]);
        if (children != nullptr) XFree(children);
        return out;
    }
    // A top-level window that was not among those shown before, waited for: dialogs without a title are found so.
    Window appeared(const std::vector<Window>& before) {
        const auto end = std::chrono::steady_clock::now() + kWindowWait;
        while (std::chrono::steady_clock::now() < end) {
            for (Window w : shown())
                if (std::find(before.begin(), before.end(), w) == before.end()) {
                    // A pop-up menu closing as the dialog opens is new too, but gone once things settle.
                    settled(w);
                    if (mapped(w)) return w;
                }
            std::this_thread::sleep_for(100ms);
        }
        return 0;
    }
    // Waits until what the window shows has stopped changing (the module's loop has gone idle), or until it is
    // gone: a few looks in a row that are the same, never longer than a few seconds.
    void settled(Window w) {
        constexpr int kSameLooks = 3;
        const auto end = std::chrono::steady_clock::now() + 5s;
        std::vector<char> last;
        int same = 0;
        while (std::chrono::steady_clock::now() < end && mapped(w)) {
            std::this_thread::sleep_for(200ms);
            std::vector<char> now = raw(w);
            same = !now.empty() && now == last ? same + 1 : 0;
            if (same + 1 >= kSameLooks) return;
            last = std::move(now);
        }
    }
    // How many pixels of a box of the window differ from an earlier look once more than atLeast do, or when the wait
    // is over; then the window is let settle. A module slowed down (a sanitizer build on a loaded machine) may hold
    // still for a while before it paints what a step changed, so holding still alone says nothing.
    int changeWithin(Window w, const qxhost::ArgbImage& from, int atLeast, int left = 0, int top = 0,
                     int right = 1 << 20, int bottom = 1 << 20) {
        const auto end = std::chrono::steady_clock::now() + kWindowWait;
        int n = changedPixels(from, image(w), left, top, right, bottom);
        while (n <= atLeast && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(200ms);
            n = changedPixels(from, image(w), left, top, right, bottom);
        }
        settled(w);
        return n;
    }
    bool isShown(Window w) { return mapped(w); }
    // Whether the window is a pop-up placed by its program past any window manager (menus and drop-downs are).
    bool isPopup(Window w) {
        XWindowAttributes a;
        return XGetWindowAttributes(dpy_, w, &a) && a.override_redirect;
    }
    // Waits until the server gives the window the keyboard, as the command does for the window it makes active:
    // keys typed before then go to whichever window had it. False when it has not within the wait.
    bool keyboardOn(Window w) {
        const auto end = std::chrono::steady_clock::now() + kWindowWait;
        while (std::chrono::steady_clock::now() < end) {
            Window focus = 0;
            int revert = 0;
            XGetInputFocus(dpy_, &focus, &revert);
            if (focus == w && mapped(w)) return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }
    // Whether window a lies above window b on the screen (the server lists its top-level windows bottom first).
    bool above(Window a, Window b) {
        Window root = DefaultRootWindow(dpy_), parent = 0, *children = nullptr;
        unsigned n = 0;
        if (!XQueryTree(dpy_, root, &root, &parent, &children, &n)) return false;
        long ia = -1, ib = -1;
        for (unsigned i = 0; i < n; ++i) {
            if (children[i] == a) ia = i;
            if (children[i] == b) ib = i;
        }
        if (children != nullptr) XFree(children);
        return ia >= 0 && ib >= 0 && ia > ib;
    }
    bool gone(Window w) {
        const auto end = std::chrono::steady_clock::now() + kWindowWait;
        while (std::chrono::steady_clock::now() < end) {
            if (!mapped(w)) return true;
            std::this_thread::sleep_for(100ms);
        }
        return false;
    }
    qxhost::ArgbImage image(Window w) {
        qxhost::ArgbImage out;
        XWindowAttributes a;
        if (!XGetWindowAttributes(dpy_, w, &a)) return out;
        XImage* img = XGetImage(dpy_, w, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
        if (img == nullptr) return out;
        out.width = a.width;
        out.height = a.height;
        out.pixels.resize(static_cast<size_t>(a.width) * a.height);
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x) {
                const unsigned long p = XGetPixel(img, x, y);
                out.pixels[static_cast<size_t>(y) * a.width + x] =
                    PF_Pixel{255, static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p)};
            }
        XDestroyImage(img);
        return out;
    }
    // A drag with the left button between two points of the client area.
    void drag(Window w, int clientWidth, int clientHeight, int x0, int y0, int x1, int y1) {
        auto [rx0, ry0] = onScreen(w, clientWidth, clientHeight, x0, y0);
        auto [rx1, ry1] = onScreen(w, clientWidth, clientHeight, x1, y1);
        XTestFakeMotionEvent(dpy_, -1, rx0, ry0, 0);
        XSync(dpy_, False);
        std::this_thread::sleep_for(100ms);
        XTestFakeButtonEvent(dpy_, 1, True, 0);
        XSync(dpy_, False);
        for (int step = 1; step <= 8; ++step) {
            std::this_thread::sleep_for(50ms);
            XTestFakeMotionEvent(dpy_, -1, rx0 + (rx1 - rx0) * step / 8, ry0 + (ry1 - ry0) * step / 8, 0);
            XSync(dpy_, False);
        }
        std::this_thread::sleep_for(100ms);
        XTestFakeButtonEvent(dpy_, 1, False, 0);
        XSync(dpy_, False);
        std::this_thread::sleep_for(300ms);
    }
    std::pair<int, int> onScreen(Window w, int clientWidth, int clientHeight, int x, int y) {
        XWindowAttributes a;
        XGetWindowAttributes(dpy_, w, &a);
        const int border = (a.width - clientWidth) / 2;
        const int top = a.height - clientHeight - border;
        int rx = 0, ry = 0;
        Window child;
        XTranslateCoordinates(dpy_, w, DefaultRootWindow(dpy_), border + x, top + y, &rx, &ry, &child);
        return {rx, ry};
    }
    // A click at a point of the window's client area (the window shows its frame and caption around it).
    void click(Window w, int clientWidth, int clientHeight, int x, int y) {
        XWindowAttributes a;
        XGetWindowAttributes(dpy_, w, &a);
        const int border = (a.width - clientWidth) / 2;
        const int top = a.height - clientHeight - border;
        int rx = 0, ry = 0;
        Window child;
        XTranslateCoordinates(dpy_, w, DefaultRootWindow(dpy_), border + x, top + y, &rx, &ry, &child);
        XTestFakeMotionEvent(dpy_, -1, rx, ry, 0);
        XSync(dpy_, False);
        std::this_thread::sleep_for(100ms);
        XTestFakeButtonEvent(dpy_, 1, True, 0);
        XSync(dpy_, False);
        std::this_thread::sleep_for(100ms);
        XTestFakeButtonEvent(dpy_, 1, False, 0);
        XSync(dpy_, False);
    }

    // Two clicks in quick succession at a point of the client area, which the window takes for a double click.
    void doubleClick(Window w, int clientWidth, int clientHeight, int x, int y) {
        auto [rx, ry] = onScreen(w, clientWidth, clientHeight, x, y);
        XTestFakeMotionEvent(dpy_, -1, rx, ry, 0);
        XSync(dpy_, False);
        std::this_thread::sleep_for(100ms);
        for (int press = 0; press < 2; ++press) {
            XTestFakeButtonEvent(dpy_, 1, True, 0);
            XTestFakeButtonEvent(dpy_, 1, False, 0);
            XSync(dpy_, False);
            std::this_thread::sleep_for(60ms);
        }
    }

    // A click at a point of the whole window, its frame and caption included (dialogs, whose client size the person
    // does not know), and the pointer left there so that typed keys go to that window.
    void clickOn(Window w, int x, int y) {
        int rx = 0, ry = 0;
        Window child;
        XTranslateCoordinates(dpy_, w, DefaultRootWindow(dpy_), x, y, &rx, &ry, &child);
        clickScreen(rx, ry);
    }
    // The mouse moves to a point of the whole window, no button pressed.
    void moveOn(Window w, int x, int y) {
        int rx = 0, ry = 0;
        Window child;
        XTranslateCoordinates(dpy_, w, DefaultRootWindow(dpy_), x, y, &rx, &ry, &child);
        XTestFakeMotionEvent(dpy_, -1, rx, ry, 0);
        XSync(dpy_, False);
        std::this_thread::sleep_for(100ms);
    }

    // A point of the screen: the mouse moves there and the left button clicks.
    void clickScreen(int x, int y) {
        XTestFakeMotionEvent(dpy_, -1, x, y, 0);
        XSync(dpy_, False);
        std::this_thread::sleep_for(100ms);
        XTestFakeButtonEvent(dpy_, 1, True, 0);
        XSync(dpy_, False);
        std::this_thread::sleep_for(100ms);
        XTestFakeButtonEvent(dpy_, 1, False, 0);
        XSync(dpy_, False);
    }
    // The window's place on the screen and its size, frame included.
    XWindowAttributes where(Window w) {
        XWindowAttributes a{};
        XGetWindowAttributes(dpy_, w, &a);
        return a;
    }
    // The height of a separator row in a pop-up menu, for telling an item by the rows above it.
    static constexpr int kSeparatorHeight = 8;
    // A key by its X name ("Return", "Tab", "Escape", "Down", "i"), Control held when asked.
    void key(const char* name, bool control = false) { stroke(XStringToKeysym(name), false, control); }
    // Text typed key by key: letters, digits and the punctuation of paths (Shift where the text needs it).
    void type(const std::string& text) {
        for (char c : text) {
            const bool shift = (c >= 'A' && c <= 'Z') || std::strchr("_:~!@#$%^&*()+{}|\"<>?", c) != nullptr;
            stroke(static_cast<KeySym>(static_cast<unsigned char>(c)), shift, false);
        }
    }
    // The whole screen, as a person sees it.
    qxhost::ArgbImage screen() { return image(DefaultRootWindow(dpy_)); }

    // What a window manager does at the close button: asks the window's program to close it.
    void close(Window w) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = XInternAtom(dpy_, "WM_PROTOCOLS", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy_, "WM_DELETE_WINDOW", False));
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(dpy_, w, False, NoEventMask, &e);
        XSync(dpy_, False);
    }

    // What another program does that destroys a window of the command from outside (`xdotool windowclose`).
    void destroy(Window w) {
        XDestroyWindow(dpy_, w);
        XSync(dpy_, False);
    }

private:
    void stroke(KeySym sym, bool shift, bool control) {
        const KeyCode code = XKeysymToKeycode(dpy_, sym);
        if (code == 0) return;
        const KeyCode shiftCode = XKeysymToKeycode(dpy_, XK_Shift_L);
        const KeyCode controlCode = XKeysymToKeycode(dpy_, XK_Control_L);
        if (control) XTestFakeKeyEvent(dpy_, controlCode, True, 0);
        if (shift) XTestFakeKeyEvent(dpy_, shiftCode, True, 0);
        XTestFakeKeyEvent(dpy_, code, True, 0);
        XTestFakeKeyEvent(dpy_, code, False, 0);
        if (shift) XTestFakeKeyEvent(dpy_, shiftCode, False, 0);
        if (control) XTestFakeKeyEvent(dpy_, controlCode, False, 0);
        XSync(dpy_, False);
        std::this_thread::sleep_for(30ms);
    }
    // The window's pixels as the server keeps them, for comparing two looks.
    std::vector<char> raw(Window w) {
        XWindowAttributes a;
        if (!XGetWindowAttributes(dpy_, w, &a) || a.map_state != IsViewable) return {};
        XImage* img = XGetImage(dpy_, w, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
        if (img == nullptr) return {};
        std::vector<char> out(img->data, img->data + static_cast<size_t>(img->bytes_per_line) * img->height);
        XDestroyImage(img);
        return out;
    }
    bool mapped(Window w) {
        XWindowAttributes a;
        return XGetWindowAttributes(dpy_, w, &a) && a.map_state == IsViewable;
    }
    Window search(const char* title) {
        Window root = DefaultRootWindow(dpy_), parent = 0, *children = nullptr;
        unsigned n = 0;
        Window found = 0;
        if (!XQueryTree(dpy_, root, &root, &parent, &children, &n)) return 0;
        for (unsigned i = 0; i < n && found == 0; ++i) {
            char* name = nullptr;
            if (XFetchName(dpy_, children[i], &name) && name != nullptr) {
                if (std::strcmp(name, title) == 0 && mapped(children[i])) found = children[i];
                XFree(name);
            }
        }
        if (children != nullptr) XFree(children);
        return found;
    }
    Display* dpy_;
};

// A tour of a window at a display: a scratch folder of its own for the project and the files it opens, and what the
// screen shows after each step, kept as <prefix>-<n>-<step>.png beside the test's output for a person to look at.
class TourTest : public ::testing::Test {
protected:
    explicit TourTest(std::string prefix) : prefix_(std::move(prefix)) {}
    void SetUp() override {
        scratch = fs::temp_directory_path() / ("quendrix-" + prefix_ + "-" + std::to_string(getpid()));
        fs::remove_all(scratch);
        fs::create_directories(scratch);
    }
    void TearDown() override { fs::remove_all(scratch); }

    void shot(Person& person, const std::string& step) {
        ++shots_;
        const qxhost::ArgbImage shown = person.screen();
        std::string error;
        const std::string name = prefix_ + "-" + std::to_string(shots_) + "-" + step + ".png";
        EXPECT_TRUE(qxhost::writePng(name, shown.width, shown.height, shown.pixels.data(), error)) << error;
    }

    fs::path scratch;

private:
    std::string prefix_;
    int shots_ = 0;
};

} // namespace qxtest
