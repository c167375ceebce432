// Fuzz target: the Targa reader on arbitrary bytes ends with an image or an empty one, never a crash, an overrun or
// an allocation the bytes cannot justify.
#include "render/image/ImageBuffer.h"
#include "render/image/ImageReaders.h"
#include "render/texture/TextureImage.h"
#include "scene/core/Diagnostics.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qx::DiagnosticsCapture quiet;
    qx::ImageBuffer image;
    if (!qx::readTargaBytes(image, data, size).ok()) return 0;
    // Build and sample a texture from what was read, so a bad pixel block shows up under the sanitizers.
    qx::TextureImage texture(&image, "fuzz");
    qx::ColorRGBA colour;
    int32_t w = 0, h = 0;
    if (texture.size(w, h) == 0) {
        (void)texture.sampleArea(0, 0, w, h, colour);
        (void)texture.sampleArea(0.25, 0.25, 0.5, 0.5, colour);
    }
    return 0;
}
