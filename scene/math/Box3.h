// Box3: an axis-aligned 3D box of three ranges.
#pragma once

#include "scene/math/Range.h"
#include "scene/math/Vector3.h"

namespace qx {

struct Box3 {
    Range x, y, z;

    Box3() = default;
    // Stored unordered: a > b on an axis makes that range empty.
    Box3(const Vector3& a, const Vector3& b) { set(a, b); }

    void reset() {
        x.reset();
        y.reset();
        z.reset();
    }
    void set(const Vector3& a, const Vector3& b) {
        x.set(a.x, b.x);
        y.set(a.y, b.y);
        z.set(a.z, b.z);
    }
    void extend(const Vector3& p) {
        x.extend(p.x);
        y.extend(p.y);
        z.extend(p.z);
    }
    // An empty b changes nothing.
    void extendByBox(const Box3& b) {
        extendRange(x, b.x);
        extendRange(y, b.y);
        extendRange(z, b.z);
    }
    Vector3 minCorner() const { return Vector3(x.min, y.min, z.min); }
    Vector3 maxCorner() const { return Vector3(x.max, y.max, z.max); }
    // Corner i takes the max of x for bit 0, of y for bit 1, of z for bit 2.
    void corners(Vector3 out[8]) const {
        for (int i = 0; i < 8; ++i)
            out[i] = Vector3((i & 1) ? x.max : x.min, (i & 2) ? y.max : y.min, (i & 4) ? z.max : z.min);
    }
    // (0, 0, 0) for an unextended box: the empty bounds cancel.
    Vector3 center() const { return Vector3((x.min + x.max) * 0.5, (y.min + y.max) * 0.5, (z.min + z.max) * 0.5); }

private:
    static void extendRange(Range& r, const Range& b) {
        if (b.min < r.min) r.min = b.min;
        if (b.max > r.max) r.max = b.max;
    }
};

} // namespace qx
