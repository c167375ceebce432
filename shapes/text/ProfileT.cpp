/*
 * Turns a text and a font into flattened outlines. Reading a font fills the glyph table and
 * metrics, scaled to a common line height; getOutlines has the text laid out into laidOut_ when
 * needed, then flattens that into a cache held for one step. Stamps tie the stages together: the
 * text, font and layout setters raise stamp_, and a layoutStamp_ or outlineStamp_ that differs
 * from it marks that stage as stale.
 */
#include "shapes/text/ProfileT.h"

#include "scene/core/ChangeStamp.h"
#include "scene/doc/SceneX.h"
#include "scene/io/PathName.h"
#include "scene/member/MemberClassTable.h"
#include "shapes/fonts/ConvertGlyphOutline.h"
#include "shapes/fonts/FontFile.h"
#include "shapes/text/TextSettings.h"

#include <memory>
#include <utility>

namespace qx {

// A default font that is unset or unreadable is noted rather than thrown: the member still exists,
// without a font name, and setFont can supply a font later.
ProfileT::ProfileT(SceneInterface* owner, const char* name) : Profile(owner, name) {
    declareClassKeywords();
    const char* path = defaultFontPath();
    if (path[0] == '\0') {
        noteDefaultFontFailure(path, "no default font is set");
        return;
    }
    if (ReadError e = readFont(path, -1); !e.ok()) {
        noteDefaultFontFailure(path, e.text());
        return;
    }
    nameFont(path, -1);
    noteDefaultFontLoaded();
}

ProfileT::ProfileT(SceneInterface* owner, const char* name, const ProfileT& source) : Profile(owner, name, source) {
    copyFields(source);
    // Differs from the 0 that copyFields leaves in layoutStamp_, so the first getOutlines lays out
    // the text.
    stamp_ = 1;
}

ProfileT::ProfileT(SceneInterface* owner, const ProfileT& source, CopyMode mode) : Profile(owner, source, mode) {
    copyFields(source);
    stamp_ = 1;
}

void ProfileT::copyFields(const ProfileT& source) {
    justify_ = source.justify_;
    leading_ = source.leading_;
    tracking_ = source.tracking_;
    lineHeight_ = source.lineHeight_;
    bboxWidth_ = source.bboxWidth_;
    fontPSize_ = source.fontPSize_;
    eMWidth_ = source.eMWidth_;
    text_ = source.text_;
    fontName_ = source.fontName_;
    fontFlags_ = source.fontFlags_;
    // Taken whole, also when the source has none: an assignment (undo, a merge) must not leave the spacing of the
    // text it replaces on the text it brings.
    kerning_ = source.kerning_;
    advances_ = source.advances_;
    lsbs_ = source.lsbs_;
    for (int32_t c = 0; c < kGlyphCount; ++c) glyphs_[c].assign(source.glyphs_[c]);
    laidOut_.assign(source.laidOut_);
    outlineCache_ = source.outlineCache_;
    cachedStep_ = source.cachedStep_;
    currentGlyph_ = nullptr;
    // The copy carries the cache but lays out and flattens anew on first use.
    layoutStamp_ = outlineStamp_ = 0;
}

// Raises the target's own stamp rather than restarting at 1, so that a user who recorded the old
// number notices the change.
ProfileT& ProfileT::assign(const ProfileT& source) {
    if (&source == this) return *this;
    copyFields(source);
    stamp_ = bumpStamp(stamp_);
    return *this;
}

void ProfileT::touch() {
    stamp_ = bumpStamp(stamp_);
}

void ProfileT::invalidateLayout() {
    layoutStamp_ = 0;
    stamp_ = bumpStamp(stamp_);
}

void ProfileT::setText(const char* text) {
    if (text != nullptr)
        text_ = std::string(text);
    else
        text_.reset();
    invalidateLayout();
}

// Changes the recorded name only, cut to kMaxFontNameLength; the glyphs stay those of the last
// font read.
void ProfileT::setFontName(const char* name) {
    if (name != nullptr)
        fontName_ = std::string(name).substr(0, kMaxFontNameLength);
    else
        fontName_.reset();
    invalidateLayout();
}

// The font is read before it is named, so a failure leaves the old name, flags and stamps
// standing. A null path reads nothing yet counts as success, and only the layout is invalidated.
int32_t ProfileT::setFont(const char* path, int32_t flags, ReadError* why) {
    ReadError e = readFont(path, flags);
    if (!e.ok()) {
        if (why != nullptr) *why = std::move(e);
        return -1;
    }
    nameFont(path, flags);
    return 0;
}

void ProfileT::nameFont(const char* path, int32_t flags) {
    if (path != nullptr) {
        char name[kMaxFontNameLength + 1];
        PathName(path).fileName(name, sizeof name);
        fontName_ = std::string(name);
        fontFlags_ = flags;
    }
    invalidateLayout();
}

void ProfileT::setJustify(int16_t justify) {
    justify_ = justify;
    invalidateLayout();
}

void ProfileT::setLayout(double leading, double tracking) {
    leading_ = leading;
    tracking_ = tracking;
    invalidateLayout();
}

void ProfileT::getLayout(double* leading, double* tracking) const {
    if (leading != nullptr) *leading = leading_;
    if (tracking != nullptr) *tracking = tracking_;
}

void ProfileT::setKerning(const double* values, int32_t n) {
    setKerningCount(n);
    for (int32_t i = 0; i < kerningCount() && values != nullptr; ++i) kerning_[static_cast<size_t>(i)] = values[i];
}

// An equal or smaller count keeps the leading values, a larger one starts over with zeros: from
// five values, 3 keeps the first three, while 8 gives eight zeros.
void ProfileT::setKerningCount(int32_t n) {
    if (n < 0) n = 0;
    if (!kerning_.empty() && static_cast<size_t>(n) <= kerning_.size())
        kerning_.resize(static_cast<size_t>(n));
    else
        kerning_.assign(static_cast<size_t>(n), 0.0);
}

int32_t ProfileT::setKerningAt(int32_t i, double value) {
    if (i < 0 || i >= kerningCount()) return -1;
    kerning_[static_cast<size_t>(i)] = value;
    return 0;
}

void ProfileT::setFontMetrics(double lineHeight, double bboxWidth) {
    lineHeight_ = static_cast<float>(lineHeight);
    bboxWidth_ = static_cast<float>(bboxWidth);
}

int32_t ProfileT::loadFont(const char* path, int32_t flags) {
    return readFont(path, flags).ok() ? 0 : -1;
}

// Each failure returns before the glyphs and metrics are touched, so the font read earlier remains
// in place.
ReadError ProfileT::readFont(const char* path, int32_t flags) {
    setFontDebug(0);
    if (path == nullptr) return ReadError();
    auto font = std::make_unique<FontFile>(path, flags);
    if (font->failed()) return font->readError();
    // The font readers refuse a font whose box has no height, so only a path of no font kind (which loads nothing
    // and says so on standard error) gets here; the test keeps the scale below finite regardless.
    if (font->bboxHeight() <= 0) return ReadError(ReadCode::kUnknownFormat, "unreadable font");
    // Brings every font to a box height of 100: a box 2000 high and 1000 wide gives scale 0.05 and
    // bboxWidth_ 50, and an advance of 1200 becomes 60.
    const double scale = 100.0 / font->bboxHeight();
    lineHeight_ = static_cast<float>(font->bboxHeight() * scale);
    bboxWidth_ = static_cast<float>(font->bboxWidth() * scale);
    // Emptying all slots first keeps outlines of the old font from surviving under codes the new
    // one lacks.
    for (InputProfile2& g : glyphs_) g.clear();
    for (int32_t i = 0; i < font->glyphCount(); ++i) {
        const GlyphOutline& glyph = font->glyphAt(i);
        if (glyph.charCode < 0 || glyph.charCode >= kGlyphCount) continue;
        const size_t code = static_cast<size_t>(glyph.charCode);
        // A later glyph of the same code replaces an earlier one.
        glyphs_[code].clear();
        advances_[code] = static_cast<float>(glyph.advance * scale);
        lsbs_[code] = static_cast<float>(glyph.lsb * scale);
        convertGlyphOutline(*font, glyph, glyphs_[code], static_cast<float>(scale));
    }
    eMWidth_ = static_cast<double>(advances_['M']) + static_cast<double>(lsbs_['M']);
    return ReadError();
}

// The result points at the profile's own cache, which a later call at another step overwrites.
// With no other change, asking at step 3, again at 3, then at 0.5 flattens twice, and each
// flattening raises the stamp handed out.
const PolyMesh2* ProfileT::getOutlines(double step, double creaseDegrees, uint32_t* stampOut) {
    if (stamp_ != layoutStamp_ && layoutText() != 0) return nullptr;
    // The crease angle is not compared: a change of it reaches the profile as a raised stamp.
    if (!(stamp_ == outlineStamp_ && step == cachedStep_)) {
        // Set before the call because rebuildOutlines takes its step from this field.
        cachedStep_ = step;
        if (rebuildOutlines(creaseDegrees) != 0) return nullptr;
    }
    if (stampOut != nullptr) *stampOut = stamp_;
    return &outlineCache_;
}

int32_t ProfileT::rebuildOutlines(double creaseDegrees) {
    outlineCache_.clear();
    if (int32_t r = laidOut_.flatten(cachedStep_, creaseDegrees, outlineCache_); r != 0) return r;
    for (int32_t i = 0; i < outlineCache_.polygonCount(); ++i) outlineCache_.measurePolygon(i);
    stamp_ = bumpStamp(stamp_);
    // Flattening has just raised stamp_, so the layout's stamp must follow as well; otherwise the
    // next getOutlines would lay out unchanged text again.
    layoutStamp_ = outlineStamp_ = stamp_;
    return 0;
}

void registerProfileTClass() {
    MemberClass m = copyableMemberClass<ProfileT>("ProfileT", SceneMember::kProfile, "profile%d");
    // The copy mode is ignored, as assign takes the source's whole content in each case. The casts
    // rely on both members being ProfileT.
    m.assign = [](SceneMember& target, SceneMember& source, CopyMode) {
        static_cast<ProfileT&>(target).assign(static_cast<ProfileT&>(source));
    };
    m.touch = [](SceneMember& p) { static_cast<ProfileT&>(p).touch(); };
    registerMemberClass(m);
}

} // namespace qx
