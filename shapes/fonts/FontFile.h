// What the text profile sees of a font file: FontFile opens one file with the reader its extension calls for and
// keeps the glyph outlines, in font units, exactly as the font gives them.
//
//   FontFile font("/path/DejaVuSans.ttf", 0);
//   if (!font.failed())
//       if (const GlyphOutline* g = font.glyph('A')) ... g->contours, g->advance, g->lsb ...
//   else
//       diagErr("%s\n", font.readError().text());   // or act on font.readError().code()
//
// Every contour of a TrueType glyph ends with a repeat of its first point and begins on the outline, except one
// without any on-curve point, whose implied start halfway between its last and first points the curve conversion
// places; every Type 1 contour is a start point followed by cubic pieces (two control points and an end point),
// lines included.
#pragma once

#include "scene/core/Array.h"
#include "scene/core/ReadError.h"
#include "scene/core/String.h"

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <vector>

namespace qx {

struct GlyphPoint {
    int32_t x = 0;
    int32_t y = 0; // upwards
    uint8_t onCurve = 1;

    GlyphPoint() = default;
    GlyphPoint(int32_t x_, int32_t y_, uint8_t on) : x(x_), y(y_), onCurve(on) {}
    bool operator==(const GlyphPoint& o) const { return x == o.x && y == o.y && onCurve == o.onCurve; }
};

// One contour of a glyph: a run of the glyph's points, seen in place (the glyph owns them and must outlive this).
class GlyphContour {
public:
    GlyphContour(const GlyphPoint* points, int32_t count) : points_(points), count_(count) {}

    int32_t count() const { return count_; }
    const GlyphPoint* data() const { return points_; }
    const GlyphPoint* begin() const { return points_; }
    const GlyphPoint* end() const { return points_ + count_; }
    const GlyphPoint& operator[](int32_t i) const { return points_[i]; }
    bool operator==(const GlyphContour& o) const { return count_ == o.count_ && std::equal(begin(), end(), o.begin()); }

private:
    const GlyphPoint* points_;
    int32_t count_;
};

// The contours of one glyph. Every point of the glyph lies in one block, contour after contour, and each contour is
// the run from its start to the next one's: a glyph costs one allocation however many contours it has, where a block
// per contour made loading a font mostly allocating and freeing. The starts of the first few contours are kept in
// place, which is all but a handful of glyphs need.
//
//   g.contours.addContour();                 // a new, empty contour at the end
//   g.contours.addPoint(GlyphPoint(0, 0, 1)); // to the last contour
//   for (const GlyphContour& c : g.contours) ... c.count(), c[i] ...
class GlyphContours {
public:
    class Iterator {
    public:
        Iterator(const GlyphContours* owner, int32_t c) : owner_(owner), c_(c) {}
        GlyphContour operator*() const { return (*owner_)[c_]; }
        Iterator& operator++() {
            ++c_;
            return *this;
        }
        bool operator==(const Iterator& o) const { return c_ == o.c_; }
        bool operator!=(const Iterator& o) const { return c_ != o.c_; }

    private:
        const GlyphContours* owner_;
        int32_t c_;
    };

    int32_t count() const { return count_; }
    GlyphContour operator[](int32_t c) const { return GlyphContour(points_.data() + start(c), size(c)); }
    Iterator begin() const { return Iterator(this, 0); }
    Iterator end() const { return Iterator(this, count_); }
    bool operator==(const GlyphContours& o) const;

    // Every contour's points, one contour after another.
    int32_t pointCount() const { return points_.count(); }
    const Array<GlyphPoint>& points() const { return points_; }
    Array<GlyphPoint>& points() { return points_; }
    // Where contour c begins in points(), and how many points it holds.
    int32_t start(int32_t c) const { return c < kInlineStarts ? inlineStarts_[c] : moreStarts_[c - kInlineStarts]; }
    int32_t size(int32_t c) const { return (c + 1 < count_ ? start(c + 1) : points_.count()) - start(c); }

    // A new contour at the end, empty until points are added; points always go to the last contour.
    void addContour();
    void addPoint(const GlyphPoint& p) { points_.append(p); }
    // A new contour holding a copy of the given points (which may lie in this glyph's own block).
    void addContour(const GlyphPoint* points, int32_t n);
    // Room for this many contours and points in all, so that building up to them does not move the block.
    void reserve(int32_t contours, int32_t points);
    void clear();

private:
    static constexpr int32_t kInlineStarts = 6;

    Array<GlyphPoint> points_{0, 10};
    int32_t count_ = 0;
    int32_t inlineStarts_[kInlineStarts] = {};
    Array<int32_t> moreStarts_{0, 10};
};

class GlyphOutline {
public:
    GlyphOutline() = default;
    // A leading "/" of the name is dropped.
    GlyphOutline(int32_t code, const char* glyphName);

    int32_t pointCount() const;

    int32_t charCode = 0;
    String name;
    GlyphContours contours;
    int32_t lsb = 0;
    int32_t advance = 0;
};

// The font kinds: which reader filled the font.
enum : int32_t { kFontType1 = 0, kFontTrueType = 1, kFontNone = 2 };
// The encodings a Type 1 font can declare.
enum : int32_t { kStandardEncoding = 0, kISOLatin1Encoding = 1, kOwnEncoding = 2 };

class FontFile {
public:
    // Reads the font at path; the caller inspects failed() or readError(), the box and the glyphs afterwards.
    FontFile(const char* path, int32_t flags);
    // An empty font with no reader chosen, for driving a reader over bytes already in memory.
    FontFile() = default;
    ~FontFile() = default;
    FontFile(const FontFile&) = delete;
    FontFile& operator=(const FontFile&) = delete;

    const GlyphOutline* glyph(int32_t code) const;
    int32_t bboxHeight() const { return yMax - yMin; }
    int32_t bboxWidth() const { return xMax - xMin; }
    // Why the reader gave up: one of the messages below with its code. A path of no font kind is no failure: it
    // loads nothing and says so on standard error.
    const ReadError& readError() const { return readError_; }
    bool failed() const { return !readError_.ok(); }
    int32_t glyphCount() const { return glyphs.count(); }
    GlyphOutline& glyphAt(int32_t i) { return glyphs[i]; }
    const GlyphOutline& glyphAt(int32_t i) const { return glyphs[i]; }

    int32_t kind = kFontNone;
    String name;
    int32_t encoding = kStandardEncoding;
    int32_t yMax = 0, yMin = 0, xMax = 0, xMin = 0;
    Array<GlyphOutline> glyphs{256, 10};

private:
    friend class FontReader;
    ReadError readError_;
};

// The texts a reader leaves in FontFile::readError(), with the codes they go with.
extern const char* const kFontOpenFailed;     // "Unable to open file for reading.": kCannotOpen, kTooLarge, kShortRead
extern const char* const kFontDamaged;        // a count, offset or length the data cannot hold: kTruncated, kDamaged
extern const char* const kFontTableMissing;   // a TrueType table the outlines need is absent: kUnsupported
extern const char* const kFontEmptyBox;       // nothing to scale text by: kDamaged
extern const char* const kFontTooLarge;       // more points than any real font holds: kTooLarge
extern const char* const kType1BadFirstByte;  // "Invalid Type 1 font (2).": kUnknownFormat
extern const char* const kType1BadHeader;     // "Invalid Type 1 font (3).": kUnknownFormat
extern const char* const kType1NoOutlineData; // "Unable to locate font outline data.": kTruncated

class FontReader {
public:
    explicit FontReader(FontFile& font) : font_(font) {}
    virtual ~FontReader() = default;
    virtual void read(const char* path) = 0;

    // The font fails with the code and one of the texts above; the message also goes to the diagnostics.
    void setError(ReadCode code, const char* message);

protected:
    bool failed() const { return font_.failed(); }
    // The whole file when path names a regular file of at most kMaxFontFileBytes; otherwise why not.
    static ReadError loadFileBytes(const char* path, std::vector<uint8_t>& bytes);

    FontFile& font_;
};

// Font files larger than this are refused: the largest fonts in use are a few megabytes.
constexpr size_t kMaxFontFileBytes = 64u << 20;
// Points a font may produce in all (composites and re-keyed copies included) before it counts as hostile.
constexpr int64_t kMaxFontPoints = 8 << 20;

// The diagnostics switch (process-wide, off at start) and the printer every reader writes through.
void setFontDebug(uint8_t on);
// Inline, so that readers may test it before each glyph's diagnostics at no cost.
extern uint8_t fontDebugFlag;
inline uint8_t fontDebug() {
    return fontDebugFlag;
}
void fontDebugPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace qx
