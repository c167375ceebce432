// What the offset engine (OutlineOffsetter) keeps between its offsets and the stages its offset runs through, shared
// by OutlineOffset.cpp and the files of the stages: the outline's corners and mitres (OutlineCorners.cpp), the marks
// of the ring points that come too near the outline (OffsetClearances.cpp), the collapse of the marked runs
// (OffsetRunCollapse.cpp) with their stop at a channel's middle (OffsetMidlineStop.cpp), the repair of reversed edges
// and twisted bands (OffsetBandRepairs.cpp) and the clipping of the ring where it crosses itself
// (OffsetSelfCrossings.cpp). Internal to those files.
//
//   OutlineOffsetWork& work = ...;                       // owned by the OutlineOffsetter
//   work.useOutline(P);                                  // work.corners: P's, made once and kept with a few others
//   mitreRing(P, d, Q, rule, work.corners);              // then the repairs, as computeOffset runs them
#pragma once

#include "scene/core/Array.h"
#include "scene/math/Line2.h"
#include "scene/math/Point2.h"
#include "shapes/loops/OutlineIndex.h"
#include "shapes/loops/OutlineOffset.h"
#include "shapes/loops/SegmentGrid2.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qx {

// The paired loops of the offset's stages read and write a point's x and y as one pair of doubles.
static_assert(sizeof(Point2) == 2 * sizeof(double) && offsetof(Point2, y) == sizeof(double));

// The one rule in which the two offsets differ: at which sharp turns a corner beside a very short edge is moved
// along the longer edge's normal alone instead of being mitred into a spike.
enum class ShortEdgeRule { RightTurns, ByDistanceSign };

// How a ring point is made from its outline point: moved along the next edge's normal alone (beside a very short
// edge before it at a sharp turn), along the previous edge's normal alone (beside one after it), along the next
// edge's normal from that edge's start (a straight stretch), or mitred where the two offset lines meet.
constexpr int8_t kAlongNextNormal = 0, kAlongPrevNormal = 1, kStraight = 2, kMitre = 3;

// The alternatives an offset reads only at the step where it marks them seen, and nowhere else: a ring that did not
// see one is made the same, bit for bit and with the same repairs seen, with it or without it.
// (kStopEveryPointAtMidline is read at every point whether seen or not.)
constexpr uint8_t kConsultedWhereSeen = kJoinFolds | kCollapseFromRunEnd | kStopAtMidline | kKeepShrunkInside;

// A far edge kept for a point's stop at the middle, with the gap between the point and the edge's box (the larger of
// the gaps across and up).
struct FarEdge {
    double gap;
    int32_t edge;
};

// A far edge gathered for a point's stop at the middle, with a floor under its distance from any stop tried.
struct NearEdge {
    double floor;
    int32_t edge;
};

// What the mitres take from the outline alone, at every point: the lines of the edges prevEdgeLine and nextEdgeLine
// give, their unit directions and whether they turn sharply. The sweep offsets one outline ring after ring, so the
// engine keeps the outline's corners (with its grid and the rings made from it), and they serve again while the
// outline is the same, bit for bit.
struct OutlineCorners {
    Array<Point2> outline{0, 100};
    Array<Line2> lines{0, 100}; // the line of edge e, from point e to point e + 1
    Array<int32_t> prev{0, 100}, next{0, 100};
    Array<Point2> a{0, 100}, b{0, 100};
    Array<Point2> unit{0, 100};  // per edge: its line's unit direction
    Array<int8_t> sharp{0, 100}; // sharpTurnOf the point's two edges
    // How each point's ring point is made (a MitreKind), under the short-edge rule at sharp right turns and under the
    // rule at sharp left turns.
    Array<int8_t> mitreRight{0, 100}, mitreLeft{0, 100};
    // The points of each rule whose ring point is not mitred, ascending.
    Array<int32_t> unmitredRight{0, 100}, unmitredLeft{0, 100};
    // What the mitre reads at every point, one row of n per quantity (kMitreRows rows): the previous line's origin,
    // normal and direction, the next line's origin and normal. Every ring point is mitred from them in one straight
    // loop, two points at a time where the processor pairs doubles; the few points made otherwise are put right after.
    Array<double> mitreRows{0, 100};
    // The direction of every edge's line, the x row then the y row, then its squared length.
    Array<double> edgeRows{0, 100};
    // Every edge's box: its least and greatest x, then y (std::min and std::max of its start and end, in that order).
    Array<double> edgeBoxes{0, 100};
    double area = 0;    // doubleArea(outline)
    uint64_t stamp = 0; // the engine's number for this outline: no two outlines it keeps share one
    // The outline's grid and the repair's searches through it.
    OutlineIndexScratch index;

    // The repair's shortcut (prepareClearances): per point, how far from it every outline edge outside the point's
    // supported run lies (minus a safety margin; 0 or less: no shortcut), and the even-odd side of the region
    // beyond the run (-1 until a ring has asked). tolerance is the rounding allowance of the outline's coordinates.
    bool shortcuts = true; // the engine's shortcut switch when the rings kept were made
    bool clearanceReady = false;
    // Whether tolerance, shortChain, clearanceReach and clearanceFinite are worked out (the clearances may wait).
    bool clearanceBasics = false;
    double tolerance = 0;
    double clearanceReach = 0;   // how far round each point the clearances are sought
    bool clearanceFinite = true; // every point of the outline is finite
    // The length of the longest chain of edges the collision search passes over as too short (OffsetClearances.cpp).
    double shortChain = 0;
    Array<double> clearance{0, 100};
    Array<int8_t> side{0, 100};
    // The largest clearance or window clearance of any point: a ring whose points must lie farther than that from the
    // outline has no point the shortcuts can settle.
    double widestClearance = 0;
    // The same for the window of kWindowReach edges each way round a point that has no supported run (see
    // prepareClearances): how far every edge outside the window lies (0 or less: no shortcut), and the side.
    Array<double> windowClearance{0, 100};
    Array<int8_t> windowSide{0, 100};
    // The cones that settle a point's narrower rings without the collision search (OffsetClearances.cpp), per point:
    // the tip coneTip[i] of the cone that holds at the distance coneD[i] (0: none), and whether the disc about the
    // point has been tested (coneReady). They belong to the outline numbered coneStamp, whose widest ring so far is at
    // coneWidest.
    uint64_t coneStamp = 0;
    double coneWidest = 0;
    Array<double> coneD{0, 100};
    Array<Point2> coneTip{0, 100};
    Array<uint8_t> coneReady{0, 100};
    Array<int8_t> coneSide{0, 100}; // the even-odd side of each cone's tip (1: inside)
    // Per point, the edge the collision search last found near one of its ring points (below 0: none yet), kept with
    // the cones.
    Array<int32_t> nearSeen{0, 100};
    // What the shortcut tests read at every point, one row of n per quantity (kPointRows rows): the point, the normal
    // and offset of its previous and next lines, its clearance and window clearance; then the normal and offset of
    // every edge's line in three rows running on past the ring's end so that each point's window is one stretch.
    // Made with the clearances, when the window has all its edges (four points or more).
    Array<double> shortcutRows{0, 100};

    // What the stop at the middle (OffsetMidlineStop.cpp) reads of the far edges round a point (those more than
    // kLocalEdges from it along the outline), found point by point as the stops ask and kept: the rings of one outline
    // stop the same points at one distance after another. farReach[i]: how far round P[i] the far edges were sought
    // (0: not yet; infinite: every edge); farStart[i] and farCount[i]: where in farEdges those within the reach lie,
    // each once, nearest box first; farFloor[i]: a floor under the distance from P[i] of every far edge.
    // farTolerance is the rounding allowance of the outline's coordinates; none of this is used where farUsable is
    // false (a point that is not a finite number).
    bool farReady = false;
    bool farUsable = false;
    double farTolerance = 0;
    Array<double> farReach{0, 100}, farFloor{0, 100};
    Array<int32_t> farStart{0, 100}, farCount{0, 100};
    Array<FarEdge> farEdges{0, 400};
    // Per edge, the number of the last search that kept it (farSeeks counts the searches): the grid gives an edge
    // once per cell it crosses.
    Array<uint32_t> farMark{0, 100};
    uint32_t farSeeks = 0;
    // Per point, how far out along its way every point is clear of the far edges by as much as it lies from P[i]
    // (wayClear, less than 0: not yet worked out), for the way's direction wayDir, from the far edges kept within
    // wayFrom of the point: the stops of one point at one distance after another try their ways' inner stretches again.
    Array<double> wayClear{0, 100}, wayFrom{0, 100};
    Array<Point2> wayDir{0, 100};
    // Per point, a far edge that came nearer than the bound at a try past the middle (wayNearer, below 0: none kept),
    // and the lines across each own edge through its nearest point to that try (wayPlanes, a point on the line and the
    // unit direction towards the try, per own edge): no point lies nearer an own edge than that edge's line, so a
    // later try nearer the far edge than (1 + margin) times every line is past the middle without reading its edges.
    Array<int32_t> wayNearer{0, 100};
    Array<Point2> wayPlanes{0, 100};
    // The same for the stops whose bound is the way's fraction of the distance (those of a collapsed run): per point,
    // how far out along its way every point is clear of the far edges by more than that bound grows to there
    // (runClear, less than 0: not yet worked out), for the direction runDir, the bound's growth along the way up to
    // runSlope and the far edges kept within runFrom; and a far edge that came nearer than the bound at a try
    // (runNearer, below 0: none kept), which settles a later try it is nearer than that try's bound.
    Array<double> runClear{0, 100}, runFrom{0, 100}, runSlope{0, 100};
    Array<Point2> runDir{0, 100};
    Array<int32_t> runNearer{0, 100};
    // Per point, the far edges its stops' tries last read, gathered round a way longer than the stop's own in its
    // direction: nearCount[i] of them from nearStart[i] in nearKept (below 0: none yet), with the box they were
    // gathered round and the widest bound they hold every far edge for (nearBox, five per point: least and greatest
    // x, then y, then the bound). The rings of one outline stop a point at one distance after another, along one
    // direction and mostly farther each time.
    Array<int32_t> nearStart{0, 100}, nearCount{0, 100};
    Array<double> nearBox{0, 500};
    Array<NearEdge> nearKept{0, 400};

    const Line2& prevLine(int32_t i) const { return lines[prev[i]]; }
    const Line2& nextLine(int32_t i) const { return lines[next[i]]; }

    // Whether these are P's, worked out with the shortcut switch given.
    bool isFor(const Array<Point2>& P, bool withShortcuts) const {
        return shortcuts == withShortcuts && outline.count() == P.count() &&
               std::memcmp(outline.data(), P.data(), sizeof(Point2) * static_cast<size_t>(P.count())) == 0;
    }
    // Works the corners and mitres out for P (OutlineCorners.cpp), numbered outlineStamp; the rings kept are dropped.
    void prepare(const Array<Point2>& P, bool withShortcuts, uint64_t outlineStamp);

    // Rings already made from this outline: the front and back of a symmetric edge, and the rings of equal
    // offset along a straight stretch of a profile, ask for the same distance again.
    // A ring made with other repairs is another ring, unless they differ only in alternatives it could not have
    // applied (kConsultedWhereSeen): the sweep tries each alternative on every ring of a loop, and most rings have
    // nothing any of them changes. Each keeps which repairs it could have applied.
    const Array<Point2>* remembered(double d, ShortEdgeRule rule, uint8_t repairs, uint8_t& seen) const {
        // The distance first: the rings kept for an outline differ in it nearly always.
        for (size_t k = 0; k < ringsKept; ++k) {
            const Ring& r = rings[k];
            const uint8_t differ = static_cast<uint8_t>(r.repairs ^ repairs);
            if (std::memcmp(&r.d, &d, sizeof d) == 0 && r.rule == rule && (differ & ~kConsultedWhereSeen) == 0 &&
                (differ & r.seen) == 0) {
                seen = r.seen;
                return &r.points;
            }
        }
        return nullptr;
    }
    void remember(double d, ShortEdgeRule rule, uint8_t repairs, uint8_t seen, const Array<Point2>& Q) {
        if (ringsKept >= kRingsKept) return;
        if (ringsKept == rings.size()) rings.emplace_back();
        Ring& r = rings[ringsKept++];
        r.d = d;
        r.rule = rule;
        r.repairs = repairs;
        r.seen = seen;
        copyPoints(Q, r.points);
    }
    // Copies the points into to's own storage, which it keeps while large enough.
    static void copyPoints(const Array<Point2>& from, Array<Point2>& to) {
        sizeForFill(to, from.count());
        std::copy(from.begin(), from.end(), to.begin());
    }

    // A ring as the repair finds it before it collapses anything: mitred (and, with kStopEveryPointAtMidline, each
    // point stopped at the middle), its points marked where they come too near the outline, and, once a collapse has
    // asked, the ring's edges marked whose middles do too. None of that reads the alternatives but the stops, so the
    // sweep's tries of the other alternatives at a distance already offset take it from here instead of marking every
    // point again; only the collapse, which reads them, is made again.
    struct MarkedRing {
        // A pull-back the collapse made from this ring: from A towards B, the last clear point R and the edge met.
        struct PulledBack {
            Point2 A, B, R;
            int32_t edge;
        };
        double d = 0;
        ShortEdgeRule rule = ShortEdgeRule::RightTurns;
        bool stopped = false; // made with the stops at the middle
        bool fullReady = false;
        int32_t clear = 0; // how many points are clear
        Array<Point2> points{0, 100};
        Array<uint8_t> hit{0, 100}, full{0, 100};
        // The pull-backs of its collapses so far: the collapse under other alternatives pulls most runs back the same
        // way, from the same points (a pull-back reads the outline and the distance, and nothing else).
        std::vector<PulledBack> pulledBack;
    };
    MarkedRing* markedRing(double d, ShortEdgeRule rule, bool stopped) {
        for (size_t k = 0; k < markedKept; ++k) {
            MarkedRing& r = marked[k];
            if (std::memcmp(&r.d, &d, sizeof d) == 0 && r.rule == rule && r.stopped == stopped) return &r;
        }
        return nullptr;
    }
    // Keeps the marked ring made in ready (its storage swapped for that of the place it takes), unless the outline
    // keeps as many as it may.
    void keepMarked(MarkedRing& ready) {
        if (markedKept >= kMarkedKept) return;
        if (markedKept == marked.size()) marked.emplace_back();
        std::swap(marked[markedKept++], ready);
    }

    // A ring as the repair leaves it just before its twisted bands are joined, with the repairs seen by then. Only
    // the join reads kJoinFolds, so the sweep's try of it at a distance already offset (or of the ring without it)
    // joins from here instead of collapsing and clipping the same ring again. Kept only for rings whose join saw a
    // fold: the others are the same ring either way, and the rings kept whole serve them.
    struct UnjoinedRing {
        double d = 0;
        ShortEdgeRule rule = ShortEdgeRule::RightTurns;
        uint8_t repairs = 0; // without kJoinFolds
        uint8_t seen = 0;
        Array<Point2> points{0, 100};
    };
    const UnjoinedRing* unjoined(double d, ShortEdgeRule rule, uint8_t repairs) const {
        const uint8_t key = static_cast<uint8_t>(repairs & ~kJoinFolds);
        for (size_t k = 0; k < unjoinedKept; ++k) {
            const UnjoinedRing& r = unjoinedRings[k];
            if (std::memcmp(&r.d, &d, sizeof d) == 0 && r.rule == rule && r.repairs == key) return &r;
        }
        return nullptr;
    }
    // The place for the next unjoined ring (null: as many are kept as may be); keepUnjoined keeps what was written
    // there.
    UnjoinedRing* unjoinedPlace() {
        if (unjoinedKept >= kUnjoinedKept) return nullptr;
        if (unjoinedKept == unjoinedRings.size()) unjoinedRings.emplace_back();
        return &unjoinedRings[unjoinedKept];
    }
    void keepUnjoined() { ++unjoinedKept; }

    static constexpr int32_t kMitreRows = 10;

private:
    struct Ring {
        double d = 0;
        ShortEdgeRule rule = ShortEdgeRule::RightTurns;
        uint8_t repairs = 0, seen = 0;
        Array<Point2> points{0, 100};
    };
    // A profile's rings for one outline; past this many, further rings are made each time. The first ringsKept are
    // this outline's; the entries beyond keep their storage for the next outline's rings.
    static constexpr size_t kRingsKept = 64;
    std::vector<Ring> rings;
    size_t ringsKept = 0;
    // The marked rings of a profile's distances, with and without the stops, for one outline; kept as the rings are.
    static constexpr size_t kMarkedKept = 64;
    std::vector<MarkedRing> marked;
    size_t markedKept = 0;
    static constexpr size_t kUnjoinedKept = 64;
    std::vector<UnjoinedRing> unjoinedRings;
    size_t unjoinedKept = 0;
};

// An edge's box in the crossing sweep.
struct CrossingSpan {
    double x0, x1, y0, y1;
    int32_t edge;
};

// What the self-crossing search keeps between the rings of one engine: the ring's grid with the edges moved since it
// was built, the edges whose crossings are left, and the sweep's order of the last ring with the stamp of its outline.
struct CrossingScratch {
    SegmentGrid2 grid;
    Array<int32_t> moved{0, 64}; // the edges clips moved since the grid was built (OffsetSelfCrossings.cpp)
    Array<double> movedBoxes{0, 256}; // each moved edge's box as the ring stands: least and greatest x, then y
    Array<uint8_t> kept{0, 100};
    std::vector<CrossingSpan> spans;
    uint64_t lastOutline = ~uint64_t{0};
};

// Everything an engine keeps between its offsets: the corners and rings of the last few outlines, the grids and lists
// of the repair, the alternative repairs rings are made with and those rings could have applied, and the shortcut
// switch.
struct OutlineOffsetWork {
    // The outline offset last (useOutline makes it the one asked for), and those offset before it, the latest first.
    // The sweep of a loop counts its walls against its mates' and offsets each mate's outline between its own rings:
    // coming back to its own outline it finds the corners, grid, clearances and rings as it left them. Past
    // kOutlinesKept, the outline offset longest ago gives its storage to the new one; but where an outline given up
    // is asked for again (a solid of many loops, each of which offsets all its mates in turn), one more is kept, up
    // to kOutlinesKeptMost, so that each loop finds its mates as the loop before it left them. A line of text, whose
    // outlines are each offset over a few loops and then never again, keeps the few.
    static constexpr size_t kOutlinesKept = 4;
    static constexpr size_t kOutlinesKeptMost = 32;
    OutlineCorners corners;
    std::vector<OutlineCorners> earlier = std::vector<OutlineCorners>(kOutlinesKept - 1);
    // Marks of the outlines given up lately (outlineMark), oldest overwritten first: a mark met again says an
    // outline came back, or (rarely) another with the same mark did, which only keeps one more.
    std::array<uint64_t, kOutlinesKeptMost> givenUp{};
    size_t givenUpNext = 0;
    uint64_t stamps = 0; // the last stamp given to an outline
    // The ring being marked, kept by the outline only where the alternatives will be tried on it (computeOffset).
    OutlineCorners::MarkedRing marking;
    // The far edges that may stop a point at the channel's middle, gathered once per point, nearest box first.
    Array<NearEdge> nearEdges{0, 64};
    CrossingScratch crossings;
    // Per-point marks of the repair; every entry is written before it is read.
    Array<uint8_t> stopped{0, 100}, hit{0, 100}, codes{0, 100}, full{0, 100}, same{0, 100};
    uint8_t repairs = 0;
    uint8_t seen = 0;
    bool shortcuts = true;

    // Makes corners P's (with the engine's shortcut switch): kept ones where P was offset lately, else worked out.
    void useOutline(const Array<Point2>& P) {
        if (corners.isFor(P, shortcuts)) return;
        size_t k = 0;
        while (k + 1 < earlier.size() && !earlier[k].isFor(P, shortcuts)) ++k;
        const bool found = earlier[k].isFor(P, shortcuts);
        if (!found) {
            const uint64_t mark = outlineMark(P);
            const bool cameBack = std::find(givenUp.begin(), givenUp.end(), mark) != givenUp.end();
            if (cameBack && earlier.size() + 1 < kOutlinesKeptMost) {
                // A new place at the end, which the turn below brings to the front: none is given up.
                earlier.emplace_back();
                k = earlier.size() - 1;
            } else if (earlier[k].outline.count() > 0) {
                givenUp[givenUpNext] = outlineMark(earlier[k].outline);
                givenUpNext = (givenUpNext + 1) % givenUp.size();
            }
        }
        // earlier[k] to the front, the ones before it one place back, and the current outline first among them.
        for (; k > 0; --k) std::swap(earlier[k], earlier[k - 1]);
        std::swap(corners, earlier[0]);
        if (!found) corners.prepare(P, shortcuts, ++stamps);
    }

    // A mark of an outline from its count and a few of its points' bits (never 0 for an outline of points).
    static uint64_t outlineMark(const Array<Point2>& P) {
        const int32_t n = P.count();
        uint64_t mark = 1469598103934665603ull ^ static_cast<uint64_t>(n);
        auto mix = [&](const Point2& p) {
            uint64_t bits[2];
            std::memcpy(bits, &p, sizeof bits);
            mark = (mark ^ bits[0]) * 1099511628211ull;
            mark = (mark ^ bits[1]) * 1099511628211ull;
        };
        for (int32_t i = 0; i < n && i < 4; ++i) mix(P[i]);
        if (n > 0) mix(P[n / 2]);
        if (n > 0) mix(P[n - 1]);
        return mark | 1;
    }
};

// A collision with an edge within this many edges of the run along the outline is local: the run's points fan out
// from where they collapse. Beyond, the run lies in a channel whose far side the ring met.
constexpr int64_t kLocalEdges = 5;

// The stages of an offset, in the order computeOffset runs them. Each file says why its stage works as it does.

// Every ring point mitred from the outline's corners, and the few made otherwise put right (OutlineCorners.cpp).
void mitreRing(const Array<Point2>& P, double d, Array<Point2>& Q, ShortEdgeRule rule, const OutlineCorners& corners);
// Marks in work.hit the ring points nearer than `near` to the outline or on its wrong side; returns how many are
// clear (OffsetClearances.cpp).
int32_t markHits(const Array<Point2>& P, double d, const Array<Point2>& Q, double near, bool wantInside,
                 const OutlineIndex& outline, OutlineOffsetWork& work);
// The clear ring point the collapse of the marked runs starts after, or -1 when nothing of the ring survives and it
// has shrunk to a point (OffsetRunCollapse.cpp).
int32_t collapseStart(const Array<Point2>& P, double d, Array<Point2>& Q, double near, int32_t clear,
                      const OutlineIndex& outline, OutlineOffsetWork& work);
// Collapses each run of marked points onto one clear point, or stops it at a channel's middle (OffsetRunCollapse.cpp).
// marked: the ring's marks, kept by the outline or being made (null: none), whose edges marked for the collapse
// (where keepFull) and pull-backs serve again and gather those made.
void collapseRuns(const Array<Point2>& P, double d, Array<Point2>& Q, double near, int32_t start,
                  const OutlineIndex& outline, OutlineOffsetWork& work, OutlineCorners::MarkedRing* marked,
                  bool keepFull);
// A point's stop on its way out at the middle of a channel (OffsetMidlineStop.cpp).
// corners: P's, whose far-edge floors settle most points without a search (null: every point searched).
Point2 midlineStop(const Array<Point2>& P, int32_t i, const Point2& q, double d, const SegmentGrid2* grid,
                   Array<NearEdge>& nearEdges, OutlineCorners* corners, bool byOwnEdges = false);
// Whether the outline run first..last fans out from X (OffsetBandRepairs.cpp).
bool fansFrom(const Array<Point2>& P, int32_t first, int32_t last, const Point2& X);
// The ends of ring edges that run against their outline edge merged (OffsetBandRepairs.cpp).
void mergeReversedEdges(Array<Point2>& Q, const double* ex, const double* ey, uint8_t& seen);
// Ring points whose wall bands would twist joined; unjoined (null: none) receives the ring as it was where any is.
// Returns whether any was (OffsetBandRepairs.cpp).
bool joinTwistedBands(Array<Point2>& Q, const Array<Point2>& P, uint8_t repairs, uint8_t& seen, Array<uint8_t>& same,
                      Array<Point2>* unjoined = nullptr);
// The ring clipped where it crosses itself (OffsetSelfCrossings.cpp).
void clipSelfCrossings(Array<Point2>& Q, const Array<Point2>& P, double outlineArea, bool sweepFirst,
                       uint64_t outline, CrossingScratch& scratch, uint8_t& seen);

} // namespace qx
