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

} // namespace qx::test
