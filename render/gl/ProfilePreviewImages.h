// ProfilePreviewImages: the pixel images of the material set-up view, drawn here since the module's resources are
// our own: the four labels (smoothed light-grey letters on white) and the seven 13 x 13 material markers (shaded
// green round buttons with the digits 1 to 6, and a red one with a black cross for no material). RGB, three bytes a
// pixel, rows from the bottom up, as glDrawPixels takes them with alignment 1.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qx {

struct PreviewImage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgb;

    const uint8_t* at(int32_t x, int32_t yFromBottom) const {
        return rgb.data() + (static_cast<size_t>(yFromBottom) * width + x) * 3;
    }
};

enum class PreviewLabel { kHoles, kOutside, kBack, kFront };

constexpr int32_t kMarkerSide = 13;

const PreviewImage& previewLabel(PreviewLabel label);
// Material index 0 .. 5: markers 1 to 6; any other index the no-material marker.
const PreviewImage& materialMarker(int32_t materialIndex);

} // namespace qx
