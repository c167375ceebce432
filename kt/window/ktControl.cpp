#include "kt/window/ktControl.h"

#include "platform/win32/Constants.h"
#include "platform/win32/User.h"

#include <cstring>

namespace qx {

using namespace win32;

ktControl::ktControl(const ktRect& rect, ktWindow* parent, const char* title, int32_t id)
    : ktWindow(rect, parent, title, true, false, false) {
    ktControl::init();
    controlId_ = id;
}

void ktControl::typeName(char* buffer) const {
    std::strcpy(buffer, "ktControl");
}

int32_t ktControl::id() const {
    return controlId_;
}

void ktControl::init() {
    // The window's own fields were set by its constructor; only the control's are reset here.
    pressed_ = false;
    disabled_ = false;
    controlId_ = 0;
    inside_ = false;
    redrawOnHover_ = false;
    muteClick_ = false;
}

bool ktControl::onMouseDown(ktEvent&) {
    pressed_ = true;
    inside_ = true;
    captureMouse();
    redraw();
    return false;
}

bool ktControl::onMouseUp(ktEvent&) {
    redraw();
    bool wasInside = inside_;
    // Released inside, the control keeps the capture to go on tracking the hover.
    if (!inside_) releaseMouse();
    inside_ = false;
    pressed_ = false;
    if (wasInside && !muteClick_) notify(0, kControlNotify);
    return false;
}

bool ktControl::onDoubleClick(ktEvent&) {
    notify(1, kControlNotify);
    return false;
}

bool ktControl::onMouseMove(ktEvent& e) {
    bool over = true;
    if (isWindowless()) over = topWindow()->findChildAt(e.point.x(), e.point.y()) == this;
    if (over && hitTest(e.point)) {
        if (!inside_) {
            inside_ = true;
            onMouseEnter(e.point);
        }
    } else if (inside_) {
        inside_ = false;
        onMouseLeave(e.point);
    } else if (isCaptured() && !pressed_) {
        // A release inside clears the hover but keeps the capture; a pointer that then leaves without re-entering
        // must still let it go, or the next press anywhere would be this control's click.
        releaseMouse();
    }
    return false;
}

bool ktControl::hitTest(const ktPoint& p) {
    ktRect r;
    if (isWindowless()) {
        getRectInTop(r);
        return r.Contains(p);
    }
    clientRect(r);
    r.moveToOrigin();
    if (!r.Contains(p)) return false;
    POINT point{p.x(), p.y()};
    return ChildWindowFromPointEx(handle(), point, CWP_SKIPINVISIBLE | CWP_SKIPDISABLED) == handle();
}

void ktControl::redraw() {
    ktWindow::redraw();
}

void ktControl::disable() {
    disabled_ = true;
    redraw();
}

void ktControl::enable() {
    disabled_ = false;
    redraw();
}

bool ktControl::isDisabled() const {
    return disabled_;
}

void ktControl::onMouseEnter(const ktPoint&) {
    if (redrawOnHover_) redraw();
    captureMouse();
}

void ktControl::onMouseLeave(const ktPoint&) {
    if (!isPressed()) releaseMouse();
    if (redrawOnHover_) redraw();
}

bool ktControl::isHilited() const {
    return inside_;
}

bool ktControl::isHilitedAndPressed() const {
    return inside_ && isPressed();
}

bool ktControl::isPressed() const {
    return pressed_;
}

void ktControl::enableHoverRedraw() {
    redrawOnHover_ = true;
}

void ktControl::notify(int32_t value, int32_t type) {
    if (disabled_) return;
    if (ktWindow* p = parent()) p->sendCommand(controlId_, value, type);
}

} // namespace qx
