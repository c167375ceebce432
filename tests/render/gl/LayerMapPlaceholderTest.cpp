// The stand-in image of missing host layer maps and the conversion of bitmap resources into image rows.
#include "render/gl/LayerMapPlaceholder.h"

#include <gtest/gtest.h>

#include <vector>

namespace qx {
namespace {

// Image row r takes memory row height - 1 - r; blue, green, red become red, green, blue.
TEST(ResourceImageRows, FlipRowsAndSwapToRgb) {
    ktPicture bitmap(2, 2, 24);
    const uint8_t bottom[2][3] = {{1, 2, 3}, {4, 5, 6}}, top[2][3] = {{7, 8, 9}, {10, 11, 12}};
    for (int32_t x = 0; x < 2; ++x)
        for (int32_t c = 0; c < 3; ++c) {
            bitmap.pixel(x, 0)[c] = bottom[x][c];
            bitmap.pixel(x, 1)[c] = top[x][c];
        }
    std::vector<uint8_t> rgb;
    ASSERT_EQ(resourceImageRows(bitmap, rgb), 0);
    const std::vector<uint8_t> expected = {9, 8, 7, 12, 11, 10, 3, 2, 1, 6, 5, 4};
    EXPECT_EQ(rgb, expected);
    ktPicture empty(0, 0, 24);
    EXPECT_EQ(resourceImageRows(empty, rgb), -1);
}

TEST(LayerMapPlaceholder, GreyFieldStripesDiagonalsAndLetters) {
    const ktPicture bitmap = layerMapPlaceholderBitmap();
    ASSERT_EQ(bitmap.width(), kLayerMapBitmapSide);
    ASSERT_EQ(bitmap.height(), kLayerMapBitmapSide);
    std::vector<uint8_t> rgb;
    ASSERT_EQ(resourceImageRows(bitmap, rgb), 0);
    auto level = [&](int32_t x, int32_t y) { return rgb[(static_cast<size_t>(y) * 80 + x) * 3]; };
    EXPECT_EQ(level(5, 0), 255) << "a white stripe along the top";
    EXPECT_EQ(level(5, 5), 160) << "grey field";
    EXPECT_EQ(level(11, 5), 70) << "a dark diagonal";
    int32_t black = 0;
    for (size_t i = 0; i < rgb.size(); i += 3) black += rgb[i] == 0;
    EXPECT_GT(black, 200) << "the two words";
    for (size_t i = 0; i < rgb.size(); i += 3) {
        EXPECT_EQ(rgb[i], rgb[i + 1]);
        EXPECT_EQ(rgb[i], rgb[i + 2]);
    }
}

} // namespace
} // namespace qx
