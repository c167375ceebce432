/*
 * Allocates the picture first and lets the installed reader fill it in place, so callers get a
 * picture object even without a reader.
 */
#include "scene/ports/PictureFile.h"

namespace qx {

namespace {

PictureFileReader gReader = nullptr;

} // namespace

void setPictureFileReader(PictureFileReader reader) {
    gReader = reader;
}

std::unique_ptr<ktPicture> pictureFromFile(const char* path, int32_t width, int32_t height) {
    if (!path || width <= 0 || height <= 0 || width > kMaxFilePictureSide || height > kMaxFilePictureSide)
        return std::make_unique<ktPicture>(0, 0, 24);
    auto picture = std::make_unique<ktPicture>(width, height, 24);
    // The reader returns no status; bytes it leaves alone stay zero.
    if (gReader) gReader(path, *picture);
    return picture;
}

} // namespace qx
