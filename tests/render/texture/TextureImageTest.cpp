#include "render/texture/TextureImage.h"
#include "render/image/ImageBuffer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qx {
namespace {

constexpr float kUnit = 0.00392157f;

// A 4 x 4 RGB texture whose red channel is 16 x + 40 y + 10, green constant 100, blue 255 at (1, 1) only.
std::unique_ptr<TextureImage> gradient() {
    ImageBuffer image(4, 4, ImageBuffer::kRGB, nullptr, 0);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x) {
            const uint8_t px[3] = {uint8_t(16 * x + 40 * y + 10), 100, uint8_t(x == 1 && y == 1 ? 255 : 0)};
            image.setPixelRGB(x, y, px);
        }
    return std::make_unique<TextureImage>(&image, "gradient");
}

int byteOf(float channel) {
    return static_cast<int>(std::lround(channel / kUnit));
}

TEST(TextureImage, OneTexelAnswersItsColourEverywhere) {
    ImageBuffer image(1, 1, ImageBuffer::kRGBA, nullptr, 0);
    const uint8_t px[4] = {12, 34, 56, 78};
    image.setRGBA(0, 0, px);
    TextureImage tex(&image, nullptr);
    EXPECT_TRUE(tex.hasAlpha());
    const double rects[][4] = {{0, 0, 0, 0}, {-3, -3, 5, 5}, {0.2, 0.1, 0.3, 7}, {0, 0, 100, 0.5}};
    for (const auto& r : rects) {
        ColorRGBA c;
        ASSERT_EQ(tex.sampleArea(r[0], r[1], r[2], r[3], c), 0);
        EXPECT_EQ(byteOf(c.r), 12);
        EXPECT_EQ(byteOf(c.g), 34);
        EXPECT_EQ(byteOf(c.b), 56);
        EXPECT_EQ(byteOf(c.a), 78);
    }
}

TEST(TextureImage, BoxAverageOfTheWholeImageIsItsTruncatedMean) {
    auto tex = gradient();
    uint8_t mean[3];
    tex->boxAverage(0, 0, 3, 3, mean);
    // Red: 10 + 16 x 1.5 + 40 x 1.5 = 94; blue: 255 / 16 = 15.9 -> 15.
    EXPECT_EQ(mean[0], 94);
    EXPECT_EQ(mean[1], 100);
    EXPECT_EQ(mean[2], 15);
    uint8_t one[3];
    tex->boxAverage(1, 1, 1, 1, one);
    EXPECT_EQ(one[0], 66);
    EXPECT_EQ(one[2], 255);
}

TEST(TextureImage, FootprintSizesChooseTheFilter) {
    auto tex = gradient();
    struct Case {
        const char* what;
        double s0, t0, s1, t1;
        int red;
    } cases[] = {
        // Texel (i, j) covers [i, i + 1) x [j, j + 1), its centre at (i + 0.5, j + 0.5).
        // 0.3 x 0.3 centred on texel (1, 1): that texel exactly.
        {"small on a centre", 1.35, 1.35, 1.65, 1.65, 66},
        // Centred where texels (1..2, 1..2) meet: the bilinear mix of 66, 82, 106, 122 = 94.
        {"small between four", 1.85, 1.85, 2.15, 2.15, 94},
        // 3 x 3 texels from (0, 0): texels 0..2 whole, column and row 3 not covered: mean 10 + 16 + 40.
        {"large", 0.0, 0.0, 3.0, 3.0, 66},
    };
    for (const Case& c : cases) {
        ColorRGBA out;
        ASSERT_EQ(tex->sampleArea(c.s0, c.t0, c.s1, c.t1, out), 0);
        EXPECT_EQ(byteOf(out.r), c.red) << c.what;
        EXPECT_EQ(byteOf(out.g), 100) << c.what;
        EXPECT_FLOAT_EQ(out.a, 1.0f);
    }
}

// Bilinear mixing truncates after each step: a footprint at (0.55, 0.81) mixes texels (0..1, 0..1) with tx = 0.05
// and ty = 0.31: left trunc(10 + 40 x 0.31) = 22, right trunc(26 + 40 x 0.31) = 38, then trunc(22 + 16 x 0.05) = 22
// (23 without the first truncation).
TEST(TextureImage, BilinearTruncatesEachStep) {
    auto tex = gradient();
    ColorRGBA c;
    ASSERT_EQ(tex->sampleArea(0.5, 0.76, 0.6, 0.86, c), 0);
    EXPECT_EQ(byteOf(c.r), 22);
}

TEST(TextureImage, MixedFootprintsBlendAreaAndBilinear) {
    auto tex = gradient();
    // 1.5 x 0.5 texels: half the area colour and half the bilinear colour.
    ColorRGBA mixed, lin;
    ASSERT_EQ(tex->sampleArea(0.5, 1.25, 2.0, 1.75, mixed), 0);
    // By hand: the area over columns 0.5..2 (weights 0.5, 1, 0) and row 1: red (0.5 x 50 + 66) / 1.5 = 60.67 -> 60.
    // Bilinear at the centre (1.25, 1.5): columns 0, 1 with tx = 0.75, rows 1, 2 with ty = 0: 50 + 16 x 0.75 = 62.
    const float expected = 60 * kUnit * 0.5f + 62 * kUnit * 0.5f;
    EXPECT_NEAR(mixed.r, expected, 1e-6);
    // 1.8 x 0.5: 0.8 of the area colour and 0.2 of the bilinear one. Area over columns 0.2..2 (weights 0.8, 1, 0),
    // row 1: (0.8 x 50 + 66) / 1.8 = 58.9 -> 58. Bilinear at the centre (1.1, 1.5): columns 0, 1 with tx = 0.6, rows
    // 1, 2 with ty = 0: trunc(50 + 16 x 0.6) = 59.
    ColorRGBA longer;
    ASSERT_EQ(tex->sampleArea(0.2, 1.25, 2.0, 1.75, longer), 0);
    EXPECT_NEAR(longer.r, 58 * kUnit * 0.8f + 59 * kUnit * 0.2f, 1e-6);
    // 3.0 x 0.5: the area colour alone. Columns 0..3, row 1 only: (50 + 66 + 82) / 3 = 66.
    ASSERT_EQ(tex->sampleArea(0.0, 1.25, 3.0, 1.75, lin), 0);
    EXPECT_EQ(byteOf(lin.r), 66);
}

TEST(TextureImage, LineFootprintsAndBadCoordinates) {
    auto tex = gradient();
    ColorRGBA c;
    // A footprint of no height but three texels wide averages along its row instead of dividing by a zero area.
    ASSERT_EQ(tex->sampleArea(0.0, 1.0, 3.0, 1.0, c), 0);
    EXPECT_EQ(byteOf(c.r), 66);
    EXPECT_EQ(tex->sampleArea(NAN, 0, 1, 1, c), -1);
    EXPECT_EQ(c, ColorRGBA(0, 0, 0, 0));
    EXPECT_EQ(tex->sampleArea(0, 0, INFINITY, 1, c), -1);
}

TEST(TextureImage, EmptyTexturesAndChannels) {
    TextureImage none(static_cast<ImageBuffer*>(nullptr), "x");
    int32_t w = 0, h = 0;
    EXPECT_EQ(none.size(w, h), -1);
    EXPECT_STREQ(none.name(), "");
    EXPECT_EQ(none.toImageBuffer(), nullptr);
    ColorRGBA c;
    EXPECT_EQ(none.sampleArea(0, 0, 1, 1, c), -1);

    auto tex = gradient();
    float v = 0;
    EXPECT_EQ(tex->channelOf(ColorRGBA(0.5f, 0.25f, 1.0f, 0.1f), 3, v), 0);
    EXPECT_FLOAT_EQ(v, 0.299f * 0.5f + 0.587f * 0.25f + 0.114f);
    EXPECT_EQ(tex->channelOf(ColorRGBA(0.5f, 0.25f, 1.0f, 0.1f), 4, v), -1);
}

TEST(TextureImage, ToImageBufferGivesThePixelsBack) {
    auto tex = gradient();
    auto image = tex->toImageBuffer();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->kind(), ImageBuffer::kRGB);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x) {
            uint8_t px[3];
            image->getRGB(x, y, px);
            EXPECT_EQ(px[0], 16 * x + 40 * y + 10);
        }
}

} // namespace
} // namespace qx
