// ktPoint: the window library's point of two int32 coordinates; events carry one, windows convert them between
// each other's coordinates.
#pragma once

#include "platform/win32/Types.h"

#include <cstdint>

namespace qx {

class ktPoint {
public:
    ktPoint() = default;
    ktPoint(int32_t x, int32_t y) : x_(x), y_(y) {}
    ktPoint(const ktPoint&) = default;
    ktPoint& operator=(const ktPoint&) = default;
    virtual ~ktPoint() = default;

    virtual void set(int32_t x, int32_t y) {
        x_ = x;
        y_ = y;
    }
    virtual void offset(int32_t dx, int32_t dy) {
        x_ += dx;
        y_ += dy;
    }
    virtual int32_t x() const { return x_; }
    virtual int32_t y() const { return y_; }
    virtual int32_t getX() const { return x_; }
    virtual int32_t getY() const { return y_; }
    virtual void toPOINT(win32::POINT* out) const {
        out->x = getX();
        out->y = getY();
    }
    virtual void fromPOINT(const win32::POINT& p) { set(p.x, p.y); }

private:
    int32_t x_ = 0;
    int32_t y_ = 0;
};

} // namespace qx
