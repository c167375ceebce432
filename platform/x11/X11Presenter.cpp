// The X11 presenter: top-level windows of the desktop shown as X windows, X input fed to the input driver.
// The only source that talks to an X server for the window layer; everything it does to the desktop goes through
// the same calls as the scripted input driver, so the desktop's rules (routing, capture, disabled windows, double
// clicks) stay in one place. It reads the desktop's own state as the layer's sources do.
#include "platform/x11/X11Presenter.h"

#include "platform/win32/GdiState.h"
#include "platform/win32/PresenterHooks.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <poll.h>
#include <set>
#include <string>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <vector>

// X headers last: they define macros (None, Bool, Status, KeyPress ...) that the layer's own headers must not see.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/extensions/XShm.h>
#include <X11/keysym.h>

namespace win32 {
namespace detail {
namespace {

// How often a polling loop, which never waits, shows what it drew: often enough to follow a drag, seldom enough that
// comparing framebuffers does not slow the loop.
constexpr std::chrono::milliseconds kPollPresentInterval{30};
// How soon a wait tries again for the pointer another program held when the layer's capture wanted it: a person's
// press is released within a fraction of a second.
constexpr int kGrabRetryMs = 50;

// The module's busy cursor frames (its cursor resources), shown while a long operation runs.
constexpr uintptr_t kBusyFirstFrame = 209;
constexpr uintptr_t kBusyLastFrame = 216;

// X errors and a lost connection arrive through process-wide handlers; those of the presenter's connection are kept
// here until the presenter looks, those of any other connection in the process go to the handler before ours.
Display* gDisplay = nullptr;
std::string gXError;
// Windows of ours that another program destroyed (a close from outside): the requests made on them before the
// presenter read of it fail, which ends nothing; the presenter forgets them and the window is asked to close.
std::vector<unsigned long> gVanished;
bool gDisplayLost = false;
XErrorHandler gPreviousErrorHandler = nullptr;
XIOErrorHandler gPreviousIoHandler = nullptr;

int onXError(Display* display, XErrorEvent* e) {
    if (display != gDisplay) return gPreviousErrorHandler ? gPreviousErrorHandler(display, e) : 0;
    // A window manager may still be mapping the frame of a window we give the keyboard to: the request is refused
    // and the keyboard stays where it was, which is no failure of the presenter.
    if (e->request_code == X_SetInputFocus && e->error_code == BadMatch) return 0;
    if (e->error_code == BadWindow || e->error_code == BadDrawable) {
        gVanished.push_back(e->resourceid);
        return 0;
    }
    if (gXError.empty()) {
        char text[256] = {};
        XGetErrorText(display, e->error_code, text, sizeof text);
        gXError = std::string(text) + " (request " + std::to_string(e->request_code) + "." +
                  std::to_string(e->minor_code) + ")";
    }
    return 0;
}

int onIoError(Display* display) {
    if (display != gDisplay) return gPreviousIoHandler ? gPreviousIoHandler(display) : 0;
    gDisplayLost = true;
    return 0;
}

void onIoExit(Display*, void*) {
    // Returning keeps the process alive: Xlib marks the connection dead and its later calls do nothing.
    gDisplayLost = true;
}

int virtualKeyOf(KeySym sym, bool& extended) {
    extended = false;
    if (sym >= XK_a && sym <= XK_z) return static_cast<int>('A' + (sym - XK_a));
    if (sym >= XK_A && sym <= XK_Z) return static_cast<int>('A' + (sym - XK_A));
    if (sym >= XK_0 && sym <= XK_9) return static_cast<int>('0' + (sym - XK_0));
    if (sym >= XK_F1 && sym <= XK_F12) return static_cast<int>(VK_F1 + (sym - XK_F1));
    if (sym >= XK_KP_0 && sym <= XK_KP_9) return static_cast<int>(VK_NUMPAD0 + (sym - XK_KP_0));
    switch (sym) {
    case XK_space:
        return VK_SPACE;
    case XK_Return:
        return VK_RETURN;
    case XK_KP_Enter:
        extended = true;
        return VK_RETURN;
    case XK_Escape:
        return VK_ESCAPE;
    case XK_BackSpace:
        return VK_BACK;
    case XK_Tab:
    case XK_ISO_Left_Tab:
        return VK_TAB;
    case XK_Shift_L:
    case XK_Shift_R:
        return VK_SHIFT;
    case XK_Control_L:
    case XK_Control_R:
        return VK_CONTROL;
    case XK_Alt_L:
    case XK_Alt_R:
    case XK_Meta_L:
    case XK_Meta_R:
        return VK_MENU;
    case XK_Caps_Lock:
        return VK_CAPITAL;
    case XK_KP_Multiply:
        return VK_MULTIPLY;
    case XK_KP_Add:
        return VK_ADD;
    case XK_KP_Subtract:
        return VK_SUBTRACT;
    case XK_KP_Decimal:
        return VK_DECIMAL;
    case XK_KP_Divide:
        extended = true;
        return VK_DIVIDE;
    case XK_semicolon:
        return VK_OEM_1;
    case XK_equal:
        return VK_OEM_PLUS;
    case XK_comma:
        return VK_OEM_COMMA;
    case XK_minus:
        return VK_OEM_MINUS;
    case XK_period:
        return VK_OEM_PERIOD;
    case XK_slash:
        return VK_OEM_2;
    case XK_grave:
        return VK_OEM_3;
    case XK_bracketleft:
        return VK_OEM_4;
    case XK_backslash:
        return VK_OEM_5;
    case XK_bracketright:
        return VK_OEM_6;
    case XK_apostrophe:
        return VK_OEM_7;
    default:
        break;
    }
    extended = true; // the navigation block is extended on a PC keyboard
    switch (sym) {
    case XK_Delete:
        return VK_DELETE;
    case XK_Insert:
        return VK_INSERT;
    case XK_Home:
        return VK_HOME;
    case XK_End:
        return VK_END;
    case XK_Prior:
        return VK_PRIOR;
    case XK_Next:
        return VK_NEXT;
    case XK_Left:
        return VK_LEFT;
    case XK_Up:
        return VK_UP;
    case XK_Right:
        return VK_RIGHT;
    case XK_Down:
        return VK_DOWN;
    default:
        extended = false;
        return 0;
    }
}

bool sameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// One X window showing one top-level window.
struct Shown {
    ::Window xid = 0;
    RECT rect{};
    std::string title;
    bool overrideRedirect = false;
    bool mapped = false;    // MapNotify seen: input focus may go to it
    bool needsWhole = true; // created, resized or exposed: the next update sends every pixel
    XImage* image = nullptr;
    XShmSegmentInfo shm{};
    bool shared = false;
    std::vector<uint32_t> shadow; // what the server shows, 0x??RRGGBB; the image's own data on the fast path
    bool fast = false;            // the image's pixels are the framebuffer's layout: rows are copied whole
};

class X11Presenter final : public PresenterHooks {
public:
    explicit X11Presenter(PresenterOptions options) : options_(std::move(options)) {}
    ~X11Presenter() override { close(); }

    bool open(std::string& error) {
        gXError.clear();
        gDisplayLost = false;
        // Xlib would take an empty name from the environment: the program names the display.
        if (options_.display.empty()) {
            error = "no X display was named";
            return false;
        }
        display_ = XOpenDisplay(options_.display.c_str());
        if (!display_) {
            error = "cannot open the X display \"" + options_.display + "\"";
            return false;
        }
        gDisplay = display_;
        XErrorHandler previous = XSetErrorHandler(onXError);
        if (previous != onXError) gPreviousErrorHandler = previous;
        XIOErrorHandler previousIo = XSetIOErrorHandler(onIoError);
        if (previousIo != onIoError) gPreviousIoHandler = previousIo;
        XSetIOErrorExitHandler(display_, onIoExit, nullptr);
        // Held keys repeat as presses only, as on Windows, instead of release and press pairs.
        XkbSetDetectableAutoRepeat(display_, True, nullptr);
        screen_ = DefaultScreen(display_);
        visual_ = DefaultVisual(display_, screen_);
        depth_ = DefaultDepth(display_, screen_);
        root_ = RootWindow(display_, screen_);
        gc_ = XCreateGC(display_, root_, 0, nullptr);
        wmProtocols_ = XInternAtom(display_, "WM_PROTOCOLS", False);
        wmDelete_ = XInternAtom(display_, "WM_DELETE_WINDOW", False);
        arrow_ = XCreateFontCursor(display_, XC_left_ptr);
        busy_ = XCreateFontCursor(display_, XC_watch);
        int major = 0, minor = 0;
        Bool pixmaps = False;
        shmAvailable_ = options_.sharedMemory && XShmQueryVersion(display_, &major, &minor, &pixmaps);
        XSync(display_, False);
        if (!failure().empty()) {
            error = failure();
            close();
            return false;
        }
        return true;
    }

    bool alive() const override { return display_ != nullptr; }
    const PresenterCounts& counts() const { return counts_; }

    ::Window windowOf(HWND hwnd) const {
        auto it = shown_.find(hwnd);
        return it == shown_.end() ? 0 : it->second.xid;
    }

    // ---- Hooks ----

    bool idle() override {
        if (!alive()) return false;
        forgetVanished();
        present();
        if (takeInput()) return true;
        present(); // exposures that came with the input
        if (!alive()) return false;
        // Waiting for replies may have read events from the connection already: the socket no longer tells of them.
        if (XEventsQueued(display_, QueuedAlready) > 0) return true;
        Desktop& d = desktop();
        if (!d.script.empty() && !d.script.front().modal) return false;
        uint64_t next = UINT64_MAX;
        for (const Timer& t : d.timers) {
            if (t.due > d.clock) next = std::min(next, t.due);
        }
        int timeout = -1;
        if (next != UINT64_MAX)
            timeout = static_cast<int>(std::min<uint64_t>(next - d.clock, INT_MAX));
        else if (options_.idleLimitMs > 0)
            timeout = options_.idleLimitMs;
        const bool retryGrab = grabPending() && (timeout < 0 || timeout > kGrabRetryMs);
        if (retryGrab) timeout = kGrabRetryMs;
        pollfd p{ConnectionNumber(display_), POLLIN, 0};
        int r;
        do {
            r = ::poll(&p, 1, timeout);
        } while (r < 0 && errno == EINTR);
        // Real time passed: a loop woken by timers while a person looks is not a stuck loop.
        d.idleTimerSpent = 0;
        if (r > 0) {
            takeInput();
            return alive();
        }
        if (r == 0 && retryGrab) return alive(); // the wait goes on, the grab tried again first
        return false; // a timer is due (the headless rules move the clock to it) or the wait is stuck
    }

    void poll() override {
        // The driver asks for the key state itself while it queues an event of ours: later events must wait.
        if (!alive() || handling_) return;
        // A polling loop (a drag that tracks the mouse) never waits: what it draws is shown a few times a second.
        auto now = std::chrono::steady_clock::now();
        if (now - lastPollPresent_ >= kPollPresentInterval) {
            lastPollPresent_ = now;
            present();
        }
        takeInput(true);
    }

    void beep(UINT) override {
        if (!alive()) return;
        XBell(display_, 0);
        XFlush(display_);
        check();
    }

    void cursorChanged() override {
        if (!alive()) return;
        for (auto& [h, s] : shown_) XDefineCursor(display_, s.xid, currentCursor());
        XFlush(display_);
        check();
    }

    void desktopReset() override {
        if (!alive()) return;
        for (auto& [h, s] : shown_) destroy(s);
        shown_.clear();
        byX_.clear();
        stack_.clear();
        grabbed_ = nullptr;
        focused_ = nullptr;
        haveTime_ = false;
        XSync(display_, False);
        check();
    }

    // ---- Showing ----

    // Brings the X windows in line with the desktop's visible top-level windows and sends what changed.
    void present() override {
        if (!alive()) return;
        Desktop& d = desktop();
        std::vector<HWND> wanted;
        // A close from outside is over once the window has taken it: it hid, or it stays and is shown again.
        for (auto it = closing_.begin(); it != closing_.end();) {
            const bool pending = std::any_of(d.posted.begin(), d.posted.end(),
                                             [&](const MSG& m) { return m.hwnd == *it && m.message == WM_CLOSE; });
            it = pending && IsWindow(*it) ? std::next(it) : closing_.erase(it);
        }
        for (HWND t : d.topLevel) {
            Window* w = findWindow(t);
            if (closing_.count(t) != 0) continue;
            if (w && (w->style & WS_VISIBLE) && !w->parent && d.shownElsewhere.count(t) == 0) wanted.push_back(t);
        }
        for (auto it = shown_.begin(); it != shown_.end();) {
            if (std::find(wanted.begin(), wanted.end(), it->first) == wanted.end()) {
                if (grabbed_ == it->first) grabbed_ = nullptr;
                // The keyboard went with the X window (its unmapping is no longer read once the window is
                // forgotten): shown again, the window's new X window is to be given it.
                if (focused_ == it->first) focused_ = nullptr;
                byX_.erase(it->second.xid);
                destroy(it->second);
                it = shown_.erase(it);
            } else {
                ++it;
            }
        }
        // Bottom first, so that owners exist before the windows they own.
        for (auto it = wanted.rbegin(); it != wanted.rend(); ++it) reconcile(*it);
        if (wanted != stack_) {
            std::vector<::Window> order;
            for (HWND h : wanted) order.push_back(shown_[h].xid);
            if (!order.empty()) XRestackWindows(display_, order.data(), static_cast<int>(order.size()));
            stack_ = wanted;
        }
        for (HWND h : wanted) update(h, shown_[h]);
        followCaptureAndFocus();
        XSync(display_, False);
        check();
    }

    // ---- Input ----

    // Takes the events that wait, up to the first that became input or a message of the desktop (all of them with
    // `all`); true when one did. The desktop routes input when it is queued, so a loop must dispatch a click before
    // the keys typed after it are routed: the focus it gives must be there for them, as it would be on Windows.
    bool takeInput(bool all = false) {
        if (!alive()) return false;
        bool took = false;
        while (alive() && XPending(display_) > 0) {
            XEvent e;
            XNextEvent(display_, &e);
            handling_ = true;
            bool input = handle(e);
            handling_ = false;
            if (input) {
                took = true;
                if (!all) break;
            }
        }
        check();
        return took;
    }

private:
    const std::string& failure() const { return gXError; }

    // Ends the presenter after an X error or a lost display: one message, and the desktop goes on headless.
    void check() {
        if (!display_) return;
        if (gXError.empty() && !gDisplayLost) return;
        std::string message = gDisplayLost ? "the X display was lost; windows are no longer shown"
                                           : "an X error ended the display presenter: " + gXError;
        close();
        if (options_.report) options_.report(message);
    }

    void close() {
        if (!display_) return;
        if (!gDisplayLost) {
            for (auto& [h, s] : shown_) destroy(s);
            XFreeCursor(display_, arrow_);
            XFreeCursor(display_, busy_);
            XFreeGC(display_, gc_);
        } else {
            for (auto& [h, s] : shown_) freeImage(s);
            XFreeGC(display_, gc_); // the server is gone; this frees our side only
        }
        shown_.clear();
        byX_.clear();
        stack_.clear();
        XCloseDisplay(display_);
        display_ = nullptr;
        gDisplay = nullptr;
    }

    Cursor currentCursor() const {
        const uintptr_t c = handleValue(desktop().cursorShape);
        // The module's busy cursor is its eight animation frames, cursor resources 209 to 216: each shows as the
        // display's busy pointer.
        const bool moduleBusy = c >= kModuleCursorBase + kBusyFirstFrame && c <= kModuleCursorBase + kBusyLastFrame;
        return c == kStockCursorBase + IDC_WAIT_ID || moduleBusy ? busy_ : arrow_;
    }

    void reconcile(HWND hwnd) {
        Window* w = findWindow(hwnd);
        auto [it, fresh] = shown_.try_emplace(hwnd);
        Shown& s = it->second;
        int width = std::clamp(static_cast<int>(w->rect.right - w->rect.left), 1, kMaxSurfaceSide);
        int height = std::clamp(static_cast<int>(w->rect.bottom - w->rect.top), 1, kMaxSurfaceSide);
        if (fresh) {
            // Owned pop-ups without a caption (menus, drop-downs) are placed exactly, above everything, and never
            // decorated or focused by a window manager.
            s.overrideRedirect = w->owner && (w->style & WS_POPUP) && (w->style & WS_CAPTION) != WS_CAPTION;
            XSetWindowAttributes a{};
            a.override_redirect = s.overrideRedirect ? True : False;
            a.background_pixmap = None;
            a.bit_gravity = NorthWestGravity;
            a.cursor = currentCursor();
            a.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask |
                           KeyReleaseMask | FocusChangeMask | StructureNotifyMask;
            s.xid = XCreateWindow(display_, root_, w->rect.left, w->rect.top, static_cast<unsigned>(width),
                                  static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                                  CWOverrideRedirect | CWBackPixmap | CWBitGravity | CWEventMask | CWCursor, &a);
            byX_[s.xid] = hwnd;
            XSetWMProtocols(display_, s.xid, &wmDelete_, 1);
            if (w->owner) {
                auto owner = shown_.find(rootOf(w->owner));
                if (owner != shown_.end()) XSetTransientForHint(display_, s.xid, owner->second.xid);
            }
            setHints(s.xid, w->rect, width, height);
            XStoreName(display_, s.xid, w->text.c_str());
            s.title = w->text;
            s.rect = w->rect;
            XMapWindow(display_, s.xid);
            return;
        }
        if (!sameRect(s.rect, w->rect)) {
            setHints(s.xid, w->rect, width, height);
            XMoveResizeWindow(display_, s.xid, w->rect.left, w->rect.top, static_cast<unsigned>(width),
                              static_cast<unsigned>(height));
            s.rect = w->rect;
        }
        if (s.title != w->text) {
            XStoreName(display_, s.xid, w->text.c_str());
            s.title = w->text;
        }
    }

    void setHints(::Window xid, const RECT& r, int width, int height) {
        XSizeHints hints{};
        hints.flags = USPosition | PPosition | PMinSize | PMaxSize;
        hints.x = r.left;
        hints.y = r.top;
        hints.min_width = hints.max_width = width;
        hints.min_height = hints.max_height = height;
        XSetWMNormalHints(display_, xid, &hints);
    }

    void freeImage(Shown& s) {
        if (!s.image) return;
        if (s.shared) {
            if (!gDisplayLost) XShmDetach(display_, &s.shm);
            shmdt(s.shm.shmaddr);
            s.image->data = nullptr;
        } else if (s.fast) {
            s.image->data = nullptr; // the shadow vector owns the pixels
        } else {
            std::free(s.image->data);
            s.image->data = nullptr;
        }
        XDestroyImage(s.image);
        s.image = nullptr;
        s.shared = false;
        s.shadow.clear();
    }

    void destroy(Shown& s) {
        freeImage(s);
        if (s.xid) XDestroyWindow(display_, s.xid);
        s.xid = 0;
    }

    // An image of the window's size in the server's pixel format, in shared memory when the server takes it.
    void makeImage(Shown& s, int width, int height) {
        freeImage(s);
        bool standard = visual_->c_class == TrueColor && visual_->red_mask == 0xFF0000 &&
                        visual_->green_mask == 0x00FF00 && visual_->blue_mask == 0x0000FF &&
                        (depth_ == 24 || depth_ == 32);
        if (standard && shmAvailable_) {
            XImage* image = XShmCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap, nullptr, &s.shm,
                                            static_cast<unsigned>(width), static_cast<unsigned>(height));
            if (image && image->bits_per_pixel == 32 && image->byte_order == LSBFirst &&
                image->bytes_per_line == width * 4) {
                s.shm.shmid =
                    shmget(IPC_PRIVATE, static_cast<size_t>(image->bytes_per_line) * height, IPC_CREAT | 0600);
                if (s.shm.shmid >= 0) {
                    s.shm.shmaddr = static_cast<char*>(shmat(s.shm.shmid, nullptr, 0));
                    if (s.shm.shmaddr != reinterpret_cast<char*>(-1)) {
                        image->data = s.shm.shmaddr;
                        s.shm.readOnly = False;
                        XShmAttach(display_, &s.shm);
                        XSync(display_, False);
                        shmctl(s.shm.shmid, IPC_RMID, nullptr); // freed with the last detach
                        if (gXError.empty()) {
                            s.image = image;
                            s.shared = true;
                            s.fast = true;
                            return;
                        }
                        // A server that cannot reach our memory (another machine) refuses the segment: that is
                        // no failure of the presenter, only of the shortcut.
                        gXError.clear();
                        shmAvailable_ = false;
                        shmdt(s.shm.shmaddr);
                    } else {
                        shmctl(s.shm.shmid, IPC_RMID, nullptr);
                    }
                }
            }
            if (image) {
                image->data = nullptr;
                XDestroyImage(image);
            }
            shmAvailable_ = false;
        }
        size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
        if (standard) {
            s.shadow.assign(count, 0);
            s.image = XCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap, 0,
                                   reinterpret_cast<char*>(s.shadow.data()), static_cast<unsigned>(width),
                                   static_cast<unsigned>(height), 32, width * 4);
            if (s.image && s.image->bits_per_pixel == 32 && s.image->byte_order == LSBFirst) {
                s.fast = true;
                return;
            }
            if (s.image) {
                s.image->data = nullptr;
                XDestroyImage(s.image);
            }
        }
        // Any other visual: the server's own layout, filled pixel by pixel.
        s.fast = false;
        s.shadow.assign(count, 0xFFFFFFFFu);
        s.image = XCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap, 0, nullptr,
                               static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
        if (s.image)
            s.image->data = static_cast<char*>(std::calloc(static_cast<size_t>(s.image->bytes_per_line), height));
    }

    uint32_t* shadowRow(Shown& s, int y) {
        if (s.shared)
            return reinterpret_cast<uint32_t*>(s.image->data + static_cast<size_t>(y) * s.image->bytes_per_line);
        return s.shadow.data() + static_cast<size_t>(y) * s.image->width;
    }

    // Sends the part of the window's framebuffer that differs from what the server shows.
    void update(HWND hwnd, Shown& s) {
        paintFrame(hwnd);
        std::shared_ptr<Surface> fb = framebufferOf(hwnd);
        if (!fb || fb->bpp != 32) return;
        if (!s.image || s.image->width != fb->width || s.image->height != fb->height) {
            makeImage(s, fb->width, fb->height);
            s.needsWhole = true;
            if (!s.image) return;
        }
        int x0 = fb->width, x1 = 0, y0 = fb->height, y1 = 0;
        if (s.needsWhole) {
            x0 = 0;
            y0 = 0;
            x1 = fb->width;
            y1 = fb->height;
        } else {
            for (int y = 0; y < fb->height; ++y) {
                const uint32_t* src = reinterpret_cast<const uint32_t*>(fb->row(y));
                const uint32_t* dst = shadowRow(s, y);
                if (std::memcmp(src, dst, static_cast<size_t>(fb->width) * 4) == 0) continue;
                int a = 0;
                while (src[a] == dst[a]) ++a;
                int b = fb->width;
                while (src[b - 1] == dst[b - 1]) --b;
                x0 = std::min(x0, a);
                x1 = std::max(x1, b);
                y0 = std::min(y0, y);
                y1 = y + 1;
            }
            if (y1 <= y0) return;
        }
        for (int y = y0; y < y1; ++y) {
            const uint32_t* src = reinterpret_cast<const uint32_t*>(fb->row(y));
            uint32_t* dst = shadowRow(s, y);
            if (s.fast) {
                std::memcpy(dst + x0, src + x0, static_cast<size_t>(x1 - x0) * 4);
            } else {
                for (int x = x0; x < x1; ++x) {
                    dst[x] = src[x];
                    uint32_t rgb = src[x] & 0xFFFFFF;
                    unsigned long pixel = scaleChannel(rgb >> 16, visual_->red_mask) |
                                          scaleChannel((rgb >> 8) & 0xFF, visual_->green_mask) |
                                          scaleChannel(rgb & 0xFF, visual_->blue_mask);
                    XPutPixel(s.image, x, y, pixel);
                }
            }
        }
        unsigned w = static_cast<unsigned>(x1 - x0), h = static_cast<unsigned>(y1 - y0);
        if (s.shared)
            XShmPutImage(display_, s.xid, gc_, s.image, x0, y0, x0, y0, w, h, False);
        else
            XPutImage(display_, s.xid, gc_, s.image, x0, y0, x0, y0, w, h);
        bool whole = x0 == 0 && y0 == 0 && x1 == fb->width && y1 == fb->height;
        (whole ? counts_.wholeUpdates : counts_.partialUpdates)++;
        counts_.sharedMemory = s.shared;
        s.needsWhole = false;
    }

    static unsigned long scaleChannel(uint32_t value, unsigned long mask) {
        if (!mask) return 0;
        int shift = 0;
        while (!((mask >> shift) & 1)) ++shift;
        unsigned long top = mask >> shift;
        return ((value * top + 127) / 255) << shift;
    }

    // A shown window whose X window another program destroyed is closed as by a window manager's close box: its X
    // window is forgotten (the window gets a new one while it stays shown), and the window decides, as it does for
    // the close box. Errors on windows that are not ours any more are no failure.
    void forgetVanished() {
        std::vector<unsigned long> vanished;
        vanished.swap(gVanished);
        for (unsigned long xid : vanished) lostWindow(xid);
        if (!gXError.empty() || gDisplayLost) check();
    }
    void lostWindow(unsigned long xid) {
        auto found = byX_.find(xid);
        if (found == byX_.end()) return;
        HWND hwnd = found->second;
        byX_.erase(found);
        auto it = shown_.find(hwnd);
        if (it != shown_.end()) {
            freeImage(it->second);
            shown_.erase(it);
        }
        if (grabbed_ == hwnd) grabbed_ = nullptr;
        if (focused_ == hwnd) focused_ = nullptr;
        stack_.clear();
        // A window that may close is not shown again until it has hidden or stayed open through its close.
        if (IsWindow(hwnd) && IsWindowEnabled(hwnd)) {
            PostMessageA(hwnd, WM_CLOSE, 0, 0);
            closing_.insert(hwnd);
        }
    }

    // Whether the layer's capture wants the pointer that another program still holds.
    bool grabPending() {
        Desktop& d = desktop();
        HWND capture = d.capture ? rootOf(d.capture) : nullptr;
        auto held = shown_.find(capture);
        return held != shown_.end() && held->second.mapped && grabbed_ != capture;
    }

    // The layer's capture holds the pointer (so a drag goes on outside the window), and the layer's active window
    // has the keyboard.
    void followCaptureAndFocus() {
        Desktop& d = desktop();
        HWND capture = d.capture ? rootOf(d.capture) : nullptr;
        auto held = shown_.find(capture);
        if (held != shown_.end() && held->second.mapped) {
            // Another program may hold the pointer a moment longer (the press in its window that opened a menu of
            // ours holds it until the release): the grab is tried again while the capture lasts.
            if (grabbed_ != capture &&
                XGrabPointer(display_, held->second.xid, False, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                             GrabModeAsync, GrabModeAsync, None, None, CurrentTime) == GrabSuccess)
                grabbed_ = capture;
        } else if (grabbed_) {
            XUngrabPointer(display_, CurrentTime);
            grabbed_ = nullptr;
        }
        auto active = shown_.find(d.foreground);
        if (active != shown_.end() && active->second.mapped && focused_ != d.foreground) {
            XSetInputFocus(display_, active->second.xid, RevertToParent, CurrentTime);
            focused_ = d.foreground;
        }
    }

    // The message clock follows the server's time: it never goes back, and two events as far apart as the person
    // made them are as far apart for double clicks. The driver adds its own step to each event.
    void followTime(Time t) {
        Desktop& d = desktop();
        if (!haveTime_) {
            timeBase_ = static_cast<int64_t>(d.clock) - static_cast<int64_t>(t);
            haveTime_ = true;
        }
        int64_t target = static_cast<int64_t>(t) + timeBase_ - d.config.inputStepMs;
        if (target > static_cast<int64_t>(d.clock)) d.clock = static_cast<uint64_t>(target);
    }

    // Shift, Ctrl and Alt as the server saw them with the event (a key pressed before our window had the keyboard
    // counts too).
    void followModifiers(unsigned state) {
        Desktop& d = desktop();
        auto set = [&](int vk, bool down) {
            if (down)
                d.asyncKeys[static_cast<size_t>(vk)] |= 0x80;
            else
                d.asyncKeys[static_cast<size_t>(vk)] &= static_cast<uint8_t>(~0x80);
        };
        auto down = [&](int vk, int left, int right) {
            return ((d.asyncKeys[static_cast<size_t>(vk)] | d.asyncKeys[static_cast<size_t>(left)] |
                     d.asyncKeys[static_cast<size_t>(right)]) &
                    0x80) != 0;
        };
        bool shift = (state & ShiftMask) != 0, control = (state & ControlMask) != 0, alt = (state & Mod1Mask) != 0;
        if (down(VK_SHIFT, VK_LSHIFT, VK_RSHIFT) != shift) set(VK_SHIFT, shift);
        if (down(VK_CONTROL, VK_LCONTROL, VK_RCONTROL) != control) set(VK_CONTROL, control);
        if (down(VK_MENU, VK_LMENU, VK_RMENU) != alt) set(VK_MENU, alt);
    }

    bool moveTo(HWND hwnd, int x, int y) {
        Window* w = findWindow(hwnd);
        if (!w) return false;
        POINT p{w->rect.left + x, w->rect.top + y};
        Desktop& d = desktop();
        if (p.x != d.cursor.x || p.y != d.cursor.y) driver::mouseMove(p.x, p.y);
        return true;
    }

    bool handle(XEvent& e) {
        auto found = byX_.find(e.xany.window);
        if (found == byX_.end()) return false;
        HWND hwnd = found->second;
        auto shownIt = shown_.find(hwnd);
        if (shownIt == shown_.end()) return false;
        Shown& s = shownIt->second;
        switch (e.type) {
        case Expose:
            s.needsWhole = true;
            return false;
        case MapNotify:
            s.mapped = true;
            return false;
        case UnmapNotify:
            s.mapped = false;
            if (focused_ == hwnd) focused_ = nullptr;
            return false;
        case MotionNotify:
            followTime(e.xmotion.time);
            followModifiers(e.xmotion.state);
            return moveTo(hwnd, e.xmotion.x, e.xmotion.y);
        case ButtonPress:
        case ButtonRelease: {
            int vk = e.xbutton.button == Button1   ? VK_LBUTTON
                     : e.xbutton.button == Button2 ? VK_MBUTTON
                     : e.xbutton.button == Button3 ? VK_RBUTTON
                                                   : 0;
            if (!vk) return false; // wheel steps: the layer has no wheel messages
            followTime(e.xbutton.time);
            followModifiers(e.xbutton.state);
            moveTo(hwnd, e.xbutton.x, e.xbutton.y);
            if (e.type == ButtonPress)
                driver::mouseDown(vk);
            else
                driver::mouseUp(vk);
            return true;
        }
        case KeyPress:
        case KeyRelease: {
            // Keys go to the focus of the desktop's active window, whichever of our X windows the server gave them
            // to: the server's keyboard may still be on an owner that a dialog just disabled (the dialog not yet
            // mapped, or a window manager slow to move the focus), and keys typed then are the dialog's. Only when
            // no enabled window is active are keys over a disabled window dropped.
            if (!IsWindowEnabled(hwnd)) {
                const HWND active = desktop().foreground;
                if (!active || !IsWindowEnabled(active)) return false;
            }
            bool extended = false;
            int vk = virtualKeyOf(XLookupKeysym(&e.xkey, 0), extended);
            if (!vk) return false;
            followTime(e.xkey.time);
            if (vk != VK_SHIFT && vk != VK_CONTROL && vk != VK_MENU) followModifiers(e.xkey.state);
            if (e.type == KeyPress)
                driver::keyDown(vk, extended);
            else
                driver::keyUp(vk, extended);
            return true;
        }
        case FocusIn:
            // The window manager (or a person's click on a frame) gave the keyboard to another window: it becomes
            // the active window, unless a modal loop disabled it. Focus that only follows the pointer is not asked.
            if (e.xfocus.mode != NotifyNormal || e.xfocus.detail == NotifyPointer || s.overrideRedirect) return false;
            focused_ = hwnd;
            if (desktop().foreground == hwnd || !IsWindowEnabled(hwnd)) return false;
            SetForegroundWindow(hwnd);
            return true;
        case FocusOut:
            if (focused_ == hwnd && e.xfocus.mode == NotifyNormal) focused_ = nullptr;
            return false;
        case DestroyNotify:
            if (e.xdestroywindow.window != s.xid) return false;
            lostWindow(s.xid);
            return true;
        case ClientMessage:
            if (e.xclient.message_type == wmProtocols_ && static_cast<Atom>(e.xclient.data.l[0]) == wmDelete_) {
                if (!IsWindowEnabled(hwnd)) return false;
                PostMessageA(hwnd, WM_CLOSE, 0, 0);
                return true;
            }
            return false;
        default:
            return false;
        }
    }

    PresenterOptions options_;
    Display* display_ = nullptr;
    int screen_ = 0;
    Visual* visual_ = nullptr;
    int depth_ = 0;
    ::Window root_ = 0;
    GC gc_{};
    Atom wmProtocols_ = 0;
    Atom wmDelete_ = 0;
    Cursor arrow_ = 0;
    Cursor busy_ = 0;
    bool shmAvailable_ = false;
    std::map<HWND, Shown> shown_;
    std::map<::Window, HWND> byX_;
    std::vector<HWND> stack_;
    HWND grabbed_ = nullptr;
    HWND focused_ = nullptr;
    std::set<HWND> closing_; // closed from outside, the close not yet handled
    bool haveTime_ = false;
    int64_t timeBase_ = 0;
    bool handling_ = false;
    std::chrono::steady_clock::time_point lastPollPresent_{};
    PresenterCounts counts_;
};

// The presenter this file installed in the window layer, while it is alive.
X11Presenter* running() {
    return dynamic_cast<X11Presenter*>(runningPresenter());
}

} // namespace
} // namespace detail

using namespace detail;

bool startPresenter(const PresenterOptions& options, std::string* error) {
    installPresenter(nullptr);
    auto p = std::make_unique<X11Presenter>(options);
    std::string why;
    if (!p->open(why)) {
        if (error) *error = why;
        return false;
    }
    installPresenter(std::move(p));
    return true;
}

void stopPresenter() {
    installPresenter(nullptr);
}

bool takeDisplayInput() {
    X11Presenter* p = running();
    return p && p->takeInput(true);
}

unsigned long presenterWindowOf(HWND hwnd) {
    X11Presenter* p = running();
    return p ? p->windowOf(hwnd) : 0;
}

PresenterCounts presenterCounts() {
    // Also after it stopped by itself, until the next is installed.
    auto* p = dynamic_cast<X11Presenter*>(installedPresenter());
    return p ? p->counts() : PresenterCounts{};
}

} // namespace win32
