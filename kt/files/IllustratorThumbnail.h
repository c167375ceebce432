// The thumbnail an Illustrator file keeps in its header comments, decoded for the open dialog's preview.
//
//     qx::IllustratorThumbnail thumb;
//     if (qx::readIllustratorThumbnailFile(path, thumb)) ... thumb.width x thumb.height, thumb.rgb ...
//     std::unique_ptr<qx::ktPicture> picture = qx::readIllustratorThumbnail(path);   // null without a thumbnail
//
// The file's header carries "%AI7_Thumbnail: <width> <height> <bits per pixel>", then "%%BeginData: <count>" and
// lines of "%<hex digits>" up to "%%EndData". For 8 bits per pixel the data are a palette of 256 red, green, blue
// entries, then either the colour indices themselves or "RLE" and run-length coded indices (0xFD 0xFD is one 0xFD;
// 0xFD n v is n copies of v). Line ends may be CR, LF or CR LF.
//
// Every count in the file is checked against what is really there: the data are never read past their end, the
// image is never written past its size, a data count larger than the hex text that follows it asks for no more
// memory than that text can fill, and sizes outside 1..kMaxThumbnailSide give no thumbnail. Data too short for the
// palette give the thumbnail's size with no pixel filled. Other bit depths give no thumbnail. The decoder never
// throws except std::bad_alloc.
#pragma once

#include "scene/ports/ktPicture.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace qx {

// A thumbnail is at most 128 pixels on its longer side; anything beyond this is no thumbnail but a damaged header.
inline constexpr int32_t kMaxThumbnailSide = 1024;
// Thumbnails sit in the header comments, near the start: a larger file is searched in its first this many bytes
// only, so a huge file selected in the dialog costs no more than this.
inline constexpr size_t kMaxThumbnailSearchBytes = 64u * 1024u * 1024u;

struct IllustratorThumbnail {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgb; // width x height x 3 (red, green, blue), top row first
    size_t filledPixels = 0;  // pixels the data gave, row by row from the top left; the rest are black
};

// The thumbnail of a file's bytes; false when there is none that can be read.
[[nodiscard]] bool decodeIllustratorThumbnail(const uint8_t* data, size_t size, IllustratorThumbnail& out);
// The same for a file (a regular file, read through the window layer's file calls).
[[nodiscard]] bool readIllustratorThumbnailFile(const char* path, IllustratorThumbnail& out);
// The file's thumbnail as a 24-bit picture, ready to draw; null when the file has none that can be read.
std::unique_ptr<ktPicture> readIllustratorThumbnail(const char* path);

// The run-length expansion of 8-bit thumbnails, into at most `limit` indices.
std::vector<uint8_t> expandThumbnailRle(const uint8_t* data, size_t size, size_t limit);

} // namespace qx
