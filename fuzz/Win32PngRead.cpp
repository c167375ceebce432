// Fuzz target: the window layer's PNG reader must end with an image or an error, never a crash, an overrun or a huge
// allocation. The file is built from the input's choices (fuzz/PngBuild.h), or is the input itself when that starts
// as a PNG file does.
#include "fuzz/PngBuild.h"
#include "platform/win32/Snapshot.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    win32::Image image;
    std::string error;
    const std::vector<uint8_t> png = qxfuzz::pngFromChoices(data, size);
    if (win32::readPngMemory(png.data(), png.size(), image, error)) {
        // Touch every pixel, so a short buffer shows up under the sanitizers.
        uint32_t sum = 0;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) sum ^= image.at(x, y);
        return sum == 1 ? 0 : 0;
    }
    return 0;
}
