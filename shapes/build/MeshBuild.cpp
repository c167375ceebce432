#include "shapes/build/MeshBuild.h"

#include "shapes/build/Caps.h"
#include "shapes/build/EdgeSweep.h"

#include <cstdio>

namespace qx {

int32_t sampleEdgeProfile(BuildStyle& style, const BuildSettings& how, bool isPerim, double depth, double xScale,
                          Array<SweepRecord>& records) {
    const int32_t count = style.edgeCurveCount(isPerim);
    records.setCount(count > 0 ? count : 0);
    if (count <= 0) return 0;
    EdgeSampling sampling;
    sampling.meshingLength = how.meshingOn ? how.edgeMeshing : 0.0;
    sampling.depth = depth;
    sampling.xScale = xScale;
    const PolyMesh2* curves = style.edgeCurves(isPerim, how.edgeStep, how.creaseDegrees);
    const InputProfile2* input = style.edgeInput(isPerim);
    for (int32_t c = 0; c < count; ++c) {
        if (sampleEdgeCurve(curves, c, input, style.edgeIntervals(isPerim, c), sampling, records[c]) != 0) return -1;
    }
    return 0;
}

int32_t buildCapsAndSides(const PolyShape2& faceLoops, bool capsDirty, BuildStyle& style, const BuildSettings& how,
                          PolyMesh& capMesh, PolyMesh& mesh) {
    const StyleValues sv = style.values();
    if ((sv.partMask & 3) != 0) {
        if (capsDirty) {
            PolyShape2 capLoops(faceLoops);
            capLoops.weld(0.001);
            if (how.meshingOn) capLoops.cutByGrid(how.tile, Point2(0, 0), false);
            capMesh.clear();
            CapParts parts;
            parts.partMask = sv.partMask;
            parts.frontSection = sv.frontSection;
            parts.backSection = sv.backSection;
            addCaps(capLoops, sv.depth, parts, capMesh);
        }
        mesh.copyFrom(capMesh);
    }
    if (sv.depth == 0) return 0;
    if ((sv.partMask & 12) == 0) return 0;

    // Both profiles are sampled whenever there are sides, even for a part that is off.
    Array<SweepRecord> perim(0, 4), hole(0, 4);
    if (sampleEdgeProfile(style, how, true, sv.depth, sv.perimXScale, perim) != 0) return -1;
    if (sampleEdgeProfile(style, how, false, sv.depth, sv.holeXScale, hole) != 0) {
        std::printf("bad hole path.\n");
        return -1;
    }
    SweepParts parts;
    parts.partMask = sv.partMask;
    parts.depth = sv.depth;
    parts.perimXScale = sv.perimXScale;
    parts.holeXScale = sv.holeXScale;
    parts.mitreMethod = sv.mitreMethod;
    return sweepEdges(faceLoops, perim, hole, parts, mesh);
}

} // namespace qx
