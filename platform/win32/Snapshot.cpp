// Snapshots of surfaces and PNG files through libpng.
#include "platform/win32/Snapshot.h"
#include "platform/win32/GdiState.h"

#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sys/stat.h>

namespace win32 {

using namespace detail;

namespace {
// Clips the area to the surface, then copies it row by row. An area of {-5, 0, 20, 10} on a 16 x 8
// surface becomes {0, 0, 16, 8}, so a window partly outside comes out smaller than its rectangle.
// A null surface or an empty overlap gives a 0 x 0 image.
Image fromSurface(Surface* s, RECT area) {
    Image img;
    if (!s) return img;
    area.left = std::max<LONG>(area.left, 0);
    area.top = std::max<LONG>(area.top, 0);
    area.right = std::min<LONG>(area.right, s->width);
    area.bottom = std::min<LONG>(area.bottom, s->height);
    if (area.right <= area.left || area.bottom <= area.top) return img;
    img.width = area.right - area.left;
    img.height = area.bottom - area.top;
    img.pixels.resize(static_cast<size_t>(img.width) * img.height);
    for (int y = 0; y < img.height; ++y) {
        for (int x = 0; x < img.width; ++x)
            img.pixels[static_cast<size_t>(y) * img.width + x] = s->get(area.left + x, area.top + y);
    }
    return img;
}
} // namespace

Image snapshot(HWND hwnd) {
    Window* w = findWindow(hwnd);
    if (!w) return Image{};
    HWND top = rootOf(hwnd);
    Window* tw = findWindow(top);
    // Runs before the copy below, so that the frame is in the image.
    paintFrame(top);
    // Holding the shared pointer keeps the surface alive while its pixels are copied.
    std::shared_ptr<Surface> fb = framebufferOf(top);
    if (top == hwnd) return fromSurface(fb.get(), RECT{0, 0, fb->width, fb->height});
    RECT r;
    GetWindowRect(hwnd, &r);
    // Screen to framebuffer coordinates: a child at (130, 90) in a top-level window at (100, 50)
    // is read from (30, 40).
    OffsetRect(&r, -tw->rect.left, -tw->rect.top);
    return fromSurface(fb.get(), r);
}

// Copies the whole surface, whatever the device's visible area; an unknown device or one without a
// surface gives an empty image.
Image snapshot(HDC hdc) {
    Device* d = findDevice(hdc);
    if (!d || !d->surface) return Image{};
    return fromSurface(d->surface.get(), RECT{0, 0, d->surface->width, d->surface->height});
}

Image snapshot(HBITMAP bitmap) {
    GdiObject* o = findObject(bitmap);
    if (!o || o->kind != GdiObject::Bitmap) return Image{};
    return fromSurface(o->surface.get(), RECT{0, 0, o->surface->width, o->surface->height});
}

bool writePng(const std::string& path, const Image& image, std::string* error) {
    auto fail = [&](const char* what) {
        if (error) *error = path + ": " + what;
        return false;
    };
    // Checked before fopen, so a bad image does not truncate an existing file; the size test also
    // keeps image.at() below within the vector.
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height))
        return fail("no image to write");
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!file) return fail("cannot be created");
    // With null handlers libpng prints its own message to stderr and jumps to png_jmpbuf, so the
    // caller's error text says only "write error".
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return fail("out of memory");
    }
    // Made before setjmp: a longjmp must not skip the destructor of an object created after it.
    std::vector<uint8_t> row(static_cast<size_t>(image.width) * 3);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return fail("write error");
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            // Red comes first in the file: 0x00123456 is written as the bytes 12 34 56, and the
            // top byte is dropped.
            uint32_t p = image.at(x, y);
            row[static_cast<size_t>(x) * 3] = static_cast<uint8_t>(p >> 16);
            row[static_cast<size_t>(x) * 3 + 1] = static_cast<uint8_t>(p >> 8);
            row[static_cast<size_t>(x) * 3 + 2] = static_cast<uint8_t>(p);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

namespace {
// Deflate turns one byte into at most 1032: an image whose rows, at one bit a pixel, need more data than that from
// the whole file cannot be whole, and is refused before its pixels are allocated (a header of a few bytes may claim
// 16383 x 16383, most of a gigabyte of pixels).
constexpr uint64_t kMostInflation = 1032;

// A read position over bytes the caller owns; pos never passes size.
struct MemoryReader {
    const uint8_t* data;
    size_t size;
    size_t pos;
};

void readFromMemory(png_structp png, png_bytep out, png_size_t count) {
    auto* r = static_cast<MemoryReader*>(png_get_io_ptr(png));
    // Subtracting keeps the test free of overflow for a huge count. png_error does not return, so
    // the copy runs only when enough bytes are left.
    if (count > r->size - r->pos) png_error(png, "the file ends inside the image");
    std::memcpy(out, r->data + r->pos, count);
    r->pos += count;
}

// libpng requires that an error handler never return. The message is copied first, then the jump
// lands in readPngMemory's setjmp branch, which adds it to the error.
void onPngError(png_structp png, png_const_charp message) {
    auto* text = static_cast<std::string*>(png_get_error_ptr(png));
    if (text) *text = message ? message : "bad PNG data";
    png_longjmp(png, 1);
}
// Without a handler libpng would print warnings to stderr.
void onPngWarning(png_structp, png_const_charp) {}
} // namespace

// Clears out first and again after a decoding error, so a false result leaves an empty image.
bool readPngMemory(const uint8_t* data, size_t size, Image& out, std::string& error) {
    out = Image{};
    // The length is tested first because png_sig_cmp reads 8 bytes; it returns 0 on a match.
    if (!data || size < 8 || png_sig_cmp(data, 0, 8)) {
        error = "not a PNG file";
        return false;
    }
    std::string pngMessage;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &pngMessage, onPngError, onPngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        error = "out of memory";
        return false;
    }
    // Starts at 0 because libpng reads the signature again itself.
    MemoryReader reader{data, size, 0};
    std::vector<uint8_t> pixels;
    std::vector<png_bytep> rows;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        error = "bad PNG data: " + pngMessage;
        out = Image{};
        return false;
    }
    png_set_read_fn(png, &reader, readFromMemory);
    png_set_user_limits(png, kMaxPngSide, kMaxPngSide);
    png_read_info(png, info);
    png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
    if (width == 0 || height == 0 || width > static_cast<png_uint_32>(kMaxPngSide) ||
        height > static_cast<png_uint_32>(kMaxPngSide))
        png_error(png, "image size out of range");
    // A row takes one filter byte plus its pixels, rounded up to whole bytes. For 16383 x 16383
    // that is 2049 * 16383 = 33568767 bytes, so a file under 32528 bytes is refused.
    if ((1 + (static_cast<uint64_t>(width) + 7) / 8) * height > kMostInflation * static_cast<uint64_t>(size))
        png_error(png, "the file is too short for an image of its size");
    // Every colour type becomes 8-bit RGB.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_strip_alpha(png);
    png_set_gray_to_rgb(png);
    png_set_interlace_handling(png);
    // Applies the conversions asked for above, which must come before it; png_get_rowbytes then
    // gives the converted row size.
    png_read_update_info(png, info);
    // The buffer below has exactly three bytes a pixel, so a longer row would overrun it.
    if (png_get_rowbytes(png, info) != static_cast<size_t>(width) * 3) png_error(png, "unexpected row layout");
    pixels.resize(static_cast<size_t>(width) * 3 * height);
    rows.resize(height);
    // The pointers lead into pixels, which must not be resized from here until the image is read.
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = pixels.data() + static_cast<size_t>(y) * width * 3;
    png_read_image(png, rows.data());
    png_destroy_read_struct(&png, &info, nullptr);
    out.width = static_cast<int>(width);
    out.height = static_cast<int>(height);
    out.pixels.resize(static_cast<size_t>(width) * height);
    // Packs the bytes 12 34 56 into 0x00123456, the reverse of writePng.
    for (size_t i = 0; i < out.pixels.size(); ++i)
        out.pixels[i] = (static_cast<uint32_t>(pixels[i * 3]) << 16) | (static_cast<uint32_t>(pixels[i * 3 + 1]) << 8) |
                        pixels[i * 3 + 2];
    return true;
}

bool readPng(const std::string& path, Image& out, std::string& error) {
    // Refuses directories, which fopen may open for reading, and pipes, which could block. This
    // and a failed open leave out untouched, unlike a decoding error.
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        error = path + ": not a regular file";
        return false;
    }
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) {
        error = path + ": cannot be opened";
        return false;
    }
    std::vector<uint8_t> bytes;
    uint8_t buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
    // An empty file arrives with size 0 and is reported as not a PNG file.
    if (!readPngMemory(bytes.data(), bytes.size(), out, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

// When the sizes differ both counts stay 0, so callers must look at sameSize before trusting them.
ImageDifference compareImages(const Image& a, const Image& b) {
    ImageDifference d;
    d.sameSize = a.width == b.width && a.height == b.height && a.pixels.size() == b.pixels.size();
    if (!d.sameSize) return d;
    for (size_t i = 0; i < a.pixels.size(); ++i) {
        int largest = 0;
        // Blue, green, then red; the top byte is ignored. 0x102030 against 0x10252E differs by 2,
        // 5 and 0, so largest is 5.
        for (int shift = 0; shift <= 16; shift += 8) {
            int x = static_cast<int>((a.pixels[i] >> shift) & 0xFF) - static_cast<int>((b.pixels[i] >> shift) & 0xFF);
            largest = std::max(largest, std::abs(x));
        }
        // A pixel counts once, however many of its channels differ.
        if (largest) ++d.differingPixels;
        d.largestChannelDifference = std::max(d.largestChannelDifference, largest);
    }
    return d;
}

} // namespace win32
