#include "shapes/build/Caps.h"

#include "scene/math/Box2.h"
#include "shapes/loops/ConvexPartition.h"
#include "shapes/loops/LoopTolerances.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace qx {

namespace {

// Renderers and exporters take polygons of up to 256 corners.
constexpr int32_t kMaxCapPieceSides = 256;

// Loops whose boxes touch or overlap, gathered by union-find: a hole lies in its outline's box, loops sharing a
// vertex have touching boxes. Groups far apart cannot see each other's corners, so each is cut on its own, which
// keeps the record scans of the convex-piece extraction short on artwork of many separate shapes.
Array<Array<int32_t>> loopGroups(const PolyShape2& shape) {
    const int32_t n = shape.recordCount();
    std::vector<int32_t> loopOf(n, -1);
    std::vector<Box2> boxes;
    // Every loop's records one loop after another, loop l from loopStart[l]: one table, not one per loop.
    std::vector<int32_t> order, loopStart;
    order.reserve(static_cast<size_t>(n));
    for (int32_t s = 0; s < n; ++s) {
        if (!shape.isLive(s) || loopOf[s] >= 0) continue;
        const int32_t loop = static_cast<int32_t>(boxes.size());
        boxes.emplace_back();
        loopStart.push_back(static_cast<int32_t>(order.size()));
        for (int32_t r = s; shape.isLive(r) && loopOf[r] < 0; r = shape.record(r).next) {
            loopOf[r] = loop;
            boxes.back().extend(shape.vertexOf(r));
            order.push_back(r);
        }
    }
    const int32_t loops = static_cast<int32_t>(boxes.size());
    loopStart.push_back(static_cast<int32_t>(order.size()));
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
    // Groups in the order of their first record; a loop's records in their own order. Each group's list is sized
    // before it is filled.
    std::vector<int32_t> groupOfLoop(loops), groupOfRoot(loops, -1), groupSize;
    for (int32_t l = 0; l < loops; ++l) {
        int32_t& g = groupOfRoot[root(l)];
        if (g < 0) {
            g = static_cast<int32_t>(groupSize.size());
            groupSize.push_back(0);
        }
        groupOfLoop[l] = g;
        groupSize[g] += loopStart[l + 1] - loopStart[l];
    }
    Array<Array<int32_t>> groups(static_cast<int32_t>(groupSize.size()), 10);
    groups.setCount(static_cast<int32_t>(groupSize.size()));
    for (size_t g = 0; g < groupSize.size(); ++g) groups[static_cast<int32_t>(g)].setCapacity(groupSize[g]);
    for (int32_t l = 0; l < loops; ++l) {
        Array<int32_t>& group = groups[groupOfLoop[l]];
        for (int32_t k = loopStart[l]; k < loopStart[l + 1]; ++k) group.append(order[k]);
    }
    return groups;
}

// The shape's records of one group over the group's own vertices, numbered in the order of the whole table so that
// every choice the extraction makes by vertex order is the same as over the whole table; vertexOf maps them back to
// the ids of the cap blocks. A copy of the whole table per group would make the caps of a long line of text cost
// the square of its length.
// localOf holds -1 for every record of the shape on entry and on return; it maps the group's records to their new
// numbers meanwhile, without a table per group. localVertexOf does the same for the vertices, so that no record's
// vertex is searched for.
PolyShape2 groupShape(const PolyShape2& shape, const Array<int32_t>& records, std::vector<int32_t>& vertexOf,
                      std::vector<int32_t>& localOf, std::vector<int32_t>& localVertexOf) {
    vertexOf.clear();
    for (int32_t r : records) vertexOf.push_back(shape.record(r).vertexID);
    std::sort(vertexOf.begin(), vertexOf.end());
    vertexOf.erase(std::unique(vertexOf.begin(), vertexOf.end()), vertexOf.end());
    PolyShape2 g;
    const bool withNormals = shape.hasNormals();
    for (int32_t v : vertexOf) {
        if (withNormals)
            g.addVertex(shape.vertex(v), shape.normal(v));
        else
            g.addVertex(shape.vertex(v));
    }
    for (size_t k = 0; k < vertexOf.size(); ++k)
        localVertexOf[static_cast<size_t>(vertexOf[k])] = static_cast<int32_t>(k);
    for (int32_t k = 0; k < records.count(); ++k) localOf[records[k]] = k;
    const auto size = static_cast<int32_t>(localOf.size());
    for (int32_t r : records) {
        const int32_t next = shape.record(r).next;
        g.addRecord(localVertexOf[static_cast<size_t>(shape.record(r).vertexID)],
                    next >= 0 && next < size ? localOf[next] : -1);
    }
    for (int32_t r : records) localOf[r] = -1;
    for (int32_t v : vertexOf) localVertexOf[static_cast<size_t>(v)] = -1;
    return g;
}

// Corners of a cap piece lying on one line are straight corners (a glyph's straight run split where another
// outline's diagonal or a tile line met it): the piece keeps them, for the side walls and the neighbouring pieces
// share them, but a triangle over three of them has no area. Relative to the lengths, so that the test does not
// depend on the size of the face.
constexpr double kFlatTriangle = 1e-12;

bool flatTriangle(const Point2& a, const Point2& b, const Point2& c) {
    const Point2 u = b - a, v = c - a;
    return std::fabs(u.cross(v)) <= kFlatTriangle * std::sqrt(u.lengthSquared() * v.lengthSquared());
}

// Renderers, exporters and the tangent frames cut a polygon into the fan from its first corner. Where that fan
// would hold a triangle of no area, the corners are turned round to start at a corner whose fan has none; false when
// no corner has such a fan (straight corners on two runs of one piece).
bool startFanWithoutFlats(const Array<Point2>& vertices, Array<int32_t>& corners) {
    const int32_t c = corners.count();
    const int32_t* const corner = corners.data();
    const Point2* const v = vertices.data();
    for (int32_t start = 0; start < c; ++start) {
        // The fan's corners from start on, wrapping past the last: the place of corner j is stepped, not divided out.
        const Point2& apex = v[corner[start]];
        int32_t at = start + 1 == c ? 0 : start + 1;
        const Point2* before = &v[corner[at]];
        bool flat = false;
        for (int32_t j = 2; j < c && !flat; ++j) {
            at = at + 1 == c ? 0 : at + 1;
            const Point2& next = v[corner[at]];
            flat = flatTriangle(apex, *before, next);
            before = &next;
        }
        if (flat) continue;
        if (start > 0) std::rotate(corners.begin(), corners.begin() + start, corners.end());
        return true;
    }
    return false;
}

// A convex piece without a flat-free fan, cut into triangles of positive area that keep every corner: corners are
// clipped off where they stand out of the line of their neighbours, and never so that only corners on one line
// remain. False, with no triangles, when that is not possible (a piece of no area, which stays as it is: its edges
// may be what joins its neighbours).
bool cutIntoTriangles(const Array<Point2>& vertices, const Array<int32_t>& corners, Array<int32_t>& triangles) {
    std::vector<int32_t> left(corners.begin(), corners.end());
    auto p = [&](int32_t k) -> const Point2& { return vertices[left[k]]; };
    auto allOnOneLine = [&](size_t skip) {
        std::vector<int32_t> rest;
        for (size_t k = 0; k < left.size(); ++k)
            if (k != skip) rest.push_back(left[k]);
        for (size_t k = 2; k < rest.size(); ++k)
            if (!flatTriangle(vertices[rest[0]], vertices[rest[1]], vertices[rest[k]])) return false;
        return true;
    };
    triangles.clear();
    while (left.size() > 3) {
        const int32_t n = static_cast<int32_t>(left.size());
        int32_t ear = -1;
        for (int32_t k = 0; k < n && ear < 0; ++k) {
            if (flatTriangle(p((k + n - 1) % n), p(k), p((k + 1) % n))) continue;
            if (!allOnOneLine(static_cast<size_t>(k))) ear = k;
        }
        if (ear < 0) break;
        for (int32_t d : {n - 1, 0, 1}) triangles.append(left[(ear + d) % n]);
        left.erase(left.begin() + ear);
    }
    if (left.size() != 3 || flatTriangle(p(0), p(1), p(2))) {
        triangles.clear();
        return false;
    }
    for (int32_t v : left) triangles.append(v);
    return true;
}

// The shortest step of the group's loops between corners apart, squared (0 when there is none).
double shortestStepSquared(const PolyShape2& group) {
    double shortest = 0;
    for (int32_t r = 0; r < group.recordCount(); ++r) {
        if (!group.isLive(r) || !group.isLive(group.nextOf(r))) continue;
        const double d = Point2::distanceSquared(group.vertexOf(r), group.vertexOf(group.nextOf(r)));
        if (d > 0 && (shortest == 0 || d < shortest)) shortest = d;
    }
    return shortest;
}

// Whether the pieces meet every step of the loops and nothing else at their rim: each edge, its corners taken by place,
// runs as often along the loops as along the pieces' rims, and the pieces' inner edges run both ways.
bool piecesCoverLoops(const PolyShape2& loops, const ConvexPieces& pieces) {
    const Array<Point2>& v = loops.vertexTable();
    // One id per place: corners standing twice at one place (a crease) are one corner of a rim.
    std::vector<int32_t> order(static_cast<size_t>(v.count())), placeOf(static_cast<size_t>(v.count()));
    for (int32_t i = 0; i < v.count(); ++i) order[static_cast<size_t>(i)] = i;
    std::sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
        return v[a].x < v[b].x || (v[a].x == v[b].x && (v[a].y < v[b].y || (v[a].y == v[b].y && a < b)));
    });
    for (size_t k = 0; k < order.size(); ++k)
        placeOf[static_cast<size_t>(order[k])] =
            k > 0 && v[order[k]] == v[order[k - 1]] ? placeOf[static_cast<size_t>(order[k - 1])] : order[k];
    RimTally tally;
    auto add = [&](int32_t a, int32_t b, int32_t way) {
        tally.add(placeOf[static_cast<size_t>(a)], placeOf[static_cast<size_t>(b)], way);
    };
    for (int32_t r = 0; r < loops.recordCount(); ++r)
        if (loops.isLive(r) && loops.isLive(loops.nextOf(r)))
            add(loops.vertexIdOf(r), loops.vertexIdOf(loops.nextOf(r)), 1);
    for (int32_t i = 0; i < pieces.count(); ++i) {
        const int32_t* c = pieces.corners(i);
        const int32_t k = pieces.size(i);
        for (int32_t j = 0; j < k; ++j) add(c[j], c[j + 1 < k ? j + 1 : 0], -1);
    }
    return tally.balanced();
}

// The group's convex pieces. A fan takes corners nearer than kFanCornerDistanceSquared to its own for those corners;
// where two corners of a loop lie that near each other (where overlapping outlines were joined, a step of the union
// can be a hundredth long), a fan may reach past one of them and leave the step between them without a piece. Only
// then are the pieces cut again, with corners taken for a fan's own only nearer than half the shortest step.
ConvexPieces capPieces(PolyShape2 group) {
    const double shortest = shortestStepSquared(group);
    if (shortest == 0 || shortest >= kFanCornerDistanceSquared)
        return convexPieces(std::move(group), kMaxCapPieceSides);
    ConvexPieces pieces = convexPieces(group, kMaxCapPieceSides);
    if (piecesCoverLoops(group, pieces)) return pieces;
    ConvexPieces finer = convexPieces(group, kMaxCapPieceSides, shortest / 4);
    return piecesCoverLoops(group, finer) ? finer : pieces;
}

void addPieces(PolyShape2 group, const std::vector<int32_t>& vertexOf, const CapParts& parts, double depth,
               int32_t frontBase, int32_t backBase, PolyMesh& capMesh) {
    const bool front = (parts.partMask & 1) != 0, back = (parts.partMask & 2) != 0;
    // The partition adds records but never vertices: the group's vertex table stays the pieces' own.
    const Array<Point2> vertices(group.vertexTable());
    const ConvexPieces pieces = capPieces(std::move(group));
    Array<int32_t> ids(0, 64), kept(0, 64), flipped(0, 64), reversed(0, 64), triangles(0, 64);
    // A piece's ids are put together on the stack up to the sides a piece is cut to; only a larger loop read whole
    // takes the list.
    int32_t few[kMaxCapPieceSides];
    auto room = [&](int32_t c) {
        if (c <= kMaxCapPieceSides) return few;
        flipped.setCount(c);
        return flipped.data();
    };
    auto addFront = [&](const int32_t* corners, int32_t c) {
        int32_t* const out = room(c);
        for (int32_t i = 0; i < c; ++i) out[i] = frontBase + vertexOf[corners[i]];
        capMesh.addPolygon(kPolygonFace, parts.frontSection, c, out, c, out, c, out);
    };
    // The back runs the other way round.
    auto addBack = [&](const int32_t* corners, int32_t c) {
        int32_t* const out = room(c);
        for (int32_t i = 0; i < c; ++i) out[i] = backBase + vertexOf[corners[c - 1 - i]];
        capMesh.addPolygon(kPolygonFace, parts.backSection, c, out, c, out, c, out);
    };
    for (int32_t piece = 0; piece < pieces.count(); ++piece) {
        const int32_t k = pieces.size(piece);
        // The corners on the stack as the polygons' ids are (a larger loop in the list), and the corners kept written
        // through a cursor into room for all of them, the count set once at the end.
        int32_t fewCorners[kMaxCapPieceSides];
        int32_t* const id = k <= kMaxCapPieceSides ? fewCorners : (ids.setCount(k), ids.data());
        std::copy(pieces.corners(piece), pieces.corners(piece) + k, id);
        // A corner list running a -> b -> a is a spike: its tip is flattened onto a and dropped below.
        for (int32_t i = 0; i < k; ++i)
            if (id[i] == id[(i + 2) % k]) id[(i + 1) % k] = id[i];
        kept.setCount(k);
        int32_t* const keep = kept.data();
        int32_t c = 0;
        for (int32_t i = 0; i < k; ++i) {
            if (c > 0 && Point2::distanceSquared(vertices[id[i]], vertices[keep[c - 1]]) <= 0) continue;
            keep[c++] = id[i];
        }
        if (c > 1 && Point2::distanceSquared(vertices[keep[c - 1]], vertices[keep[0]]) <= 0) --c;
        kept.setCount(c);
        if (c < 3) continue;
        // Pieces read as whole loops need not be convex: they are left as they come.
        const bool convex = pieces.isConvex(piece);
        if (front) {
            if (!convex || startFanWithoutFlats(vertices, kept) || !cutIntoTriangles(vertices, kept, triangles)) {
                addFront(kept.data(), c);
            } else {
                for (int32_t t = 0; t + 2 < triangles.count(); t += 3) addFront(triangles.data() + t, 3);
            }
        }
        if (back && depth > 0) {
            // The back polygon's fan starts at its own first corner, the last of the front's corners.
            reversed.setCount(c);
            for (int32_t i = 0; i < c; ++i) reversed[i] = kept[c - 1 - i];
            if (!convex || startFanWithoutFlats(vertices, reversed) || !cutIntoTriangles(vertices, kept, triangles)) {
                for (int32_t i = 0; i < c; ++i) kept[i] = reversed[c - 1 - i];
                addBack(kept.data(), c);
            } else {
                for (int32_t t = 0; t + 2 < triangles.count(); t += 3) addBack(triangles.data() + t, 3);
            }
        }
    }
}

} // namespace

void addCaps(const PolyShape2& loops, double depth, const CapParts& parts, PolyMesh& capMesh) {
    const bool front = (parts.partMask & 1) != 0, back = (parts.partMask & 2) != 0;
    if (!front && !back) return;
    const PolyShape2& shape = loops;
    Box2 box;
    for (const Point2& p : shape.vertexTable()) box.extend(p);
    const double w = box.x.max - box.x.min, h = box.y.max - box.y.min;
    auto uvOf = [&](const Point2& p) {
        return Point2(w > 0 ? (p.x - box.x.min) / w : 0.0, h > 0 ? (p.y - box.y.min) / h : 0.0);
    };

    // The front block is added even for a back-only style: the back block mirrors its texture coordinates. Both
    // blocks are written in place in one pass over the vertex table, each vertex's texture coordinates worked out
    // once; the back block's u runs mirrored (the back face seen from behind).
    const Array<Point2>& table = shape.vertexTable();
    const int32_t count = table.count();
    const int32_t frontBase = capMesh.vertexCount();
    const int32_t backBase = frontBase + count;
    const int32_t blocks = depth > 0 ? 2 : 1;
    Vector3* positions = capMesh.appendVertices(blocks * count);
    Vector3* normals = capMesh.appendNormals(blocks * count);
    Vector3* uvs = capMesh.appendUVs(blocks * count);
    for (int32_t i = 0; i < count; ++i) {
        const Point2& p = table[i];
        const Point2 t = uvOf(p);
        positions[i] = Vector3(p.x, p.y, 0);
        normals[i] = Vector3(0, 0, 1);
        uvs[i] = Vector3(t.x, t.y, 0);
        if (blocks == 2) {
            positions[count + i] = Vector3(p.x, p.y, -depth);
            normals[count + i] = Vector3(0, 0, -1);
            uvs[count + i] = Vector3(1 - t.x, t.y, 0);
        }
    }

    const Array<Array<int32_t>> groups = loopGroups(shape);
    std::vector<int32_t> vertexOf, localOf(static_cast<size_t>(shape.recordCount()), -1),
        localVertexOf(static_cast<size_t>(count), -1);
    for (const Array<int32_t>& records : groups)
        addPieces(groupShape(shape, records, vertexOf, localOf, localVertexOf), vertexOf, parts, depth, frontBase,
                  backBase, capMesh);
}

bool RimTally::balanced() {
    std::sort(runs_.begin(), runs_.end());
    for (size_t i = 0; i < runs_.size();) {
        int32_t sum = 0;
        size_t k = i;
        for (; k < runs_.size() && runs_[k].first == runs_[i].first; ++k) sum += runs_[k].second;
        if (sum != 0) return false;
        i = k;
    }
    return true;
}

} // namespace qx
