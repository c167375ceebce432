#include "testhost/PngImage.h"

#include <png.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>

namespace qxhost {

namespace {

// The file opened for reading when it is a regular file: a FIFO or a device would block the command, or never end.
// Null with the reason in error.
FILE* openRegularFile(const std::string& path, std::string& error) {
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
        return nullptr;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        error = "not a regular file";
        return nullptr;
    }
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) (void)fcntl(fd, F_SETFL, flags & ~O_NONBLOCK); // a regular file never blocks either way
    FILE* file = fdopen(fd, "rb");
    if (file == nullptr) {
        error = std::strerror(errno);
        close(fd);
    }
    return file;
}

// Deflate turns one byte into at most 1032: a picture whose rows, at one bit a pixel, need more data than that from
// the whole file cannot be whole, and is refused before its pixels are allocated (a header of a few bytes may claim
// 16384 x 16384, a gigabyte of pixels).
constexpr uint64_t kMostInflation = 1032;

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};

} // namespace

bool readPng(const std::string& path, ArgbImage& out, std::string& error, const PngSizeCheck& accept) {
    const std::unique_ptr<FILE, FileCloser> file(openRegularFile(path, error));
    if (!file) return false;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_stdio(&image, file.get()) == 0) {
        error = image.message;
        return false;
    }
    if (image.width == 0 || image.height == 0 || image.width > kMaxPngSide || image.height > kMaxPngSide) {
        png_image_free(&image);
        error = "the picture is larger than " + std::to_string(kMaxPngSide) + " pixels on a side";
        return false;
    }
    struct stat st {};
    const uint64_t leastRowBytes = 1 + (static_cast<uint64_t>(image.width) + 7) / 8;
    if (fstat(fileno(file.get()), &st) != 0 ||
        leastRowBytes * image.height > kMostInflation * static_cast<uint64_t>(st.st_size)) {
        png_image_free(&image);
        error = "the file is too short for a picture of " + std::to_string(image.width) + " x " +
                std::to_string(image.height) + " pixels";
        return false;
    }
    if (accept && !accept(static_cast<int32_t>(image.width), static_cast<int32_t>(image.height), error)) {
        png_image_free(&image);
        return false;
    }
    image.format = PNG_FORMAT_ARGB;
    const size_t count = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
    // Decoded in place: the picture's pixels are held once.
    std::vector<PF_Pixel> decoded(count);
    static_assert(sizeof(PF_Pixel) == 4);
    if (png_image_finish_read(&image, nullptr, decoded.data(), 0, nullptr) == 0) {
        error = image.message;
        png_image_free(&image);
        return false;
    }
    out.width = static_cast<int32_t>(image.width);
    out.height = static_cast<int32_t>(image.height);
    out.pixels = std::move(decoded);
    return true;
}

namespace {

// The file being written, for the handler of an interrupt to remove: a path kept in place and a flag set once it is
// whole, both read from a signal handler. Frames are written on a thread of their own and the signal may come to any
// thread: the flag is a lock-free atomic, which a handler may read, and orders the path's bytes before it.
char gPartialPath[4096];
std::atomic<int> gPartialSet{0};
static_assert(std::atomic<int>::is_always_lock_free);

void removePartialAndEnd(int sig) {
    if (gPartialSet.load(std::memory_order_acquire) != 0) (void)unlink(gPartialPath); // the process ends either way
    std::signal(sig, SIG_DFL);
    (void)std::raise(sig); // delivered as the handler returns: the process ends by the signal, as it would have
}

class PartialFile {
public:
    explicit PartialFile(const std::string& path) {
        if (path.size() >= sizeof gPartialPath) return;
        std::memcpy(gPartialPath, path.c_str(), path.size() + 1);
        gPartialSet.store(1, std::memory_order_release);
    }
    ~PartialFile() { gPartialSet.store(0, std::memory_order_release); }
    PartialFile(const PartialFile&) = delete;
    PartialFile& operator=(const PartialFile&) = delete;
};

} // namespace

void removePartialFilesOnInterrupt() {
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction action {};
        action.sa_handler = removePartialAndEnd;
        sigemptyset(&action.sa_mask);
        (void)sigaction(sig, &action, nullptr); // without it only the cleanup is lost
    }
    // A write past the file-size limit is a failed write the command reports, not the end of the process.
    (void)std::signal(SIGXFSZ, SIG_IGN);
}

bool writePng(const std::string& path, int32_t width, int32_t height, const PF_Pixel* pixels, std::string& error) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_ARGB;
    // Frames are written as fast as they are compressed: a frame's write runs on one thread beside the next frame's
    // render, and the smallest file would cost it several times over.
    image.flags |= PNG_IMAGE_FLAG_FAST;
    // The frame is written beside its name and renamed: a failed or interrupted write never leaves half a picture
    // under the name of a finished one.
    const std::string partial = path + ".partial";
    const PartialFile marked(partial);
    FILE* file = std::fopen(partial.c_str(), "wb");
    if (file == nullptr) {
        error = std::strerror(errno);
        return false;
    }
    errno = 0;
    bool ok = png_image_write_to_stdio(&image, file, 0, pixels, 0, nullptr) != 0;
    int why = ok ? 0 : errno;
    if (ok && std::fflush(file) != 0) {
        ok = false;
        why = errno;
    }
    if (std::fclose(file) != 0 && ok) {
        ok = false;
        why = errno;
    }
    if (!ok) {
        error = why != 0 ? std::strerror(why) : image.message;
        (void)std::remove(partial.c_str()); // best effort: the failure being reported is the write's
        return false;
    }
    if (std::rename(partial.c_str(), path.c_str()) != 0) {
        error = std::strerror(errno);
        (void)std::remove(partial.c_str()); // as above
        return false;
    }
    return true;
}

} // namespace qxhost
