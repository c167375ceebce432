#include "shapes/build/Caps.h"

#include "scene/math/Box2.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>
#include <vector>

namespace qx {

namespace {

// Loops whose boxes touch or overlap, gathered by union-find: a hole lies in its outline's box, loops sharing a
// vertex have touching boxes. Groups far apart cannot see each other's corners, so each is cut on its own, which
// keeps the record scans of the convex-piece extraction short on artwork of many separate shapes.
Array<Array<int32_t>> loopGroups(const PolyShape2& shape) {
    const int32_t n = shape.precs.count();
    std::vector<int32_t> loopOf(n, -1);
    std::vector<Box2> boxes;
    std::vector<std::vector<int32_t>> records;
    for (int32_t s = 0; s < n; ++s) {
        if (!shape.isLive(s) || loopOf[s] >= 0) continue;
        const int32_t loop = static_cast<int32_t>(boxes.size());
        boxes.emplace_back();
        records.emplace_back();
        for (int32_t r = s; shape.isLive(r) && loopOf[r] < 0; r = shape.precs[r].next) {
            loopOf[r] = loop;
            boxes.back().extend(shape.vertexOf(r));
            records.back().push_back(r);
        }
    }
    const int32_t loops = static_cast<int32_t>(boxes.size());
    std::vector<int32_t> parent(loops);
    for (int32_t i = 0; i < loops; ++i) parent[i] = i;
    auto root = [&parent](int32_t i) {
        while (parent[i] != i) i = parent[i] = parent[parent[i]];
        return i;
    };
    std::vector<int32_t> byLeft(loops);
    for (int32_t i = 0; i < loops; ++i) byLeft[i] = i;
    std::sort(byLeft.begin(), byLeft.end(), [&](int32_t a, int32_t b) { return boxes[a].x.min < boxes[b].x.min; });
    for (int32_t i = 0; i < loops; ++i) {
        const Box2& a = boxes[byLeft[i]];
        for (int32_t j = i + 1; j < loops && boxes[byLeft[j]].x.min <= a.x.max; ++j) {
            const Box2& b = boxes[byLeft[j]];
            if (b.y.min <= a.y.max && a.y.min <= b.y.max) parent[root(byLeft[j])] = root(byLeft[i]);
        }
    }
    // Groups in the order of their first record; a loop's records in their own order.
    Array<Array<int32_t>> groups(0, 10);
    std::vector<int32_t> groupOfRoot(loops, -1);
    for (int32_t l = 0; l < loops; ++l) {
        int32_t& g = groupOfRoot[root(l)];
        if (g < 0) g = groups.appendNew();
        for (int32_t r : records[l]) groups[g].append(r);
    }
    return groups;
}

// The shape's records of one group over the group's own vertices, numbered in the order of the whole table so that
// every choice the extraction makes by vertex order is the same as over the whole table; vertexOf maps them back to
// the ids of the cap blocks. A copy of the whole table per group would make the caps of a long line of text cost
// the square of its length.
PolyShape2 groupShape(const PolyShape2& shape, const Array<int32_t>& records, std::vector<int32_t>& vertexOf) {
    vertexOf.clear();
    for (int32_t r : records) vertexOf.push_back(shape.precs[r].vertexID);
    std::sort(vertexOf.begin(), vertexOf.end());
    vertexOf.erase(std::unique(vertexOf.begin(), vertexOf.end()), vertexOf.end());
    PolyShape2 g;
    const bool withNormals = shape.normals.count() == shape.vertices.count();
    for (int32_t v : vertexOf) {
        g.vertices.append(shape.vertices[v]);
        if (withNormals) g.normals.append(shape.normals[v]);
    }
    auto localVertex = [&vertexOf](int32_t v) {
        return static_cast<int32_t>(std::lower_bound(vertexOf.begin(), vertexOf.end(), v) - vertexOf.begin());
    };
    std::unordered_map<int32_t, int32_t> newIndex;
    for (int32_t k = 0; k < records.count(); ++k) newIndex.emplace(records[k], k);
    for (int32_t r : records) {
        auto next = newIndex.find(shape.precs[r].next);
        g.precs.append(Prec{localVertex(shape.precs[r].vertexID), next == newIndex.end() ? -1 : next->second});
    }
    return g;
}

void addPieces(PolyShape2& shape, const std::vector<int32_t>& vertexOf, const CapParts& parts, double depth,
               int32_t frontBase, int32_t backBase, PolyMesh& capMesh) {
    const bool front = (parts.partMask & 1) != 0, back = (parts.partMask & 2) != 0;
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
            for (int32_t i = 0; i < c; ++i) flipped[i] = frontBase + vertexOf[kept[i]];
            capMesh.addPolygon(kPolygonFace, parts.frontSection, c, flipped.data(), c, flipped.data(), c,
                               flipped.data());
        }
        if (back && depth > 0) {
            flipped.setCount(c);
            for (int32_t i = 0; i < c; ++i) flipped[i] = backBase + vertexOf[kept[c - 1 - i]];
            capMesh.addPolygon(kPolygonFace, parts.backSection, c, flipped.data(), c, flipped.data(), c,
                               flipped.data());
        }
    }
}

} // namespace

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

    const Array<Array<int32_t>> groups = loopGroups(shape);
    std::vector<int32_t> vertexOf;
    for (const Array<int32_t>& records : groups) {
        PolyShape2 group = groupShape(shape, records, vertexOf);
        addPieces(group, vertexOf, parts, depth, frontBase, backBase, capMesh);
    }
    return 0;
}

} // namespace qx
