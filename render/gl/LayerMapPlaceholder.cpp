#include "render/gl/LayerMapPlaceholder.h"

#include <cstdlib>
#include <cstring>

namespace qx {

namespace {

// 5 x 7 letters, one byte a row from the top, bit 4 the leftmost column.
struct Glyph {
    char letter;
    uint8_t rows[7];
};
constexpr Glyph kGlyphs[] = {
    {'l', {0x0C, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}}, {'a', {0x00, 0x00, 0x0E, 0x01, 0x0F, 0x11, 0x0F}},
    {'y', {0x00, 0x00, 0x11, 0x11, 0x0F, 0x01, 0x0E}}, {'e', {0x00, 0x00, 0x0E, 0x11, 0x1F, 0x10, 0x0E}},
    {'r', {0x00, 0x00, 0x16, 0x19, 0x10, 0x10, 0x10}}, {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}},
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}}, {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
};

// Returns null for a character that has no glyph. The pointer refers to the constant table and
// stays valid.
const uint8_t* glyphRows(char c) {
    for (const Glyph& g : kGlyphs)
        if (g.letter == c) return g.rows;
    return nullptr;
}

constexpr uint8_t kField = 160;
constexpr uint8_t kStripe = 255;
constexpr uint8_t kDiagonal = 70;
// Stripes every 10 rows, 3 rows wide; diagonals every 16 columns.
constexpr int32_t kStripePeriod = 10;
constexpr int32_t kStripeWidth = 3;
constexpr int32_t kDiagonalPeriod = 16;
// Letters are drawn twice their design size.
constexpr int32_t kLetterScale = 2;

// Sets the pixel of image row y (from the top) to a grey level.
void put(ktPicture& p, int32_t x, int32_t yFromTop, uint8_t level) {
    // Points outside the picture are dropped, so callers need not clip. Row 0 from the top lands
    // in memory row 79 of an 80-row bitmap.
    if (x < 0 || x >= p.width() || yFromTop < 0 || yFromTop >= p.height()) return;
    uint8_t* px = p.pixel(x, p.height() - 1 - yFromTop);
    px[0] = px[1] = px[2] = level;
}

void drawWord(ktPicture& p, const char* word, int32_t top) {
    const int32_t advance = 6 * kLetterScale;
    // A letter takes 5 columns and a 1-column gap, 12 pixels when doubled, and the gap after the
    // last letter is taken off. "layer" is 5 * 12 - 2 = 58 wide and starts at x = 11; "MAP" is 34
    // wide and starts at 23.
    const int32_t width = static_cast<int32_t>(std::strlen(word)) * advance - kLetterScale;
    int32_t left = (p.width() - width) / 2;
    for (const char* c = word; *c != '\0'; ++c, left += advance) {
        const uint8_t* rows = glyphRows(*c);
        // The loop still advances, so an unknown character leaves a blank of one letter's width.
        if (rows == nullptr) continue;
        for (int32_t r = 0; r < 7; ++r)
            for (int32_t col = 0; col < 5; ++col) {
                // Column 0 tests bit 4 and column 4 tests bit 0.
                if ((rows[r] & (0x10 >> col)) == 0) continue;
                for (int32_t dy = 0; dy < kLetterScale; ++dy)
                    for (int32_t dx = 0; dx < kLetterScale; ++dx)
                        put(p, left + col * kLetterScale + dx, top + r * kLetterScale + dy, 0);
            }
    }
}

} // namespace

ktPicture layerMapPlaceholderBitmap() {
    ktPicture p(kLayerMapBitmapSide, kLayerMapBitmapSide, 24);
    for (int32_t y = 0; y < kLayerMapBitmapSide; ++y)
        for (int32_t x = 0; x < kLayerMapBitmapSide; ++x) {
            uint8_t level = (y % kStripePeriod) < kStripeWidth ? kStripe : kField;
            // Tested after the stripes, so a diagonal runs unbroken across them.
            if ((x + y) % kDiagonalPeriod == 0) level = kDiagonal;
            put(p, x, y, level);
        }
    // The words come last, over the pattern. Each is 14 rows high, so they fill rows 18 to 31 and
    // 46 to 59 without touching.
    drawWord(p, "layer", 18);
    drawWord(p, "MAP", 46);
    return p;
}

// A refused bitmap returns before rgb is changed. Otherwise the old contents are replaced by width
// * height * 3 bytes without row padding.
int32_t resourceImageRows(const ktPicture& bitmap, std::vector<uint8_t>& rgb) {
    if (!bitmap.isValid() || (bitmap.bitsPerPixel() != 24 && bitmap.bitsPerPixel() != 32)) return -1;
    const int32_t w = bitmap.width(), h = bitmap.height(), bytes = bitmap.bytesPerPixel();
    rgb.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * 3, 0);
    for (int32_t r = 0; r < h; ++r) {
        // Rows are fetched through pixel(), so padding in the bitmap does not matter.
        const uint8_t* src = bitmap.pixel(0, h - 1 - r);
        uint8_t* dst = rgb.data() + static_cast<size_t>(r) * w * 3;
        for (int32_t x = 0; x < w; ++x) {
            // The source steps by 3 or 4 bytes and the target by 3, so the fourth byte of a 32-bit
            // pixel is dropped.
            dst[3 * x] = src[bytes * x + 2];
            dst[3 * x + 1] = src[bytes * x + 1];
            dst[3 * x + 2] = src[bytes * x];
        }
    }
    return 0;
}

} // namespace qx
