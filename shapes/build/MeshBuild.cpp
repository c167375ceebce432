#include "shapes/build/MeshBuild.h"

#include "scene/core/Diagnostics.h"
#include "shapes/build/Caps.h"
#include "shapes/build/EdgeSweep.h"
#include "shapes/loops/LoopTolerances.h"

#include "scene/math/Box2.h"

#include <algorithm>
#include <cmath>
#include <limits>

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

Box3 vertexBounds(const PolyMesh& mesh) {
    Box3 box;
    const int32_t n = mesh.vertexCount();
    for (int32_t i = 0; i < n; ++i) box.extend(mesh.getVertex(i));
    return box;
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
                          PolyMesh& capMesh, PolyMesh& mesh, Box3* bounds) {
    const StyleValues sv = style.values();
    const bool caps = (sv.partMask & 3) != 0;
    if (caps && capsDirty) {
        PolyShape2 capLoops(faceLoops);
        capLoops.weld(kWeldDistance);
        // A cut whose crossings do not pair up stops at that line with a diagnostic; the caps are cut from the
        // loops as it left them.
        if (how.meshingOn) static_cast<void>(capLoops.cutByGrid(boundedTile(capLoops, how.tile), Point2(0, 0), false));
        capMesh.clear();
        CapParts parts;
        parts.partMask = sv.partMask;
        parts.frontSection = sv.frontSection;
        parts.backSection = sv.backSection;
        addCaps(capLoops, sv.depth, parts, capMesh);
    }
    if (sv.depth == 0 || (sv.partMask & 12) == 0) {
        if (caps) mesh.copyFrom(capMesh);
        if (bounds != nullptr) *bounds = vertexBounds(mesh);
        return 0;
    }

    SweepParts parts;
    parts.partMask = sv.partMask;
    parts.depth = sv.depth;
    parts.perimXScale = sv.perimXScale;
    parts.holeXScale = sv.holeXScale;
    parts.mitreMethod = sv.mitreMethod;
    // Each pass samples its profile whenever there are sides, even for a part that is off; a hole profile that
    // cannot be sampled leaves the perim sides already made. Both are sampled before the sweeps, so that the mesh's
    // tables are sized once for the caps and both passes: grown pass by pass, everything before was copied again.
    SweptLoops loops(faceLoops);
    Array<SweepRecord> perim(0, 4), hole(0, 4);
    const int32_t perimSampled = sampleEdgeProfile(style, how, true, sv.depth, sv.perimXScale, perim);
    const int32_t holeSampled =
        perimSampled == 0 ? sampleEdgeProfile(style, how, false, sv.depth, sv.holeXScale, hole) : -1;
    if (perimSampled == 0) {
        int64_t perimVertices = 0, perimUVs = 0, holeVertices = 0, holeUVs = 0;
        loops.passSize(true, perim, parts, perimVertices, perimUVs);
        if (holeSampled == 0) loops.passSize(false, hole, parts, holeVertices, holeUVs);
        // The sweep adds a normal a vertex and at most a polygon a vertex.
        const int64_t sides = perimVertices + holeVertices;
        const int64_t vertices = (caps ? capMesh.vertexCount() : 0) + sides,
                      normals = (caps ? capMesh.normalCount() : 0) + sides,
                      uvs = (caps ? capMesh.uvCount() : 0) + perimUVs + holeUVs,
                      polygons = (caps ? capMesh.polygonCount() : 0) + sides;
        if (std::max({vertices, normals, uvs, polygons}) <= std::numeric_limits<int32_t>::max())
            mesh.reserveMore(static_cast<int32_t>(vertices), static_cast<int32_t>(normals), static_cast<int32_t>(uvs),
                             static_cast<int32_t>(polygons));
    }
    if (caps) mesh.copyFrom(capMesh);
    if (perimSampled != 0) return -1;
    // The caps' vertices first, then the sweep's as it writes them: the order of the mesh.
    Box3 box = vertexBounds(mesh);
    loops.sweepPass(true, perim, parts, mesh, &box);
    if (holeSampled != 0) {
        diagOut("bad hole path.\n");
        return -1;
    }
    loops.sweepPass(false, hole, parts, mesh, &box);
    if (bounds != nullptr) *bounds = box;
    return 0;
}

} // namespace qx
