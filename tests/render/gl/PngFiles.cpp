#include "tests/render/gl/PngFiles.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace qx::test {

bool writePng(const std::string& path, const RgbaImage& image) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&png, path.c_str(), 0, image.rgba.data(), 0, nullptr) != 0;
}

bool readPng(const std::string& path, RgbaImage& image) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&png, path.c_str()) == 0) return false;
    png.format = PNG_FORMAT_RGBA;
    image.width = static_cast<int32_t>(png.width);
    image.height = static_cast<int32_t>(png.height);
    image.rgba.assign(PNG_IMAGE_SIZE(png), 0);
    if (png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr) == 0) {
        png_image_free(&png);
        return false;
    }
    return true;
}

ImageDifference compareImages(const RgbaImage& a, const RgbaImage& b, int32_t allowance) {
    ImageDifference d;
    d.sameSize = a.width == b.width && a.height == b.height;
    if (!d.sameSize) return d;
    for (size_t i = 0; i < a.rgba.size(); i += 4) {
        int32_t worst = 0;
        for (size_t c = 0; c < 4; ++c)
            worst = std::max(worst, std::abs(int32_t(a.rgba[i + c]) - int32_t(b.rgba[i + c])));
        d.largest = std::max(d.largest, worst);
        if (worst > allowance) ++d.pixelsOver;
    }
    return d;
}

} // namespace qx::test
