/*
 * Loads a font by picking a reader from the path's extension and running it inside the FontFile
 * constructor. The reader records a failure in the font it was built with, through setError, so
 * the outcome is read from the object once construction ends. A glyph's contours share one point
 * array, and each contour is known by the index where its points start; a contour must therefore
 * be opened before its points are appended.
 */
#include "shapes/fonts/FontFile.h"

#include "scene/core/Diagnostics.h"
#include "scene/core/FileLoad.h"
#include "shapes/fonts/TrueTypeReader.h"
#include "shapes/fonts/Type1Reader.h"

#include <cstdarg>
#include <cstring>
#include <memory>
#include <string>

namespace qx {

const char* const kFontOpenFailed = "Unable to open file for reading.";
const char* const kFontDamaged = "Font data is truncated or damaged.";
const char* const kFontTableMissing = "Font lacks a required table.";
const char* const kFontEmptyBox = "Font has an empty bounding box.";
const char* const kFontTooLarge = "Font holds too many points.";
const char* const kType1BadFirstByte = "Invalid Type 1 font (2).";
const char* const kType1BadHeader = "Invalid Type 1 font (3).";
const char* const kType1NoOutlineData = "Unable to locate font outline data.";

uint8_t fontDebugFlag = 0;

void setFontDebug(uint8_t on) {
    fontDebugFlag = on;
}

void fontDebugPrint(const char* format, ...) {
    if (!fontDebugFlag) return;
    va_list args;
    va_start(args, format);
    diagnose(DiagChannel::Output, format, args);
    va_end(args);
}

GlyphOutline::GlyphOutline(int32_t code, const char* glyphName) : charCode(code) {
    if (glyphName) {
        // Drops one leading slash, so /A is stored as A.
        if (glyphName[0] == '/') ++glyphName;
        name = String(glyphName);
    }
}

int32_t GlyphOutline::pointCount() const {
    return contours.pointCount();
}

// Equal points are not enough: six points split 3 and 3 differ from the same six split 2 and 4.
bool GlyphContours::operator==(const GlyphContours& o) const {
    if (count_ != o.count_ || !(points_ == o.points_)) return false;
    for (int32_t c = 0; c < count_; ++c)
        if (start(c) != o.start(c)) return false;
    return true;
}

// The new contour starts at the current point count: after a single contour of 4 points, the next
// starts at 4.
void GlyphContours::addContour() {
    if (count_ < kInlineStarts)
        inlineStarts_[count_] = points_.count();
    else
        moreStarts_.append(points_.count());
    ++count_;
}

void GlyphContours::addContour(const GlyphPoint* points, int32_t n) {
    addContour();
    points_.appendN(points, n);
}

void GlyphContours::reserve(int32_t contours, int32_t points) {
    if (points > points_.capacity()) points_.setCapacity(points);
    // Only starts beyond the inline ones need room here; a smaller request leaves the capacity
    // alone.
    if (contours > kInlineStarts && contours - kInlineStarts > moreStarts_.capacity())
        moreStarts_.setCapacity(contours - kInlineStarts);
}

void GlyphContours::clear() {
    points_.setCount(0);
    moreStarts_.setCount(0);
    count_ = 0;
}

void FontReader::setError(ReadCode code, const char* message) {
    // A later call replaces an earlier error.
    font_.readError_ = ReadError(code, message);
    fontDebugPrint("%s", message);
    fontDebugPrint("\n");
}

ReadError FontReader::loadFileBytes(const char* path, std::vector<uint8_t>& bytes) {
    return loadFile(path, bytes, kMaxFontFileBytes);
}

FontFile::FontFile(const char* path, int32_t flags) {
    // The last dot decides and ASCII case is folded, so A.PFB gives .pfb.
    const char* dot = path ? std::strrchr(path, '.') : nullptr;
    std::string ext = dot ? dot : "";
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');

    std::unique_ptr<FontReader> reader;
    if (ext == ".pfa" || ext == ".pfb") {
        reader = std::make_unique<Type1Reader>(*this);
        kind = kFontType1;
    } else if (ext == ".ttf") {
        reader = std::make_unique<TrueTypeReader>(*this, flags);
        kind = kFontTrueType;
    } else {
        diagErr("Unrecognized font file type: %s\n", path ? path : "");
        return;
    }
    reader->read(path);
    // The text profile scales every glyph by 100 over the box height: a font that gives no height is unusable.
    if (!failed() && bboxHeight() <= 0) reader->setError(ReadCode::kDamaged, kFontEmptyBox);
}

const GlyphOutline* FontFile::glyph(int32_t code) const {
    // Linear search in stored order: the first of duplicate codes wins.
    for (const GlyphOutline& g : glyphs)
        if (g.charCode == code) return &g;
    return nullptr;
}

} // namespace qx
