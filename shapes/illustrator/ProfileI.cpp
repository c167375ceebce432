/*
 * Holds one piece of vector artwork as a scene profile, reads and writes it as scene text, and
 * flattens its source curves into closed outlines on demand. Two stamps drive the outline cache:
 * the name setters, touch and assign move the change stamp on, and the next getOutlines flattens
 * again and makes both stamps equal. Keyword handlers fill an object line by line, and write emits
 * the names and curves those handlers read back. The registration at the end connects the class to
 * the scene's member and layer-profile tables.
 */
#include "shapes/illustrator/ProfileI.h"

#include "scene/core/ChangeStamp.h"
#include "scene/doc/SceneX.h"
#include "scene/io/SceneStream.h"
#include "scene/member/MemberClassTable.h"
#include "scene/profile/LayerProfileClass.h"

#include <cmath>
#include <cstring>

namespace qx {

namespace {

// One table serves every ProfileI, so a handler receives the object it fills as an argument; its
// downcast is unchecked and holds only for a ProfileI.
Registry& table() {
    static Registry t;
    return t;
}

int32_t filenameLine(SceneStream& stream, Serializable& object) {
    char text[PathName::kSize + 1];
    if (stream.readToken(text, sizeof text) != 0) return -1;
    static_cast<ProfileI&>(object).setFilenameStripping(text);
    return 0;
}

int32_t layerLine(SceneStream& stream, Serializable& object) {
    char text[ProfileI::kLayerSize];
    if (stream.readToken(text, sizeof text) != 0) return -1;
    static_cast<ProfileI&>(object).setLayerName(text);
    return 0;
}

// The token must equal the curves' own class name, or reading fails before anything is pushed. The
// pushed object is a member of the profile, so the profile has to outlive the nested reading.
int32_t beginCurves(SceneStream& stream, Serializable& object) {
    InputProfile2* curves = static_cast<ProfileI&>(object).sourceCurves();
    char token[SceneStream::kTokenSize];
    if (stream.readToken(token, sizeof token) != 0 || std::strcmp(token, curves->className()) != 0) return -1;
    stream.push(curves);
    return 0;
}

// A request to read the artwork again, which scene text cannot carry out: it marks the profile changed when there
// is something to reload and stops the reading.
int32_t loadLine(SceneStream&, Serializable& object) {
    ProfileI& p = static_cast<ProfileI&>(object);
    if (p.filename()[0] != '\0' && p.layerName()[0] != '\0') p.touch();
    return -1;
}

// Copies text for a quoted scene-text value: a backslash before every double quote, and no trailing backslash,
// which would escape the closing quote and swallow the lines after it.
void quoteSafe(const char* text, char* out, size_t size) {
    // One pass can write two characters, so n + 2 < size keeps room for both and the terminator;
    // longer text is cut.
    size_t n = 0;
    for (const char* p = text; *p && n + 2 < size; ++p) {
        if (*p == '"') out[n++] = '\\';
        out[n++] = *p;
    }
    // An escaped quote ends in a quote, never a backslash, so every trailing backslash is a bare one.
    while (n > 0 && out[n - 1] == '\\') --n;
    out[n] = '\0';
}

} // namespace

ProfileI::ProfileI(SceneInterface* owner, const char* name) : Profile(owner, name) {
    declareKeywords();
}

ProfileI::ProfileI(SceneInterface* owner, const char* name, const ProfileI& source) : Profile(owner, name, source) {
    copyFields(source);
}

ProfileI::ProfileI(SceneInterface* owner, const ProfileI& source, CopyMode mode) : Profile(owner, source, mode) {
    copyFields(source);
}

void ProfileI::declareKeywords() {
    declareNameKeyword();
    registerKeyword("filename", filenameLine);
    registerKeyword("layer", layerLine);
    registerKeyword("begin", beginCurves);
    registerKeyword("end", Serializable::endHandler);
    registerKeyword("load", loadLine);
}

Registry& ProfileI::keywordTable() {
    return table();
}

void ProfileI::copyFields(const ProfileI& source) {
    filename_ = source.filename_;
    std::memcpy(layer_, source.layer_, sizeof layer_);
    curves_.assign(source.curves_);
    outlines_ = source.outlines_;
    step_ = source.step_;
    // Copies start with an invalid cache.
    cacheStamp_ = 0;
    // With 1 here against 0 in the cache stamp, the first getOutlines on a copy flattens again.
    changeStamp_ = 1;
}

ProfileI& ProfileI::assign(const ProfileI& source) {
    if (&source == this) return *this;
    // copyFields resets the change stamp to 1, so the old value is saved and bumped instead.
    // Otherwise a reader that remembered stamp 1 would take the new contents for the old.
    uint32_t stamp = changeStamp_;
    copyFields(source);
    changeStamp_ = bumpStamp(stamp);
    return *this;
}

void ProfileI::touch() {
    changeStamp_ = bumpStamp(changeStamp_);
}

void ProfileI::setFilename(const char* text) {
    filename_.set(text ? text : "");
    touch();
}

void ProfileI::setFilenameStripping(const char* text) {
    filename_.setStrippingPointSuffix(text ? text : "");
    touch();
}

void ProfileI::setLayerName(const char* text) {
    std::strncpy(layer_, text ? text : "", kLayerSize - 1);
    // strncpy writes no terminator when the text fills all 255 characters.
    layer_[kLayerSize - 1] = '\0';
    touch();
}

double polygonArea(const Array<int32_t>& list, const PolyMesh2& points) {
    const int32_t n = list.count();
    double sum = 0;
    // The modulo joins the last point to the first. For (0,0), (2,0), (0,2) the cross products are
    // 0, 4 and 0, giving area 2; the sign depends only on winding and is dropped.
    for (int32_t k = 0; k < n; ++k) sum += points.getVertex(list[k]).cross(points.getVertex(list[(k + 1) % n]));
    return std::fabs(sum * 0.5);
}

int32_t ProfileI::rebuild(double creaseDegrees) {
    outlines_.clear();
    int32_t r = curves_.flatten(step_, creaseDegrees, outlines_);
    if (r != 0) return r;
    // The index advances only past a kept polygon, because after a removal the next candidate may
    // sit at the same index.
    for (int32_t i = 0; i < outlines_.polygonCount();) {
        if (polygonArea(outlines_.polygon(i).vertexList, outlines_) < kMinOutlineArea) {
            outlines_.removePolygon(i);
        } else {
            outlines_.measurePolygon(i);
            ++i;
        }
    }
    // Bumped even when only the step changed, so callers comparing stamps notice the new outlines.
    changeStamp_ = bumpStamp(changeStamp_);
    cacheStamp_ = changeStamp_;
    return outlines_.polygonCount() == 0 ? -1 : 0;
}

const PolyMesh2* ProfileI::getOutlines(double step, double creaseDegrees, uint32_t* stampOut) {
    if (!(changeStamp_ == cacheStamp_ && step == step_)) {
        step_ = step;
        if (rebuild(creaseDegrees) != 0) return nullptr;
    }
    // Taken after the rebuild, which changes the stamp; a null result leaves the caller's value
    // untouched.
    if (stampOut) *stampOut = changeStamp_;
    return &outlines_;
}

int32_t ProfileI::write(SceneStream& stream) {
    int32_t r = Profile::write(stream);
    if (r != 0) return r;
    // Doubled because each character may need a backslash.
    char text[2 * PathName::kSize + 1];
    quoteSafe(filename_.c_str(), text, sizeof text);
    stream.setLine("filename \"%s\"\n", text);
    r |= stream.writeLine();
    quoteSafe(layer_, text, sizeof text);
    stream.setLine("layer \"%s\"\n", text);
    r |= stream.writeLine();
    // Both name lines are attempted, but the curves follow only if both succeeded.
    if (r != 0) return r;
    return curves_.writeObject(stream);
}

void registerProfileIClass() {
    MemberClass m = copyableMemberClass<ProfileI>("ProfileI", SceneMember::kProfile, "profile%d");
    // One assignment serves both modes: the profile names no other member.
    m.assign = [](SceneMember& target, SceneMember& source, CopyMode) {
        static_cast<ProfileI&>(target).assign(static_cast<ProfileI&>(source));
    };
    m.touch = [](SceneMember& p) { static_cast<ProfileI&>(p).touch(); };
    registerMemberClass(m);

    LayerProfileClass c;
    c.className = "ProfileI";
    c.copyInto = [](SceneInterface* owner, Profile& source, CopyMode mode) -> Profile* {
        return new ProfileI(owner, static_cast<ProfileI&>(source), mode);
    };
    c.assign = [](Profile& target, Profile& source) {
        static_cast<ProfileI&>(target).assign(static_cast<ProfileI&>(source));
    };
    c.filename = [](Profile& p) { return static_cast<ProfileI&>(p).filename(); };
    // Stores the text unstripped, unlike the filename keyword.
    c.setFilename = [](Profile& p, const char* text) { static_cast<ProfileI&>(p).setFilename(text); };
    registerLayerProfileClass(c);
}

} // namespace qx
