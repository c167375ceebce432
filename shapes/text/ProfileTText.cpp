// The scene text of a text profile: its settings, then, once a font has been loaded, the font's name and metrics
// and every glyph record as "ip" (glyph), "cc" (contour), "c" (segment) and "p" (point) lines.
#include "scene/io/SceneStream.h"
#include "scene/member/KeywordRows.h"
#include "shapes/text/ProfileT.h"

#include <algorithm>
#include <cstring>

namespace qx {

namespace {

// The cast is unchecked. It holds because these readers are entered only in ProfileT's own keyword
// table, so a reader added here must not be put in another class's table.
ProfileT& self(Serializable& object) {
    return static_cast<ProfileT&>(object);
}

// Room for the longest token these lines keep, 4095 characters.
constexpr int32_t kLongToken = SceneStream::kLineBufferSize;
// The smallest glyph size, in per cent, the text is read with: a size of nothing (or below) leaves the text no
// outline, and the object with it.
constexpr double kMinFontPSize = 1;

int32_t readText(SceneStream& stream, Serializable& object) {
    std::string token(kLongToken, '\0');
    // A line without a readable token leaves the text as it was and still returns 0, where the
    // number readers below return -1.
    if (stream.readToken(token.data(), kLongToken) != 0) return 0;
    self(object).setText(unescapeSceneText(token.c_str()).c_str());
    return 0;
}

// Reads a count and accepts 0 up to and including limit. Callers size storage or run loops by n,
// so they must stop on -1 before using it.
int32_t readCount(SceneStream& stream, int32_t& n, int32_t limit) {
    // readBool fills a whole int32_t here, not just 0 or 1; the glyph codes, flags and indices
    // below are read the same way.
    if (stream.readBool(n) != 0) return -1;
    return n >= 0 && n <= limit ? 0 : -1;
}

// Stores a run of n values beginning at index start. The array must have been sized by a
// kerningLen line first, because this reader never grows it: with no kerning set, every value is
// read and dropped.
int32_t readKerning(SceneStream& stream, Serializable& object) {
    int32_t start = 0, n = 0;
    if (stream.readBool(start) != 0 || readCount(stream, n, ProfileT::kMaxKerningCount) != 0) return -1;
    for (int32_t i = 0; i < n; ++i) {
        double value = 0;
        if (stream.readDouble(value) != 0) return -1;
        // The sum is taken in 64 bits so that a start near the int32_t limit cannot overflow.
        // Values outside the array are still read, which keeps the stream in step: with start 10,
        // n 10 and a kerning count of 12, indices 10 and 11 are stored and 12 to 19 are dropped.
        const int64_t at = static_cast<int64_t>(start) + i;
        if (at >= 0 && at < self(object).kerningCount())
            (void)self(object).setKerningAt(static_cast<int32_t>(at), value); // in range: checked just above
    }
    return 0;
}

int32_t readKerningLength(SceneStream& stream, Serializable& object) {
    int32_t n = 0;
    if (readCount(stream, n, ProfileT::kMaxKerningCount) != 0) return -1;
    self(object).setKerningCount(n);
    return 0;
}

int32_t readEMWidth(SceneStream& stream, Serializable& object) {
    double value = 0;
    if (stream.readDouble(value) != 0) return -1;
    self(object).setEMWidth(value);
    return 0;
}

// Names the font without opening it: the glyph lines that follow carry everything the font gave.
int32_t readFontName(SceneStream& stream, Serializable& object) {
    std::string token(kLongToken, '\0');
    if (stream.readToken(token.data(), kLongToken) != 0) return 0;
    self(object).setFontName(unescapeSceneText(token.c_str()).c_str());
    int32_t flags = -1;
    // Flags that cannot be read become -1, which is also the default of fontFlags_, and the name
    // is kept.
    if (stream.readBool(flags) != 0) flags = -1;
    self(object).setFontFlags(flags);
    return 0;
}

int32_t readJustify(SceneStream& stream, Serializable& object) {
    char word[SceneStream::kTokenSize];
    if (stream.readToken(word, sizeof word) != 0) return -1;
    // The position of each word is the value stored, so the order must match kJustifyLeft 0,
    // kJustifyCenter 1 and kJustifyRight 2. The match is exact, and an unknown word returns -1
    // with the justification unchanged.
    static const char* const kWords[] = {"left", "center", "right"};
    for (int16_t j = 0; j < 3; ++j) {
        if (std::strcmp(word, kWords[j]) == 0) {
            self(object).setJustify(j);
            return 0;
        }
    }
    return -1;
}

// A failure on the second number leaves a already overwritten. The callers read into locals and
// call their setter only on success, so a half-read line never reaches the profile.
int32_t readTwoDoubles(SceneStream& stream, double& a, double& b) {
    return stream.readDouble(a) == 0 && stream.readDouble(b) == 0 ? 0 : -1;
}

int32_t readTextParms(SceneStream& stream, Serializable& object) {
    double leading = 0, tracking = 0;
    if (readTwoDoubles(stream, leading, tracking) != 0) return -1;
    self(object).setLayout(leading, tracking);
    return 0;
}

int32_t readFontParms(SceneStream& stream, Serializable& object) {
    double lineHeight = 0, bboxWidth = 0;
    if (readTwoDoubles(stream, lineHeight, bboxWidth) != 0) return -1;
    self(object).setFontMetrics(lineHeight, bboxWidth);
    return 0;
}

int32_t readFontPSize(SceneStream& stream, Serializable& object) {
    double value = 0;
    if (stream.readDouble(value) != 0) return -1;
    // setFontPSize stores whatever it is given, so the bounds have to be applied here, before the
    // call.
    self(object).setFontPSize(heldSceneValue("fontPSize", value, kMinFontPSize, kMaxSceneExtent));
    return 0;
}

// Counts only reserve room; a negative one is damage, not a glyph.
int32_t readGlyph(SceneStream& stream, Serializable& object) {
    int32_t code = 0, contours = 0;
    double advance = 0, lsb = 0;
    if (stream.readBool(code) != 0 || stream.readDouble(advance) != 0 || stream.readDouble(lsb) != 0 ||
        stream.readBool(contours) != 0 || contours < 0)
        return -1;
    self(object).beginGlyph(code, advance, lsb, contours);
    return 0;
}

int32_t readContour(SceneStream& stream, Serializable& object) {
    int32_t closed = 0, segments = 0;
    if (stream.readBool(closed) != 0 || stream.readBool(segments) != 0 || segments < 0) return -1;
    self(object).beginContour(closed != 0, segments);
    return 0;
}

int32_t readSegment(SceneStream& stream, Serializable& object) {
    int32_t flags = 0, type = 0, points = 0;
    if (stream.readBool(flags) != 0 || stream.readBool(type) != 0 ||
        readCount(stream, points, ProfileT::kMaxSegmentPoints) != 0)
        return -1;
    // Passes on the result of addSegment, so a segment that breaks the whole profile's point
    // budget fails the line even when its own count is within kMaxSegmentPoints.
    return self(object).addSegment(flags, type, points);
}

int32_t readPoint(SceneStream& stream, Serializable& object) {
    int32_t i = 0;
    Point2 p;
    if (stream.readBool(i) != 0 || stream.readPoint2(p) != 0) return -1;
    self(object).setSegmentPoint(i, p);
    return 0;
}

const char* justifyWord(int32_t justify) {
    // The layout starts every other value at the left, so it is stored as left.
    return justify == ProfileT::kJustifyCenter ? "center" : justify == ProfileT::kJustifyRight ? "right" : "left";
}

// The longest part of the text whose "text" line fits the line buffer with room to spare: an escape is never cut.
std::string fittingText(const std::string& text) {
    // The ten characters cover what surrounds the text on its line: six for the keyword, space and
    // opening quote, two for the closing quote and line feed, and one for the terminator, with one
    // over.
    constexpr size_t kRoom = SceneStream::kLineBufferSize - 10;
    std::string escaped = escapeSceneText(text.c_str());
    if (escaped.size() < kRoom) return escaped;
    size_t keep = 0, cost = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const size_t each = c == '\r' || c == '\n' || c == '\t' || c == '"' || c == '\\' ? 2 : 1;
        // A last backslash costs two more: it is written \134.
        const size_t last = c == '\\' ? 2 : 0;
        // A backslash is weighed as if it were the last character kept, since the cut may fall
        // right after it. With cost at kRoom - 4 a backslash stops the loop (2 + 2 more reaches
        // kRoom), while a line feed, costing 2, still fits.
        if (cost + each + last >= kRoom) break;
        cost += each;
        keep = i + 1;
    }
    // The cut is made in the raw text and the piece is escaped again, so a backslash that has
    // become the last character is now written as \134.
    return escapeSceneText(text.substr(0, keep).c_str());
}

} // namespace

// A null text gives an empty string, the same as an empty text.
std::string escapeSceneText(const char* text) {
    std::string out;
    if (text == nullptr) return out;
    const size_t n = std::strlen(text);
    for (size_t i = 0; i < n; ++i) {
        switch (text[i]) {
        case '\r':
            out += "\\r";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += i + 1 == n ? "\\134" : "\\\\";
            break;
        default:
            out += text[i];
        }
    }
    return out;
}

std::string unescapeSceneText(const char* token) {
    std::string out;
    for (const char* p = token; *p != '\0'; ++p) {
        if (*p != '\\') {
            out += *p;
            continue;
        }
        // p[1] is at worst the terminator, because *p is a backslash here; a lone backslash at the
        // end then falls to the default case and is kept.
        switch (p[1]) {
        case 'r':
            out += '\r';
            break;
        case 'n':
            out += '\n';
            break;
        case 't':
            out += '\t';
            break;
        case '\\':
            out += '\\';
            break;
        case '1':
            // The tests stop at the first mismatch, so a token that ends early is not read past
            // its terminator. On a match p moves 2 here, 1 after the switch and 1 in the loop
            // header, which passes all four characters of \134.
            if (p[2] == '3' && p[3] == '4') {
                out += '\\';
                p += 2;
                break;
            }
            [[fallthrough]];
        default:
            out += '\\';
            // Continues the for loop and so skips the ++p below the switch: only the backslash is
            // consumed, and the next character is handled on its own. \q comes out as both
            // characters.
            continue;
        }
        ++p;
    }
    return out;
}

// One table serves every text profile; it is built on the first call, so it does not depend on the
// order in which other statics are initialised.
Registry& ProfileT::classKeywordTable() {
    static Registry table;
    return table;
}

// Fills the shared class table once, however many profiles call this. kerningLen and kerningLength
// lead to the same reader; write uses the shorter one. A new keyword needs a row here as well as
// its line in write.
void ProfileT::declareClassKeywords() {
    static bool declared = false;
    if (declared) return;
    declared = true;
    declareMemberKeywords(*this, {{"text", readText},
                                  {"kerning", readKerning},
                                  {"kerningLen", readKerningLength},
                                  {"kerningLength", readKerningLength},
                                  {"eMWidth", readEMWidth},
                                  {"fontName", readFontName},
                                  {"justify", readJustify},
                                  {"textParms", readTextParms},
                                  {"fontParms", readFontParms},
                                  {"fontPSize", readFontPSize},
                                  {"ip", readGlyph},
                                  {"cc", readContour},
                                  {"c", readSegment},
                                  {"p", readPoint},
                                  {"end", Serializable::endHandler}});
}

int32_t ProfileT::write(SceneStream& stream) {
    if (int32_t r = Profile::write(stream); r != 0) return r;
    int32_t r = 0;
    // Keeps the first failure in r: once a line fails, later calls write nothing, so the steps
    // below need not each check the result.
    auto put = [&]() {
        if (r == 0) r = stream.writeLine();
    };
    if (text_) {
        // A text too long for one line is cut rather than refused: a refused block would stay open and swallow
        // every member written after it.
        stream.setLine("text \"%s\"\n", fittingText(*text_).c_str());
        put();
    }
    const int32_t kernings = kerningCount();
    if (kernings >= 1) {
        // The length must come before the values, because readKerning drops whatever lies beyond
        // the current kerning count.
        stream.setLine("kerningLen %d\n", kernings);
        put();
        for (int32_t start = 0; start < kernings; start += 10) {
            // Values go out in groups of at most ten, each led by its start index and size: 12
            // values give the headers "kerning 0 10" and "kerning 10 2".
            const int32_t n = std::min(10, kernings - start);
            stream.setLine("kerning %d %d ", start, n);
            put();
            for (int32_t i = start; i < start + n; ++i) {
                stream.setLine("%s", "");
                stream.appendFixed(kerning_[static_cast<size_t>(i)], 6);
                stream.appendToLine(i + 1 == kernings ? "\n" : " ");
                put();
            }
        }
    }
    stream.setLine("justify \"%s\"\n", justifyWord(justify_));
    put();
    if (r == 0) r = stream.writeNumbersLine("textParms", {leading_, tracking_});
    // Without a font name the profile's lines end here, so the font metrics, size, glyph records
    // and eMWidth are not written.
    if (!fontName_) return r;

    stream.setLine("fontName \"%s\" %d\n", escapeSceneText(fontName_->c_str()).c_str(), fontFlags_);
    put();
    if (r == 0) r = stream.writeNumbersLine("fontParms", {lineHeight_, bboxWidth_});
    if (r == 0) r = stream.writeNumbersLine("fontPSize", {fontPSize_});
    // Every code gets a record, even one with no contours. Reading such a record clears the glyph,
    // so curves the profile held for that code before do not survive.
    for (int32_t code = 0; code < kGlyphCount && r == 0; ++code) {
        const InputProfile2& g = glyphs_[static_cast<size_t>(code)];
        stream.setLine("ip %d ", code);
        stream.appendFixed(advances_[static_cast<size_t>(code)], 6);
        stream.appendToLine(" ");
        stream.appendFixed(lsbs_[static_cast<size_t>(code)], 6);
        stream.appendToLine(" %d\n", g.curveCount());
        put();
        for (int32_t c = 0; c < g.curveCount() && r == 0; ++c) {
            const CompositeCurve2& chain = g.curve(c);
            stream.setLine("cc %d %d\n", chain.hasFlags(CompositeCurve2::kClosed) ? 1 : 0, chain.segmentCount());
            put();
            for (int32_t s = 0; s < chain.segmentCount() && r == 0; ++s) {
                const Curve2& segment = chain.segment(s);
                stream.setLine("c %d %d %d\n", segment.flags(), segment.type(), segment.pointCount());
                put();
                for (int32_t i = 0; i < segment.pointCount() && r == 0; ++i) {
                    stream.setLine("p %d ", i);
                    stream.appendFixed(segment.point(i).x, 6);
                    stream.appendToLine(" ");
                    stream.appendFixed(segment.point(i).y, 6);
                    stream.appendToLine("\n");
                    put();
                }
            }
        }
    }
    if (r == 0) r = stream.writeNumbersLine("eMWidth", {eMWidth_});
    return r;
}

void ProfileT::beginGlyph(int32_t code, double advance, double lsb, int32_t contours) {
    (void)contours; // the record grows as its contours arrive
    // The code comes straight from the text and indexes three arrays of kGlyphCount entries below.
    if (code < 0 || code >= kGlyphCount) return;
    const size_t c = static_cast<size_t>(code);
    advances_[c] = static_cast<float>(advance);
    lsbs_[c] = static_cast<float>(lsb);
    // A second record for the same code replaces the first instead of adding contours to it.
    glyphs_[c].clear();
    currentGlyph_ = &glyphs_[c];
}

void ProfileT::beginContour(bool closed, int32_t segments) {
    (void)segments;
    if (currentGlyph_ == nullptr) return;
    CompositeCurve2& chain = currentGlyph_->addCurve();
    // The record's storage may hand back a chain it used before.
    chain.clear();
    // Clears all the flags first, so that closed is the only one a chain can start with.
    chain.setFlags(0xFFFFFFFFu, 0);
    if (closed) chain.setFlags(CompositeCurve2::kClosed, 1);
}

// Appends a segment to the last contour of the current glyph; without a glyph or contour it is
// ignored and 0 is returned. The order of lines therefore matters: ip, then cc, then c, then p.
int32_t ProfileT::addSegment(int32_t flags, int32_t type, int32_t points) {
    if (currentGlyph_ == nullptr || currentGlyph_->curveCount() == 0) return 0;
    if (points < 0) return -1;
    // The total runs across glyphs, as beginGlyph does not reset it, and it is checked before any
    // point is added. Sixteen segments of 65536 points reach kMaxGlyphPoints exactly and pass; one
    // more point fails.
    glyphPointsRead_ += points;
    if (glyphPointsRead_ > kMaxGlyphPoints) return -1;
    CompositeCurve2& chain = currentGlyph_->curve(currentGlyph_->curveCount() - 1);
    Curve2& segment = chain.addSegment();
    segment.reset();
    segment.setFlags(static_cast<uint16_t>(flags), 1);
    segment.setType(static_cast<int16_t>(type));
    // Placeholder points give the segment its full size now, so setSegmentPoint can overwrite them
    // by index.
    for (int32_t i = 0; i < points; ++i) segment.addPoint(Point2(0, 0));
    return 0;
}

void ProfileT::setSegmentPoint(int32_t i, const Point2& p) {
    if (currentGlyph_ == nullptr || currentGlyph_->curveCount() == 0) return;
    CompositeCurve2& chain = currentGlyph_->curve(currentGlyph_->curveCount() - 1);
    if (chain.segmentCount() == 0) return;
    Curve2& segment = chain.segment(chain.segmentCount() - 1);
    // An index outside the size announced by the segment line is ignored; points are only replaced
    // here, never added.
    if (i < 0 || i >= segment.pointCount()) return;
    segment.setPoint(p, i);
    // The length is measured once, when the last index arrives. This relies on points coming in
    // ascending order, as write puts them out; otherwise it would be measured with some points
    // still at (0, 0).
    if (i == segment.pointCount() - 1) segment.updateLength();
}

} // namespace qx
