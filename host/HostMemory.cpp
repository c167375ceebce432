/*
 * Wraps the host's handle callbacks so that a missing call, callback or handle gives a plain
 * failure value instead of a crash. Every method looks the callbacks up afresh through utils(),
 * because they belong to the input record of the current call and nothing is cached here.
 */
#include "host/HostMemory.h"

#include "host/HostCallState.h"

#include <limits>

namespace qx {

namespace {

// Null when no input record is stored; each method tests for that first.
PF_UtilCallbacks* utils() {
    PF_InData* in = hostCallState().inData;
    return in != nullptr ? in->utils : nullptr;
}

} // namespace

void* HostMemory::lock(HostHandle handle) {
    PF_UtilCallbacks* u = utils();
    if (u == nullptr || u->host_lock_handle == nullptr || handle == nullptr) return nullptr;
    return u->host_lock_handle(handle);
}

void HostMemory::unlock(HostHandle handle) {
    PF_UtilCallbacks* u = utils();
    if (u == nullptr || u->host_unlock_handle == nullptr || handle == nullptr) return;
    u->host_unlock_handle(handle);
}

// Returns 0 both for an empty handle and when the size cannot be asked for.
int32_t HostMemory::size(HostHandle handle) {
    PF_UtilCallbacks* u = utils();
    if (u == nullptr || u->host_get_handle_size == nullptr || handle == nullptr) return 0;
    const uint64_t n = u->host_get_handle_size(handle);
    // The system's records and texts are addressed with 32-bit offsets; a larger handle is read as far as they go.
    return n > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()) ? std::numeric_limits<int32_t>::max()
                                                                          : static_cast<int32_t>(n);
}

// Takes the handle's address because the host may replace the handle while resizing. A negative
// size is refused before the cast, which would turn -1 into an enormous unsigned request.
int32_t HostMemory::resize(int32_t newSize, HostHandle* handle) {
    PF_UtilCallbacks* u = utils();
    if (u == nullptr || u->host_resize_handle == nullptr || handle == nullptr || newSize < 0) return -1;
    return u->host_resize_handle(static_cast<uint64_t>(newSize), handle) == PF_Err_NONE ? 0 : -1;
}

PF_Handle HostMemory::newHandle(int32_t size) {
    PF_UtilCallbacks* u = utils();
    if (u == nullptr || u->host_new_handle == nullptr || size < 0) return nullptr;
    return u->host_new_handle(static_cast<uint64_t>(size));
}

void HostMemory::dispose(PF_Handle handle) {
    PF_UtilCallbacks* u = utils();
    if (u == nullptr || u->host_dispose_handle == nullptr || handle == nullptr) return;
    u->host_dispose_handle(handle);
}

HostMemory& hostMemory() {
    static HostMemory memory;
    return memory;
}

} // namespace qx
