#include "scene/core/FileLoad.h"

#include <cerrno>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qx {

namespace {

// Closes the descriptor on every way out of the loader.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// Reads exactly n bytes into out unless the file ends or fails first; the count read.
size_t readFully(int fd, char* out, size_t n) {
    // One call reads at most this much (the system's own limit is a little under 2 GB).
    constexpr size_t kSlice = size_t{1} << 30;
    size_t done = 0;
    while (done < n) {
        const size_t want = n - done < kSlice ? n - done : kSlice;
        const ssize_t got = ::read(fd, out + done, want);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += static_cast<size_t>(got);
    }
    return done;
}

} // namespace

int openFile(const char* path, int flags, bool regularOnly) {
    if (path == nullptr) return -1;
    const int fd = ::open(path, flags | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0) return -1;
    if (regularOnly) {
        struct stat st;
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            return -1;
        }
    }
    const int fl = ::fcntl(fd, F_GETFL);
    if (fl >= 0) ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
    return fd;
}

template <class Buffer>
ReadError loadFile(const char* path, Buffer& out, uint64_t maxBytes) {
    out.clear();
    const Descriptor file(openFile(path, O_RDONLY, true));
    if (file.get() < 0)
        return ReadError::format(ReadCode::kCannotOpen, "%s cannot be opened as a regular file.", path ? path : "");
    struct stat st;
    if (::fstat(file.get(), &st) != 0 || st.st_size < 0)
        return ReadError::format(ReadCode::kCannotOpen, "%s cannot be opened as a regular file.", path);
    const auto size = static_cast<uint64_t>(st.st_size);
    if (size > maxBytes || size > SIZE_MAX)
        return ReadError::format(ReadCode::kTooLarge, "%s holds %llu bytes, more than the %llu read.", path,
                                 static_cast<unsigned long long>(size), static_cast<unsigned long long>(maxBytes));
    // Sized once: growing by chunks copies the bytes over and over and touches fresh pages each time.
    out.resize(static_cast<size_t>(size));
    if (readFully(file.get(), reinterpret_cast<char*>(out.data()), out.size()) != out.size()) {
        // A read error, or a file shortened while it was read: what came is not the file.
        out.clear();
        return ReadError::format(ReadCode::kShortRead, "%s could not be read whole.", path);
    }
    return ReadError();
}

template ReadError loadFile(const char*, std::string&, uint64_t);
template ReadError loadFile(const char*, std::vector<uint8_t>&, uint64_t);
template ReadError loadFile(const char*, FileBytes&, uint64_t);

} // namespace qx
