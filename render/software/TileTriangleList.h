// TileTriangleList: the screen indices of the triangles a visibility tile lists, in binning order. The list grows in
// blocks of its own (16 entries, then twice as many each time up to 4,096, then 4,096 at a time), so that a tile of a
// million triangles never moves its list to a block twice the size, and keeps no more than one part-filled block,
// while a tile of a few triangles holds a few dozen bytes.
//
//   TileTriangleList list;
//   list.push_back(screenIndex);           // in binning order
//   for (size_t k = 0; k < list.size(); ++k) use(list[k]);
//
// The list owns its blocks; one thread fills it at a time, any number read it once it is filled.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace qx {

class TileTriangleList {
public:
    void push_back(int32_t index);
    int32_t operator[](size_t k) const {
        size_t block, at;
        place(k, block, at);
        return blocks_[block][at];
    }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // The entries the blocks hold room for.
    size_t capacity() const;

    // The first block's entries and the largest block's.
    static constexpr size_t kFirstBlock = 16;
    static constexpr size_t kLargestBlock = 4096;

private:
    // The blocks that double: 16, 32, ... 4,096 entries (9 of them), 8,176 entries in all.
    static constexpr size_t kGrowingBlocks = 9;
    static constexpr size_t kGrowingEntries = kFirstBlock * ((size_t{1} << kGrowingBlocks) - 1);
    static void place(size_t k, size_t& block, size_t& at);
    static size_t blockSize(size_t block) { return block < kGrowingBlocks ? kFirstBlock << block : kLargestBlock; }

    std::vector<std::unique_ptr<int32_t[]>> blocks_;
    size_t size_ = 0;
};

} // namespace qx
