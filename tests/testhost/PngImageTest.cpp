// The host program's PNG reader on pictures whose header claims more pixels than the file could hold: refused before
// the pixels are allocated, while a large picture that compresses well still reads.
#include "testhost/PngImage.h"
#include "tests/support/EachCase.h"
#include "tests/support/WholeFile.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using qx::test::fileBytes;

void writeBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

// The chunk checksum of the PNG format (CRC-32, reflected, polynomial 0xEDB88320).
uint32_t chunkCrc(const uint8_t* p, size_t n) {
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return c ^ 0xFFFFFFFFu;
}

// The file with its header's width and height replaced, and the header's checksum made right again, so that only the
// size is wrong.
std::vector<uint8_t> withClaimedSize(std::vector<uint8_t> png, uint32_t width, uint32_t height) {
    // Signature (8), IHDR length (4), "IHDR" (4), width at 16, height at 20, 13 bytes of data, checksum at 29.
    put32(png, 16, width);
    put32(png, 20, height);
    put32(png, 29, chunkCrc(png.data() + 12, 17));
    return png;
}

TEST(PngImage, AHeaderClaimingMorePixelsThanTheFileCanHoldIsRefused) {
    const fs::path scratch = fs::temp_directory_path() / ("qx-png-image-" + std::to_string(getpid()));
    fs::create_directories(scratch);
    std::string error;
    const std::vector<PF_Pixel> small(4, PF_Pixel{255, 10, 20, 30});
    ASSERT_TRUE(qxhost::writePng((scratch / "small.png").string(), 2, 2, small.data(), error)) << error;
    // All one colour: the rows deflate to almost nothing.
    const std::vector<PF_Pixel> plain(1024 * 1024, PF_Pixel{0, 0, 0, 0});
    ASSERT_TRUE(qxhost::writePng((scratch / "plain.png").string(), 1024, 1024, plain.data(), error)) << error;
    const std::vector<uint8_t> smallBytes = fileBytes(scratch / "small.png");
    ASSERT_GT(smallBytes.size(), 33u);
    writeBytes(scratch / "huge.png", withClaimedSize(smallBytes, 16384, 16384));
    writeBytes(scratch / "wide.png", withClaimedSize(smallBytes, 16384, 2));

    const struct {
        const char* file;
        bool reads;
        int32_t width, height;
        const char* says;
    } cases[] = {
        {"small.png", true, 2, 2, ""},
        {"plain.png", true, 1024, 1024, ""},
        {"huge.png", false, 0, 0, "the file is too short for a picture of 16384 x 16384 pixels"},
        // Few enough rows to pass the bound: libpng itself finds the data short.
        {"wide.png", false, 0, 0, ""},
    };
    qx::test::eachCase(cases, [&](const auto& c) {
        qxhost::ArgbImage image;
        error.clear();
        EXPECT_EQ(qxhost::readPng((scratch / c.file).string(), image, error), c.reads) << c.file << ": " << error;
        if (c.reads) {
            EXPECT_EQ(image.width, c.width);
            EXPECT_EQ(image.height, c.height);
            EXPECT_EQ(image.pixels.size(), static_cast<size_t>(c.width) * static_cast<size_t>(c.height));
        } else {
            EXPECT_FALSE(error.empty());
            EXPECT_NE(error.find(c.says), std::string::npos) << error;
        }
    });
    fs::remove_all(scratch);
}

} // namespace
