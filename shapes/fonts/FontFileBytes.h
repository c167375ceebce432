// FontFileBytes: a font file whose bytes are read from the disk only where a reader asks for them.
//
//   FontFileBytes file;
//   if (file.open(path) != ReadCode::kOk) ... kCannotOpen: no regular file; kTooLarge: over kMaxFontFileBytes ...
//   ByteCursor all(file.data(), file.size());      // offsets as in the file
//   if (!file.load(offset, length)) ... the file ended early or could not be read ...
//
// The block has the file's size from the start, so offsets and bounds checks stay those of the whole file while a
// TrueType font of thousands of glyphs costs only the tables and glyphs a text reaches. The block is not cleared
// (clearing, or fresh zero pages, cost more than the reading itself): a reader looks only at bytes it has loaded,
// each cursor it reads from being a table or a glyph that load() gave it first.
#pragma once

#include "scene/core/ReadError.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qx {

class FontFileBytes {
public:
    FontFileBytes() = default;
    ~FontFileBytes();
    FontFileBytes(const FontFileBytes&) = delete;
    FontFileBytes& operator=(const FontFileBytes&) = delete;

    // Opens path when it names a regular file of at most kMaxFontFileBytes bytes: kOk, or kCannotOpen or kTooLarge.
    [[nodiscard]] ReadCode open(const char* path);
    // Reads [offset, offset + length) of the file unless it was read before; false when the range lies outside the
    // file or the file can no longer give it (it shrank or failed).
    bool load(size_t offset, size_t length);

    const uint8_t* data() const { return data_; }
    size_t size() const { return size_; }

private:
    int fd_ = -1;
    uint8_t* data_ = nullptr;
    size_t size_ = 0;
    // The ranges read so far, as [begin, end) pairs in the order they were read.
    std::vector<std::pair<size_t, size_t>> loaded_;
};

} // namespace qx
