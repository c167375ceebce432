// Type1Reader: fills a FontFile from a Type 1 font in either published form, ".pfa" (text, the private part in
// hexadecimal) or ".pfb" (segments with 6-byte headers). The clear part gives the name and the encoding; the private
// part is decrypted and its "/Subrs" and "/CharStrings" are run by the charstring interpreter, which draws each glyph
// as a start point followed by cubic pieces (lines included, as P, Q, Q). Hints and the font matrix are not read.
//
// Every charstring is kept by its name, encoded or not: accented characters (seac) name their base and accent by
// StandardEncoding codes, and the parts they name (dotlessi, caron, ring ...) are often absent from the font's own
// encoding. The parts are drawn again into the accented glyph once all charstrings are read.
#pragma once

#include "scene/core/ByteCursor.h"
#include "shapes/fonts/FontFile.h"
#include "shapes/fonts/GlyphBuilder.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace qx {

struct Type1Subr {
    int32_t index = 0;
    // Decrypted, with its lenIV leading bytes.
    std::vector<uint8_t> bytes;
};

// One seac awaiting its parts. The offsets are fixed-point values (GlyphBuilder.h).
struct AccentRecord {
    Fixed adx = 0, ady = 0;
    int32_t baseCode = 0, accentCode = 0, glyphCode = 0;
    // The accent's side bearing as seac states it, and the accented glyph's own from its hsbw or sbw.
    Fixed asb = 0, sideBearing = 0;
    // The accented glyph's place in the font's glyphs; -1: the first glyph with glyphCode.
    int32_t glyphIndex = -1;
};

struct NamedCharString {
    std::string name; // without the leading "/"
    // Decrypted, with its lenIV leading bytes.
    std::vector<uint8_t> bytes;
};

struct EncodingEntry {
    int32_t code = -1;
    std::string name; // empty: the code has no name
};

// The encodings built in: 258 entries for the standard one (two names at 39 and at 96), codes 32 to 126 for Latin-1.
const std::vector<EncodingEntry>& standardEncodingTable();
const std::vector<EncodingEntry>& isoLatin1EncodingTable();
// The name that Adobe's StandardEncoding gives a code (32 to 126 and 161 to 251), or null: how seac names its base
// and its accent.
const char* standardEncodingName(int32_t code);

// One step of the published Type 1 decryption with a running 16-bit key.
uint8_t decryptByte(uint8_t cipher, uint16_t& key);
// Decrypts a charstring in place, starting from key 4330.
void decryptType1(std::vector<uint8_t>& bytes);

class Type1Reader : public FontReader {
public:
    enum : int32_t { kFormatUnknown = 0, kFormatBasic = 1, kFormatMac = 2, kFormatPC = 3 };
    enum : int32_t { kSegmentASCII = 0, kSegmentBinary = 1, kSegmentEOF = 2 };

    explicit Type1Reader(FontFile& font);
    void read(const char* path) override;
    // The same on bytes already in memory (the fuzz target and the tests use it).
    void readBytes(const uint8_t* data, size_t size);

    // Runs bytes from start to the end, drawing through builder; with no builder the commands are only echoed.
    void interpretCharString(const std::vector<uint8_t>& bytes, int32_t start, GlyphBuilder* builder);
    void addSegment(Fixed dx, Fixed dy, int32_t kind, GlyphBuilder& builder, uint8_t onCurve);
    void drawFlex(GlyphBuilder& builder);
    const Type1Subr* findSubr(int32_t n) const;
    // Keeps a decrypted charstring under its name (a leading "/" is dropped); the first of a name stays.
    void keepCharString(const std::string& name, std::vector<uint8_t> bytes);
    const NamedCharString* findCharString(const std::string& name) const;
    void resolveAccents();
    int32_t lookupEncoding(const std::string& name) const;
    // The codes after the first that the font's own encoding gives the name.
    std::vector<int32_t> furtherCodes(const std::string& name) const;

    int32_t format = kFormatUnknown;
    int32_t segmentType = kSegmentASCII;
    int32_t segmentLength = 0x7FFFFFFF;
    int64_t segmentEnd = 0;
    uint16_t eexecKey = 0;
    int32_t lenIV = 4;
    std::vector<Type1Subr> subrs;
    int32_t callDepth = 0;
    uint8_t flexMode = 0;
    std::vector<AccentRecord> accents;

private:
    void parse();
    bool readSegmentHeader();
    bool readCustomEncoding(int32_t count);
    std::string readClearToken(bool& lineEnd);
    std::string readLine();
    bool morePrivate() const;
    uint8_t readHexByte();
    uint8_t readEexecByte(bool echo);
    std::string readEexecToken();
    std::vector<uint8_t> readEexecBytes(int32_t n);
    void readSubrs();
    void readCharStrings();
    void runCommand(int32_t command, int32_t second, GlyphBuilder& b);
    void callSubr(GlyphBuilder& b);
    void dropLoneMoves(GlyphOutline& glyph);
    // Draws a kept charstring into target with its origin at (originX, originY), leaving the target's metrics.
    void drawComponent(const NamedCharString& part, Fixed originX, Fixed originY, GlyphOutline& target);

    ByteCursor s_;
    const std::vector<EncodingEntry>* encodingTable_;
    std::vector<EncodingEntry> ownEncoding_;
    std::vector<NamedCharString> charStrings_;
    std::unordered_map<std::string, size_t> charStringIndex_;
    // The parts of accented characters do not widen the font's box, which stays the box of the glyphs drawn.
    bool widenBox_ = true;
    // Set when a count of the private part promised more entries than the data holds.
    bool truncated_ = false;
    bool tooLarge_ = false;
    int64_t steps_ = 0;
    int64_t points_ = 0;
};

// The integer at the start of a token: optional sign, then digits; 0 when there are none.
int32_t tokenInteger(const std::string& token);

} // namespace qx
