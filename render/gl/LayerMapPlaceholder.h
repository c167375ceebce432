// LayerMapPlaceholder: the module's bitmap 339, the image that stands in for a host layer map that is not
// installed: 80 x 80 pixels, a grey field with white horizontal stripes and dark diagonal lines, and in black
// letters the word "layer" above the word "MAP". Drawn here, since the module's resources are our own.
//
//   ktPicture bitmap = layerMapPlaceholderBitmap();          // as the resource holds it: BGR, bottom row first
//   std::vector<uint8_t> rgb;
//   if (resourceImageRows(bitmap, rgb) == 0) { ... }         // RGB rows from the top, for an image of the cache
#pragma once

#include "scene/ports/ktPicture.h"

#include <cstdint>
#include <vector>

namespace qx {

constexpr int32_t kLayerMapBitmapId = 339;
constexpr int32_t kLayerMapBitmapSide = 80;

// The 24-bit bitmap; its memory row 0 is the bottom row of the image, as a bitmap resource stores it.
ktPicture layerMapPlaceholderBitmap();

// The image rows of a bitmap resource: image row r takes the bitmap's memory row (height - 1 - r), blue, green, red
// becoming red, green, blue. -1 for a bitmap without pixels or of another depth than 24 or 32 bits.
[[nodiscard]] int32_t resourceImageRows(const ktPicture& bitmap, std::vector<uint8_t>& rgb);

} // namespace qx
