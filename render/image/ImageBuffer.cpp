/*
 * Holds an image of one of three pixel kinds, either in one block of memory or paged through a
 * TileStore. The size constructors lead to create(), which picks the storage and builds the
 * matching PixelBuffer; the path constructor leaves the filling to a file reader. Typed pixel and
 * row calls pass through rawGet(), rawSet() and rowOp(), which refuse a wrong kind or a position
 * outside the image with -1. Flipping, resampling and compositing are built on these calls and on
 * the buffer's row functions, so they work for paged images too.
 */
#include "render/image/ImageBuffer.h"

#include "scene/core/SystemErrors.h"
#include "render/image/ImageReaders.h"
#include "scene/core/Diagnostics.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace qx {

namespace {

// 1/255 as the single float the colour conversions have always used.
constexpr float kByteToUnit = 0.00392157f;

// Extension dispatch compares exactly, case included, from the last "." of the path.
enum class FileKind { kNone, kSGI, kTarga };

// Without a dot the whole path is compared, so a file named just "tga" has no kind. A dot in a
// folder name does no harm: "a.b/frame" yields ".b/frame", which matches nothing.
FileKind fileKindOf(const char* path) {
    if (path == nullptr || *path == '\0') return FileKind::kNone;
    const char* dot = std::strrchr(path, '.');
    const char* ext = dot != nullptr ? dot : path;
    for (const char* e : {".rgba", ".rgb", ".sgi"})
        if (std::strcmp(ext, e) == 0) return FileKind::kSGI;
    for (const char* e : {".tga", ".targa"})
        if (std::strcmp(ext, e) == 0) return FileKind::kTarga;
    return FileKind::kNone;
}

} // namespace

// Storage is chosen in this order: the tile store, the caller's block, a zeroed block of its own.
// A caller's block is used in place and not owned, so it must outlive this buffer and hold width *
// height * bytesPerPixel bytes.
PixelBuffer::PixelBuffer(int32_t bytesPerPixel, int32_t width, int32_t height, uint8_t* data,
                         std::unique_ptr<TileStore> store)
    : bytesPerPixel_(bytesPerPixel), width_(width), store_(std::move(store)) {
    if (store_ != nullptr) return;
    if (data != nullptr) {
        data_ = data;
        return;
    }
    size_t n = static_cast<size_t>(width) * static_cast<size_t>(height) * static_cast<size_t>(bytesPerPixel);
    // Zeroed by the system: a large block comes as fresh pages that are only touched where pixels are written (a
    // shadow map's depths, a frame's covered pixels), instead of being cleared byte by byte first.
    owned_.reset(static_cast<uint8_t*>(std::calloc(n != 0 ? n : 1, 1)));
    // At least one byte is requested above, so null here means that the allocation failed and not
    // that the size was zero.
    if (owned_ == nullptr) throw std::bad_alloc();
    data_ = owned_.get();
}

PixelBuffer::~PixelBuffer() = default;

// Does no range check; ImageBuffer tests the position first. In an RGB image 10 pixels wide, pixel
// (2, 3) lies at byte (3 * 10 + 2) * 3 = 96.
uint8_t* PixelBuffer::address(int32_t x, int32_t y) {
    if (store_ != nullptr) return store_->pixelAddress(x, y);
    return data_ + (static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) *
                       static_cast<size_t>(bytesPerPixel_);
}

void PixelBuffer::set(int32_t x, int32_t y, const uint8_t* bytes) {
    if (store_ != nullptr) {
        store_->setPixel(x, y, bytes);
        return;
    }
    std::memcpy(address(x, y), bytes, static_cast<size_t>(bytesPerPixel_));
}

// The caller's buffer must hold a full row of width * bytesPerPixel bytes. The store's rectangle
// includes both corners, hence width_ - 1. Only a paged read can report a failure.
int32_t PixelBuffer::readRow(int32_t y, uint8_t* out) {
    if (store_ != nullptr) return store_->readRect(0, y, width_ - 1, y, out);
    std::memcpy(out, address(0, y), static_cast<size_t>(width_) * static_cast<size_t>(bytesPerPixel_));
    return 0;
}

int32_t PixelBuffer::writeRow(int32_t y, const uint8_t* in) {
    if (store_ != nullptr) return store_->writeRect(0, y, width_ - 1, y, in);
    std::memcpy(address(0, y), in, static_cast<size_t>(width_) * static_cast<size_t>(bytesPerPixel_));
    return 0;
}

// The outcomes differ by kind: a failed SGI read or an unknown extension leaves the object without
// a file name, while a failed Targa read throws the int -3.
ImageBuffer::ImageBuffer(const char* path) : name_(path != nullptr ? path : "") {
    switch (fileKindOf(path)) {
    case FileKind::kSGI:
        if (!readSGI(*this, path).ok()) return;
        break;
    case FileKind::kTarga:
        if (!readTarga(*this, path).ok()) throw -3;
        break;
    case FileKind::kNone:
        return;
    }
    // Set last, after a successful read, because create() empties fileName_.
    fileName_.set(path);
}

// Only three layouts exist: 3 x 8 bits, 4 x 8 bits and 1 x 32 bits, the last stored with 8 bytes a
// pixel. Anything else throws before any storage is made.
ImageBuffer::ImageBuffer(int32_t width, int32_t height, int32_t channels, int32_t bits, const char* name,
                         int64_t memoryBudget)
    : name_(name != nullptr ? name : "") {
    int32_t kind = kNone;
    if (channels == 3 && bits == 8)
        kind = kRGB;
    else if (channels == 4 && bits == 8)
        kind = kRGBA;
    else if (channels == 1 && bits == 32)
        kind = kRaw64;
    else
        throw eBaseError{eBaseError::kBadPixelLayout};
    create(width, height, kind, nullptr, memoryBudget);
}

ImageBuffer::ImageBuffer(int32_t width, int32_t height, int32_t kind, uint8_t* data, int64_t memoryBudget) {
    create(width, height, kind, data, memoryBudget);
}

ImageBuffer::~ImageBuffer() = default;

// Answers 0 for an unknown kind, which create() takes as the sign to make an image without pixels.
int32_t ImageBuffer::bytesPerPixelOf(int32_t kind) {
    switch (kind) {
    case kRGB:
        return 3;
    case kRGBA:
        return 4;
    case kRaw64:
        return 8;
    default:
        return 0;
    }
}

// The old pixels go first, so old and new storage are not held together. If an allocation then
// throws, the new size and kind are already set but pixels_ stays null, and getSize() answers -1.
void ImageBuffer::create(int32_t width, int32_t height, int32_t kind, uint8_t* data, int64_t memoryBudget) {
    release();
    width_ = width;
    height_ = height;
    kind_ = kind;
    fileName_.set("");
    int32_t bytesPerPixel = bytesPerPixelOf(kind);
    // An unusable kind or size is no error: the image keeps its size, with negatives raised to 0,
    // but has no pixels.
    if (bytesPerPixel == 0 || width <= 0 || height <= 0) {
        kind_ = kNone;
        width_ = std::max(width, 0);
        height_ = std::max(height, 0);
        return;
    }
    int64_t pixelCount = int64_t{width} * height;
    if (pixelCount * bytesPerPixel > kMaxImageBytes) {
        diagOut("An image of %dx%d pixels is too large.\n", width, height);
        throw std::bad_alloc();
    }
    // The budget counts four bytes for the 8-byte kind, as it always has: the paging threshold stays where users
    // have seen it.
    int64_t budgetBytes = pixelCount * (kind == kRGB ? 3 : 4);
    std::unique_ptr<TileStore> store;
    // A budget of 0 means no limit. A 1000 x 1000 RGB image counts 3,000,000 bytes: a budget of
    // exactly that already pages, one byte more keeps it in memory.
    if (memoryBudget != 0 && memoryBudget <= budgetBytes) {
        if (memoryBudget < kPagingReserve) throw std::bad_alloc();
        // What the budget leaves after the reserve is divided by the counted size of a tile. The
        // clamp grants at least one tile and keeps the later cast to 32 bits in range.
        int64_t limit = (memoryBudget - kPagingReserve) / ((kind == kRGB ? 3 : 4) * int64_t{kTileSize * kTileSize});
        limit = std::clamp<int64_t>(limit, 1, INT32_MAX);
        store = std::make_unique<TileStore>(width, height, kTileSize, kTileSize, bytesPerPixel,
                                            static_cast<int32_t>(limit));
        // A paged image does not use the caller's block, so pixels already in it do not appear in
        // the image.
        data = nullptr;
    }
    switch (kind) {
    case kRGB:
        pixels_ = std::make_unique<PixelBufferRGB>(width, height, data, std::move(store));
        break;
    case kRGBA:
        pixels_ = std::make_unique<PixelBufferRGBA>(width, height, data, std::move(store));
        break;
    // Only kRaw64 can arrive here, since kinds without a pixel size returned above.
    default:
        pixels_ = std::make_unique<PixelBuffer64>(width, height, data, std::move(store));
        break;
    }
}

// Frees the pixels only; size and kind keep their last values.
void ImageBuffer::release() {
    pixels_.reset();
}

// Fills in the size even when it answers -1 for an image without pixels.
int32_t ImageBuffer::getSize(int32_t& width, int32_t& height) const {
    width = width_;
    height = height_;
    return pixels_ != nullptr ? 0 : -1;
}

uint8_t ImageBuffer::channelToByte(float channel) {
    float v = channel * 256.0f;
    // Written as a negation so that NaN ends up as 0 along with zero and negative values. Scaling
    // by 256 and truncating gives 128 for 0.5, and a byte that getPixelColor() turned into a float
    // comes back unchanged: 128 becomes about 128.5 and is cut to 128.
    if (!(v > 0.0f)) return 0;
    if (v >= 255.0f) return 255;
    return static_cast<uint8_t>(v);
}

// The buffer at out must hold the bytes of one pixel of this kind. It is left untouched when the
// answer is -1.
int32_t ImageBuffer::rawGet(int32_t x, int32_t y, int32_t kind, uint8_t* out) {
    if (pixels_ == nullptr || kind_ != kind || !inside(x, y)) return -1;
    const uint8_t* p = pixels_->address(x, y);
    if (p == nullptr) return -1;
    std::memcpy(out, p, static_cast<size_t>(bytesPerPixelOf(kind)));
    return 0;
}

int32_t ImageBuffer::rawSet(int32_t x, int32_t y, int32_t kind, const uint8_t* in) {
    if (pixels_ == nullptr || kind_ != kind || !inside(x, y)) return -1;
    pixels_->set(x, y, in);
    return 0;
}

int32_t ImageBuffer::getPixelColor(int32_t x, int32_t y, ColorRGBA& out) {
    // Eight bytes, because rawGet() copies a whole pixel and the largest kind needs that many.
    uint8_t b[8] = {};
    if (rawGet(x, y, kind_, b) != 0) return -1;
    switch (kind_) {
    case kRGB:
        out = ColorRGBA(b[0] * kByteToUnit, b[1] * kByteToUnit, b[2] * kByteToUnit, 1.0f);
        break;
    case kRGBA:
        out = ColorRGBA(b[0] * kByteToUnit, b[1] * kByteToUnit, b[2] * kByteToUnit, b[3] * kByteToUnit);
        break;
    // The 8-byte kind has no colour reading: it gives transparent black and still counts as
    // success.
    default:
        out = ColorRGBA(0, 0, 0, 0);
        break;
    }
    return 0;
}

int32_t ImageBuffer::setPixelColor(int32_t x, int32_t y, const ColorRGBA& c) {
    // All four channels are prepared, but the buffer copies only its own pixel size, so an RGB
    // image drops the alpha. Setting a colour on the 8-byte kind clears the pixel to zeros.
    uint8_t b[8] = {channelToByte(c.r), channelToByte(c.g), channelToByte(c.b), channelToByte(c.a), 0, 0, 0, 0};
    if (kind_ == kRaw64) std::memset(b, 0, sizeof b);
    return rawSet(x, y, kind_, b);
}

int32_t ImageBuffer::getRGB(int32_t x, int32_t y, uint8_t out[3]) {
    return rawGet(x, y, kRGB, out);
}
int32_t ImageBuffer::setPixelRGB(int32_t x, int32_t y, const uint8_t in[3]) {
    return rawSet(x, y, kRGB, in);
}
int32_t ImageBuffer::getRGBA(int32_t x, int32_t y, uint8_t out[4]) {
    return rawGet(x, y, kRGBA, out);
}
int32_t ImageBuffer::setRGBA(int32_t x, int32_t y, const uint8_t in[4]) {
    return rawSet(x, y, kRGBA, in);
}
int32_t ImageBuffer::getRaw64(int32_t x, int32_t y, uint8_t out[8]) {
    return rawGet(x, y, kRaw64, out);
}
int32_t ImageBuffer::setRaw64(int32_t x, int32_t y, const uint8_t in[8]) {
    return rawSet(x, y, kRaw64, in);
}

// The direction follows from out: non-null reads, null writes from in. A read therefore needs a
// real buffer.
int32_t ImageBuffer::rowOp(int32_t y, int32_t kind, uint8_t* out, const uint8_t* in) {
    if (pixels_ == nullptr || kind_ != kind || y < 0 || y >= height_) return -1;
    return out != nullptr ? pixels_->readRow(y, out) : pixels_->writeRow(y, in);
}

int32_t ImageBuffer::readRowRGB(int32_t y, uint8_t* buffer) {
    return rowOp(y, kRGB, buffer, nullptr);
}
int32_t ImageBuffer::writeRowRGB(int32_t y, const uint8_t* buffer) {
    return rowOp(y, kRGB, nullptr, buffer);
}
int32_t ImageBuffer::readRowRGBA(int32_t y, uint8_t* buffer) {
    return rowOp(y, kRGBA, buffer, nullptr);
}
int32_t ImageBuffer::writeRowRGBA(int32_t y, const uint8_t* buffer) {
    return rowOp(y, kRGBA, nullptr, buffer);
}

// Null for a paged image, so callers need the pixel or row calls as a fallback. From a valid
// address the rest of the row follows without gaps.
uint8_t* ImageBuffer::pixelAddressRGB(int32_t x, int32_t y) {
    if (kind_ != kRGB || isPaged() || pixels_ == nullptr || !inside(x, y)) return nullptr;
    return pixels_->address(x, y);
}

uint8_t* ImageBuffer::pixelAddressRGBA(int32_t x, int32_t y) {
    if (kind_ != kRGBA || isPaged() || pixels_ == nullptr || !inside(x, y)) return nullptr;
    return pixels_->address(x, y);
}

int32_t ImageBuffer::flipVertical() {
    if (pixels_ == nullptr) return -1;
    size_t rowBytes = static_cast<size_t>(width_) * static_cast<size_t>(bytesPerPixelOf(kind_));
    // Room for two rows, as each swap reads both before it writes either. With 5 rows the pairs
    // are 0 and 4, then 1 and 3, and row 2 stays put. A failure midway leaves the rows swapped so
    // far in their new places.
    std::vector<uint8_t> rows(2 * rowBytes);
    uint8_t* a = rows.data();
    uint8_t* b = a + rowBytes;
    for (int32_t y = 0, y2 = height_ - 1; y < y2; ++y, --y2) {
        if (pixels_->readRow(y, a) != 0 || pixels_->readRow(y2, b) != 0) return -1;
        if (pixels_->writeRow(y, b) != 0 || pixels_->writeRow(y2, a) != 0) return -1;
    }
    return 0;
}

// Scales by area: each source pixel is laid over the target as a rectangle and adds its colour to
// the target pixels it covers, weighted by the overlap. The weights reaching one target pixel add
// up to 1, so no division is needed. The target keeps its own size and kind.
int32_t ImageBuffer::resampleTo(ImageBuffer& target) {
    if (pixels_ == nullptr || target.pixels_ == nullptr) return -1;
    const int32_t w = width_, h = height_, W = target.width_, H = target.height_;
    std::vector<ColorRGBA> sum(static_cast<size_t>(W) * static_cast<size_t>(H), ColorRGBA(0, 0, 0, 0));
    for (int32_t y = 0; y < h; ++y) {
        const double ty0 = double(y) * H / h, ty1 = double(y + 1) * H / h;
        // The far edge of the last source row falls on H itself, so the index is held to H - 1.
        const int32_t iy0 = std::max(static_cast<int32_t>(ty0), 0), iy1 = std::min(static_cast<int32_t>(ty1), H - 1);
        for (int32_t x = 0; x < w; ++x) {
            ColorRGBA c(0, 0, 0, 0);
            if (getPixelColor(x, y, c) != 0) return -1;
            const double tx0 = double(x) * W / w, tx1 = double(x + 1) * W / w;
            const int32_t ix0 = std::max(static_cast<int32_t>(tx0), 0);
            const int32_t ix1 = std::min(static_cast<int32_t>(tx1), W - 1);
            for (int32_t iy = iy0; iy <= iy1; ++iy) {
                double wy = 1.0;
                if (ty0 > iy) wy -= ty0 - iy;
                if (ty1 < iy + 1) wy -= iy + 1 - ty1;
                for (int32_t ix = ix0; ix <= ix1; ++ix) {
                    // Starts from full cover and takes off what lies outside the source pixel.
                    // From 3 columns to 2, source column 1 spans 0.667 to 1.333 and gives one
                    // third to each target column. An edge exactly on a boundary yields weight 0.
                    double wx = 1.0;
                    if (tx0 > ix) wx -= tx0 - ix;
                    if (tx1 < ix + 1) wx -= ix + 1 - tx1;
                    const float f = static_cast<float>(wx * wy);
                    ColorRGBA& s = sum[static_cast<size_t>(iy) * static_cast<size_t>(W) + static_cast<size_t>(ix)];
                    s.r += c.r * f;
                    s.g += c.g * f;
                    s.b += c.b * f;
                    s.a += c.a * f;
                }
            }
        }
    }
    // Written only after the whole source has been read, so a failed read leaves the target as it
    // was, and each pixel is rounded to bytes just once.
    for (int32_t iy = 0; iy < H; ++iy)
        for (int32_t ix = 0; ix < W; ++ix)
            target.setPixelColor(ix, iy,
                                 sum[static_cast<size_t>(iy) * static_cast<size_t>(W) + static_cast<size_t>(ix)]);
    return 0;
}

// Lays this image over the background and keeps the result here; the background is not changed.
// This image's colours are added as they stand, without scaling by alpha, so they must already be
// multiplied by it.
int32_t ImageBuffer::compositeOver(ImageBuffer* background) {
    if (background == nullptr || pixels_ == nullptr || background->pixels_ == nullptr) return -1;
    if (background->width_ != width_ || background->height_ != height_ || kind_ != kRGBA) return -1;
    const int32_t backKind = background->kind_;
    if (backKind != kRGB && backKind != kRGBA) return -1;
    for (int32_t y = 0; y < height_; ++y)
        for (int32_t x = 0; x < width_; ++x) {
            uint8_t s[4];
            uint8_t d[4] = {0, 0, 0, 0};
            if (rawGet(x, y, kRGBA, s) != 0 || background->rawGet(x, y, backKind, d) != 0) return -1;
            const uint8_t a = s[3];
            if (a == 255) continue;
            // Over an RGB background only the colours change and this image's alpha stays.
            const int channels = backKind == kRGBA ? 4 : 3;
            // Full transparency takes the background bytes as they are, whatever colour the pixel
            // held.
            if (a == 0) {
                for (int k = 0; k < channels; ++k) s[k] = d[k];
            } else {
                // The background is weighted by what alpha leaves uncovered. With alpha 128, a
                // value of 100 over 200 gives 100 + 99 = 199. The limit of 255 keeps a bright sum
                // from wrapping round in the byte.
                const float f = 1.0f - a * 0.003921569f;
                for (int k = 0; k < channels; ++k)
                    s[k] = static_cast<uint8_t>(std::min(255, s[k] + static_cast<int>(d[k] * f)));
            }
            (void)rawSet(x, y, kRGBA, s); // x and y walk this image's own size
        }
    return 0;
}

} // namespace qx
