// ImageBuffer: the system's own raster image (rendered frames, texture images read from SGI and Targa files, host
// layers, shadow-map depths, the blur's working copies). It holds width x height pixels of one kind, in one block
// of memory or, when a memory budget is given and the image would exceed it, paged in a TileStore on disk.
//
//   ImageBuffer frame(720, 486, 4, 8, "frame", budget);   // RGBA, zero-filled; paged when over the budget
//   frame.setPixelColor(x, y, colour);                      // 0, or -1 outside the image
//   ImageBuffer texture("maps/stone.tga");                  // reader chosen by extension; empty when unreadable
//
// Row 0 is the first row in memory; whether it is the top or the bottom of the picture is the producer's business,
// and flipVertical turns one into the other. Sizes and byte counts are 64-bit, and an image beyond kMaxImageBytes is
// refused (the allocation failure) before anything is allocated.
#pragma once

#include "render/image/TileStore.h"
#include "scene/io/PathName.h"
#include "scene/math/ColorRGBA.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace qx {

// Holds the pixels of one image, in memory (owned or lent) or in a tile store.
class PixelBuffer {
public:
    PixelBuffer(int32_t bytesPerPixel, int32_t width, int32_t height, uint8_t* data, std::unique_ptr<TileStore> store);
    virtual ~PixelBuffer();
    PixelBuffer(const PixelBuffer&) = delete;
    PixelBuffer& operator=(const PixelBuffer&) = delete;

    int32_t bytesPerPixel() const { return bytesPerPixel_; }
    uint8_t* data() const { return data_; }
    TileStore* store() const { return store_.get(); }
    // The pixel's bytes (x, y inside the image), or null when paging fails.
    uint8_t* address(int32_t x, int32_t y);
    void set(int32_t x, int32_t y, const uint8_t* bytes);
    int32_t readRow(int32_t y, uint8_t* out);
    int32_t writeRow(int32_t y, const uint8_t* in);

private:
    struct FreeBlock {
        void operator()(uint8_t* block) const { std::free(block); }
    };

    int32_t bytesPerPixel_;
    int32_t width_;
    uint8_t* data_ = nullptr; // the owned block, or the caller's lent one
    std::unique_ptr<uint8_t[], FreeBlock> owned_;
    std::unique_ptr<TileStore> store_;
};

class PixelBufferRGB final : public PixelBuffer {
public:
    PixelBufferRGB(int32_t w, int32_t h, uint8_t* data, std::unique_ptr<TileStore> s)
        : PixelBuffer(3, w, h, data, std::move(s)) {}
};
class PixelBufferRGBA final : public PixelBuffer {
public:
    PixelBufferRGBA(int32_t w, int32_t h, uint8_t* data, std::unique_ptr<TileStore> s)
        : PixelBuffer(4, w, h, data, std::move(s)) {}
};
class PixelBuffer64 final : public PixelBuffer {
public:
    PixelBuffer64(int32_t w, int32_t h, uint8_t* data, std::unique_ptr<TileStore> s)
        : PixelBuffer(8, w, h, data, std::move(s)) {}
};

class ImageBuffer {
public:
    enum Kind : int32_t { kRGB = 0, kRGBA = 1, kRaw64 = 2, kNone = 3 };

    // Pixels beyond this many bytes are refused before allocating: 16-bit file sizes (65,535 squared at four bytes
    // is 17 GB) or a huge host frame would otherwise exhaust the machine.
    static constexpr int64_t kMaxImageBytes = int64_t{4} << 30;
    // Held back from a paging budget for everything but the resident tiles.
    static constexpr int64_t kPagingReserve = 1024000;
    static constexpr int32_t kTileSize = 50;

    ImageBuffer() = default;
    // An image read from a file: SGI (".rgb", ".rgba", ".sgi") or Targa (".tga", ".targa"), the extension compared
    // exactly. An unreadable SGI file, a TIFF, ".shd" or unknown extension leaves the image empty; an unreadable
    // Targa file raises the integer -3.
    explicit ImageBuffer(const char* path);
    // A zero-filled image of the kind (channels, bits) selects: (3, 8) RGB, (4, 8) RGBA, (1, 32) raw 8-byte; any
    // other pair raises eBaseError 101 (after the name is stored).
    ImageBuffer(int32_t width, int32_t height, int32_t channels, int32_t bits, const char* name, int64_t memoryBudget);
    // The kind given directly; data, when not null, is adopted without copying (the caller keeps it alive).
    ImageBuffer(int32_t width, int32_t height, int32_t kind, uint8_t* data, int64_t memoryBudget);
    ~ImageBuffer();
    ImageBuffer(const ImageBuffer&) = delete;
    ImageBuffer& operator=(const ImageBuffer&) = delete;

    // Makes the pixel buffer: in memory when the budget is 0 or above the image's bytes, otherwise paged with
    // (budget - kPagingReserve) / (bytes per pixel x 2500) resident tiles, at least 1. Raises the allocation failure
    // for a paging budget below kPagingReserve or an image beyond kMaxImageBytes.
    void create(int32_t width, int32_t height, int32_t kind, uint8_t* data, int64_t memoryBudget);
    void release();

    [[nodiscard]] int32_t getSize(int32_t& width, int32_t& height) const;
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    int32_t kind() const { return kind_; }
    bool hasPixels() const { return pixels_ != nullptr; }
    bool isPaged() const { return pixels_ != nullptr && pixels_->store() != nullptr; }
    const char* name() const { return name_.c_str(); }
    const char* fileName() const { return fileName_.c_str(); }
    void setFileName(const char* path) { fileName_.set(path); }
    PixelBuffer* pixelBuffer() const { return pixels_.get(); }
    static int32_t bytesPerPixelOf(int32_t kind);

    [[nodiscard]] int32_t getPixelColor(int32_t x, int32_t y, ColorRGBA& out);
    int32_t setPixelColor(int32_t x, int32_t y, const ColorRGBA& colour);
    int32_t getRGB(int32_t x, int32_t y, uint8_t out[3]);
    int32_t setPixelRGB(int32_t x, int32_t y, const uint8_t in[3]);
    int32_t getRGBA(int32_t x, int32_t y, uint8_t out[4]);
    int32_t setRGBA(int32_t x, int32_t y, const uint8_t in[4]);
    int32_t getRaw64(int32_t x, int32_t y, uint8_t out[8]);
    int32_t setRaw64(int32_t x, int32_t y, const uint8_t in[8]);
    [[nodiscard]] int32_t readRowRGB(int32_t y, uint8_t* buffer);
    [[nodiscard]] int32_t writeRowRGB(int32_t y, const uint8_t* buffer);
    [[nodiscard]] int32_t readRowRGBA(int32_t y, uint8_t* buffer);
    [[nodiscard]] int32_t writeRowRGBA(int32_t y, const uint8_t* buffer);
    // The address of the pixel in the memory block, or null when paged, outside or of another kind.
    uint8_t* pixelAddressRGB(int32_t x, int32_t y);
    uint8_t* pixelAddressRGBA(int32_t x, int32_t y);

    // Swaps row y with row height - 1 - y: 0, or -1 without pixels.
    [[nodiscard]] int32_t flipVertical();
    // Fills target (any size, kind 0, 1 or 2) with this image resampled by area averaging: 0, or -1 when either
    // image has no pixels.
    [[nodiscard]] int32_t resampleTo(ImageBuffer& target);
    // Lays this premultiplied RGBA image over background (same size, kind 0 or 1), keeping the result here.
    [[nodiscard]] int32_t compositeOver(ImageBuffer* background);

    // A colour channel as a byte: x 256 truncated, held to 0..255 (not-a-number gives 0).
    static uint8_t channelToByte(float channel);

private:
    bool inside(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
    [[nodiscard]] int32_t rawGet(int32_t x, int32_t y, int32_t kind, uint8_t* out);
    [[nodiscard]] int32_t rawSet(int32_t x, int32_t y, int32_t kind, const uint8_t* in);
    int32_t rowOp(int32_t y, int32_t kind, uint8_t* out, const uint8_t* in);

    std::unique_ptr<PixelBuffer> pixels_;
    int32_t width_ = 0;
    int32_t height_ = 0;
    PathName name_;
    int32_t kind_ = kNone;
    PathName fileName_;
};

} // namespace qx
