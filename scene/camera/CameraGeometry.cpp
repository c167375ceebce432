#include "scene/camera/CameraGeometry.h"

#include "scene/math/Matrix4.h"

#include <cmath>
#include <cstdlib>

namespace qx {

ViewRect frameRectIn(const ViewRect& viewer, double frameAspect, double underScan) {
    ViewRect out;
    const int32_t w = std::abs(viewer.x1 - viewer.x0);
    const int32_t h = std::abs(viewer.y1 - viewer.y0);
    // A viewer without area or a frame without a usable aspect has no frame to mark; the ratio below would divide
    // by zero or truncate an infinity.
    if (w <= 0 || h <= 0 || !(frameAspect > 0.0) || !std::isfinite(frameAspect)) return out;
    const double ratio = static_cast<double>(w) / static_cast<double>(h);
    if (ratio > frameAspect) {
        const int32_t fw = static_cast<int32_t>(h * frameAspect);
        const int32_t off = (w - fw) / 2;
        out = {off, w - off - 1, viewer.y0, viewer.y1};
    } else if (ratio < frameAspect) {
        const int32_t fh = static_cast<int32_t>(w / frameAspect);
        const int32_t off = (h - fh) / 2;
        out = {viewer.x0, viewer.x1, off, h - off - 1};
    } else {
        return out;
    }
    if (underScan > 0.0) {
        // Scene text can carry any under-scan; keep the products inside the integer range before truncating.
        const double limit = 2147483647.0;
        const int32_t dx = static_cast<int32_t>(std::fmin(w * underScan, limit)) / 2;
        const int32_t dy = static_cast<int32_t>(std::fmin(h * underScan, limit)) / 2;
        out.x0 += dx;
        out.x1 -= dx;
        out.y0 += dy;
        out.y1 -= dy;
    }
    return out;
}

double fieldOfViewOf(double lens, double aperture) {
    return 2.0 * std::atan2(aperture / 2.0, lens) * Matrix4::kRadToDeg;
}

double lensForFieldOfView(double aperture, double degrees) {
    return (aperture / 2.0) / std::tan(degrees * Matrix4::kDegToRad / 2.0);
}

} // namespace qx
