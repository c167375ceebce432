#include "platform/hostwindow/HostWindow.h"

#include <cerrno>
#include <cstdlib>
#include <poll.h>

// X headers last: their macros (None, Bool, Status ...) must not meet the names above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace qxhost {

namespace {

// The host's connection: errors on it are counted here and never end the program; any other connection in the
// process (the effect's own display presenter) keeps the handler it had.
Display* gHostDisplay = nullptr;
bool gHostLost = false;
XErrorHandler gPreviousHandler = nullptr;

int onError(Display* display, XErrorEvent* e) {
    if (display != gHostDisplay) return gPreviousHandler != nullptr ? gPreviousHandler(display, e) : 0;
    return 0;
}

void onIoExit(Display*, void*) {
    gHostLost = true; // returning keeps the program: later calls on the dead connection do nothing
}

bool standardVisual(Visual* v, int depth) {
    return v->c_class == TrueColor && v->red_mask == 0xFF0000 && v->green_mask == 0x00FF00 &&
           v->blue_mask == 0x0000FF && (depth == 24 || depth == 32);
}

unsigned long scaled(uint32_t value, unsigned long mask) {
    if (mask == 0) return 0;
    int shift = 0;
    while (((mask >> shift) & 1) == 0) ++shift;
    const unsigned long top = mask >> shift;
    return ((value * top + 127) / 255) << shift;
}

} // namespace

struct HostWindow::State {
    Display* display = nullptr;
    ::Window window = 0;
    GC gc{};
    Visual* visual = nullptr;
    int depth = 0;
    Atom wmDelete = 0;
    bool buttonDown = false;
    // The last pixels shown, kept by the server as the window's background: it fills an exposed part itself, also
    // while the host is inside an effect's call (a dialog the effect runs) and cannot answer the exposure.
    Pixmap shown = 0;
    std::vector<uint32_t> converted; // the server's layout when its visual is not 0x00RRGGBB
};

std::unique_ptr<HostWindow> HostWindow::open(const std::string& title, int width, int height, int x, int y,
                                             std::string& error, const std::string& displayName) {
    if (width < 1 || height < 1 || width > kMostSide || height > kMostSide) {
        error = "a host window of " + std::to_string(width) + " x " + std::to_string(height) + " pixels is refused";
        return nullptr;
    }
    if (gHostDisplay != nullptr) {
        error = "the host shows one window at a time";
        return nullptr;
    }
    // Xlib would take an empty name from the environment: the program names the display.
    if (displayName.empty()) {
        error = "no X display was named";
        return nullptr;
    }
    auto s = std::make_unique<State>();
    s->display = XOpenDisplay(displayName.c_str());
    if (s->display == nullptr) {
        error = "cannot open the X display \"" + displayName + "\"";
        return nullptr;
    }
    gHostDisplay = s->display;
    gHostLost = false;
    XErrorHandler previous = XSetErrorHandler(onError);
    if (previous != onError) gPreviousHandler = previous;
    XSetIOErrorExitHandler(s->display, onIoExit, nullptr);
    const int screen = DefaultScreen(s->display);
    s->visual = DefaultVisual(s->display, screen);
    s->depth = DefaultDepth(s->display, screen);
    XSetWindowAttributes a{};
    a.background_pixmap = 0; // None: the pixels are put there at once
    a.bit_gravity = NorthWestGravity;
    a.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | Button1MotionMask | StructureNotifyMask;
    s->window = XCreateWindow(s->display, RootWindow(s->display, screen), x, y, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                              CWBackPixmap | CWBitGravity | CWEventMask, &a);
    s->wmDelete = XInternAtom(s->display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(s->display, s->window, &s->wmDelete, 1);
    XSizeHints hints{};
    hints.flags = USPosition | PMinSize | PMaxSize;
    hints.x = x;
    hints.y = y;
    hints.min_width = hints.max_width = width;
    hints.min_height = hints.max_height = height;
    XSetWMNormalHints(s->display, s->window, &hints);
    XStoreName(s->display, s->window, title.c_str());
    s->gc = XCreateGC(s->display, s->window, 0, nullptr);
    XMapWindow(s->display, s->window);
    XSync(s->display, False);
    if (gHostLost) {
        error = "the X display was lost";
        XCloseDisplay(s->display);
        gHostDisplay = nullptr;
        return nullptr;
    }
    return std::unique_ptr<HostWindow>(new HostWindow(std::move(s), width, height));
}

HostWindow::HostWindow(std::unique_ptr<State> state, int width, int height)
    : state_(std::move(state)), width_(width), height_(height),
      pixels_(static_cast<size_t>(width) * static_cast<size_t>(height), 0xEEEEEEu) {}

HostWindow::~HostWindow() {
    if (!gHostLost) {
        if (state_->shown != 0) XFreePixmap(state_->display, state_->shown);
        XFreeGC(state_->display, state_->gc);
        XDestroyWindow(state_->display, state_->window);
    }
    XCloseDisplay(state_->display);
    gHostDisplay = nullptr;
}

unsigned long HostWindow::windowId() const {
    return state_->window;
}

void HostWindow::show() {
    State& s = *state_;
    if (gHostLost) return;
    XImage* image = nullptr;
    if (standardVisual(s.visual, s.depth)) {
        image = XCreateImage(s.display, s.visual, static_cast<unsigned>(s.depth), ZPixmap, 0,
                             reinterpret_cast<char*>(pixels_.data()), static_cast<unsigned>(width_),
                             static_cast<unsigned>(height_), 32, width_ * 4);
        if (image != nullptr && (image->bits_per_pixel != 32 || image->byte_order != LSBFirst)) {
            image->data = nullptr;
            XDestroyImage(image);
            image = nullptr;
        }
    }
    if (image == nullptr) {
        // Any other visual: the server's own layout, pixel by pixel.
        image = XCreateImage(s.display, s.visual, static_cast<unsigned>(s.depth), ZPixmap, 0, nullptr,
                             static_cast<unsigned>(width_), static_cast<unsigned>(height_), 32, 0);
        if (image == nullptr) return;
        s.converted.assign(static_cast<size_t>(image->bytes_per_line) * static_cast<size_t>(height_) / 4 + 1, 0);
        image->data = reinterpret_cast<char*>(s.converted.data());
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) {
                const uint32_t rgb = pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + x];
                XPutPixel(image, x, y,
                          scaled(rgb >> 16 & 0xFF, s.visual->red_mask) | scaled(rgb >> 8 & 0xFF, s.visual->green_mask) |
                              scaled(rgb & 0xFF, s.visual->blue_mask));
            }
    }
    if (s.shown == 0)
        s.shown = XCreatePixmap(s.display, s.window, static_cast<unsigned>(width_), static_cast<unsigned>(height_),
                                static_cast<unsigned>(s.depth));
    XPutImage(s.display, s.shown, s.gc, image, 0, 0, 0, 0, static_cast<unsigned>(width_),
              static_cast<unsigned>(height_));
    // Set again after each change: a server may have copied the pixmap when it was set.
    XSetWindowBackgroundPixmap(s.display, s.window, s.shown);
    XClearWindow(s.display, s.window);
    image->data = nullptr; // the pixels stay ours
    XDestroyImage(image);
    XSync(s.display, False);
}

void HostWindow::screenPlace(int& x, int& y) {
    x = 0;
    y = 0;
    if (gHostLost) return;
    ::Window child = 0;
    XTranslateCoordinates(state_->display, state_->window, DefaultRootWindow(state_->display), 0, 0, &x, &y, &child);
}

HostWindow::Event HostWindow::next(int timeoutMs) {
    State& s = *state_;
    Event out;
    for (;;) {
        if (gHostLost) {
            out.kind = Event::Lost;
            return out;
        }
        if (XPending(s.display) == 0) {
            pollfd p{ConnectionNumber(s.display), POLLIN, 0};
            int r;
            do {
                r = ::poll(&p, 1, timeoutMs);
            } while (r < 0 && errno == EINTR);
            if (r <= 0) return out; // the time ran out
            if (XPending(s.display) == 0) {
                if (gHostLost) continue;
                // Readable without an event: the server closed the connection or sent only replies.
                XSync(s.display, False);
                continue;
            }
        }
        XEvent e;
        XNextEvent(s.display, &e);
        if (e.xany.window != s.window) continue;
        switch (e.type) {
        case Expose:
            if (e.xexpose.count != 0) continue;
            out.kind = Event::Exposed;
            return out;
        case ButtonPress:
        case ButtonRelease:
            if (e.xbutton.button != Button1) continue;
            s.buttonDown = e.type == ButtonPress;
            out.kind = e.type == ButtonPress ? Event::Pressed : Event::Released;
            out.x = e.xbutton.x;
            out.y = e.xbutton.y;
            out.shift = (e.xbutton.state & ShiftMask) != 0;
            return out;
        case MotionNotify: {
            if (!s.buttonDown) continue;
            // Only the latest of a run of motions matters to a drag.
            XEvent later;
            while (XCheckTypedWindowEvent(s.display, s.window, MotionNotify, &later)) e = later;
            out.kind = Event::Moved;
            out.x = e.xmotion.x;
            out.y = e.xmotion.y;
            out.shift = (e.xmotion.state & ShiftMask) != 0;
            return out;
        }
        case ClientMessage:
            if (static_cast<Atom>(e.xclient.data.l[0]) != s.wmDelete) continue;
            out.kind = Event::Closed;
            return out;
        case DestroyNotify:
            // Destroyed by another client (a window manager's kill, a tool): it is closed all the same, or the
            // host would wait on a window nobody can see.
            out.kind = Event::Closed;
            out.gone = true;
            return out;
        default:
            continue;
        }
    }
}

} // namespace qxhost
