// HandleHeap: the test host's memory handles. Every new, lock, unlock, dispose, resize and size call is recorded;
// a handle keeps its identity through a resize (its bytes move, the handle does not), and a disposed handle's block
// is freed at once so that a later use of its bytes shows under AddressSanitizer. Handles the heap never made are
// refused and counted as misuse instead of being followed.
#pragma once

#include "platform/effectsdk/EffectSdk.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qxhost {

class HandleHeap {
public:
    enum class Op { New, Lock, Unlock, Dispose, Resize, Size };
    struct Event {
        Op op;
        PF_Handle handle;
        uint64_t size;
    };

    HandleHeap() = default;
    HandleHeap(const HandleHeap&) = delete;
    HandleHeap& operator=(const HandleHeap&) = delete;
    ~HandleHeap();

    PF_Handle newHandle(uint64_t size);
    void* lock(PF_Handle handle);
    void unlock(PF_Handle handle);
    void dispose(PF_Handle handle);
    uint64_t size(PF_Handle handle);
    PF_Err resize(uint64_t newSize, PF_Handle* handle);

    // A handle holding exactly these bytes, as the host makes when it hands saved sequence data back.
    PF_Handle makeHandle(const std::vector<uint8_t>& bytes);
    // The same, taking the bytes over rather than copying them (a project of hundreds of megabytes is held once).
    PF_Handle makeHandle(std::vector<uint8_t>&& bytes);
    // A handle holding a text's bytes, taking its block over (a flattened project record, see flattenedRecord).
    PF_Handle makeTextHandle(std::string&& bytes);
    // The handle's bytes (empty for an unknown handle); does not count as a call.
    std::vector<uint8_t> bytes(PF_Handle handle) const;
    // The same bytes in place, valid until the handle is next resized or disposed (a project record of hundreds of
    // megabytes is read without copying it); does not count as a call.
    std::string_view view(PF_Handle handle);
    bool alive(PF_Handle handle) const { return blocks_.count(handle) != 0; }
    int32_t liveCount() const { return static_cast<int32_t>(blocks_.size()); }
    // Handles locked at this moment.
    int32_t lockedCount() const;

    // Refuse every new handle (or only those of at least minSize bytes) until cleared.
    void refuseNew(bool on, uint64_t minSize = 0) {
        refuseNew_ = on;
        refuseMin_ = minSize;
    }

    const std::vector<Event>& events() const { return events_; }
    int32_t count(Op op) const;
    void clearEvents() { events_.clear(); }
    // Unknown handles used, unlocks of unlocked handles, disposes of locked handles.
    const std::vector<std::string>& misuse() const { return misuse_; }

private:
    // A block's bytes are zero-filled when they are first looked at: a handle asked for only to see whether the
    // memory is there (a render's probe) and given back at once costs nothing but its record.
    // A text made into a record keeps its own block until the handle is first resized, so that it is handed over
    // without a copy; other bytes live in a C heap block until a resize makes them large, and then in a mapping of
    // their own, which later resizes grow, cut or move by remapping rather than copying (a project flattened into a
    // growing handle is hundreds of megabytes).
    struct Block {
        std::string text;
        bool holdsText = false;
        char* heap = nullptr;
        uint64_t mapped = 0; // the length of the block's own mapping, or 0 when heap is a C heap block
        bool made = false;
        uint64_t size = 0;
        int32_t locks = 0;
        Block() = default;
        Block(const Block&) = delete;
        Block& operator=(const Block&) = delete;
        ~Block();
        // The bytes, made (zero-filled) when first asked for; null only for a block of no bytes or no memory.
        char* data();
        // The bytes when made, else null.
        const char* madeData() const;
    };
    Block* find(PF_Handle handle, const char* what);
    PF_Err resizeMapped(Block& b, uint64_t newSize, uint64_t kept);

    std::map<PF_Handle, std::unique_ptr<Block>> blocks_;
    std::vector<Event> events_;
    std::vector<std::string> misuse_;
    bool refuseNew_ = false;
    uint64_t refuseMin_ = 0;
};

} // namespace qxhost
