/*
 * Holds a library index beside its own copy of that entry's curves, and builds outlines from the
 * copy. Setting the index fetches nothing; loadFromLibrary does that as a separate step, so the
 * index has to be set first. A new index, an assignment or a touch raises stamp_, which makes the
 * shared cache rule rebuild at the next getOutlines.
 */
#include "scene/profile/ProfileL.h"

#include "scene/core/ChangeStamp.h"
#include "scene/io/SceneStream.h"
#include "scene/member/KeywordRows.h"
#include "scene/profile/EdgeLibrary.h"

namespace qx {

namespace {

int32_t readLibIdx(SceneStream& stream, Serializable& object) {
    int32_t i = 0;
    if (stream.readBool(i) != 0) return -1;
    static_cast<ProfileL&>(object).setLibIdx(i);
    return 0;
}

int32_t readLoad(SceneStream&, Serializable& object) {
    return static_cast<ProfileL&>(object).loadFromLibrary();
}

} // namespace

Registry& ProfileL::classKeywords() {
    static Registry table;
    return table;
}

Registry& ProfileL::keywordTable() {
    return classKeywords();
}

// Only this constructor fills the keyword table shared by the class; a copy needs a source, and
// the first source was made here.
ProfileL::ProfileL(SceneInterface* owner, const char* name) : Profile(owner, name) {
    declareKeywords();
}

ProfileL::ProfileL(SceneInterface* owner, const char* name, const ProfileL& source) : Profile(owner, name, source) {
    copyFields(source);
}

ProfileL::ProfileL(SceneInterface* owner, const ProfileL& source, CopyMode mode) : Profile(owner, source, mode) {
    copyFields(source);
}

void ProfileL::declareKeywords() {
    declareMemberKeywords(*this, {{"libIdx", readLibIdx}, {"end", Serializable::endHandler}, {"load", readLoad}});
}

void ProfileL::copyFields(const ProfileL& source) {
    libIdx_ = source.libIdx_;
    curves_.assign(source.curves_);
    cache_.outlines = source.cache_.outlines;
    cache_.flatness = source.cache_.flatness;
    // The copied outlines let bounds() answer at once, while the zero stamp keeps getOutlines from
    // returning them.
    cache_.cachedStamp = 0;
}

ProfileL& ProfileL::assign(const ProfileL& source) {
    // The curves' assign empties its target first, so assigning a profile to itself would lose
    // them.
    if (&source == this) return *this;
    copyFields(source);
    stamp_ = bumpStamp(stamp_);
    return *this;
}

void ProfileL::touch() {
    stamp_ = bumpStamp(stamp_);
}

void ProfileL::setLibIdx(int32_t i) {
    libIdx_ = i;
    stamp_ = bumpStamp(stamp_);
}

int32_t ProfileL::loadFromLibrary() {
    Profile* entry = edgeLibraryProfile(libIdx_);
    if (entry == nullptr || entry->sourceCurves() == nullptr) return -1;
    curves_.assign(*entry->sourceCurves());
    return 0;
}

const PolyMesh2* ProfileL::getOutlines(double flatness, double creaseDegrees, uint32_t* stampOut) {
    return cache_.get(curves_, flatness, creaseDegrees, stamp_, stampOut);
}

int32_t ProfileL::write(SceneStream& stream) {
    int32_t r = Profile::write(stream);
    if (r != 0) return r;
    // The index goes before "load", because reading "load" fetches the curves of whatever index is
    // set by then.
    stream.setLine("libIdx %d\n", libIdx_);
    r |= stream.writeLine();
    stream.setLine("load\n");
    r |= stream.writeLine();
    return r;
}

} // namespace qx
