// The module's artwork: every bitmap, cursor and icon resource, drawn by this generator from shapes and text (the
// Liberation faces of the window layer) instead of being stored as pixels. Each is drawn once, the first time it is
// loaded, into a packed device-independent bitmap of the size the windows that show it rely on.
//
//     for (const ArtworkInfo& a : artworkList()) ...           // id, size and role of every bitmap
//     std::vector<uint8_t> dib = drawArtwork(a.id);              // packed DIB: header, (palette), bottom-up rows
#pragma once

#include <cstdint>
#include <vector>

namespace qx {

struct ArtworkInfo {
    int32_t id;
    int32_t width;
    int32_t height;
    int32_t bitsPerPixel; // 24, or 8 for the help pages (a grey palette)
    const char* role;
};

// The bitmap resources, in id order.
const std::vector<ArtworkInfo>& artworkList();
// The packed bitmap of one bitmap resource; empty for an id the module has no bitmap of.
std::vector<uint8_t> drawArtwork(int32_t id);
// The dropper cursor (32 x 32, hot spot at its tip) and the window class icon (32 x 32), as packed 24-bit bitmaps.
std::vector<uint8_t> drawDropperCursor();
std::vector<uint8_t> drawClassIcon();
inline constexpr int32_t kDropperHotSpotX = 2;
inline constexpr int32_t kDropperHotSpotY = 29;

} // namespace qx
