/*
 * Pins a global memory block or resource from construction to destruction and keeps its address,
 * which stays null when there is nothing to lock.
 */
#include "kt/draw/ktHandleLocker.h"

#include "platform/win32/Resources.h"

namespace qx {

ktHandleLocker::ktHandleLocker(win32::HANDLE handle, bool isResource) {
    init();
    handle_ = handle;
    isResource_ = isResource;
    lock();
}

ktHandleLocker::~ktHandleLocker() {
    unlock();
}

void ktHandleLocker::init() {
    handle_ = nullptr;
    pointer_ = nullptr;
    isResource_ = false;
}

void ktHandleLocker::lock() {
    if (!handle_) return;
    pointer_ = isResource_ ? win32::LockResource(handle_) : win32::GlobalLock(handle_);
}

void ktHandleLocker::unlock() {
    if (!handle_ || !pointer_) return;
    // LockResource has no matching unlock; GlobalLock counts its locks.
    if (!isResource_) win32::GlobalUnlock(handle_);
    pointer_ = nullptr;
}

} // namespace qx
