#include "scene/core/LargeBlock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace qx {
namespace {

uintptr_t address(const void* p) {
    return reinterpret_cast<uintptr_t>(p);
}

TEST(LargeBlocks, BlocksHoldTheirBytesApartAndStartOnTheirPages) {
    const size_t sizes[] = {kStoredBlockBytes, kStoredBlockBytes + 1,       3 * kStoredBlockBytes + 17,
                            kLargeBlockBytes,  kLargeBlockBytes + 4096 + 3, 5 * kLargeBlockBytes / 2};
    std::vector<unsigned char*> blocks;
    for (size_t k = 0; k < std::size(sizes); ++k) {
        auto* b = static_cast<unsigned char*>(allocateLargeBlock(sizes[k]));
        SCOPED_TRACE(sizes[k]);
        EXPECT_EQ(address(b) % (isLargeBlock(sizes[k]) ? kLargeBlockAlignment : 4096), 0u);
        std::memset(b, static_cast<int>(k + 1), sizes[k]);
        blocks.push_back(b);
    }
    // Every byte of every block still holds what was written into it: no two blocks overlap.
    for (size_t k = 0; k < std::size(sizes); ++k) {
        SCOPED_TRACE(sizes[k]);
        EXPECT_EQ(blocks[k][0], k + 1);
        EXPECT_EQ(blocks[k][sizes[k] - 1], k + 1);
        size_t wrong = 0;
        for (size_t i = 0; i < sizes[k]; ++i) wrong += blocks[k][i] != k + 1 ? 1 : 0;
        EXPECT_EQ(wrong, 0u);
    }
    for (size_t k = 0; k < std::size(sizes); ++k) freeLargeBlock(blocks[k], sizes[k]);
}

#if !defined(QX_ADDRESS_SANITIZER)

int64_t observed = 0;

TEST(LargeBlocks, FreedPagesServeTheNextBlocksAndJoinTheirNeighbours) {
    setLargeBlockObserver([](int64_t bytes) { observed += bytes; });
    observed = 0;
    const LargeBlockUse before = largeBlockUse();
    const size_t size = 40 * 4096;
    // The tests before this one in the process may have left free runs in the store, and the store may be at the end
    // of its pages: blocks are taken until two come out side by side, so that the two freed below are neighbours
    // whatever ran before.
    auto neighbours = [&](const void* x, const void* y) {
        return address(y) == address(x) + size || address(x) == address(y) + size;
    };
    std::vector<void*> taken{allocateLargeBlock(size), allocateLargeBlock(size)};
    while (!neighbours(taken[taken.size() - 2], taken.back()) && taken.size() < 256)
        taken.push_back(allocateLargeBlock(size));
    void* a = taken[taken.size() - 2];
    void* b = taken.back();
    ASSERT_TRUE(neighbours(a, b));
    taken.resize(taken.size() - 2);
    void* c = allocateLargeBlock(size);
    const int64_t blocks = static_cast<int64_t>(taken.size()) + 3;
    EXPECT_EQ(observed, blocks * static_cast<int64_t>(size));
    EXPECT_EQ(largeBlockUse().inUse, before.inUse + blocks * static_cast<int64_t>(size));
    const int64_t kept = largeBlockUse().kept;
    EXPECT_GE(kept, before.kept);
    // Two neighbours freed make one run: a block of both their sizes fits there, and nothing more is kept for it.
    freeLargeBlock(a, size);
    freeLargeBlock(b, size);
    EXPECT_EQ(observed, (blocks - 2) * static_cast<int64_t>(size));
    void* both = allocateLargeBlock(2 * size);
    EXPECT_LE(address(both), address(a) < address(b) ? address(a) : address(b));
    EXPECT_EQ(largeBlockUse().kept, kept);
    freeLargeBlock(both, 2 * size);
    freeLargeBlock(c, size);
    for (void* t : taken) freeLargeBlock(t, size);
    EXPECT_EQ(observed, 0);
    EXPECT_EQ(largeBlockUse().inUse, before.inUse);
    setLargeBlockObserver(nullptr);
}

TEST(LargeBlocks, AHugeFreedBlockGoesBackToTheSystem) {
    // Far more than the store keeps free: once freed, its pages are no longer kept.
    const size_t huge = size_t(192) << 20;
    const int64_t before = largeBlockUse().kept;
    void* block = allocateLargeBlock(huge);
    static_cast<unsigned char*>(block)[huge - 1] = 1;
    EXPECT_GE(largeBlockUse().kept, before + static_cast<int64_t>(huge));
    freeLargeBlock(block, huge);
    EXPECT_LE(largeBlockUse().kept, before);
}

#endif

} // namespace
} // namespace qx
