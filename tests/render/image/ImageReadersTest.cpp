/*
 * Checks the Targa and SGI readers against reference pictures and small files built byte by byte
 * in memory. The comparison tests load an image by path and pass it to a shared pixel loop that
 * knows which end of the picture row 0 holds. The hand-built ones give the readers a header plus a
 * few pixels, so one changed or dropped byte tells accepted input from refused. Failures are
 * judged by three signs: the returned ReadError, an ImageBuffer left without pixels, and the text
 * held by a DiagnosticsCapture. The last test writes its own temporary files, because its exact
 * messages contain their paths.
 */
#include "render/image/ImageReaders.h"
#include "render/image/ImageBuffer.h"
#include "scene/core/Diagnostics.h"
#include "tests/render/PngFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace qx {
namespace {

using test::RgbaPicture;

std::string imagePath(const char* name) {
    return std::string(QX_TEST_DATA) + "/render/images/" + name;
}

// Compares every pixel of image against the reference picture; bottomUp when the image's row 0 is the picture's
// last row.
void expectSamePixels(ImageBuffer& image, const RgbaPicture& ref, bool bottomUp, bool withAlpha) {
    // The sizes must agree before the loop, since its bounds come from ref while it reads from
    // image. A failed ASSERT here leaves just this helper; the calling test goes on with its next
    // case.
    ASSERT_EQ(image.width(), ref.width);
    ASSERT_EQ(image.height(), ref.height);
    // Mismatches are counted, so a wrong image gives one failure with a total instead of one per
    // channel.
    int32_t differing = 0;
    for (int32_t y = 0; y < ref.height; ++y)
        for (int32_t x = 0; x < ref.width; ++x) {
            uint8_t px[4] = {0, 0, 0, 255};
            if (withAlpha)
                ASSERT_EQ(image.getRGBA(x, y, px), 0);
            else
                ASSERT_EQ(image.getRGB(x, y, px), 0);
            // With 32 rows and bottomUp set, image row 0 is compared with reference row 31 and row
            // 31 with row 0.
            const uint8_t* want = ref.at(x, bottomUp ? ref.height - 1 - y : y);
            for (int k = 0; k < (withAlpha ? 4 : 3); ++k)
                if (px[k] != want[k]) ++differing;
        }
    EXPECT_EQ(differing, 0);
}

// The file names pair storage forms with one reference: raw and run-length data, and both row
// orders, must decode to the same picture. Rows stay in file order, which is why bottomUp differs
// between cases. Grey files are expected as kRGB, so they go through the three-channel comparison.
TEST(TargaReader, TypesAndDepthsGiveTheReferencePixels) {
    struct Case {
        const char* file;
        const char* reference;
        int32_t kind;
        bool bottomUp;
    } cases[] = {
        {"200x32_rgb_bl_raw.tga", "200x32_rgb.png", ImageBuffer::kRGB, true},
        {"200x32_rgb_bl_rle.tga", "200x32_rgb.png", ImageBuffer::kRGB, true},
        {"200x32_rgb_tl_rle.tga", "200x32_rgb.png", ImageBuffer::kRGB, false},
        {"200x32_l_bl_raw.tga", "200x32_l.png", ImageBuffer::kRGB, true},
        {"200x32_l_bl_rle.tga", "200x32_l.png", ImageBuffer::kRGB, true},
        {"200x32_l_tl_raw.tga", "200x32_l.png", ImageBuffer::kRGB, false},
        {"200x32_rgba_bl_raw.tga", "200x32_rgba.png", ImageBuffer::kRGBA, true},
        {"200x32_rgba_bl_rle.tga", "200x32_rgba.png", ImageBuffer::kRGBA, true},
        {"200x32_rgba_tl_raw.tga", "200x32_rgba.png", ImageBuffer::kRGBA, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        RgbaPicture ref;
        ASSERT_TRUE(test::readPng(imagePath(c.reference), ref));
        ImageBuffer image(imagePath(c.file).c_str());
        ASSERT_EQ(image.kind(), c.kind);
        EXPECT_EQ(image.fileName(), imagePath(c.file));
        expectSamePixels(image, ref, c.bottomUp, c.kind == ImageBuffer::kRGBA);
    }
}

// A refusal has to show in several ways at once: a failing result, no pixels, kind kNone and some
// diagnostic text.
TEST(TargaReader, RefusesOtherTypesAndDepths) {
    for (const char* file : {"200x32_p_bl_raw.tga", "200x32_la_bl_raw.tga", "rgba16.tga"}) {
        DiagnosticsCapture capture;
        ImageBuffer image;
        EXPECT_FALSE(readTarga(image, imagePath(file).c_str()).ok()) << file;
        EXPECT_FALSE(image.hasPixels());
        EXPECT_EQ(image.kind(), ImageBuffer::kNone);
        EXPECT_FALSE(capture.text().empty());
    }
}

TEST(TargaReader, SkipsTheIdFieldAndColourMap) {
    // The real file's 6-byte image ID puts its pixels at byte 24.
    ImageBuffer real(imagePath("tga_id_field.tga").c_str());
    ASSERT_EQ(real.width(), 100);
    ASSERT_EQ(real.height(), 100);

    // An ID of 5 bytes and a 16-entry colour map of 24-bit entries: 18 + 5 + 48 bytes come before the pixels.
    std::vector<uint8_t> file = {5, 1, 2, 0, 0, 16, 0, 24, 0, 0, 0, 0, 2, 0, 1, 0, 24, 0};
    // The filler is 0xEE so that a wrong offset shows: pixels taken from inside the ID or the map
    // would read 238, not the small values below. The map size follows from the header, 16 entries
    // of 3 bytes, even though image type 2 does not use it.
    file.insert(file.end(), 5 + 48, 0xEE);
    file.insert(file.end(), {10, 20, 30, 40, 50, 60});
    ImageBuffer image;
    ASSERT_TRUE(readTargaBytes(image, file.data(), file.size()).ok());
    uint8_t px[3];
    // Pixels are stored blue, green, red, so the bytes 10, 20, 30 come back as red 30, green 20,
    // blue 10.
    image.getRGB(0, 0, px);
    EXPECT_EQ(px[0], 30);
    EXPECT_EQ(px[1], 20);
    EXPECT_EQ(px[2], 10);
    image.getRGB(1, 0, px);
    EXPECT_EQ(px[0], 60);
}

TEST(TargaReader, RunLengthPacketsAreWholeAndCutAtRowEnds) {
    // 130 x 2 grey: a run of 128 (0xFF), a raw packet of 4 that reaches 2 past the first row's end (its rest is
    // dropped, not carried into row 1), then row 1 as one run of 128 and one of 2.
    std::vector<uint8_t> file = {0, 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 130, 0, 2, 0, 8, 0};
    // A packet byte with the top bit set is a run of its low seven bits plus one, so 0xFF gives
    // 128 and 0x81 gives 2; without that bit it counts literal pixels, so 0x03 gives 4. Row 0
    // takes 128 + 2 pixels and drops the values 3 and 4.
    file.insert(file.end(), {0xFF, 7, 0x03, 1, 2, 3, 4, 0xFF, 9, 0x81, 5});
    ImageBuffer image;
    ASSERT_TRUE(readTargaBytes(image, file.data(), file.size()).ok());
    uint8_t px[3];
    // The positions sit on both sides of each packet boundary. Had the dropped values been carried
    // over, pixel (0, 1) would be 3 instead of 9.
    const struct {
        int32_t x, y;
        uint8_t grey;
    } expected[] = {{0, 0, 7}, {127, 0, 7}, {128, 0, 1}, {129, 0, 2}, {0, 1, 9}, {127, 1, 9}, {128, 1, 5}, {129, 1, 5}};
    for (const auto& e : expected) {
        ASSERT_EQ(image.getRGB(e.x, e.y, px), 0);
        EXPECT_EQ(px[0], e.grey) << e.x << "," << e.y;
        EXPECT_EQ(px[2], e.grey);
    }
    // This removes the value 5 of the last run, leaving its packet byte 0x81 with nothing to
    // repeat.
    file.pop_back();
    // The same image still holds the pixels of the successful read, so the check below also proves
    // that a failed read clears earlier contents.
    const ReadError cut = readTargaBytes(image, file.data(), file.size());
    EXPECT_EQ(cut.code(), ReadCode::kTruncated);
    EXPECT_STREQ(cut.text(), "Targa image: the run-length data are truncated.");
    EXPECT_FALSE(image.hasPixels());
}

TEST(TargaReader, ThirtyTwoBitsWithoutAlphaAreOpaque) {
    // The descriptor says 0 alpha bits (as many writers put it) and every alpha byte is 0.
    std::vector<uint8_t> file = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 1, 0, 32, 0};
    file.insert(file.end(), {1, 2, 3, 0, 4, 5, 6, 0});
    ImageBuffer image;
    ASSERT_TRUE(readTargaBytes(image, file.data(), file.size()).ok());
    uint8_t px[4];
    image.getRGBA(1, 0, px);
    EXPECT_EQ(px[0], 6);
    EXPECT_EQ(px[2], 4);
    EXPECT_EQ(px[3], 255);
    // One nonzero alpha byte anywhere makes the alpha channel count for the whole image. The 9
    // belongs to the second pixel, yet it is the first one that now reads back its stored 0
    // instead of 255. The descriptor is unchanged, so the bytes decide.
    file[file.size() - 1] = 9;
    ASSERT_TRUE(readTargaBytes(image, file.data(), file.size()).ok());
    image.getRGBA(0, 0, px);
    EXPECT_EQ(px[3], 0);
}

// Both types are tried because the file length limits them differently. Raw pixels need 4 bytes
// apiece, while a run-length packet of 5 bytes can stand for 128 pixels, so a compressed size
// cannot be compared directly with the decoded one.
TEST(TargaReader, RefusesSizesTheFileCannotHold) {
    // 65,535 x 65,535 at 32 bits in a file of a few bytes: refused before allocating anything.
    for (uint8_t type : {uint8_t{2}, uint8_t{10}}) {
        std::vector<uint8_t> file = {0,    0,    type, 0,    0,  0, 0,    0, 0, 0, 0, 0,
                                     0xFF, 0xFF, 0xFF, 0xFF, 32, 8, 0x81, 1, 2, 3, 4};
        ImageBuffer image;
        DiagnosticsCapture capture;
        EXPECT_FALSE(readTargaBytes(image, file.data(), file.size()).ok());
    }
}

TEST(SgiReader, VerbatimAndRunLengthGiveTheReferencePixels) {
    RgbaPicture hopper, transparent;
    ASSERT_TRUE(test::readPpm(imagePath("hopper.ppm"), hopper));
    ASSERT_TRUE(test::readPng(imagePath("transparent.png"), transparent));
    struct Case {
        const char* file;
        const RgbaPicture* reference;
        int32_t kind;
    } cases[] = {
        {"hopper.rgb", &hopper, ImageBuffer::kRGB},
        {"hopper.sgi", &hopper, ImageBuffer::kRGB},
        {"transparent.sgi", &transparent, ImageBuffer::kRGBA},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ImageBuffer image(imagePath(c.file).c_str());
        ASSERT_EQ(image.kind(), c.kind);
        // Row 0 is the file's first row, the bottom of the picture.
        expectSamePixels(image, *c.reference, true, c.kind == ImageBuffer::kRGBA);
    }
}

TEST(SgiReader, RefusesWhatItDoesNotRead) {
    // Numbers are big-endian, so the small values go into the second byte of each pair. The buffer
    // has 48 bytes after the header where 2 x 2 x 3 needs 12; even two bytes per channel would
    // fit, so the changed headers below are not refused for lack of data.
    std::vector<uint8_t> header(512 + 4 * 4 * 3, 0);
    header[0] = 0x01;
    header[1] = 0xDA;
    header[3] = 1;
    header[7] = 2; // 2 x 2
    header[9] = 2;
    header[11] = 3; // RGB
    ImageBuffer image;
    // The unchanged header must be accepted first; otherwise the refusals below could not be put
    // down to the single byte each case changes.
    ASSERT_TRUE(readSGIBytes(image, header.data(), header.size()).ok());
    struct Case {
        size_t offset;
        // In order: two bytes per channel, one channel, two channels, a nonzero colour map field,
        // a wrong magic number and a width of 0.
        uint8_t value;
    } breaks[] = {{3, 2}, {11, 1}, {11, 2}, {107, 1}, {0, 0x02}, {7, 0}};
    for (const Case& b : breaks) {
        std::vector<uint8_t> bad = header;
        bad[b.offset] = b.value;
        DiagnosticsCapture capture;
        EXPECT_FALSE(readSGIBytes(image, bad.data(), bad.size()).ok()) << b.offset;
        EXPECT_FALSE(image.hasPixels());
    }
    DiagnosticsCapture capture;
    // Both lengths are one byte short: 511 of the 512-byte header, then 11 of the 12 pixel bytes.
    EXPECT_FALSE(readSGIBytes(image, header.data(), 511).ok());
    EXPECT_FALSE(readSGIBytes(image, header.data(), 512 + 11).ok());
    for (const char* file : {"hopper.bw", "crash-754d9c7ec485ffb76a90eeaab191ef69a2a3a3cd.sgi",
                             "ossfuzz-5730089102868480.sgi", "missing.sgi"}) {
        // The constructor returns no error, so missing pixels are the sign that reading failed.
        ImageBuffer fromFile(imagePath(file).c_str());
        EXPECT_FALSE(fromFile.hasPixels()) << file;
    }
}

TEST(SgiReader, RunLengthRowsMustBeWhole) {
    // 3 x 1 RGB, run-length: tables of 3 starts and 3 lengths, then one row per channel.
    std::vector<uint8_t> file(512, 0);
    file[0] = 0x01;
    file[1] = 0xDA;
    file[2] = 1;
    file[3] = 1;
    file[7] = 3;
    file[9] = 1;
    file[11] = 3;
    auto put32 = [&](uint32_t v) {
        for (int s = 24; s >= 0; s -= 8) file.push_back(uint8_t(v >> s));
    };
    // Row starts count from the beginning of the file: 512 header bytes plus 24 of tables put the
    // red row at 536 and the shared row at 539.
    const uint32_t data = 512 + 24;
    put32(data);
    put32(data + 3);
    put32(data + 3); // green and blue share one row of bytes
    put32(3);
    // The shared row has 6 bytes, but the length 5 leaves out its closing 0x00. The three pixels
    // are complete by then, and the read is expected to succeed.
    put32(5);
    put32(5);
    file.insert(file.end(), {0x03, 200, 0x00});              // red: a run of three 200s
    // Here a set top bit marks literals and a clear one a run, the reverse of Targa, and the low
    // bits are the count itself: 0x82 is two literals, 0x01 a run of one.
    file.insert(file.end(), {0x82, 10, 20, 0x01, 30, 0x00}); // a literal pair, then a run of one
    ImageBuffer image;
    ASSERT_TRUE(readSGIBytes(image, file.data(), file.size()).ok());
    uint8_t px[3];
    image.getRGB(2, 0, px);
    EXPECT_EQ(px[0], 200);
    EXPECT_EQ(px[1], 30);
    EXPECT_EQ(px[2], 30);
    image.getRGB(0, 0, px);
    EXPECT_EQ(px[1], 10);
    // A row whose runs end early is damaged.
    file[512 + 24 + 3 + 3] = 0x00;
    // The overwritten byte was the 0x01 packet of the shared row, so that row now stops after two
    // of its three pixels.
    DiagnosticsCapture capture;
    EXPECT_FALSE(readSGIBytes(image, file.data(), file.size()).ok());
}

TEST(ImageFiles, PathFormsSayWhyAFileCannotBeRead) {
    // The process id keeps test processes running at the same time out of each other's directory.
    const std::string base = ::testing::TempDir() + "qx_imagefiles_" + std::to_string(::getpid());
    std::filesystem::create_directories(base);
    auto write = [&](const std::string& name, const std::vector<uint8_t>& bytes) {
        const std::string p = base + "/" + name;
        // The temporary stream is closed at the end of this statement, so the bytes are in the
        // file before its path is used.
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return p;
    };
    const std::string empty = write("empty.tga", {});
    const std::string cut = write("cut.sgi", {0x01, 0xDA, 0, 1});
    // A sparse file larger than any image the readers take: refused before a byte of it is read.
    const std::string huge = write("huge.tga", {});
    std::filesystem::resize_file(huge, static_cast<uintmax_t>(ImageBuffer::kMaxImageBytes) + (2u << 20));
    const std::string missing = base + "/missing.tga";
    struct Case {
        std::string path;
        bool sgi;
        std::string errors;
        ReadCode code;
    } cases[] = {
        {missing, false, "Unable to open image file " + missing + "\n", ReadCode::kCannotOpen},
        {base, true, "Unable to open image file " + base + "\n", ReadCode::kCannotOpen},
        {empty, false, "Image file " + empty + ": Targa image: the header is truncated.\n", ReadCode::kTruncated},
        {cut, true, "Image file " + cut + ": SGI image: the header is truncated.\n", ReadCode::kTruncated},
        {huge, false, "Image file " + huge + " is too large.\n", ReadCode::kTooLarge},
    };
    for (const Case& c : cases) {
        ImageBuffer image;
        DiagnosticsCapture capture;
        const ReadError e = c.sgi ? readSGI(image, c.path.c_str()) : readTarga(image, c.path.c_str());
        EXPECT_EQ(e.code(), c.code) << c.path << ": " << readCodeName(e.code());
        // The whole text is compared, so a second message or a missing newline would fail too. For
        // truncated files the path form puts the file name before the reader's own message.
        EXPECT_EQ(capture.errors(), c.errors);
        EXPECT_EQ(image.width(), 0) << c.path;
    }
    std::filesystem::remove_all(base);
}

} // namespace
} // namespace qx
