// Snapshots: what a window, device or bitmap shows, as an image in memory or a PNG file, so that tests compare
// drawings with images a person has looked at, and people can look at what was drawn.
//
//     win32::Image image = win32::snapshot(hwnd);       // the window's framebuffer, frame included
//     win32::writePng("out.png", image);
//     win32::Image golden;
//     std::string error;
//     if (!win32::readPng("golden.png", golden, error)) ...
//     win32::ImageDifference d = win32::compareImages(image, golden);
#pragma once

#include "platform/win32/Types.h"

#include <cstdint>
#include <string>
#include <vector>

namespace win32 {

// Pixels 0x00RRGGBB, rows top to bottom.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + x]; }
};

Image snapshot(HWND hwnd); // a top-level window's framebuffer; a child's part of its top-level framebuffer
Image snapshot(HDC hdc);   // the surface the device draws on (the screen, a window, the selected bitmap)
Image snapshot(HBITMAP bitmap);

// Images larger than this on either side are refused by readPng (a corrupt header must not ask for gigabytes).
inline constexpr int kMaxPngSide = 16384;

[[nodiscard]] bool writePng(const std::string& path, const Image& image, std::string* error = nullptr);
// Reads an 8-bit or 16-bit PNG of any colour type (alpha dropped); false with a message for anything else.
[[nodiscard]] bool readPng(const std::string& path, Image& out, std::string& error);
[[nodiscard]] bool readPngMemory(const uint8_t* data, size_t size, Image& out, std::string& error);

struct ImageDifference {
    bool sameSize = false;
    int largestChannelDifference = 0;
    int differingPixels = 0;
};
ImageDifference compareImages(const Image& a, const Image& b);

// Texts that DrawTextA drew past their rectangle: the ink of a glyph (or a whole line under the last one that fits)
// beyond an edge, which a person sees as a cut word or a cut descender. Noted only while watched, so that a check can
// paint every page of a window and ask whether any caption was cut; rectangles are in the device's logical units.
struct TextOverflow {
    HWND window = nullptr; // the window drawn into, or none for a memory device
    std::string text;
    RECT box{};
    RECT ink{};
};
void watchTextOverflows(bool on); // on: forgets what was noted and starts noting; off: stops
std::vector<TextOverflow> textOverflows();

} // namespace win32
