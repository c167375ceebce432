// Type1Reader: fills a FontFile from a Type 1 font in either published form, ".pfa" (text, the private part in
// hexadecimal) or ".pfb" (segments with 6-byte headers). The clear part gives the name and the encoding; the private
// part is decrypted and its "/Subrs" and "/CharStrings" are run by the charstring interpreter, which draws each glyph
// as a start point followed by cubic pieces (lines included, as P, Q, Q). Hints and the font matrix are not read.
#pragma once

#include "shapes/fonts/ByteCursor.h"
#include "shapes/fonts/FontFile.h"
#include "shapes/fonts/GlyphBuilder.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qx {

struct Type1Subr {
    int32_t index = 0;
    // Decrypted, with its lenIV leading bytes.
    std::vector<uint8_t> bytes;
};

struct AccentRecord {
    int32_t adx = 0, ady = 0, baseCode = 0, accentCode = 0, glyphCode = 0;
};

struct EncodingEntry {
    int32_t code = -1;
    std::string name; // empty: the code has no name
};

// The encodings built in: 258 entries for the standard one (two names at 39 and at 96), codes 32 to 126 for Latin-1.
const std::vector<EncodingEntry>& standardEncodingTable();
const std::vector<EncodingEntry>& isoLatin1EncodingTable();
// The name that the standard encoding gives an accent code of seac (169 to 251), or null.
const char* accentNameForCode(int32_t code);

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
    void addSegment(int32_t dx, int32_t dy, int32_t kind, GlyphBuilder& builder, uint8_t onCurve);
    void drawFlex(GlyphBuilder& builder);
    const Type1Subr* findSubr(int32_t n) const;
    void resolveAccents();
    int32_t lookupEncoding(const std::string& name) const;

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

    ByteCursor s_;
    const std::vector<EncodingEntry>* encodingTable_;
    std::vector<EncodingEntry> ownEncoding_;
    // Set when a count of the private part promised more entries than the data holds.
    bool truncated_ = false;
    bool tooLarge_ = false;
    int64_t steps_ = 0;
    int64_t points_ = 0;
};

// The integer at the start of a token: optional sign, then digits; 0 when there are none.
int32_t tokenInteger(const std::string& token);

} // namespace qx
