// SingleProfileStyle: a build style of fixed values whose perimeter and hole edges are one profile of its own, for
// builds made outside a scene (tools and fuzzing). Objects in a scene answer through their ObjectXStyle instead.
//
//   SingleProfileStyle style;
//   style.v.depth = 20;
//   Curve2& s = style.profile.addCurve().addSegment();   // the edge, 0 .. 100 across the depth
//   addOutlineLoop(outlines, points);                    // face outlines with their normals
#pragma once

#include "scene/core/Array.h"
#include "scene/math/Point2.h"
#include "scene/mesh/PolyMesh2.h"
#include "scene/profile/InputProfile2.h"
#include "shapes/build/MeshBuild.h"
#include "shapes/loops/OutlineNormals.h"

#include <cstdint>
#include <vector>

namespace qx {

class SingleProfileStyle : public BuildStyle {
public:
    StyleValues v;
    InputProfile2 profile;

    StyleValues values() override { return v; }
    int32_t edgeCurveCount(bool) override { return profile.curveCount(); }
    const PolyMesh2* edgeCurves(bool, double step, double crease) override {
        flat_.clear();
        return profile.flatten(step, crease, flat_) == 0 ? &flat_ : nullptr;
    }
    const InputProfile2* edgeInput(bool) override { return &profile; }
    const MtlIntervalSet* edgeIntervals(bool, int32_t) override { return nullptr; }

private:
    PolyMesh2 flat_;
};

// Adds one closed outline of points to outlines, with the outline normals the face loops expect.
inline void addOutlineLoop(PolyMesh2& outlines, const Array<Point2>& points) {
    Array<Point2> normals(0, 20);
    computeLoopNormals(points, normals);
    std::vector<int32_t> ids;
    ids.reserve(static_cast<size_t>(points.count()));
    for (int32_t k = 0; k < points.count(); ++k) {
        ids.push_back(outlines.addVertex(points[k]));
        outlines.addNormal(normals[k]);
    }
    const int32_t n = points.count();
    outlines.addPolygon(0, 0, n, ids.data(), 0, nullptr, n, ids.data());
}

} // namespace qx
