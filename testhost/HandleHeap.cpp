#include "testhost/HandleHeap.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace qxhost {

namespace {
// Sizes a test host gives out; a larger request is a fault of the caller, answered as no memory.
constexpr uint64_t kMaxHandleSize = 256u << 20;
// Blocks at least this large are mappings of their own in the C heap, which realloc grows or moves by remapping their
// pages rather than copying them. Smaller ones are copied into a new block, as the heap's recycled memory serves them
// sooner than a remapping would.
constexpr uint64_t kRemapSize = 32u << 20;
} // namespace

HandleHeap::~HandleHeap() = default;

HandleHeap::Block::~Block() {
    std::free(heap);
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
    // AddressSanitizer realloc always moves them, so such a use shows).
    const uint64_t kept = std::min(newSize, b->size);
    char* moved = nullptr;
    if (!b->holdsText && newSize >= kRemapSize) {
        moved = static_cast<char*>(std::realloc(b->heap, newSize));
        if (moved == nullptr) return PF_Err_OUT_OF_MEMORY;
    } else {
        moved = static_cast<char*>(std::malloc(std::max<uint64_t>(newSize, 1)));
        if (moved == nullptr) return PF_Err_OUT_OF_MEMORY;
        std::memcpy(moved, b->holdsText ? b->text.data() : b->heap, kept);
        std::string().swap(b->text);
        b->holdsText = false;
        std::free(b->heap);
    }
    if (newSize > kept) std::memset(moved + kept, 0, newSize - kept);
    b->heap = moved;
    b->made = true;
    b->size = newSize;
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
