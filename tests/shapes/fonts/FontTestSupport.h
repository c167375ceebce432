// Helpers of the font tests: installed fonts, temporary files, and Type 1 fonts made from the installed ones.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qx {

// The path of an installed TrueType font ("dejavu/DejaVuSans.ttf"), or empty when it is not installed.
std::string installedFont(const std::string& relative);

// What a test that needs an installed font says when the font is missing: such a test fails rather than skips, so
// a machine without the fonts cannot pass by testing less.
inline constexpr const char* kSetupInstallsFonts = "scripts/setup installs the fonts the tests read";
inline constexpr const char* kMissingDejaVu =
    "DejaVu Sans (/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf) is not installed: scripts/setup installs the fonts "
    "the tests read";

class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& path() const { return path_; }
    std::string write(const std::string& name, const std::vector<uint8_t>& bytes) const;

private:
    std::string path_;
};

// One of the installed URW Type 1 fonts as ".pfb" or ".pfa" in dir (made with t1binary or t1ascii), or empty when
// the font or the tools are missing.
std::string makeType1File(const std::string& fontName, const TempDir& dir, const std::string& extension);

} // namespace qx

namespace qx {

// Big-endian byte writing for crafted font data.
struct Bytes {
    std::vector<uint8_t> b;
    Bytes& u8(uint32_t v) {
        b.push_back(static_cast<uint8_t>(v));
        return *this;
    }
    Bytes& u16(uint32_t v) { return u8(v >> 8).u8(v); }
    Bytes& u32(uint32_t v) { return u16(v >> 16).u16(v); }
    Bytes& raw(const std::vector<uint8_t>& more) {
        b.insert(b.end(), more.begin(), more.end());
        return *this;
    }
};

struct CraftedPoint {
    int32_t x, y;
    bool on;
};
using CraftedContour = std::vector<CraftedPoint>;

// Glyph data of a simple glyph, coordinates as 16-bit deltas, one flag byte per point.
std::vector<uint8_t> simpleGlyphData(const std::vector<CraftedContour>& contours);

struct CraftedComponent {
    uint32_t flags; // the transform and argument bits; "more components" is set by the writer
    uint32_t glyphIndex;
    int32_t arg1, arg2;
    std::vector<int32_t> transform; // F2Dot14 values, as many as the flags ask for
};
std::vector<uint8_t> compositeGlyphData(const std::vector<CraftedComponent>& components);

// A small TrueType font: glyph i has advance 100 + i unless advances are given.
struct CraftedTrueType {
    std::vector<std::vector<uint8_t>> glyphs;
    std::vector<uint8_t> cmapSubtable; // one encoding record pointing at it; none when empty
    bool longLoca = true;
    int32_t numberOfHMetrics = -1; // -1: one per glyph
    std::vector<int32_t> advances;
    int16_t box[4] = {-100, -200, 1000, 900}; // xMin, yMin, xMax, yMax
    std::vector<std::string> omit;            // tables left out
    std::vector<uint8_t> build() const;
};

// Character map subtables of the four formats the reader knows.
std::vector<uint8_t> cmapFormat0(const std::vector<std::pair<int32_t, int32_t>>& codeToGlyph);
std::vector<uint8_t> cmapFormat6(int32_t firstCode, const std::vector<int32_t>& glyphs);
std::vector<uint8_t> cmapFormat2(const std::vector<int32_t>& glyphIdArray);
struct Format4Segment {
    int32_t start, end, delta;
    std::vector<int32_t> glyphIds; // empty: idRangeOffset 0
};
std::vector<uint8_t> cmapFormat4(const std::vector<Format4Segment>& segments);

// Type 1 charstrings from text: numbers and command names, "50 600 hsbw 0 0 rmoveto ...".
std::vector<uint8_t> charString(const std::string& program);

struct CraftedType1 {
    std::string name = "Crafted";
    std::string encoding = "/Encoding StandardEncoding def";
    int32_t lenIV = 4;
    bool writeLenIV = false;
    std::vector<std::string> subrs;                               // programs
    std::vector<std::pair<std::string, std::string>> charStrings; // (glyph name, program)
    std::string firstLine = "%!PS-AdobeFont-1.0: Crafted 001.000";
    // The counts written before the entries; empty: the number of entries.
    std::string subrsCount, charStringsCount;
    std::vector<uint8_t> pfb() const;
    std::vector<uint8_t> pfa(bool capitalHex = false) const;
    // The clear part and the encrypted private part, without segment headers.
    std::string clearPart() const;
    std::vector<uint8_t> encryptedPrivatePart() const;
};

} // namespace qx
