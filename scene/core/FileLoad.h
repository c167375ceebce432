// FileLoad: the one way the system opens a file it reads, and reads one whole.
//
//   std::vector<uint8_t> bytes;
//   ReadError e = loadFile(path, bytes, kMaxFontFileBytes);   // regular files only, at most that many bytes
//   if (!e.ok()) ...                                          // kCannotOpen, kTooLarge or kShortRead
//   ByteCursor c(bytes.data(), bytes.size());
//
//   int fd = openFile(path, O_RDONLY, true);                  // for readers that read a file piece by piece
//
// Only regular files are read: a path that text or a user chose may name a directory, a device or a pipe, which
// would fail oddly, block or never end. The open does not block, so a pipe without a writer cannot hold it before
// the type check refuses it. A file is read to the size it has when it is opened, into a buffer sized once; a file
// that gives fewer bytes (a read error, or a file cut while it was read) is an error, never a shorter file.
#pragma once

#include "scene/core/ReadError.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace qx {

// No limit but what memory holds.
constexpr uint64_t kAnyFileSize = UINT64_MAX;

// Opens path with the open flags given (made non-blocking and close-on-exec for the open, blocking again after it):
// the descriptor, or -1 when it cannot be opened or, with regularOnly, is no regular file.
int openFile(const char* path, int flags, bool regularOnly);

// Bytes left uninitialised until a file's read fills them: a text of hundreds of megabytes is then written once, by
// the read, instead of being cleared first.
class FileBytes {
public:
    void clear() {
        bytes_.reset();
        size_ = 0;
    }
    void resize(size_t n) {
        bytes_.reset(n > 0 ? new char[n] : nullptr);
        size_ = n;
    }
    char* data() { return bytes_.get(); }
    const char* data() const { return bytes_.get(); }
    size_t size() const { return size_; }
    std::string_view view() const { return std::string_view(bytes_.get(), size_); }

private:
    std::unique_ptr<char[]> bytes_;
    size_t size_ = 0;
};

// The whole of the regular file path into out (a std::string, a byte vector or FileBytes), sized once. On failure out
// is empty and the error says why: kCannotOpen (also for a null path), kTooLarge (more than maxBytes; nothing is
// read) or kShortRead. The texts name the file.
template <class Buffer>
[[nodiscard]] ReadError loadFile(const char* path, Buffer& out, uint64_t maxBytes = kAnyFileSize);

} // namespace qx
