// The TrueType reader on real fonts damaged byte by byte: the glyphs a text reaches are read on demand, so every
// offset, count and glyph index met on the way must be checked where it is read.
#include "shapes/fonts/FontFile.h"
#include "shapes/fonts/TrueTypeReader.h"
#include "tests/shapes/fonts/FontTestSupport.h"
#include "tests/support/EachCase.h"
#include "tests/support/WholeFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace qx {
namespace {

// An installed font's bytes, with the few places in them that the damage below is made at. The font's own tables
// are trusted here: it is one of the fonts the setup installs, and each place is checked where it is used.
class FontBytes {
public:
    struct Table {
        size_t record = 0; // where the directory's record of the table lies; 0 when the table is missing
        size_t offset = 0;
        size_t length = 0;
    };

    explicit FontBytes(std::vector<uint8_t> b) : bytes(std::move(b)) {}

    uint32_t get16(size_t at) const { return (static_cast<uint32_t>(bytes.at(at)) << 8) | bytes.at(at + 1); }
    uint32_t get32(size_t at) const { return (get16(at) << 16) | get16(at + 2); }
    void put16(size_t at, uint32_t v) {
        bytes.at(at) = static_cast<uint8_t>(v >> 8);
        bytes.at(at + 1) = static_cast<uint8_t>(v);
    }
    void put32(size_t at, uint32_t v) {
        put16(at, v >> 16);
        put16(at + 2, v);
    }

    Table table(const char* tag) const {
        for (size_t i = 0, count = get16(4); i < count; ++i) {
            size_t record = 12 + 16 * i;
            if (std::memcmp(bytes.data() + record, tag, 4) == 0) return {record, get32(record + 8), get32(record + 12)};
        }
        return {};
    }
    int32_t glyphCount() const { return static_cast<int32_t>(get16(table("maxp").offset + 4)); }
    bool longLocations() const { return get16(table("head").offset + 50) != 0; }
    size_t locationEntry(int32_t g) const {
        return table("loca").offset + static_cast<size_t>(g) * (longLocations() ? 4 : 2);
    }
    size_t location(int32_t g) const {
        return longLocations() ? get32(locationEntry(g)) : 2 * size_t{get16(locationEntry(g))};
    }
    void setLocation(int32_t g, uint32_t offset) {
        if (longLocations())
            put32(locationEntry(g), offset);
        else
            put16(locationEntry(g), offset / 2);
    }
    // Where glyph g's data begins in the file.
    size_t glyphAt(int32_t g) const { return table("glyf").offset + location(g); }
    bool isComposite(int32_t g) const { return location(g + 1) > location(g) && get16(glyphAt(g)) == 0xFFFF; }

    // Where the glyph-index field of each component of composite g lies.
    std::vector<size_t> componentFields(int32_t g) const {
        std::vector<size_t> out;
        size_t at = glyphAt(g) + 10;
        for (uint32_t flags = 0x20; flags & 0x20;) {
            flags = get16(at);
            out.push_back(at + 2);
            at += 4 + ((flags & 0x01) ? 4 : 2) + ((flags & 0x08) ? 2 : (flags & 0x40) ? 4 : (flags & 0x80) ? 8 : 0);
        }
        return out;
    }

    // The first character map's format 4 segment holding code: where its idDelta lies, and the glyph the code names.
    struct Segment {
        size_t delta = 0;
        int32_t glyph = 0;
    };
    Segment segmentOf(int32_t code) const {
        const size_t cmap = table("cmap").offset;
        const size_t sub = cmap + get32(cmap + 8);
        if (get16(sub) != 4) return {};
        const size_t segs = get16(sub + 6) / 2;
        const size_t ends = sub + 14, starts = ends + 2 * segs + 2, deltas = starts + 2 * segs,
                     ranges = deltas + 2 * segs;
        for (size_t s = 0; s < segs; ++s) {
            if (static_cast<int32_t>(get16(ends + 2 * s)) < code) continue;
            const int32_t start = static_cast<int32_t>(get16(starts + 2 * s));
            const uint32_t delta = get16(deltas + 2 * s), range = get16(ranges + 2 * s);
            if (code < start) return {deltas + 2 * s, 0};
            if (range == 0) return {deltas + 2 * s, static_cast<int32_t>((code + delta) & 0xFFFF)};
            const uint32_t id = get16(ranges + 2 * s + range + 2 * static_cast<size_t>(code - start));
            return {deltas + 2 * s, id == 0 ? 0 : static_cast<int32_t>((id + delta) & 0xFFFF)};
        }
        return {};
    }
    int32_t glyphOf(int32_t code) const { return segmentOf(code).glyph; }
    // The first code of 0 to 255 that names glyph g, or -1.
    int32_t codeOf(int32_t g) const {
        for (int32_t c = 0; c < 256; ++c)
            if (glyphOf(c) == g) return c;
        return -1;
    }

    std::vector<uint8_t> bytes;
};

std::vector<GlyphPoint> points(const GlyphOutline& g) {
    std::vector<GlyphPoint> out;
    for (const GlyphContour& c : g.contours) out.insert(out.end(), c.begin(), c.end());
    return out;
}

constexpr int32_t kAGrave = 0xC0, kAAcute = 0xC1;

struct Case {
    const char* what;
    // Damages the bytes of the font.
    std::function<void(FontBytes&)> damage;
    // Null: the font must fail with the message and code below. Otherwise what the font read from the damaged bytes
    // must hold, beside the font read from the whole ones.
    std::function<void(const FontFile& damaged, const FontFile& whole, const FontBytes& font)> holds;
    const char* message = kFontDamaged;
    ReadCode code = ReadCode::kTruncated;
};

// Makes the composite of code 0xC0 the head of a chain of n other composites, each the first part of the one before,
// or every part of it when doubling.
void chainComposites(FontBytes& f, int32_t n, bool doubling) {
    int32_t previous = f.glyphOf(kAGrave);
    int32_t chained = 0;
    for (int32_t g = 0; g < f.glyphCount() && chained < n; ++g) {
        if (g == f.glyphOf(kAGrave) || !f.isComposite(g)) continue;
        const std::vector<size_t> fields = f.componentFields(previous);
        for (size_t i = 0; i < (doubling ? fields.size() : 1); ++i) f.put16(fields[i], static_cast<uint32_t>(g));
        previous = g;
        ++chained;
    }
    ASSERT_EQ(chained, n);
    if (doubling) {
        ASSERT_GE(f.componentFields(f.glyphOf(kAGrave)).size(), 2u);
    }
}

// A composite's damage reaches no plain glyph: its code keeps the outline and advance of the whole font.
void plainGlyphsKept(const FontFile& damaged, const FontFile& whole) {
    for (int32_t code : {'A', 'a', 'z', '0'}) {
        EXPECT_EQ(points(*damaged.glyph(code)), points(*whole.glyph(code))) << code;
        EXPECT_EQ(damaged.glyph(code)->advance, whole.glyph(code)->advance) << code;
    }
}

// The composite for code, less the points its first component gave it, when that component is a glyph a code of
// its own shows.
void firstComponentDropped(const FontFile& damaged, const FontFile& whole, const FontBytes& font, int32_t code) {
    const int32_t part = static_cast<int32_t>(font.get16(font.componentFields(font.glyphOf(code)).front()));
    const int32_t partCode = font.codeOf(part);
    ASSERT_GE(partCode, 0) << "the first part of code " << code << " is no glyph of a code";
    EXPECT_EQ(damaged.glyph(code)->pointCount(), whole.glyph(code)->pointCount() - whole.glyph(partCode)->pointCount());
    EXPECT_GT(damaged.glyph(code)->pointCount(), 0);
    plainGlyphsKept(damaged, whole);
}

TEST(TrueTypeDamage, DamagedRealFontsFailCleanlyOrKeepWhatTheyCan) {
    const std::string path = installedFont("dejavu/DejaVuSans.ttf");
    ASSERT_FALSE(path.empty()) << kMissingDejaVu;
    const FontBytes whole(test::fileBytes(path));
    // What the damage below relies on in this font: accented capitals drawn as composites, long locations.
    ASSERT_TRUE(whole.isComposite(whole.glyphOf(kAGrave)));
    ASSERT_TRUE(whole.isComposite(whole.glyphOf(kAAcute)));
    ASSERT_TRUE(whole.longLocations());
    FontFile wholeFont(path.c_str(), 0);
    ASSERT_FALSE(wholeFont.failed());

    const Case cases[] = {
        {"codes name glyphs beyond the font",
         [](FontBytes& f) {
             // The segment of "A" is moved so that its codes name glyphs far beyond the last.
             FontBytes::Segment s = f.segmentOf('A');
             f.put16(s.delta, f.get16(s.delta) + static_cast<uint32_t>(f.glyphCount() + 100 - s.glyph));
         },
         [](const FontFile& damaged, const FontFile& whole, const FontBytes& f) {
             // Such a code shows the font's missing glyph, as a code the map leaves out does.
             const int32_t missing = f.codeOf(0);
             ASSERT_GE(missing, 0);
             EXPECT_EQ(points(*damaged.glyph('A')), points(*whole.glyph(missing)));
             EXPECT_EQ(damaged.glyph('A')->advance, whole.glyph(missing)->advance);
             EXPECT_EQ(points(*damaged.glyph(kAGrave)), points(*whole.glyph(kAGrave)));
         }},
        {"a component names a glyph beyond the font",
         [](FontBytes& f) { f.put16(f.componentFields(f.glyphOf(kAGrave)).front(), 0xFFF0); },
         [](const FontFile& damaged, const FontFile& whole, const FontBytes& f) {
             firstComponentDropped(damaged, whole, f, kAGrave);
         }},
        {"a composite names itself",
         [](FontBytes& f) {
             f.put16(f.componentFields(f.glyphOf(kAGrave)).front(), static_cast<uint32_t>(f.glyphOf(kAGrave)));
         },
         [](const FontFile& damaged, const FontFile& whole, const FontBytes& f) {
             firstComponentDropped(damaged, whole, f, kAGrave);
         }},
        {"two composites name each other",
         [](FontBytes& f) {
             f.put16(f.componentFields(f.glyphOf(kAGrave)).front(), static_cast<uint32_t>(f.glyphOf(kAAcute)));
             f.put16(f.componentFields(f.glyphOf(kAAcute)).front(), static_cast<uint32_t>(f.glyphOf(kAGrave)));
         },
         [](const FontFile& damaged, const FontFile& whole, const FontBytes&) {
             EXPECT_GT(damaged.glyph(kAGrave)->pointCount(), 0);
             EXPECT_GT(damaged.glyph(kAAcute)->pointCount(), 0);
             plainGlyphsKept(damaged, whole);
         }},
        {"composites nested hundreds deep", [](FontBytes& f) { chainComposites(f, 400, false); },
         [](const FontFile& damaged, const FontFile& whole, const FontBytes&) {
             EXPECT_GT(damaged.glyph(kAGrave)->pointCount(), 0);
             plainGlyphsKept(damaged, whole);
         }},
        // Each level takes the next twice or more: the points would double forty times.
        {"composites that double at each level", [](FontBytes& f) { chainComposites(f, 40, true); }, nullptr,
         kFontTooLarge, ReadCode::kTooLarge},
        {"location table one entry short",
         [](FontBytes& f) {
             FontBytes::Table loca = f.table("loca");
             f.put32(loca.record + 12, static_cast<uint32_t>(f.glyphCount() * 4));
         },
         nullptr},
        {"a reached glyph lies beyond the glyph table",
         [](FontBytes& f) {
             const uint32_t end = static_cast<uint32_t>(f.table("glyf").length);
             const int32_t g = f.glyphOf(kAGrave);
             f.setLocation(g, end + 16);
             f.setLocation(g + 1, end + 116);
         },
         nullptr},
        {"the glyph table ends inside a reached glyph",
         [](FontBytes& f) {
             FontBytes::Table glyf = f.table("glyf");
             f.put32(glyf.record + 12, static_cast<uint32_t>(f.location(f.glyphOf(kAGrave)) + 14));
         },
         nullptr},
        {"the glyph table ends inside a reached simple glyph",
         [](FontBytes& f) {
             FontBytes::Table glyf = f.table("glyf");
             f.put32(glyf.record + 12, static_cast<uint32_t>(f.location(f.glyphOf('A')) + 20));
         },
         nullptr},
        {"the file ends inside a reached glyph",
         [](FontBytes& f) { f.bytes.resize(f.glyphAt(f.glyphOf(kAGrave)) + 14); },
         nullptr},
    };
    TempDir dir;
    qx::test::eachCase(cases, [&](const Case& c) {
        FontBytes damaged = whole;
        c.damage(damaged);
        if (::testing::Test::HasFatalFailure()) return;
        FontFile inMemory;
        TrueTypeReader(inMemory, 0).readBytes(damaged.bytes.data(), damaged.bytes.size());
        // A font opened by path is read piece by piece, each table and glyph when it is reached.
        FontFile fromFile(dir.write("damaged.ttf", damaged.bytes).c_str(), 0);
        for (const FontFile* font : {&inMemory, &fromFile}) {
            const char* how = font == &inMemory ? "in memory" : "from the file";
            if (!c.holds) {
                EXPECT_TRUE(font->failed()) << c.what << ", " << how;
                EXPECT_EQ(font->readError().code(), c.code) << c.what << ", " << how;
                EXPECT_STREQ(font->readError().text(), c.message) << c.what << ", " << how;
                continue;
            }
            ASSERT_FALSE(font->failed()) << c.what << ", " << how;
            ASSERT_EQ(font->glyphCount(), 256) << c.what << ", " << how;
            SCOPED_TRACE(std::string(c.what) + ", " + how);
            c.holds(*font, wholeFont, whole);
        }
    });
}

} // namespace
} // namespace qx
