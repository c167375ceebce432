#include "kt/controls/ktDragCtl.h"

#include "kt/draw/ktDevice.h"
#include "platform/win32/Gdi.h"

namespace qx {

using namespace win32;

ktDragCtl::ktDragCtl(const ktRect& rect, ktWindow* parent, const char* title, int32_t id, int32_t dragPayload)
    : ktControl(rect, parent, title, id), dragPayload_(dragPayload) {}

bool ktDragCtl::canDrag() {
    return true;
}

bool ktDragCtl::draggable() {
    return dragPayload_ != 0 && canDrag();
}

bool ktDragCtl::onMouseDown(ktEvent& e) {
    altAtPress_ = e.alt;
    return ktControl::onMouseDown(e);
}

bool ktDragCtl::onMouseMove(ktEvent& e) {
    if (!isPressed() || !draggable()) return ktControl::onMouseMove(e);
    ktRect client;
    clientRect(client);
    // A drag begins only when the pointer leaves the control; coming back changes nothing.
    if (client.Contains(e.point)) return true;
    if (dragging_ && outlineShown_) {
        drawDragOutline();
        outlineShown_ = false;
    }
    ktRect inTop;
    getRectInTop(inTop);
    ktWindow* top = topWindow();
    ktWindow* target = top->findChildAt(e.point.x() + inTop.left(), e.point.y() + inTop.top());
    if (!target) target = top;
    ktEvent copy = e;
    convertPoint(copy.point, target);
    if (target != dropTarget_) {
        if (targetAccepted_ && dropTarget_) dropTarget_->dragLeave(this, copy);
        dropTarget_ = target;
        targetAccepted_ = target->dragEnter(this, copy);
    }
    bool showOutline = true;
    if (targetAccepted_) dropTarget_->dragOver(this, copy, &showOutline);
    lastPoint_ = e.point;
    dragging_ = true;
    if (showOutline) {
        outlineShown_ = true;
        drawDragOutline();
    }
    return true;
}

bool ktDragCtl::onMouseUp(ktEvent& e) {
    if (!draggable()) return ktControl::onMouseUp(e);
    if (dragging_ && outlineShown_) drawDragOutline();
    if (dragging_ && dropTarget_ && targetAccepted_) {
        // The point stays in this control's coordinates; a target converts it itself when it needs it. No click is
        // notified; the hover tracking of the next move clears the hilite and the capture.
        dropTarget_->drop(this, e);
        pressed_ = false;
        // The release was outside this control: the capture the press took goes now, or the next click anywhere in
        // the window would come back here until the pointer happened to move twice.
        inside_ = false;
        if (isCaptured()) releaseMouse();
    } else {
        ktControl::onMouseUp(e);
    }
    dropTarget_ = nullptr;
    targetAccepted_ = false;
    dragging_ = false;
    outlineShown_ = false;
    return true;
}

void ktDragCtl::drawDragOutline() {
    ktWindow* top = topWindow();
    ktDevice surface(top, true);
    if (!surface.hdc()) return;
    ktRect client;
    clientRect(client);
    ktRect mine, topInTop;
    getRectInTop(mine);
    top->getRectInTop(topInTop);
    ktRect outline = client;
    outline.moveCenterTo(lastPoint_.x(), lastPoint_.y());
    outline.offset(mine.left() - topInTop.left(), mine.top() - topInTop.top());
    RECT r;
    outline.toRECT(&r);
    DrawFocusRect(surface.hdc(), &r);
}

} // namespace qx
