#include "render/image/PictureFiles.h"

#include "render/image/ImageBuffer.h"
#include "scene/ports/PictureFile.h"
#include "scene/ports/ktPicture.h"

namespace qx {

namespace {

// The Targa reader's failure code (the SGI reader leaves the image empty instead).
constexpr int kUnreadableTarga = -3;

} // namespace

void readPictureFile(const char* path, ktPicture& picture) {
    if (!path || !picture.isValid()) return;
    std::unique_ptr<ImageBuffer> source;
    try {
        source = std::make_unique<ImageBuffer>(path);
    } catch (int code) {
        // A chooser showing a damaged file keeps a black picture rather than ending the whole operation.
        if (code != kUnreadableTarga) throw;
        return;
    }
    ImageBuffer target(picture.width(), picture.height(), 3, 8, path, 0);
    if (source->resampleTo(target) != 0) return;
    (void)target.flipVertical(); // the target was just made with pixels, which is all a flip can fail on
    uint8_t rgb[3];
    for (int32_t y = 0; y < picture.height(); ++y) {
        for (int32_t x = 0; x < picture.width(); ++x) {
            if (target.getRGB(x, y, rgb) != 0) continue;
            uint8_t* out = picture.pixel(x, y);
            out[0] = rgb[2];
            out[1] = rgb[1];
            out[2] = rgb[0];
        }
    }
}

void installPictureFileReader() {
    setPictureFileReader(readPictureFile);
}

} // namespace qx
