// How thumbnails travel in scene text, process-wide: the save mode (0 writes thumbnails as raw bytes, any other
// value as hexadecimal text) and the Mac-file flag (set while reading text whose "Version" line named a Mac or 1.0
// version, whose thumbnails hold four bytes per pixel). The project document sets both; image files and the bins
// read them.
#pragma once

#include <cstdint>

namespace qx {

int32_t thumbnailSaveMode();
void setThumbnailSaveMode(int32_t mode);
bool macFileFlag();
void setMacFileFlag(bool on);
// For tests: save mode 0, flag clear.
void resetThumbnailModes();

// Thumbnail sizes accepted from scene text. Thumbnails are small pictures (the image search makes them 37 x 32);
// the width is held to what the binary form can carry in one 4096-byte row and the height to the same count, so a
// size line can never make the reader allocate more than a few megabytes.
constexpr int32_t kMaxThumbnailSide = 1365;
constexpr int32_t kMaxMacThumbnailSide = 1024;
// Whether a "ThumbnailSize" of w x h may be made into a picture under the current Mac-file flag.
bool isReadableThumbnailSize(int32_t width, int32_t height);

} // namespace qx
