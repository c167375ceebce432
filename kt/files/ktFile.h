// ktFile: raw bytes of the file a ktFileSpec names, through the window layer's file calls. Every operation answers
// 0 or -1; a read that meets the end of the file early still answers 0.
//
//     qx::ktFileSpec spec("/tmp/a.bin");
//     qx::ktFile file(&spec);
//     if (file.Open(qx::ktFile::kCreateAlways, true) == 0) (void)file.Write(bytes, n);   // closed by the destructor
//
// Opening a file that is already open closes the old handle first.
#pragma once

#include "platform/win32/Files.h"

#include <cstdint>

namespace qx {

class ktFileSpec;

class ktFile {
public:
    // Open modes.
    static constexpr int32_t kOpenAlways = 0;   // open or create
    static constexpr int32_t kOpenExisting = 1; // open an existing file
    static constexpr int32_t kCreateAlways = 2; // create or truncate
    static constexpr int32_t kCreateNew = 3;    // create a new file; fails if it exists

    explicit ktFile(ktFileSpec* spec);
    ktFile(const ktFile&) = delete;
    ktFile& operator=(const ktFile&) = delete;
    virtual ~ktFile();

    [[nodiscard]] virtual int32_t Open(int32_t mode, bool write);
    [[nodiscard]] virtual int32_t Write(const void* data, uint32_t count);
    [[nodiscard]] virtual int32_t Read(void* data, uint32_t count);
    virtual void reset();

    bool isOpen() const { return handle_ != win32::INVALID_HANDLE_VALUE; }

private:
    ktFileSpec* spec_ = nullptr; // not owned
    win32::HANDLE handle_ = win32::INVALID_HANDLE_VALUE;
};

} // namespace qx
