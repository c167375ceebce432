// Large blocks: the big tables of a mesh build (vertex, normal and texture tables, polygon records, index lists)
// come from here, so that the system can back them with large pages where it offers them. A first build otherwise
// spends most of its time in the system handing out fresh memory one small page at a time.
//
//   if (isLargeBlock(bytes)) {
//       void* block = allocateLargeBlock(bytes);   // aligned to kLargeBlockAlignment, contents undefined,
//                                                  // room for largeBlockSize(bytes)
//       ...
//       freeLargeBlock(block, bytes);
//   }
//
// The blocks come from the aligned operator new, so whatever counts the heap sees them; before the caller touches
// a block, adviseLargeBlock tells the system how it will be used. The platform layer defines adviseLargeBlock
// (scene/platform/LargeBlockAdvice.cpp); on a system without large pages it does nothing.
#pragma once

#include <cstddef>
#include <new>

namespace qx {

// The size of a large page on the systems we build for: a block aligned to it can be backed by whole large pages.
inline constexpr size_t kLargeBlockAlignment = size_t(2) << 20;
// Blocks smaller than a large page stay with the ordinary heap: they could not fill one.
inline constexpr size_t kLargeBlockBytes = kLargeBlockAlignment;

inline bool isLargeBlock(size_t bytes) {
    return bytes >= kLargeBlockBytes;
}

// Tells the system that the block, just allocated and not yet touched, will be filled whole and kept.
void adviseLargeBlock(void* block, size_t bytes);

// A large block's size, rounded up to whole large pages where that costs at most an eighth more: its last part
// would otherwise be left to small pages. Where rounding would cost more (a block just over one or two large pages)
// the block keeps its size and only its whole large pages are advised.
inline size_t largeBlockSize(size_t bytes) {
    const size_t whole = (bytes + kLargeBlockAlignment - 1) & ~(kLargeBlockAlignment - 1);
    return (whole - bytes) <= bytes / 8 ? whole : bytes;
}

inline void* allocateLargeBlock(size_t bytes) {
    const size_t size = largeBlockSize(bytes);
    void* block = ::operator new(size, std::align_val_t(kLargeBlockAlignment));
    adviseLargeBlock(block, size);
    return block;
}

// bytes as given to allocateLargeBlock.
inline void freeLargeBlock(void* block, size_t bytes) noexcept {
    ::operator delete(block, largeBlockSize(bytes), std::align_val_t(kLargeBlockAlignment));
}

} // namespace qx
