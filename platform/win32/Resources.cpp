// The module's resource table and global memory blocks (see Resources.h).
#include "platform/win32/Resources.h"

#include "platform/win32/User.h"

#include <map>
#include <memory>
#include <utility>

namespace win32 {

namespace {

struct ResourceEntry {
    std::vector<uint8_t> bytes;
    ResourceMaker maker;          // runs once, at the first load, then the bytes are kept
    const void* record = nullptr; // a process-lifetime record instead of bytes
    DWORD recordSize = 0;
    bool made = false;
};

// Keyed by (type, id); entries are held by pointer so an HRSRC (the entry's address) stays valid while others are
// added.
using ResourceKey = std::pair<uintptr_t, WORD>;
std::map<ResourceKey, std::unique_ptr<ResourceEntry>>& resourceTable() {
    static std::map<ResourceKey, std::unique_ptr<ResourceEntry>> table;
    return table;
}

ResourceEntry& entryFor(LPCSTR type, WORD id) {
    auto& slot = resourceTable()[{reinterpret_cast<uintptr_t>(type), id}];
    if (!slot) slot = std::make_unique<ResourceEntry>();
    *slot = ResourceEntry{};
    return *slot;
}

ResourceEntry* entryOf(HRSRC resource) {
    for (auto& [key, entry] : resourceTable()) {
        if (reinterpret_cast<HRSRC>(entry.get()) == resource) return entry.get();
    }
    return nullptr;
}

const void* dataOf(ResourceEntry& entry) {
    if (entry.record) return entry.record;
    if (!entry.made && entry.maker) {
        entry.bytes = entry.maker();
        entry.made = true;
    }
    return entry.bytes.empty() ? nullptr : entry.bytes.data();
}

// Global memory: handle numbers apart from the desktop's windows and GDI objects, below 0x08000000 like them.
constexpr uintptr_t kFirstGlobalHandle = 0x00060000;
constexpr uintptr_t kGlobalHandleStep = 4;
// A request above this size is refused as Windows refuses what it cannot commit; it guards against sizes read from
// damaged data asking for the whole address space.
constexpr size_t kMaxGlobalBlock = size_t{1} << 31;

struct GlobalBlock {
    std::vector<uint8_t> bytes;
    int locks = 0;
};
struct GlobalMemory {
    std::map<uintptr_t, GlobalBlock> blocks;
    uintptr_t next = kFirstGlobalHandle;
};
GlobalMemory& globalMemory() {
    static GlobalMemory memory;
    return memory;
}
GlobalBlock* blockOf(HGLOBAL memory) {
    auto& blocks = globalMemory().blocks;
    auto it = blocks.find(reinterpret_cast<uintptr_t>(memory));
    return it == blocks.end() ? nullptr : &it->second;
}

} // namespace

void registerResource(LPCSTR type, WORD id, std::vector<uint8_t> bytes) {
    ResourceEntry& entry = entryFor(type, id);
    entry.bytes = std::move(bytes);
    entry.made = true;
}

void registerResource(LPCSTR type, WORD id, ResourceMaker maker) {
    entryFor(type, id).maker = std::move(maker);
}

void registerResourceRecord(LPCSTR type, WORD id, const void* record, DWORD size) {
    ResourceEntry& entry = entryFor(type, id);
    entry.record = record;
    entry.recordSize = size;
}

bool hasResource(LPCSTR type, WORD id) {
    return resourceTable().count({reinterpret_cast<uintptr_t>(type), id}) != 0;
}

void clearResources() {
    resourceTable().clear();
}

HRSRC FindResourceA(HMODULE, LPCSTR name, LPCSTR type) {
    // Resources are named by number only in this module; a string name or type finds nothing.
    if (!IS_INTRESOURCE(name) || !IS_INTRESOURCE(type)) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    auto& table = resourceTable();
    auto it = table.find({reinterpret_cast<uintptr_t>(type), static_cast<WORD>(reinterpret_cast<uintptr_t>(name))});
    if (it == table.end()) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<HRSRC>(it->second.get());
}

HGLOBAL LoadResource(HMODULE, HRSRC resource) {
    ResourceEntry* entry = entryOf(resource);
    if (!entry) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // As on 32-bit Windows, the loaded handle is the data's address; LockResource answers it.
    return const_cast<void*>(dataOf(*entry));
}

LPVOID LockResource(HGLOBAL resource) {
    return resource;
}

DWORD SizeofResource(HMODULE, HRSRC resource) {
    ResourceEntry* entry = entryOf(resource);
    if (!entry) return 0;
    if (entry->record) return entry->recordSize;
    dataOf(*entry);
    return static_cast<DWORD>(entry->bytes.size());
}

BOOL FreeResource(HGLOBAL) {
    return FALSE; // FALSE is success for this call; resources stay with the module
}

HGLOBAL GlobalAlloc(UINT, size_t bytes) {
    if (bytes > kMaxGlobalBlock) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    GlobalMemory& memory = globalMemory();
    uintptr_t handle = memory.next;
    memory.next += kGlobalHandleStep;
    memory.blocks[handle].bytes.assign(bytes, 0);
    return reinterpret_cast<HGLOBAL>(handle);
}

HGLOBAL GlobalReAlloc(HGLOBAL handle, size_t bytes, UINT) {
    GlobalBlock* block = blockOf(handle);
    if (!block || bytes > kMaxGlobalBlock) {
        SetLastError(block ? ERROR_NOT_ENOUGH_MEMORY : ERROR_INVALID_HANDLE);
        return nullptr;
    }
    block->bytes.resize(bytes, 0);
    return handle;
}

size_t GlobalSize(HGLOBAL handle) {
    GlobalBlock* block = blockOf(handle);
    return block ? block->bytes.size() : 0;
}

LPVOID GlobalLock(HGLOBAL handle) {
    GlobalBlock* block = blockOf(handle);
    if (!block) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    ++block->locks;
    // A block of size 0 has no address to give, as a discarded block on Windows.
    return block->bytes.empty() ? nullptr : block->bytes.data();
}

BOOL GlobalUnlock(HGLOBAL handle) {
    GlobalBlock* block = blockOf(handle);
    if (!block || block->locks == 0) return FALSE;
    --block->locks;
    return block->locks > 0 ? TRUE : FALSE;
}

HGLOBAL GlobalFree(HGLOBAL handle) {
    auto& blocks = globalMemory().blocks;
    auto it = blocks.find(reinterpret_cast<uintptr_t>(handle));
    if (it == blocks.end()) return handle;
    blocks.erase(it);
    return nullptr;
}

int globalBlockCount() {
    return static_cast<int>(globalMemory().blocks.size());
}

} // namespace win32
