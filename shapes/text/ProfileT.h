// ProfileT: the text profile. It keeps the glyphs of character codes 0..255 of one font as editable curves, with
// each glyph's advance and left side bearing, all scaled so that the font's box is 100 units high; it lays its text
// out with them and flattens the laid-out curves into an outline set on demand, cached under its change stamp.
//
// Scene text stores the glyph curves themselves, so a scene brings its text objects back without the font file.
//
//   ProfileT* text = new ProfileT(&scene, "profile1");   // loads the default font (TextSettings.h)
//   text->setFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", -1);
//   text->setText("Hello\nWorld");
//   const PolyMesh2* outlines = text->getCurves(0.25, 20, &stamp);
//
// Layout units: a line step of lineHeight x leading, letter spacing of bboxWidth x tracking, kerning in eMWidth
// units; none of these follow the glyph size (fontPSize, percent).
#pragma once

#include "scene/core/ReadError.h"
#include "scene/core/Registry.h"
#include "scene/math/Point2.h"
#include "scene/profile/Profile.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qx {

class ProfileT : public Profile {
public:
    static constexpr int32_t kGlyphCount = 256;
    static constexpr int32_t kMaxFontNameLength = 127;
    static constexpr int32_t kJustifyLeft = 0, kJustifyCenter = 1, kJustifyRight = 2;
    // Bounds on what scene text may ask for. Real glyph sets hold a few ten thousand points and a text of 4095
    // characters a few hundred thousand; anything beyond these comes from damaged or hostile text.
    static constexpr int32_t kMaxKerningCount = 1 << 16;
    static constexpr int32_t kMaxSegmentPoints = 1 << 16;
    static constexpr int64_t kMaxGlyphPoints = 1 << 20;
    static constexpr int64_t kMaxLaidOutPoints = 1 << 22;

    ProfileT(SceneInterface* owner, const char* name);
    ProfileT(SceneInterface* owner, const char* name, const ProfileT& source);
    ProfileT(SceneInterface* owner, const ProfileT& source, CopyMode mode);
    ~ProfileT() override = default;

    // Scene text.
    int32_t write(SceneStream& stream) override;
    Registry& keywordTable() override { return classKeywordTable(); }
    static Registry& classKeywordTable();
    const char* className() const override { return "ProfileT"; }
    void markChanged() override { setChanged(true); }

    // Profile contract.
    uint32_t stamp() override { return stamp_; }
    // Raises the stamp and leaves the layout stamp, so the next getCurves lays out and flattens again.
    void touch() override;
    InputProfile2* sourceCurves() override { return &laidOut_; }
    const PolyMesh2* getOutlines(double step, double creaseDegrees, uint32_t* stampOut) override;
    Box2 bounds() override { return outlineBounds(outlineCache_); }

    // Takes every field of source and keeps its own name; lays out anew on next use.
    ProfileT& assign(const ProfileT& source);

    // Setters. Text, font name, font, justification and layout values invalidate the layout; the others only store
    // and take effect at the next layout something else causes.
    void setText(const char* text);
    void setFontName(const char* name);
    // 0, or -1 when the font cannot be read (the profile is then unchanged); why, in *why when one is given.
    [[nodiscard]] int32_t setFont(const char* path, int32_t flags, ReadError* why = nullptr);
    void setJustify(int16_t justify);
    void setLayout(double leading, double tracking);
    void getLayout(double* leading, double* tracking) const;
    void setKerning(const double* values, int32_t n);
    // Shrinking keeps the first n values; growing (or setting from none) gives n zeros.
    void setKerningCount(int32_t n);
    // 0, or -1 outside 0 .. kerningCount - 1.
    [[nodiscard]] int32_t setKerningAt(int32_t i, double value);
    void setFontFlags(int32_t flags) { fontFlags_ = flags; }
    void setFontMetrics(double lineHeight, double bboxWidth);
    void setFontPSize(double percent) { fontPSize_ = percent; }
    void setEMWidth(double width) { eMWidth_ = width; }

    // Reads the glyphs 0..255 of a font; 0, or -1 with the profile unchanged when the font cannot be read.
    [[nodiscard]] int32_t loadFont(const char* path, int32_t flags);
    // Rebuilds the laid-out curves; 0, or -1 when the text would lay out more than kMaxLaidOutPoints points.
    [[nodiscard]] int32_t layoutText();
    [[nodiscard]] int32_t rebuildOutlines(double creaseDegrees);

    // The glyph lines of scene text, filling one glyph record at a time.
    void beginGlyph(int32_t code, double advance, double lsb, int32_t contours);
    void beginContour(bool closed, int32_t segments);
    // 0, or -1 when the points would exceed the profile's glyph point budget.
    [[nodiscard]] int32_t addSegment(int32_t flags, int32_t type, int32_t points);
    void setSegmentPoint(int32_t i, const Point2& p);

    const char* text() const { return text_ ? text_->c_str() : nullptr; }
    const char* fontName() const { return fontName_ ? fontName_->c_str() : nullptr; }
    int32_t justify() const { return justify_; }
    double leading() const { return leading_; }
    double tracking() const { return tracking_; }
    int32_t kerningCount() const { return static_cast<int32_t>(kerning_.size()); }
    double kerningAt(int32_t i) const { return kerning_[static_cast<size_t>(i)]; }
    double eMWidth() const { return eMWidth_; }
    int32_t fontFlags() const { return fontFlags_; }
    double fontPSize() const { return fontPSize_; }
    float lineHeight() const { return lineHeight_; }
    float bboxWidth() const { return bboxWidth_; }
    const InputProfile2& glyph(int32_t code) const { return glyphs_[static_cast<size_t>(code)]; }
    float advance(int32_t code) const { return advances_[static_cast<size_t>(code)]; }
    float lsb(int32_t code) const { return lsbs_[static_cast<size_t>(code)]; }
    const InputProfile2& laidOut() const { return laidOut_; }
    const ProfileOutline& outlineCache() const { return outlineCache_; }
    double cachedStep() const { return cachedStep_; }
    uint32_t layoutStamp() const { return layoutStamp_; }
    uint32_t outlineStamp() const { return outlineStamp_; }

private:
    void declareClassKeywords();
    void copyFields(const ProfileT& source);
    void invalidateLayout();
    // Success also for a null path, which loads nothing.
    [[nodiscard]] ReadError readFont(const char* path, int32_t flags);
    // The font name and flags of a font just loaded from path.
    void nameFont(const char* path, int32_t flags);

    int32_t justify_ = kJustifyCenter;
    double leading_ = 1.2;
    double tracking_ = 0;
    std::optional<std::string> text_;
    std::vector<double> kerning_;
    double eMWidth_ = 0;
    std::optional<std::string> fontName_;
    int32_t fontFlags_ = -1;
    double fontPSize_ = 100.0;
    std::array<InputProfile2, kGlyphCount> glyphs_;
    std::array<float, kGlyphCount> advances_{};
    std::array<float, kGlyphCount> lsbs_{};
    float lineHeight_ = 0;
    float bboxWidth_ = 0;
    InputProfile2* currentGlyph_ = nullptr;
    int64_t glyphPointsRead_ = 0;
    double cachedStep_ = 0;
    uint32_t layoutStamp_ = 0;
    uint32_t outlineStamp_ = 0;
    InputProfile2 laidOut_;
    ProfileOutline outlineCache_;
    uint32_t stamp_ = 1;
};

// The text as scene text carries it between double quotes: line breaks and tabs as \r \n \t, a backslash doubled
// and a double quote escaped; a backslash that would stand just before the closing quote is written \134, since
// the token reader would take it as escaping the quote.
std::string escapeSceneText(const char* text);
// The reverse, after the token reader has turned \" into a quote: \r \n \t, \\ and \134 become their bytes; any
// other backslash is kept as it stands, so text written before backslashes were doubled reads as it did.
std::string unescapeSceneText(const char* token);

// Lets scene text create text profiles ("begin ProfileT") and scenes copy and assign them. Run once at start-up.
void registerProfileTClass();

} // namespace qx
