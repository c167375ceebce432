// TrueTypeReader: fills a FontFile from a ".ttf" file: the table directory, "name", "maxp", "cmap", "head", "hhea",
// "loca", "glyf" and "hmtx", simple and composite glyphs, then one glyph per character code of the first character
// map. Only the glyphs those codes reach (and the components of composites among them) are read and decoded; a font
// without a usable map keeps every glyph in glyph-index order. Hinting, kerning and glyph names are not read.
#pragma once

#include "scene/core/ByteCursor.h"
#include "shapes/fonts/FontFile.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace qx {

class FontFileBytes;

struct IntPair {
    int32_t offset = 0;
    int32_t length = 0;
};

struct IntTriple {
    int32_t tag = 0;
    int32_t offset = 0;
    int32_t length = 0;
};

struct GlyphComponent {
    int32_t glyphIndex = -1;
    int32_t flags = 0;
    int32_t arg1 = 0, arg2 = 0;
    // 2 x 2 transform in 16.16; a point goes to (a x + c y, b x + d y).
    int32_t a = 65536, b = 0, c = 0, d = 65536;
};

// A composite's components are components_[first, first + count) of the reader: one list for all composites, so
// that each composite costs no allocation of its own.
struct CompositeGlyph {
    int32_t glyphIndex = 0;
    size_t first = 0;
    size_t count = 0;
};

// v * f / 65536 for a 16.16 factor, rounded to the nearest integer with halves away from zero.
int32_t fixedMul(int32_t v, int32_t f);
// The point through the component's transform; the on-curve flag is kept.
GlyphPoint transformPoint(const GlyphPoint& p, const GlyphComponent& component);

// Glyph index to a place in a list, -1 for none. A text reaches a few hundred glyphs of fonts that hold thousands:
// the table is kept in pages of 256 glyphs made when one of theirs is first set, so that it costs the pages the
// reached glyphs fall in rather than an entry for every glyph of the font.
class GlyphSlots {
public:
    void reset(int32_t glyphCount) {
        pages_.clear();
        pages_.resize((static_cast<size_t>(std::max(glyphCount, 0)) + kPage - 1) / kPage);
    }
    bool empty() const { return pages_.empty(); }
    int32_t get(int32_t g) const {
        const std::unique_ptr<int32_t[]>& page = pages_[static_cast<size_t>(g) / kPage];
        return page ? page[static_cast<size_t>(g) % kPage] : -1;
    }
    void set(int32_t g, int32_t slot) {
        std::unique_ptr<int32_t[]>& page = pages_[static_cast<size_t>(g) / kPage];
        if (!page) {
            page.reset(new int32_t[kPage]);
            std::fill_n(page.get(), kPage, -1);
        }
        page[static_cast<size_t>(g) % kPage] = slot;
    }

private:
    static constexpr size_t kPage = 256;
    std::vector<std::unique_ptr<int32_t[]>> pages_;
};

class TrueTypeReader : public FontReader {
public:
    TrueTypeReader(FontFile& font, int32_t flags) : FontReader(font), flags_(flags) {}
    void read(const char* path) override;

    // The same on bytes already in memory (the fuzz target and the tests use it).
    void readBytes(const uint8_t* data, size_t size);
    // The flags the font was opened with.
    int32_t flags() const { return flags_; }

private:
    bool parseTables(ByteCursor& file);
    // The table's bytes, or an empty cursor with ok false when the directory lacks it; a record that points outside
    // the file is damage.
    // load false: the caller reads what it needs of the table itself.
    bool findTable(const char* tag, ByteCursor& table, bool load = true);
    // Makes sure the file's bytes [offset, offset + length) are read (always so for bytes given in memory).
    bool need(size_t offset, size_t length);
    bool loadGlyphs(ByteCursor& glyf, const std::vector<IntPair>& where, size_t next,
                    std::vector<IntPair>& batch);
    bool parseName(ByteCursor& file);
    bool parseMaxp(ByteCursor& file);
    bool parseCmap(ByteCursor& file);
    void parseCmapFormat0(ByteCursor& t);
    void parseCmapFormat2(ByteCursor& t, int32_t length);
    void parseCmapFormat4(ByteCursor& t, int32_t length);
    void parseCmapFormat6(ByteCursor& t);
    bool parseHead(ByteCursor& file);
    bool parseHhea(ByteCursor& file);
    bool parseLoca(ByteCursor& file);
    bool parseGlyf(ByteCursor& file);
    bool hasTable(const char* tag) const;
    // Decodes only the glyphs the character map reaches and their components, with their metrics.
    bool readReachedGlyphs(ByteCursor& file);
    // Glyph g's offset and length in the glyph table, read from the location table.
    IntPair locationOf(ByteCursor loca, int32_t g) const;
    bool decodeGlyph(ByteCursor& glyf, const IntPair& at, int32_t g, GlyphOutline& glyph);
    // Glyph g's place in byIndex_: the glyph index itself when every glyph is read.
    size_t slotOf(int32_t g) const {
        return slot_.empty() ? static_cast<size_t>(g) : static_cast<size_t>(slot_.get(g));
    }
    bool parseSimpleGlyph(ByteCursor& t, int32_t contourCount, GlyphOutline& glyph);
    bool parseCompositeGlyph(ByteCursor& t, int32_t glyphIndex);
    bool assembleComposites();
    void startContoursOnCurve();
    bool parseHmtx(ByteCursor& file);
    void rekeyByCharacter();
    void storeGlyphs();
    bool addPoints(int64_t n);
    bool damaged(ByteCursor& c);

    int32_t numGlyphs_ = 0;
    int32_t numberOfHMetrics_ = 0;
    int32_t locaLong_ = 1;
    std::vector<IntPair> loca_;
    std::vector<int32_t> charMap_;
    int32_t flags_ = 0;

    std::vector<IntTriple> directory_;
    // The decoded glyphs while the tables are read, in glyph-index order when every glyph is read, else in the order
    // they were reached (slot_ finds them); the font receives them at the end.
    std::vector<GlyphOutline> byIndex_;
    GlyphSlots slot_;
    bool reachedOnly_ = false;
    // The file being read when the font comes from a path, read piece by piece; null for bytes in memory.
    FontFileBytes* source_ = nullptr;
    size_t glyfAt_ = 0;
    size_t loadedUpTo_ = 0;
    std::vector<CompositeGlyph> composites_;
    std::vector<GlyphComponent> components_;
    int64_t points_ = 0;

    // Per-glyph working lists of parseSimpleGlyph, kept between glyphs so that reading a font of thousands of glyphs
    // does not allocate them thousands of times.
    std::vector<int32_t> ends_;
    std::vector<uint8_t> pointFlags_;
};

} // namespace qx
