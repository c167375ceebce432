// The store behind allocateLargeBlock: address space reserved in regions that start on a large page and are advised
// for large pages, cut into blocks first fit from the lowest address, so that the pages blocks have used are few
// and packed together. Freed blocks go back to the store, their pages still mapped: the next build finds them ready
// instead of asking the system for fresh pages (a fresh small page costs as much as tens of microseconds of work on
// some virtual machines; a large page a fiftieth of that for the same bytes).
#include "scene/core/LargeBlock.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <new>
#include <vector>

#if !defined(QX_ADDRESS_SANITIZER)
#include <sys/mman.h>
#endif

namespace qx {

namespace {

std::atomic<LargeBlockObserver> observer{nullptr};

} // namespace

void setLargeBlockObserver(LargeBlockObserver o) {
    observer.store(o);
}

#if defined(QX_ADDRESS_SANITIZER)

// The sanitizer's heap sees every overrun and leak; the store would hide them.
void* allocateLargeBlock(size_t bytes) {
    return ::operator new(bytes, std::align_val_t(isLargeBlock(bytes) ? kLargeBlockAlignment : 4096));
}

void freeLargeBlock(void* block, size_t bytes) noexcept {
    ::operator delete(block, bytes, std::align_val_t(isLargeBlock(bytes) ? kLargeBlockAlignment : 4096));
}

LargeBlockUse largeBlockUse() {
    return {};
}

#else

namespace {

// Blocks are cut in whole small pages.
constexpr uintptr_t kStorePage = 4096;
// Address space is reserved at least this much at a time, and at least as much again as is reserved already: only
// the pages blocks touch become memory, and few regions keep the free space in few runs.
constexpr size_t kMinRegionBytes = size_t(64) << 20;
// Free pages blocks have used are kept up to this much beyond what is handed out; past it, a free run at the top of
// what a region has used is offered back to the system, so that one huge build does not hold its memory for ever.
constexpr int64_t kKeptFreeBytes = int64_t(128) << 20;

uintptr_t roundUp(uintptr_t x, uintptr_t to) {
    return (x + to - 1) & ~(to - 1);
}

class BlockStore {
public:
    void* allocate(size_t bytes) {
        const uintptr_t size = roundUp(bytes, kStorePage);
        const uintptr_t align = isLargeBlock(bytes) ? kLargeBlockAlignment : kStorePage;
        std::lock_guard<std::mutex> lock(mutex_);
        // Every block handed out may come back as a free run of its own: room for them now, so that a free never
        // needs memory.
        const size_t runsAtMost = free_.size() + static_cast<size_t>(blocks_) + 3;
        if (free_.capacity() < runsAtMost) free_.reserve(2 * runsAtMost);
        void* block = cut(size, align);
        if (block == nullptr) {
            reserve(size + align);
            block = cut(size, align);
            if (block == nullptr) throw std::bad_alloc();
        }
        inUse_ += static_cast<int64_t>(size);
        ++blocks_;
        return block;
    }

    void free(void* block, size_t bytes) {
        const auto start = reinterpret_cast<uintptr_t>(block);
        const uintptr_t size = roundUp(bytes, kStorePage);
        std::lock_guard<std::mutex> lock(mutex_);
        inUse_ -= static_cast<int64_t>(size);
        --blocks_;
        // The free runs are ordered by address; the block joins its neighbours of the same region.
        auto at =
            std::lower_bound(free_.begin(), free_.end(), start, [](const Run& r, uintptr_t s) { return r.start < s; });
        const int32_t region = regionOf(start);
        Run run{start, size, region};
        if (at != free_.begin()) {
            auto before = at - 1;
            if (before->region == region && before->start + before->size == start) {
                run.start = before->start;
                run.size += before->size;
                at = free_.erase(before);
            }
        }
        if (at != free_.end() && at->region == region && run.start + run.size == at->start) {
            run.size += at->size;
            at = free_.erase(at);
        }
        at = free_.insert(at, run);
        Region& r = regions_[static_cast<size_t>(region)];
        const uintptr_t top = r.start + r.used;
        if (kept() - inUse_ > kKeptFreeBytes && run.start < top && run.start + run.size >= top) {
            // The region's used part ends in this free run: its pages go back, and the next blocks cut there count
            // as fresh again. They go back lazily: the system takes them when it needs the memory, and until then
            // the next build finds them still mapped instead of faulting in and zeroing hundreds of megabytes again
            // (a large import repeated in one process paid most of its system time there).
            giveBack(run.start, top - run.start);
            r.used = run.start - r.start;
        }
    }

    LargeBlockUse use() {
        std::lock_guard<std::mutex> lock(mutex_);
        return {inUse_, kept()};
    }

private:
    struct Run {
        uintptr_t start;
        uintptr_t size;
        int32_t region;
    };
    struct Region {
        uintptr_t start;
        uintptr_t size;
        uintptr_t used; // from start to the end of the highest block handed out since its pages were last given back
    };

    static void giveBack(uintptr_t start, uintptr_t bytes) {
#ifdef MADV_FREE
        if (::madvise(reinterpret_cast<void*>(start), bytes, MADV_FREE) == 0) return;
#endif
        // A system without lazy freeing takes the pages at once.
        (void)::madvise(reinterpret_cast<void*>(start), bytes, MADV_DONTNEED);
    }

    int64_t kept() const {
        int64_t total = 0;
        for (const Region& r : regions_) total += static_cast<int64_t>(r.used);
        return total;
    }

    int32_t regionOf(uintptr_t at) const {
        for (size_t i = 0; i < regions_.size(); ++i)
            if (at >= regions_[i].start && at < regions_[i].start + regions_[i].size) return static_cast<int32_t>(i);
        return -1;
    }

    // The lowest free run that holds size bytes from an aligned start, cut; null when none does.
    void* cut(uintptr_t size, uintptr_t align) {
        for (auto it = free_.begin(); it != free_.end(); ++it) {
            const uintptr_t start = roundUp(it->start, align);
            const uintptr_t end = it->start + it->size;
            if (start > end || end - start < size) continue;
            const Run before{it->start, start - it->start, it->region},
                after{start + size, end - start - size, it->region};
            Region& r = regions_[static_cast<size_t>(it->region)];
            r.used = std::max(r.used, start + size - r.start);
            if (before.size > 0 && after.size > 0) {
                *it = before;
                free_.insert(it + 1, after);
            } else if (before.size > 0) {
                *it = before;
            } else if (after.size > 0) {
                *it = after;
            } else {
                free_.erase(it);
            }
            return reinterpret_cast<void*>(start);
        }
        return nullptr;
    }

    // A new region of at least bytes, starting on a large page.
    void reserve(uintptr_t bytes) {
        uintptr_t reserved = 0;
        for (const Region& r : regions_) reserved += r.size;
        uintptr_t size = roundUp(std::max<uintptr_t>({bytes, kMinRegionBytes, reserved}), kLargeBlockAlignment);
        void* p = ::mmap(nullptr, size + kLargeBlockAlignment, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (p == MAP_FAILED && size > roundUp(bytes, kLargeBlockAlignment)) {
            // A system that counts reserved space against its memory may refuse the generous region.
            size = roundUp(bytes, kLargeBlockAlignment);
            p = ::mmap(nullptr, size + kLargeBlockAlignment, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        }
        if (p == MAP_FAILED) throw std::bad_alloc();
        // The mapping is cut down to the part that starts and ends on a large page.
        const auto mapped = reinterpret_cast<uintptr_t>(p);
        const uintptr_t start = roundUp(mapped, kLargeBlockAlignment);
        if (start > mapped) (void)::munmap(p, start - mapped); // a failure only leaves the slack mapped
        const uintptr_t tail = mapped + size + kLargeBlockAlignment - (start + size);
        if (tail > 0) (void)::munmap(reinterpret_cast<void*>(start + size), tail); // as above
#ifdef MADV_HUGEPAGE
        // Where large pages are off the advice is refused, and nothing is lost.
        (void)::madvise(reinterpret_cast<void*>(start), size, MADV_HUGEPAGE);
#endif
        regions_.push_back(Region{start, size, 0});
        const Run run{start, size, static_cast<int32_t>(regions_.size() - 1)};
        free_.insert(
            std::lower_bound(free_.begin(), free_.end(), start, [](const Run& r, uintptr_t s) { return r.start < s; }),
            run);
    }

    std::mutex mutex_;
    std::vector<Run> free_;
    std::vector<Region> regions_;
    int64_t inUse_ = 0;
    int64_t blocks_ = 0;
};

// Never destroyed: blocks may be freed by destructors that run after those of this file's objects at exit.
BlockStore& store() {
    static BlockStore* s = new BlockStore;
    return *s;
}

} // namespace

void* allocateLargeBlock(size_t bytes) {
    void* block = store().allocate(bytes);
    if (LargeBlockObserver o = observer.load()) o(static_cast<int64_t>(bytes));
    return block;
}

void freeLargeBlock(void* block, size_t bytes) noexcept {
    if (block == nullptr) return;
    store().free(block, bytes);
    if (LargeBlockObserver o = observer.load()) o(-static_cast<int64_t>(bytes));
}

LargeBlockUse largeBlockUse() {
    return store().use();
}

#endif

} // namespace qx
