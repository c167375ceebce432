// ktRect: the window library's rectangle of four int32 edges (left, top, right, bottom), never normalised, with the
// layout operations the windows and controls use to place things (anchored resizing, centring, insetting).
// Every composite operation goes through the virtual accessors and setters, so a subclass that changes one edge
// accessor changes them all consistently.
//
//     ktRect r(10, 0, 20, 0);
//     r.setWidth(5, 2);          // keep the centre: left 13, right 18 (odd widths get the extra pixel on the right)
//     r.Contains(ktPoint(18, 0)) // true: both the right and the bottom edge are inside
#pragma once

#include "kt/geometry/ktPoint.h"
#include "platform/win32/Types.h"

#include <cstdint>

namespace qx {

class ktRect {
public:
    ktRect() = default;
    ktRect(int32_t left, int32_t top, int32_t right, int32_t bottom)
        : left_(left), top_(top), right_(right), bottom_(bottom) {}
    ktRect(const ktRect& other) = default;
    ktRect& operator=(const ktRect& other) = default;
    virtual ~ktRect() = default;

    virtual int32_t left() const { return left_; }
    virtual int32_t top() const { return top_; }
    virtual int32_t right() const { return right_; }
    virtual int32_t bottom() const { return bottom_; }
    virtual int32_t centerX() const;
    virtual int32_t centerY() const;
    virtual void setLeft(int32_t v) { left_ = v; }
    virtual void setTop(int32_t v) { top_ = v; }
    virtual void setRight(int32_t v) { right_ = v; }
    virtual void setBottom(int32_t v) { bottom_ = v; }
    // Anchors: 0 keeps the left (top) edge, 1 the right (bottom) edge, 2 the centre; any other anchor changes nothing.
    virtual void setWidth(int32_t w, int32_t anchor);
    virtual void setHeight(int32_t h, int32_t anchor);
    virtual void moveTo(int32_t x, int32_t y);
    virtual void growHeight(int32_t delta, int32_t anchor);
    virtual void growWidth(int32_t delta, int32_t anchor);
    virtual void inset(int32_t dx, int32_t dy);
    virtual void moveCenterTo(int32_t x, int32_t y);
    virtual void moveCenterXTo(int32_t x);
    virtual void moveCenterYTo(int32_t y);
    virtual int32_t width() const;
    virtual int32_t height() const;
    virtual void set(int32_t left, int32_t top, int32_t right, int32_t bottom);
    virtual void setXYWH(int32_t x, int32_t y, int32_t w, int32_t h);
    virtual void moveToOrigin();
    virtual void offset(int32_t dx, int32_t dy);
    // Both edges inclusive: the point (right, bottom) is inside.
    virtual bool Contains(const ktPoint& p) const;
    virtual void toRECT(win32::RECT* out) const;

private:
    int32_t left_ = 0;
    int32_t top_ = 0;
    int32_t right_ = 0;
    int32_t bottom_ = 0;
};

} // namespace qx
