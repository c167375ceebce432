// ktHandleLocker: holds a global memory block or a loaded resource locked for the length of one scope and answers
// its address. Pictures read their bitmap resources through one.
//
//     ktHandleLocker lock(win32::LoadResource(module, found), true);
//     if (const void* bytes = lock.pointer()) ...   // null for a null handle: callers test it
#pragma once

#include "platform/win32/Types.h"

namespace qx {

class ktHandleLocker {
public:
    ktHandleLocker(win32::HANDLE handle, bool isResource);
    virtual ~ktHandleLocker();
    ktHandleLocker(const ktHandleLocker&) = delete;
    ktHandleLocker& operator=(const ktHandleLocker&) = delete;

    virtual void init();
    virtual void lock();
    virtual void unlock();
    void* pointer() const { return pointer_; }

private:
    win32::HANDLE handle_ = nullptr;
    void* pointer_ = nullptr;
    bool isResource_ = false;
};

} // namespace qx
