/*
 * Loads PNG and binary PPM files into RgbaPicture and saves such pictures as PNG, with plain bool
 * answers for failure. Both readers set the size and allocate the pixels before the pixel data
 * arrives, so a false answer can leave a partly filled picture. Callers must check the answer
 * before using it.
 */
#include "tests/render/PngFiles.h"

#include <cstdio>
#include <fstream>
#include <png.h>

namespace qx::test {

bool readPng(const std::string& path, RgbaPicture& out) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGBA;
    out.width = static_cast<int32_t>(image.width);
    out.height = static_cast<int32_t>(image.height);
    // The byte count follows from the format, so RGBA is set first: 3 x 2 pixels take 24 bytes.
    out.pixels.assign(PNG_IMAGE_SIZE(image), 0);
    if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    return true;
}

bool writePng(const std::string& path, const RgbaPicture& picture) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.width);
    image.height = static_cast<png_uint_32>(picture.height);
    image.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&image, path.c_str(), 0, picture.pixels.data(), 0, nullptr) != 0;
}

bool readPpm(const std::string& path, RgbaPicture& out) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    in >> magic;
    if (magic != "P6") return false;
    int values[3];
    for (int& v : values) {
        in >> std::ws;
        while (in.peek() == '#') {
            std::string comment;
            std::getline(in, comment);
            in >> std::ws;
        }
        in >> v;
    }
    // Exactly one whitespace byte ends the header; skipping more could swallow a first red byte of
    // 0x20.
    in.get();
    if (!in || values[2] != 255) return false;
    out.width = values[0];
    out.height = values[1];
    // The loop overwrites three bytes of every four, so alpha keeps this 255.
    out.pixels.assign(size_t(out.width) * size_t(out.height) * 4, 255);
    for (size_t i = 0; i < size_t(out.width) * size_t(out.height); ++i)
        if (!in.read(reinterpret_cast<char*>(&out.pixels[i * 4]), 3)) return false;
    return true;
}

} // namespace qx::test
