// SequenceLock: the scoped lock of an instance's sequence handle that the entry point keeps for one host call.
// Locking a live record this process made makes its application current and sets the scene model's default
// hard-shading angle from its preferences; a handle whose bytes start with "LIVE" but which this process did not
// make is marked forged and never read as a record.
#pragma once

#include "platform/effectsdk/EffectSdk.h"

#include <cstdint>

namespace qx {

struct SequenceRecord;

class SequenceLock {
public:
    explicit SequenceLock(PF_Handle handle) { lock(handle); }
    ~SequenceLock() { unlock(); }
    SequenceLock(const SequenceLock&) = delete;
    SequenceLock& operator=(const SequenceLock&) = delete;

    // Unlocks the handle held (when locked) and locks handle in its place.
    void reset(PF_Handle handle) {
        unlock();
        lock(handle);
    }
    // Unlocks and lets go of the handle (it is not disposed).
    void release() { reset(nullptr); }

    PF_Handle handle() const { return handle_; }
    void* data() const { return data_; }
    // The handle's size in bytes when locked.
    int32_t size() const { return size_; }
    bool live() const { return live_; }
    bool forged() const { return forged_; }
    // The live record, or null.
    SequenceRecord* record() const;
    // The first four bytes are tag (and the handle holds at least the flattened header).
    bool isFlat() const;

private:
    void lock(PF_Handle handle);
    void unlock();

    PF_Handle handle_ = nullptr;
    void* data_ = nullptr;
    int32_t size_ = 0;
    bool live_ = false;
    bool forged_ = false;
};

} // namespace qx
