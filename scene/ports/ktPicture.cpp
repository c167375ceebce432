/*
 * Stores pixels in one unpadded block and carries them to and from a scene stream a row at a time.
 * Writing and reading both go through a row buffer apart from the pixels, because the stored row
 * may have a different number of bytes per pixel than the picture. Reading starts at the first
 * row, so the size and keyword lines must already have been consumed and the picture built to that
 * size.
 */
#include "scene/ports/ktPicture.h"

#include "scene/io/SceneStream.h"

#include <algorithm>
#include <string>

namespace qx {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Decodes pairs of hexadecimal digits until the text or the room runs out or a pair is not hexadecimal; returns
// the number of bytes decoded.
size_t decodeHex(const char* text, std::vector<uint8_t>& out) {
    size_t n = 0;
    while (n < out.size()) {
        // The text's closing zero is no hexadecimal digit, so decoding ends there and never reads
        // beyond it. An odd last digit is dropped: "1f2" gives the single byte 31.
        int hi = hexValue(text[2 * n]);
        if (hi < 0) break;
        int lo = hexValue(text[2 * n + 1]);
        if (lo < 0) break;
        out[n++] = static_cast<uint8_t>(hi * 16 + lo);
    }
    return n;
}

} // namespace

ktPicture::ktPicture(int32_t width, int32_t height, int32_t bitsPerPixel)
    : bitsPerPixel_(bitsPerPixel == 32 ? 32 : 24) {
    // Width and height both stay 0 here, even if only one was bad, so the size agrees with the
    // empty pixel memory.
    if (width <= 0 || height <= 0) return;
    width_ = width;
    height_ = height;
    // Widened before multiplying, so that large sides do not overflow 32-bit arithmetic.
    pixels_.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * static_cast<size_t>(bytesPerPixel()), 0);
}

ktPicture::~ktPicture() = default;

void ktPicture::flipVertical() {
    if (!isValid()) return;
    const size_t rowBytes = static_cast<size_t>(width_) * static_cast<size_t>(bytesPerPixel());
    // The two rows close in on each other; with an odd height the middle row stays where it is.
    for (int32_t top = 0, bottom = height_ - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(pixel(0, top), pixel(0, top) + rowBytes, pixel(0, bottom));
}

int32_t ktPicture::WriteThumbnail(SceneStream& stream, bool binary) const {
    if (!isValid()) return -1;
    stream.setLine("ThumbnailSize %d %d\n", width_, height_);
    if (int32_t r = stream.writeLine()) return r;
    // Three bytes per pixel whatever the picture has: the fourth byte of a 32-bit picture is not
    // stored.
    std::vector<uint8_t> row(static_cast<size_t>(width_) * 3);
    auto fillRow = [&](int32_t y) {
        for (int32_t x = 0; x < width_; ++x)
            for (int32_t c = 0; c < 3; ++c) row[static_cast<size_t>(3 * x + c)] = pixel(x, y)[c];
    };
    const int32_t rowBytes = 3 * width_;
    if (binary) {
        stream.setLine("BinaryThumbnail");
        if (int32_t r = stream.writeLine()) return r;
        for (int32_t y = 0; y < height_; ++y) {
            fillRow(y);
            if (int32_t r = stream.writeBytes(row.data(), rowBytes)) return r;
        }
        return 0;
    }
    stream.setLine("Thumbnail\n");
    if (int32_t r = stream.writeLine()) return r;
    // A row of a picture read in binary form can be wider than the line buffer holds as text; such rows bypass the
    // buffer so that they are never cut, indented like the lines around them.
    const bool fitsLine = 2 * rowBytes + 1 <= SceneStream::kLineBufferSize;
    for (int32_t y = 0; y < height_; ++y) {
        fillRow(y);
        if (fitsLine) {
            stream.writeHex(row.data(), rowBytes);
            if (int32_t r = stream.writeLine()) return r;
            continue;
        }
        static const char digits[] = "0123456789abcdef";
        std::string text(static_cast<size_t>(stream.depth()), ' ');
        for (uint8_t b : row) {
            text += digits[b >> 4];
            text += digits[b & 15];
        }
        text += '\n';
        if (int32_t r = stream.writeBytes(text.data(), static_cast<int32_t>(text.size()))) return r;
    }
    return 0;
}

int32_t ktPicture::ReadThumbnail(SceneStream& stream, bool binary, bool macFile) {
    if (!isValid()) return -1;
    const int32_t stored = macFile ? 4 : 3;
    std::vector<uint8_t> row(static_cast<size_t>(width_) * static_cast<size_t>(stored));
    // Two digits per byte and a closing zero: a row 2 pixels wide at 3 bytes needs 13 characters.
    std::vector<char> token(binary ? 1 : 2 * row.size() + 1);
    for (int32_t y = 0; y < height_; ++y) {
        size_t got = 0;
        if (binary) {
            // A failed read skips this row only; the following rows are still tried.
            if (stream.readBytes(row.data(), static_cast<int32_t>(row.size())) != 0) continue;
            got = row.size();
        } else {
            if (stream.readToken(token.data(), static_cast<int32_t>(token.size())) != 0) continue;
            got = decodeHex(token.data(), row);
        }
        // Only pixels that arrived whole are set: 7 decoded bytes at 3 per pixel fill two pixels,
        // since the third would need 9.
        for (int32_t x = 0; x < width_ && static_cast<size_t>(stored * (x + 1)) <= got; ++x) {
            const uint8_t* in = row.data() + stored * x;
            uint8_t* out = pixel(x, y);
            if (macFile) {
                // Reverses the stored red, green, blue into the picture's blue, green, red.
                out[0] = in[3];
                out[1] = in[2];
                out[2] = in[1];
            } else {
                out[0] = in[0];
                out[1] = in[1];
                out[2] = in[2];
            }
        }
    }
    return 0;
}

} // namespace qx
