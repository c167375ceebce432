// PngImage: the pictures the host program reads (an input layer) and writes (rendered frames), as ARGB pixels
// with the top row first, the host's own pixel order. libpng does the work.
#pragma once

#include "platform/effectsdk/EffectSdk.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qxhost {

struct ArgbImage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<PF_Pixel> pixels;
};

// Whether a picture of width x height may be decoded: false with the reason in error. It is asked with the header's
// size, before any pixel memory is taken.
using PngSizeCheck = std::function<bool(int32_t width, int32_t height, std::string& error)>;

// Any PNG, expanded to 8-bit ARGB; false with the reason in error. Pictures beyond kMaxPngSide on a side, and those
// accept refuses, are refused before they are decoded.
bool readPng(const std::string& path, ArgbImage& out, std::string& error, const PngSizeCheck& accept = nullptr);
// An 8-bit RGBA PNG; false with the reason in error. It is written beside path and renamed, so no half picture is
// ever left under path; a failed write removes what it wrote.
bool writePng(const std::string& path, int32_t width, int32_t height, const PF_Pixel* pixels, std::string& error);

constexpr int32_t kMaxPngSide = 16384;

// For a program that writes frames: an interrupt (SIGINT, SIGTERM, SIGHUP) removes the picture being written before
// the process ends by it, and a write past the file-size limit fails as a write (SIGXFSZ is ignored).
void removePartialFilesOnInterrupt();

} // namespace qxhost
