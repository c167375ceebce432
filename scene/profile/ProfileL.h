// ProfileL: a scene's reference to an edge profile of the built-in library (EdgeLibrary.h). It names its library
// entry by index and keeps a copy of the entry's curves, from which it builds outlines like any other profile.
// Scene text stores only the index; reading the "load" line copies the curves from the library again, so edits to
// a library profile's curves are never kept.
//
//   ProfileL* bevel = new ProfileL(&scene, "Bevel, Medium");
//   bevel->setLibIdx(8);
//   bevel->loadFromLibrary();
#pragma once

#include "scene/profile/Profile.h"

#include <cstdint>

namespace qx {

class ProfileL : public Profile {
public:
    ProfileL(SceneInterface* owner, const char* name);
    // Copies carry the index, curves, outlines and flatness; their outlines are rebuilt on first use.
    ProfileL(SceneInterface* owner, const char* name, const ProfileL& source);
    ProfileL(SceneInterface* owner, const ProfileL& source, CopyMode mode);

    int32_t write(SceneStream& stream) override;
    Registry& keywordTable() override;
    const char* className() const override { return "ProfileL"; }
    void markChanged() override { setChanged(true); }

    uint32_t stamp() override { return stamp_; }
    void touch() override;
    InputProfile2* sourceCurves() override { return &curves_; }
    const PolyMesh2* getOutlines(double flatness, double creaseDegrees, uint32_t* stampOut) override;
    // The cached outlines' box, without a rebuild.
    Box2 bounds() override { return outlineBounds(cache_.outlines); }

    ProfileL& assign(const ProfileL& source);
    // An index outside the library is kept; only loading it fails.
    void setLibIdx(int32_t i);
    int32_t libIdx() const { return libIdx_; }
    // Copies the curves of library entry libIdx; -1 when there is no such entry.
    [[nodiscard]] int32_t loadFromLibrary();

    static Registry& classKeywords();

private:
    void declareKeywords();
    void copyFields(const ProfileL& source);

    int32_t libIdx_ = -1;
    InputProfile2 curves_;
    OutlineCache cache_;
    uint32_t stamp_ = 1;
};

} // namespace qx
