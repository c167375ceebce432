/*
 * Exercises a TileStore, which cuts an image into equal tiles, holds a limited number in memory
 * and pages the others through a file on disk. The last two numbers given to the constructor are
 * bytes per pixel and that limit; the tests keep the limit small to force tiles out. Paging is
 * observed from outside, through the read and write counters, the slot numbers and the page file's
 * bytes. One test passes its own allocator to make a tile allocation fail.
 */
#include "render/image/TileStore.h"
#include "tests/support/WholeFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace qx {
namespace {

TEST(TileStore, PageFileIsZeroFilledPrivateAndRemoved) {
    std::string path;
    {
        // 120 x 60 in tiles of 50 x 50 rounds up to 3 x 2. Edge tiles take full space too, so the
        // file has 6 x 7500 = 45000 bytes.
        TileStore store(120, 60, 50, 50, 3, 2);
        EXPECT_EQ(store.tilesAcross(), 3);
        EXPECT_EQ(store.tilesDown(), 2);
        EXPECT_EQ(store.bytesPerTile(), 7500);
        // The path is copied because it is needed after the store is gone.
        path = store.path();
        std::vector<uint8_t> bytes = test::fileBytes(path);
        ASSERT_EQ(bytes.size(), 45000u);
        for (uint8_t b : bytes) ASSERT_EQ(b, 0);
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        ASSERT_EQ(::stat(std::filesystem::path(path).parent_path().c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0077, 0u);
    }
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(TileStore, WritesBackOnlyAfterAWrite) {
    TileStore store(120, 60, 50, 50, 3, 1);
    const uint8_t red[3] = {255, 0, 0};
    // Reading two tiles alternately: nothing was written, so nothing goes to the file, and each comes back
    // from the file only once it was used before.
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(store.pixelAddress(0, 0), nullptr);
        ASSERT_NE(store.pixelAddress(60, 0), nullptr);
    }
    EXPECT_EQ(store.writeBacks(), 0);
    // Six accesses with room for one tile: the first use of each tile reads nothing, the other
    // four do.
    EXPECT_EQ(store.readBacks(), 4);
    store.setPixel(0, 0, red);
    // Fetching the other tile pushes out the changed one, which causes the single write.
    ASSERT_NE(store.pixelAddress(60, 0), nullptr);
    EXPECT_EQ(store.writeBacks(), 1);
    const uint8_t* p = store.pixelAddress(0, 0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[0], 255);
    EXPECT_EQ(store.residentCount(), 1);
    std::vector<uint8_t> bytes = test::fileBytes(store.path());
    EXPECT_EQ(bytes[0], 255);
    EXPECT_EQ(store.writeBacks(), 1);
}

TEST(TileStore, LeastRecentlyUsedTileMakesWay) {
    TileStore store(150, 50, 50, 50, 4, 2);
    ASSERT_NE(store.getTile(0), nullptr);
    ASSERT_NE(store.getTile(1), nullptr);
    // Using tile 0 again makes tile 1 the oldest, so tile 2 takes over slot 1.
    ASSERT_NE(store.getTile(0), nullptr);
    ASSERT_NE(store.getTile(2), nullptr);
    EXPECT_GE(store.tile(0).slot, 0);
    EXPECT_EQ(store.tile(1).slot, -1);
    EXPECT_EQ(store.tile(2).slot, 1);
    // The three tiles are numbered 0 to 2, so 3 is out of range.
    EXPECT_EQ(store.getTile(3), nullptr);
}

TEST(TileStore, LocatesPixelsInTheTileGrid) {
    TileStore store(120, 60, 50, 50, 3, 6);
    int32_t index = -1, offset = -1;
    ASSERT_EQ(store.locate(120, 0, index, offset), 0); // beyond the image, inside the last tile column
    EXPECT_EQ(index, 2);
    EXPECT_EQ(offset, 20 * 3);
    // Column 1 of row 1 is tile 1 * 3 + 1 = 4; inside it the pixel is at x 1, y 9.
    ASSERT_EQ(store.locate(51, 59, index, offset), 0);
    EXPECT_EQ(index, 4);
    EXPECT_EQ(offset, (9 * 50 + 1) * 3);
    EXPECT_EQ(store.locate(150, 0, index, offset), -1);
    EXPECT_EQ(store.locate(-1, 0, index, offset), -1);
    EXPECT_EQ(store.pixelAddress(150, 0), nullptr);
    const uint8_t px[3] = {1, 2, 3};
    store.setPixel(150, 0, px);
    // One column outside the grid is enough to refuse the rectangle.
    EXPECT_EQ(store.writeRect(149, 0, 150, 0, px), -1);
}

TEST(TileStore, RectanglesCrossTiles) {
    TileStore store(120, 60, 50, 50, 4, 1);
    // Both corners are included: 11 x 3 pixels around the point where four tiles meet. With one
    // tile resident, the data must survive being paged out. The 132 byte values are all different,
    // so a misplaced pixel shows.
    std::vector<uint8_t> in(11 * 3 * 4);
    for (size_t i = 0; i < in.size(); ++i) in[i] = uint8_t(i * 7);
    ASSERT_EQ(store.writeRect(45, 48, 55, 50, in.data()), 0);
    std::vector<uint8_t> out(in.size());
    ASSERT_EQ(store.readRect(45, 48, 55, 50, out.data()), 0);
    EXPECT_EQ(out, in);
    // A rectangle whose last row comes before its first is empty and counts as success.
    EXPECT_EQ(store.readRect(0, 5, 10, 4, out.data()), 0);
}

// A tile whose memory cannot be had takes the page file with it: the failure goes on to the caller and nothing is
// left on disk; what was resident stays readable and nothing pages any more.
TEST(TileStore, AllocationFailureRemovesThePageFile) {
    static int32_t granted = 0;
    // Reset here so that a repeated run in the same process starts from zero.
    granted = 0;
    TileStore store(120, 60, 50, 50, 3, 2, [](size_t bytes) {
        if (++granted > 1) throw std::bad_alloc();
        return std::unique_ptr<uint8_t[]>(new uint8_t[bytes]());
    });
    const uint8_t red[3] = {255, 0, 0};
    store.setPixel(0, 0, red);
    const std::string path = store.path();
    ASSERT_TRUE(std::filesystem::exists(path));
    // The limit of 2 leaves a slot free, so this asks for a second allocation instead of reusing
    // tile 0's memory.
    EXPECT_THROW((void)store.getTile(1), std::bad_alloc);
    EXPECT_FALSE(std::filesystem::exists(path)) << "the page file goes before the failure is raised";
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(path).parent_path()));
    const uint8_t* p = store.pixelAddress(0, 0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[0], 255);
    EXPECT_EQ(store.residentCount(), 1);
}

} // namespace
} // namespace qx
