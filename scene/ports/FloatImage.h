// FloatImage: an image as the texture lookups of surface shading see it. The renderer owns the images and their
// pixels (loaded from files, or layers of the host composition); the scene model only samples them through this
// interface.
#pragma once

#include "scene/math/ColorRGBA.h"

#include <cstdint>

namespace qx {

class FloatImage {
public:
    virtual ~FloatImage() = default;

    // 0 with the size in pixels, or -1 when the image has no pixels.
    virtual int32_t size(int32_t& width, int32_t& height) const = 0;
    // The average colour over the rectangle from (x0, y0) to (x1, y1) in pixel coordinates (pixel centres at whole
    // numbers), each coordinate held inside the image, partial pixels weighted by the part covered; channels 0 to
    // 1, alpha 1 for images without alpha. The colour is set to (0, 0, 0, 0) first; -1 when the held coordinates
    // still fall outside the image (coordinates that are not numbers).
    virtual int32_t sampleArea(double x0, double y0, double x1, double y1, ColorRGBA& out) const = 0;
    virtual bool hasAlpha() const = 0;

    // Channel 0, 1, 2: red, green, blue of colour; 3: its alpha when the image has an alpha channel, else its
    // brightness 0.299 red + 0.587 green + 0.114 blue. Any other channel returns -1 and leaves out untouched.
    int32_t channel(const ColorRGBA& colour, int32_t channel, float& out) const;
};

} // namespace qx
