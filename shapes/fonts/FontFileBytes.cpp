#include "shapes/fonts/FontFileBytes.h"

#include "scene/core/FileLoad.h"
#include "shapes/fonts/FontFile.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace qx {

FontFileBytes::~FontFileBytes() {
    if (data_) std::free(data_);
    if (fd_ >= 0) close(fd_);
}

ReadCode FontFileBytes::open(const char* path) {
    if (!path || fd_ >= 0) return ReadCode::kCannotOpen;
    // Only regular files: a pipe or device named like a font could hang the open or the reads.
    fd_ = openFile(path, O_RDONLY, true);
    if (fd_ < 0) return ReadCode::kCannotOpen;
    struct stat st;
    if (fstat(fd_, &st) != 0 || st.st_size < 0) return ReadCode::kCannotOpen;
    if (static_cast<uint64_t>(st.st_size) > kMaxFontFileBytes) return ReadCode::kTooLarge;
    size_ = static_cast<size_t>(st.st_size);
    if (size_ == 0) return ReadCode::kOk;
    data_ = static_cast<uint8_t*>(std::malloc(size_));
    if (!data_) throw std::bad_alloc();
    return ReadCode::kOk;
}

bool FontFileBytes::load(size_t offset, size_t length) {
    if (offset > size_ || length > size_ - offset) return false;
    size_t end = offset + length;
    for (const auto& r : loaded_)
        if (r.first <= offset && end <= r.second) return true;
    size_t at = offset;
    while (at < end) {
        ssize_t got = pread(fd_, data_ + at, end - at, static_cast<off_t>(at));
        if (got < 0 && errno == EINTR) continue;
        // An early end: the file shrank after it was opened.
        if (got <= 0) return false;
        at += static_cast<size_t>(got);
    }
    loaded_.emplace_back(offset, end);
    return true;
}

} // namespace qx
