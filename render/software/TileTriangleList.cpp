/*
 * Turns an entry's number into its block and offset by arithmetic alone, so that push_back and
 * operator[] agree without a stored table; push_back adds a block when place() names the one just
 * past the last.
 */
#include "render/software/TileTriangleList.h"

#include <bit>

namespace qx {

static_assert(TileTriangleList::kLargestBlock == TileTriangleList::kFirstBlock << 8,
              "the doubling blocks end at the largest block");

void TileTriangleList::place(size_t k, size_t& block, size_t& at) {
    if (k < kGrowingEntries) {
        // Block b starts at kFirstBlock (2^b - 1).
        block = static_cast<size_t>(std::bit_width(k / kFirstBlock + 1)) - 1;
        // For k = 50, 50 / 16 + 1 = 4 has bit width 3: block 2, which starts at entry 48, so at =
        // 2.
        at = k - kFirstBlock * ((size_t{1} << block) - 1);
    } else {
        block = kGrowingBlocks + (k - kGrowingEntries) / kLargestBlock;
        at = (k - kGrowingEntries) % kLargestBlock;
    }
}

void TileTriangleList::push_back(int32_t index) {
    size_t block, at;
    place(size_, block, at);
    // Not value-initialised: every entry is written before it is read.
    if (block == blocks_.size()) blocks_.push_back(std::unique_ptr<int32_t[]>(new int32_t[blockSize(block)]));
    blocks_[block][at] = index;
    ++size_;
}

size_t TileTriangleList::capacity() const {
    size_t entries = 0;
    for (size_t b = 0; b < blocks_.size(); ++b) entries += blockSize(b);
    return entries;
}

} // namespace qx
