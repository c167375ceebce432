// ktDragCtl: a control that can be dragged onto other windows. Pressing it and moving the pointer out of it starts a
// drag: the window under the pointer is asked through its drag hooks (dragEnter, dragOver, dragLeave, drop) whether
// it takes the dragged control, an inverted outline of the control follows the pointer, and releasing over a window
// that took it drops it there; a release anywhere else is an ordinary click. A payload of 0 makes the control not
// draggable; drop targets read the payload (the kind of item a swatch dock holds) and whether Alt was down at the
// press.
//
//     class Dock : public ktDragCtl { ... };                     // creates its native window itself
//     class Bin : public ktWindow {                                // a drop target
//         bool dragEnter(ktWindow* w, ktEvent&) override { return payloadOf(w) == kMaterials; }
//     };
//
// Like ktControl it does not create its native window; the class that derives from it does. The drop target is not
// owned and must outlive the drag.
#pragma once

#include "kt/window/ktControl.h"

namespace qx {

class ktDragCtl : public ktControl {
public:
    ktDragCtl(const ktRect& rect, ktWindow* parent, const char* title, int32_t id, int32_t dragPayload);
    ~ktDragCtl() override = default;

    bool onMouseDown(ktEvent& e) override;
    bool onMouseUp(ktEvent& e) override;
    bool onMouseMove(ktEvent& e) override;

    // true; subclasses refuse some drags by answering false.
    virtual bool canDrag();
    // Inverts the outline rectangle at the last drag point; drawing it twice removes it.
    virtual void drawDragOutline();

    int32_t dragPayload() const { return dragPayload_; }
    bool altAtPress() const { return altAtPress_; }
    bool isDragging() const { return dragging_; }
    bool isOutlineShown() const { return outlineShown_; }
    ktWindow* dropTarget() const { return dropTarget_; }

protected:
    int32_t dragPayload_ = 0;
    bool dragging_ = false;
    bool targetAccepted_ = false;
    ktWindow* dropTarget_ = nullptr;
    ktPoint lastPoint_;
    bool outlineShown_ = false;
    bool altAtPress_ = false;

private:
    bool draggable();
};

} // namespace qx
