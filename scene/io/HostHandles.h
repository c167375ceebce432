// The host's memory handles, as the scene streams use them (sequence data, the Cancel backup). The host glue passes
// its own to each stream; tests use a vector-backed fake.
#pragma once

#include <cstdint>

namespace qx {

using HostHandle = void*;

class HostHandles {
public:
    virtual ~HostHandles() = default;
    // The handle's memory, or null when it cannot be locked.
    virtual void* lock(HostHandle handle) = 0;
    virtual void unlock(HostHandle handle) = 0;
    // The handle's size in bytes (after a resize, the new size).
    virtual int32_t size(HostHandle handle) = 0;
    // Resizes the handle, keeping its bytes; the handle may be replaced. 0 on success.
    [[nodiscard]] virtual int32_t resize(int32_t newSize, HostHandle* handle) = 0;
};

} // namespace qx
