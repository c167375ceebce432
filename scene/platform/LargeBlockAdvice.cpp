#include "scene/core/LargeBlock.h"

#include <cstdint>
#include <sys/mman.h>

namespace qx {

void adviseLargeBlock(void* block, size_t bytes) {
#ifdef MADV_HUGEPAGE
    // Only whole large pages inside the block are advised (large blocks are made of them): the pages around it may
    // belong to other blocks of the heap, whose owners asked for nothing. Where large pages are off the advice is
    // refused, and nothing is lost.
    const auto start = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t first = (start + kLargeBlockAlignment - 1) & ~(kLargeBlockAlignment - 1);
    const std::uintptr_t last = (start + bytes) & ~(kLargeBlockAlignment - 1);
    if (last > first) (void)::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    (void)block;
    (void)bytes;
#endif
}

} // namespace qx
