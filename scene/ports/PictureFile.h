// Pictures read from image files (SGI and Targa) and resampled to a given size, as the image choosers show them.
// The readers belong to the renderer, which neither the scene model nor the window library that shows the pictures
// may include: it installs the reader at start-up (installRenderPorts), and until then a picture from a file is the
// asked size and black.
//
//     std::unique_ptr<ktPicture> p = pictureFromFile("maps/wood.tga", 64, 48);   // 24-bit, top row first
#pragma once

#include "scene/ports/ktPicture.h"

#include <cstdint>
#include <memory>

namespace qx {

// Larger sides are refused: no chooser shows a picture near this size, and a size from a damaged caller must not ask
// for gigabytes.
inline constexpr int32_t kMaxFilePictureSide = 8192;

// Fills the 24-bit picture, already of the asked size, from the file resampled into it, top row first.
using PictureFileReader = void (*)(const char* path, ktPicture& picture);
void setPictureFileReader(PictureFileReader reader);

// A null path or a size outside 1..kMaxFilePictureSide gives an empty (0 x 0) picture; an unreadable file gives the
// asked size in black.
std::unique_ptr<ktPicture> pictureFromFile(const char* path, int32_t width, int32_t height);

} // namespace qx
