// The texture file readers: SGI (verbatim and run-length, 8 bits per channel, RGB or RGBA) and Targa (types 2, 3,
// 10 and 11 at 8, 24 and 32 bits). Both fill an in-memory image of kind RGB or RGBA whose row 0 is the first row the
// file stores; both return success, or why they failed (the reason also on the error stream) with the image left
// empty (kind 3).
//
//   ImageBuffer image;
//   if (!readTarga(image, "maps/wood.tga").ok()) ...;
//
// Every count and offset of the file is checked against the bytes that are there before anything is allocated or
// read; the byte forms exist for the fuzz targets and tests.
#pragma once

#include "scene/core/ReadError.h"

#include <cstddef>
#include <cstdint>

namespace qx {

class ImageBuffer;

ReadError readSGI(ImageBuffer& image, const char* path);
ReadError readTarga(ImageBuffer& image, const char* path);
ReadError readSGIBytes(ImageBuffer& image, const uint8_t* data, size_t size);
ReadError readTargaBytes(ImageBuffer& image, const uint8_t* data, size_t size);

} // namespace qx
