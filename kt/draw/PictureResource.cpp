/*
 * Turns packed bitmap bytes into a 24-bit picture and draws pictures on a device context. Loading
 * finds the resource, locks it and passes its bytes to the parser, which checks the header,
 * palette and pixel sizes against the byte count before it reads a pixel. Failures come back as a
 * 0 x 0 picture rather than null, and drawPicture skips such a picture, so callers can pass the
 * result on unchecked.
 */
#include "kt/draw/PictureResource.h"

#include "kt/draw/ktHandleLocker.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/Resources.h"

#include <cstring>
#include <vector>

namespace qx {

namespace {

// Assembles the value byte by byte, lowest first, so the pointer needs no alignment; the caller
// must have checked that four bytes are there.
uint32_t read32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t read16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

constexpr size_t kInfoHeaderSize = 40;

} // namespace

std::unique_ptr<ktPicture> pictureFromPackedDib(const uint8_t* bytes, size_t size) {
    auto empty = [] { return std::make_unique<ktPicture>(0, 0, 24); };
    if (!bytes || size < kInfoHeaderSize) return empty();
    uint32_t headerSize = read32(bytes);
    int32_t width = static_cast<int32_t>(read32(bytes + 4));
    int32_t rawHeight = static_cast<int32_t>(read32(bytes + 8));
    uint16_t bits = read16(bytes + 14);
    uint32_t compression = read32(bytes + 16);
    uint32_t colorsUsed = read32(bytes + 32);
    // A longer header is accepted as long as it fits in the bytes; its extra fields are ignored,
    // and the palette is looked for after the whole of it.
    if (headerSize < kInfoHeaderSize || headerSize > size || compression != win32::BI_RGB) return empty();
    // This value has no positive counterpart in 32 bits, so negating it below would overflow.
    if (rawHeight == INT32_MIN) return empty();
    bool topDown = rawHeight < 0;
    int32_t height = topDown ? -rawHeight : rawHeight;
    // The side limit also keeps stride times height small: at most 32768 * 8192 bytes, which fits
    // even a 32-bit size_t.
    if (width <= 0 || height <= 0 || width > kMaxResourceBitmapSide || height > kMaxResourceBitmapSide) return empty();
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return empty();

    size_t paletteCount = 0;
    if (bits <= 8) {
        size_t full = size_t{1} << bits;
        // Zero in the header means a full palette, for example 16 entries at 4 bits; a count above
        // the full size is refused.
        paletteCount = colorsUsed == 0 ? full : colorsUsed;
        if (paletteCount > full) return empty();
    }
    size_t paletteOffset = headerSize;
    size_t pixelOffset = paletteOffset + paletteCount * 4;
    // Rows are rounded up to whole 32-bit units: 5 pixels at 24 bits are 120 bits, which takes 4
    // units or 16 bytes.
    size_t stride = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
    // The offset is compared first because size - pixelOffset is unsigned and would wrap to a huge
    // number if the offset lay past the end.
    if (pixelOffset > size || stride * static_cast<size_t>(height) > size - pixelOffset) return empty();

    auto picture = std::make_unique<ktPicture>(width, height, 24);
    const uint8_t* palette = bytes + paletteOffset;
    for (int32_t y = 0; y < height; ++y) {
        // The picture is filled from its top row down, so for a bottom-up bitmap of height 10, row
        // 0 comes from stored row 9.
        int32_t sourceRow = topDown ? y : height - 1 - y;
        const uint8_t* row = bytes + pixelOffset + stride * static_cast<size_t>(sourceRow);
        for (int32_t x = 0; x < width; ++x) {
            uint8_t* out = picture->pixel(x, y);
            if (bits >= 24) {
                // The first three bytes are copied in their stored order; at 32 bits the fourth is
                // dropped.
                const uint8_t* in = row + static_cast<size_t>(x) * (bits / 8);
                out[0] = in[0];
                out[1] = in[1];
                out[2] = in[2];
                continue;
            }
            size_t bit = static_cast<size_t>(x) * bits;
            // The leftmost pixel sits in the highest bits of a byte. At 4 bits, x = 3 starts at
            // bit 12, so byte 1 is shifted by 0 and its low half is taken; x = 2 shifts the same
            // byte by 4.
            uint32_t index = (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
            if (index >= paletteCount) index = 0; // an index past a short palette takes the first colour
            out[0] = palette[index * 4];
            out[1] = palette[index * 4 + 1];
            out[2] = palette[index * 4 + 2];
        }
    }
    return picture;
}

std::unique_ptr<ktPicture> pictureFromResource(win32::HINSTANCE module, int32_t id) {
    win32::HRSRC found =
        win32::FindResourceA(module, win32::MAKEINTRESOURCEA(static_cast<uintptr_t>(id)), win32::RT_BITMAP);
    if (!found) return std::make_unique<ktPicture>(0, 0, 24);
    win32::DWORD size = win32::SizeofResource(module, found);
    // The locker stays in scope until the parser has returned; the parser copies the pixels, so
    // the picture does not depend on the resource memory.
    ktHandleLocker lock(win32::LoadResource(module, found), true);
    return pictureFromPackedDib(static_cast<const uint8_t*>(lock.pointer()), size);
}

void drawPicture(win32::HDC dc, const ktPicture& picture, int32_t x, int32_t y, RowOrder order) {
    if (!picture.isValid()) return;
    int32_t width = picture.width();
    int32_t height = picture.height();
    const size_t bytes = static_cast<size_t>(picture.bytesPerPixel());
    const size_t rowBytes = static_cast<size_t>(width) * bytes;
    // A DIB's rows are padded to four bytes. Rows that need no padding (every 32-bit picture: the viewer draws a
    // window's picture on every paint) are handed over as they are, in either order; others are copied into padded
    // rows that live on between paints, so a paint neither maps nor clears a fresh block: every byte is written below.
    const uint8_t* bits = picture.pixel(0, 0);
    if (rowBytes % 4 != 0) {
        const size_t stride = (rowBytes + 3) / 4 * 4;
        // Each thread has its own buffer, so two threads can draw at once without overwriting each
        // other's rows.
        thread_local std::vector<uint8_t> rows;
        rows.resize(stride * static_cast<size_t>(height));
        const uint8_t* in = picture.pixel(0, 0);
        for (int32_t row = 0; row < height; ++row, in += rowBytes) {
            uint8_t* out = rows.data() + stride * static_cast<size_t>(row);
            std::memcpy(out, in, rowBytes);
            std::memset(out + rowBytes, 0, stride - rowBytes);
        }
        bits = rows.data();
    }
    win32::BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(win32::BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // A negative height is a DIB stored top row first.
    info.bmiHeader.biHeight = order == RowOrder::TopFirst ? -height : height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = static_cast<win32::WORD>(picture.bitsPerPixel());
    info.bmiHeader.biCompression = win32::BI_RGB;
    win32::SetDIBitsToDevice(dc, x, y, static_cast<win32::DWORD>(width), static_cast<win32::DWORD>(height), 0, 0, 0,
                             static_cast<win32::UINT>(height), bits, &info, win32::DIB_RGB_COLORS);
}

} // namespace qx
