#include "shapes/build/MeshBuild.h"

#include "scene/core/Diagnostics.h"
#include "shapes/build/Caps.h"
#include "shapes/build/EdgeSweep.h"
#include "shapes/loops/LoopTolerances.h"

#include "scene/math/Box2.h"

#include <cmath>

namespace qx {

namespace {

// The tile size of the cap cut, widened where it would cut the face into more than kMaxGridCells tiles: the tile
// sizes come from scene text, and a tiny tile (or a face of huge extent, as a wild offset may leave) would otherwise
// cut for ever. Coordinates that are not finite give no cut at all.
constexpr double kMaxGridCells = 4096;

Point2 boundedTile(const PolyShape2& loops, Point2 tile) {
    Box2 box;
    for (const Prec& p : loops.recordTable())
        if (p.vertexID >= 0) box.extend(loops.vertex(p.vertexID));
    const double w = box.x.max - box.x.min, h = box.y.max - box.y.min;
    if (!std::isfinite(w) || !std::isfinite(h)) return Point2(0, 0);
    const double columns = tile.x > 0 ? w / tile.x + 1 : 1, rows = tile.y > 0 ? h / tile.y + 1 : 1;
    if (columns * rows > kMaxGridCells) {
        const double f = std::sqrt(columns * rows / kMaxGridCells);
        tile = tile * f;
    }
    return tile;
}

} // namespace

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
            capLoops.weld(kWeldDistance);
            // A cut whose crossings do not pair up stops at that line with a diagnostic; the caps are cut from the
            // loops as it left them.
            if (how.meshingOn)
                static_cast<void>(capLoops.cutByGrid(boundedTile(capLoops, how.tile), Point2(0, 0), false));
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

    SweepParts parts;
    parts.partMask = sv.partMask;
    parts.depth = sv.depth;
    parts.perimXScale = sv.perimXScale;
    parts.holeXScale = sv.holeXScale;
    parts.mitreMethod = sv.mitreMethod;
    // Each pass samples its profile whenever there are sides, even for a part that is off; a hole profile that
    // cannot be sampled leaves the perim sides already made.
    SweptLoops loops(faceLoops);
    Array<SweepRecord> records(0, 4);
    if (sampleEdgeProfile(style, how, true, sv.depth, sv.perimXScale, records) != 0) return -1;
    loops.sweepPass(true, records, parts, mesh);
    if (sampleEdgeProfile(style, how, false, sv.depth, sv.holeXScale, records) != 0) {
        diagOut("bad hole path.\n");
        return -1;
    }
    loops.sweepPass(false, records, parts, mesh);
    return 0;
}

} // namespace qx
