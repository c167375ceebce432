// Fuzz target: the mesh build from face outlines of any shape. The bytes give a few loops of small integer points
// (which cross, touch, repeat and collapse as they please) and the style's choices; whatever they are, the build must
// end, and every polygon of the mesh must name existing vertices, normals and texture vertices.
#include "fuzz/PlainSchedule.h"
#include "scene/core/Diagnostics.h"
#include "shapes/build/FaceLoops.h"
#include "shapes/build/MeshBuild.h"
#include "shapes/build/SingleProfileStyle.h"
#include "shapes/build/TangentFrames.h"
#include "shapes/loops/OutlineNormals.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using namespace qx;

// Each input's work is bounded, so that a campaign runs a hundred inputs a second and more: loops of up to 18 points
// cross, touch and nest as freely as longer ones; the cap tiles and the edge meshing length still cut every cap and
// side of the 64-unit box (at 8 and 2 a build made ten times the polygons and ran a tenth as many inputs).
constexpr int32_t kMostLoopPoints = 16;
constexpr double kTile = 16;
constexpr double kEdgeMeshing = 6;

struct Bytes {
    const uint8_t* data;
    size_t size, at = 0;
    int32_t next() { return at < size ? data[at++] : 0; }
    bool more() const { return at < size; }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    return qxfuzz::preferPlainSchedule(argc, argv);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // With QX_TRACE_INPUT naming a file, every input is written there before it runs: after a hang, it holds the
    // culprit.
    if (const char* trace = std::getenv("QX_TRACE_INPUT")) {
        if (FILE* f = std::fopen(trace, "wb")) {
            std::fwrite(data, 1, size, f);
            std::fclose(f);
        }
    }
    // The build reports its welds and duplicates: kept from the terminal, where writing them cost a sixth of the time.
    DiagnosticsCapture quiet;
    Bytes in{data, size};
    SingleProfileStyle style;
    style.v.partMask = in.next() & 15;
    style.v.mitreMethod = in.next() & 1;
    style.v.depth = in.next() % 40 - 5;
    style.v.frontFaceOffset = (in.next() % 9 - 4) * 0.5;
    style.v.spikeAngle = in.next() % 4 == 0 ? 30 : 0;
    // The edge profile: a polyline of up to 6 points in the 0..100 box.
    CompositeCurve2& c = style.profile.addCurve();
    Curve2& s = c.addSegment();
    s.setType(Curve2::kLinear);
    const int32_t profilePoints = 2 + in.next() % 5;
    for (int32_t k = 0; k < profilePoints; ++k) s.addPoint(Point2(in.next() % 21 - 5, k * 100.0 / (profilePoints - 1)));
    s.updateLength();

    PolyMesh2 outlines;
    const int32_t loops = 1 + in.next() % 4;
    Array<Point2> pts(0, 20);
    for (int32_t l = 0; l < loops && in.more(); ++l) {
        const int32_t n = 3 + in.next() % kMostLoopPoints;
        pts.clear();
        for (int32_t k = 0; k < n; ++k) {
            // One read a statement: two in one expression are unsequenced, and compilers order them differently.
            const int32_t x = in.next() % 64;
            const int32_t y = in.next() % 64;
            pts.append(Point2(x, y));
        }
        addOutlineLoop(outlines, pts);
    }

    PolyShape2 face;
    if (addFaceLoops(outlines, face) == 0) return 0;
    if (finishFaceLoops(face, style.v.frontFaceOffset, style.v.spikeAngle, 0.1) != 0) return 0;
    BuildSettings how;
    how.meshingOn = size > 0 && (data[0] & 16) != 0;
    how.tile = Point2(kTile, kTile);
    how.edgeMeshing = kEdgeMeshing;
    PolyMesh caps, mesh;
    if (buildCapsAndSides(face, true, style, how, caps, mesh) != 0) return 0;
    Array<Vector3> T(0, 10), B(0, 10);
    computeTangents(mesh, T, B);
    for (int32_t i = 0; i < mesh.polygonCount(); ++i) {
        const PolyMesh::Polygon& p = mesh.polygon(i);
        for (int32_t k = 0; k < p.count(); ++k) {
            if (p.vertexList()[k] < 0 || p.vertexList()[k] >= mesh.vertexCount()) std::abort();
            if (p.normalList() != nullptr && (p.normalList()[k] < 0 || p.normalList()[k] >= mesh.normalCount()))
                std::abort();
            if (p.uvList() != nullptr && (p.uvList()[k] < 0 || p.uvList()[k] >= mesh.uvCount())) std::abort();
        }
    }
    return 0;
}
