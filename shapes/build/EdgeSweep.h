// Edge sweep: the sides of an extruded object. Every sampled edge-profile point becomes a ring, a copy of a face loop
// moved sideways by the point's x and back by its y; consecutive rings are joined by side polygons. The perim profile
// is swept along the outer loops, the hole profile along every loop inside another.
//
//   SweepParts parts{partMask, depth, perimXScale, holeXScale, mitreMethod};
//   SweptLoops loops(faceLoops);
//   loops.setPassRecords(&perim, &hole);                      // both passes' records, known before either sweeps
//   loops.passSize(true, perim, parts, vertices, uvs, polygons);   // to size the mesh once
//   loops.sweepPass(true, perim, parts, mesh);                // the outer loops' sides
//   loops.sweepPass(false, hole, parts, mesh);                // the sides of the loops inside them
#pragma once

#include "scene/core/Array.h"
#include "scene/math/Box2.h"
#include "scene/math/Box3.h"
#include "scene/math/Point2.h"
#include "scene/math/Vector3.h"
#include "scene/mesh/PolyMesh.h"
#include "shapes/build/EdgeSampling.h"
#include "shapes/loops/OutlineOffset.h"
#include "shapes/loops/PolyShape2.h"

#include <algorithm>
#include <cstdint>

namespace qx {

struct SweepParts {
    int32_t partMask = 15; // bit 4 perim, bit 8 hole
    double depth = 0;
    double perimXScale = 1;
    double holeXScale = 1;
    int32_t mitreMethod = 0; // 0 fast: one offset per curve; 1 complex: one offset per ring
};

// Texture u along a closed loop: 0 at the first point, growing with the length walked, the closing edge included.
// -1 when the loop has no length (the output then holds the lengths as they are).
[[nodiscard]] int32_t computeArcParams(const Array<Point2>& loop, Array<double>& out);

// Whether the walls swept through m rings that are all one ring (rings as the crossing counts take them: m =
// heights.count() rings of n points in turn, every ring the first to the bit, as the rings of a record held in to no
// offset are each the outline itself) are shown to meet nowhere but in the corners and edges they share, their own or
// the mates' (mateRings and mateCounts as the counts take them), so that neither count can find a pair. They stand
// upright over the ring's edges, each band in a slab of its own where the heights run one way (a band between rings
// at one height has no area), and the walls of edges that lie apart are apart. Edges beside each other share only the
// way between their walls where the ring neither runs back along itself nor reaches round near itself; a doubled
// corner's edge stands no wall of any area. A mate's walls of a band lie over their quads, each of which must lie
// apart from the ring. False says nothing: the walls must be counted.
[[nodiscard]] bool uprightWallsApart(const Array<Point2>& rings, const Array<double>& heights, int32_t n,
                                     const Array<Point2>& mateRings, const Array<int32_t>& mateCounts);

// Whether the walls of band j alone (between rings j and j + 1 of the rings as the counts take them) stand upright
// over one ring, the two rings one to the bit at heights apart, and are shown, as uprightWallsApart shows them, to
// meet neither each other nor the mates' walls of the same band but in the corners and edges they share: a count
// then finds no pair among those walls, whatever the other bands are. The rings held in past a hold's widest offset
// are all one ring. False says nothing.
[[nodiscard]] bool uprightBandApart(const Array<Point2>& rings, const Array<double>& heights, int32_t n,
                                    const Array<Point2>& mateRings, const Array<int32_t>& mateCounts, int32_t j);

// Appends the polygons between two rings of n vertices starting at prevStart and curStart; the last 2 (n + 1)
// texture vertices of the mesh are the two rings' texture vertices. Corners that coincide are dropped, so a band
// collapsing at a corner gives triangles and a band collapsing entirely gives nothing.
void addSideFaces(PolyMesh& mesh, int32_t n, int32_t material, int32_t prevStart, int32_t curStart);

// The other loops of one loop's solid: an outline's counters, or a counter's outline and the other counters. Each with
// the repairs its rings were made with and the widest offset they were held within, one per record, for the loops
// swept already (none for the others).
struct SolidMate {
    const Array<Point2>* loop = nullptr;
    const Array<uint8_t>* repairs = nullptr;
    const Array<double>* widest = nullptr;
};
using SolidMates = Array<SolidMate>;

// The lists a loop's sweep works in, kept by the caller across the loops of a sweep: taken afresh for every loop,
// their blocks cost more than the rings of a small loop.
struct SweepScratch {
    Array<double> u{0, 20}, heights{0, 20};
    Array<Point2> normals{0, 20}, ring{0, 20}, fast{0, 20}, tangents{0, 20}, rings{0, 20}, wallRing{0, 20};
    // The rings counted before the last ones made, traded with rings rather than copied.
    Array<Point2> countedRings{0, 20};
    Array<uint8_t> firstSteps{0, 20}, prevSteps{0, 20}, steps{0, 20};
    // Whether the choice of repairs for walls that cross orders its counts so that the ones it can settle from
    // another need only say what the choice asks (on by default). It chooses the same either way, bit for bit; the
    // switch is for the tests that check so.
    bool countShortcuts = true;
    // Whether that choice counts the alternatives ahead of the stops at a channel's middle only up to a part of the
    // crossing pairs as made, where those are many, and again after the stops only where the choice needs them (on by
    // default). It chooses the same either way, bit for bit; the switch is for the tests that check so.
    bool capsCountsBeforeStops = true;
};

// A count of crossing walls made with a limit, as every count stops: pairs, the count's answer, is the whole count
// below the limit and the limit itself where the count reaches it. answer gives the count of the same walls with
// another limit where this one settles it (the whole count is known, or the new limit lies at or below the old), and -1
// where only a count can say.
struct SettledCount {
    int64_t pairs = 0, limit = 0;
    int64_t answer(int64_t newLimit) const {
        if (pairs < limit) return std::min(pairs, newLimit);
        return newLimit <= limit ? newLimit : -1;
    }
};

// The widest rings of the separate solids a pass has swept so far, one for each solid and record: the outlines of a
// pass are solids of their own, and where the walls of two grow out till they meet exactly, their corners fall together
// and the edges between them bound four faces. A solid swept later keeps clear of these. Kept by the caller across the
// loops of a pass, cleared before it.
struct SweptWidestRings {
    struct Ring {
        int32_t record;
        int32_t start, count; // in points
        Box2 box;
    };
    Array<Point2> points{0, 20};
    Array<Ring> rings{0, 8};
    void clear() {
        points.setCount(0);
        rings.setCount(0);
    }
};

// Sweeps one loop (already read from its shape) along the records of one pass. odd: the loop lies inside an odd
// number of others, which mirrors its u and closes it with seam u = 0 instead of 1. bounds, when given, is extended
// by every vertex added, in the order they are added. firstRing, when given, receives the first ring's points as its
// vertices were written (empty when there is no ring). mates, when given, are the solid's other loops: where the loop's
// rings are made again to mend walls that cross, the walls of the mates count as well. repairs, when given, receives
// the repairs each record's rings were made with, and widest the widest offset they were held within (infinite where
// the walls cleared without). The rings are made with offsetter, which the caller keeps across
// the loops of a sweep, as it may keep scratch. apart, when given, holds the widest rings of the separate solids swept
// before this one: a record whose widest ring would share a wall's corners with one of theirs is held in a touch apart
// from it; the record's widest ring as swept is added.
void sweepLoop(OutlineOffsetter& offsetter, const Array<Point2>& loop, bool odd, const Array<SweepRecord>& records,
               double xScale, const SweepParts& parts, PolyMesh& mesh, Box3* bounds = nullptr,
               Array<Point2>* firstRing = nullptr, const SolidMates* mates = nullptr, Array<uint8_t>* repairs = nullptr,
               Array<double>* widest = nullptr, SweepScratch* scratch = nullptr, SweptWidestRings* apart = nullptr);

// The loops of a copy of the face loop set with their nesting depths, swept pass by pass: the perim pass takes the
// outer loops (when the part mask has bit 4), the hole pass every loop inside another (bit 8).
class SweptLoops {
public:
    explicit SweptLoops(const PolyShape2& faceLoops);
    // The records both passes will sweep. Only when both sweep the same profile at the same scale are the walls of a
    // loop's mates in the other pass known before they are made; then the repair of a loop's rings counts them too.
    void setPassRecords(const Array<SweepRecord>* perim, const Array<SweepRecord>* hole);
    // How many vertices (normals as many) and texture vertices the pass adds, and the most polygons it can add (a
    // band between two rings of a record gives at most one polygon a ring point): 0 for a part that is off.
    void passSize(bool perimPass, const Array<SweepRecord>& records, const SweepParts& parts, int64_t& vertices,
                  int64_t& uvs, int64_t& polygons);
    // bounds, when given, is extended by every vertex added, in the order they are added. firstRings, when given,
    // receives the first ring of every loop swept, as one loop each.
    void sweepPass(bool perimPass, const Array<SweepRecord>& records, const SweepParts& parts, PolyMesh& mesh,
                   Box3* bounds = nullptr, PolyShape2* firstRings = nullptr);

    // A chiseled object, both passes sweeping the same chisel (one record, turned to run from the ridge to the
    // outline and straight back): each solid (an outline with its counters) is swept with the chisel scaled down by
    // the largest of 1, 1/2, 3/4, ... (to 1/64, then 0) whose walls do not cross, so that where a stroke is narrower
    // than the chisel's inset the ridge stays on the stroke, lower, as a chisel cutting it would leave it. Each
    // solid's first rings are added to ridges[s] and the ridge's height put in heights[s]. False, with nothing done,
    // when the passes do not sweep one chisel alike.
    bool sweepChiseledSolids(const Array<SweepRecord>& perim, const Array<SweepRecord>& hole, const SweepParts& parts,
                             PolyMesh& mesh, Box3* bounds, Array<PolyShape2>& ridges, Array<double>& heights);

private:
    // Whether the cap over the ridge of a chiseled solid (its loops' entries) swept with the chisel's records closes
    // every step of the ridge.
    bool ridgeCapCloses(const Array<int32_t>& solid, const Array<SweepRecord>& records, const SweepParts& parts);

    // The pass's loops, each read from the shape once.
    struct PassLoops {
        bool read = false;
        Array<Array<Point2>> loops{0, 16};
        Array<bool> odd{0, 16};
        Array<int32_t> depth{0, 16};
        Array<SolidMates> mates{0, 16};
        Array<Array<uint8_t>> repairs{0, 16};
        Array<Array<double>> widest{0, 16};
        int64_t corners = 0;
    };
    PassLoops& passLoops(bool perimPass);
    // Fills the mates of every loop of both passes, once.
    void findMates();
    bool matesFound = false;
    // Every loop of both passes (pass, index in it) and the loop it is a counter of (-1 for outlines).
    struct LoopEntry {
        bool perim;
        int32_t k;
        int32_t parent;
    };
    Array<LoopEntry> entries{0, 16};
    const Array<SweepRecord>* perimRecords = nullptr;
    const Array<SweepRecord>* holeRecords = nullptr;

    PolyShape2 shape;
    Array<int32_t> starts{0, 10}, depths{0, 10};
    PassLoops perimLoops, holeLoops;
    // Makes every ring of both passes: one outline is offset ring after ring, and what it works out for the outline
    // and its lists serve the next ring.
    OutlineOffsetter offsetter_;
    SweepScratch scratch_;
    SweptWidestRings outlineRings_;
};

} // namespace qx
