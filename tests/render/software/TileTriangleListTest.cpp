#include "render/software/TileTriangleList.h"
#include "tests/support/EachCase.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace qx {
namespace {

// Lists of every length about the blocks' edges read back each entry where it was put, in blocks that hold at most
// one part-filled block beyond the list.
TEST(TileTriangleList, EntriesReadBackAcrossTheBlocksEdges) {
    struct Case {
        size_t length, capacity;
    } cases[] = {
        {0, 0},       {1, 16},      {16, 16},      {17, 48},       {48, 48},       {49, 112},        {4080, 4080},
        {4081, 8176}, {8176, 8176}, {8177, 12272}, {12272, 12272}, {12273, 16368}, {100000, 102384},
    };
    test::eachCase(cases, [](const Case& c) {
        TileTriangleList list;
        EXPECT_TRUE(list.empty());
        // Entries unlike their places, so that a block read at the wrong offset shows.
        auto entry = [](size_t k) { return static_cast<int32_t>(k * 7 + 3); };
        for (size_t k = 0; k < c.length; ++k) list.push_back(entry(k));
        ASSERT_EQ(list.size(), c.length);
        EXPECT_EQ(list.empty(), c.length == 0);
        EXPECT_EQ(list.capacity(), c.capacity) << c.length;
        for (size_t k = 0; k < c.length; ++k) ASSERT_EQ(list[k], entry(k)) << "entry " << k << " of " << c.length;
    });
}

} // namespace
} // namespace qx
