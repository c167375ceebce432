/*
 * Supplies font files for the tests: installed ones found by path, Type 1 fonts converted by
 * command-line tools into a temporary directory, and small TrueType and Type 1 fonts assembled in
 * memory. For TrueType, the free functions make glyph data and cmap subtables, and
 * CraftedTrueType::build wraps such pieces in tables behind a directory. For Type 1, charString
 * encodes program text, encrypt is applied to each program and again to the whole private part,
 * and pfb or pfa adds the container. The builders return bytes, which TempDir::write can turn into
 * a file. Counts and flags set by the caller are written as given, so a font whose parts disagree
 * can be built too.
 */
#include "tests/shapes/fonts/FontTestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace qx {

// An empty result means the font is absent, which lets the caller decide between skipping and
// failing.
std::string installedFont(const std::string& relative) {
    std::string path = "/usr/share/fonts/truetype/" + relative;
    return std::filesystem::exists(path) ? path : std::string();
}

// mkdtemp replaces the six X's in place, so it needs a writable, null-terminated copy of the
// pattern. If it fails, path_ stays empty, and makeType1File and the destructor both check for
// that.
TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qxfontsXXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data())) path_ = buffer.data();
}

TempDir::~TempDir() {
    // The overload taking an error code reports failure without throwing, since an exception
    // leaving a destructor would end the test program.
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

// The stream is closed when the function returns, so the bytes are flushed before the caller opens
// the returned path. Binary mode keeps newline bytes inside font data unchanged.
std::string TempDir::write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    std::string p = path_ + "/" + name;
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return p;
}

// Gives an empty string if the source font is missing, the temporary directory could not be made,
// or the tool is missing or fails. The result lives in dir, so dir must outlast every use of the
// path.
std::string makeType1File(const std::string& fontName, const TempDir& dir, const std::string& extension) {
    std::string source = "/usr/share/fonts/type1/urw-base35/" + fontName + ".t1";
    if (!std::filesystem::exists(source) || dir.path().empty()) return {};
    std::string tool = extension == ".pfa" ? "t1ascii" : "t1binary";
    std::string target = dir.path() + "/" + fontName + extension;
    // Fixed names only: nothing outside the test chooses what the command line holds.
    std::string command = tool + " '" + source + "' '" + target + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0 || !std::filesystem::exists(target)) return {};
    return target;
}

} // namespace qx

#include <map>
#include <sstream>

namespace qx {

// Writes a glyf entry in its plainest form. The bounding box stays zero whatever the points are,
// so a reader must not depend on it here.
std::vector<uint8_t> simpleGlyphData(const std::vector<CraftedContour>& contours) {
    Bytes d;
    int32_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    d.u16(static_cast<uint32_t>(contours.size())).u16(xMin).u16(yMin).u16(xMax).u16(yMax);
    // End indices are inclusive and run on across contours: starting from -1, contours of 3 and 4
    // points give 2 and 6.
    int32_t end = -1;
    for (const CraftedContour& c : contours) d.u16(static_cast<uint32_t>(end += static_cast<int32_t>(c.size())));
    d.u16(0); // no instructions
    // Only the on-curve bit is ever set. With the short-vector and same-value bits clear, each
    // coordinate is a full 16-bit delta, which is what the two loops below write.
    for (const CraftedContour& c : contours)
        for (const CraftedPoint& p : c) d.u8(p.on ? 1 : 0);
    // Deltas continue from the last point of one contour to the first of the next, so last is
    // reset only between the x and the y pass. For x values 100, 300, 250 the deltas are 100, 200,
    // -50; the cast keeps the low 16 bits of a negative one in two's complement.
    int32_t last = 0;
    for (const CraftedContour& c : contours)
        for (const CraftedPoint& p : c) d.u16(static_cast<uint32_t>(p.x - last)), last = p.x;
    last = 0;
    for (const CraftedContour& c : contours)
        for (const CraftedPoint& p : c) d.u16(static_cast<uint32_t>(p.y - last)), last = p.y;
    return d.b;
}

std::vector<uint8_t> compositeGlyphData(const std::vector<CraftedComponent>& components) {
    Bytes d;
    // A contour count of -1 marks the glyph as composite; the zeros are its bounding box.
    d.u16(0xFFFF).u16(0).u16(0).u16(0).u16(0);
    for (size_t i = 0; i < components.size(); ++i) {
        const CraftedComponent& k = components[i];
        // Bit 0x20 announces another component and is added to all but the last. Bit 1 selects
        // 16-bit arguments over 8-bit ones.
        uint32_t flags = k.flags | (i + 1 < components.size() ? 0x20 : 0);
        d.u16(flags).u16(k.glyphIndex);
        if (flags & 1)
            d.u16(static_cast<uint32_t>(k.arg1)).u16(static_cast<uint32_t>(k.arg2));
        else
            d.u8(static_cast<uint32_t>(k.arg1)).u8(static_cast<uint32_t>(k.arg2));
        // The transform values are written without a check against the flags, so the caller must
        // set the scale bits that match their number: one value, two, or four.
        for (int32_t t : k.transform) d.u16(static_cast<uint32_t>(t));
    }
    return d.b;
}

// Builds the tables by name first and lays them out last. The map keeps them sorted by tag, the
// order the table directory requires.
std::vector<uint8_t> CraftedTrueType::build() const {
    std::map<std::string, std::vector<uint8_t>> tables;
    int32_t n = static_cast<int32_t>(glyphs.size());

    Bytes name;
    std::string full = "Crafted Sans";
    // One record for the full name, platform 3, encoding 1. Its text begins at 18, after 6 header
    // bytes and one 12-byte record, and takes two bytes a character: 24 for the 12 characters.
    name.u16(0).u16(1).u16(6 + 12).u16(3).u16(1).u16(0x409).u16(4).u16(static_cast<uint32_t>(2 * full.size())).u16(0);
    for (char c : full) name.u16(static_cast<uint8_t>(c));
    tables["name"] = name.b;

    Bytes maxp;
    maxp.u32(0x00010000).u16(static_cast<uint32_t>(n));
    for (int i = 0; i < 13; ++i) maxp.u16(0);
    tables["maxp"] = maxp.b;

    Bytes cmap;
    if (cmapSubtable.empty()) {
        cmap.u16(0).u16(0);
    } else {
        // The subtable starts at 12: 4 bytes of header plus one 8-byte encoding record.
        cmap.u16(0).u16(1).u16(3).u16(1).u32(12).raw(cmapSubtable);
    }
    tables["cmap"] = cmap.b;

    Bytes glyf, loca;
    // The short format stores half the offset, so glyph starts must be even. The padding to four
    // bytes below guarantees that: a first glyph of 10 bytes is padded to 12, and the second entry
    // is 12 in long form, 6 in short form.
    auto locaEntry = [&](size_t offset) {
        if (longLoca)
            loca.u32(static_cast<uint32_t>(offset));
        else
            loca.u16(static_cast<uint32_t>(offset / 2));
    };
    for (const auto& g : glyphs) {
        locaEntry(glyf.b.size());
        glyf.raw(g);
        while (glyf.b.size() % 4) glyf.u8(0);
    }
    // The table holds one entry more than there are glyphs, because a glyph's length is the
    // distance to the next entry. An empty glyph gives two equal entries, meaning no outline.
    locaEntry(glyf.b.size());
    tables["glyf"] = glyf.b;
    tables["loca"] = loca.b;

    Bytes head;
    // The last value is the units per em, 1000; the one before it is the flags word.
    head.u32(0x00010000).u32(0).u32(0).u32(0x5F0F3CF5).u16(0).u16(1000);
    for (int i = 0; i < 4; ++i) head.u32(0);
    for (int16_t v : box) head.u16(static_cast<uint16_t>(v));
    head.u16(0).u16(8).u16(2).u16(longLoca ? 1 : 0).u16(0);
    tables["head"] = head.b;

    // A negative numberOfHMetrics means one metric for each glyph; other values go into hhea as
    // given, even when they differ from the glyph count.
    int32_t metrics = numberOfHMetrics < 0 ? n : numberOfHMetrics;
    Bytes hhea;
    hhea.u32(0x00010000);
    for (int i = 0; i < 7; ++i) hhea.u16(0);
    for (int i = 0; i < 8; ++i) hhea.u16(0);
    hhea.u16(static_cast<uint32_t>(metrics));
    tables["hhea"] = hhea.b;

    Bytes hmtx;
    // The first metrics entries are pairs of advance and left side bearing, the rest bearings
    // alone: 4 glyphs with 2 metrics take 2 * 4 + 2 * 2 = 12 bytes. Running to the larger count
    // supplies every pair hhea declares. Glyphs without a given advance get 100 + i, so a mixed-up
    // index shows in the value.
    for (int32_t i = 0; i < std::max(n, metrics); ++i) {
        int32_t advance = i < static_cast<int32_t>(advances.size()) ? advances[static_cast<size_t>(i)] : 100 + i;
        if (i < metrics) hmtx.u16(static_cast<uint32_t>(advance));
        hmtx.u16(static_cast<uint32_t>(10 + i)); // lsb
    }
    tables["hmtx"] = hmtx.b;

    // Tables are dropped before the directory is written, so its count and offsets fit those that
    // remain.
    for (const std::string& t : omit) tables.erase(t);

    Bytes file;
    file.u32(0x00010000).u16(static_cast<uint32_t>(tables.size())).u16(0).u16(0).u16(0);
    // Offsets count from the start of the file, past 12 header bytes and 16 for each directory
    // entry; with 8 tables the first one begins at 140.
    size_t offset = 12 + 16 * tables.size();
    std::vector<uint8_t> body;
    for (const auto& [tag, data] : tables) {
        for (char c : tag) file.u8(static_cast<uint8_t>(c));
        // The checksum is left zero. The length is the table's own size, without the padding that
        // aligns the next table to four bytes.
        file.u32(0).u32(static_cast<uint32_t>(offset + body.size())).u32(static_cast<uint32_t>(data.size()));
        body.insert(body.end(), data.begin(), data.end());
        while (body.size() % 4) body.push_back(0);
    }
    file.raw(body);
    return file.b;
}

// Codes must lie in 0 to 255, as they index the array directly, and glyph ids are cut to one byte.
// Codes not listed map to glyph 0, and the last pair wins for a repeated code. The length 262 is 6
// header bytes plus 256 ids.
std::vector<uint8_t> cmapFormat0(const std::vector<std::pair<int32_t, int32_t>>& codeToGlyph) {
    Bytes d;
    d.u16(0).u16(262).u16(0);
    std::vector<uint8_t> ids(256, 0);
    for (auto [c, g] : codeToGlyph) ids[static_cast<size_t>(c)] = static_cast<uint8_t>(g);
    d.raw(ids);
    return d.b;
}

std::vector<uint8_t> cmapFormat6(int32_t firstCode, const std::vector<int32_t>& glyphs) {
    Bytes d;
    d.u16(6).u16(static_cast<uint32_t>(10 + 2 * glyphs.size())).u16(0).u16(static_cast<uint32_t>(firstCode));
    d.u16(static_cast<uint32_t>(glyphs.size()));
    for (int32_t g : glyphs) d.u16(static_cast<uint32_t>(g));
    return d.b;
}

std::vector<uint8_t> cmapFormat2(const std::vector<int32_t>& glyphIdArray) {
    // Every high byte uses sub-header 0, so single bytes index the glyph array directly.
    Bytes d;
    d.u16(2).u16(static_cast<uint32_t>(518 + 8 + 2 * glyphIdArray.size())).u16(0);
    for (int i = 0; i < 256; ++i) d.u16(0);
    // The sub-header covers 256 codes from 0 with no delta. Its range offset counts from the
    // offset field itself, so 2 steps over that field to the first glyph id.
    d.u16(0).u16(256).u16(0).u16(2);
    for (int32_t g : glyphIdArray) d.u16(static_cast<uint32_t>(g));
    return d.b;
}

// Segments are written in the order given, which the format wants ascending by end code. A segment
// without glyph ids maps by its delta alone and has range offset 0.
std::vector<uint8_t> cmapFormat4(const std::vector<Format4Segment>& given) {
    std::vector<Format4Segment> segments = given;
    // The format demands a final segment at 0xFFFF; its delta of 1 wraps that code to glyph 0.
    segments.push_back({0xFFFF, 0xFFFF, 1, {}});
    size_t segCount = segments.size();
    std::vector<int32_t> glyphIdArray;
    std::vector<uint32_t> rangeOffsets;
    for (size_t i = 0; i < segCount; ++i) {
        if (segments[i].glyphIds.empty()) {
            rangeOffsets.push_back(0);
        } else {
            // Bytes from this range offset entry to the segment's first glyph id.
            rangeOffsets.push_back(static_cast<uint32_t>(2 * (segCount - i + glyphIdArray.size())));
            // Added after the offset is taken, so the offset counts only ids of earlier segments.
            // With one id-bearing segment and the final one, the first offset is 2 * (2 - 0 + 0) =
            // 4, past its own entry and the final segment's.
            glyphIdArray.insert(glyphIdArray.end(), segments[i].glyphIds.begin(), segments[i].glyphIds.end());
        }
    }
    Bytes d;
    // 16 is 14 header bytes plus the padding word between the end and start codes; each segment
    // adds four 16-bit values.
    d.u16(4).u16(static_cast<uint32_t>(16 + 8 * segCount + 2 * glyphIdArray.size())).u16(0);
    d.u16(static_cast<uint32_t>(2 * segCount)).u16(0).u16(0).u16(0);
    for (const auto& s : segments) d.u16(static_cast<uint32_t>(s.end));
    d.u16(0);
    for (const auto& s : segments) d.u16(static_cast<uint32_t>(s.start));
    for (const auto& s : segments) d.u16(static_cast<uint32_t>(s.delta));
    for (uint32_t r : rangeOffsets) d.u16(r);
    for (int32_t g : glyphIdArray) d.u16(static_cast<uint32_t>(g));
    return d.b;
}

// Turns blank-separated commands and integers into unencrypted Type 1 charstring bytes. In the
// table a second value of -1 marks a one-byte command; the others follow the escape byte 12. A
// word that is neither a command nor begins with a number makes std::stoi throw.
std::vector<uint8_t> charString(const std::string& program) {
    static const std::map<std::string, std::pair<int, int>> commands = {{"hstem", {1, -1}},
                                                                        {"vstem", {3, -1}},
                                                                        {"vmoveto", {4, -1}},
                                                                        {"rlineto", {5, -1}},
                                                                        {"hlineto", {6, -1}},
                                                                        {"vlineto", {7, -1}},
                                                                        {"rrcurveto", {8, -1}},
                                                                        {"closepath", {9, -1}},
                                                                        {"callsubr", {10, -1}},
                                                                        {"return", {11, -1}},
                                                                        {"dotsection", {12, 0}},
                                                                        {"vstem3", {12, 1}},
                                                                        {"hstem3", {12, 2}},
                                                                        {"seac", {12, 6}},
                                                                        {"sbw", {12, 7}},
                                                                        {"div", {12, 12}},
                                                                        {"callothersubr", {12, 16}},
                                                                        {"pop", {12, 17}},
                                                                        {"setcurrentpoint", {12, 33}},
                                                                        {"hsbw", {13, -1}},
                                                                        {"endchar", {14, -1}},
                                                                        {"rmoveto", {21, -1}},
                                                                        {"hmoveto", {22, -1}},
                                                                        {"vhcurveto", {30, -1}},
                                                                        {"hvcurveto", {31, -1}}};
    std::vector<uint8_t> out;
    std::istringstream in(program);
    std::string word;
    while (in >> word) {
        auto it = commands.find(word);
        if (it != commands.end()) {
            out.push_back(static_cast<uint8_t>(it->second.first));
            if (it->second.second >= 0) out.push_back(static_cast<uint8_t>(it->second.second));
            continue;
        }
        int32_t v = std::stoi(word);
        // The shortest form that fits is used. One byte covers -107 to 107 as 32 to 246, clear of
        // the command bytes below 32. Two bytes reach 1131 either way: 600 gives 492, thus 248 and
        // 236, while -160 gives 251 and 52. Beyond that come 255 and four bytes, high byte first:
        // 1200 is 255 0 0 4 176.
        if (v >= -107 && v <= 107) {
            out.push_back(static_cast<uint8_t>(v + 139));
        } else if (v >= 108 && v <= 1131) {
            out.push_back(static_cast<uint8_t>((v - 108) / 256 + 247));
            out.push_back(static_cast<uint8_t>((v - 108) % 256));
        } else if (v <= -108 && v >= -1131) {
            out.push_back(static_cast<uint8_t>((-v - 108) / 256 + 251));
            out.push_back(static_cast<uint8_t>((-v - 108) % 256));
        } else {
            out.push_back(255);
            for (int k = 3; k >= 0; --k) out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * k)));
        }
    }
    return out;
}

namespace {

// The Type 1 cipher. Each key is derived from the previous key and the byte just produced, so the
// leading bytes affect all that follow and must go through the same put; a reader decrypts them
// and throws them away.
std::vector<uint8_t> encrypt(const std::vector<uint8_t>& plain, uint16_t key, int32_t leading) {
    std::vector<uint8_t> out;
    auto put = [&](uint8_t p) {
        uint8_t c = static_cast<uint8_t>(p ^ (key >> 8));
        key = static_cast<uint16_t>((c + key) * 52845u + 22719u);
        out.push_back(c);
    };
    for (int32_t i = 0; i < leading; ++i) put(static_cast<uint8_t>(0x41 + i));
    for (uint8_t p : plain) put(p);
    return out;
}

void appendText(std::vector<uint8_t>& out, const std::string& s) {
    out.insert(out.end(), s.begin(), s.end());
}

} // namespace

// Must end right after eexec and its newline, because the encrypted part follows directly in both
// containers.
std::string CraftedType1::clearPart() const {
    return firstLine + "\n%%Title: crafted\n12 dict begin\n/FontName /" + name + " def\n/PaintType 0 def\n" + encoding +
           "\n/FontMatrix [0.001 0 0 0.001 0 0] readonly def\ncurrentdict end\ncurrentfile eexec\n";
}

std::vector<uint8_t> CraftedType1::encryptedPrivatePart() const {
    std::vector<uint8_t> p;
    // A negative lenIV adds no leading bytes. Readers assume 4 when the entry is absent, so
    // leaving it out with writeLenIV suits only that value.
    int32_t leading = lenIV < 0 ? 0 : lenIV;
    appendText(p, "dup /Private 8 dict dup begin\n/RD{string currentfile exch readstring pop}executeonly def\n");
    if (writeLenIV) appendText(p, "/lenIV " + std::to_string(lenIV) + " def\n");
    // subrsCount replaces the declared size only; the entries written still follow subrs.
    // charStringsCount works the same way below.
    appendText(p, "/Subrs " + (subrsCount.empty() ? std::to_string(subrs.size()) : subrsCount) + " array\n");
    for (size_t i = 0; i < subrs.size(); ++i) {
        std::vector<uint8_t> cs = encrypt(charString(subrs[i]), 4330, leading);
        // The length includes the leading bytes, and exactly one space separates RD from the
        // binary data; a second one would be read as its first byte.
        appendText(p, "dup " + std::to_string(i) + " " + std::to_string(cs.size()) + " RD ");
        p.insert(p.end(), cs.begin(), cs.end());
        appendText(p, " NP\n");
    }
    appendText(p, "ND\n2 index /CharStrings " +
                      (charStringsCount.empty() ? std::to_string(charStrings.size()) : charStringsCount) +
                      " dict dup begin\n");
    for (const auto& [glyph, program] : charStrings) {
        std::vector<uint8_t> cs = encrypt(charString(program), 4330, leading);
        appendText(p, "/" + glyph + " " + std::to_string(cs.size()) + " RD ");
        p.insert(p.end(), cs.begin(), cs.end());
        appendText(p, " ND\n");
    }
    appendText(p, "end\nend\nreadonly put\nnoaccess put\ndup/FontName get exch definefont pop\nmark currentfile "
                  "closefile\n");
    // The whole part is encrypted again, over the charstrings already encrypted with their own
    // key. Its first byte is 0x41 ^ 0xD9 = 0x98, neither a blank nor a hex digit, which is how a
    // reader tells binary data from hexadecimal.
    return encrypt(p, 55665, 4);
}

namespace {
// The leading newline ends a hex line that pfa left unfinished. cleartomark removes the mark that
// the private part sets just before closefile.
const char* const kTrailer = "\n0000000000000000000000000000000000000000000000000000000000000000\ncleartomark\n";
}

std::vector<uint8_t> CraftedType1::pfb() const {
    std::vector<uint8_t> out;
    // A segment is 0x80, its type (1 for text, 2 for binary) and a length with the low byte first,
    // unlike the numbers in the TrueType tables: 300 is 2C 01 00 00.
    auto segment = [&](uint8_t type, const std::vector<uint8_t>& data) {
        out.push_back(0x80);
        out.push_back(type);
        for (int k = 0; k < 4; ++k) out.push_back(static_cast<uint8_t>(data.size() >> (8 * k)));
        out.insert(out.end(), data.begin(), data.end());
    };
    std::string clear = clearPart();
    segment(1, std::vector<uint8_t>(clear.begin(), clear.end()));
    segment(2, encryptedPrivatePart());
    std::string trailer = kTrailer;
    segment(1, std::vector<uint8_t>(trailer.begin(), trailer.end()));
    // The end marker is type 3 and carries no length.
    out.push_back(0x80);
    out.push_back(3);
    return out;
}

// The same font as pfb without segment headers, the encrypted part as hex digits, 32 bytes or 64
// digits a line. capitalHex changes only the digits' case, so both forms must read alike.
std::vector<uint8_t> CraftedType1::pfa(bool capitalHex) const {
    std::vector<uint8_t> out;
    appendText(out, clearPart());
    const char* digits = capitalHex ? "0123456789ABCDEF" : "0123456789abcdef";
    std::vector<uint8_t> priv = encryptedPrivatePart();
    for (size_t i = 0; i < priv.size(); ++i) {
        out.push_back(static_cast<uint8_t>(digits[priv[i] >> 4]));
        out.push_back(static_cast<uint8_t>(digits[priv[i] & 15]));
        if (i % 32 == 31) out.push_back('\n');
    }
    appendText(out, kTrailer);
    return out;
}

} // namespace qx
