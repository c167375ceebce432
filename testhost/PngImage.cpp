#include "testhost/PngImage.h"

#include <png.h>

#include <cstring>

namespace qxhost {

bool readPng(const std::string& path, ArgbImage& out, std::string& error) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
        error = image.message;
        return false;
    }
    if (image.width == 0 || image.height == 0 || image.width > kMaxPngSide || image.height > kMaxPngSide) {
        png_image_free(&image);
        error = "the picture is larger than " + std::to_string(kMaxPngSide) + " pixels on a side";
        return false;
    }
    image.format = PNG_FORMAT_ARGB;
    out.width = static_cast<int32_t>(image.width);
    out.height = static_cast<int32_t>(image.height);
    out.pixels.assign(static_cast<size_t>(out.width) * static_cast<size_t>(out.height), PF_Pixel{0, 0, 0, 0});
    static_assert(sizeof(PF_Pixel) == 4);
    if (png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr) == 0) {
        error = image.message;
        png_image_free(&image);
        return false;
    }
    return true;
}

bool writePng(const std::string& path, int32_t width, int32_t height, const PF_Pixel* pixels, std::string& error) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_ARGB;
    if (png_image_write_to_file(&image, path.c_str(), 0, pixels, 0, nullptr) == 0) {
        error = image.message;
        return false;
    }
    return true;
}

} // namespace qxhost
