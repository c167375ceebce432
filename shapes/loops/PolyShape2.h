// PolyShape2: a set of closed 2D loops kept as linked corner records over one shared vertex table, so that loops can
// share vertices and be cut, re-linked and merged without copying points. Outlines run counter-clockwise and holes
// clockwise with y up.
//
//   PolyShape2 shape;
//   shape.addLoop(points, normals);      // once per outline or hole
//   shape.weld(kWeldDistance);           // LoopTolerances.h
//   shape.organizeLoops();               // orient by nesting
//   shape.resolveOverlaps();             // where loops may overlap or cross
//   shape.buildGrid();
//   Array<int32_t> piece(0, 20);
//   while (shape.extractPolygon(piece, 256) == 1) { ... }   // convex pieces, vertex indices
//
// A record is live when vertexID >= 0 and next >= 0. Record indices are stable until compact(); every operation that
// adds records appends them.
#pragma once

#include "scene/core/Array.h"
#include "scene/math/Line2.h"
#include "scene/math/Point2.h"
#include "shapes/loops/LoopTolerances.h"
#include "shapes/loops/PointGrid2.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace qx {

// One corner of a loop and the edge that leaves it.
struct Prec {
    int32_t vertexID = -1; // -1: deleted
    int32_t next = -1;     // -1: cut (open) link
    bool operator==(const Prec& b) const { return vertexID == b.vertexID && next == b.next; }
};

// A source of uniform fractions in [0, 1), for the small random moves of separateTouching.
using UnitRandom = std::function<double()>;

class PolyShape2 : public PointGrid2 {
public:
    PolyShape2();
    PolyShape2(const PolyShape2& src);
    PolyShape2& operator=(const PolyShape2& src);
    ~PolyShape2();

    // Counts of records, vertices and normals to 0; the grid is left alone.
    void clear();
    // Appends one closed loop of new vertices; normals missing at the end are taken as zero. Answers the last record
    // added, or -1 for an empty loop.
    int32_t addLoop(const Array<Point2>& points, const Array<Point2>& pointNormals);
    int32_t weld(double tolerance);
    int32_t removeCollinear(double tolerance);
    int32_t compact();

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

    // Loop queries and clipping.
    int32_t loopContainsPoint(int32_t start, int32_t vertex) const;
    bool isClockwise(int32_t start) const;
    void reverseLoop(int32_t start);
    int32_t organizeLoops();
    int32_t loopNesting(Array<int32_t>& starts, Array<int32_t>& depths);
    int32_t clipByLine(const Line2& line);
    int32_t splitByLine(const Line2& line);
    int32_t cutByGrid(const Point2& step, const Point2& origin, bool splitOnly);

    // Convex pieces and whole loops. buildGrid first links loops that touch at a shared corner through it, then
    // grids the corners of the live records (50 x 50 cells) for the inside tests of extractPolygon.
    int32_t buildGrid();
    int32_t extractPolygon(Array<int32_t>& out, int32_t maxSides);
    int32_t extractLoop(Array<int32_t>& out, int32_t maxCount);
    int32_t extractLoopAt(int32_t start, Array<int32_t>& out, int32_t maxCount);
    // The whole loop from start, however long; the reader is left idle.
    int32_t extractWholeLoopAt(int32_t start, Array<int32_t>& out);
    int32_t splitByDiagonal(int32_t a, int32_t b);
    int32_t findPredecessor(int32_t b) const;

    // Outline normals.
    int32_t treatSpikes(double angle, double cutBack);

    // Overlap resolution.
    // Per record, the class of its edge in the winding sweep: 0 for an edge on the boundary of the filled region
    // (between winding 0 and winding 1); records without an edge keep kUnclassifiedEdge.
    int32_t classifyLoops(Array<int32_t>& classes) const;
    int32_t splitIntersections();
    int32_t separateTouching(double tolerance, const UnitRandom& random);
    // With the shape's own generator, seeded afresh on every call so that results never depend on earlier calls.
    int32_t separateTouching(double tolerance);
    int32_t resolveOverlaps();

private:
    friend class PointLoops; // reads loops record by record

    int32_t readRun(int32_t start, Array<int32_t>& out, int32_t maxCount);
    int32_t findLoops(Array<int32_t>& starts, Array<int32_t>& depths);
    int32_t clipOrSplit(const Line2& line, bool splitOnly);
    int32_t clipByGridLines(bool vertical, double first, double last, const Point2& step, const Point2& origin);
    int32_t appendInterpolated(int32_t va, int32_t vb, double t, const Point2& p);
    void joinTouchingLoops();

    Array<Prec> precs{0, 20};
    Array<Point2> vertices{0, 20};
    Array<Point2> normals{0, 20};

    // The vertex of each grid point as it was at buildGrid, so that a corner whose record was split off into a
    // copy (splitByDiagonal) is still found through the copy.
    Array<int32_t> gridVertexIds{0, 10};

    // What successive extractPolygon calls know of the loops (predecessors, live records per vertex, the first
    // record not yet taken), kept up to date through their splits and pieces, so that taking a shape apart costs no
    // scan of all records per piece. Rebuilt when the shape has changed in size since; buildGrid and copies drop it.
    struct FanIndex;
    std::unique_ptr<FanIndex> fanIndex;

    // The loop reader of extractLoop belongs to the shape: a loop abandoned half read in one shape can never make
    // another shape's reading start at a foreign record.
    bool readerActive = false;
    int32_t readerCursor = 0;
};

} // namespace qx
