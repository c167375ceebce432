// IffCursor and IffWriter: the big-endian reading and writing that the chunked binary model formats share.
//
//   std::vector<uint8_t> bytes;
//   if (ReadError e = loadBinaryFile(path, bytes); !e.ok()) return e;   // regular files only
//   IffCursor c(bytes.data(), bytes.size());
//   uint32_t id = c.u32();  float x = c.f32();
//   std::string name = c.s0(255);                          // NUL-ended, padded to even length, bounded
//
//   IffWriter w;
//   size_t at = w.beginChunk("FORM");                      // size 0 for now
//   w.u16(7); w.f32(1.5f);
//   w.endChunk(at);                                        // the size patched: bytes after the size field
//   if (w.saveTo(path) != 0) ...                           // -1: an old file of that name kept as it was
//
// The cursor never reads outside its bytes: a read past the end answers 0 and sets the sticky failed flag (see
// ByteCursor). The writer keeps the whole file in memory, so a size field is patched in place; the file is written
// beside its target and takes the target's place only once it is complete.
#pragma once

#include "scene/core/ByteCursor.h"
#include "scene/core/FileLoad.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qx {

// Reads the whole of a regular file as loadFile does: ok, or why not (out empty) when it cannot be opened or gives
// fewer bytes than it holds: a read that fails part-way must not pass for a shorter file.
[[nodiscard]] ReadError loadBinaryFile(const char* path, std::vector<uint8_t>& out);

// The four characters of a chunk identifier as one big-endian number, as the cursor reads it.
constexpr uint32_t iffId(const char (&text)[5]) {
    return (static_cast<uint32_t>(static_cast<uint8_t>(text[0])) << 24) |
           (static_cast<uint32_t>(static_cast<uint8_t>(text[1])) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(text[2])) << 8) | static_cast<uint8_t>(text[3]);
}

class IffCursor : public ByteCursor {
public:
    using ByteCursor::ByteCursor;
    IffCursor(const ByteCursor& c) : ByteCursor(c) {} // NOLINT: a slice is a cursor of the same bytes

    float f32();
    // A string ended by a NUL and padded to an even length; the text keeps at most maxKeep characters, the rest
    // of a longer one is passed over. A string that runs to the end of the data fails the cursor.
    std::string s0(size_t maxKeep);
    // A LightWave variable-length index: two bytes, or four when the first is 0xFF (the low 24 bits).
    uint32_t vx();
    // The bytes [position, position + n) as a cursor of their own, n cut to what remains; the position moves on
    // by the bytes taken.
    IffCursor take(size_t n);
};

class IffWriter {
public:
    void u8(uint8_t v) { bytes_.push_back(v); }
    void u16(uint16_t v);
    void u32(uint32_t v);
    void f32(float v);
    void id(std::string_view fourChars);
    void raw(const void* data, size_t n);
    // The text, a NUL, and a second NUL when the text and the first NUL make an odd count.
    void s0(std::string_view text);
    // Two bytes below 0xFF00, else four with 0xFF000000 added.
    void vx(uint32_t v);
    // Writes the identifier and a zero size; returns where the size field is.
    size_t beginChunk(std::string_view fourChars);
    // Patches the size field at sizeAt with the number of bytes written after it.
    void endChunk(size_t sizeAt);
    void patchU32(size_t at, uint32_t v);

    size_t size() const { return bytes_.size(); }
    const std::vector<uint8_t>& bytes() const { return bytes_; }
    // Writes everything into a new file that then replaces path: 0, or -1 with path as it was and nothing left.
    [[nodiscard]] int32_t saveTo(const char* path) const;

private:
    std::vector<uint8_t> bytes_;
};

// Whether a chunked file is whole, walked as the LightWave and FACT readers walk it: a FORM of a type opensForm
// accepts has its chunks read as if they followed at the top level, any other is passed over; false when a FORM or
// a chunk states more bytes than follow its header, which is what a file cut short looks like.
bool chunksFitFile(IffCursor file, bool (*opensForm)(uint32_t type));

} // namespace qx
