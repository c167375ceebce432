/*
 * Keeps an image's pixels as fixed-size tiles, a limited number in memory and the rest in a
 * private temporary file. Each pixel access goes through locate, which turns coordinates into a
 * tile and a byte offset, and then getTile, which makes that tile resident, evicting the least
 * recently used one when the limit is reached. Evicted tiles are written back only if dirty. Setup
 * failures throw std::bad_alloc; later I/O failures come back as null or -1, though setPixel drops
 * them silently.
 */
#include "render/image/TileStore.h"

#include "scene/core/Diagnostics.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace qx {

namespace {

// Transfers whole buffers, going on after partial transfers and interruptions; false on failure or end of file.
bool writeAll(int fd, const uint8_t* data, size_t n, off_t at) {
    while (n > 0) {
        ssize_t done = ::pwrite(fd, data, n, at);
        // An interrupted call moved nothing, so it is retried before the pointer, count and offset
        // advance.
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return false;
        data += done;
        n -= static_cast<size_t>(done);
        at += done;
    }
    return true;
}

bool readAll(int fd, uint8_t* data, size_t n, off_t at) {
    while (n > 0) {
        ssize_t done = ::pread(fd, data, n, at);
        if (done < 0 && errno == EINTR) continue;
        // Zero means end of file. The constructor sizes the file for all tiles, so running out
        // inside one is a failure.
        if (done <= 0) return false;
        data += done;
        n -= static_cast<size_t>(done);
        at += done;
    }
    return true;
}

} // namespace

TileStore::TileStore(int32_t width, int32_t height, int32_t tileWidth, int32_t tileHeight, int32_t bytesPerPixel,
                     int32_t residentLimit, TileAllocator allocate)
    : allocate_(allocate), residentLimit_(residentLimit < 1 ? 1 : residentLimit), tileWidth_(tileWidth), tileHeight_(tileHeight),
      bytesPerPixel_(bytesPerPixel) {
    if (width <= 0 || height <= 0 || tileWidth <= 0 || tileHeight <= 0 || bytesPerPixel <= 0) throw std::bad_alloc();
    // Rounded up so a partial tile covers the right and bottom edges: 720x486 in 50x50 tiles gives
    // 769 / 50 = 15 across and 535 / 50 = 10 down.
    tilesAcross_ = static_cast<int32_t>((int64_t{width} + tileWidth - 1) / tileWidth);
    tilesDown_ = static_cast<int32_t>((int64_t{height} + tileHeight - 1) / tileHeight);
    int64_t perTile = int64_t{tileWidth} * tileHeight * bytesPerPixel;
    // Keeps byte offsets inside a tile, which locate computes in 32 bits, within range.
    if (perTile > INT32_MAX) throw std::bad_alloc();
    bytesPerTile_ = static_cast<int32_t>(perTile);
    tiles_.resize(static_cast<size_t>(int64_t{tilesAcross_} * tilesDown_));

    // A folder of our own, then a file made in it with O_EXCL and mode 0600: no other user can read the pixels, and
    // nothing planted in the shared temporary folder can redirect them.
    std::error_code ec;
    std::string base = std::filesystem::temp_directory_path(ec).string();
    if (ec || base.empty()) base = "/tmp";
    std::string folderTemplate = base + "/qx-pages-XXXXXX";
    if (::mkdtemp(folderTemplate.data()) == nullptr) {
        diagOut("Unable to create a folder for the page file of a %dx%d image.\n", width, height);
        throw std::bad_alloc();
    }
    folder_ = folderTemplate;
    std::string fileTemplate = folder_ + "/page-XXXXXX";
    fd_ = ::mkostemp(fileTemplate.data(), O_CLOEXEC);
    // The path is recorded only once the file exists, so that cleanup unlinks nothing else.
    if (fd_ >= 0) path_ = fileTemplate;
    // The file reads as zeros everywhere until a tile is written back.
    off_t total = static_cast<off_t>(tiles_.size()) * bytesPerTile_;
    if (fd_ < 0 || ::fchmod(fd_, S_IRUSR | S_IWUSR) != 0 || ::ftruncate(fd_, total) != 0) {
        diagOut("Unable to create the page file of a %dx%d image.\n", width, height);
        // The destructor does not run when a constructor throws, so the file and folder are
        // removed here.
        removePageFile();
        throw std::bad_alloc();
    }
}

TileStore::~TileStore() {
    removePageFile();
}

// Can be called repeatedly, since each member is reset once handled. The file goes before the
// folder because rmdir needs an empty directory. Afterwards the negative descriptor makes seekRead
// and seekWrite fail.
void TileStore::removePageFile() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!path_.empty()) ::unlink(path_.c_str());
    if (!folder_.empty()) ::rmdir(folder_.c_str());
    path_.clear();
    folder_.clear();
}

// With 50x50 tiles of 4-byte pixels, 15 across, (120, 60) lies in column 2, row 1: index 17,
// offset (10 * 50 + 20) * 4 = 2080. The bounds are those of the tile grid, so x = 749 passes for a
// 720-wide image; the exact image bounds are the caller's to check.
int32_t TileStore::locate(int32_t x, int32_t y, int32_t& index, int32_t& offset) const {
    if (x < 0 || y < 0) return -1;
    int32_t column = x / tileWidth_;
    int32_t row = y / tileHeight_;
    if (column >= tilesAcross_ || row >= tilesDown_) return -1;
    index = row * tilesAcross_ + column;
    offset = ((y % tileHeight_) * tileWidth_ + (x % tileWidth_)) * bytesPerPixel_;
    return 0;
}

std::unique_ptr<uint8_t[]> TileStore::allocateTile() {
    const size_t bytes = static_cast<size_t>(bytesPerTile_);
    try {
        // A supplied allocator must return zeroed memory too, because getTile does not clear a
        // tile it allocates for first use.
        return allocate_ != nullptr ? allocate_(bytes) : std::unique_ptr<uint8_t[]>(new uint8_t[bytes]());
    } catch (const std::bad_alloc&) {
        // The image cannot go on without the tile: its pixels on disk are given up with it rather than left behind.
        removePageFile();
        throw;
    }
}

bool TileStore::seekWrite(int32_t index, const uint8_t* data) {
    if (fd_ < 0) return false;
    ++writeBacks_;
    // The index is widened to off_t before multiplying, so offsets beyond 2 GB do not overflow.
    return writeAll(fd_, data, static_cast<size_t>(bytesPerTile_), static_cast<off_t>(index) * bytesPerTile_);
}

bool TileStore::seekRead(int32_t index, uint8_t* data) {
    if (fd_ < 0) return false;
    ++readBacks_;
    return readAll(fd_, data, static_cast<size_t>(bytesPerTile_), static_cast<off_t>(index) * bytesPerTile_);
}

// The result is good only until the next getTile call, which may hand the tile's buffer to
// another. The clock is incremented before stamping, so a lastUse of 0 marks a tile never touched,
// and eviction keeps the stamp to show that the file must be read.
TileStore::TileRecord* TileStore::getTile(int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= tiles_.size()) return nullptr;
    TileRecord& tile = tiles_[static_cast<size_t>(index)];
    if (tile.slot >= 0) {
        tile.lastUse = ++useClock_;
        return &tile;
    }
    if (static_cast<int32_t>(resident_.size()) < residentLimit_) {
        // A tile made resident here was never written to the file: it holds zeros or nothing yet, so nothing is read.
        tile.data = allocateTile();
        tile.slot = static_cast<int32_t>(resident_.size());
        resident_.push_back(index);
        tile.dirty = 0;
        if (tile.lastUse != 0 && !seekRead(index, tile.data.get())) {
            resident_.pop_back();
            tile.data.reset();
            tile.slot = -1;
            return nullptr;
        }
        tile.lastUse = ++useClock_;
        return &tile;
    }
    // The least recently used resident tile makes way; the first of equal stamps wins.
    size_t victimSlot = 0;
    for (size_t s = 1; s < resident_.size(); ++s)
        if (tiles_[static_cast<size_t>(resident_[s])].lastUse <
            tiles_[static_cast<size_t>(resident_[victimSlot])].lastUse)
            victimSlot = s;
    int32_t victimIndex = resident_[victimSlot];
    TileRecord& victim = tiles_[static_cast<size_t>(victimIndex)];
    if (victim.dirty != 0) {
        // On failure the victim stays resident and dirty, so its pixels are not lost.
        if (!seekWrite(victimIndex, victim.data.get())) return nullptr;
        victim.dirty = 0;
    }
    std::unique_ptr<uint8_t[]> buffer = std::move(victim.data);
    if (tile.lastUse != 0) {
        if (!seekRead(index, buffer.get())) {
            // Nothing changed: the victim keeps its place and its (now clean, written) bytes.
            victim.data = std::move(buffer);
            return nullptr;
        }
    } else {
        // The reused buffer still holds the victim's pixels; a tile never used before must read as
        // zeros.
        std::memset(buffer.get(), 0, static_cast<size_t>(bytesPerTile_));
    }
    // The slot changes hands only after the I/O has succeeded.
    victim.slot = -1;
    resident_[victimSlot] = index;
    tile.slot = static_cast<int32_t>(victimSlot);
    tile.data = std::move(buffer);
    tile.dirty = 0;
    tile.lastUse = ++useClock_;
    return &tile;
}

// Does not mark the tile dirty, so changes made through this pointer alone are not written back on
// eviction; setPixel and writeRect do mark it.
uint8_t* TileStore::pixelAddress(int32_t x, int32_t y) {
    int32_t index = 0;
    int32_t offset = 0;
    if (locate(x, y, index, offset) != 0) return nullptr;
    TileRecord* tile = getTile(index);
    return tile != nullptr ? tile->data.get() + offset : nullptr;
}

void TileStore::setPixel(int32_t x, int32_t y, const uint8_t* bytes) {
    int32_t index = 0;
    int32_t offset = 0;
    if (locate(x, y, index, offset) != 0) return;
    TileRecord* tile = getTile(index);
    if (tile == nullptr) return;
    std::memcpy(tile->data.get() + offset, bytes, static_cast<size_t>(bytesPerPixel_));
    // Set after getTile, which clears the flag on a tile it has just brought in.
    tile->dirty = 1;
}

// Both corners are inclusive and pixels are packed row by row. Each pixel is looked up afresh
// because the next may evict its tile. Reading full rows 15 tiles wide with fewer than 15 resident
// reloads every tile on every row.
int32_t TileStore::readRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t* out) {
    for (int32_t y = y0; y <= y1; ++y)
        for (int32_t x = x0; x <= x1; ++x) {
            const uint8_t* p = pixelAddress(x, y);
            if (p == nullptr) return -1;
            std::memcpy(out, p, static_cast<size_t>(bytesPerPixel_));
            out += bytesPerPixel_;
        }
    return 0;
}

int32_t TileStore::writeRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const uint8_t* in) {
    for (int32_t y = y0; y <= y1; ++y)
        for (int32_t x = x0; x <= x1; ++x) {
            int32_t index = 0;
            int32_t offset = 0;
            TileRecord* tile = locate(x, y, index, offset) == 0 ? getTile(index) : nullptr;
            // Pixels stored before the failure stay written.
            if (tile == nullptr) return -1;
            std::memcpy(tile->data.get() + offset, in, static_cast<size_t>(bytesPerPixel_));
            tile->dirty = 1;
            in += bytesPerPixel_;
        }
    return 0;
}

} // namespace qx
