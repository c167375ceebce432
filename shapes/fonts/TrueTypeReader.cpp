#include "shapes/fonts/TrueTypeReader.h"

#include "shapes/fonts/FontFileBytes.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

namespace qx {

namespace {

// Coordinates beyond this are no real design: they are clamped so that sums and box sizes stay in 32 bits.
constexpr int64_t kMaxCoordinate = 1 << 24;

int32_t clampCoordinate(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, -kMaxCoordinate, kMaxCoordinate));
}

int32_t tagValue(const char* tag) {
    return static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint8_t>(tag[0])) << 24) |
                                (static_cast<uint32_t>(static_cast<uint8_t>(tag[1])) << 16) |
                                (static_cast<uint32_t>(static_cast<uint8_t>(tag[2])) << 8) |
                                static_cast<uint32_t>(static_cast<uint8_t>(tag[3])));
}

std::string tagText(int32_t tag) {
    std::string s(4, ' ');
    for (int i = 0; i < 4; ++i) {
        char c = static_cast<char>((static_cast<uint32_t>(tag) >> (24 - 8 * i)) & 0xFF);
        s[static_cast<size_t>(i)] = (c >= 32 && c < 127) ? c : '?';
    }
    return s;
}

// Composite flags of the glyph data.
enum : int32_t {
    kArgsAreWords = 0x0001,
    kArgsAreXYValues = 0x0002,
    kHaveScale = 0x0008,
    kMoreComponents = 0x0020,
    kHaveXYScale = 0x0040,
    kHaveTwoByTwo = 0x0080,
};

// The bytes a point's x and y take together for each flag: per coordinate 1 for a short delta, 0 for the same value
// as before, 2 for a full delta.
constexpr std::array<uint8_t, 256> kCoordinateBytes = [] {
    std::array<uint8_t, 256> bytes{};
    for (int f = 0; f < 256; ++f)
        bytes[static_cast<size_t>(f)] = static_cast<uint8_t>(((f & 0x02) ? 1 : (f & 0x10) ? 0 : 2) +
                                                             ((f & 0x04) ? 1 : (f & 0x20) ? 0 : 2));
    return bytes;
}();

// Composites nest only a few levels in real fonts; a deeper chain is treated as a loop.
constexpr int32_t kMaxCompositeDepth = 64;

// Character codes beyond a byte have no place in the text profile; a trimmed map may not make more.
constexpr int32_t kMaxTrimmedCodes = 256;

// A glyph of at most this many points cannot move a coordinate past kMaxCoordinate: each delta is at most 32768.
constexpr int32_t kUnclampedPoints = static_cast<int32_t>(kMaxCoordinate / 32768);

// One coordinate of every point of a simple glyph, from data[k] on; returns where the run ends. The points are laid
// out contour after contour, each followed by a slot for its closing repeat, which is skipped here. The caller has
// checked that the run lies inside the data.
template <bool kClamp>
size_t readCoordinates(const uint8_t* data, size_t k, const uint8_t* flags, const std::vector<int32_t>& ends,
                       GlyphPoint* out, int32_t GlyphPoint::*coordinate, uint8_t shortBit, uint8_t sameBit) {
    int64_t v = 0;
    size_t i = 0;
    int32_t first = 0;
    for (int32_t end : ends) {
        for (GlyphPoint* stop = out + (end - first + 1); out != stop; ++out, ++i) {
            const uint8_t f = flags[i];
            if (f & shortBit) {
                int32_t d = data[k++];
                v += (f & sameBit) ? d : -d;
            } else if (!(f & sameBit)) {
                v += static_cast<int16_t>(static_cast<uint16_t>((data[k] << 8) | data[k + 1]));
                k += 2;
            }
            (*out).*coordinate = kClamp ? clampCoordinate(v) : static_cast<int32_t>(v);
        }
        ++out;
        first = end + 1;
    }
    return k;
}

} // namespace

int32_t fixedMul(int32_t v, int32_t f) {
    int64_t p = static_cast<int64_t>(v) * f;
    int64_t q = p >= 0 ? (p + 32768) >> 16 : -((-p + 32768) >> 16);
    return clampCoordinate(q);
}

GlyphPoint transformPoint(const GlyphPoint& p, const GlyphComponent& k) {
    int64_t x = static_cast<int64_t>(fixedMul(p.x, k.a)) + fixedMul(p.y, k.c);
    int64_t y = static_cast<int64_t>(fixedMul(p.x, k.b)) + fixedMul(p.y, k.d);
    return GlyphPoint(clampCoordinate(x), clampCoordinate(y), p.onCurve);
}

void TrueTypeReader::read(const char* path) {
    if (font_.glyphCount() > 0) return;
    FontFileBytes bytes;
    if (ReadCode opened = bytes.open(path); opened != ReadCode::kOk) {
        setError(opened, kFontOpenFailed);
        return;
    }
    // The header and the table directory; each table is read when it is found, the glyphs when they are reached.
    // A directory that runs past the file is left to the table reading to find.
    size_t head = std::min<size_t>(bytes.size(), 12);
    size_t tables = 0;
    if (bytes.load(0, head) && head == 12) tables = (static_cast<size_t>(bytes.data()[4]) << 8) | bytes.data()[5];
    if (!bytes.load(head, std::min(bytes.size() - head, 16 * tables))) {
        setError(ReadCode::kTruncated, kFontDamaged);
        return;
    }
    source_ = &bytes;
    readBytes(bytes.data(), bytes.size());
    source_ = nullptr;
}

bool TrueTypeReader::need(size_t offset, size_t length) {
    if (!source_ || source_->load(offset, length)) return true;
    if (!failed()) setError(ReadCode::kTruncated, kFontDamaged);
    return false;
}

void TrueTypeReader::readBytes(const uint8_t* data, size_t size) {
    if (font_.glyphCount() > 0) return;
    ByteCursor file(data, size);
    bool complete = parseTables(file);
    if (reachedOnly_) {
        if (complete) rekeyByCharacter();
    } else if (complete && !charMap_.empty()) {
        rekeyByCharacter();
    } else {
        storeGlyphs();
    }
}

bool TrueTypeReader::damaged(ByteCursor& c) {
    if (!c.failed()) return false;
    if (!failed()) setError(ReadCode::kTruncated, kFontDamaged);
    return true;
}

bool TrueTypeReader::addPoints(int64_t n) {
    points_ += n;
    if (points_ <= kMaxFontPoints) return true;
    if (!failed()) setError(ReadCode::kTooLarge, kFontTooLarge);
    return false;
}

bool TrueTypeReader::parseTables(ByteCursor& file) {
    uint32_t version = file.u32();
    fontDebugPrint("sfnt version: %08x\n", version);
    uint16_t count = file.u16();
    file.skip(6);
    fontDebugPrint("Building font table directory:\n");
    for (int32_t i = 0; i < count && !file.failed(); ++i) {
        IntTriple t;
        t.tag = static_cast<int32_t>(file.u32());
        file.skip(4);
        t.offset = file.i32();
        t.length = file.i32();
        directory_.push_back(t);
        fontDebugPrint("  %s @ %d, len: %d\n", tagText(t.tag).c_str(), t.offset, t.length);
    }
    if (damaged(file)) return false;

    if (!(parseName(file) && parseMaxp(file) && parseCmap(file) && parseHead(file) && parseHhea(file))) return false;
    // The text keeps only the codes of the character map: the glyphs it reaches (and their components) are all that
    // is decoded. A font without a map, or without one of the outline tables, is read whole in glyph-index order as
    // before, so that what a damaged font still yields does not change.
    if (!charMap_.empty() && hasTable("loca") && hasTable("glyf") && hasTable("hmtx")) return readReachedGlyphs(file);
    return parseLoca(file) && parseGlyf(file) && parseHmtx(file);
}

bool TrueTypeReader::hasTable(const char* tag) const {
    int32_t want = tagValue(tag);
    for (const IntTriple& t : directory_)
        if (t.tag == want) return true;
    return false;
}

bool TrueTypeReader::readReachedGlyphs(ByteCursor& file) {
    reachedOnly_ = true;
    ByteCursor loca = file;
    if (!findTable("loca", loca)) return false;
    size_t entrySize = locaLong_ ? 4 : 2;
    fontDebugPrint("  num location table entries: %d (should equal: %d + 1)\n",
                   static_cast<int32_t>(loca.size() / entrySize), numGlyphs_);
    // Every glyph's entry and the one that closes the last must be there, as when the whole table is read.
    if (loca.size() / entrySize < static_cast<size_t>(numGlyphs_) + 1) {
        setError(ReadCode::kTruncated, kFontDamaged);
        return false;
    }
    ByteCursor glyf = file;
    if (!findTable("glyf", glyf, false)) return false;
    glyfAt_ = static_cast<size_t>(glyf.data() - file.data());
    ByteCursor hmtx = file;
    if (!findTable("hmtx", hmtx)) return false;
    int32_t longMetrics = std::min(numberOfHMetrics_, numGlyphs_);
    size_t metricsSize = 4 * static_cast<size_t>(longMetrics) + 2 * static_cast<size_t>(numGlyphs_ - longMetrics);
    if (numGlyphs_ == 0 || hmtx.size() < metricsSize) {
        setError(numGlyphs_ == 0 ? ReadCode::kDamaged : ReadCode::kTruncated, kFontDamaged);
        return false;
    }

    // The glyphs the kept codes name, then the components of the composites among them, each decoded once; slot_
    // gives a glyph's place in byIndex_.
    slot_.reset(numGlyphs_);
    std::vector<int32_t> pending;
    // Each pending glyph's place in the glyph table, read from the location table once.
    std::vector<IntPair> where;
    // Room for a glyph per code and a part for each, so that the decoded glyphs seldom move as more are reached.
    const size_t expected = std::min(static_cast<size_t>(numGlyphs_), 2 * charMap_.size());
    pending.reserve(expected);
    where.reserve(expected);
    byIndex_.reserve(expected);
    composites_.reserve(charMap_.size());
    components_.reserve(2 * charMap_.size());
    auto reach = [&](int32_t g) {
        if (slot_.get(g) >= 0) return;
        slot_.set(g, static_cast<int32_t>(byIndex_.size()));
        byIndex_.emplace_back(g, nullptr);
        pending.push_back(g);
        where.push_back(locationOf(loca, g));
    };
    for (int32_t& g : charMap_) {
        if (g < 0 || g >= numGlyphs_) g = 0;
        reach(g);
    }
    std::vector<IntPair> batch;
    for (size_t next = 0; next < pending.size(); ++next) {
        if (source_ && !loadGlyphs(glyf, where, next, batch)) return false;
        int32_t g = pending[next];
        size_t composites = composites_.size();
        const IntPair at = where[next];
        // A reached glyph ends where its location says: the bytes beyond belong to another glyph.
        ByteCursor own = glyf;
        if (at.length >= 1 && at.offset >= 0 && static_cast<size_t>(at.offset) < glyf.size())
            own = ByteCursor(glyf.data(), std::min(glyf.size(), static_cast<size_t>(at.offset) + at.length));
        if (!decodeGlyph(own, at, g, byIndex_[slotOf(g)])) return false;
        for (size_t i = composites; i < composites_.size(); ++i)
            for (size_t j = composites_[i].first; j < composites_[i].first + composites_[i].count; ++j)
                if (components_[j].glyphIndex >= 0 && components_[j].glyphIndex < numGlyphs_)
                    reach(components_[j].glyphIndex);
    }
    // Composites are put together in glyph-index order, as when every glyph is read.
    std::sort(composites_.begin(), composites_.end(),
              [](const CompositeGlyph& a, const CompositeGlyph& b) { return a.glyphIndex < b.glyphIndex; });
    if (!assembleComposites()) return false;
    startContoursOnCurve();

    for (int32_t g : pending) {
        GlyphOutline& glyph = byIndex_[slotOf(g)];
        if (g < longMetrics) {
            ByteCursor m = hmtx.slice(4 * static_cast<size_t>(g), 4);
            glyph.advance = m.u16();
            glyph.lsb = m.i16();
        } else {
            ByteCursor last = hmtx.slice(longMetrics > 0 ? 4 * static_cast<size_t>(longMetrics - 1) : 0, 2);
            glyph.advance = longMetrics > 0 ? last.u16() : 0;
            ByteCursor m =
                hmtx.slice(4 * static_cast<size_t>(longMetrics) + 2 * static_cast<size_t>(g - longMetrics), 2);
            glyph.lsb = m.i16();
        }
        if (fontDebug()) fontDebugPrint("  %3d: width: %5d, lsb: %5d\n", g, glyph.advance, glyph.lsb);
    }
    return true;
}

bool TrueTypeReader::loadGlyphs(ByteCursor& glyf, const std::vector<IntPair>& where, size_t next,
                                std::vector<IntPair>& batch) {
    // Once per round: the glyphs reached and not yet read are read together, neighbours in one piece.
    if (next < loadedUpTo_) return true;
    batch.clear();
    for (size_t i = next; i < where.size(); ++i) {
        IntPair at = where[i];
        if (at.length < 1 || at.offset < 0 || static_cast<size_t>(at.offset) >= glyf.size()) continue;
        at.length = static_cast<int32_t>(std::min<size_t>(static_cast<size_t>(at.length), glyf.size() - at.offset));
        batch.push_back(at);
    }
    loadedUpTo_ = where.size();
    std::sort(batch.begin(), batch.end(), [](const IntPair& a, const IntPair& b) { return a.offset < b.offset; });
    // Glyphs closer than this are read with the bytes between them: one read costs more than a few pages.
    constexpr int64_t kJoinGap = 8192;
    size_t i = 0;
    while (i < batch.size()) {
        int64_t begin = batch[i].offset, end = begin + batch[i].length;
        for (++i; i < batch.size() && batch[i].offset <= end + kJoinGap; ++i)
            end = std::max<int64_t>(end, static_cast<int64_t>(batch[i].offset) + batch[i].length);
        if (!need(glyfAt_ + static_cast<size_t>(begin), static_cast<size_t>(end - begin))) return false;
    }
    return true;
}

IntPair TrueTypeReader::locationOf(ByteCursor loca, int32_t g) const {
    // The table's size was checked against the glyph count: both entries are there.
    IntPair p;
    int64_t offset = 0, following = 0;
    if (locaLong_) {
        loca.seek(4 * static_cast<size_t>(g));
        offset = loca.i32();
        following = loca.i32();
    } else {
        loca.seek(2 * static_cast<size_t>(g));
        offset = loca.u16() * 2;
        following = loca.u16() * 2;
    }
    p.offset = static_cast<int32_t>(offset);
    p.length = static_cast<int32_t>(std::clamp<int64_t>(following - offset, INT32_MIN, INT32_MAX));
    return p;
}

bool TrueTypeReader::findTable(const char* tag, ByteCursor& table, bool load) {
    fontDebugPrint("Parsing '%s' table:\n", tag);
    int32_t want = tagValue(tag);
    for (const IntTriple& t : directory_) {
        if (t.tag != want) continue;
        if (t.offset < 0 || t.length < 0) {
            setError(ReadCode::kDamaged, kFontDamaged);
            return false;
        }
        ByteCursor whole(table.data(), table.size());
        table = whole.slice(static_cast<size_t>(t.offset), static_cast<size_t>(t.length));
        if (whole.failed()) {
            setError(ReadCode::kTruncated, kFontDamaged);
            return false;
        }
        return !load || need(static_cast<size_t>(t.offset), static_cast<size_t>(t.length));
    }
    // Without every table the outlines or their metrics are incomplete; the text profile must not scale by them. A
    // font of this extension without them is mostly one whose outlines are of another kind than the glyph table.
    setError(ReadCode::kUnsupported, kFontTableMissing);
    return false;
}

bool TrueTypeReader::parseName(ByteCursor& file) {
    ByteCursor t = file;
    // Only the records and the texts that are used are read from the file.
    if (!findTable("name", t, false)) return false;
    size_t tableAt = static_cast<size_t>(t.data() - file.data());
    if (!need(tableAt, std::min<size_t>(t.size(), 6))) return false;
    t.skip(2);
    uint16_t count = t.u16();
    uint16_t stringOffset = t.u16();
    if (!need(tableAt + 6, std::min<size_t>(t.size() - std::min<size_t>(t.size(), 6), 12 * size_t{count})))
        return false;
    for (int32_t i = 0; i < count && !t.failed(); ++i) {
        uint16_t platform = t.u16(), encodingId = t.u16(), language = t.u16(), nameId = t.u16();
        uint16_t length = t.u16(), offset = t.u16();
        (void)encodingId;
        if (t.failed()) break;
        if (platform > 3 || length > 2048) continue;
        bool fullName = nameId == 4 && ((platform == 1 && language == 0) || language == 0x409);
        if (!fullName && !fontDebug()) continue;
        // A record whose text lies outside the table names nothing; the outlines do not depend on it.
        size_t at = static_cast<size_t>(stringOffset) + offset;
        if (at > t.size() || length > t.size() - at) continue;
        if (!need(tableAt + at, length)) return false;
        const uint8_t* text = t.data() + at;
        std::string s;
        if (platform == 3) {
            for (uint16_t k = 1; k < length; k += 2) s.push_back(static_cast<char>(text[k]));
        } else {
            s.assign(reinterpret_cast<const char*>(text), length);
        }
        fontDebugPrint("  %s\n", s.c_str());
        if (fullName) font_.name = String(s.data(), static_cast<int32_t>(s.size()));
    }
    return !damaged(t);
}

bool TrueTypeReader::parseMaxp(ByteCursor& file) {
    ByteCursor t = file;
    if (!findTable("maxp", t)) return false;
    t.skip(4);
    numGlyphs_ = t.u16();
    if (damaged(t)) return false;
    fontDebugPrint("  num glyphs: %d\n", numGlyphs_);
    if (fontDebug() && t.remaining() >= 8) {
        fontDebugPrint("  max points: %hu\n", t.u16());
        fontDebugPrint("  max contours: %hu\n", t.u16());
        fontDebugPrint("  max composite points: %hu\n", t.u16());
        fontDebugPrint("  max composite contours: %hu\n", t.u16());
    }
    return true;
}

bool TrueTypeReader::parseCmap(ByteCursor& file) {
    ByteCursor t = file;
    if (!findTable("cmap", t)) return false;
    t.skip(2);
    uint16_t records = t.u16();
    if (damaged(t)) return false;
    if (records == 0) return true;
    t.u16(); // platform
    t.u16(); // encoding
    int32_t offset = t.i32();
    if (offset < 0) t.fail();
    if (!t.failed()) t.seek(static_cast<size_t>(offset));
    if (damaged(t)) return false;
    uint16_t format = t.u16();
    int32_t length = t.u16();
    t.u16(); // language
    static const char* const names[] = {"Apple Standard",     "INVALID (1)", "High-byte", "INVALID (3)",
                                        "Microsoft Standard", "INVALID (5)", "Trimmed"};
    if (format <= 6)
        fontDebugPrint("  format %d: %s Character Map\n", format, names[format]);
    else
        fontDebugPrint("  format %d: Unknown Character Map!\n", format);
    switch (format) {
    case 0:
        parseCmapFormat0(t);
        break;
    case 2:
        parseCmapFormat2(t, length);
        break;
    case 4:
        parseCmapFormat4(t, length);
        break;
    case 6:
        parseCmapFormat6(t);
        break;
    default:
        break;
    }
    return !damaged(t);
}

void TrueTypeReader::parseCmapFormat0(ByteCursor& t) {
    for (int32_t c = 0; c < 256 && !t.failed(); ++c) charMap_.push_back(t.u8());
}

void TrueTypeReader::parseCmapFormat2(ByteCursor& t, int32_t length) {
    int32_t keys[256];
    int32_t maxIndex = 0;
    for (int32_t c = 0; c < 256; ++c) {
        keys[c] = t.u16() / 8;
        maxIndex = std::max(maxIndex, keys[c]);
    }
    t.skip(static_cast<size_t>(maxIndex + 1) * 8);
    int32_t arrayCount = (length - 518 - 8 * (maxIndex + 1)) / 2;
    if (arrayCount < 0) arrayCount = 0;
    // Only the first 256 entries can be reached by a single-byte code.
    std::vector<int32_t> glyphIds;
    for (int32_t i = 0; i < std::min(arrayCount, 256) && !t.failed(); ++i) glyphIds.push_back(t.u16());
    if (t.failed()) return;
    for (int32_t c = 0; c < 256; ++c)
        charMap_.push_back(keys[c] == 0 && c < static_cast<int32_t>(glyphIds.size()) ? glyphIds[c] : 0);
}

void TrueTypeReader::parseCmapFormat4(ByteCursor& t, int32_t length) {
    int32_t segCount = t.u16() / 2;
    t.skip(6);
    // The four segment arrays (and the pad after the first) must all be there; of each, only the segments up to the
    // first that reaches code 255 are read, since no kept code lies beyond it. A font maps thousands of codes in
    // hundreds of segments.
    const size_t segs = static_cast<size_t>(segCount);
    const size_t endsAt = t.position();
    if (t.remaining() < 8 * segs + 2) {
        t.fail();
        return;
    }
    const uint8_t* base = t.data();
    auto entry = [&](size_t array, size_t s) {
        const uint8_t* at = base + endsAt + array * (2 * segs) + (array > 0 ? 2 : 0) + 2 * s;
        return static_cast<uint16_t>((at[0] << 8) | at[1]);
    };
    size_t used = 0;
    while (used < segs && entry(0, used) < 255) ++used;
    used = std::min(used + 1, segs);
    std::vector<int32_t> endCode(used), startCode(used), idDelta(used), idRangeOffset(used);
    for (size_t s = 0; s < used; ++s) {
        endCode[s] = entry(0, s);
        startCode[s] = entry(1, s);
        idDelta[s] = static_cast<int16_t>(entry(2, s));
        idRangeOffset[s] = entry(3, s);
    }
    t.seek(endsAt + 8 * segs + 2);
    const int32_t usedCount = static_cast<int32_t>(used);
    int32_t arrayCount = (length - (8 * segCount + 16)) / 2;
    if (arrayCount < 0) arrayCount = 0;
    // A stated length beyond the table is damage only where an entry is actually needed.
    size_t arrayStart = t.position();
    if (t.failed()) return;
    for (int32_t c = 0; c < 256; ++c) {
        int32_t seg = 0;
        while (seg < usedCount && endCode[static_cast<size_t>(seg)] < c) ++seg;
        if (seg == usedCount || endCode[static_cast<size_t>(seg)] == 0xFFFF) break;
        size_t s = static_cast<size_t>(seg);
        int32_t glyph = 0;
        if (c >= startCode[s]) {
            if (idRangeOffset[s] == 0) {
                glyph = static_cast<int16_t>(static_cast<uint16_t>(idDelta[s] + c));
            } else {
                int32_t index = idRangeOffset[s] / 2 - startCode[s] - segCount + c + seg;
                if (index >= 0 && index < arrayCount) {
                    ByteCursor entry = t;
                    entry.seek(arrayStart + 2 * static_cast<size_t>(index));
                    int32_t id = entry.u16();
                    if (entry.failed()) {
                        t.fail();
                        return;
                    }
                    if (id != 0) glyph = static_cast<int16_t>(static_cast<uint16_t>(id + idDelta[s]));
                }
            }
        }
        charMap_.push_back(glyph);
    }
}

void TrueTypeReader::parseCmapFormat6(ByteCursor& t) {
    int32_t first = t.u16();
    int32_t count = t.u16();
    if (t.failed()) return;
    // Each code becomes a full glyph copy: codes beyond a byte are not kept.
    for (int32_t c = 0; c < first && c < kMaxTrimmedCodes; ++c) charMap_.push_back(0);
    for (int32_t i = 0; i < count && first + i < kMaxTrimmedCodes && !t.failed(); ++i) charMap_.push_back(t.u16());
}

bool TrueTypeReader::parseHead(ByteCursor& file) {
    ByteCursor t = file;
    if (!findTable("head", t)) return false;
    t.skip(18);
    int16_t unitsPerEm = t.i16();
    t.skip(16);
    int16_t xMin = t.i16(), yMin = t.i16(), xMax = t.i16(), yMax = t.i16();
    t.skip(6);
    int16_t locFormat = t.i16();
    if (damaged(t)) return false;
    font_.xMin = xMin;
    font_.yMin = yMin;
    font_.xMax = xMax;
    font_.yMax = yMax;
    locaLong_ = locFormat != 0;
    fontDebugPrint("  units per em: %hd\n", unitsPerEm);
    fontDebugPrint("  x min: %hd\n  y min: %hd\n  x max: %hd\n  y max: %hd\n", xMin, yMin, xMax, yMax);
    fontDebugPrint("  location table format: %d\n", locaLong_);
    return true;
}

bool TrueTypeReader::parseHhea(ByteCursor& file) {
    ByteCursor t = file;
    if (!findTable("hhea", t)) return false;
    t.skip(4);
    int16_t v[7];
    for (int16_t& x : v) x = t.i16();
    t.skip(16);
    numberOfHMetrics_ = t.u16();
    if (damaged(t)) return false;
    fontDebugPrint("  ascender:  %hd\n  descender: %hd\n  line gap:  %hd\n", v[0], v[1], v[2]);
    fontDebugPrint("  advance width max: %hd\n  min left sidebearing:  %hd\n", v[3], v[4]);
    fontDebugPrint("  min right sidebearing: %hd\n  max x extent: %hd\n", v[5], v[6]);
    fontDebugPrint("  num horizontal metrics: %d\n", numberOfHMetrics_);
    return true;
}

bool TrueTypeReader::parseLoca(ByteCursor& file) {
    ByteCursor t = file;
    if (!findTable("loca", t)) return false;
    fontDebugPrint("  num location table entries: %d (should equal: %d + 1)\n",
                   static_cast<int32_t>(t.size() / (locaLong_ ? 4 : 2)), numGlyphs_);
    auto next = [&]() -> int32_t { return locaLong_ ? t.i32() : t.u16() * 2; };
    int32_t offset = next();
    loca_.reserve(static_cast<size_t>(numGlyphs_));
    for (int32_t g = 0; g < numGlyphs_ && !t.failed(); ++g) {
        int32_t following = next();
        IntPair p;
        p.offset = offset;
        p.length = static_cast<int32_t>(static_cast<int64_t>(following) - offset > INT32_MAX ? INT32_MAX
                                        : static_cast<int64_t>(following) - offset < INT32_MIN
                                            ? INT32_MIN
                                            : static_cast<int64_t>(following) - offset);
        loca_.push_back(p);
        offset = following;
    }
    return !damaged(t);
}

bool TrueTypeReader::parseGlyf(ByteCursor& file) {
    ByteCursor glyf = file;
    if (!findTable("glyf", glyf)) return false;
    byIndex_.reserve(static_cast<size_t>(numGlyphs_));
    for (int32_t g = 0; g < numGlyphs_; ++g) {
        byIndex_.emplace_back(g, nullptr);
        if (!decodeGlyph(glyf, loca_[static_cast<size_t>(g)], g, byIndex_.back())) return false;
    }
    if (!assembleComposites()) return false;
    startContoursOnCurve();
    return true;
}

bool TrueTypeReader::decodeGlyph(ByteCursor& glyf, const IntPair& at, int32_t g, GlyphOutline& glyph) {
    // The per-glyph diagnostics are tested for first: their calls cost as much as decoding a small glyph.
    const bool debug = fontDebug();
    if (debug) fontDebugPrint("\n");
    if (at.length < 1) {
        if (debug) fontDebugPrint("  %3d empty glyph (A)\n", g);
        return true;
    }
    if (at.offset < 0 || static_cast<size_t>(at.offset) >= glyf.size()) {
        setError(at.offset < 0 ? ReadCode::kDamaged : ReadCode::kTruncated, kFontDamaged);
        return false;
    }
    ByteCursor t = glyf.slice(static_cast<size_t>(at.offset), glyf.size() - static_cast<size_t>(at.offset));
    int16_t contourCount = t.i16();
    t.skip(8); // the glyph's own box
    if (damaged(t)) return false;
    if (contourCount == 0) {
        if (debug) fontDebugPrint("  %3d empty glyph (B)\n", g);
    } else if (contourCount < -1) {
        fontDebugPrint("  unrecognized glyph type (numCountours: %d)\n", contourCount);
    } else if (contourCount == -1) {
        if (debug) fontDebugPrint("  %3d composite glyph\n", g);
        if (!parseCompositeGlyph(t, g)) return false;
    } else {
        if (!parseSimpleGlyph(t, contourCount, glyph)) return false;
    }
    return true;
}

bool TrueTypeReader::parseSimpleGlyph(ByteCursor& t, int32_t contourCount, GlyphOutline& glyph) {
    std::vector<int32_t>& ends = ends_;
    ends.assign(static_cast<size_t>(contourCount), 0);
    int32_t previous = -1;
    bool falling = false;
    for (int32_t& e : ends) {
        e = t.u16();
        // End indices must rise: a contour that ends before the last one began has no points to take.
        falling = falling || e <= previous;
        previous = e;
    }
    if (falling) {
        if (!failed()) setError(ReadCode::kDamaged, kFontDamaged);
        return false;
    }
    uint16_t instructions = t.u16();
    t.skip(instructions);
    if (damaged(t)) return false;
    int32_t pointCount = ends.back() + 1;
    if (fontDebug())
        fontDebugPrint("  %3d simple glyph (%d curves, %d points)\n", glyph.charCode, contourCount, pointCount);
    if (!addPoints(pointCount + contourCount)) return false;

    // The flags, the x and the y coordinates follow each other; the sizes of the two coordinate runs follow from the
    // flags (counted as they are read, a repeated flag once for its run), so the whole is checked against the data
    // once and then read without a check per byte.
    const uint8_t* data = t.data() + t.position();
    const size_t available = t.remaining();
    const size_t n = static_cast<size_t>(pointCount);
    std::vector<uint8_t>& flags = pointFlags_;
    flags.resize(n);
    auto cut = [&] {
        t.fail();
        return !damaged(t);
    };
    size_t k = 0, coordinateBytes = 0;
    for (size_t i = 0; i < n;) {
        if (k >= available) return cut();
        uint8_t f = data[k++];
        flags[i++] = f;
        size_t run = 1;
        if (f & 0x08) {
            if (k >= available) return cut();
            // A repeat that runs past the last point is cut there.
            size_t repeat = std::min<size_t>(data[k++], n - i);
            std::memset(flags.data() + i, f, repeat);
            i += repeat;
            run += repeat;
        }
        coordinateBytes += run * kCoordinateBytes[f];
    }
    if (available - k < coordinateBytes) return cut();

    // The points go straight into the glyph's block, each contour closed by a repeat of its first point.
    GlyphContours& contours = glyph.contours;
    contours.reserve(contours.count() + contourCount, contours.pointCount() + pointCount + contourCount);
    Array<GlyphPoint>& block = contours.points();
    const int32_t firstPoint = block.count();
    for (int32_t c = 0, first = 0; c < contourCount; first = ends[static_cast<size_t>(c)] + 1, ++c) {
        contours.addContour();
        block.setCount(block.count() + ends[static_cast<size_t>(c)] - first + 2);
    }
    GlyphPoint* const points = block.data() + firstPoint;
    // Below this many points no sum of deltas can leave the coordinate range, so no point needs clamping.
    if (pointCount <= kUnclampedPoints) {
        k = readCoordinates<false>(data, k, flags.data(), ends, points, &GlyphPoint::x, 0x02, 0x10);
        k = readCoordinates<false>(data, k, flags.data(), ends, points, &GlyphPoint::y, 0x04, 0x20);
    } else {
        k = readCoordinates<true>(data, k, flags.data(), ends, points, &GlyphPoint::x, 0x02, 0x10);
        k = readCoordinates<true>(data, k, flags.data(), ends, points, &GlyphPoint::y, 0x04, 0x20);
    }
    t.skip(k);
    GlyphPoint* out = points;
    size_t i = 0;
    int32_t first = 0;
    for (int32_t end : ends) {
        const int32_t own = end - first + 1;
        for (int32_t j = 0; j < own; ++j, ++i) out[j].onCurve = flags[i] & 0x01;
        out[own] = out[0];
        if (fontDebug()) {
            fontDebugPrint("    { ");
            for (int32_t j = 0; j <= own; ++j)
                fontDebugPrint("[%d %d] %s ", out[j].x, out[j].y, out[j].onCurve ? "()" : "[]");
            fontDebugPrint("}\n");
        }
        out += own + 1;
        first = end + 1;
    }
    return true;
}

bool TrueTypeReader::parseCompositeGlyph(ByteCursor& t, int32_t glyphIndex) {
    CompositeGlyph composite;
    composite.glyphIndex = glyphIndex;
    composite.first = components_.size();
    int32_t flags = 0;
    do {
        GlyphComponent k;
        flags = k.flags = t.u16();
        k.glyphIndex = t.u16();
        if (fontDebug()) fontDebugPrint("      subglyph: %3d\n", k.glyphIndex);
        if (flags & kArgsAreWords) {
            k.arg1 = t.i16();
            k.arg2 = t.i16();
        } else if (flags & kArgsAreXYValues) {
            k.arg1 = t.i8();
            k.arg2 = t.i8();
        } else {
            k.arg1 = t.u8();
            k.arg2 = t.u8();
        }
        if (flags & kHaveScale) {
            k.a = k.d = t.i16() * 4;
        } else if (flags & kHaveXYScale) {
            k.a = t.i16() * 4;
            k.d = t.i16() * 4;
        } else if (flags & kHaveTwoByTwo) {
            k.a = t.i16() * 4;
            k.b = t.i16() * 4;
            k.c = t.i16() * 4;
            k.d = t.i16() * 4;
        }
        if (damaged(t)) return false;
        components_.push_back(k);
    } while (flags & kMoreComponents);
    composite.count = components_.size() - composite.first;
    composites_.push_back(std::move(composite));
    return true;
}

namespace {

// The n-th point of contours [from, to) of the glyph as the font numbers them: the repeat that closes each stored
// contour is not one of the font's points.
GlyphPoint fontPointAt(const GlyphContours& contours, int32_t from, int32_t to, int32_t n) {
    // Point numbers given as words may be negative: they name no point.
    if (n < 0) return GlyphPoint(0, 0, 1);
    for (int32_t c = from; c < to; ++c) {
        int32_t own = std::max(contours.size(c) - 1, 0);
        if (n < own) return contours.points()[contours.start(c) + n];
        n -= own;
    }
    return GlyphPoint(0, 0, 1);
}

} // namespace

bool TrueTypeReader::assembleComposites() {
    // 0 waiting, 1 being assembled, 2 done; a glyph that is no composite counts as done.
    std::vector<uint8_t> state(byIndex_.size(), 2);
    std::vector<size_t> compositeOf(byIndex_.size(), 0);
    for (size_t i = 0; i < composites_.size(); ++i) {
        state[slotOf(composites_[i].glyphIndex)] = 0;
        compositeOf[slotOf(composites_[i].glyphIndex)] = i;
    }

    // A component that is itself a composite is assembled first, whatever its glyph index, so that it contributes
    // all of its contours; a composite that reaches itself again contributes nothing the second time.
    auto assemble = [&](auto& self, size_t g, int32_t depth) -> bool {
        if (state[g] != 0) return true;
        state[g] = 1;
        const CompositeGlyph& composite = composites_[compositeOf[g]];
        const GlyphComponent* const firstComponent = components_.data() + composite.first;
        const GlyphComponent* const endComponent = firstComponent + composite.count;
        // The parts are assembled first, so that the composite's block is sized once for all of them.
        int32_t contourTotal = byIndex_[g].contours.count();
        int32_t pointTotal = byIndex_[g].contours.pointCount();
        for (const GlyphComponent* it = firstComponent; it != endComponent; ++it) {
            const GlyphComponent& k = *it;
            if (k.glyphIndex < 0 || k.glyphIndex >= numGlyphs_) continue;
            size_t part = slotOf(k.glyphIndex);
            if (state[part] == 1) continue;
            if (state[part] == 0 && depth < kMaxCompositeDepth && !self(self, part, depth + 1)) return false;
            contourTotal += byIndex_[part].contours.count();
            pointTotal += byIndex_[part].contours.pointCount();
        }
        byIndex_[g].contours.reserve(contourTotal, pointTotal);
        for (const GlyphComponent* it = firstComponent; it != endComponent; ++it) {
            const GlyphComponent& k = *it;
            if (k.glyphIndex < 0 || k.glyphIndex >= numGlyphs_) continue;
            size_t part = slotOf(k.glyphIndex);
            if (state[part] == 1) continue;
            // The part is another glyph (the one being assembled is skipped above) and the glyph table never grows
            // here, so its points stay where they are while the target's grow.
            const GlyphContours& pieces = byIndex_[part].contours;
            GlyphContours& contours = byIndex_[g].contours;
            const int32_t before = contours.count();
            const int32_t firstPoint = contours.pointCount();
            const bool transformed = (k.flags & (kHaveScale | kHaveXYScale | kHaveTwoByTwo)) != 0;
            if (!addPoints(pieces.pointCount())) return false;
            Array<GlyphPoint>& block = contours.points();
            for (int32_t c = 0; c < pieces.count(); ++c) {
                contours.addContour();
                const int32_t at = block.count();
                const int32_t count = pieces.size(c);
                block.setCount(at + count);
                const GlyphPoint* in = pieces.points().data() + pieces.start(c);
                GlyphPoint* to = block.data() + at;
                if (transformed)
                    for (int32_t i = 0; i < count; ++i) to[i] = transformPoint(in[i], k);
                else
                    std::copy_n(in, count, to);
            }
            int32_t dx = k.arg1, dy = k.arg2;
            if (!(k.flags & kArgsAreXYValues)) {
                // Point matching: the component's point (after its transform) lands on the composite's point.
                GlyphPoint p1 = fontPointAt(contours, 0, before, k.arg1);
                GlyphPoint p2 = fontPointAt(contours, before, contours.count(), k.arg2);
                dx = p1.x - p2.x;
                dy = p1.y - p2.y;
            }
            if (dx != 0 || dy != 0) {
                for (GlyphPoint* p = block.data() + firstPoint; p != block.end(); ++p) {
                    p->x = clampCoordinate(static_cast<int64_t>(p->x) + dx);
                    p->y = clampCoordinate(static_cast<int64_t>(p->y) + dy);
                }
            }
        }
        state[g] = 2;
        return true;
    };
    for (const CompositeGlyph& composite : composites_)
        if (!assemble(assemble, slotOf(composite.glyphIndex), 0)) return false;
    return true;
}

void TrueTypeReader::startContoursOnCurve() {
    // A quadratic contour may begin with a control point; the curve conversion takes a contour's first point as on
    // the outline, so each such contour is turned to begin at its first on-curve point. A contour with none keeps
    // its points as the font gives them: the implied start halfway between its last and first control points may
    // lie on a half unit, which the conversion places exactly.
    for (GlyphOutline& glyph : byIndex_) {
        GlyphContours& contours = glyph.contours;
        for (int32_t i = 0; i < contours.count(); ++i) {
            GlyphPoint* c = contours.points().data() + contours.start(i);
            int32_t n = contours.size(i) - 1; // without the closing repeat
            if (n < 1 || c[0].onCurve) continue;
            int32_t k = 0;
            while (k < n && !c[k].onCurve) ++k;
            if (k == n) continue;
            // Turned in place: point i becomes point (k + i) mod n, and the closing repeat follows the new first.
            std::rotate(c, c + k, c + n);
            c[n] = c[0];
        }
    }
}

bool TrueTypeReader::parseHmtx(ByteCursor& file) {
    ByteCursor t = file;
    if (!findTable("hmtx", t)) return false;
    if (byIndex_.empty()) {
        setError(ReadCode::kDamaged, kFontDamaged);
        return false;
    }
    int32_t advance = 0;
    int32_t i = 0;
    // Metrics beyond the last glyph have no glyph to go to.
    for (; i < numberOfHMetrics_ && i < numGlyphs_; ++i) {
        GlyphOutline& g = byIndex_[static_cast<size_t>(i)];
        g.advance = advance = t.u16();
        g.lsb = t.i16();
        fontDebugPrint("  %3d: width: %5d, lsb: %5d\n", i, g.advance, g.lsb);
    }
    for (; i < numGlyphs_; ++i) {
        GlyphOutline& g = byIndex_[static_cast<size_t>(i)];
        g.advance = advance;
        g.lsb = t.i16();
        fontDebugPrint("- %3d: width: %5d, lsb: %5d\n", i, g.advance, g.lsb);
    }
    return !damaged(t);
}

void TrueTypeReader::rekeyByCharacter() {
    if (byIndex_.empty()) return;
    // How many codes still take each decoded glyph: the last one takes it over instead of copying it.
    std::vector<int32_t> uses(byIndex_.size(), 0);
    for (int32_t& g : charMap_) {
        if (g < 0 || g >= numGlyphs_) g = 0;
        ++uses[slotOf(g)];
    }
    font_.glyphs.setCapacity(static_cast<int32_t>(charMap_.size()));
    for (size_t c = 0; c < charMap_.size(); ++c) {
        size_t s = slotOf(charMap_[c]);
        GlyphOutline& source = byIndex_[s];
        if (!addPoints(source.pointCount())) return;
        int32_t i = font_.glyphs.appendNew();
        if (--uses[s] == 0)
            font_.glyphs[i] = std::move(source);
        else
            font_.glyphs[i] = source;
        font_.glyphs[i].charCode = static_cast<int32_t>(c);
    }
}

void TrueTypeReader::storeGlyphs() {
    font_.glyphs.setCapacity(static_cast<int32_t>(byIndex_.size()));
    for (const GlyphOutline& g : byIndex_) font_.glyphs.append(g);
}

} // namespace qx
