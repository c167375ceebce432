#include "scene/core/LargeBlockAllocator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace qx {
namespace {

using List = std::vector<int32_t, LargeBlockAllocator<int32_t>>;

bool onLargePage(const void* p) {
    return reinterpret_cast<std::uintptr_t>(p) % kLargeBlockAlignment == 0;
}

TEST(LargeBlockAllocator, ListsOfALargePageOrMoreStartOnOneAndKeepTheirElementsThroughGrowthCopiesAndMoves) {
    // A small list, one just under a large page's size and one at it, and one well over it.
    const auto page = static_cast<int32_t>(kLargeBlockBytes / sizeof(int32_t));
    struct Case {
        int32_t count;
        bool large;
    } cases[] = {{16, false}, {page - 1, false}, {page, true}, {3 * page + 5, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        List list(static_cast<size_t>(c.count), 7);
        if (c.large) {
            EXPECT_TRUE(onLargePage(list.data()));
        }
        for (int32_t i = 0; i < c.count; ++i) list[static_cast<size_t>(i)] = i;
        // Growth moves the elements into the new block and gives the old one back to the allocator it came from.
        list.push_back(-1);
        EXPECT_TRUE(list.size() < static_cast<size_t>(page) || onLargePage(list.data()));
        EXPECT_EQ(list[static_cast<size_t>(c.count) - 1], c.count - 1);
        EXPECT_EQ(list.back(), -1);
        List copy(list);
        EXPECT_EQ(copy, list);
        List moved(std::move(copy));
        EXPECT_EQ(moved[static_cast<size_t>(c.count) / 2], c.count / 2);
        // Shrinking below a large page takes a block of the heap again.
        moved.resize(2);
        moved.shrink_to_fit();
        EXPECT_EQ(moved, (List{0, 1}));
    }
}

} // namespace
} // namespace qx
