// PNG files of the golden-image tests: 8-bit RGBA, rows from the top, and the tolerant comparison of two images.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qx::test {

struct RgbaImage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgba; // rows from the top

    uint8_t* at(int32_t x, int32_t y) { return rgba.data() + (static_cast<size_t>(y) * width + x) * 4; }
    const uint8_t* at(int32_t x, int32_t y) const { return rgba.data() + (static_cast<size_t>(y) * width + x) * 4; }
};

bool writePng(const std::string& path, const RgbaImage& image);
bool readPng(const std::string& path, RgbaImage& image);

struct ImageDifference {
    int32_t largest = 0;    // largest channel difference
    int32_t pixelsOver = 0; // pixels with a channel differing by more than the allowance
    bool sameSize = false;
};
ImageDifference compareImages(const RgbaImage& a, const RgbaImage& b, int32_t allowance);

// The image against tests/data/render/gl/<name>, within a channel allowance of 3 on all but half a percent of the
// pixels; with QX_WRITE_GOLDENS set the golden is written instead, with the driver beside it.
void expectGolden(const RgbaImage& image, const std::string& name);
// A 32-bit window or picture memory (blue, green, red, alpha; bottom row first) as an image, opaque or not.
RgbaImage imageFromBottomUp(const uint8_t* bgra, int32_t width, int32_t height, int32_t stride, bool opaque);

} // namespace qx::test
