// LargeBlockAllocator: a standard allocator over the large-block store (LargeBlock.h), for working lists kept in
// std::vector whose blocks grow as large as Array's that come from the store.
//
//   std::vector<int32_t, LargeBlockAllocator<int32_t>> list;   // blocks of 4 KB and more from the store
#pragma once

#include "scene/core/LargeBlock.h"

#include <cstddef>
#include <limits>
#include <new>

namespace qx {

// A standard allocator whose blocks of kStoredBlockBytes and more come from the store, smaller ones from the heap,
// told apart by their size as Array's are. Working lists of a build kept in std::vector take it: from the heap, the
// first build of a process would pay a fresh small page for every 4 KB they reach, and the heap gives large blocks
// back to the system when they are freed, so that every build paid it again.
template <class T>
struct LargeBlockAllocator {
    using value_type = T;

    LargeBlockAllocator() noexcept = default;
    template <class U>
    LargeBlockAllocator(const LargeBlockAllocator<U>&) noexcept {}

    T* allocate(size_t n) {
        if (n > std::numeric_limits<size_t>::max() / sizeof(T)) throw std::bad_array_new_length();
        const size_t bytes = n * sizeof(T);
        return static_cast<T*>(isStoredBlock(bytes) ? allocateLargeBlock(bytes) : ::operator new(bytes));
    }
    void deallocate(T* block, size_t n) noexcept {
        const size_t bytes = n * sizeof(T);
        if (isStoredBlock(bytes))
            freeLargeBlock(block, bytes);
        else
            ::operator delete(block);
    }

    template <class U>
    bool operator==(const LargeBlockAllocator<U>&) const noexcept {
        return true;
    }
    template <class U>
    bool operator!=(const LargeBlockAllocator<U>&) const noexcept {
        return false;
    }
};

} // namespace qx
