#include "render/image/ImageReaders.h"

#include "render/image/ImageBuffer.h"
#include "scene/core/Diagnostics.h"
#include "scene/io/DiskFile.h"

#include <cstring>
#include <vector>

namespace qx {

namespace {

// A texture file larger than the largest image we accept, plus its headers and run-length overhead, is refused
// before it is read into memory.
constexpr int64_t kMaxImageFileBytes = ImageBuffer::kMaxImageBytes + (int64_t{1} << 20);
constexpr int32_t kReadChunk = 1 << 20;

constexpr size_t kSgiHeaderBytes = 512;
constexpr uint16_t kSgiMagic = 474;
// A run-length SGI packet of two bytes makes at most 127 pixels of one channel. Rows may share their bytes, which
// lets a small file claim a huge image; an image of more bytes than this many per byte of the file is refused
// before anything is allocated.
constexpr int64_t kSgiMaxBytesPerFileByte = 64;
constexpr size_t kTargaHeaderBytes = 18;
// A Targa run-length packet covers at most 128 pixels: a file cannot describe more pixels than that many per byte.
constexpr int64_t kTargaMaxPixelsPerPacket = 128;

// The file being read, named in every message while a path form runs.
thread_local const char* gReading = nullptr;

class Naming {
public:
    explicit Naming(const char* path) : saved_(gReading) { gReading = path; }
    ~Naming() { gReading = saved_; }
    Naming(const Naming&) = delete;
    Naming& operator=(const Naming&) = delete;

private:
    const char* saved_;
};

// The whole file, read through the one file object (regular files only); false with a diagnostic.
bool readWholeFile(const char* path, std::vector<uint8_t>& bytes) {
    DiskFile file(path);
    if (path == nullptr || file.openRead() != 0) {
        diagErr("Unable to open image file %s\n", path != nullptr ? path : "");
        return false;
    }
    bytes.clear();
    std::vector<uint8_t> chunk(kReadChunk);
    for (;;) {
        int32_t n = file.read(chunk.data(), kReadChunk);
        if (n <= 0) break;
        if (static_cast<int64_t>(bytes.size()) + n > kMaxImageFileBytes) {
            diagErr("Image file %s is too large.\n", path);
            return false;
        }
        bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + n);
        if (n < kReadChunk) break;
    }
    return true;
}

uint16_t be16(const uint8_t* p) {
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}
uint32_t be32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}
uint16_t le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

int32_t fail(ImageBuffer& image, const char* what) {
    image.release();
    image.create(0, 0, ImageBuffer::kNone, nullptr, 0);
    // A map that cannot be read leaves the frame without it; the user is told on the error stream.
    if (gReading != nullptr)
        diagErr("Image file %s: %s\n", gReading, what);
    else
        diagErr("%s\n", what);
    return -1;
}

// One run-length SGI row into channel c of row y; false when its bytes run out before the row is full. Bytes past
// the row's width are dropped.
bool decodeSgiRow(const uint8_t* data, size_t size, uint32_t start, uint32_t length, uint8_t* row, int32_t width,
                  int32_t channels, int32_t c) {
    if (start >= size) return false;
    size_t end = size - start < length ? size : size_t{start} + length;
    size_t at = start;
    int32_t x = 0;
    while (at < end) {
        uint8_t head = data[at++];
        int32_t count = head & 0x7F;
        if (count == 0) break;
        if (head & 0x80) {
            if (end - at < static_cast<size_t>(count)) return false;
            for (int32_t k = 0; k < count; ++k, ++x)
                if (x < width) row[static_cast<size_t>(x) * channels + c] = data[at + k];
            at += static_cast<size_t>(count);
        } else {
            if (at >= end) return false;
            uint8_t value = data[at++];
            for (int32_t k = 0; k < count; ++k, ++x)
                if (x < width) row[static_cast<size_t>(x) * channels + c] = value;
        }
    }
    return x >= width;
}

} // namespace

int32_t readSGIBytes(ImageBuffer& image, const uint8_t* data, size_t size) {
    image.release();
    image.create(0, 0, ImageBuffer::kNone, nullptr, 0);
    if (size < kSgiHeaderBytes) return fail(image, "SGI image: the header is truncated.");
    if (be16(data) != kSgiMagic) return fail(image, "SGI image: not an SGI file.");
    const uint8_t storage = data[2];
    const uint8_t bytesPerChannel = data[3];
    const int32_t width = be16(data + 6);
    const int32_t height = be16(data + 8);
    const int32_t channels = be16(data + 10);
    if (bytesPerChannel != 1) return fail(image, "SGI image: only 8 bits per channel are read.");
    if (channels != 3 && channels != 4) return fail(image, "SGI image: only RGB and RGBA images are read.");
    if (be32(data + 104) != 0) return fail(image, "SGI image: colour-mapped images are not read.");
    if (width == 0 || height == 0) return fail(image, "SGI image: the image has no pixels.");
    const size_t planeBytes = static_cast<size_t>(width) * static_cast<size_t>(height);
    const size_t body = size - kSgiHeaderBytes;
    const int64_t imageBytes = static_cast<int64_t>(planeBytes) * channels;
    if (imageBytes > ImageBuffer::kMaxImageBytes ||
        (storage != 0 && imageBytes > static_cast<int64_t>(body) * kSgiMaxBytesPerFileByte))
        return fail(image, "SGI image: the header's size is more than the file's bytes can hold.");
    if (storage == 0 && body / static_cast<size_t>(channels) < planeBytes)
        return fail(image, "SGI image: the pixel data are truncated.");
    const size_t tableEntries = static_cast<size_t>(channels) * static_cast<size_t>(height);
    if (storage != 0 && body < tableEntries * 8) return fail(image, "SGI image: the row tables are truncated.");

    image.create(width, height, channels == 4 ? ImageBuffer::kRGBA : ImageBuffer::kRGB, nullptr, 0);
    uint8_t* pixels = channels == 4 ? image.pixelAddressRGBA(0, 0) : image.pixelAddressRGB(0, 0);
    const size_t rowBytes = static_cast<size_t>(width) * static_cast<size_t>(channels);
    for (int32_t c = 0; c < channels; ++c)
        for (int32_t y = 0; y < height; ++y) {
            uint8_t* row = pixels + static_cast<size_t>(y) * rowBytes;
            if (storage == 0) {
                const uint8_t* src = data + kSgiHeaderBytes + (static_cast<size_t>(c) * height + y) * width;
                for (int32_t x = 0; x < width; ++x) row[static_cast<size_t>(x) * channels + c] = src[x];
            } else {
                const size_t entry = static_cast<size_t>(c) * static_cast<size_t>(height) + static_cast<size_t>(y);
                const uint32_t start = be32(data + kSgiHeaderBytes + 4 * entry);
                const uint32_t length = be32(data + kSgiHeaderBytes + 4 * (tableEntries + entry));
                if (!decodeSgiRow(data, size, start, length, row, width, channels, c))
                    return fail(image, "SGI image: a run-length row is truncated or damaged.");
            }
        }
    return 0;
}

int32_t readTargaBytes(ImageBuffer& image, const uint8_t* data, size_t size) {
    image.release();
    image.create(0, 0, ImageBuffer::kNone, nullptr, 0);
    if (size < kTargaHeaderBytes) return fail(image, "Targa image: the header is truncated.");
    const uint8_t idLength = data[0];
    const uint8_t type = data[2];
    const uint16_t mapLength = le16(data + 5);
    const uint8_t mapEntryBits = data[7];
    const int32_t width = le16(data + 12);
    const int32_t height = le16(data + 14);
    const uint8_t depth = data[16];
    if (type != 2 && type != 3 && type != 10 && type != 11)
        return fail(image, "Targa image: only true-colour and grey images are read.");
    if (depth != 8 && depth != 24 && depth != 32) return fail(image, "Targa image: only 8, 24 and 32 bits are read.");
    // The descriptor's alpha-bit count is not checked: many writers put 0 there for 32-bit pixels, which still hold
    // four bytes; an alpha of zero everywhere is taken as opaque below.
    const bool runLength = type >= 10;
    const size_t offset = kTargaHeaderBytes + idLength + size_t{mapLength} * ((mapEntryBits + 7u) / 8u);
    if (offset > size) return fail(image, "Targa image: the pixel data are missing.");
    if (width == 0 || height == 0) return fail(image, "Targa image: the image has no pixels.");
    const size_t bytesPerPixel = depth / 8u;
    const size_t pixelCount = static_cast<size_t>(width) * static_cast<size_t>(height);
    const size_t body = size - offset;
    if (!runLength && body / bytesPerPixel < pixelCount)
        return fail(image, "Targa image: the pixel data are truncated.");
    if (runLength && static_cast<int64_t>(body) * kTargaMaxPixelsPerPacket < static_cast<int64_t>(pixelCount))
        return fail(image, "Targa image: the pixel data are truncated.");
    if (static_cast<int64_t>(pixelCount) * (depth == 32 ? 4 : 3) > ImageBuffer::kMaxImageBytes)
        return fail(image, "Targa image: the image is larger than any map the renderer takes.");

    const int32_t kind = depth == 32 ? ImageBuffer::kRGBA : ImageBuffer::kRGB;
    image.create(width, height, kind, nullptr, 0);
    uint8_t* out = kind == ImageBuffer::kRGBA ? image.pixelAddressRGBA(0, 0) : image.pixelAddressRGB(0, 0);
    const size_t outBytes = kind == ImageBuffer::kRGBA ? 4 : 3;
    auto put = [&](size_t index, const uint8_t* v) {
        uint8_t* p = out + index * outBytes;
        if (depth == 8) {
            p[0] = p[1] = p[2] = v[0];
        } else {
            p[0] = v[2];
            p[1] = v[1];
            p[2] = v[0];
            if (depth == 32) p[3] = v[3];
        }
    };
    const uint8_t* src = data + offset;
    if (!runLength) {
        for (size_t i = 0; i < pixelCount; ++i) put(i, src + i * bytesPerPixel);
    } else {
        size_t at = 0;
        for (int32_t y = 0; y < height; ++y) {
            size_t rowStart = static_cast<size_t>(y) * static_cast<size_t>(width);
            int32_t x = 0;
            // Packets are cut at the end of their row: what is left of one does not go on into the next row.
            while (x < width) {
                if (at >= body) return fail(image, "Targa image: the run-length data are truncated.");
                const uint8_t head = src[at++];
                const int32_t count = (head & 0x7F) + 1;
                const int32_t kept = count < width - x ? count : width - x;
                if (head & 0x80) {
                    if (body - at < bytesPerPixel)
                        return fail(image, "Targa image: the run-length data are truncated.");
                    for (int32_t k = 0; k < kept; ++k) put(rowStart + static_cast<size_t>(x + k), src + at);
                    at += bytesPerPixel;
                } else {
                    const size_t packetBytes = static_cast<size_t>(count) * bytesPerPixel;
                    if (body - at < packetBytes) return fail(image, "Targa image: the run-length data are truncated.");
                    for (int32_t k = 0; k < kept; ++k)
                        put(rowStart + static_cast<size_t>(x + k), src + at + static_cast<size_t>(k) * bytesPerPixel);
                    at += packetBytes;
                }
                x += kept;
            }
        }
    }
    if (depth == 32) {
        bool anyAlpha = false;
        for (size_t i = 0; i < pixelCount && !anyAlpha; ++i) anyAlpha = out[i * 4 + 3] != 0;
        if (!anyAlpha)
            for (size_t i = 0; i < pixelCount; ++i) out[i * 4 + 3] = 255;
    }
    return 0;
}

int32_t readSGI(ImageBuffer& image, const char* path) {
    const Naming naming(path);
    std::vector<uint8_t> bytes;
    if (!readWholeFile(path, bytes)) {
        image.release();
        image.create(0, 0, ImageBuffer::kNone, nullptr, 0);
        return -1;
    }
    return readSGIBytes(image, bytes.data(), bytes.size());
}

int32_t readTarga(ImageBuffer& image, const char* path) {
    const Naming naming(path);
    std::vector<uint8_t> bytes;
    if (!readWholeFile(path, bytes)) {
        image.release();
        image.create(0, 0, ImageBuffer::kNone, nullptr, 0);
        return -1;
    }
    return readTargaBytes(image, bytes.data(), bytes.size());
}

} // namespace qx
