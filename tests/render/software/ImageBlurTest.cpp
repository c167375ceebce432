#include "render/software/ImageBlur.h"
#include "render/image/ImageBuffer.h"
#include "render/software/TileWorkers.h"
#include "tests/support/EachCase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace qx {
namespace {

std::unique_ptr<ImageBuffer> impulse(int32_t kind, int32_t w, int32_t h, int32_t x, int32_t y) {
    auto made = std::make_unique<ImageBuffer>(w, h, kind, nullptr, 0);
    ImageBuffer& image = *made;
    const uint8_t white[4] = {255, 255, 255, 255};
    if (kind == ImageBuffer::kRGBA) {
        const uint8_t black[4] = {0, 0, 0, 255};
        for (int32_t j = 0; j < h; ++j)
            for (int32_t i = 0; i < w; ++i) image.setRGBA(i, j, black);
        image.setRGBA(x, y, white);
    } else {
        image.setPixelRGB(x, y, white);
    }
    return made;
}

TEST(ImageBlur, KernelSizesAndRadiusOneWeights) {
    struct Case {
        float radius;
        int32_t n;
    } cases[] = {{0.3f, 1}, {0.5f, 1}, {0.6f, 3}, {1.0f, 3}, {1.5f, 3}, {2.5f, 5}};
    for (const Case& c : cases) EXPECT_EQ(blurKernelSize(c.radius), c.n) << c.radius;

    std::unique_ptr<ImageBuffer> made = impulse(ImageBuffer::kRGB, 5, 5, 2, 2);
    ImageBuffer& image = *made;
    ASSERT_EQ(blurImage(image, false, 1.0f, 0.0f, 0), 0);
    // 255 times 1 / 2.25, 0.25 / 2.25 and 0.0625 / 2.25, truncated.
    const struct {
        int32_t x, y, value;
    } expected[] = {{2, 2, 113}, {1, 2, 28}, {2, 3, 28}, {1, 1, 7}, {3, 3, 7}, {0, 0, 0}, {4, 2, 0}};
    for (const auto& e : expected) {
        uint8_t px[3];
        image.getRGB(e.x, e.y, px);
        EXPECT_EQ(px[0], e.value) << e.x << "," << e.y;
    }
}

TEST(ImageBlur, KernelIsCentredForEveryRadius) {
    for (float radius : {0.6f, 1.0f, 1.5f, 2.5f}) {
        const int32_t n = blurKernelSize(radius);
        std::vector<float> w;
        makeBlurKernel(radius, n, w);
        float sum = 0;
        for (int32_t i = 0; i < n; ++i)
            for (int32_t j = 0; j < n; ++j) {
                sum += w[size_t(i * n + j)];
                EXPECT_FLOAT_EQ(w[size_t(i * n + j)], w[size_t((n - 1 - i) * n + j)]) << radius;
                EXPECT_FLOAT_EQ(w[size_t(i * n + j)], w[size_t(j * n + i)]) << radius;
            }
        EXPECT_NEAR(sum, 1.0f, 1e-6);
        // The centre weighs most: a blurred impulse stays where it was.
        EXPECT_EQ(std::max_element(w.begin(), w.end()) - w.begin(), (n * n) / 2);
    }
}

TEST(ImageBlur, SmallRadiusChangesNothingAndOtherKindsAreRefused) {
    std::unique_ptr<ImageBuffer> made = impulse(ImageBuffer::kRGB, 3, 3, 1, 1);
    ImageBuffer& image = *made;
    ASSERT_EQ(blurImage(image, false, 0.4f, 0.0f, 0), 0);
    uint8_t px[3];
    image.getRGB(1, 1, px);
    EXPECT_EQ(px[0], 255);
    ImageBuffer raw(3, 3, ImageBuffer::kRaw64, nullptr, 0);
    EXPECT_EQ(blurImage(raw, false, 1.0f, 0.0f, 0), -1);
}

TEST(ImageBlur, SelectiveBlurTouchesOnlyEdges) {
    // A pixel whose diagonal neighbour differs in red by 103 (threshold 102) is an edge; by 102 it is not. Below
    // radius 2 nothing is compared at all.
    for (int32_t difference : {103, 102}) {
        for (float radius : {1.5f, 2.0f}) {
            ImageBuffer image(5, 5, ImageBuffer::kRGB, nullptr, 0);
            const uint8_t grey[3] = {100, 100, 100};
            for (int32_t y = 0; y < 5; ++y)
                for (int32_t x = 0; x < 5; ++x) image.setPixelRGB(x, y, grey);
            const uint8_t odd[3] = {uint8_t(100 + difference), 100, 100};
            image.setPixelRGB(3, 3, odd);
            ASSERT_EQ(blurImage(image, true, radius, 1.0f, 0), 0);
            uint8_t px[3];
            image.getRGB(2, 2, px);
            const bool blurred = px[0] != 100;
            EXPECT_EQ(blurred, difference > 102 && radius >= 2.0f) << difference << " " << radius;
        }
    }
}

TEST(ImageBlur, TransparentNeighboursKeepTheColour) {
    ImageBuffer image(3, 3, ImageBuffer::kRGBA, nullptr, 0);
    const uint8_t spot[4] = {200, 100, 50, 255};
    image.setRGBA(1, 1, spot);
    ASSERT_EQ(blurImage(image, false, 1.0f, 0.0f, 0), 0);
    uint8_t px[4];
    image.getRGBA(1, 1, px);
    EXPECT_NEAR(px[0], 200, 1);
    EXPECT_NEAR(px[1], 100, 1);
    EXPECT_NEAR(px[2], 50, 1);
    EXPECT_EQ(px[3], 113);
    image.getRGBA(0, 0, px);
    EXPECT_NEAR(px[0], 200, 1);
    EXPECT_EQ(px[3], 7);
}

TEST(ImageBlur, RowsOfAnyStrideMatchTheImageBlur) {
    // A 7 x 4 picture, non-square, held bottom-up with a negative stride and padding at each row's end.
    const int32_t w = 7, h = 4;
    const std::ptrdiff_t rowBytes = w * 4 + 12;
    std::vector<uint8_t> memory(size_t(rowBytes) * h, 0xEE);
    ImageBuffer image(w, h, ImageBuffer::kRGBA, nullptr, 0);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const uint8_t rgba[4] = {uint8_t(x * 30), uint8_t(y * 60), uint8_t((x * y * 17) & 0xFF),
                                     uint8_t(x == 3 ? 0 : 255)};
            image.setRGBA(x, y, rgba);
            uint8_t* p = memory.data() + size_t(h - 1 - y) * size_t(rowBytes) + size_t(x) * 4;
            p[0] = rgba[2];
            p[1] = rgba[1];
            p[2] = rgba[0];
            p[3] = rgba[3];
        }
    BgraRows rows;
    rows.width = w;
    rows.height = h;
    rows.stride = -rowBytes;
    rows.pixels = memory.data() + size_t(h - 1) * size_t(rowBytes);
    ASSERT_EQ(blurRows(false, 1.5f, 0.0f, rows, 0), 0);
    ASSERT_EQ(blurImage(image, false, 1.5f, 0.0f, 0), 0);
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            uint8_t want[4];
            image.getRGBA(x, y, want);
            const uint8_t* p = memory.data() + size_t(h - 1 - y) * size_t(rowBytes) + size_t(x) * 4;
            EXPECT_EQ(p[2], want[0]);
            EXPECT_EQ(p[1], want[1]);
            EXPECT_EQ(p[0], want[2]);
            EXPECT_EQ(p[3], want[3]);
        }
        // The padding after each row is untouched.
        EXPECT_EQ(memory[size_t(y) * size_t(rowBytes) + size_t(w) * 4], 0xEE);
    }
    EXPECT_EQ(blurRows(false, 1.0f, 0.0f, BgraRows{}, 0), -1);
}

TEST(ImageBlur, SamplesOutsideTheImageRepeatItsEdge) {
    // A white corner pixel of a black image: of the nine samples round it, the four that fall at or beyond the
    // corner read the corner itself (weights 1, 0.25, 0.25 and 0.0625 of 2.25), so 255 x 1.5625 / 2.25, truncated.
    std::unique_ptr<ImageBuffer> made = impulse(ImageBuffer::kRGB, 3, 3, 0, 0);
    ImageBuffer& image = *made;
    ASSERT_EQ(blurImage(image, false, 1.0f, 0.0f, 0), 0);
    uint8_t px[3];
    image.getRGB(0, 0, px);
    EXPECT_EQ(px[0], 177);
    // Its neighbour along the edge sees the corner twice (its own sample and the one beyond the edge beside it):
    // 255 x (0.25 + 0.0625) / 2.25.
    image.getRGB(1, 0, px);
    EXPECT_EQ(px[0], 35);
}

// The frame's blur runs in bands of rows on the render threads when the picture is in memory, and row by row through
// the pages when it is paged: every way gives the same bytes, selective or not, with or without alpha, and with a
// snapshot kept from an earlier blur.
TEST(ImageBlur, SameOnOneThreadOnFourAndPaged) {
    // Over the paging reserve in either kind, so that a small budget pages it; rows not a multiple of any band.
    const int32_t w = 901, h = 703;
    auto picture = [&](int32_t kind, int64_t budget) {
        auto made = std::make_unique<ImageBuffer>(w, h, kind, nullptr, budget);
        uint32_t seed = 12345;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                seed = seed * 1664525u + 1013904223u;
                // Blocks of plain colour with noise at their borders: edges for the selective blur to find.
                const uint8_t base = uint8_t(((x / 37 + y / 23) % 3) * 110);
                const uint8_t noise = uint8_t((x % 37 == 0 || y % 23 == 0) ? (seed >> 24) : 0);
                const uint8_t px[4] = {uint8_t(base + noise), uint8_t(base / 2), uint8_t(255 - base),
                                       uint8_t((seed >> 28) == 0 ? 0 : 255)};
                if (kind == ImageBuffer::kRGBA)
                    made->setRGBA(x, y, px);
                else
                    made->setPixelRGB(x, y, px);
            }
        return made;
    };
    auto bytesOf = [&](ImageBuffer& image) {
        std::vector<uint8_t> bytes;
        uint8_t px[4] = {0, 0, 0, 0};
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                if (image.kind() == ImageBuffer::kRGBA)
                    image.getRGBA(x, y, px);
                else
                    image.getRGB(x, y, px);
                bytes.insert(bytes.end(), px, px + 4);
            }
        return bytes;
    };
    const int64_t pagedBudget = ImageBuffer::kPagingReserve + 40 * 2500 * 4;
    const struct {
        int32_t kind;
        bool selective;
        float radius;
    } cases[] = {{ImageBuffer::kRGBA, false, 1.5f}, {ImageBuffer::kRGBA, true, 2.5f}, {ImageBuffer::kRGB, false, 1.0f},
                 {ImageBuffer::kRGB, true, 2.0f}};
    const int32_t limit = renderThreadLimit();
    // A snapshot kept from blur to blur, as a run of frames keeps it: it holds the last picture, of another kind.
    std::vector<uint8_t> kept(1000, 0xAB);
    qx::test::eachCase(cases, [&](const auto& c) {
        std::vector<std::vector<uint8_t>> results;
        for (const auto& [threads, budget] : {std::pair<int32_t, int64_t>{1, 0}, {4, 0}, {4, pagedBudget}}) {
            setRenderThreadLimit(threads);
            auto image = picture(c.kind, budget);
            ASSERT_EQ(image->isPaged(), budget != 0);
            ASSERT_EQ(blurImage(*image, c.selective, c.radius, 1.0f, budget), 0);
            results.push_back(bytesOf(*image));
        }
        auto image = picture(c.kind, 0);
        ASSERT_EQ(blurImage(*image, c.selective, c.radius, 1.0f, 0, kept), 0);
        results.push_back(bytesOf(*image));
        setRenderThreadLimit(limit);
        EXPECT_NE(results[0], bytesOf(*picture(c.kind, 0))) << "the blur changed the picture";
        EXPECT_TRUE(results[1] == results[0]) << "four threads";
        EXPECT_TRUE(results[2] == results[0]) << "paged";
        EXPECT_TRUE(results[3] == results[0]) << "with a kept snapshot";
    });
}

} // namespace
} // namespace qx
