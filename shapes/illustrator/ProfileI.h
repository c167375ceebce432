// ProfileI: a face or edge profile from vector artwork: the outlines of one object of an Illustrator file, and the
// built-in and custom bevel profiles, which scene text stores in the same form.
//
// It keeps the source file and layer names, the editable source curves and a cache of their flattened outlines.
// Outlines whose area is below 0.001 are dropped when the cache is built: artwork is full of hairline paths that
// would otherwise become degenerate caps.
//
//   ProfileI art(&scene, "Logo");
//   const PolyMesh2* outlines = art.getOutlines(step, crease, &stamp);   // null: no usable outline
#pragma once

#include "scene/core/Array.h"
#include "scene/core/Registry.h"
#include "scene/io/PathName.h"
#include "scene/math/Point2.h"
#include "scene/profile/Profile.h"

#include <cstdint>

namespace qx {

class ProfileI : public Profile {
public:
    static constexpr int32_t kLayerSize = 256; // 255 characters and the terminator
    static constexpr double kMinOutlineArea = 0.001;

    ProfileI(SceneInterface* owner, const char* name);
    ProfileI(SceneInterface* owner, const char* name, const ProfileI& source);
    ProfileI(SceneInterface* owner, const ProfileI& source, CopyMode mode);

    int32_t write(SceneStream& stream) override;
    Registry& keywordTable() override;
    const char* className() const override { return "ProfileI"; }
    void markChanged() override { setChanged(true); }

    uint32_t stamp() override { return changeStamp_; }
    void touch() override;
    InputProfile2* sourceCurves() override { return &curves_; }
    const PolyMesh2* getOutlines(double step, double creaseDegrees, uint32_t* stampOut) override;
    Box2 bounds() override { return outlineBounds(outlines_); }

    // Takes over both names, the curves, the outline cache and the step; keeps its own name.
    ProfileI& assign(const ProfileI& source);
    // 0; -1 when no outline is left; or the flattening's failure.
    [[nodiscard]] int32_t rebuild(double creaseDegrees);

    const char* filename() const { return filename_.c_str(); }
    const char* layerName() const { return layer_; }
    void setFilename(const char* text);
    // Without a trailing ",<n>,<m>" (a layer number and count kept with the file name).
    void setFilenameStripping(const char* text);
    // At most 255 characters are kept.
    void setLayerName(const char* text);
    // Turns the curves so that an open profile runs upwards and snaps their ends onto the profile axis.
    void fixCurveEnds() { curves_.orient(); }
    void normaliseCurves() { curves_.snapEnds(); }

    double step() const { return step_; }
    uint32_t cacheStamp() const { return cacheStamp_; }
    const ProfileOutline& outlines() const { return outlines_; }

private:
    void declareKeywords();
    void copyFields(const ProfileI& source);

    PathName filename_;
    char layer_[kLayerSize] = {};
    double step_ = 1.5;
    uint32_t cacheStamp_ = 0;
    InputProfile2 curves_;
    ProfileOutline outlines_;
    uint32_t changeStamp_ = 1;
};

// The absolute shoelace area of the closed polygon through the listed points; 0 for an empty list.
double polygonArea(const Array<int32_t>& list, const PolyMesh2& points);

// Lets scene text create artwork profiles ("begin ProfileI") and layer-cycling profiles copy, assign and name
// their files. Run once at start-up.
void registerProfileIClass();

} // namespace qx
