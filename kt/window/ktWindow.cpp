/*
 * Creates, places, shows, paints and hit-tests windows of two kinds, branching on windowless_: the
 * native branch asks Win32 about hwnd_, the other works from rect_, hidden_ and the parent chain.
 * Construction only stores state, and a later create() makes the native window or settles the
 * hidden flag. Background painting runs from onDraw or onEraseBackground through drawBackground,
 * which falls back to the top window's picture or a plain fill. Windowless rectangles are relative
 * to the parent, and getRectInTop sums them for both invalidate and findChildAt.
 */
#include "kt/window/ktWindow.h"

#include "kt/draw/PictureDrawing.h"
#include "kt/draw/PictureResource.h"
#include "kt/draw/ktDevice.h"
#include "kt/draw/ktDrawingItem.h"
#include "platform/win32/Constants.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/User.h"
#include "resources/ModuleResources.h"
#include "scene/platform/ModulePath.h"
#include "scene/ports/ktPicture.h"

#include <cstring>

namespace qx {

using namespace win32;

ktWindow::ktWindow(const ktRect& rect, ktWindow* parent, const char* title, bool visible, bool dialogFrame,
                   bool windowless) {
    // Must come before the assignments below, because it resets parent_, visible_ and windowless_.
    // Called from a constructor, it is this class's version that runs, even if a subclass
    // overrides it.
    init();
    dialogFrame_ = dialogFrame;
    visible_ = visible;
    parent_ = parent;
    // Under a windowless top window a child becomes windowless too, even when the caller passed
    // false.
    windowless_ = windowless || (parent && parent->topWindow()->isWindowless());
    setTitle(title);
    rect_ = rect;
    // Native children are not entered here; findChildAt reaches them through the system's own
    // enumeration.
    if (parent && windowless_) parent->addChild(this);
}

ktWindow::~ktWindow() {
    // Only a native window's own property is cleared: an attached foreign window is the host's, and no property of
    // it was ever set.
    if (!windowless_ && hwnd_) SetPropA(hwnd_, kWindowProperty, nullptr);
    if (parent_) parent_->removeChild(this);
    // The children outlive a parent that is deleted first only as windows without a parent, never pointing at it.
    for (int32_t i = 0; i < children_.count(); ++i) childAt(i)->parent_ = nullptr;
    // The property is already cleared, so messages sent while the native window is destroyed no
    // longer lead from it to this object.
    if (!windowless_ && hwnd_) DestroyWindow(hwnd_);
}

// A windowless window borrows the handle of its top window. When it is itself the top, its own
// hwnd_ is the answer, set by attach or else null; without that test the call would recurse
// forever.
HWND ktWindow::handle() const {
    if (!windowless_) return hwnd_;
    ktWindow* top = const_cast<ktWindow*>(this)->topWindow();
    return top == this ? hwnd_ : top->handle();
}

void ktWindow::reposition(const ktRect& rect, ktWindow* parent) {
    rect_ = rect;
    parent_ = parent;
    SetWindowPos(hwnd_, nullptr, rect.left(), rect.top(), rect.width(), rect.height(), SWP_NOZORDER);
}

void ktWindow::typeName(char* buffer) const {
    std::strcpy(buffer, "ktWindow");
}

void ktWindow::clientRect(ktRect& out) const {
    if (windowless_) {
        out = rect_;
        out.moveToOrigin();
        return;
    }
    RECT r{0, 0, 0, 0};
    GetClientRect(hwnd_, &r);
    out.set(r.left, r.top, r.right, r.bottom);
}

void ktWindow::getRect(ktRect& out) const {
    out = rect_;
}

void ktWindow::setRect(const ktRect& rect) {
    rect_ = rect;
}

void ktWindow::invalidate() {
    if (!windowless_) {
        InvalidateRect(hwnd_, nullptr, FALSE);
        return;
    }
    ktRect inTop;
    getRectInTop(inTop);
    RECT r;
    inTop.toRECT(&r);
    InvalidateRect(topWindow()->handle(), &r, FALSE);
}

// A windowless window has no paint message of its own to force, so it draws at once by calling
// onDraw with an empty event.
void ktWindow::update() {
    if (!windowless_) {
        UpdateWindow(hwnd_);
        return;
    }
    if (hidden_) return;
    ktEvent e(this);
    onDraw(e);
}

// A native window is repainted before this returns. A windowless one only has its area marked in
// the top window and is drawn when that window next paints.
void ktWindow::redraw() {
    invalidate();
    if (!windowless_) update();
}

void ktWindow::centerOnScreen() {
    // Centred by the stored rectangle's size, each coordinate cut to 16 bits as the system's window positions are.
    int x = static_cast<int16_t>((GetSystemMetrics(SM_CXSCREEN) - rect_.width()) / 2);
    int y = static_cast<int16_t>((GetSystemMetrics(SM_CYSCREEN) - rect_.height()) / 2);
    // SWP_NOSIZE makes the system ignore the zero width and height.
    SetWindowPos(hwnd_, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

void ktWindow::beforeShow() {}

void ktWindow::setBackgroundPicture(int32_t resourceId) {
    backgroundId_ = resourceId;
    if (resourceId != 0) {
        ensureModuleResources();
        background_ = pictureFromResource(instance_, resourceId);
    } else {
        background_.reset();
    }
}

void ktWindow::sendCommand(int32_t id, int32_t value, int32_t type) {
    if (!windowless_) {
        // SendMessageA returns only after the window procedure has run; type is not carried in the
        // message. The step through uint32_t keeps a negative id from being sign-extended into a
        // 64-bit WPARAM.
        SendMessageA(hwnd_, kNotifyMessage, static_cast<WPARAM>(static_cast<uint32_t>(id)), static_cast<LPARAM>(value));
        return;
    }
    ktEvent e(this);
    e.id = id;
    e.value = value;
    // kControlNotify is 0x13, or 19, the same number as ktEvent::Message, so it is turned into
    // Command (5) here; other types pass unchanged.
    e.setType(type == kControlNotify ? ktEvent::Command : type);
    onCommand(e);
}

char* ktWindow::title() {
    return title_;
}

void ktWindow::setTitle(const char* text) {
    // Null keeps the present title. Only the buffer changes here: create() hands it to the system,
    // and a caption already on screen is not touched.
    if (!text) return;
    // At most 259 characters: a longer title is cut, never written past the buffer.
    size_t length = strnlen(text, kTitleSize - 1);
    std::memcpy(title_, text, length);
    title_[length] = '\0';
}

void ktWindow::activate() {}

void ktWindow::show() {
    if (windowless_) {
        hidden_ = false;
        return;
    }
    ShowWindow(hwnd_, SW_SHOW);
    InvalidateRect(hwnd_, nullptr, FALSE);
}

void ktWindow::hide() {
    if (windowless_) {
        hidden_ = true;
        return;
    }
    ShowWindow(hwnd_, SW_HIDE);
    InvalidateRect(hwnd_, nullptr, FALSE);
}

bool ktWindow::onCommand(ktEvent&) {
    return true;
}

ktWindow* ktWindow::parent() const {
    return parent_;
}

int32_t ktWindow::id() const {
    return id_;
}

int32_t ktWindow::commandValue() {
    return 0;
}

void ktWindow::drawDebugCross() {
    ktDevice device(this, true);
    if (!device.hdc()) return;
    ktRect r;
    clientRect(r);
    ktColor red(0xFFFF, 0, 0);
    ktPen pen(2, &red);
    pen.selectInto(&device);
    device.moveTo(r.left(), r.top());
    device.lineTo(r.right(), r.bottom());
    device.moveTo(r.right(), r.top());
    device.lineTo(r.left(), r.bottom());
}

// Climbs to the ancestor without a parent, whichever kind the windows on the way are; a window
// without a parent is its own top.
ktWindow* ktWindow::topWindow() {
    if (windowless_) return parent_ ? parent_->topWindow() : this;
    ktWindow* current = this;
    while (current->parent_) current = current->parent_;
    return current;
}

bool ktWindow::dragEnter(ktWindow*, ktEvent&) {
    return false;
}
bool ktWindow::dragLeave(ktWindow*, ktEvent&) {
    return false;
}
bool ktWindow::dragOver(ktWindow*, ktEvent&, bool*) {
    return false;
}
bool ktWindow::drop(ktWindow*, ktEvent&) {
    return false;
}

void ktWindow::windowRect(ktRect& out) const {
    RECT r{0, 0, 0, 0};
    GetWindowRect(hwnd_, &r);
    out.set(r.left, r.top, r.right, r.bottom);
}

void ktWindow::convertRect(ktRect& r, ktWindow* other) {
    ktPoint d;
    offsetTo(d, other);
    r.offset(d.x(), d.y());
}

void ktWindow::convertPoint(ktPoint& p, ktWindow* other) {
    ktPoint d;
    offsetTo(d, other);
    p.offset(d.x(), d.y());
}

// Subtracts screen positions, so the two windows need not be related, but each needs its own hwnd_
// for windowRect. With this window at (150, 200) and a parentless other at (100, 100), the result
// is (50, 80): 100 down, less the caption allowance of 20.
void ktWindow::offsetTo(ktPoint& out, ktWindow* other) {
    ktRect mine, theirs;
    windowRect(mine);
    other->windowRect(theirs);
    int32_t dy = mine.top() - theirs.top();
    // A top-level window's client area starts below its caption; the frame's width is not taken off.
    if (!other->parent()) dy -= kCaptionAllowance;
    out.set(mine.left() - theirs.left(), dy);
}

bool ktWindow::onCreate(ktEvent& e) {
    // Zero is the WM_CREATE answer that lets creation go on; -1 would make the system destroy the
    // window.
    e.setResult(0);
    return false;
}

bool ktWindow::onDraw(ktEvent&) {
    ktPaintDevice device(this);
    if (device.hdc()) drawBackground(device);
    return false;
}

bool ktWindow::onEraseBackground(ktEvent& e) {
    HDC dc = reinterpret_cast<HDC>(e.wParam);
    // The message carries its device context in wParam; an event built without a message has 0
    // there, and nothing is drawn.
    if (!dc) return false;
    ktDevice device(dc);
    drawBackground(device);
    return false;
}

bool ktWindow::onDestroy(ktEvent&) {
    return true;
}
bool ktWindow::onResize(ktEvent&) {
    return true;
}
bool ktWindow::onDoubleClick(ktEvent&) {
    return true;
}
bool ktWindow::onMouseDown(ktEvent&) {
    return true;
}
bool ktWindow::onKillFocus(ktEvent&) {
    return true;
}
bool ktWindow::onMouseUp(ktEvent&) {
    return true;
}
bool ktWindow::onMouseMove(ktEvent&) {
    return true;
}
bool ktWindow::onKeyDown(ktEvent&) {
    // Unlike the mouse handlers, the default answer is false, so an unhandled key does not go on
    // to the system's default processing.
    return false;
}
bool ktWindow::onMessage(ktEvent&) {
    return true;
}

// Calls the virtual style(), exStyle() and className(). When a constructor calls it, overrides in
// classes derived further are not yet in effect, so the class whose constructor makes the call
// decides the look.
void ktWindow::create() {
    if (windowless_) {
        hidden_ = !visible_;
        return;
    }
    registerClasses();
    DWORD windowStyle = style();
    DWORD extended = exStyle();
    char name[64];
    className(name);
    RECT r;
    rect_.toRECT(&r);
    HWND parentWindow = nullptr;
    if (!parent_) {
        windowStyle |= WS_POPUP;
        // Grows the rectangle by the frame and caption, so rect_ gives the client size of a
        // parentless window. For such a window the id is passed in the menu argument, hence a
        // nonzero id counts as having a menu.
        AdjustWindowRectEx(&r, windowStyle, id_ != 0, extended);
    } else {
        parentWindow = parent_->handle();
    }
    // The object travels as the creation parameter, which messages sent during this call can
    // carry; the property below is set only after the call has returned.
    HWND created =
        CreateWindowExA(extended, name, title_, windowStyle, r.left, r.top, r.right - r.left, r.bottom - r.top,
                        parentWindow, reinterpret_cast<HMENU>(static_cast<intptr_t>(id_)), instance_, this);
    if (!created) {
        // The failure is not reported: the object stays a data holder and later native calls fail harmlessly.
        (void)GetLastError();
        return;
    }
    hwnd_ = created;
    SetPropA(hwnd_, kWindowProperty, this);
    if (!parent_) {
        RECT outer;
        GetWindowRect(hwnd_, &outer);
        int outerWidth = outer.right - outer.left;
        int outerHeight = outer.bottom - outer.top;
        // Centred across, with one third of the free height above and two thirds below.
        int x = (GetSystemMetrics(SM_CXSCREEN) - outerWidth) / 2;
        // On a screen 1080 high, a window 480 high leaves 600 free, and 600 * 2 / 6 puts it at y =
        // 200.
        int y = ((GetSystemMetrics(SM_CYSCREEN) - outerHeight) * 2) / 6;
        SetWindowPos(hwnd_, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    }
}

void ktWindow::setId(int32_t id) {
    id_ = id;
}

void ktWindow::onIdle() {}

void ktWindow::registerClasses() {
    // The MDI class is not registered: no window of the system is created as an MDI child.
    WNDCLASSA existing;
    // Every native create() comes through here, so the class is registered only when the system
    // does not know it yet.
    if (!GetClassInfoA(instance_, kClassName, &existing)) {
        ensureModuleResources();
        WNDCLASSA wc{};
        // Without CS_DBLCLKS the system would send no double-click messages to windows of this
        // class.
        wc.style = CS_DBLCLKS | CS_NOCLOSE;
        wc.lpfnWndProc = ktWindowProc;
        wc.hInstance = instance_;
        wc.hIcon = LoadIconA(instance_, MAKEINTRESOURCEA(kClassIconId));
        wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        wc.hbrBackground = CreateSolidBrush(kClassBackground);
        wc.lpszMenuName = kClassName;
        wc.lpszClassName = kClassName;
        RegisterClassA(&wc);
    }
    // Global atoms are counted: each call adds one reference to the name, even when the class
    // already existed.
    GlobalAddAtomA(kClassName);
}

// Gives back one atom reference and unregisters the class only once the name is no longer found,
// so calls have to balance those of registerClasses.
void ktWindow::unregisterClasses() {
    ATOM atom = GlobalFindAtomA(kClassName);
    if (atom) GlobalDeleteAtom(atom);
    if (!GlobalFindAtomA(kClassName)) UnregisterClassA(kClassName, instance_);
}

DWORD ktWindow::exStyle() const {
    return dialogFrame_ ? WS_EX_DLGMODALFRAME : 0;
}

DWORD ktWindow::style() const {
    DWORD s = parent_ ? (WS_CHILD | WS_CLIPSIBLINGS) : (WS_CAPTION | WS_SYSMENU);
    if (visible_) s |= WS_VISIBLE;
    return s;
}

void ktWindow::className(char* buffer) const {
    std::strcpy(buffer, kClassName);
}

void ktWindow::captureMouse() {
    // There is no native window of its own to capture with, so captured_ stays false.
    if (windowless_) return;
    captured_ = true;
    SetCapture(hwnd_);
}

void ktWindow::releaseMouse() {
    if (windowless_) return;
    // Cleared before the call, so a handler that runs during ReleaseCapture already sees the mouse
    // as free.
    captured_ = false;
    ReleaseCapture();
}

// Meant for construction only: on a live window it would forget hwnd_ without destroying it. The
// rectangle, the children and dialogFrame_ are left alone.
void ktWindow::init() {
    hwnd_ = nullptr;
    parent_ = nullptr;
    originX_ = 0;
    originY_ = 0;
    paintDC_ = nullptr;
    title_[0] = '\0';
    captured_ = false;
    visible_ = true;
    id_ = 0;
    instance_ = static_cast<HINSTANCE>(moduleHandle());
    backgroundId_ = 0;
    background_.reset();
    windowless_ = false;
    hidden_ = false;
}

// The system's answer for a native window also counts hidden ancestors; the windowless flag speaks
// for this window alone.
bool ktWindow::isHidden() const {
    if (windowless_) return hidden_;
    return !IsWindowVisible(hwnd_);
}

void ktWindow::getRectInTop(ktRect& out) {
    if (!windowless_) {
        RECT r{0, 0, 0, 0};
        GetClientRect(hwnd_, &r);
        POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
        MapWindowPoints(hwnd_, topWindow()->handle(), corners, 2);
        out.set(corners[0].x, corners[0].y, corners[1].x, corners[1].y);
        return;
    }
    // Adds the left and top of each ancestor, the top window included, then the attach origin.
    // With left edges 10 for this window, 100 for its parent and 0 for the top, and an origin of
    // 8, the result is 118.
    out = rect_;
    addParentOffsets(out);
    ktWindow* top = topWindow();
    out.offset(top->originX_, top->originY_);
}

void ktWindow::addParentOffsets(ktRect& r) const {
    if (!parent_) return;
    r.offset(parent_->rect_.left(), parent_->rect_.top());
    parent_->addParentOffsets(r);
}

bool ktWindow::fillBackground(ktDevice& device) {
    ktWindow* top = topWindow();
    if (top->background_) {
        // A native child over the top window's picture puts back the part it covers: it may paint on its own (a
        // check box ticked, a label changed) while its parent does not, and what it draws over that part (text
        // blended into it) must not land on what it drew before.
        if (top != this && !windowless_) {
            ktRect inTop;
            getRectInTop(inTop);
            ktRect r;
            clientRect(r);
            drawPicturePart(device, *top->background_, inTop, r);
        }
        return true;
    }
    ktRect r;
    clientRect(r);
    ktBrush brush(ktColor(1));
    device.fillRect(r, brush);
    return false;
}

void ktWindow::drawBackground(ktDevice& device) {
    // A window's own picture goes first, drawn from its corner. This also covers the top window
    // itself, for which fillBackground would draw nothing when a picture is set.
    if (background_) {
        drawPicture(device.hdc(), *background_, 0, 0);
    } else {
        fillBackground(device);
    }
}

// Only records the host's window and the offset that getRectInTop adds; no property is set on the
// foreign window.
void ktWindow::attach(HWND window, int32_t x, int32_t y) {
    hwnd_ = window;
    originX_ = x;
    originY_ = y;
}

// The context is kept on the top window alone; paintDC() of a lower window returns that window's
// own field and does not look upwards.
void ktWindow::setPaintDC(HDC dc) {
    ktWindow* window = this;
    while (window->topWindow() != window) window = window->topWindow();
    window->paintDC_ = dc;
}

void ktWindow::addChild(ktWindow* child) {
    for (int32_t i = 0; i < children_.count(); ++i) {
        // A child is listed once. removeChild takes out only the first match, so a duplicate would
        // leave a dangling pointer after the child is deleted.
        if (childAt(i) == child) return;
    }
    children_.add(child);
}

void ktWindow::removeChild(ktWindow* child) {
    for (int32_t i = 0; i < children_.count(); ++i) {
        if (childAt(i) == child) {
            // The order of the others is kept because it decides hit-testing and drawing; the
            // storage is not shrunk.
            children_.removeAt(i, 1, false);
            return;
        }
    }
}

} // namespace qx

namespace qx {

using namespace win32;

namespace {

// The point is in client coordinates of top. The field found is both the window to search next and
// the result.
struct ChildSearch {
    HWND top;
    int32_t x;
    int32_t y;
    HWND found;
};

// Enumeration callback: TRUE goes on to the next window, FALSE stops at the first hit. Corners
// pass through screen coordinates into those of top, to match the point. Right and bottom edges
// are outside, so a window from 0 to 100 covers 0 to 99.
BOOL findVisibleChild(HWND w, LPARAM lParam) {
    auto* search = reinterpret_cast<ChildSearch*>(lParam);
    if (!IsWindowVisible(w)) return TRUE;
    RECT r{0, 0, 0, 0};
    GetClientRect(w, &r);
    POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
    for (POINT& p : corners) {
        ClientToScreen(w, &p);
        ScreenToClient(search->top, &p);
    }
    if (search->x >= corners[0].x && search->x < corners[1].x && search->y >= corners[0].y &&
        search->y < corners[1].y) {
        search->found = w;
        return FALSE;
    }
    return TRUE;
}

} // namespace

ktWindow* ktWindow::findChildAt(int32_t x, int32_t y) {
    if (!windowless_) {
        ChildSearch search{topWindow()->handle(), x, y, hwnd_};
        HWND previous;
        // Each round searches inside the last hit, and a round that finds nothing new ends the
        // loop with the deepest window.
        do {
            previous = search.found;
            EnumChildWindows(previous, findVisibleChild, reinterpret_cast<LPARAM>(&search));
        } while (search.found != previous);
        if (search.found && search.found != hwnd_) return windowOf(search.found);
        return nullptr;
    }
    if (hidden_) return nullptr;
    ktPoint p(x, y);
    for (int32_t i = 0; i < children_.count(); ++i) {
        ktWindow* child = childAt(i);
        // Descendants are asked before the child itself, so the deepest match wins, even one lying
        // outside its parent's rectangle. A hidden child answers null for its whole branch. Among
        // siblings the earlier in the list wins.
        if (child->hasChildren()) {
            if (ktWindow* deeper = child->findChildAt(x, y)) return deeper;
        }
        if (child->hidden_) continue;
        ktRect r;
        child->getRectInTop(r);
        if (x >= r.left() && x < r.right() && y >= r.top() && y < r.bottom()) return child;
    }
    return nullptr;
}

void ktWindow::drawWindowTree(ktWindow* window) {
    // Returning before the loop leaves out the whole branch below a hidden window. Otherwise
    // children draw first, in list order, and their parent after them.
    if (window->hidden_) return;
    for (int32_t i = 0; i < window->children_.count(); ++i) drawWindowTree(window->childAt(i));
    ktEvent e(window);
    window->onDraw(e);
}

void ktWindow::drawNow(bool withChildren) {
    ktEvent e(this);
    if (withChildren) {
        for (int32_t i = 0; i < children_.count(); ++i) drawWindowTree(childAt(i));
    }
    // The hidden flag holds back only this window's own drawing; the loop above has already
    // visited the children.
    if (!hidden_) onDraw(e);
}

} // namespace qx
