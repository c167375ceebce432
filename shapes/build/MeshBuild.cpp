#include "shapes/build/MeshBuild.h"

#include "scene/core/Diagnostics.h"
#include "shapes/build/Caps.h"
#include "shapes/build/EdgeSweep.h"
#include "shapes/loops/LoopTolerances.h"

#include "scene/math/Box2.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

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

// An edge profile ending this far (in fractions of the depth) in front of where it starts rises from the face to a
// ridge: the chiseled edges.
constexpr double kFrontEndMargin = 0.01;

bool endsInFront(const Array<SweepRecord>& records) {
    if (records.count() == 0 || records[0].points.count() == 0 || records.fromEnd(0)->points.count() == 0) return false;
    return records.fromEnd(0)->points.fromEnd(0)->y < records[0].points[0].y - kFrontEndMargin;
}

// A profile rising in front of the face describes only the chisel: the object's sides still run straight back from
// the outline to the back face. The curves are turned round to run from the ridge to the outline, and on straight back
// to the depth, so that the sweep starts at the ridge (where the front face is capped) and its walls face out as those
// of every other profile do. Texture v runs from 1 at the ridge to 0 at the back, by length along the profile.
void turnToFront(Array<SweepRecord>& records) {
    const int32_t count = records.count();
    Array<SweepRecord> turned(count, 4);
    turned.setCount(count);
    for (int32_t r = 0; r < count; ++r) {
        const SweepRecord& from = records[count - 1 - r];
        SweepRecord& to = turned[r];
        const int32_t m = from.points.count();
        for (int32_t j = m - 1; j >= 0; --j) {
            to.points.append(from.points[j]);
            to.materials.append(j > 0 ? from.materials[j - 1] : from.materials[0]);
        }
    }
    SweepRecord& last = turned[count - 1];
    if (last.points.count() > 0) {
        const Point2 outline = *last.points.fromEnd(0);
        last.points.append(Point2(outline.x, 1.0));
        last.materials.append(*last.materials.fromEnd(0));
    }
    double total = 0;
    for (const SweepRecord& rec : turned)
        for (int32_t j = 1; j < rec.points.count(); ++j) total += Point2::distance(rec.points[j], rec.points[j - 1]);
    double walked = 0;
    for (SweepRecord& rec : turned) {
        rec.v.setCount(rec.points.count());
        for (int32_t j = 0; j < rec.points.count(); ++j) {
            if (j > 0) walked += Point2::distance(rec.points[j], rec.points[j - 1]);
            rec.v[j] = total > 0 ? 1 - walked / total : 1.0;
        }
    }
    for (int32_t r = 0; r < count; ++r) std::swap(records[r], turned[r]);
}

// The front face of a chiseled object: the area inside the sweep's first rings (the ridge), at the ridge's height.
// Cut by the caps' own cut, from the rings' points as the walls were written, so that it meets them corner for corner.
void addRidgeCap(const PolyShape2& ridge, double z, const StyleValues& sv, PolyMesh& mesh) {
    if ((sv.partMask & 1) == 0 || ridge.recordCount() == 0) return;
    PolyShape2 loops(ridge);
    loops.weld(1e-9);
    PolyMesh cap;
    CapParts parts;
    parts.partMask = 1;
    parts.frontSection = sv.frontSection;
    addCaps(loops, 0, parts, cap);
    const int32_t base = mesh.vertexCount(), uvBase = mesh.uvCount(), normalBase = mesh.normalCount();
    for (int32_t i = 0; i < cap.vertexCount(); ++i) {
        const Vector3& p = cap.getVertex(i);
        mesh.addVertex(Vector3(p.x, p.y, z));
    }
    for (int32_t i = 0; i < cap.normalCount(); ++i) mesh.addNormal(cap.getNormal(i));
    for (int32_t i = 0; i < cap.uvCount(); ++i) mesh.addUV(cap.getUV(i));
    Array<int32_t> v(0, 64), t(0, 64), nn(0, 64);
    for (int32_t k = 0; k < cap.polygonCount(); ++k) {
        const PolyMesh::Polygon& poly = cap.polygon(k);
        v.setCount(poly.count());
        t.setCount(poly.count());
        nn.setCount(poly.count());
        for (int32_t c = 0; c < poly.count(); ++c) {
            v[c] = base + poly.vertexList()[c];
            t[c] = uvBase + poly.uvList()[c];
            nn[c] = normalBase + poly.normalList()[c];
        }
        mesh.addPolygon(poly.kind(), poly.section, poly.count(), v.data(), poly.count(), t.data(), poly.count(),
                        nn.data());
    }
}

// The caps as cached, without the front face: a chiseled object's front face is its ridge.
void copyBackCap(const PolyMesh& capMesh, PolyMesh& mesh) {
    PolyMesh copy;
    copy.copyFrom(capMesh);
    mesh.clear();
    for (int32_t i = 0; i < copy.vertexCount(); ++i) mesh.addVertex(copy.getVertex(i));
    for (int32_t i = 0; i < copy.normalCount(); ++i) mesh.addNormal(copy.getNormal(i));
    for (int32_t i = 0; i < copy.uvCount(); ++i) mesh.addUV(copy.getUV(i));
    for (int32_t k = 0; k < copy.polygonCount(); ++k) {
        const PolyMesh::Polygon& poly = copy.polygon(k);
        if (poly.count() > 0 && copy.getNormal(poly.normalList()[0]).z > 0) continue;
        mesh.addPolygon(poly.kind(), poly.section, poly.count(), poly.vertexList(), poly.count(), poly.uvList(),
                        poly.count(), poly.normalList());
    }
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
    // A round profile is sampled here: its arcs flattened at the build's edge step and cut where they bend more than
    // the crease angle, each segment then split to the meshing length when meshing is on.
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
        // The caps are kept beside the object for the builds that find them unchanged.
        capMesh.fitTables();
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
    // A chisel rising from the face replaces the front face with its ridge.
    const bool chisel = perimSampled == 0 && (sv.partMask & 4) != 0 && endsInFront(perim);
    const bool holeChisel = chisel && holeSampled == 0 && endsInFront(hole);
    if (chisel) turnToFront(perim);
    // The ridge stands in for the face: no cap lies at the face for the sweep's walls to pass through.
    if (chisel) parts.partMask &= ~1;
    if (holeChisel) turnToFront(hole);
    int64_t sideBands = 0;
    if (perimSampled == 0) {
        int64_t perimVertices = 0, perimUVs = 0, perimPolygons = 0, holeVertices = 0, holeUVs = 0, holePolygons = 0;
        loops.passSize(true, perim, parts, perimVertices, perimUVs, perimPolygons);
        if (holeSampled == 0) loops.passSize(false, hole, parts, holeVertices, holeUVs, holePolygons);
        // The sweep adds a normal a vertex. Its polygons are counted by the bands between rings, not a vertex each:
        // the records reserved for the last ring of every record were never used, yet cleared and kept. A chisel's
        // ridge cap follows the sweep; it keeps the room of a polygon a vertex, so that it never grows the table.
        const int64_t sides = perimVertices + holeVertices;
        sideBands = perimPolygons + holePolygons;
        const int64_t vertices = (caps ? capMesh.vertexCount() : 0) + sides,
                      normals = (caps ? capMesh.normalCount() : 0) + sides,
                      uvs = (caps ? capMesh.uvCount() : 0) + perimUVs + holeUVs,
                      polygons = (caps ? capMesh.polygonCount() : 0) + (chisel ? sides : perimPolygons + holePolygons);
        if (std::max({vertices, normals, uvs, polygons}) <= std::numeric_limits<int32_t>::max())
            mesh.reserveMore(static_cast<int32_t>(vertices), static_cast<int32_t>(normals), static_cast<int32_t>(uvs),
                             static_cast<int32_t>(polygons));
    }
    if (caps) {
        if (chisel)
            copyBackCap(capMesh, mesh);
        else
            mesh.copyFrom(capMesh);
    }
    // Side lists that fill large blocks (three of four entries at most for each polygon) go into blocks sized from
    // their count, large ones backed by large pages while much is still to come, instead of a run of small blocks
    // growing towards that size. Shorter ones keep the pool's own growth: blocks sized from the count, taken at the
    // first side polygon, would be held beside the sweep's working memory for the whole sweep.
    if (perimSampled == 0 && !chisel && isLargeBlock(static_cast<size_t>(12 * sideBands) * sizeof(int32_t)))
        mesh.expectIndexEntries(12 * sideBands);
    if (perimSampled != 0) return -1;
    // The caps' vertices first, then the sweep's as it writes them: the order of the mesh.
    Box3 box = vertexBounds(mesh);
    if (holeSampled == 0) loops.setPassRecords(&perim, &hole);
    if (holeChisel) {
        Array<PolyShape2> ridges(0, 8);
        Array<double> heights(0, 8);
        if (loops.sweepChiseledSolids(perim, hole, parts, mesh, &box, ridges, heights)) {
            for (int32_t s = 0; s < ridges.count(); ++s) addRidgeCap(ridges[s], heights[s], sv, mesh);
            if (bounds != nullptr) *bounds = vertexBounds(mesh);
            return 0;
        }
    }
    PolyShape2 ridge;
    loops.sweepPass(true, perim, parts, mesh, &box, chisel ? &ridge : nullptr);
    if (holeSampled != 0) {
        diagOut("bad hole path.\n");
        return -1;
    }
    loops.sweepPass(false, hole, parts, mesh, &box, holeChisel ? &ridge : nullptr);
    if (chisel) {
        addRidgeCap(ridge, -(sv.depth * perim[0].points[0].y), sv, mesh);
        box = vertexBounds(mesh);
    }
    if (bounds != nullptr) *bounds = box;
    return 0;
}

} // namespace qx
