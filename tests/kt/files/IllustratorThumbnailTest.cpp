/*
 * Checks the decoding of an indexed-colour thumbnail held as hex digits in the comment lines of a
 * PostScript-style header, from the run-length step up to a finished picture. Most inputs are
 * built in memory: palette() makes the colour table, a test appends indices to it, header() wraps
 * the bytes as text and decode() hands that text to the decoder. pixel() then reads a colour back,
 * to be compared with the palette formula. The last two tests go through files below QX_TEST_DATA
 * and depend on the fixtures there.
 */
#include "kt/files/IllustratorThumbnail.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace qx {
namespace {

// Two digits a byte, high half first, so the honest count for header() is twice the data size.
std::string hex(const std::vector<uint8_t>& bytes) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (uint8_t b : bytes) {
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 15]);
    }
    return out;
}

// Palette entry i is (i, 255 - i, 7 i mod 256).
std::vector<uint8_t> palette() {
    std::vector<uint8_t> p;
    for (int i = 0; i < 256; ++i) {
        p.push_back(static_cast<uint8_t>(i));
        p.push_back(static_cast<uint8_t>(255 - i));
        // The product wraps at 256: entry 200 gets 1400 & 255 = 120. Entry 0 is (0, 255, 0), so no
        // entry is black and an unfilled pixel cannot pass for a palette colour.
        p.push_back(static_cast<uint8_t>((i * 7) & 255));
    }
    return p;
}

// A header in the form the files carry, data split into lines of 64 hex digits.
std::string header(const std::string& sizes, long count, const std::vector<uint8_t>& data, const char* eol = "\r") {
    // The count goes into the text as given, not checked against the data, so a test can state one
    // that is too small, too large or zero.
    std::string h = hex(data);
    std::string out = std::string("%!PS-Adobe-3.0") + eol + "%AI7_Thumbnail: " + sizes + eol +
                      "%%BeginData: " + std::to_string(count) + " Hex Bytes" + eol;
    // append() stops at the end of h, so the last line may be shorter: 783 bytes make 1566 digits,
    // 24 full lines and one of 30.
    for (size_t i = 0; i < h.size(); i += 64) {
        out.push_back('%');
        out.append(h, i, 64);
        out.append(eol);
    }
    return out + "%%EndData" + eol + "%%EndComments" + eol;
}

bool decode(const std::string& text, IllustratorThumbnail& t) {
    return decodeIllustratorThumbnail(reinterpret_cast<const uint8_t*>(text.data()), text.size(), t);
}

// Three bytes a pixel, red first, rows without padding. Nothing checks the range, so x and y must
// lie inside an image that was decoded successfully; a refused one leaves rgb empty.
std::vector<uint8_t> pixel(const IllustratorThumbnail& t, int x, int y) {
    size_t i = (static_cast<size_t>(y) * t.width + x) * 3;
    return {t.rgb[i], t.rgb[i + 1], t.rgb[i + 2]};
}

TEST(ThumbnailRleTest, ExpandsRunsEscapesAndStopsAtTheLimit) {
    struct Case {
        std::vector<uint8_t> in;
        size_t limit;
        std::vector<uint8_t> out;
    };
    // 0xFD starts a run, count then value, but a second 0xFD right after it means one literal
    // 0xFD. In the first case FD FD gives FD, 05 stands for itself and FD 03 07 gives three 07. A
    // count of 253 therefore cannot be written as a run.
    const Case cases[] = {
        {{0xFD, 0xFD, 0x05, 0xFD, 0x03, 0x07}, 100, {0xFD, 0x05, 0x07, 0x07, 0x07}},
        {{0xFD, 0x00, 0x07, 0x01}, 100, {0x01}},                 // a run of none
        {{0x01, 0xFD, 0x09}, 100, {0x01}},                       // a run cut off by the end of the data
        {{0x01, 0xFD}, 100, {0x01}},                             // a mark at the very end
        {{0xFD, 0xFF, 0x02, 0x03}, 4, {0x02, 0x02, 0x02, 0x02}}, // never more than the image holds
        {{}, 10, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(expandThumbnailRle(c.in.data(), c.in.size(), c.limit), c.out);
}

TEST(IllustratorThumbnailTest, RunLengthThumbnailFillsEveryPixelFromThePalette) {
    std::vector<uint8_t> data = palette();
    // These three letters directly after the 768 palette bytes select the run-length form; without
    // them the bytes there are plain indices, as in the next test.
    for (char c : std::string("RLE")) data.push_back(static_cast<uint8_t>(c));
    // 4 x 3: a run of four 0x10, one escaped 0xFD, then seven plain indices.
    std::vector<uint8_t> rle = {0xFD, 4, 0x10, 0xFD, 0xFD, 1, 2, 3, 4, 5, 6, 7};
    data.insert(data.end(), rle.begin(), rle.end());
    for (const char* eol : {"\r", "\r\n", "\n"}) {
        SCOPED_TRACE(testing::PrintToString(std::string(eol)));
        IllustratorThumbnail t;
        ASSERT_TRUE(decode(header("4 3 8", static_cast<long>(data.size() * 2), data, eol), t));
        EXPECT_EQ(t.width, 4);
        EXPECT_EQ(t.height, 3);
        EXPECT_EQ(t.filledPixels, 12u);
        EXPECT_EQ(pixel(t, 0, 0), (std::vector<uint8_t>{0x10, 0xEF, 0x70}));
        // Index 4 of the expanded data, just past the run of four, is the escaped 0xFD; its blue
        // is 1771 & 255 = 235.
        EXPECT_EQ(pixel(t, 0, 1), (std::vector<uint8_t>{0xFD, 0x02, (0xFD * 7) & 255}));
        EXPECT_EQ(pixel(t, 3, 2), (std::vector<uint8_t>{7, 248, 49}));
    }
}

TEST(IllustratorThumbnailTest, PlainIndicesAndShortData) {
    std::vector<uint8_t> data = palette();
    data.push_back(200);
    data.push_back(3);
    IllustratorThumbnail t;
    // 770 bytes leave two indices for four pixels. The decode still succeeds, and filledPixels
    // tells how far the data reached.
    ASSERT_TRUE(decode(header("2 2 8", static_cast<long>(data.size() * 2), data), t));
    EXPECT_EQ(t.filledPixels, 2u); // the indices run out: the rest stays black
    EXPECT_EQ(pixel(t, 0, 0), (std::vector<uint8_t>{200, 55, (200 * 7) & 255}));
    EXPECT_EQ(pixel(t, 1, 1), (std::vector<uint8_t>{0, 0, 0}));
}

TEST(IllustratorThumbnailTest, ABudgetTooSmallForThePaletteReadsNothingPastTheData) {
    // 128 x 92 at 8 bits with the count 512: 256 data bytes, a third of the palette.
    std::vector<uint8_t> data(256, 0xAB);
    IllustratorThumbnail t;
    ASSERT_TRUE(decode(header("128 92 8", 512, data), t));
    EXPECT_EQ(t.width, 128);
    EXPECT_EQ(t.height, 92);
    EXPECT_EQ(t.rgb.size(), 128u * 92u * 3u);
    EXPECT_EQ(t.filledPixels, 0u);
}

TEST(IllustratorThumbnailTest, CountsLargerThanTheDataAskForNoMoreThanTheText) {
    std::vector<uint8_t> data = palette();
    data.push_back(1);
    IllustratorThumbnail t;
    // Half this count is 2,000,000,000 bytes while the text holds 769, so the text has to set the
    // bound.
    ASSERT_TRUE(decode(header("1 1 8", 4000000000L, data), t));
    EXPECT_EQ(t.filledPixels, 1u);
    EXPECT_EQ(pixel(t, 0, 0), (std::vector<uint8_t>{1, 254, 7}));
}

TEST(IllustratorThumbnailTest, HeadersThatGiveNoThumbnail) {
    std::vector<uint8_t> data = palette();
    // 1538 is (768 + 1) * 2, a palette and one index, so the cases with that count are refused for
    // their size line.
    const std::string cases[] = {
        "%!PS-Adobe-3.0\r%%EndComments\r",                             // no thumbnail line
        header("0 3 8", 1538, data),                                   // a zero field
        header("4 3", 1538, data),                                     // a missing field
        header("-4 3 8", 1538, data),                                  // negative
        header("4000 3 8", 1538, data),                                // beyond any thumbnail
        header("4 3 24", 1538, data),                                  // another depth
        header("4 3 8", 0, data),                                      // a count of 0
        header("4 3 8", 1, data),                                      // a count that halves to 0
        "%AI7_Thumbnail: 4 3 8\r%%Creator: x\r%%BeginData: 20\r%00\r", // BeginData not right after
        "%AI7_Thumbnail: 4 3 8",                                       // the file ends there
    };
    for (const std::string& text : cases) {
        // A fresh result for each text, so the check for an empty rgb cannot be affected by an
        // earlier case.
        IllustratorThumbnail t;
        EXPECT_FALSE(decode(text, t)) << text.substr(0, 60);
        EXPECT_TRUE(t.rgb.empty());
    }
    IllustratorThumbnail t;
    EXPECT_FALSE(decodeIllustratorThumbnail(nullptr, 0, t));
}

TEST(IllustratorThumbnailTest, OnlyTheFirstThumbnailLineCounts) {
    std::vector<uint8_t> data = palette();
    IllustratorThumbnail t;
    EXPECT_FALSE(decode("%AI7_Thumbnail: 0 0 0\r" + header("2 2 8", 1538, data), t));
}

TEST(IllustratorThumbnailTest, ReadsTheFixtureFileAndRefusesWhatIsNoFile) {
    IllustratorThumbnail t;
    ASSERT_TRUE(readIllustratorThumbnailFile((std::string(QX_TEST_DATA) + "/illustrator/thumbnail-rle.ai").c_str(), t));
    EXPECT_EQ(t.width, 8);
    EXPECT_EQ(t.height, 6);
    EXPECT_EQ(t.filledPixels, 48u);
    EXPECT_EQ(pixel(t, 7, 0), (std::vector<uint8_t>{0x10, 0xEF, 0x70}));
    EXPECT_EQ(pixel(t, 0, 1), (std::vector<uint8_t>{0xFD, 0x02, (0xFD * 7) & 255}));
    // The expected index at (7, 5) is 229, which the palette formula turns into (229, 26, 67).
    uint8_t last = static_cast<uint8_t>((7 * 32 + 5) & 255);
    EXPECT_EQ(pixel(t, 7, 5),
              (std::vector<uint8_t>{last, static_cast<uint8_t>(255 - last), static_cast<uint8_t>((last * 7) & 255)}));
    EXPECT_FALSE(readIllustratorThumbnailFile((std::string(QX_TEST_DATA) + "/illustrator/missing.ai").c_str(), t));
    // A directory is a case apart from a missing file: on POSIX systems it can often be opened for
    // reading, and the failure comes only with the first read.
    EXPECT_FALSE(readIllustratorThumbnailFile((std::string(QX_TEST_DATA) + "/illustrator").c_str(), t));
    EXPECT_FALSE(readIllustratorThumbnailFile("", t));
    // art without thumbnail
    EXPECT_FALSE(readIllustratorThumbnailFile((std::string(QX_TEST_DATA) + "/illustrator/objects.ai").c_str(), t));
}

TEST(IllustratorThumbnailTest, ThePictureOfAFileHoldsItsPixelsBlueFirst) {
    const std::string file = std::string(QX_TEST_DATA) + "/illustrator/thumbnail-rle.ai";
    std::unique_ptr<ktPicture> p = readIllustratorThumbnail(file.c_str());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->width(), 8);
    EXPECT_EQ(p->height(), 6);
    EXPECT_EQ(p->bitsPerPixel(), 24);
    // Palette entry 0x10 is (0x10, 0xEF, 0x70) and lies in the picture's memory as 70 EF 10, the
    // reverse of the order in rgb.
    const uint8_t* first = p->pixel(7, 0);
    EXPECT_EQ((std::vector<uint8_t>{first[0], first[1], first[2]}), (std::vector<uint8_t>{0x70, 0xEF, 0x10}));
    const uint8_t* second = p->pixel(0, 1);
    EXPECT_EQ((std::vector<uint8_t>{second[0], second[1], second[2]}),
              (std::vector<uint8_t>{(0xFD * 7) & 255, 0x02, 0xFD}));
    EXPECT_EQ(readIllustratorThumbnail((std::string(QX_TEST_DATA) + "/illustrator/missing.ai").c_str()), nullptr);
    EXPECT_EQ(readIllustratorThumbnail((std::string(QX_TEST_DATA) + "/illustrator/objects.ai").c_str()), nullptr);
    EXPECT_EQ(readIllustratorThumbnail(nullptr), nullptr);
}

} // namespace
} // namespace qx
