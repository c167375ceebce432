/*
 * Converts between big-endian chunked bytes and native values. Reading moves one position forward
 * through borrowed bytes, and sub-cursors narrow it to a single chunk. Writing appends to a single
 * growing buffer, where a chunk's size stays zero until its body is complete and endChunk fills it
 * in, so each beginChunk result must be kept for that call.
 */
#include "modelio/IffCursor.h"

#include "scene/io/FileReplacement.h"

#include <algorithm>
#include <cstring>

namespace qx {

ReadError loadBinaryFile(const char* path, std::vector<uint8_t>& out) {
    return loadFile(path, out);
}

bool chunksFitFile(IffCursor file, bool (*opensForm)(uint32_t type)) {
    while (file.remaining() >= 8) {
        const uint32_t id = file.u32();
        uint32_t size = file.u32();
        if (size > file.remaining()) return false;
        if (id == iffId("FORM")) {
            // As the readers take it: the type follows whatever the size says.
            if (file.remaining() < 4) return false;
            const uint32_t type = file.u32();
            size = size >= 4 ? size - 4 : 0;
            // The body is left unread, so its chunks come up in this same loop, measured against
            // the bytes left in the file rather than the FORM's size.
            if (opensForm(type)) continue;
        }
        (void)file.take(size); // only the sizes matter here: the chunk's bytes are passed over
    }
    return true;
}

float IffCursor::f32() {
    uint32_t bits = u32();
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

std::string IffCursor::s0(size_t maxKeep) {
    std::string text;
    const size_t start = position();
    for (;;) {
        int c = get();
        if (c < 0) {
            fail();
            return text;
        }
        if (c == 0) break;
        if (text.size() < maxKeep) text.push_back(static_cast<char>(c));
    }
    // Parity counts from the string's start, NUL included: "ab" takes 3 bytes and a pad, "abc"
    // takes 4 and none.
    if ((position() - start) % 2 != 0 && !atEnd()) pass(1); // the pad byte after an odd length
    return text;
}

uint32_t IffCursor::vx() {
    if (peek() == 0xFF) return u32() & 0x00FFFFFFu;
    return u16();
}

IffCursor IffCursor::take(size_t n) {
    // Clamping first keeps pass within the data, so an oversized n yields a shorter part instead
    // of a failure.
    n = std::min(n, remaining());
    IffCursor part(slice(position(), n));
    pass(n);
    return part;
}

void IffWriter::u16(uint16_t v) {
    bytes_.push_back(static_cast<uint8_t>(v >> 8));
    bytes_.push_back(static_cast<uint8_t>(v));
}

void IffWriter::u32(uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) bytes_.push_back(static_cast<uint8_t>(v >> shift));
}

void IffWriter::f32(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    u32(bits);
}

void IffWriter::id(std::string_view fourChars) {
    for (size_t i = 0; i < 4; ++i) bytes_.push_back(i < fourChars.size() ? static_cast<uint8_t>(fourChars[i]) : ' ');
}

void IffWriter::raw(const void* data, size_t n) {
    const auto* p = static_cast<const uint8_t*>(data);
    bytes_.insert(bytes_.end(), p, p + n);
}

void IffWriter::s0(std::string_view text) {
    raw(text.data(), text.size());
    u8(0);
    if (text.size() % 2 == 0) u8(0);
}

void IffWriter::vx(uint32_t v) {
    // From 0xFF00 up, a two-byte form would start with 0xFF, which IffCursor::vx takes as the mark
    // of four bytes.
    if (v < 0xFF00)
        u16(static_cast<uint16_t>(v));
    else
        u32(v | 0xFF000000u);
}

size_t IffWriter::beginChunk(std::string_view fourChars) {
    id(fourChars);
    const size_t at = bytes_.size();
    u32(0);
    return at;
}

void IffWriter::endChunk(size_t sizeAt) {
    // The 4 leaves out the size field itself: with sizeAt 4 and 14 bytes written, the size is 6.
    patchU32(sizeAt, static_cast<uint32_t>(bytes_.size() - (sizeAt + 4)));
}

void IffWriter::patchU32(size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes_[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

int32_t IffWriter::saveTo(const char* path) const {
    if (path == nullptr || *path == '\0') return -1;
    return replaceFileWith(path, bytes_.data(), bytes_.size());
}

} // namespace qx
