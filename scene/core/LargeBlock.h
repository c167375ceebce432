// Large blocks: the big and middle-sized tables of a mesh build (vertex, normal and texture tables, polygon records,
// index lists, the build's working tables) come from a store of memory the process keeps for them, backed by large
// pages where the system offers them. A first build otherwise spends most of its time in the system handing out
// fresh memory one small page at a time, and the heap gives blocks of this size back to the system when they are
// freed, so every build paid it again.
//
//   if (isStoredBlock(bytes)) {
//       void* block = allocateLargeBlock(bytes);   // contents undefined; aligned to kLargeBlockAlignment when
//                                                  // isLargeBlock(bytes), to a small page otherwise
//       ...
//       freeLargeBlock(block, bytes);              // the pages stay with the store for the next block
//   }
//
// The platform layer defines the store (scene/platform/BlockStore.cpp). Under the address sanitizer every block is
// an ordinary aligned heap block instead, so that overruns and leaks are seen.
#pragma once

#include <cstddef>
#include <cstdint>

// Under AddressSanitizer every block is an ordinary heap block: the sanitizer then sees overruns, and its leak
// checker sees the pointers kept in blocks. g++ says so with __SANITIZE_ADDRESS__, clang only through __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define QX_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QX_ADDRESS_SANITIZER 1
#endif
#endif

namespace qx {

// The size of a large page on the systems we build for.
inline constexpr size_t kLargeBlockAlignment = size_t(2) << 20;
// Blocks of a large page or more start on one.
inline constexpr size_t kLargeBlockBytes = kLargeBlockAlignment;
// Blocks of a small page or more come from the store. In the ordinary heap such a block lies on pages mostly its own,
// which a first build touches fresh one by one as the heap grows (a few dozen pages for a short text, each as dear on
// a virtual machine as tens of thousands of instructions); the store's are mostly large pages touched once for many
// blocks. Smaller blocks share pages with other small blocks, which the heap keeps and reuses by itself.
inline constexpr size_t kStoredBlockBytes = size_t(4) << 10;

inline bool isLargeBlock(size_t bytes) {
    return bytes >= kLargeBlockBytes;
}

inline bool isStoredBlock(size_t bytes) {
    return bytes >= kStoredBlockBytes;
}

// A block of at least kStoredBlockBytes; throws std::bad_alloc when there is no memory.
void* allocateLargeBlock(size_t bytes);
// bytes as given to allocateLargeBlock.
void freeLargeBlock(void* block, size_t bytes) noexcept;

// What the store holds: the bytes of the blocks handed out (by the size asked), and the bytes it keeps in pages that
// blocks have used (handed out or free for the next ones).
struct LargeBlockUse {
    int64_t inUse = 0;
    int64_t kept = 0;
};
LargeBlockUse largeBlockUse();

// Called with the size of every block as it is handed out (positive) and given back (negative), for a program that
// counts the memory it uses (the benchmarks); null stops the calls. Blocks of the sanitizer's heap are not reported
// here: whatever counts the heap sees them.
using LargeBlockObserver = void (*)(int64_t bytes);
void setLargeBlockObserver(LargeBlockObserver observer);

} // namespace qx
