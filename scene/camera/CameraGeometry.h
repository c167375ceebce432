// The parts of camera view geometry that need no camera: the frame rectangle inside a viewer and the lens / field
// of view relation. CameraBase builds on them.
#pragma once

#include <cstdint>

namespace qx {

// A viewer rectangle in pixels; callers pass {0, width, 0, height}.
struct ViewRect {
    int32_t x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    bool operator==(const ViewRect&) const = default;
};

// The camera frame of aspect frameAspect (render width / render height) centred in the viewer, inset on each side
// by half the under-scan fraction. A frame of the viewer's own shape, or a viewer or aspect with no size, gives
// {0, 0, 0, 0}: the frame fills the viewer and there is nothing to mark.
ViewRect frameRectIn(const ViewRect& viewer, double frameAspect, double underScan);

// Horizontal field of view in degrees of a lens (focal length) over an aperture (film width), both in millimetres.
double fieldOfViewOf(double lens, double aperture);
// The focal length that gives a horizontal field of view of the given degrees over the aperture.
double lensForFieldOfView(double aperture, double degrees);

} // namespace qx
