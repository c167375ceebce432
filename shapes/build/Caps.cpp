#include "shapes/build/Caps.h"

#include "scene/math/Box2.h"

#include <cstdio>

namespace qx {

int32_t addCaps(const PolyShape2& loops, double depth, const CapParts& parts, PolyMesh& capMesh) {
    const bool front = (parts.partMask & 1) != 0, back = (parts.partMask & 2) != 0;
    if (!front && !back) return 0;
    PolyShape2 shape(loops);
    Box2 box;
    for (const Point2& p : shape.vertices) box.extend(p);
    const double w = box.x.max - box.x.min, h = box.y.max - box.y.min;
    auto uvOf = [&](const Point2& p) {
        return Point2(w > 0 ? (p.x - box.x.min) / w : 0.0, h > 0 ? (p.y - box.y.min) / h : 0.0);
    };

    // The front block is added even for a back-only style: the back block mirrors its texture coordinates.
    const int32_t frontBase = capMesh.vertexCount();
    for (const Point2& p : shape.vertices) {
        const Point2 t = uvOf(p);
        capMesh.addVertex(Vector3(p.x, p.y, 0));
        capMesh.addNormal(Vector3(0, 0, 1));
        capMesh.addUV(Vector3(t.x, t.y, 0));
    }
    const int32_t backBase = capMesh.vertexCount();
    if (depth > 0) {
        for (const Point2& p : shape.vertices) {
            const Point2 t = uvOf(p);
            capMesh.addVertex(Vector3(p.x, p.y, -depth));
            capMesh.addNormal(Vector3(0, 0, -1));
            capMesh.addUV(Vector3(1 - t.x, t.y, 0));
        }
    }

    shape.buildGrid();
    // Splitting adds two records per diagonal; a decomposition that keeps splitting without taking loops away is cut
    // off, leaving the caps without the pieces not yet taken.
    const int64_t limit = 3 * static_cast<int64_t>(shape.precs.count());
    Array<int32_t> ids(0, 64), kept(0, 64), flipped(0, 64);
    for (;;) {
        if (shape.precs.count() > limit) break;
        const int32_t r = shape.extractPolygon(ids, 256);
        if (r == 0) break;
        if (r < 0) {
            std::printf("extractPolygon exception, extractLoop called.\n");
            shape.extractLoop(ids, 256);
            if (ids.count() == 0) break;
        }
        const int32_t k = ids.count();
        // A corner list running a -> b -> a is a spike: its tip is flattened onto a and dropped below.
        for (int32_t i = 0; i < k; ++i)
            if (ids[i] == ids[(i + 2) % k]) ids[(i + 1) % k] = ids[i];
        kept.clear();
        for (int32_t i = 0; i < k; ++i) {
            if (kept.count() > 0 &&
                Point2::distanceSquared(shape.vertices[ids[i]], shape.vertices[*kept.fromEnd(0)]) <= 0)
                continue;
            kept.append(ids[i]);
        }
        if (kept.count() > 1 && Point2::distanceSquared(shape.vertices[*kept.fromEnd(0)], shape.vertices[kept[0]]) <= 0)
            kept.setCount(kept.count() - 1);
        const int32_t c = kept.count();
        if (c < 3) continue;
        if (front) {
            flipped.setCount(c);
            for (int32_t i = 0; i < c; ++i) flipped[i] = frontBase + kept[i];
            capMesh.addPolygon(kPolygonFace, parts.frontSection, c, flipped.data(), c, flipped.data(), c,
                               flipped.data());
        }
        if (back && depth > 0) {
            flipped.setCount(c);
            for (int32_t i = 0; i < c; ++i) flipped[i] = backBase + kept[c - 1 - i];
            capMesh.addPolygon(kPolygonFace, parts.backSection, c, flipped.data(), c, flipped.data(), c,
                               flipped.data());
        }
    }
    return 0;
}

} // namespace qx
