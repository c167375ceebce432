// The texture file readers: SGI (verbatim and run-length, 8 bits per channel, RGB or RGBA) and Targa (types 2, 3,
// 10 and 11 at 8, 24 and 32 bits). Both fill an in-memory image of kind RGB or RGBA whose row 0 is the first row the
// file stores; both return 0, or -1 with a diagnostic and the image left empty (kind 3).
//
//   ImageBuffer image;
//   if (readTarga(image, "maps/wood.tga") != 0) ...;
//
// Every count and offset of the file is checked against the bytes that are there before anything is allocated or
// read; the byte forms exist for the fuzz targets and tests.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qx {

class ImageBuffer;

int32_t readSGI(ImageBuffer& image, const char* path);
int32_t readTarga(ImageBuffer& image, const char* path);
int32_t readSGIBytes(ImageBuffer& image, const uint8_t* data, size_t size);
int32_t readTargaBytes(ImageBuffer& image, const uint8_t* data, size_t size);

} // namespace qx
