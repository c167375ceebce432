#include "render/image/ImageReaders.h"

#include "render/image/ImageBuffer.h"
#include "scene/core/ByteCursor.h"
#include "scene/core/Diagnostics.h"
#include "scene/core/FileLoad.h"

#include <vector>

namespace qx {

namespace {

// A texture file larger than the largest image we accept, plus its headers and run-length overhead, is refused
// before it is read into memory.
constexpr int64_t kMaxImageFileBytes = ImageBuffer::kMaxImageBytes + (int64_t{1} << 20);

constexpr size_t kSgiHeaderBytes = 512;
constexpr uint16_t kSgiMagic = 474;
// Where the SGI header keeps the image's size (width, height, channels) and its colour-map kind.
constexpr size_t kSgiSizeAt = 6;
constexpr size_t kSgiColourMapAt = 104;
// A run-length SGI packet of two bytes makes at most 127 pixels of one channel. Rows may share their bytes, which
// lets a small file claim a huge image; an image of more bytes than this many per byte of the file is refused
// before anything is allocated.
constexpr int64_t kSgiMaxBytesPerFileByte = 64;
constexpr size_t kTargaHeaderBytes = 18;
// A Targa run-length packet covers at most 128 pixels: a file cannot describe more pixels than that many per byte.
constexpr int64_t kTargaMaxPixelsPerPacket = 128;

void clearImage(ImageBuffer& image) {
    image.release();
    image.create(0, 0, ImageBuffer::kNone, nullptr, 0);
}

// The whole file, read through the one loader (regular files only); the loader's error, with a diagnostic.
ReadError readWholeFile(const char* path, std::vector<uint8_t>& bytes) {
    ReadError e = loadFile(path, bytes, static_cast<uint64_t>(kMaxImageFileBytes));
    if (e.ok()) return e;
    if (e.code() == ReadCode::kTooLarge)
        diagErr("Image file %s is too large.\n", path);
    else if (e.code() == ReadCode::kShortRead)
        diagErr("Image file %s could not be read whole.\n", path);
    else
        diagErr("Unable to open image file %s\n", path != nullptr ? path : "");
    return e;
}

// The reader's answer: e; on failure the image is left empty and the reason is on the error stream, naming the file
// when the bytes came from one. A map that cannot be read leaves the frame without it; the user is told there.
ReadError answer(ImageBuffer& image, ReadError e, const char* path) {
    if (e.ok()) return e;
    clearImage(image);
    if (path != nullptr)
        diagErr("Image file %s: %s\n", path, e.text());
    else
        diagErr("%s\n", e.text());
    return e;
}

ReadError truncated(const char* what) {
    return ReadError(ReadCode::kTruncated, what);
}

ReadError damaged(const char* what) {
    return ReadError(ReadCode::kDamaged, what);
}

// One run-length SGI row into channel c of row y; false when its bytes run out before the row is full. Bytes past
// the row's width are dropped.
bool decodeSgiRow(ByteCursor file, uint32_t start, uint32_t length, uint8_t* row, int32_t width, int32_t channels,
                  int32_t c) {
    if (start >= file.size()) return false;
    ByteCursor rle = file.slice(start, file.size() - start < length ? file.size() - start : length);
    int32_t x = 0;
    while (!rle.atEnd()) {
        const uint8_t head = rle.u8();
        const int32_t count = head & 0x7F;
        if (count == 0) break;
        if (head & 0x80) {
            const uint8_t* run = rle.bytes(static_cast<size_t>(count));
            if (run == nullptr) return false;
            for (int32_t k = 0; k < count; ++k, ++x)
                if (x < width) row[static_cast<size_t>(x) * channels + c] = run[k];
        } else {
            if (rle.atEnd()) return false;
            const uint8_t value = rle.u8();
            for (int32_t k = 0; k < count; ++k, ++x)
                if (x < width) row[static_cast<size_t>(x) * channels + c] = value;
        }
    }
    return x >= width;
}

ReadError decodeSgi(ImageBuffer& image, ByteCursor file) {
    if (file.size() < kSgiHeaderBytes) return truncated("SGI image: the header is truncated.");
    if (file.u16() != kSgiMagic) return ReadError(ReadCode::kUnknownFormat, "SGI image: not an SGI file.");
    const uint8_t storage = file.u8();
    const uint8_t bytesPerChannel = file.u8();
    (void)file.seek(kSgiSizeAt); // inside the header checked above
    const int32_t width = file.u16();
    const int32_t height = file.u16();
    const int32_t channels = file.u16();
    (void)file.seek(kSgiColourMapAt); // inside the header checked above
    const uint32_t colourMap = file.u32();
    if (bytesPerChannel != 1) return ReadError(ReadCode::kUnsupported, "SGI image: only 8 bits per channel are read.");
    if (channels != 3 && channels != 4)
        return ReadError(ReadCode::kUnsupported, "SGI image: only RGB and RGBA images are read.");
    if (colourMap != 0) return ReadError(ReadCode::kUnsupported, "SGI image: colour-mapped images are not read.");
    if (width == 0 || height == 0) return damaged("SGI image: the image has no pixels.");
    const size_t planeBytes = static_cast<size_t>(width) * static_cast<size_t>(height);
    ByteCursor body = file.slice(kSgiHeaderBytes, file.size() - kSgiHeaderBytes);
    const int64_t imageBytes = static_cast<int64_t>(planeBytes) * channels;
    if (imageBytes > ImageBuffer::kMaxImageBytes ||
        (storage != 0 && imageBytes > static_cast<int64_t>(body.size()) * kSgiMaxBytesPerFileByte))
        return damaged("SGI image: the header's size is more than the file's bytes can hold.");
    if (storage == 0 && body.size() / static_cast<size_t>(channels) < planeBytes)
        return truncated("SGI image: the pixel data are truncated.");
    const size_t tableEntries = static_cast<size_t>(channels) * static_cast<size_t>(height);
    if (storage != 0 && body.size() < tableEntries * 8) return truncated("SGI image: the row tables are truncated.");

    image.create(width, height, channels == 4 ? ImageBuffer::kRGBA : ImageBuffer::kRGB, nullptr, 0);
    uint8_t* pixels = channels == 4 ? image.pixelAddressRGBA(0, 0) : image.pixelAddressRGB(0, 0);
    const size_t rowBytes = static_cast<size_t>(width) * static_cast<size_t>(channels);
    // Verbatim planes follow each other, one row after another; run-length rows are found through two tables,
    // the starts and then the lengths, one entry a row of each channel.
    for (int32_t c = 0; c < channels; ++c)
        for (int32_t y = 0; y < height; ++y) {
            uint8_t* row = pixels + static_cast<size_t>(y) * rowBytes;
            const size_t entry = static_cast<size_t>(c) * static_cast<size_t>(height) + static_cast<size_t>(y);
            if (storage == 0) {
                // a seek past the end makes bytes() answer null, checked below
                (void)body.seek(entry * static_cast<size_t>(width));
                const uint8_t* src = body.bytes(static_cast<size_t>(width));
                if (src == nullptr) return truncated("SGI image: the pixel data are truncated.");
                for (int32_t x = 0; x < width; ++x) row[static_cast<size_t>(x) * channels + c] = src[x];
            } else {
                (void)body.seek(4 * entry); // a seek past the end fails the cursor, checked below
                const uint32_t start = body.u32();
                (void)body.seek(4 * (tableEntries + entry)); // as above
                const uint32_t length = body.u32();
                if (body.failed() || !decodeSgiRow(file, start, length, row, width, channels, c))
                    return damaged("SGI image: a run-length row is truncated or damaged.");
            }
        }
    return ReadError();
}

ReadError decodeTarga(ImageBuffer& image, ByteCursor file) {
    if (file.size() < kTargaHeaderBytes) return truncated("Targa image: the header is truncated.");
    const uint8_t idLength = file.u8();
    (void)file.u8(); // colour-map kind: the map is passed over, whatever it is
    const uint8_t type = file.u8();
    (void)file.u16LE(); // first colour-map entry
    const uint16_t mapLength = file.u16LE();
    const uint8_t mapEntryBits = file.u8();
    (void)file.skip(4); // origin
    const int32_t width = file.u16LE();
    const int32_t height = file.u16LE();
    const uint8_t depth = file.u8();
    if (type != 2 && type != 3 && type != 10 && type != 11)
        return ReadError(ReadCode::kUnsupported, "Targa image: only true-colour and grey images are read.");
    if (depth != 8 && depth != 24 && depth != 32)
        return ReadError(ReadCode::kUnsupported, "Targa image: only 8, 24 and 32 bits are read.");
    // The descriptor's alpha-bit count is not checked: many writers put 0 there for 32-bit pixels, which still hold
    // four bytes; an alpha of zero everywhere is taken as opaque below.
    const bool runLength = type >= 10;
    const size_t offset = kTargaHeaderBytes + idLength + size_t{mapLength} * ((mapEntryBits + 7u) / 8u);
    if (offset > file.size()) return truncated("Targa image: the pixel data are missing.");
    if (width == 0 || height == 0) return damaged("Targa image: the image has no pixels.");
    const size_t bytesPerPixel = depth / 8u;
    const size_t pixelCount = static_cast<size_t>(width) * static_cast<size_t>(height);
    ByteCursor src = file.slice(offset, file.size() - offset);
    if (!runLength && src.size() / bytesPerPixel < pixelCount)
        return truncated("Targa image: the pixel data are truncated.");
    if (runLength && static_cast<int64_t>(src.size()) * kTargaMaxPixelsPerPacket < static_cast<int64_t>(pixelCount))
        return truncated("Targa image: the pixel data are truncated.");
    if (static_cast<int64_t>(pixelCount) * (depth == 32 ? 4 : 3) > ImageBuffer::kMaxImageBytes)
        return damaged("Targa image: the image is larger than any map the renderer takes.");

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
    if (!runLength) {
        const uint8_t* all = src.bytes(pixelCount * bytesPerPixel);
        if (all == nullptr) return truncated("Targa image: the pixel data are truncated.");
        for (size_t i = 0; i < pixelCount; ++i) put(i, all + i * bytesPerPixel);
    } else {
        const ReadError cut = truncated("Targa image: the run-length data are truncated.");
        for (int32_t y = 0; y < height; ++y) {
            size_t rowStart = static_cast<size_t>(y) * static_cast<size_t>(width);
            int32_t x = 0;
            // Packets are cut at the end of their row: what is left of one does not go on into the next row.
            while (x < width) {
                if (src.atEnd()) return cut;
                const uint8_t head = src.u8();
                const int32_t count = (head & 0x7F) + 1;
                const int32_t kept = count < width - x ? count : width - x;
                if (head & 0x80) {
                    const uint8_t* value = src.bytes(bytesPerPixel);
                    if (value == nullptr) return cut;
                    for (int32_t k = 0; k < kept; ++k) put(rowStart + static_cast<size_t>(x + k), value);
                } else {
                    const uint8_t* packet = src.bytes(static_cast<size_t>(count) * bytesPerPixel);
                    if (packet == nullptr) return cut;
                    for (int32_t k = 0; k < kept; ++k)
                        put(rowStart + static_cast<size_t>(x + k), packet + static_cast<size_t>(k) * bytesPerPixel);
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
    return ReadError();
}

// Reads the file whole and decodes it with decode.
ReadError readImageFile(ImageBuffer& image, const char* path, ReadError (*decode)(ImageBuffer&, ByteCursor)) {
    std::vector<uint8_t> bytes;
    if (ReadError e = readWholeFile(path, bytes); !e.ok()) {
        clearImage(image);
        return e;
    }
    clearImage(image);
    return answer(image, decode(image, ByteCursor(bytes.data(), bytes.size())), path);
}

} // namespace

ReadError readSGIBytes(ImageBuffer& image, const uint8_t* data, size_t size) {
    clearImage(image);
    return answer(image, decodeSgi(image, ByteCursor(data, data != nullptr ? size : 0)), nullptr);
}

ReadError readTargaBytes(ImageBuffer& image, const uint8_t* data, size_t size) {
    clearImage(image);
    return answer(image, decodeTarga(image, ByteCursor(data, data != nullptr ? size : 0)), nullptr);
}

ReadError readSGI(ImageBuffer& image, const char* path) {
    return readImageFile(image, path, decodeSgi);
}

ReadError readTarga(ImageBuffer& image, const char* path) {
    return readImageFile(image, path, decodeTarga);
}

} // namespace qx
