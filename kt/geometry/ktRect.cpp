/*
 * Works out sizes, centres, moves and anchored resizes from the four edges, read and written one
 * at a time through the virtual accessors. Nothing is cached or clamped, so crossed edges give a
 * negative width or height and still move intact. Each setter takes effect at once, and a later
 * step of the same method sees the edge already changed.
 */
#include "kt/geometry/ktRect.h"

namespace qx {

// C++ integer division truncates toward zero, which is the rounding the layout relies on.
int32_t ktRect::centerX() const {
    return (right() - left()) / 2 + left();
}

int32_t ktRect::centerY() const {
    return (bottom() - top()) / 2 + top();
}

void ktRect::setWidth(int32_t w, int32_t anchor) {
    switch (anchor) {
    case 0:
        setRight(left() + w);
        break;
    case 1:
        setLeft(right() - w);
        break;
    case 2: {
        // The centre is read before either edge moves, because centerX() would follow the new left
        // edge. The halves drop the odd pixel: width 3 on 0..10 gives c = 5, then 4..6, and the
        // last step makes it 4..7.
        int32_t c = centerX();
        setLeft(c - w / 2);
        setRight(c + w / 2);
        if (width() < w) setRight(right() + 1);
        break;
    }
    default:
        break;
    }
}

void ktRect::setHeight(int32_t h, int32_t anchor) {
    switch (anchor) {
    case 0:
        setBottom(top() + h);
        break;
    case 1:
        setTop(bottom() - h);
        break;
    case 2: {
        int32_t c = centerY();
        setTop(c - h / 2);
        setBottom(c + h / 2);
        if (height() < h) setBottom(bottom() + 1);
        break;
    }
    default:
        break;
    }
}

void ktRect::moveTo(int32_t x, int32_t y) {
    offset(x - left(), y - top());
}

void ktRect::growHeight(int32_t delta, int32_t anchor) {
    setHeight(height() + delta, anchor);
}

void ktRect::growWidth(int32_t delta, int32_t anchor) {
    setWidth(width() + delta, anchor);
}

void ktRect::inset(int32_t dx, int32_t dy) {
    // Negative amounts grow the rectangle; amounts beyond half the size cross the edges.
    setLeft(left() + dx);
    setRight(right() - dx);
    setTop(top() + dy);
    setBottom(bottom() - dy);
}

void ktRect::moveCenterTo(int32_t x, int32_t y) {
    moveCenterXTo(x);
    moveCenterYTo(y);
}

void ktRect::moveCenterXTo(int32_t x) {
    // Shifting by the distance from the truncated centre keeps the width: 10..15 has centre 12, so
    // moving it to 20 gives 18..23.
    offset(x - centerX(), 0);
}

void ktRect::moveCenterYTo(int32_t y) {
    offset(0, y - centerY());
}

int32_t ktRect::width() const {
    return right() - left();
}

int32_t ktRect::height() const {
    return bottom() - top();
}

void ktRect::set(int32_t l, int32_t t, int32_t r, int32_t b) {
    setLeft(l);
    setTop(t);
    setRight(r);
    setBottom(b);
}

void ktRect::setXYWH(int32_t x, int32_t y, int32_t w, int32_t h) {
    set(x, y, x + w, y + h);
}

void ktRect::moveToOrigin() {
    offset(-left(), -top());
}

void ktRect::offset(int32_t dx, int32_t dy) {
    setLeft(left() + dx);
    setRight(right() + dx);
    setTop(top() + dy);
    setBottom(bottom() + dy);
}

bool ktRect::Contains(const ktPoint& p) const {
    return left() <= p.getX() && p.getX() <= right() && top() <= p.getY() && p.getY() <= bottom();
}

void ktRect::toRECT(win32::RECT* out) const {
    out->left = left();
    out->top = top();
    out->right = right();
    out->bottom = bottom();
}

} // namespace qx
