// PolyShape2: a set of closed 2D loops kept as linked corner records over one shared vertex table, so that loops can
// share vertices and be cut, re-linked and merged without copying points. Outlines run counter-clockwise and holes
// clockwise with y up. The loop set is a value: the engines (OverlapResolution.h, ConvexPartition.h, LoopOffset.h)
// take one and give one back.
//
//   PolyShape2 shape;
//   shape.addLoop(points, normals);                  // once per outline or hole
//   shape.weld(kWeldDistance);                       // LoopTolerances.h
//   shape.organizeLoops();                           // orient by nesting
//   shape = resolveOverlaps(std::move(shape));       // where loops may overlap or cross
//   ConvexPieces pieces = convexPieces(shape, 256);  // convex pieces, vertex indices
//
// A record is live when vertexID >= 0 and next >= 0. Record indices are stable until compact(); every operation that
// adds records appends them.
#pragma once

#include "scene/core/Array.h"
#include "scene/math/Line2.h"
#include "scene/math/Point2.h"
#include "shapes/loops/LoopTolerances.h"
#include "shapes/loops/Rings2.h"

#include <cstdint>

namespace qx {

// One corner of a loop and the edge that leaves it.
struct Prec {
    int32_t vertexID = -1; // -1: deleted
    int32_t next = -1;     // -1: cut (open) link
    bool operator==(const Prec& b) const { return vertexID == b.vertexID && next == b.next; }
};

class PolyShape2 {
public:
    PolyShape2();
    // A copy starts with an idle loop reader.
    PolyShape2(const PolyShape2& src);
    PolyShape2& operator=(const PolyShape2& src);
    PolyShape2(PolyShape2&& src) noexcept = default;
    PolyShape2& operator=(PolyShape2&& src) noexcept = default;
    ~PolyShape2();

    // Counts of records, vertices and normals to 0.
    void clear();
    // Appends one closed loop of new vertices; normals missing at the end are taken as zero. Answers the last record
    // added, or -1 for an empty loop.
    int32_t addLoop(const Array<Point2>& points, const Array<Point2>& pointNormals);
    // Corners closer than the tolerance become one (the larger vertex index gives way), and a record repeating its
    // successor's vertex leaves its loop.
    void weld(double tolerance);
    // Corners closer than the tolerance to the line through their neighbours leave their loops.
    void removeCollinear(double tolerance);
    // Only live records stay, renumbered in their order, each with a vertex copy of its own (records that shared a
    // vertex share the copy made for the last of them); links into dropped records are cut.
    void compact();

    // The corner records. Record indices are stable until compact().
    int32_t recordCount() const { return precs.count(); }
    const Prec& record(int32_t rec) const { return precs[rec]; }
    const Array<Prec>& recordTable() const { return precs; }
    int32_t nextOf(int32_t rec) const { return precs[rec].next; }
    int32_t vertexIdOf(int32_t rec) const { return precs[rec].vertexID; }
    bool isLive(int32_t rec) const {
        return rec >= 0 && rec < precs.count() && precs[rec].vertexID >= 0 && precs[rec].next >= 0;
    }
    const Point2& vertexOf(int32_t rec) const { return vertices[precs[rec].vertexID]; }

    // The shared vertex table and its per-vertex normals. The normals travel with the vertices while every vertex
    // has one (hasNormals); a shape built without them has none.
    int32_t vertexCount() const { return vertices.count(); }
    const Point2& vertex(int32_t v) const { return vertices[v]; }
    const Array<Point2>& vertexTable() const { return vertices; }
    int32_t normalCount() const { return normals.count(); }
    const Point2& normal(int32_t v) const { return normals[v]; }
    bool hasNormals() const { return normals.count() == vertices.count(); }

    // Direct edits, for building a shape record by record and for fixtures of damaged links. Each answers or takes
    // indices as they stand; nothing is checked.
    int32_t addVertex(const Point2& p) { return vertices.append(p); }
    int32_t addVertex(const Point2& p, const Point2& normal) {
        normals.append(normal);
        return vertices.append(p);
    }
    int32_t addRecord(int32_t vertex, int32_t next) { return precs.append(Prec{vertex, next}); }
    void setNext(int32_t rec, int32_t next) { precs[rec].next = next; }
    // The record leaves its loop (its vertex becomes -1); links into it are left as they are.
    void removeRecord(int32_t rec) { precs[rec].vertexID = -1; }
    // The record leaves its loop and keeps no link.
    void dropRecord(int32_t rec) { precs[rec] = Prec{-1, -1}; }
    void moveVertex(int32_t v, const Point2& p) { vertices[v] = p; }
    // A new record at the vertex, linked in after rec; answers the new record.
    int32_t insertAfter(int32_t rec, int32_t vertex) {
        const int32_t added = precs.append(Prec{vertex, precs[rec].next});
        precs[rec].next = added;
        return added;
    }
    // A new vertex at p, a fraction t of the way from va to vb, with the normal taken the same way when the shape
    // keeps normals.
    int32_t appendInterpolated(int32_t va, int32_t vb, double t, const Point2& p);

    // Loop queries. A loop is walked from a record until it comes round, a link is cut or a record is deleted, and
    // never for more steps than there are records.
    // 1 when the vertex lies inside the loop through start (half-open crossing rule), else 0; crossing counts that
    // disagree (an open chain) answer 0 with a diagnostic.
    int32_t loopContainsPoint(int32_t start, int32_t vertex) const;
    bool isClockwise(int32_t start) const;
    void reverseLoop(int32_t start);
    // The record linking to b, or -1.
    int32_t findPredecessor(int32_t b) const;
    // Orients every loop by its nesting depth: outlines (even depth) counter-clockwise, holes clockwise.
    void organizeLoops();
    // As organizeLoops, answering each loop's first record and depth.
    void loopNesting(Array<int32_t>& starts, Array<int32_t>& depths);

    // Clipping. clipByLine cuts every loop along the line and re-links the cuts in pairs along it, so that each loop
    // closes on either side; -1 with a diagnostic when the cuts do not pair up. splitByLine only adds a corner where
    // an edge crosses the line. cutByGrid does either along every line of a grid over the shape's box.
    [[nodiscard]] int32_t clipByLine(const Line2& line);
    void splitByLine(const Line2& line);
    [[nodiscard]] int32_t cutByGrid(const Point2& step, const Point2& origin, bool splitOnly);

    // The loop reader: loops read off the shape as vertex indices, their records taken (deleted) as they are read.
    // extractLoop reads the next run of at most maxCount corners, going on where the last run stopped: 1 with the
    // run in out (empty when the loop ended on a multiple of maxCount), 0 with out empty when no record is left.
    [[nodiscard]] int32_t extractLoop(Array<int32_t>& out, int32_t maxCount);
    void extractLoopAt(int32_t start, Array<int32_t>& out, int32_t maxCount);
    // The whole loop from start, however long; the reader is left idle.
    void extractWholeLoopAt(int32_t start, Array<int32_t>& out);

    // Sharp doubled tips turning back by more than the angle are cut back by cutBack into a short flat edge, and the
    // loops are rebuilt with fresh outline normals (OutlineNormals.cpp).
    void treatSpikes(double angle, double cutBack);

private:
    void readRun(int32_t start, Array<int32_t>& out, int32_t maxCount);
    void findLoops(Array<int32_t>& starts, Array<int32_t>& depths);
    [[nodiscard]] int32_t clipOrSplit(const Line2& line, bool splitOnly);
    [[nodiscard]] int32_t clipByGridLines(bool vertical, double first, double last, const Point2& step,
                                          const Point2& origin);

    Array<Prec> precs{0, 20};
    Array<Point2> vertices{0, 20};
    Array<Point2> normals{0, 20};

    // The loop reader of extractLoop belongs to the shape: a loop abandoned half read in one shape can never make
    // another shape's reading start at a foreign record.
    bool readerActive = false;
    int32_t readerCursor = 0;
};

// Loop sets from rings and back: one loop per ring over new vertices (zero normals), and the loops read in record
// order from every live record not yet read, as far as their links go.
PolyShape2 shapeOfRings(const Rings2& rings);
Rings2 ringsOf(const PolyShape2& loops);

} // namespace qx
