// HostMemory: the host's memory handles of the call under way, as the scene streams and the sequence records use
// them. It reaches the utility callbacks through the input record of the call (HostCallState), so a handle can be
// made, locked, resized or disposed only while a host call is under way; outside one every operation fails.
#pragma once

#include "platform/effectsdk/EffectSdk.h"
#include "scene/io/HostHandles.h"

#include <cstdint>

namespace qx {

class HostMemory final : public HostHandles {
public:
    void* lock(HostHandle handle) override;
    void unlock(HostHandle handle) override;
    int32_t size(HostHandle handle) override;
    [[nodiscard]] int32_t resize(int32_t newSize, HostHandle* handle) override;

    // Null when the host has no memory (or no call is under way).
    PF_Handle newHandle(int32_t size);
    void dispose(PF_Handle handle);
};

HostMemory& hostMemory();

} // namespace qx
