/*
 * Reduces a sampled colour to one number; only channel 3 depends on the image itself, through
 * hasAlpha.
 */
#include "scene/ports/FloatImage.h"

namespace qx {

int32_t FloatImage::channel(const ColorRGBA& colour, int32_t channel, float& out) const {
    switch (channel) {
    case 0:
        out = colour.r;
        return 0;
    case 1:
        out = colour.g;
        return 0;
    case 2:
        out = colour.b;
        return 0;
    case 3:
        // The weights sum to 1, so a grey keeps its value.
        out = hasAlpha() ? colour.a : 0.299f * colour.r + 0.587f * colour.g + 0.114f * colour.b;
        return 0;
    default:
        return -1;
    }
}

} // namespace qx
