#include "testhost/HandleHeap.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/mman.h>
#include <unistd.h>

// Under AddressSanitizer no handle is a mapping of its own: a resize then always copies to a new heap block, and a
// pointer kept from an earlier lock shows when used. g++ says so with __SANITIZE_ADDRESS__, clang through
// __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define QX_HANDLE_HEAP_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QX_HANDLE_HEAP_SANITIZED 1
#endif
#endif

namespace qxhost {

namespace {
// Sizes a test host gives out; a larger request is a fault of the caller, answered as no memory.
constexpr uint64_t kMaxHandleSize = 256u << 20;
// Blocks resized to at least this size become mappings of their own, grown or moved by remapping their pages rather
// than copying them. Smaller ones are copied into a new block, as the heap's recycled memory serves them sooner than
// a remapping would.
constexpr uint64_t kRemapSize = 32u << 20;
#ifdef QX_HANDLE_HEAP_SANITIZED
constexpr bool kMapLargeBlocks = false;
#else
constexpr bool kMapLargeBlocks = true;
#endif

uint64_t pageRounded(uint64_t bytes) {
    static const uint64_t page = static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
    return (std::max<uint64_t>(bytes, 1) + page - 1) / page * page;
}
} // namespace

HandleHeap::~HandleHeap() = default;

HandleHeap::Block::~Block() {
    if (mapped != 0) {
        munmap(heap, mapped);
    } else {
        std::free(heap);
    }
}

char* HandleHeap::Block::data() {
    if (holdsText) return text.data();
    if (!made && size != 0) {
        // calloc takes fresh pages as they come, already zero, instead of writing every byte.
        heap = static_cast<char*>(std::calloc(size, 1));
        made = heap != nullptr;
    }
    return heap;
}

const char* HandleHeap::Block::madeData() const {
    return holdsText ? text.data() : made ? heap : nullptr;
}

HandleHeap::Block* HandleHeap::find(PF_Handle handle, const char* what) {
    auto it = blocks_.find(handle);
    if (it != blocks_.end()) return it->second.get();
    char text[96];
    std::snprintf(text, sizeof text, "%s of unknown handle %p", what, handle);
    misuse_.push_back(text);
    return nullptr;
}

PF_Handle HandleHeap::newHandle(uint64_t size) {
    events_.push_back({Op::New, nullptr, size});
    if ((refuseNew_ && size >= refuseMin_) || size > kMaxHandleSize) return nullptr;
    auto block = std::make_unique<Block>();
    block->size = size;
    PF_Handle handle = block.get();
    blocks_[handle] = std::move(block);
    events_.back().handle = handle;
    return handle;
}

PF_Handle HandleHeap::makeHandle(const std::vector<uint8_t>& bytes) {
    return makeHandle(std::vector<uint8_t>(bytes));
}

PF_Handle HandleHeap::makeHandle(std::vector<uint8_t>&& bytes) {
    std::string text(bytes.begin(), bytes.end());
    bytes = std::vector<uint8_t>();
    return makeTextHandle(std::move(text));
}

PF_Handle HandleHeap::makeTextHandle(std::string&& bytes) {
    auto block = std::make_unique<Block>();
    block->size = bytes.size();
    block->text = std::move(bytes);
    block->holdsText = true;
    PF_Handle handle = block.get();
    blocks_[handle] = std::move(block);
    return handle;
}

void* HandleHeap::lock(PF_Handle handle) {
    events_.push_back({Op::Lock, handle, 0});
    Block* b = find(handle, "lock");
    if (b == nullptr) return nullptr;
    ++b->locks;
    // A handle of no bytes still locks to an address.
    return b->size == 0 ? static_cast<void*>(b) : b->data();
}

void HandleHeap::unlock(PF_Handle handle) {
    events_.push_back({Op::Unlock, handle, 0});
    Block* b = find(handle, "unlock");
    if (b == nullptr) return;
    if (b->locks == 0) {
        misuse_.push_back("unlock of a handle that is not locked");
        return;
    }
    --b->locks;
}

void HandleHeap::dispose(PF_Handle handle) {
    events_.push_back({Op::Dispose, handle, 0});
    Block* b = find(handle, "dispose");
    if (b == nullptr) return;
    if (b->locks != 0) misuse_.push_back("dispose of a locked handle");
    blocks_.erase(handle);
}

uint64_t HandleHeap::size(PF_Handle handle) {
    events_.push_back({Op::Size, handle, 0});
    Block* b = find(handle, "size");
    return b != nullptr ? b->size : 0;
}

PF_Err HandleHeap::resize(uint64_t newSize, PF_Handle* handle) {
    events_.push_back({Op::Resize, handle != nullptr ? *handle : nullptr, newSize});
    if (handle == nullptr) return PF_Err_BAD_CALLBACK_PARAM;
    Block* b = find(*handle, "resize");
    if (b == nullptr) return PF_Err_BAD_CALLBACK_PARAM;
    if (refuseNew_ && newSize >= refuseMin_) return PF_Err_OUT_OF_MEMORY;
    if (newSize > kMaxHandleSize) return PF_Err_OUT_OF_MEMORY;
    // A block never looked at has no bytes to move: it reads as zeros at its new size when first looked at.
    if (b->madeData() == nullptr) {
        b->size = newSize;
        return PF_Err_NONE;
    }
    // The bytes may move, as a host's relocatable block does: a pointer kept from an earlier lock goes stale (under
    // AddressSanitizer they always move, so such a use shows).
    const uint64_t kept = std::min(newSize, b->size);
    if (kMapLargeBlocks && (b->mapped != 0 || newSize >= kRemapSize)) return resizeMapped(*b, newSize, kept);
    char* moved = static_cast<char*>(std::malloc(std::max<uint64_t>(newSize, 1)));
    if (moved == nullptr) return PF_Err_OUT_OF_MEMORY;
    std::memcpy(moved, b->holdsText ? b->text.data() : b->heap, kept);
    std::string().swap(b->text);
    b->holdsText = false;
    std::free(b->heap);
    if (newSize > kept) std::memset(moved + kept, 0, newSize - kept);
    b->heap = moved;
    b->made = true;
    b->size = newSize;
    return PF_Err_NONE;
}

// A mapping's pages past its bytes are always zero, so that a growth needs no zeroing: the pages the system adds come
// zero, and a shrink zeroes the part of its last page it drops. A project flattened into a growing handle otherwise
// wrote and faulted in hundreds of megabytes of zeros that the module then wrote over or cut off.
PF_Err HandleHeap::resizeMapped(Block& b, uint64_t newSize, uint64_t kept) {
    const uint64_t length = pageRounded(newSize);
    char* moved = nullptr;
    if (b.mapped != 0) {
        if (newSize < b.size) std::memset(b.heap + newSize, 0, std::min(b.size, length) - newSize);
        void* remapped = mremap(b.heap, b.mapped, length, MREMAP_MAYMOVE);
        if (remapped == MAP_FAILED) return PF_Err_OUT_OF_MEMORY;
        moved = static_cast<char*>(remapped);
    } else {
        void* fresh = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (fresh == MAP_FAILED) return PF_Err_OUT_OF_MEMORY;
        moved = static_cast<char*>(fresh);
        std::memcpy(moved, b.holdsText ? b.text.data() : b.heap, kept);
        std::string().swap(b.text);
        b.holdsText = false;
        std::free(b.heap);
    }
    b.heap = moved;
    b.mapped = length;
    b.made = true;
    b.size = newSize;
    return PF_Err_NONE;
}

std::string_view HandleHeap::view(PF_Handle handle) {
    auto it = blocks_.find(handle);
    if (it == blocks_.end()) return {};
    const char* data = it->second->size != 0 ? it->second->data() : nullptr;
    return data != nullptr ? std::string_view(data, it->second->size) : std::string_view();
}

std::vector<uint8_t> HandleHeap::bytes(PF_Handle handle) const {
    auto it = blocks_.find(handle);
    if (it == blocks_.end()) return std::vector<uint8_t>();
    const auto* data = reinterpret_cast<const uint8_t*>(it->second->madeData());
    return data != nullptr ? std::vector<uint8_t>(data, data + it->second->size)
                           : std::vector<uint8_t>(it->second->size, 0);
}

int32_t HandleHeap::lockedCount() const {
    int32_t n = 0;
    for (const auto& [handle, block] : blocks_) n += block->locks != 0 ? 1 : 0;
    return n;
}

int32_t HandleHeap::count(Op op) const {
    int32_t n = 0;
    for (const Event& e : events_) n += e.op == op ? 1 : 0;
    return n;
}

} // namespace qxhost
