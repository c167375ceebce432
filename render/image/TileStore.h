// TileStore: the pixels of an image too large for the renderer's memory budget, kept in a page file on disk and cut
// into fixed tiles of which only a bounded number are in memory at a time.
//
//   TileStore store(width, height, 50, 50, 3, residentLimit);   // makes a zero-filled page file of its own
//   uint8_t* p = store.pixelAddress(x, y);                      // valid until the next store operation
//   store.setPixel(x, y, rgb);                                  // marks the tile dirty
//
// The least recently used resident tile makes way for another one; it is written back only when it was changed, and
// read back only when it was used before. The store owns its page file: a file of its own made with mkstemp (mode
// 0600) inside a private folder, removed with the folder when the store goes, on every path out of the constructor
// too, and at once when a tile's memory cannot be had (the image is given up then: the exception ends its render).
// Offsets into the file are 64-bit, so stores of any size page correctly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qx {

class TileStore {
public:
    struct TileRecord {
        std::unique_ptr<uint8_t[]> data; // null while not resident
        int32_t slot = -1;               // position in the resident list, -1 when not resident
        int32_t dirty = 0;               // 1 after a write
        uint32_t lastUse = 0;            // use stamp; 0 = never used
    };

    // Where a tile's zero-filled bytes come from; null takes them from the heap. A test passes one that fails.
    using TileAllocator = std::unique_ptr<uint8_t[]> (*)(size_t bytes);

    // Raises the standard allocation exception when the page file cannot be made or filled (nothing is left on disk
    // then), or when the geometry is not positive.
    TileStore(int32_t width, int32_t height, int32_t tileWidth, int32_t tileHeight, int32_t bytesPerPixel,
              int32_t residentLimit, TileAllocator allocate = nullptr);
    ~TileStore();
    TileStore(const TileStore&) = delete;
    TileStore& operator=(const TileStore&) = delete;

    // The tile index and the byte offset of pixel (x, y) within its tile: 0, or -1 outside the tile grid.
    [[nodiscard]] int32_t locate(int32_t x, int32_t y, int32_t& index, int32_t& offset) const;
    // The tile made resident, or null when the page file failed (or the index is outside the grid). When the tile's
    // memory cannot be had the page file is closed and removed first, then the allocation failure goes on; the
    // resident tiles stay readable, every access that would page fails.
    TileRecord* getTile(int32_t index);
    // The pixel's bytes in its resident tile, or null; valid until the next store operation.
    uint8_t* pixelAddress(int32_t x, int32_t y);
    // Copies bytesPerPixel bytes into the pixel and marks its tile dirty; nothing outside or when paging fails.
    void setPixel(int32_t x, int32_t y, const uint8_t* bytes);
    // The inclusive rectangle row by row: 0, or -1 when a pixel cannot be reached; 0 at once when y0 > y1.
    [[nodiscard]] int32_t readRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t* out);
    [[nodiscard]] int32_t writeRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const uint8_t* in);

    const std::string& path() const { return path_; }
    int32_t tilesAcross() const { return tilesAcross_; }
    int32_t tilesDown() const { return tilesDown_; }
    int32_t bytesPerTile() const { return bytesPerTile_; }
    int32_t residentLimit() const { return residentLimit_; }
    int32_t residentCount() const { return static_cast<int32_t>(resident_.size()); }
    const TileRecord& tile(int32_t index) const { return tiles_[static_cast<size_t>(index)]; }
    // Tiles written to / read from the page file so far.
    int64_t writeBacks() const { return writeBacks_; }
    int64_t readBacks() const { return readBacks_; }

private:
    void removePageFile();
    bool seekWrite(int32_t index, const uint8_t* data);
    bool seekRead(int32_t index, uint8_t* data);

    std::unique_ptr<uint8_t[]> allocateTile();

    TileAllocator allocate_ = nullptr;
    std::string folder_;
    std::string path_;
    int fd_ = -1;
    uint32_t useClock_ = 0;
    std::vector<TileRecord> tiles_;
    int32_t residentLimit_ = 1;
    std::vector<int32_t> resident_;
    int32_t tileWidth_ = 50;
    int32_t tileHeight_ = 50;
    int32_t tilesAcross_ = 0;
    int32_t tilesDown_ = 0;
    int32_t bytesPerPixel_ = 3;
    int32_t bytesPerTile_ = 0;
    int64_t writeBacks_ = 0;
    int64_t readBacks_ = 0;
};

} // namespace qx
