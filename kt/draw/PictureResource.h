// Pictures from the module's bitmap resources, and drawing a picture onto a device context.
//
//     std::unique_ptr<ktPicture> p = pictureFromResource(module, 102);  // 0 x 0 when the module has no bitmap 102
//     drawPicture(dc, *p, 0, 0);
//
// A bitmap resource is a packed device-independent bitmap: a 40-byte header, a palette for 8 bits per pixel (or
// fewer), then the rows, bottom-up unless the height is negative, each padded to four bytes. 1, 4, 8, 24 and
// 32-bit bitmaps are read into a 24-bit picture; anything else, or bytes too short for what the header says,
// gives a 0 x 0 picture.
#pragma once

#include "platform/win32/Types.h"
#include "scene/ports/ktPicture.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace qx {

// Bitmaps wider or taller than this are refused: no resource of the module comes near it, and a damaged header must
// not ask for gigabytes.
inline constexpr int32_t kMaxResourceBitmapSide = 8192;

std::unique_ptr<ktPicture> pictureFromResource(win32::HINSTANCE module, int32_t id);
// The same from packed bitmap bytes; a 0 x 0 picture when they do not hold a readable bitmap.
std::unique_ptr<ktPicture> pictureFromPackedDib(const uint8_t* bytes, size_t size);
// The order of a picture's rows in memory: its own (top row first), or bottom row first as OpenGL reads a frame back.
enum class RowOrder { TopFirst, BottomFirst };
// Copies the picture's pixels to the device with its top-left corner at (x, y); a picture without pixels draws
// nothing. A picture whose rows are stored bottom row first is drawn the right way up without being turned first.
void drawPicture(win32::HDC dc, const ktPicture& picture, int32_t x, int32_t y, RowOrder order = RowOrder::TopFirst);

} // namespace qx
