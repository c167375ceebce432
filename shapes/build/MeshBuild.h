// The object mesh build from face loops on: caps (cached between builds), the edge sweep of both passes and the
// tangent frames. What the build needs of an object style comes through BuildStyle, so that the pipeline can be run
// on styles of any origin.
//
//   class MyStyle : public BuildStyle { ... };
//   MyStyle style;
//   BuildSettings how = object.buildSettings(quality, preview);   // sampling steps, meshing, tiles
//   buildCapsAndSides(faceLoops, capsDirty, style, how, capMesh, mesh);
//   computeTangents(mesh, tangents, bitangents);
#pragma once

#include "scene/math/Box3.h"
#include "scene/math/Point2.h"
#include "scene/mesh/PolyMesh.h"
#include "scene/mesh/PolyMesh2.h"
#include "scene/profile/InputProfile2.h"
#include "scene/profile/ProfileProperty.h"
#include "shapes/build/EdgeSampling.h"
#include "shapes/loops/PolyShape2.h"

#include <cstdint>

namespace qx {

// The style's settings as one build reads them.
struct StyleValues {
    int32_t partMask = 15; // 1 front, 2 back, 4 perim, 8 hole
    double depth = 30;
    double frontFaceOffset = 0;
    double spikeAngle = 0;
    double pullBackDistance = 0.1;
    double perimXScale = 1;
    double holeXScale = 1;
    int32_t mitreMethod = 0;
    int32_t frontSection = 0;
    int32_t backSection = 0;
};

// The edge profiles of a style: perim (isPerim true) and hole.
class BuildStyle {
public:
    virtual ~BuildStyle() = default;
    virtual StyleValues values() = 0;
    // The number of curves of the edge profile, -1 when there is no such profile.
    virtual int32_t edgeCurveCount(bool isPerim) = 0;
    // The flattened curves, null when there are none.
    virtual const PolyMesh2* edgeCurves(bool isPerim, double step, double creaseDegrees) = 0;
    // The editable curves of the edge profile, null when there is no such profile.
    virtual const InputProfile2* edgeInput(bool isPerim) = 0;
    // The material intervals of one curve, null when there are none.
    virtual const MtlIntervalSet* edgeIntervals(bool isPerim, int32_t curve) = 0;
};

// What the object adds to a build: how its profiles are sampled (ObjectX::buildSettings makes it).
struct BuildSettings {
    int32_t quality = 1;
    double edgeStep = 0.5; // flattening step of the edge profiles (a round bevel's arcs)
    double faceStep = 0.25; // flattening step of the face
    double creaseDegrees = 20;
    bool meshingOn = false;
    Point2 tile{15, 15};      // cap tile size when meshing
    double edgeMeshing = 5.0; // longest edge-profile segment when meshing
};

// Every curve of one edge profile, sampled for a sweep of the given depth and x scale. -1 when a curve cannot be
// sampled.
[[nodiscard]] int32_t sampleEdgeProfile(BuildStyle& style, const BuildSettings& how, bool isPerim, double depth,
                                        double xScale, Array<SweepRecord>& records);

// Steps from the face loops to the finished side faces: the caps (rebuilt into capMesh when capsDirty, then copied
// into mesh) and both sweep passes appended to mesh. mesh is expected clear. -1 when an edge curve cannot be
// sampled, with the caps and any side faces already made left in mesh. bounds, when given, becomes on success the
// box of mesh's vertices, as extending an empty box by each in turn gives it: the sweep gathers it while it writes.
[[nodiscard]] int32_t buildCapsAndSides(const PolyShape2& faceLoops, bool capsDirty, BuildStyle& style,
                                        const BuildSettings& how, PolyMesh& capMesh, PolyMesh& mesh,
                                        Box3* bounds = nullptr);

} // namespace qx
