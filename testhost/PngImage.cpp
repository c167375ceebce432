#include "testhost/PngImage.h"

#include <png.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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

bool readPng(const std::string& path, ArgbImage& out, std::string& error) {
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
    image.format = PNG_FORMAT_ARGB;
    const size_t count = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
    // Decoded into memory nobody cleared first: a damaged file fails at its first bad row, and its pixels are never
    // all touched. The reader writes every pixel of a picture it finishes.
    const std::unique_ptr<PF_Pixel[]> decoded(new PF_Pixel[count]);
    static_assert(sizeof(PF_Pixel) == 4);
    if (png_image_finish_read(&image, nullptr, decoded.get(), 0, nullptr) == 0) {
        error = image.message;
        png_image_free(&image);
        return false;
    }
    out.width = static_cast<int32_t>(image.width);
    out.height = static_cast<int32_t>(image.height);
    out.pixels.assign(decoded.get(), decoded.get() + count);
    return true;
}

bool writePng(const std::string& path, int32_t width, int32_t height, const PF_Pixel* pixels, std::string& error) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_ARGB;
    // The frame is written beside its name and renamed: a failed or interrupted write never leaves half a picture
    // under the name of a finished one.
    const std::string partial = path + ".partial";
    if (png_image_write_to_file(&image, partial.c_str(), 0, pixels, 0, nullptr) == 0) {
        error = image.message;
        (void)std::remove(partial.c_str()); // best effort: the failure being reported is the write's
        return false;
    }
    if (std::rename(partial.c_str(), path.c_str()) != 0) {
        error = std::strerror(errno);
        (void)std::remove(partial.c_str()); // best effort, as above
        return false;
    }
    return true;
}

} // namespace qxhost
