/*
 * Saves and loads test pictures as PNG through libpng's simplified API and holds a rendered
 * picture against its stored golden. Window memory first becomes a top-down RGBA image in
 * imageFromBottomUp; expectGolden then either writes that image as the new golden or reads the
 * stored one and counts the pixels that differ. Image buffers are packed, four bytes a pixel,
 * without row padding.
 */
#include "tests/render/gl/PngFiles.h"

#include "platform/gl/Wgl.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace qx::test {

bool writePng(const std::string& path, const RgbaImage& image) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGBA;
    // A row stride of 0 tells libpng that the rows are packed, so rgba must hold width * height *
    // 4 bytes.
    return png_image_write_to_file(&png, path.c_str(), 0, image.rgba.data(), 0, nullptr) != 0;
}

bool readPng(const std::string& path, RgbaImage& image) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&png, path.c_str()) == 0) return false;
    // Reading the header sets the file's own format, so RGBA is requested after it and before
    // PNG_IMAGE_SIZE, which depends on the format.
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
    // The counts stay 0 here, so a caller must check sameSize before reading them.
    if (!d.sameSize) return d;
    for (size_t i = 0; i < a.rgba.size(); i += 4) {
        int32_t worst = 0;
        for (size_t c = 0; c < 4; ++c)
            worst = std::max(worst, std::abs(int32_t(a.rgba[i + c]) - int32_t(b.rgba[i + c])));
        d.largest = std::max(d.largest, worst);
        // A pixel counts once, by its worst channel: with an allowance of 3, a difference of 3
        // passes and 4 counts.
        if (worst > allowance) ++d.pixelsOver;
    }
    return d;
}

void expectGolden(const RgbaImage& image, const std::string& name) {
    const std::string folder = std::string(QX_TEST_DATA) + "/render/gl/";
    // Only the variable's presence matters; a value of 0 also rewrites the golden.
    if (std::getenv("QX_WRITE_GOLDENS") != nullptr) {
        ASSERT_TRUE(writePng(folder + name, image));
        std::ofstream(folder + "DRIVER.txt") << wgl::driverDescription() << "\n";
        return;
    }
    RgbaImage golden;
    ASSERT_TRUE(readPng(folder + name, golden)) << folder + name;
    const ImageDifference d = compareImages(image, golden, 3);
    ASSERT_TRUE(d.sameSize) << name;
    std::ifstream recorded(folder + "DRIVER.txt");
    std::stringstream driver;
    driver << recorded.rdbuf();
    // A few edge pixels may move between driver builds; the picture as a whole may not.
    EXPECT_LE(d.pixelsOver, image.width * image.height / 200)
        << name << ": largest difference " << d.largest << "; made with " << driver.str() << " now "
        << wgl::driverDescription();
}

RgbaImage imageFromBottomUp(const uint8_t* bgra, int32_t width, int32_t height, int32_t stride, bool opaque) {
    RgbaImage image;
    image.width = width;
    image.height = height;
    image.rgba.resize(static_cast<size_t>(width) * height * 4);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            // The stride is in bytes and may exceed width * 4; y = 0 reads the last row in memory.
            const uint8_t* p = bgra + static_cast<ptrdiff_t>(height - 1 - y) * stride + x * 4;
            uint8_t* q = image.at(x, y);
            q[0] = p[2];
            q[1] = p[1];
            q[2] = p[0];
            q[3] = opaque ? 255 : p[3];
        }
    return image;
}

} // namespace qx::test
