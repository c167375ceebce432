// PNG files for the renderer's tests: reference pictures read as RGBA rows from the top, and rendered frames
// written for a person to look at and kept as golden images. libpng does the work; nothing of the system uses it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qx::test {

struct RgbaPicture {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> pixels; // R, G, B, A per pixel, rows from the top
    const uint8_t* at(int32_t x, int32_t y) const {
        return pixels.data() + (size_t(y) * size_t(width) + size_t(x)) * 4;
    }
};

// True when the file was read; grey, palette and RGB pictures are expanded to RGBA, 16-bit channels cut to 8.
bool readPng(const std::string& path, RgbaPicture& out);
bool writePng(const std::string& path, const RgbaPicture& picture);
// Binary PPM (P6, maxval 255) as RGBA with alpha 255.
bool readPpm(const std::string& path, RgbaPicture& out);

} // namespace qx::test
