// Drawing pictures through the window library's devices.
//
//     drawPictureAt(device, picture, 10, 10);                                   // the whole picture
//     drawPictureAt(device, frame, 0, 0, RowOrder::BottomFirst);                // rows as OpenGL reads them back
//     drawPicturePart(device, skin, ktRect(0, 20, 16, 36), ktRect(4, 4, 0, 0));  // a 16 x 16 part at (4, 4)
//
// Pictures are drawn unscaled: a target's right and bottom are not used.
#pragma once

#include "kt/draw/PictureResource.h"
#include "kt/draw/ktDevice.h"
#include "kt/geometry/ktRect.h"
#include "scene/ports/ktPicture.h"

#include <cstdint>

namespace qx {

// A picture whose rows are stored bottom row first (a frame read back from OpenGL) is drawn the right way up.
void drawPictureAt(ktDevice& device, const ktPicture& picture, int32_t x, int32_t y,
                   RowOrder order = RowOrder::TopFirst);
// The part of the source rectangle that lies inside the picture, with the source's top-left corner drawn at the
// target's top-left corner.
void drawPicturePart(ktDevice& device, const ktPicture& picture, const ktRect& source, const ktRect& target);

} // namespace qx
