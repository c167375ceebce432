/*
 * Holds the settings of one object style and moves them between memory and the scene text. Each
 * keyword handler reads a value and passes it to the public setter that editing code also calls,
 * so a loaded line has the same side effects as an edit, and the order of lines matters. The hole
 * side can track the perimeter side in profile, intervals and x scale; while a track flag is on,
 * the matching hole setter does nothing and the hole getter answers from the perimeter. Setters
 * raise the caps counter, the edge counter or both to record what a change touches. Profiles and
 * materials are kept as names and looked up at each use, with saved stamps telling whether a
 * profile has changed since its outlines were last fetched.
 */
#include "scene/style/ObjectXStyle.h"

#include "scene/core/ChangeStamp.h"
#include "scene/io/SceneStream.h"
#include "scene/material/MaterialX.h"
#include "scene/member/KeywordRows.h"
#include "scene/member/SceneInterface.h"
#include "scene/profile/Profile.h"

#include <cstdio>
#include <cstring>

namespace qx {

namespace {

// The material given to each slot by fillDefaultMaterials and resetMaterials; it is bound by name
// only, so the slots can be filled before such a material exists.
constexpr const char* kDefaultMaterial = "defaultMtl";
// Words after "begin" and "end" are read into buffers of this size.
constexpr int32_t kBlockWordSize = 64;

// The cast is unchecked. It holds because the handlers that use it are listed only in
// declareKeywords, so the object they get is a style.
ObjectXStyle& styleOf(Serializable& object) {
    return static_cast<ObjectXStyle&>(object);
}

// Names share one table with every kind of member: only a profile is used as one.
Profile* profileOf(const NameRef& name) {
    // The object is taken as a SceneMember first because its kind must be read before it can be
    // treated as a profile. A name with no object behind it gives null, which callers treat as
    // having no profile.
    auto* member = static_cast<SceneMember*>(name.object());
    if (member == nullptr || member->kind() != SceneMember::kProfile) return nullptr;
    return dynamic_cast<Profile*>(member);
}

// Zero for a missing profile and for one without source curves, so loops that run up to the count
// simply do nothing.
int32_t curveCountOf(Profile* profile) {
    if (profile == nullptr) return 0;
    InputProfile2* curves = profile->sourceCurves();
    return curves != nullptr ? curves->curveCount() : 0;
}

// A value that cannot be read leaves the field as it was; the line still counts as read.
template <void (ObjectXStyle::*Set)(uint8_t)>
int32_t readTrackFlag(SceneStream& stream, Serializable& object) {
    // The flag is folded to 0 or 1 before it is narrowed to a byte: setTrackProfile compares
    // trackProperties_ with exactly 1, and a plain cast would turn 256 into 0.
    int32_t v = 0;
    if (stream.readBool(v) == 0) (styleOf(object).*Set)(v != 0 ? 1 : 0);
    return 0;
}

// Passes the number on as read, without the limit that readExtent applies; used for the face
// offset, the spike angle and the pull-back distance.
template <void (ObjectXStyle::*Set)(double)>
int32_t readNumber(SceneStream& stream, Serializable& object) {
    double v = 0;
    if (stream.readDouble(v) == 0) (styleOf(object).*Set)(v);
    return 0;
}

// Sizes and scales of the mesh: held within the largest the system takes.
template <void (ObjectXStyle::*Set)(double)>
int32_t readExtent(SceneStream& stream, Serializable& object, const char* keyword) {
    // The limit is applied before the setter runs, so with tracking on the held value is also the
    // one copied to the hole scale.
    double v = 0;
    if (stream.readDouble(v) == 0) (styleOf(object).*Set)(heldSceneValue(keyword, v));
    return 0;
}

// A keyword handler receives only the stream and the object, so these three small functions supply
// the keyword that readExtent needs.
int32_t readPerimXScale(SceneStream& stream, Serializable& object) {
    return readExtent<&ObjectXStyle::setPerimXScale>(stream, object, "perimXScale");
}
int32_t readHoleXScale(SceneStream& stream, Serializable& object) {
    return readExtent<&ObjectXStyle::setHoleXScale>(stream, object, "holeXScale");
}
int32_t readDepth(SceneStream& stream, Serializable& object) {
    return readExtent<&ObjectXStyle::setDepth>(stream, object, "depth");
}

// Only the name is stored here. The profile is looked up when it is used, so it may come later in
// the text than the style that names it.
template <void (ObjectXStyle::*Set)(const char*)>
int32_t readProfileName(SceneStream& stream, Serializable& object) {
    char token[SceneStream::kTokenSize];
    if (stream.readToken(token, sizeof token) == 0) (styleOf(object).*Set)(token);
    return 0;
}

// Bits is fixed for each keyword, so a line such as "backPart 0" clears that one part and leaves
// the other bits of the mask alone.
template <uint16_t Bits>
int32_t readPart(SceneStream& stream, Serializable& object) {
    int32_t v = 0;
    if (stream.readBool(v) == 0) styleOf(object).setPart(v, Bits);
    return 0;
}

// The value is a slot number, so unlike a track flag it is passed on without being folded to 0 or
// 1.
template <void (ObjectXStyle::*Set)(int32_t)>
int32_t readSlot(SceneStream& stream, Serializable& object) {
    int32_t v = 0;
    if (stream.readBool(v) == 0) (styleOf(object).*Set)(v);
    return 0;
}

// Expects the slot and then the name, as in: material 2 "name". If either cannot be read, nothing
// is set and loading goes on; a slot outside the list is dropped by setMaterial.
int32_t readMaterial(SceneStream& stream, Serializable& object) {
    int32_t slot = 0;
    char token[SceneStream::kTokenSize];
    if (stream.readBool(slot) != 0) return 0;
    if (stream.readToken(token, sizeof token) != 0) return 0;
    styleOf(object).setMaterial(slot, token);
    return 0;
}

int32_t readMitreMethod(SceneStream& stream, Serializable& object) {
    char token[SceneStream::kTokenSize];
    if (stream.readToken(token, sizeof token) != 0) return 0;
    // Only the exact word selects the complex joins; anything else stored reads as the fast ones.
    styleOf(object).setMitreMethod(std::strcmp(token, "complex") == 0 ? ObjectXStyle::kComplexMitre
                                                                      : ObjectXStyle::kFastMitre);
    return 0;
}

int32_t readBegin(SceneStream& stream, Serializable& object);
int32_t readEnd(SceneStream& stream, Serializable& object);

} // namespace

// The property blocks are reached only from here, so the "begin" handler pushes them on the style's behalf.
struct ObjectXStyleBlocks {
    static ProfileProperty& perim(ObjectXStyle& s) { return s.perimProperties_; }
    static ProfileProperty& hole(ObjectXStyle& s) { return s.holeProperties_; }
};

namespace {

// Pushing a block makes it the top of the stream, so the lines that follow go to its handlers and
// not to the style's. An unknown block word fails the command, where the value handlers above let
// a bad value pass, because the lines inside an unknown block would otherwise be taken as the
// style's own.
int32_t readBegin(SceneStream& stream, Serializable& object) {
    char word[kBlockWordSize];
    if (stream.readToken(word, sizeof word) != 0) return -1;
    if (std::strcmp(word, "perimProperties") == 0) {
        stream.push(&ObjectXStyleBlocks::perim(styleOf(object)));
        return 0;
    }
    if (std::strcmp(word, "holeProperties") == 0) {
        stream.push(&ObjectXStyleBlocks::hole(styleOf(object)));
        return 0;
    }
    return -1;
}

// Popping hands the following lines back to whatever object was reading before the style. The word
// must match first: with any other word the style stays on the stack and the command fails.
int32_t readEnd(SceneStream& stream, Serializable&) {
    char word[kBlockWordSize];
    if (stream.readToken(word, sizeof word) != 0) return -1;
    if (std::strcmp(word, "ObjectXStyle") != 0) return -1;
    stream.pop();
    return 0;
}

} // namespace

// One table serves the whole class and is built on the first call, so it does not depend on the
// order in which static objects of other source files are constructed.
Registry& ObjectXStyle::classKeywordTable() {
    static Registry table(Registry::kDefaultBuckets);
    return table;
}

// The template arguments tie each keyword to its setter or part bit at compile time. A new setting
// needs a row here as well as a line in write, or it will not survive saving and loading.
void ObjectXStyle::declareKeywords() {
    declareMemberKeywords(*this, {{"perim", readProfileName<&ObjectXStyle::setPerimProfile>},
                                  {"hole", readProfileName<&ObjectXStyle::setHoleProfile>},
                                  {"frontPart", readPart<kFrontPart>},
                                  {"backPart", readPart<kBackPart>},
                                  {"perimPart", readPart<kPerimPart>},
                                  {"holePart", readPart<kHolePart>},
                                  {"perimXScale", readPerimXScale},
                                  {"holeXScale", readHoleXScale},
                                  {"frontFaceOffset", readNumber<&ObjectXStyle::setFrontFaceOffset>},
                                  {"spikeAngle", readNumber<&ObjectXStyle::setSpikeAngle>},
                                  {"pullBackDistance", readNumber<&ObjectXStyle::setPullBackDistance>},
                                  {"depth", readDepth},
                                  {"frontMtlidx", readSlot<&ObjectXStyle::setFrontMtlidx>},
                                  {"backMtlidx", readSlot<&ObjectXStyle::setBackMtlidx>},
                                  {"mitreMethod", readMitreMethod},
                                  {"material", readMaterial},
                                  {"trackProfile", readTrackFlag<&ObjectXStyle::setTrackProfile>},
                                  {"trackProperties", readTrackFlag<&ObjectXStyle::setTrackProperties>},
                                  {"trackXScale", readTrackFlag<&ObjectXStyle::setTrackXScale>},
                                  {"begin", readBegin},
                                  {"end", readEnd}});
}

// The mask is stored directly and cut to 16 bits; setPart is not used, so construction raises no
// counter for it.
ObjectXStyle::ObjectXStyle(SceneInterface* owner, const char* name, int32_t partMask)
    : SceneMember(owner, kObjectStyle, name) {
    perimProperties_.reset();
    holeProperties_.reset();
    declareKeywords();
    partMask_ = static_cast<uint16_t>(partMask);
    fillDefaultMaterials();
}

// Does not run fillDefaultMaterials, whose entries would come ahead of the appended ones and shift
// the source's slots. The source's stamps and counters are not taken over, so the copy does its
// own tracking of profile changes.
ObjectXStyle::ObjectXStyle(SceneInterface* owner, const char* name, const ObjectXStyle& source)
    : SceneMember(owner, kObjectStyle, name) {
    copySettings(source);
    perim_ = source.perim_;
    hole_ = source.hole_;
    frontMtlidx_ = source.frontMtlidx_;
    backMtlidx_ = source.backMtlidx_;
    perimProperties_ = source.perimProperties_;
    holeProperties_ = source.holeProperties_;
    for (const NameRef& m : source.materials_) materials_.append(m);
    if (owner != nullptr && owner != source.owner()) nameInOwnScene();
}

// Copies the plain values only; profile names, material slots and interval sets are left to the
// caller. The fields are assigned directly because the track setters have side effects:
// setTrackXScale, for one, would overwrite the hole scale just copied with the perimeter's. No
// counter is raised.
void ObjectXStyle::copySettings(const ObjectXStyle& source) {
    partMask_ = source.partMask_;
    spikeAngle_ = source.spikeAngle_;
    pullBackDistance_ = source.pullBackDistance_;
    frontFaceOffset_ = source.frontFaceOffset_;
    perimXScale_ = source.perimXScale_;
    holeXScale_ = source.holeXScale_;
    depth_ = source.depth_;
    mitreMethod_ = source.mitreMethod_;
    trackProfile_ = source.trackProfile_;
    trackProperties_ = source.trackProperties_;
    trackXScale_ = source.trackXScale_;
}

void ObjectXStyle::fillDefaultMaterials() {
    // Clearing first keeps the list at kMaterialSlots entries when resetDefaults calls this on a
    // style that the constructor has already filled.
    materials_.clear();
    for (int32_t i = 0; i < kMaterialSlots; ++i) {
        // A style that belongs to a scene must bind its names in that scene's registry; the form
        // without a registry is for a style with no owner. The setters below make the same choice.
        if (owner() != nullptr)
            materials_.append(NameRef(owner()->nameRegistry(), kDefaultMaterial));
        else
            materials_.append(NameRef(kDefaultMaterial));
    }
}

// Null when the name has no object, when the object is another kind of member, or when its class
// name differs. The kind alone does not settle the class, so the class name is compared before the
// cast.
ObjectXStyle* ObjectXStyle::resolve(const NameRef& name) {
    auto* member = static_cast<SceneMember*>(name.object());
    if (member == nullptr || member->kind() != kObjectStyle) return nullptr;
    if (std::strcmp(member->className(), "ObjectXStyle") != 0) return nullptr;
    return static_cast<ObjectXStyle*>(member);
}

// Passes the mark on to the profiles and materials the style refers to; names that resolve to
// nothing are skipped.
void ObjectXStyle::markChanged() {
    setChanged(true);
    if (Profile* p = profileOf(perim_)) p->markChanged();
    if (Profile* p = profileOf(hole_)) p->markChanged();
    for (const NameRef& m : materials_)
        if (MaterialX* material = MaterialX::resolve(m)) material->markChanged();
}

// ---------------------------------------------------------------------------------------------------------------
// Scene text

int32_t ObjectXStyle::write(SceneStream& stream) {
    int32_t r = SceneMember::write(stream);
    // Shared by every quoted name in this method: each call overwrites the last result, so a name
    // must be put into its line before the next one is quoted. Names too long for the buffer are
    // cut.
    char text[SceneInterface::kNameBufferSize];
    auto quoted = [&](const char* name) {
        std::snprintf(text, sizeof text, "%s", name);
        escapeQuotes(text);
        return text;
    };
    auto number = [&](const char* keyword, double v) { r |= stream.writeNumbersLine(keyword, {v}); };
    auto integer = [&](const char* keyword, int32_t v) {
        stream.setLine("%s %d\n", keyword, v);
        r |= stream.writeLine();
    };
    // The track flags come before the values they govern. On loading, "trackProfile 0" also turns
    // off trackProperties when that is 1, so the trackProperties line has to follow it to have the
    // last word. Likewise "hole" and "holeXScale" are ignored while their flag is on, so the flag
    // must be off before they are read.
    integer("trackProfile", trackProfile_);
    integer("trackProperties", trackProperties_);
    integer("trackXScale", trackXScale_);
    stream.setLine("perim \"%s\"\n", quoted(perim_.name()));
    r |= stream.writeLine();
    // A tracked hole profile is left out because the reader's setHoleProfile would ignore it;
    // loading "perim" fills in both names.
    if (trackProfile_ == 0) {
        stream.setLine("hole \"%s\"\n", quoted(hole_.name()));
        r |= stream.writeLine();
    }
    number("perimXScale", perimXScale_);
    // Left out when tracked, since loading perimXScale sets the hole scale too.
    if (trackXScale_ == 0) number("holeXScale", holeXScale_);
    number("frontFaceOffset", frontFaceOffset_);
    number("spikeAngle", spikeAngle_);
    number("pullBackDistance", pullBackDistance_);
    number("depth", depth_);
    integer("frontPart", partOn(kFrontPart) ? 1 : 0);
    integer("backPart", partOn(kBackPart) ? 1 : 0);
    integer("perimPart", partOn(kPerimPart) ? 1 : 0);
    integer("holePart", partOn(kHolePart) ? 1 : 0);
    integer("frontMtlidx", frontMtlidx_);
    integer("backMtlidx", backMtlidx_);
    // The blocks are not pushed: their lines sit at the style's own indentation.
    stream.setLine("begin perimProperties\n");
    r |= stream.writeLine();
    r |= perimProperties_.write(stream);
    stream.setLine("end perimProperties\n");
    r |= stream.writeLine();
    // With tracking on, holeProperty answers from the perimeter's sets, so the hole's own sets
    // carry nothing worth saving.
    if (trackProperties_ == 0) {
        stream.setLine("begin holeProperties\n");
        r |= stream.writeLine();
        r |= holeProperties_.write(stream);
        stream.setLine("end holeProperties\n");
        r |= stream.writeLine();
    }
    // The index is written with each name, so the reader puts the name into its slot whatever the
    // order of the lines.
    for (int32_t i = 0; i < materials_.count(); ++i) {
        stream.setLine("material %d \"%s\"\n", i, quoted(materials_[i].name()));
        r |= stream.writeLine();
    }
    stream.setLine(mitreMethod_ == kComplexMitre ? "mitreMethod complex\n" : "mitreMethod fast\n");
    r |= stream.writeLine();
    // Results are gathered with a bitwise or, so a failed line does not stop the later ones. The
    // mixed bits mean nothing by themselves, hence the single -1 for any failure.
    return r != 0 ? -1 : 0;
}

// ---------------------------------------------------------------------------------------------------------------
// Editing

void ObjectXStyle::bumpCounter(int32_t i) {
    // Only indexes 0 and 1 have a counter; any other is ignored and does not reach counters_.
    if (i == 0 || i == 1) bumpPartStamp(counters_, i);
}

// The bits may name several parts at once. Turning 0x0004 off in a mask of 0x000F leaves 0x000B;
// the casts bring the result back to 16 bits after integer promotion. Both counters are raised
// even when the mask stays the same.
void ObjectXStyle::setPart(int32_t on, uint16_t bits) {
    if (on != 0)
        partMask_ = static_cast<uint16_t>(partMask_ | bits);
    else
        partMask_ = static_cast<uint16_t>(partMask_ & ~bits);
    raise(kCapsCounter);
    raise(kEdgeCounter);
}

// An unchanged method raises nothing, and a changed one matters to the counters only while the
// perimeter part is on.
void ObjectXStyle::setMitreMethod(int32_t method) {
    if (method == mitreMethod_) return;
    mitreMethod_ = method;
    if (partOn(kPerimPart)) {
        raise(kCapsCounter);
        raise(kEdgeCounter);
    }
}

// This setter and the next two raise both counters whatever parts are on, and also when the value
// is unchanged.
void ObjectXStyle::setFrontFaceOffset(double v) {
    frontFaceOffset_ = v;
    raise(kCapsCounter);
    raise(kEdgeCounter);
}

void ObjectXStyle::setSpikeAngle(double v) {
    spikeAngle_ = v;
    raise(kCapsCounter);
    raise(kEdgeCounter);
}

void ObjectXStyle::setPullBackDistance(double v) {
    pullBackDistance_ = v;
    raise(kCapsCounter);
    raise(kEdgeCounter);
}

void ObjectXStyle::setPerimXScale(double v) {
    perimXScale_ = v;
    if (trackXScale_) holeXScale_ = v;
    if (partOn(kPerimPart)) raise(kEdgeCounter);
    // Needed for a style whose perimeter part is off while its hole part is on: the tracked hole
    // scale has changed, but the test above raised nothing.
    if (trackXScale_ && partOn(kHolePart)) raise(kEdgeCounter);
}

// Ignored while the scale is tracked, so that the hole cannot drift from the perimeter.
void ObjectXStyle::setHoleXScale(double v) {
    if (trackXScale_) return;
    holeXScale_ = v;
    if (partOn(kHolePart)) raise(kEdgeCounter);
}

void ObjectXStyle::setDepth(double v) {
    depth_ = v;
    // With only the front part on, a new depth raises nothing.
    if (partOn(kBackPart | kPerimPart | kHolePart)) raise(kCapsCounter);
}

void ObjectXStyle::setPerimProfile(const char* name) {
    perim_ = owner() != nullptr ? NameRef(owner()->nameRegistry(), name) : NameRef(name);
    // Zero discards the stamp saved for the former profile, which says nothing about the new one;
    // otherwise a chance match would hide the need to fetch its outlines.
    perimStamp_ = 0;
    if (trackProfile_) {
        hole_ = perim_;
        holeStamp_ = 0;
    }
    if (partOn(kPerimPart)) raise(kEdgeCounter);
    if (trackProfile_ && partOn(kHolePart)) raise(kEdgeCounter);
}

// Ignored while the profile is tracked; the name then comes from setPerimProfile.
void ObjectXStyle::setHoleProfile(const char* name) {
    if (trackProfile_) return;
    hole_ = owner() != nullptr ? NameRef(owner()->nameRegistry(), name) : NameRef(name);
    holeStamp_ = 0;
    if (partOn(kHolePart)) raise(kEdgeCounter);
}

// The slot is stored without a range check; materialRef gives null for one outside the list.
void ObjectXStyle::setFrontMtlidx(int32_t slot) {
    frontMtlidx_ = slot;
    if (partOn(kFrontPart)) raise(kCapsCounter);
}

void ObjectXStyle::setBackMtlidx(int32_t slot) {
    backMtlidx_ = slot;
    if (partOn(kBackPart)) raise(kCapsCounter);
}

// An out-of-range slot changes nothing. Which faces use the slot is not examined, so both counters
// are raised.
void ObjectXStyle::setMaterial(int32_t slot, const char* name) {
    if (slot < 0 || slot >= materials_.count()) return;
    materials_[slot] = owner() != nullptr ? NameRef(owner()->nameRegistry(), name) : NameRef(name);
    raise(kCapsCounter);
    raise(kEdgeCounter);
}

void ObjectXStyle::setIntervals(ProfileProperty& property, Profile* profile, int32_t id,
                                const Array<MtlInterval>& list) {
    // The list may be one of this style's own sets, which adding sets could move.
    const Array<MtlInterval> intervals(list);
    // A negative id stands for every curve of the profile: with three curves the loop runs from 0
    // to 2. With no profile the last index is -1 and no set is touched. An id of zero or more
    // selects that one set and is not compared with the curve count.
    int32_t first = id, last = id;
    if (id < 0) {
        first = 0;
        last = curveCountOf(profile) - 1;
    }
    for (int32_t i = first; i <= last; ++i) {
        if (property.findSet(i) == nullptr) property.addSet(i);
        property.findSet(i)->setIntervals(intervals);
    }
    raise(kEdgeCounter);
}

void ObjectXStyle::setPerimIntervals(int32_t id, const Array<MtlInterval>& list) {
    return setIntervals(perimProperties_, perimProfile(), id, list);
}

// Ignored while properties are tracked, because holeProperty would not show the change anyway.
void ObjectXStyle::setHoleIntervals(int32_t id, const Array<MtlInterval>& list) {
    if (trackProperties_) return;
    return setIntervals(holeProperties_, holeProfile(), id, list);
}

void ObjectXStyle::setTrackProfile(uint8_t on) {
    trackProfile_ = on;
    // Copied whether tracking goes on or off. Turning it off therefore starts the hole from the
    // perimeter's current profile, and a hole profile chosen earlier does not come back.
    hole_ = perim_;
    raise(kEdgeCounter);
    // The hole edges cannot keep the perimeter's intervals once they have a profile of their own.
    if (on == 0 && trackProperties_ == 1) setTrackProperties(0);
}

// The perimeter's sets are copied in both directions, so once tracking is off the hole starts with
// equal sets of its own that can then be edited apart.
void ObjectXStyle::setTrackProperties(uint8_t on) {
    trackProperties_ = on;
    holeProperties_ = perimProperties_;
    raise(kEdgeCounter);
}

// As with the other flags, the hole takes the perimeter's current value on any call, so a separate
// hole scale must be set after the flag is turned off.
void ObjectXStyle::setTrackXScale(uint8_t on) {
    trackXScale_ = on;
    holeXScale_ = perimXScale_;
    raise(kEdgeCounter);
}

// Adds sets for curves that have none yet: with one set and three curves it adds ids 1 and 2.
// Surplus sets are kept when the profile has fewer curves than before.
void ObjectXStyle::syncPerimPropertySets() {
    const int32_t n = curveCountOf(perimProfile());
    for (int32_t id = perimProperties_.setCount(); id < n; ++id) perimProperties_.addSet(id);
}

void ObjectXStyle::syncHolePropertySets() {
    const int32_t n = curveCountOf(holeProfile());
    const int32_t k = holeProperties_.setCount();
    if (k >= n) return;
    // The new curves start with the intervals of the last curve there was.
    const MtlIntervalSet* last = holeProperties_.findSet(k - 1);
    const bool haveLast = last != nullptr;
    // Taken as a copy, because adding sets could move the one that last points to. With two sets
    // and four curves, sets 2 and 3 both receive the intervals of set 1; when there was no set to
    // copy from, the new ones stay as addSet made them.
    const Array<MtlInterval> intervals = haveLast ? last->intervals() : Array<MtlInterval>();
    for (int32_t id = k; id < n; ++id) {
        if (holeProperties_.addSet(id) != 0) continue;
        if (haveLast) holeProperties_.findSet(id)->setIntervals(intervals);
    }
}

// Assigns the fields directly, so none of the setters' tracking rules apply and the order of lines
// is free. The counters are set to 1, not raised, and the profile names are kept.
void ObjectXStyle::resetDefaults() {
    partMask_ = kAllParts;
    spikeAngle_ = 0;
    pullBackDistance_ = 0.1;
    frontFaceOffset_ = 0;
    perimXScale_ = 1;
    holeXScale_ = 1;
    depth_ = 30;
    mitreMethod_ = kFastMitre;
    perimProperties_.reset();
    holeProperties_.reset();
    fillDefaultMaterials();
    frontMtlidx_ = 0;
    backMtlidx_ = 0;
    trackProfile_ = 1;
    trackProperties_ = 1;
    trackXScale_ = 1;
    counters_[0] = counters_[1] = 1;
}

// Keeps the number of slots and changes only their names, where fillDefaultMaterials rebuilds the
// list. No counter is raised.
void ObjectXStyle::resetMaterials() {
    for (NameRef& m : materials_)
        m = owner() != nullptr ? NameRef(owner()->nameRegistry(), kDefaultMaterial) : NameRef(kDefaultMaterial);
}

void ObjectXStyle::resolveMaterials() {
    resetMaterials();
}

// Fetches outlines only for profiles whose stamp differs from the saved one. A tracked hole is
// skipped because the perimeter's fetch covers it, and the shared flag raises each counter once
// even when both profiles changed.
void ObjectXStyle::refreshProfiles(double flatness, double creaseDegrees) {
    bool fetched = false;
    if (Profile* p = perimProfile(); p != nullptr && p->stamp() != perimStamp_) {
        p->getOutlines(flatness, creaseDegrees, &perimStamp_);
        fetched = true;
    }
    if (trackProfile_ == 0) {
        if (Profile* p = profileOf(hole_); p != nullptr && p->stamp() != holeStamp_) {
            p->getOutlines(flatness, creaseDegrees, &holeStamp_);
            fetched = true;
        }
    }
    if (fetched) {
        raise(kCapsCounter);
        raise(kEdgeCounter);
    }
}

const PolyMesh2* ObjectXStyle::perimCurves(double flatness, double creaseDegrees) {
    Profile* p = perimProfile();
    if (p == nullptr) return nullptr;
    // Compared before the fetch, since getOutlines is given the saved stamp to update and the
    // difference would then be gone.
    if (p->stamp() != perimStamp_) raise(kEdgeCounter);
    return p->getOutlines(flatness, creaseDegrees, &perimStamp_);
}

const PolyMesh2* ObjectXStyle::holeCurves(double flatness, double creaseDegrees) {
    // A tracked hole goes through the perimeter's path and its stamp, so holeStamp_ plays no part
    // until the hole has a profile of its own.
    if (trackProfile_) return perimCurves(flatness, creaseDegrees);
    Profile* p = profileOf(hole_);
    if (p == nullptr) return nullptr;
    if (p->stamp() != holeStamp_) raise(kEdgeCounter);
    return p->getOutlines(flatness, creaseDegrees, &holeStamp_);
}

// ---------------------------------------------------------------------------------------------------------------
// Getters

Profile* ObjectXStyle::perimProfile() const {
    return profileOf(perim_);
}

Profile* ObjectXStyle::holeProfile() const {
    return trackProfile_ ? perimProfile() : profileOf(hole_);
}

MtlIntervalSet* ObjectXStyle::perimProperty(int32_t id) {
    return perimProperties_.findSet(id);
}

// The hole's own sets can be out of date while tracking is on, because setPerimIntervals changes
// only the perimeter's; code that wants the intervals in force should ask here.
MtlIntervalSet* ObjectXStyle::holeProperty(int32_t id) {
    return trackProperties_ ? perimProperties_.findSet(id) : holeProperties_.findSet(id);
}

// The pointer leads into the style's own list, so it must not be kept across a call that refills
// the list, such as resetDefaults.
const NameRef* ObjectXStyle::materialRef(int32_t slot) const {
    if (slot < 0 || slot >= materials_.count()) return nullptr;
    return &materials_[slot];
}

MaterialX* ObjectXStyle::material(int32_t slot) const {
    const NameRef* ref = materialRef(slot);
    return ref != nullptr ? MaterialX::resolve(*ref) : nullptr;
}

// Aspects 0 to 4 compare the perimeter profile, hole profile, perimeter intervals, hole intervals
// and materials; any other gives 0, as does a null style. The hole is compared by what is in
// force: a style tracking perimeter profile P matches one that does not track but has P as its
// hole profile.
int32_t ObjectXStyle::sameAs(int32_t aspect, const ObjectXStyle* other) const {
    if (other == nullptr) return 0;
    switch (aspect) {
    case 0:
        return perim_.sameEntry(other->perim_) ? 1 : 0;
    case 1: {
        const NameRef& mine = trackProfile_ ? perim_ : hole_;
        const NameRef& theirs = other->trackProfile_ ? other->perim_ : other->hole_;
        return mine.sameEntry(theirs) ? 1 : 0;
    }
    case 2:
        return perimProperties_.equals(other->perimProperties_) ? 1 : 0;
    case 3: {
        const ProfileProperty& mine = trackProperties_ ? perimProperties_ : holeProperties_;
        const ProfileProperty& theirs = other->trackProperties_ ? other->perimProperties_ : other->holeProperties_;
        return mine.equals(theirs) ? 1 : 0;
    }
    case 4:
        // The counts are compared first so that the loop cannot index past the end of the other
        // list.
        if (materials_.count() != other->materials_.count()) return 0;
        for (int32_t i = 0; i < materials_.count(); ++i)
            if (!materials_[i].sameEntry(other->materials_[i])) return 0;
        return 1;
    default:
        return 0;
    }
}

} // namespace qx
