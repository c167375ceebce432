#include "shapes/build/FaceLoops.h"

#include "scene/core/Diagnostics.h"
#include "scene/member/SceneMember.h"
#include "scene/profile/Profile.h"
#include "shapes/loops/LoopOffset.h"
#include "shapes/loops/OverlapResolution.h"

#include <cmath>
#include <set>
#include <utility>

namespace qx {

int32_t lowestPointIndex(const Array<Point2>& points) {
    int32_t best = 0;
    for (int32_t i = 1; i < points.count(); ++i) {
        const Point2& p = points[i];
        const Point2& b = points[best];
        if (p.y < b.y || (p.y == b.y && p.x < b.x)) best = i;
    }
    return best;
}

int32_t addFaceLoops(const PolyMesh2& outlines, PolyShape2& shape) {
    int32_t added = 0;
    Array<Point2> points(0, 100), normals(0, 100);
    for (int32_t i = 0; i < outlines.polygonCount(); ++i) {
        // The point lists are read as long as they are: detailed artwork easily has outlines of thousands of points.
        const OutlinePolygon& poly = outlines.polygon(i);
        const int32_t n = poly.vertexList.count();
        if (n < 3) continue;
        if (poly.normalList.count() != n) {
            diagOut("missing normals on profile.\n");
            continue;
        }
        points.setCount(n);
        normals.setCount(n);
        bool inRange = true;
        for (int32_t k = 0; k < n; ++k) {
            const int32_t v = poly.vertexList[k], nv = poly.normalList[k];
            if (v < 0 || v >= outlines.vertexCount() || nv < 0 || nv >= outlines.normalCount()) {
                inRange = false;
                break;
            }
            points[k] = outlines.getVertex(v);
            normals[k] = -outlines.getNormal(nv).normalized();
        }
        if (!inRange) {
            diagOut("missing normals on profile.\n");
            continue;
        }
        // Every loop starts at its lowest point, so that loops read back from the shape start at a known corner.
        const int32_t first = lowestPointIndex(points);
        if (first != 0) {
            Array<Point2> p2(n, 10), n2(n, 10);
            p2.setCount(n);
            n2.setCount(n);
            for (int32_t k = 0; k < n; ++k) {
                p2[k] = points[(first + k) % n];
                n2[k] = normals[(first + k) % n];
            }
            shape.addLoop(p2, n2);
        } else {
            shape.addLoop(points, normals);
        }
        ++added;
    }
    return added;
}

namespace {

// Resolves overlapping loops whose creases stand as two corners at one place. The overlap resolution needs each
// place once: the edge of no length between the two corners would be torn from its loop, and the corners nudged
// apart as if they touched. So the corners are made one before resolving, and the creases that survive into the
// outline of the union stand twice again afterwards, for the sweep to give each side of them its own normal.
void resolveCreasedOverlaps(PolyShape2& shape, OverlapResolver& resolver) {
    std::set<std::pair<double, double>> creases;
    for (int32_t r = 0; r < shape.recordCount(); ++r) {
        if (!shape.isLive(r)) continue;
        const int32_t next = shape.record(r).next;
        if (shape.isLive(next) && shape.record(next).vertexID != shape.record(r).vertexID &&
            shape.vertexOf(next) == shape.vertexOf(r))
            creases.emplace(shape.vertexOf(r).x, shape.vertexOf(r).y);
    }
    shape.weld(0);
    shape = resolver.resolve(std::move(shape));
    if (creases.empty()) return;
    const int32_t records = shape.recordCount();
    for (int32_t r = 0; r < records; ++r) {
        if (!shape.isLive(r)) continue;
        const Point2& p = shape.vertexOf(r);
        if (creases.count({p.x, p.y}) == 0) continue;
        shape.insertAfter(r, shape.vertexIdOf(r));
    }
}

} // namespace

int32_t faceLoopsFromProfile(SceneMember* face, const char* name, double step, double creaseDegrees, uint32_t* stampOut,
                             PolyShape2& shape) {
    if (face == nullptr) {
        diagOut("profile '%s' not found.\n", name);
        return -1;
    }
    if (face->kindId() != SceneMember::kProfile) {
        diagOut("'%s' is not a profile.\n", face->name());
        return -1;
    }
    const PolyMesh2* outlines = static_cast<Profile*>(face)->getCurves(step, creaseDegrees, stampOut);
    if (outlines == nullptr) {
        diagOut("'%s' has no geometry.\n", face->name());
        return -1;
    }
    addFaceLoops(*outlines, shape);
    return shape.recordCount() == 0 ? -1 : 0;
}

int32_t finishFaceLoops(PolyShape2& shape, double frontFaceOffset, double spikeAngle, double pullBackDistance) {
    if (shape.recordCount() == 0) return -1;
    shape.organizeLoops();
    // One resolver for the test and the resolution: they share its sweep and intervals.
    OverlapResolver resolver;
    if (resolver.overlaps(shape)) resolveCreasedOverlaps(shape, resolver);
    if (frontFaceOffset != 0) shape = offsetLoops(std::move(shape), frontFaceOffset);
    if (spikeAngle != 0) shape.treatSpikes(spikeAngle, pullBackDistance);
    return 0;
}

} // namespace qx
