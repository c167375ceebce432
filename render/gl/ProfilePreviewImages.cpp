/*
 * Draws the small label and marker pictures pixel by pixel, once per image. Each builder starts
 * from a white canvas and places letters, digits or a shaded disc through set(); the labels then
 * get a paler rim. Drawing coordinates count rows from the top while the stored rows run from the
 * bottom, and set() and levelAt() turn one into the other. previewLabel() and materialMarker()
 * keep the finished images in function statics, so the references they return stay valid until the
 * program ends.
 */
#include "render/gl/ProfilePreviewImages.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qx {

namespace {

// 5 x 7 letters and 3 x 5 digits, one byte a row from the top, the leftmost column in the highest bit used.
struct Glyph {
    char c;
    uint8_t rows[7];
};
constexpr Glyph kLetters[] = {
    {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}}, {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}}, {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}}, {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}}, {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'D', {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E}}, {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}}, {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}},
    {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}}, {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}}, {'N', {0x11, 0x19, 0x15, 0x13, 0x11, 0x11, 0x11}},
};
constexpr uint8_t kDigits[6][5] = {{0x2, 0x6, 0x2, 0x2, 0x7}, {0x6, 0x1, 0x2, 0x4, 0x7}, {0x6, 0x1, 0x2, 0x1, 0x6},
                                   {0x5, 0x5, 0x7, 0x1, 0x1}, {0x7, 0x4, 0x6, 0x1, 0x6}, {0x3, 0x4, 0x6, 0x5, 0x2}};

// The letters' grey, and the lighter grey of the pixels beside them that smooths their edges.
constexpr uint8_t kInk = 189;
constexpr uint8_t kHalo = 238;

// Null for a character without a glyph. A new label word needs all its letters in kLetters, or
// putLetter() leaves a gap for each that is missing.
const uint8_t* letterRows(char c) {
    for (const Glyph& g : kLetters)
        if (g.c == c) return g.rows;
    return nullptr;
}

PreviewImage blank(int32_t w, int32_t h) {
    PreviewImage image;
    image.width = w;
    image.height = h;
    image.rgb.assign(static_cast<size_t>(w) * h * 3, 255);
    return image;
}

// Drops pixels outside the image. Row 0 from the top of a 13-row marker lands in stored row 12.
void set(PreviewImage& image, int32_t x, int32_t yFromTop, uint8_t r, uint8_t g, uint8_t b) {
    if (x < 0 || x >= image.width || yFromTop < 0 || yFromTop >= image.height) return;
    uint8_t* p = image.rgb.data() + (static_cast<size_t>(image.height - 1 - yFromTop) * image.width + x) * 3;
    p[0] = r;
    p[1] = g;
    p[2] = b;
}

// Reads the red byte only, which is enough for the grey labels, and answers white outside the
// image so that addHalo() needs no border case.
uint8_t levelAt(const PreviewImage& image, int32_t x, int32_t yFromTop) {
    if (x < 0 || x >= image.width || yFromTop < 0 || yFromTop >= image.height) return 255;
    return image.rgb[(static_cast<size_t>(image.height - 1 - yFromTop) * image.width + x) * 3];
}

void putLetter(PreviewImage& image, char c, int32_t left, int32_t top) {
    const uint8_t* rows = letterRows(c);
    if (rows == nullptr) return;
    for (int32_t r = 0; r < 7; ++r)
        for (int32_t col = 0; col < 5; ++col)
            if ((rows[r] & (0x10 >> col)) != 0) set(image, left + col, top + r, kInk, kInk, kInk);
}

// Lightens the white pixels that touch a letter pixel, as smoothed letters have it.
void addHalo(PreviewImage& image) {
    // Neighbours are looked up in this untouched copy, so the result does not depend on the scan
    // order. Only the four direct neighbours count: a white pixel that meets a letter at a corner
    // stays white.
    const PreviewImage ink = image;
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x) {
            if (levelAt(ink, x, y) != 255) continue;
            const bool beside = levelAt(ink, x - 1, y) == kInk || levelAt(ink, x + 1, y) == kInk ||
                                levelAt(ink, x, y - 1) == kInk || levelAt(ink, x, y + 1) == kInk;
            if (beside) set(image, x, y, kHalo, kHalo, kHalo);
        }
}

PreviewImage verticalLabel(const char* word, int32_t height) {
    PreviewImage image = blank(10, height);
    const int32_t n = static_cast<int32_t>(std::strlen(word));
    // Letters are centred in equal cells, and the word must not be empty as its length divides.
    // HOLES in 57 rows gets cells of 11, so its letters start at rows 2, 13, 24, 35 and 46; the
    // two rows left over stay at the bottom.
    const int32_t cell = height / n;
    for (int32_t i = 0; i < n; ++i) putLetter(image, word[i], 2, i * cell + (cell - 7) / 2);
    addHalo(image);
    return image;
}

PreviewImage horizontalLabel(const char* word, int32_t width) {
    PreviewImage image = blank(width, 9);
    const int32_t n = static_cast<int32_t>(std::strlen(word));
    // BACK in 35 columns advances by 8, so its letters start at columns 1, 9, 17 and 25. The 9
    // rows hold a 7-row letter with one row above and below for the halo.
    const int32_t advance = width / n;
    for (int32_t i = 0; i < n; ++i) putLetter(image, word[i], i * advance + (advance - 5) / 2, 1);
    addHalo(image);
    return image;
}

// A round button lit from the upper left on a white square.
PreviewImage button(bool green) {
    PreviewImage image = blank(kMarkerSide, kMarkerSide);
    const double c = (kMarkerSide - 1) / 2.0, radius = 6.0;
    for (int32_t y = 0; y < kMarkerSide; ++y)
        for (int32_t x = 0; x < kMarkerSide; ++x) {
            const double dx = x - c, dy = y - c;
            if (dx * dx + dy * dy > radius * radius) continue;
            // Light falls off from the upper left to the lower right: 1.0 at dx = dy = -4 (1.083
            // before the clamp), 0.75 at the centre, about 0.42 at dx = dy = 4. Full light gives
            // level 255, the most a byte holds.
            const double light = std::clamp(0.75 - (dx + dy) / (4 * radius), 0.3, 1.0);
            const auto level = static_cast<uint8_t>(90 + 165 * light);
            const auto dim = static_cast<uint8_t>(60 * light);
            if (green)
                set(image, x, y, dim, level, dim);
            else
                set(image, x, y, level, dim, dim);
        }
    return image;
}

// Takes the material index, not the digit shown: 0 draws a 1. The index is not checked and must be
// 0 to 5. Columns 5 to 7 and rows 4 to 8 centre the glyph on pixel (6, 6).
PreviewImage digitMarker(int32_t digit) {
    PreviewImage image = button(true);
    for (int32_t r = 0; r < 5; ++r)
        for (int32_t col = 0; col < 3; ++col)
            if ((kDigits[digit][r] & (0x4 >> col)) != 0) set(image, 5 + col, 4 + r, 0, 0, 0);
    return image;
}

PreviewImage crossMarker() {
    PreviewImage image = button(false);
    // The 12 is kMarkerSide - 1, which mirrors the first diagonal; the two meet at (6, 6). These
    // numbers and the digit offsets have to follow any change of kMarkerSide.
    for (int32_t i = 3; i <= 9; ++i) {
        set(image, i, i, 0, 0, 0);
        set(image, 12 - i, i, 0, 0, 0);
    }
    return image;
}

} // namespace

const PreviewImage& previewLabel(PreviewLabel label) {
    static const PreviewImage holes = verticalLabel("HOLES", 57);
    static const PreviewImage outside = verticalLabel("OUTSIDE", 81);
    static const PreviewImage back = horizontalLabel("BACK", 35);
    static const PreviewImage front = horizontalLabel("FRONT", 46);
    switch (label) {
    case PreviewLabel::kHoles:
        return holes;
    case PreviewLabel::kOutside:
        return outside;
    case PreviewLabel::kBack:
        return back;
    default:
        return front;
    }
}

const PreviewImage& materialMarker(int32_t materialIndex) {
    static const PreviewImage markers[6] = {digitMarker(0), digitMarker(1), digitMarker(2),
                                            digitMarker(3), digitMarker(4), digitMarker(5)};
    static const PreviewImage none = crossMarker();
    return materialIndex >= 0 && materialIndex <= 5 ? markers[materialIndex] : none;
}

} // namespace qx
