// Packed device-independent bitmaps, as bitmap resources hold them: header, palette and row sizes over arbitrary
// bytes.
#include "kt/draw/PictureResource.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto picture = qx::pictureFromPackedDib(data, size);
    if (picture->isValid()) {
        volatile uint8_t sink = picture->pixel(picture->width() - 1, picture->height() - 1)[0];
        (void)sink;
    }
    return 0;
}
