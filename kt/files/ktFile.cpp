/*
 * Wraps one window-layer file handle, with INVALID_HANDLE_VALUE standing for closed. Open takes
 * the path from the spec at that moment, so the spec must still exist then; Read and Write use the
 * handle, and the destructor closes it.
 */
#include "kt/files/ktFile.h"

#include "kt/files/ktFileSpec.h"

namespace qx {

ktFile::ktFile(ktFileSpec* spec) {
    reset();
    // Stored after reset(), which nulls it.
    spec_ = spec;
}

ktFile::~ktFile() {
    if (isOpen()) win32::CloseHandle(handle_);
}

void ktFile::reset() {
    handle_ = win32::INVALID_HANDLE_VALUE;
    spec_ = nullptr;
}

int32_t ktFile::Open(int32_t mode, bool write) {
    // Indexed by the mode, so the order must follow the header's constants: 2, kCreateAlways,
    // picks CREATE_ALWAYS.
    static constexpr win32::DWORD kDispositions[] = {win32::OPEN_ALWAYS, win32::OPEN_EXISTING, win32::CREATE_ALWAYS,
                                                     win32::CREATE_NEW};
    if (mode < 0 || mode > 3 || !spec_) return -1;
    // A second open would otherwise lose the first handle for good.
    if (isOpen()) {
        win32::CloseHandle(handle_);
        handle_ = win32::INVALID_HANDLE_VALUE;
    }
    win32::DWORD access = win32::GENERIC_READ | (write ? win32::GENERIC_WRITE : 0);
    handle_ = win32::CreateFileA(spec_->path(), access, 0, nullptr, kDispositions[mode], 0, nullptr);
    return isOpen() ? 0 : -1;
}

int32_t ktFile::Write(const void* data, uint32_t count) {
    win32::DWORD done = 0;
    return win32::WriteFile(handle_, data, count, &done, nullptr) ? 0 : -1;
}

int32_t ktFile::Read(void* data, uint32_t count) {
    win32::DWORD done = 0;
    return win32::ReadFile(handle_, data, count, &done, nullptr) ? 0 : -1;
}

} // namespace qx
