/*
 * Checks the pixel container in its RGB, RGBA and raw kinds, held in memory or paged to a file
 * under a byte budget. The tests go from construction and paging limits through pixel access and
 * colour conversion to resampling, compositing, flipping and loading by file name. Pixel
 * operations report 0 for success and -1 for refusal, while constructors throw. Each test builds
 * its own images, so the tests do not depend on their order.
 */
#include "render/image/ImageBuffer.h"
#include "scene/core/SystemErrors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <new>

namespace qx {
namespace {

TEST(ImageBuffer, KindFollowsChannelsAndBits) {
    struct Case {
        int32_t channels, bits, kind;
    } cases[] = {{3, 8, ImageBuffer::kRGB}, {4, 8, ImageBuffer::kRGBA}, {1, 32, ImageBuffer::kRaw64}};
    for (const Case& c : cases) {
        ImageBuffer image(4, 3, c.channels, c.bits, "made", 0);
        EXPECT_EQ(image.kind(), c.kind);
        EXPECT_STREQ(image.name(), "made");
        EXPECT_STREQ(image.fileName(), "");
        int32_t w = 0, h = 0;
        EXPECT_EQ(image.getSize(w, h), 0);
        EXPECT_EQ(w, 4);
        EXPECT_EQ(h, 3);
    }
    // These combinations have no kind, so the constructor must throw; the line after it is reached
    // only if it did not.
    for (auto [channels, bits] : {std::pair{3, 16}, {1, 8}, {2, 8}, {4, 32}}) {
        try {
            ImageBuffer image(4, 3, channels, bits, "bad", 0);
            ADD_FAILURE() << channels << " channels of " << bits << " bits were accepted";
        } catch (const eBaseError& e) {
            EXPECT_EQ(e.code, 101);
        }
    }
}

// A budget of 0 sets no limit. The 1000 x 1000 RGB image takes 3,000,000 bytes and is paged when
// the budget is no more than that, so one byte extra keeps it in memory. The resident limit is
// what remains after 1,024,000 bytes, divided by the size of a tile of 2,500 pixels and rounded
// down: 1,976,000 / 7,500 gives 263, and / 10,000 gives 197. With nothing remaining, the limit is
// still 1.
TEST(ImageBuffer, PagingThresholdAndResidentTiles) {
    struct Case {
        int32_t width, height, kind;
        int64_t budget;
        bool paged;
        int32_t residentLimit;
    } cases[] = {
        {1000, 1000, ImageBuffer::kRGB, 0, false, 0},
        {1000, 1000, ImageBuffer::kRGB, 3000000, true, 263}, // (3,000,000 - 1,024,000) / 7,500
        {1000, 1000, ImageBuffer::kRGB, 3000001, false, 0},
        {1000, 1000, ImageBuffer::kRGB, 1024000, true, 1},
        {1000, 1000, ImageBuffer::kRGBA, 3000000, true, 197},  // four bytes a pixel: / 10,000
        {1000, 1000, ImageBuffer::kRaw64, 3000000, true, 197}, // counted as four bytes too
        // Budgets beyond 32 bits are whole numbers, not wrapped ones.
        {1000, 1000, ImageBuffer::kRGB, int64_t{5} << 32, false, 0},
    };
    for (const Case& c : cases) {
        ImageBuffer image(c.width, c.height, c.kind, nullptr, c.budget);
        EXPECT_EQ(image.isPaged(), c.paged) << c.budget;
        if (c.paged) {
            EXPECT_EQ(image.pixelBuffer()->store()->residentLimit(), c.residentLimit) << c.budget;
        }
    }
}

TEST(ImageBuffer, RefusesBudgetsTooSmallToPageAndImagesTooLarge) {
    // One byte below the smallest budget that can page. A negative budget is refused as well, not
    // taken as the unlimited 0.
    EXPECT_THROW(ImageBuffer(1000, 1000, ImageBuffer::kRGB, nullptr, 1023999), std::bad_alloc);
    EXPECT_THROW(ImageBuffer(1000, 1000, ImageBuffer::kRGB, nullptr, -5), std::bad_alloc);
    // 65,535 squared at four bytes a pixel: refused before anything is allocated.
    EXPECT_THROW(ImageBuffer(65535, 65535, ImageBuffer::kRGBA, nullptr, 0), std::bad_alloc);
}

TEST(ImageBuffer, PagedImageRemovesItsPageFile) {
    // The path is copied out because the store goes away with the image at the end of the inner
    // block, after which both the file and its folder must be gone.
    std::string path;
    {
        ImageBuffer image(1000, 1000, ImageBuffer::kRGB, nullptr, 1024000);
        path = image.pixelBuffer()->store()->path();
        ASSERT_TRUE(std::filesystem::exists(path));
        const uint8_t red[3] = {255, 0, 0};
        // The budget allows one resident tile and the pixels are opposite corners, so the second
        // write pushes the first tile out and the read below has to bring it back from the page
        // file.
        EXPECT_EQ(image.setPixelRGB(999, 999, red), 0);
        EXPECT_EQ(image.setPixelRGB(0, 0, red), 0);
        uint8_t back[3] = {};
        EXPECT_EQ(image.getRGB(999, 999, back), 0);
        EXPECT_EQ(back[0], 255);
    }
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(path).parent_path()));
}

// Channels outside 0 to 1 clamp to 0 or 255, and 0.5 goes up to 128. NaN needs its own case
// because it fails every ordered comparison, and converting it to an integer is undefined.
TEST(ImageBuffer, ColourRounding) {
    struct Case {
        float channel;
        uint8_t byte;
    } cases[] = {{1.0f, 255}, {0.999f, 255}, {0.5f, 128}, {-0.25f, 0}, {2.0f, 255}, {0.0f, 0}, {NAN, 0}};
    ImageBuffer image(1, 1, 4, 8, nullptr, 0);
    for (const Case& c : cases) {
        ASSERT_EQ(image.setPixelColor(0, 0, ColorRGBA(c.channel, c.channel, c.channel, c.channel)), 0);
        uint8_t px[4];
        ASSERT_EQ(image.getRGBA(0, 0, px), 0);
        for (uint8_t b : px) EXPECT_EQ(b, c.byte) << c.channel;
    }
    ColorRGBA out;
    const uint8_t px[4] = {255, 128, 0, 51};
    image.setRGBA(0, 0, px);
    EXPECT_EQ(image.getPixelColor(0, 0, out), 0);
    // The way back multiplies by a rounded 1/255, so 255 comes out slightly above 1; the expected
    // values use the same factor.
    EXPECT_FLOAT_EQ(out.r, 255 * 0.00392157f);
    EXPECT_FLOAT_EQ(out.g, 128 * 0.00392157f);
    EXPECT_FLOAT_EQ(out.a, 51 * 0.00392157f);
}

TEST(ImageBuffer, RawPixelsReadAsNoColour) {
    ImageBuffer image(2, 2, 1, 32, nullptr, 0);
    const uint8_t raw[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(image.setRaw64(1, 1, raw), 0);
    // Starts as white so that the read is seen to overwrite it: reading a raw pixel as a colour
    // succeeds but yields transparent black.
    ColorRGBA c(1, 1, 1, 1);
    EXPECT_EQ(image.getPixelColor(1, 1, c), 0);
    EXPECT_EQ(c, ColorRGBA(0, 0, 0, 0));
    // Storing a colour in a raw pixel also succeeds, and clears all eight bytes whatever the
    // colour.
    EXPECT_EQ(image.setPixelColor(1, 1, ColorRGBA(1, 1, 1, 1)), 0);
    uint8_t back[8];
    image.getRaw64(1, 1, back);
    for (uint8_t b : back) EXPECT_EQ(b, 0);
}

TEST(ImageBuffer, AccessOutsideOrOfAnotherKindChangesNothing) {
    ImageBuffer image(3, 2, ImageBuffer::kRGB, nullptr, 0);
    uint8_t px[4] = {9, 9, 9, 9};
    ColorRGBA c;
    // Each position is one step outside the 3 x 2 image, on a different side.
    for (auto [x, y] : {std::pair{-1, 0}, {3, 0}, {0, -1}, {0, 2}}) {
        EXPECT_EQ(image.getRGB(x, y, px), -1);
        EXPECT_EQ(image.setPixelColor(x, y, c), -1);
        EXPECT_EQ(image.getPixelColor(x, y, c), -1);
    }
    // The position is valid here; the call is refused because the image is RGB.
    EXPECT_EQ(image.getRGBA(0, 0, px), -1);
    EXPECT_EQ(image.readRowRGB(2, px), -1);
    EXPECT_EQ(image.pixelAddressRGBA(0, 0), nullptr);
    // The last pixel, to show that the bounds check does not refuse the edge itself.
    EXPECT_NE(image.pixelAddressRGB(2, 1), nullptr);
}

TEST(ImageBuffer, ResampleAveragesByArea) {
    ImageBuffer square(2, 2, ImageBuffer::kRGBA, nullptr, 0);
    const uint8_t colours[4][4] = {{0, 0, 0, 255}, {200, 0, 0, 255}, {0, 100, 0, 255}, {0, 0, 40, 255}};
    // Index i fills the square row by row: 0 and 1 go to the row y = 0, 2 and 3 to y = 1. The
    // single target pixel covers all four equally, so red is (0 + 200 + 0 + 0) / 4 = 50.
    for (int i = 0; i < 4; ++i) square.setRGBA(i % 2, i / 2, colours[i]);
    ImageBuffer one(1, 1, ImageBuffer::kRGBA, nullptr, 0);
    ASSERT_EQ(square.resampleTo(one), 0);
    uint8_t px[4];
    one.getRGBA(0, 0, px);
    // Means 50, 25, 10 and 1 of the colours (as channel x 256 truncated).
    EXPECT_EQ(px[0], 50);
    EXPECT_EQ(px[1], 25);
    EXPECT_EQ(px[2], 10);
    EXPECT_EQ(px[3], 255);

    // Enlarging from RGBA to RGB: the one source pixel must fill all nine without drifting by a
    // rounding step, and its alpha is dropped.
    ImageBuffer nine(3, 3, ImageBuffer::kRGB, nullptr, 0);
    const uint8_t grey[4] = {60, 120, 180, 255};
    one.setRGBA(0, 0, grey);
    ASSERT_EQ(one.resampleTo(nine), 0);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) {
            uint8_t out[3];
            nine.getRGB(x, y, out);
            EXPECT_EQ(out[0], 60);
            EXPECT_EQ(out[1], 120);
            EXPECT_EQ(out[2], 180);
        }
}

// The front image receives the result. Its colour is added unscaled, as premultiplied: red is 100
// + 254 * 127 / 255 = 226.5, stored as 226. A front alpha of 0 gives the background alone, so the
// front's 10, 20, 30 do not show up in the sum. Over RGB the front keeps its own alpha; over RGBA
// alpha is combined like a colour, 128 + 126.5 stored as 254.
TEST(ImageBuffer, CompositeOverBackground) {
    struct Case {
        uint8_t source[4];
        int32_t backKind;
        uint8_t back[4];
        uint8_t result[4];
    } cases[] = {
        {{10, 20, 30, 255}, ImageBuffer::kRGB, {200, 200, 200, 0}, {10, 20, 30, 255}},
        {{10, 20, 30, 0}, ImageBuffer::kRGB, {200, 100, 50, 0}, {200, 100, 50, 0}},
        {{10, 20, 30, 0}, ImageBuffer::kRGBA, {200, 100, 50, 77}, {200, 100, 50, 77}},
        // 1 - 128/255 of the background is added, saturating at 255.
        {{100, 20, 250, 128}, ImageBuffer::kRGB, {254, 100, 254, 0}, {226, 69, 255, 128}},
        {{100, 20, 250, 128}, ImageBuffer::kRGBA, {254, 100, 254, 254}, {226, 69, 255, 254}},
    };
    for (const Case& c : cases) {
        ImageBuffer front(1, 1, ImageBuffer::kRGBA, nullptr, 0);
        ImageBuffer back(1, 1, c.backKind, nullptr, 0);
        front.setRGBA(0, 0, c.source);
        if (c.backKind == ImageBuffer::kRGB)
            back.setPixelRGB(0, 0, c.back);
        else
            back.setRGBA(0, 0, c.back);
        ASSERT_EQ(front.compositeOver(&back), 0);
        uint8_t px[4];
        front.getRGBA(0, 0, px);
        for (int k = 0; k < 4; ++k) EXPECT_EQ(px[k], c.result[k]) << k;
    }
    // A missing background, one of another size and one of the raw kind are each refused.
    ImageBuffer front(2, 1, ImageBuffer::kRGBA, nullptr, 0);
    ImageBuffer other(1, 1, ImageBuffer::kRGB, nullptr, 0);
    ImageBuffer raw(2, 1, ImageBuffer::kRaw64, nullptr, 0);
    EXPECT_EQ(front.compositeOver(nullptr), -1);
    EXPECT_EQ(front.compositeOver(&other), -1);
    EXPECT_EQ(front.compositeOver(&raw), -1);
}

TEST(ImageBuffer, FlipSwapsRowsInMemoryAndOnPages) {
    for (int64_t budget : {int64_t{0}, int64_t{1024000}}) {
        // The image takes 600 * 601 * 3 = 1,081,800 bytes, just over the second budget, so the
        // same flip runs once in memory and once on pages. The odd height leaves row 300 in the
        // middle with no partner.
        ImageBuffer image(600, 601, ImageBuffer::kRGB, nullptr, budget);
        EXPECT_EQ(image.isPaged(), budget != 0);
        for (int32_t y = 0; y < 601; ++y) {
            const uint8_t px[3] = {uint8_t(y), uint8_t(y * 2), 7};
            image.setPixelRGB(599, y, px);
        }
        ASSERT_EQ(image.flipVertical(), 0);
        for (int32_t y = 0; y < 601; ++y) {
            uint8_t px[3];
            image.getRGB(599, y, px);
            // Row y now holds what row 600 - y had. The mark is a byte and wraps, so row 0 reads
            // 600 - 512 = 88.
            ASSERT_EQ(px[0], uint8_t(600 - y));
        }
    }
    // A single row has nothing to swap, yet the flip reports success; an image without pixels
    // reports -1.
    ImageBuffer row(5, 1, ImageBuffer::kRGBA, nullptr, 0);
    const uint8_t px[4] = {1, 2, 3, 4};
    row.setRGBA(4, 0, px);
    EXPECT_EQ(row.flipVertical(), 0);
    uint8_t back[4];
    row.getRGBA(4, 0, back);
    EXPECT_EQ(back[3], 4);
    ImageBuffer none;
    EXPECT_EQ(none.flipVertical(), -1);
}

// The match is case-sensitive: picture.TGA gives an empty image, where a missing .tga file throws.
// The other listed names also give an image with no kind and no file name, without an exception.
TEST(ImageBuffer, FileConstructorDispatchesByExactExtension) {
    for (const char* path : {"", "noextension", "picture.TGA", "picture.RGB", "picture.tif", "picture.tiff",
                             "picture.shd", "picture.png"}) {
        ImageBuffer image(path);
        EXPECT_FALSE(image.hasPixels()) << path;
        EXPECT_EQ(image.kind(), ImageBuffer::kNone);
        EXPECT_STREQ(image.fileName(), "");
    }
    // A missing SGI file is an empty image; a missing Targa file raises its reader's failure.
    ImageBuffer sgi("/nonexistent/missing.sgi");
    EXPECT_FALSE(sgi.hasPixels());
    try {
        ImageBuffer tga("/nonexistent/missing.tga");
        ADD_FAILURE() << "no failure raised";
    } catch (int code) {
        // The Targa reader's failure arrives as a plain int, not as an eBaseError, so a handler
        // for that type would not catch it.
        EXPECT_EQ(code, -3);
    }
}

} // namespace
} // namespace qx
