// TrueTypeReader: fills a FontFile from a ".ttf" file: the table directory, "name", "maxp", "cmap", "head", "hhea",
// "loca", "glyf" and "hmtx", simple and composite glyphs, then one glyph per character code of the first character
// map. Hinting, kerning and glyph names are not read.
#pragma once

#include "shapes/fonts/ByteCursor.h"
#include "shapes/fonts/FontFile.h"

#include <cstdint>
#include <vector>

namespace qx {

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

struct CompositeGlyph {
    int32_t glyphIndex = 0;
    std::vector<GlyphComponent> components;
};

// v * f / 65536 for a 16.16 factor, rounded to the nearest integer with halves away from zero.
int32_t fixedMul(int32_t v, int32_t f);
// The point through the component's transform; the on-curve flag is kept.
GlyphPoint transformPoint(const GlyphPoint& p, const GlyphComponent& component);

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
    bool findTable(const char* tag, ByteCursor& table);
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
    // Glyphs in glyph-index order while the tables are read; the font receives them at the end.
    std::vector<GlyphOutline> byIndex_;
    std::vector<CompositeGlyph> composites_;
    int64_t points_ = 0;

    // Per-glyph working lists of parseSimpleGlyph, kept between glyphs so that reading a font of thousands of glyphs
    // does not allocate them thousands of times.
    std::vector<int32_t> ends_, xs_, ys_;
    std::vector<uint8_t> pointFlags_;
};

} // namespace qx
