// Turning overlapping and self-crossing loops into clean outlines: winding classification of every edge, shared
// vertices at crossings, and the re-linking that keeps only the boundary of the filled region.
#include "shapes/loops/OverlapResolution.h"

#include "scene/core/Diagnostics.h"
#include "shapes/loops/ClosePairSweep.h"
#include "shapes/loops/LoopTolerances.h"

#include "scene/math/Box2.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <vector>

namespace qx {

namespace {

// Relative margin for the rounding of crossing and distance tests near the ends of an edge.
constexpr double kRoundingMargin = 1e-9;

// An edge whose squared length is at most this has no direction to measure a distance across.
constexpr double kDegenerateDirectionSquared = 1e-5;

} // namespace

// The edges, events and groups of the classification, kept by a resolver across its calls: a build classifies its
// loops group after group, and each group's lists taken afresh cost more blocks than the sweeps cost work.
struct OverlapResolver::ClassScratch {
    struct Edge {
        Range x;
        double slope, intercept;
        int32_t direction; // +1 when the edge runs towards -x
        int32_t rec;
    };
    struct Event {
        double x;
        int32_t edge;
        int32_t kind; // 0 start, 1 query, 2 end
    };
    std::vector<Edge> edges;
    std::vector<Event> events;
    std::vector<int32_t> active, position, slotStarts, eventBuckets;
    std::vector<int32_t> inDegree, loopOf, loopStarts, loopRecords, parent, byLeft, groupOfRoot, groupOfLoop,
        groupStarts, groupRecords, groupFill;
    std::vector<Box2> boxes;
    std::vector<uint8_t> isEdge;
};

namespace {

using ClassScratch = OverlapResolver::ClassScratch;
using ClassEdge = ClassScratch::Edge;
using ClassEvent = ClassScratch::Event;

Point2 turned(const Point2& p, int32_t pass) {
    return pass == 0 ? p : Point2(-p.y, p.x);
}

// Both the record and its successor take part.
bool hasEdge(const PolyShape2& s, int32_t rec) {
    if (rec < 0 || rec >= s.recordCount()) return false;
    const Prec& p = s.record(rec);
    if (p.vertexID < 0 || p.next < 0 || p.next >= s.recordCount()) return false;
    const Prec& q = s.record(p.next);
    return q.vertexID >= 0 && q.next >= 0;
}

// The edges' x ranges, and their y ranges widened by margin plus the rounding of the coordinates, for the sweep to
// pass over pairs that lie apart in y: a pair further apart than that can neither cross, lie on one another nor come
// within margin. Both in one pass over the records, which the sweep always asks for together.
void edgeIntervals(const PolyShape2& s, double margin, Array<Range>& intervals, Array<Range>& yIntervals) {
    int32_t n = s.recordCount();
    intervals.setCount(n);
    yIntervals.setCount(n);
    for (int32_t i = 0; i < n; ++i) {
        const Prec& p = s.record(i);
        if (p.vertexID < 0 || p.next < 0 || p.next >= n || s.record(p.next).vertexID < 0) {
            intervals[i] = Range(1, -1);
            yIntervals[i] = Range(1, -1);
            continue;
        }
        const Point2 &from = s.vertex(p.vertexID), &to = s.vertex(s.record(p.next).vertexID);
        intervals[i] = Range(std::min(from.x, to.x), std::max(from.x, to.x));
        const double a = from.y, b = to.y;
        const double widen = margin + kRoundingMargin * (1 + std::max(std::fabs(a), std::fabs(b)));
        yIntervals[i] = Range(std::min(a, b) - widen, std::max(a, b) + widen);
    }
}

// Where a border doubles back on itself (a zero-width spike, or a hole running back along its outline), the edges
// that lie on one another rarely share their corners: the return passes the outgoing run at other points. The touching
// separation would shake those corners apart into slivers that the coincident-edge rule of the resolution can no
// longer match. So each such run of exactly collinear, overlapping edges is first cut at every corner of the run that
// lies inside one of its edges, through that very vertex; the pieces then lie on one another corner for corner and
// cancel as whole edges.
// sweep, intervals and yIntervals: the resolver's, for its steps to share.
void shareFoldedRuns(PolyShape2& s, ClosePairSweep& sweep, Array<Range>& intervals, Array<Range>& yIntervals) {
    int32_t n = s.recordCount();
    auto from = [&](int32_t rec) { return s.record(rec).vertexID; };
    auto to = [&](int32_t rec) { return s.record(s.record(rec).next).vertexID; };
    // Position along the edge's dominant axis, exact for points on the edge's line.
    auto axisX = [&](int32_t rec) {
        Point2 d = s.vertex(to(rec)) - s.vertex(from(rec));
        return std::fabs(d.x) >= std::fabs(d.y);
    };
    struct Overlap {
        int32_t a, b;
        bool opposite;
    };
    std::vector<Overlap> overlaps;
    edgeIntervals(s, 0, intervals, yIntervals);
    sweep.start(intervals, yIntervals);
    int32_t i, j;
    while (sweep.next(i, j)) {
        if (!hasEdge(s, i) || !hasEdge(s, j)) continue;
        Point2 P0 = s.vertex(from(i)), P1 = s.vertex(to(i));
        Point2 Q0 = s.vertex(from(j)), Q1 = s.vertex(to(j));
        Point2 d = P1 - P0;
        if (P0 == P1 || Q0 == Q1 || d.cross(Q0 - P0) != 0 || d.cross(Q1 - P0) != 0) continue;
        bool useX = axisX(i);
        double p0 = useX ? P0.x : P0.y, p1 = useX ? P1.x : P1.y;
        double q0 = useX ? Q0.x : Q0.y, q1 = useX ? Q1.x : Q1.y;
        double lo = std::max(std::min(p0, p1), std::min(q0, q1)), hi = std::min(std::max(p0, p1), std::max(q0, q1));
        if (!(lo < hi)) continue;
        overlaps.push_back(Overlap{i, j, (p1 > p0) != (q1 > q0)});
    }
    if (overlaps.empty()) return;

    // Runs are the groups of edges linked by overlaps; only a run with edges in both directions folds back. Runs
    // that only repeat an edge the same way are left to the touching separation as before.
    std::vector<int32_t> group(n);
    for (int32_t k = 0; k < n; ++k) group[k] = k;
    auto root = [&](int32_t k) {
        while (group[k] != k) k = group[k] = group[group[k]];
        return k;
    };
    for (const Overlap& o : overlaps) group[root(o.a)] = root(o.b);
    std::vector<uint8_t> folds(n, 0);
    for (const Overlap& o : overlaps)
        if (o.opposite) folds[root(o.a)] = 1;

    struct Split {
        int32_t rec;
        double t;
        int32_t vertex;
    };
    std::vector<Split> splits;
    auto cutAtEnds = [&](int32_t e, int32_t f) {
        bool useX = axisX(e);
        Point2 E0 = s.vertex(from(e)), E1 = s.vertex(to(e));
        double e0 = useX ? E0.x : E0.y, e1 = useX ? E1.x : E1.y;
        for (int32_t v : {from(f), to(f)}) {
            double c = useX ? s.vertex(v).x : s.vertex(v).y;
            if (std::min(e0, e1) < c && c < std::max(e0, e1)) splits.push_back(Split{e, (c - e0) / (e1 - e0), v});
        }
    };
    for (const Overlap& o : overlaps) {
        if (!folds[root(o.a)]) continue;
        cutAtEnds(o.a, o.b);
        cutAtEnds(o.b, o.a);
    }
    std::sort(splits.begin(), splits.end(), [](const Split& a, const Split& b) {
        return a.rec < b.rec || (a.rec == b.rec && (a.t < b.t || (a.t == b.t && a.vertex < b.vertex)));
    });
    std::vector<uint8_t> inFold(n, 0);
    for (int32_t k = 0; k < n; ++k) inFold[k] = folds[root(k)];
    int32_t owner = -1, current = -1;
    double lastT = 0;
    for (const Split& sp : splits) {
        if (sp.rec != owner) {
            owner = current = sp.rec;
        } else if (sp.t == lastT) {
            continue; // the same point, reached from another edge of the run
        }
        lastT = sp.t;
        current = s.insertAfter(current, sp.vertex);
        inFold.push_back(1);
    }

    // Pieces lying on one another in opposite directions enclose nothing: each such pair goes at once, before the
    // touching separation or a crossing split can pull them apart. A piece repeated the same way stays for the
    // coincident-edge rule of the resolution.
    n = s.recordCount();
    std::map<std::pair<int32_t, int32_t>, std::vector<int32_t>> bundles[2]; // running from the lower vertex, and back
    for (int32_t k = 0; k < n; ++k) {
        if (!inFold[k] || !hasEdge(s, k) || from(k) == to(k)) continue;
        int32_t a = from(k), b = to(k);
        bundles[a < b ? 0 : 1][std::make_pair(std::min(a, b), std::max(a, b))].push_back(k);
    }
    std::vector<uint8_t> gone(n, 0);
    for (auto& [key, forth] : bundles[0]) {
        auto back = bundles[1].find(key);
        if (back == bundles[1].end()) continue;
        size_t pairs = std::min(forth.size(), back->second.size());
        // The first edges of the majority stay, as the coincident-edge rule would keep them.
        for (size_t k = 0; k < pairs; ++k) {
            gone[forth[forth.size() - 1 - k]] = 1;
            gone[back->second[back->second.size() - 1 - k]] = 1;
        }
    }
    // Re-link around the removed pieces: at every vertex a kept edge ending at a removed piece's record continues
    // along a kept edge leaving the vertex that has lost its arriving edge. Every removed pair takes one arrival and
    // one departure from each of its two vertices, so the two always match up.
    std::vector<int32_t> arriving(n, -1);
    for (int32_t k = 0; k < n; ++k)
        if (s.record(k).vertexID >= 0 && s.record(k).next >= 0 && s.record(k).next < n) arriving[s.record(k).next] = k;
    std::map<int32_t, std::vector<int32_t>> ends, starts;
    for (int32_t k = 0; k < n; ++k) {
        if (s.record(k).vertexID < 0 || arriving[k] < 0) continue;
        if (gone[k] && !gone[arriving[k]]) ends[s.record(k).vertexID].push_back(k);
        if (!gone[k] && gone[arriving[k]]) starts[s.record(k).vertexID].push_back(k);
    }
    std::vector<uint8_t> dead(gone);
    for (auto& [v, list] : ends) {
        const std::vector<int32_t>& leaving = starts[v];
        for (size_t k = 0; k < list.size() && k < leaving.size(); ++k) {
            s.setNext(list[k], s.record(leaving[k]).next);
            dead[list[k]] = 0;
            dead[leaving[k]] = 1;
        }
    }
    for (int32_t k = 0; k < n; ++k)
        if (dead[k]) s.dropRecord(k);
}

// The class of an edge lying `times` times on itself, all the same way: the windings on its two sides differ by
// `times`, so it bounds the filled region when one side is positive and the other not. Answers kBoundary then, else
// the class of an edge inside the region.
EdgeClass repeatedEdgeClass(const PolyShape2& s, int32_t rec, int32_t times) {
    Point2 A0 = s.vertex(s.record(rec).vertexID), B0 = s.vertex(s.record(s.record(rec).next).vertexID);
    // Measured across the edge's flatter axis, as the classification does.
    int32_t pass = A0.x != B0.x && std::fabs((B0.y - A0.y) / (B0.x - A0.x)) <= 1 ? 0 : 1;
    Point2 A = turned(A0, pass), B = turned(B0, pass);
    double slope = (B.y - A.y) / (B.x - A.x), intercept = A.y - slope * A.x;
    double xm = (A.x + B.x) * 0.5, ym = slope * xm + intercept;
    int32_t direction = A.x > B.x ? 1 : -1;
    int32_t above = 0;
    for (int32_t i = 0; i < s.recordCount(); ++i) {
        if (!hasEdge(s, i)) continue;
        Point2 P = turned(s.vertex(s.record(i).vertexID), pass);
        Point2 Q = turned(s.vertex(s.record(s.record(i).next).vertexID), pass);
        if (P.x == Q.x || !(std::min(P.x, Q.x) <= xm && xm < std::max(P.x, Q.x))) continue;
        double a = (Q.y - P.y) / (Q.x - P.x), b = P.y - a * P.x;
        double y = a * xm + b;
        if (std::fabs(y - ym) < kSameLineTolerance && std::fabs(a - slope) < kSameLineTolerance &&
            std::fabs(b - intercept) < kSameLineTolerance)
            continue;
        if (y > ym) above += P.x > Q.x ? 1 : -1;
    }
    int32_t below = above + direction * times;
    return std::min(above, below) <= 0 && std::max(above, below) > 0 ? EdgeClass::kBoundary : EdgeClass{1};
}

// The classes of the edges of one group of records, by the winding sweep of classifyEdges.
void classifyGroup(const PolyShape2& s, const int32_t* group, int32_t groupSize, Array<EdgeClass>& classes,
                   ClassScratch& scratch) {
    const Array<Prec>& precs = s.recordTable();
    const Array<Point2>& vertices = s.vertexTable();
    std::vector<ClassEdge>& edges = scratch.edges;
    std::vector<ClassEvent>& events = scratch.events;
    edges.reserve(static_cast<size_t>(groupSize));
    events.reserve(3 * static_cast<size_t>(groupSize));
    std::vector<int32_t>& active = scratch.active;
    std::vector<int32_t>& position = scratch.position;
    std::vector<int32_t>& slotStarts = scratch.slotStarts;
    std::vector<int32_t>& eventBuckets = scratch.eventBuckets;
    for (int32_t pass = 0; pass < 2; ++pass) {
        edges.clear();
        for (const int32_t* at = group; at != group + groupSize; ++at) {
            // A group holds only records with an edge (classGroups).
            const int32_t i = *at;
            const Prec& p = precs[i];
            Point2 A = turned(vertices[p.vertexID], pass);
            Point2 B = turned(vertices[precs[p.next].vertexID], pass);
            if (A.x == B.x) continue;
            ClassEdge e;
            e.x = Range(std::min(A.x, B.x), std::max(A.x, B.x));
            e.slope = (B.y - A.y) / (B.x - A.x);
            e.intercept = A.y - e.slope * A.x;
            e.direction = A.x > B.x ? 1 : -1;
            e.rec = i;
            edges.push_back(e);
        }
        // The events go in order of x, and at one x the starts before the queries before the ends. A query counts
        // only the active edges that span it, whatever else is active, and its counts are sums: so an edge need
        // only be active from before any query it spans until after the last, in any order among the active. The
        // events are therefore placed by a counting sort into slots of x (a slot per edge across the group's
        // extent: a slot never holds a smaller x than the one before), the starts of a slot before its queries
        // before its ends. Only an extent that is not finite takes the general sort.
        const int32_t edgeCount = static_cast<int32_t>(edges.size());
        double lo = std::numeric_limits<double>::infinity(), hi = -lo;
        for (const ClassEdge& e : edges) {
            lo = std::min(lo, e.x.min);
            hi = std::max(hi, e.x.max);
        }
        events.clear();
        auto wantsQuery = [&](const ClassEdge& e) {
            return pass == 0 ? std::fabs(e.slope) <= 1 : classes[e.rec] == EdgeClass::kUnclassified;
        };
        if (edgeCount > 0 && std::isfinite(lo) && std::isfinite(hi)) {
            const int32_t slots = edgeCount;
            const double scale = hi > lo ? slots / (hi - lo) : 0;
            auto slotOf = [&](double x) {
                const double v = (x - lo) * scale;
                if (!(v > 0)) return 0;
                return v < slots ? static_cast<int32_t>(v) : slots - 1;
            };
            // Per event its bucket (slot and kind), counted, then placed in bucket order.
            slotStarts.assign(3 * static_cast<size_t>(slots) + 1, 0);
            eventBuckets.resize(3 * static_cast<size_t>(edgeCount));
            int32_t* buckets = eventBuckets.data();
            int32_t* starts = slotStarts.data();
            for (int32_t k = 0; k < edgeCount; ++k) {
                const ClassEdge& e = edges[k];
                const int32_t first = 3 * slotOf(e.x.min);
                const int32_t query = wantsQuery(e) ? 3 * slotOf((e.x.min + e.x.max) * 0.5) + 1 : -1;
                const int32_t last = 3 * slotOf(e.x.max) + 2;
                buckets[3 * k] = first;
                buckets[3 * k + 1] = query;
                buckets[3 * k + 2] = last;
                ++starts[first + 1];
                if (query >= 0) ++starts[query + 1];
                ++starts[last + 1];
            }
            for (int32_t c = 1; c <= 3 * slots; ++c) starts[c] += starts[c - 1];
            events.resize(static_cast<size_t>(starts[3 * slots]));
            ClassEvent* placed = events.data();
            for (int32_t k = 0; k < edgeCount; ++k) {
                const ClassEdge& e = edges[k];
                placed[starts[buckets[3 * k]]++] = ClassEvent{e.x.min, k, 0};
                if (buckets[3 * k + 1] >= 0)
                    placed[starts[buckets[3 * k + 1]]++] = ClassEvent{(e.x.min + e.x.max) * 0.5, k, 1};
                placed[starts[buckets[3 * k + 2]]++] = ClassEvent{e.x.max, k, 2};
            }
        } else {
            for (int32_t k = 0; k < edgeCount; ++k) {
                const ClassEdge& e = edges[k];
                events.push_back(ClassEvent{e.x.min, k, 0});
                if (wantsQuery(e)) events.push_back(ClassEvent{(e.x.min + e.x.max) * 0.5, k, 1});
                events.push_back(ClassEvent{e.x.max, k, 2});
            }
            std::sort(events.begin(), events.end(), [](const ClassEvent& a, const ClassEvent& b) {
                return a.x < b.x || (a.x == b.x && a.kind < b.kind);
            });
        }
        active.clear();
        position.assign(edges.size(), -1);
        for (const ClassEvent& ev : events) {
            if (ev.kind == 0) {
                position[ev.edge] = static_cast<int32_t>(active.size());
                active.push_back(ev.edge);
            } else if (ev.kind == 2) {
                int32_t at = position[ev.edge];
                int32_t moved = active.back();
                active[at] = moved;
                position[moved] = at;
                active.pop_back();
                position[ev.edge] = -1;
            } else {
                const ClassEdge& e = edges[ev.edge];
                double xm = ev.x;
                double ym = e.slope * xm + e.intercept;
                int32_t above = 0, below = 0;
                for (int32_t k : active) {
                    if (k == ev.edge) continue;
                    const ClassEdge& a = edges[k];
                    if (!(a.x.min <= xm && xm < a.x.max)) continue;
                    double y = a.slope * xm + a.intercept;
                    // An edge lying on this one (the same line) says nothing about either side.
                    if (std::fabs(y - ym) < kSameLineTolerance && std::fabs(a.slope - e.slope) < kSameLineTolerance &&
                        std::fabs(a.intercept - e.intercept) < kSameLineTolerance)
                        continue;
                    if (y > ym)
                        above += a.direction;
                    else
                        below += a.direction;
                }
                int32_t cls;
                if (above == 0)
                    cls = e.direction == -1 ? -1 : 0;
                else if (below == 0)
                    cls = e.direction == 1 ? -1 : 0;
                else
                    cls = e.direction == -1 ? -below : above;
                classes[e.rec] = EdgeClass{cls};
            }
        }
    }
}

// The records of the edges, in groups that cannot see each other in the classification: every group is a set of
// closed loops, and the boxes of loops in different groups are apart by more than kGroupGap. A closed loop whose box
// lies wholly above or below a query point crosses the query's line as often one way as the other, and one wholly
// beside it not at all, so the windings it adds cancel; the sweep of a group then gives each edge the class it
// would have among all loops, without keeping every edge of a whole line of text active in the pass across it.
// Where some edge is on no closed loop (a cut link, two records leading to one), nothing cancels for sure and all
// records are one group.
// The groups go to scratch: group g is groupRecords[groupStarts[g]] .. groupRecords[groupStarts[g + 1]], flat lists
// kept across calls, where lists of lists took blocks for every loop and group of every call.
void classGroups(const PolyShape2& s, ClassScratch& scratch) {
    const int32_t n = s.recordCount();
    // Whether each record has an edge, asked once per record.
    std::vector<uint8_t>& edges = scratch.isEdge;
    edges.resize(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        const Prec& p = s.record(i);
        edges[i] = p.vertexID >= 0 && p.next >= 0 && p.next < n && s.record(p.next).vertexID >= 0 ? 1 : 0;
    }
    auto isEdge = [&edges](int32_t i) { return edges[i] != 0; };
    std::vector<int32_t>& groupStarts = scratch.groupStarts;
    std::vector<int32_t>& groupRecords = scratch.groupRecords;
    groupStarts.assign(1, 0);
    groupRecords.clear();
    std::vector<int32_t>& inDegree = scratch.inDegree;
    inDegree.assign(static_cast<size_t>(n), 0);
    bool closed = true;
    for (int32_t i = 0; i < n && closed; ++i) {
        if (!isEdge(i)) continue;
        const int32_t nx = s.record(i).next;
        if (!isEdge(nx) || ++inDegree[nx] > 1) closed = false;
    }
    if (closed) {
        // Every edge now has one successor and one predecessor: the edges form loops, loop k the records
        // loopRecords[loopStarts[k]] .. loopRecords[loopStarts[k + 1]].
        std::vector<int32_t>& loopOf = scratch.loopOf;
        loopOf.assign(static_cast<size_t>(n), -1);
        std::vector<Box2>& boxes = scratch.boxes;
        boxes.clear();
        std::vector<int32_t>& loopStarts = scratch.loopStarts;
        std::vector<int32_t>& loopRecords = scratch.loopRecords;
        loopStarts.assign(1, 0);
        loopRecords.clear();
        double magnitude = 0;
        for (int32_t i = 0; i < n; ++i) {
            if (!isEdge(i) || loopOf[i] >= 0) continue;
            const int32_t loop = static_cast<int32_t>(boxes.size());
            boxes.emplace_back();
            Box2& box = boxes.back();
            for (int32_t r = i; loopOf[r] < 0; r = s.record(r).next) {
                loopOf[r] = loop;
                loopRecords.push_back(r);
                const Point2& p = s.vertexOf(r);
                box.extend(p);
                magnitude = std::max({magnitude, std::fabs(p.x), std::fabs(p.y)});
            }
            loopStarts.push_back(static_cast<int32_t>(loopRecords.size()));
        }
        // Apart by more than the classification's own tolerance for edges on one line, and by more than the
        // rounding of an edge's line evaluated far out.
        constexpr double kGroupGap = 0.01;
        const double gap = kGroupGap + kRoundingMargin * magnitude;
        const int32_t count = static_cast<int32_t>(boxes.size());
        std::vector<int32_t>& parent = scratch.parent;
        std::vector<int32_t>& byLeft = scratch.byLeft;
        parent.resize(static_cast<size_t>(count));
        byLeft.resize(static_cast<size_t>(count));
        for (int32_t k = 0; k < count; ++k) parent[k] = byLeft[k] = k;
        auto root = [&parent](int32_t k) {
            while (parent[k] != k) k = parent[k] = parent[parent[k]];
            return k;
        };
        std::sort(byLeft.begin(), byLeft.end(), [&](int32_t a, int32_t b) { return boxes[a].x.min < boxes[b].x.min; });
        for (int32_t k = 0; k < count; ++k) {
            const Box2& a = boxes[byLeft[k]];
            for (int32_t j = k + 1; j < count && boxes[byLeft[j]].x.min <= a.x.max + gap; ++j) {
                const Box2& b = boxes[byLeft[j]];
                if (b.y.min <= a.y.max + gap && a.y.min <= b.y.max + gap) parent[root(byLeft[j])] = root(byLeft[k]);
            }
        }
        // Groups numbered as their first loop comes, each the records of its loops in loop order: counted, then
        // placed.
        std::vector<int32_t>& groupOfRoot = scratch.groupOfRoot;
        std::vector<int32_t>& groupOfLoop = scratch.groupOfLoop;
        groupOfRoot.assign(static_cast<size_t>(count), -1);
        groupOfLoop.resize(static_cast<size_t>(count));
        int32_t groups = 0;
        for (int32_t k = 0; k < count; ++k) {
            int32_t& g = groupOfRoot[root(k)];
            if (g < 0) g = groups++;
            groupOfLoop[k] = g;
        }
        groupStarts.assign(static_cast<size_t>(groups) + 1, 0);
        for (int32_t k = 0; k < count; ++k) groupStarts[groupOfLoop[k] + 1] += loopStarts[k + 1] - loopStarts[k];
        for (int32_t g = 0; g < groups; ++g) groupStarts[g + 1] += groupStarts[g];
        groupRecords.resize(loopRecords.size());
        std::vector<int32_t>& fill = scratch.groupFill;
        fill.assign(groupStarts.begin(), groupStarts.end() - 1);
        for (int32_t k = 0; k < count; ++k) {
            int32_t& at = fill[groupOfLoop[k]];
            for (int32_t q = loopStarts[k]; q < loopStarts[k + 1]; ++q) groupRecords[at++] = loopRecords[q];
        }
        return;
    }
    for (int32_t i = 0; i < n; ++i)
        if (isEdge(i)) groupRecords.push_back(i);
    groupStarts.push_back(static_cast<int32_t>(groupRecords.size()));
}

void classifyInto(const PolyShape2& s, Array<EdgeClass>& classes, ClassScratch& scratch) {
    classes.setCount(s.recordCount());
    for (EdgeClass& c : classes) c = EdgeClass::kUnclassified;
    classGroups(s, scratch);
    for (size_t g = 0; g + 1 < scratch.groupStarts.size(); ++g)
        classifyGroup(s, scratch.groupRecords.data() + scratch.groupStarts[g],
                      scratch.groupStarts[g + 1] - scratch.groupStarts[g], classes, scratch);
}

void splitIntersectionsOf(PolyShape2& s, ClosePairSweep& sweep, Array<Range>& intervals, Array<Range>& yIntervals) {
    struct Split {
        int32_t rec;
        double t;
        int32_t vertex;
    };
    std::vector<Split> splits;
    edgeIntervals(s, 0, intervals, yIntervals);
    sweep.start(intervals, yIntervals);
    int32_t i, j;
    while (sweep.next(i, j)) {
        if (!hasEdge(s, i) || !hasEdge(s, j)) continue;
        int32_t a0 = s.record(i).vertexID, a1 = s.record(s.record(i).next).vertexID;
        int32_t b0 = s.record(j).vertexID, b1 = s.record(s.record(j).next).vertexID;
        if (a0 == a1 || a0 == b0 || a0 == b1 || a1 == b0 || a1 == b1 || b0 == b1) continue;
        Line2 s1(s.vertex(a0), s.vertex(a1)), s2(s.vertex(b0), s.vertex(b1));
        double t;
        if (!s1.intersectSegments(s2, &t)) continue;
        Point2 P = s1.pointAt(t);
        int32_t v = s.appendInterpolated(a0, a1, t, P);
        splits.push_back(Split{i, t, v});
        splits.push_back(Split{j, s2.parameterOf(P), v});
    }
    // Along each edge by parameter; equal parameters keep the order they were found in.
    std::stable_sort(splits.begin(), splits.end(),
                     [](const Split& a, const Split& b) { return a.rec < b.rec || (a.rec == b.rec && a.t < b.t); });
    int32_t owner = -1, current = -1;
    for (const Split& sp : splits) {
        if (sp.rec != owner) owner = current = sp.rec;
        current = s.insertAfter(current, sp.vertex);
    }
}

void separateTouchingOf(PolyShape2& s, double tolerance, const UnitRandom& random, ClosePairSweep& sweep,
                        Array<Range>& intervals, Array<Range>& yIntervals) {
    // Each move is random, so a vertex can land within the tolerance again; the passes go on until nothing touches.
    // A touching vertex gets clear with even odds on every move, so the bound only stops a configuration that no
    // move can untangle.
    const int32_t maxPasses = 100;
    // A pair of edges none of whose corners moved since it was last tested was found clear then and still is, so
    // later passes look only at pairs with a corner moved in the last pass or in this one; the moves are the same.
    std::vector<uint8_t> dirty(s.vertexCount(), 1), movedNow(s.vertexCount(), 0);
    for (int32_t pass = 0; pass < maxPasses; ++pass) {
        bool moved = false;
        std::fill(movedNow.begin(), movedNow.end(), 0);
        // Moves earlier in the pass shift corners by up to the tolerance each; a pair further apart in y than twice
        // the tolerance more cannot come within it.
        edgeIntervals(s, 3 * tolerance, intervals, yIntervals);
        sweep.start(intervals, yIntervals);
        int32_t a, b;
        while (sweep.next(a, b)) {
            if (!hasEdge(s, a) || !hasEdge(s, b)) continue;
            int32_t p0 = s.record(a).vertexID, p1 = s.record(s.record(a).next).vertexID;
            int32_t q0 = s.record(b).vertexID, q1 = s.record(s.record(b).next).vertexID;
            if (p0 == p1 || p0 == q0 || p0 == q1 || p1 == q0 || p1 == q1 || q0 == q1) continue;
            auto changed = [&](int32_t v) { return dirty[v] || movedNow[v]; };
            if (!changed(p0) && !changed(p1) && !changed(q0) && !changed(q1)) continue;
            Line2 l1(s.vertex(p0), s.vertex(p1)), l2(s.vertex(q0), s.vertex(q1));
            auto nudge = [&](const Line2& line, int32_t v) {
                // A line of a degenerate direction carries a stand-in normal, so its "distance" is no distance;
                // clusters of points closer than the tolerance would otherwise be shaken for ever.
                if (line.directionLengthSquared() <= kDegenerateDirectionSquared) return;
                const Point2& X = s.vertex(v);
                if (!(std::fabs(line.signedDistance(X)) < tolerance)) return;
                double t = line.parameterOf(X);
                if (!(t >= 0 && t <= 1)) return;
                double dx = (random() - 0.5) * 2 * tolerance;
                double dy = (random() - 0.5) * 2 * tolerance;
                s.moveVertex(v, Point2(X.x + dx, X.y + dy));
                movedNow[v] = 1;
                moved = true;
            };
            nudge(l1, q0);
            nudge(l1, q1);
            nudge(l2, p0);
            nudge(l2, p1);
        }
        if (!moved) break;
        dirty.swap(movedNow);
    }
}

void separateTouchingOf(PolyShape2& s, double tolerance, ClosePairSweep& sweep, Array<Range>& intervals,
                        Array<Range>& yIntervals) {
    // A fixed seed per call: the same shape always resolves the same way, whatever ran before.
    std::mt19937 engine(0x5eed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    separateTouchingOf(s, tolerance, [&]() { return unit(engine); }, sweep, intervals, yIntervals);
}

void resolveOverlapsOf(PolyShape2& s, ClosePairSweep& sweep, Array<Range>& intervals, Array<Range>& yIntervals,
                       ClassScratch& scratch) {
    shareFoldedRuns(s, sweep, intervals, yIntervals);
    separateTouchingOf(s, kTouchDistance, sweep, intervals, yIntervals);
    splitIntersectionsOf(s, sweep, intervals, yIntervals);
    Array<EdgeClass> classes(0, 20);
    classifyInto(s, classes, scratch);
    int32_t n = s.recordCount();
    // Edges lying exactly on one another (the same two vertices) were classified as if each were alone. A repeated
    // edge would keep a duplicated contour twice, and an edge with its reverse encloses nothing: only the first of
    // a repeated edge stays, with the class of the whole repeat, and an edge meeting its reverse goes with it.
    {
        std::map<std::pair<int32_t, int32_t>, int32_t> seen; // (from, to) vertices -> first record
        for (int32_t i = 0; i < n; ++i) {
            if (!hasEdge(s, i)) continue;
            int32_t a = s.record(i).vertexID, b = s.record(s.record(i).next).vertexID;
            if (a == b) continue;
            auto [it, fresh] = seen.emplace(std::make_pair(a, b), i);
            if (!fresh) classes[i] = EdgeClass::kUnclassified;
        }
        std::map<std::pair<int32_t, int32_t>, int32_t> repeats;
        for (int32_t i = 0; i < n; ++i)
            if (hasEdge(s, i) && s.record(i).vertexID != s.record(s.record(i).next).vertexID)
                ++repeats[std::make_pair(s.record(i).vertexID, s.record(s.record(i).next).vertexID)];
        for (const auto& [edge, rec] : seen) {
            auto back = seen.find(std::make_pair(edge.second, edge.first));
            if (back != seen.end()) {
                classes[rec] = EdgeClass::kUnclassified;
            } else if (repeats[edge] > 1) {
                classes[rec] = repeatedEdgeClass(s, rec, repeats[edge]);
            }
        }
    }
    // Only edges between winding 0 and winding 1 are on the boundary of the filled region.
    for (int32_t i = 0; i < n; ++i)
        if (classes[i] != EdgeClass::kBoundary) s.setNext(i, -1);

    // Whether a kept edge ends at the record; only such a record may take over a kept edge leaving its vertex.
    std::vector<uint8_t> keptIn(n, 0);
    for (int32_t i = 0; i < n; ++i)
        if (s.record(i).vertexID >= 0 && s.record(i).next >= 0 && s.record(i).next < n) keptIn[s.record(i).next] = 1;

    std::vector<int32_t> order(n);
    for (int32_t i = 0; i < n; ++i) order[i] = i;
    std::sort(order.begin(), order.end(),
              [&s](int32_t a, int32_t b) { return s.record(a).vertexID < s.record(b).vertexID; });
    for (int32_t k = 0; k + 1 < n; ++k) {
        int32_t a = order[k], b = order[k + 1];
        if (s.record(a).vertexID != s.record(b).vertexID || s.record(a).vertexID < 0) continue;
        bool aCut = s.record(a).next == -1, bCut = s.record(b).next == -1;
        if (aCut && bCut) continue;
        if (aCut != bCut) {
            // At a crossing the kept edge arriving at one copy of the vertex continues along the kept edge leaving
            // the other. A cut copy that no kept edge reaches (the far side of a loop touching another at a
            // corner) takes nothing: moving the link would tear the kept loop open.
            int32_t cut = aCut ? a : b, kept = aCut ? b : a;
            if (!keptIn[cut] || keptIn[kept]) continue;
            s.setNext(cut, s.record(kept).next);
            s.setNext(kept, -1);
            keptIn[cut] = 1;
        } else {
            diagOut("vertex %d shared without merge.\n", s.record(a).vertexID);
            diagOut("  prec[%d].vertexID = %d, .next = %d\n", a, s.record(a).vertexID, s.record(a).next);
            diagOut("  prec[%d].vertexID = %d, .next = %d\n", b, s.record(b).vertexID, s.record(b).next);
        }
    }
    for (int32_t i = 0; i < s.recordCount(); ++i)
        if (s.record(i).next == -1) s.removeRecord(i);
    s.removeCollinear(kCollinearDistance);
    s.compact();
}

} // namespace

OverlapResolver::OverlapResolver() : classScratch_(std::make_unique<ClassScratch>()) {}
OverlapResolver::~OverlapResolver() = default;

PolyShape2 OverlapResolver::resolve(PolyShape2 loops) {
    resolveOverlapsOf(loops, sweep_, intervals_, yIntervals_, *classScratch_);
    return loops;
}

Rings2 OverlapResolver::resolve(const Rings2& rings) {
    return ringsOf(resolve(shapeOfRings(rings)));
}

bool OverlapResolver::overlaps(const PolyShape2& loops) {
    // Corners standing twice at one place (a crease of a flattened outline, where each side keeps its own normal)
    // are one corner here: their edge of no length lies on no side of anything, and the edges either side of it meet
    // at a point they do not share by index, which would read as a crossing.
    PolyShape2 probe(loops);
    probe.weld(0);
    const int32_t before = probe.recordCount();
    splitIntersectionsOf(probe, sweep_, intervals_, yIntervals_);
    if (probe.recordCount() != before) return true;
    Array<EdgeClass> classes(0, 20);
    classifyInto(probe, classes, *classScratch_);
    for (int32_t i = 0; i < classes.count(); ++i)
        if (probe.isLive(i) && classes[i] != EdgeClass::kBoundary) return true;
    return false;
}

PolyShape2 OverlapResolver::splitIntersections(PolyShape2 loops) {
    splitIntersectionsOf(loops, sweep_, intervals_, yIntervals_);
    return loops;
}

PolyShape2 OverlapResolver::separateTouching(PolyShape2 loops, double tolerance, const UnitRandom& random) {
    separateTouchingOf(loops, tolerance, random, sweep_, intervals_, yIntervals_);
    return loops;
}

PolyShape2 OverlapResolver::separateTouching(PolyShape2 loops, double tolerance) {
    separateTouchingOf(loops, tolerance, sweep_, intervals_, yIntervals_);
    return loops;
}

Array<EdgeClass> classifyEdges(const PolyShape2& loops) {
    Array<EdgeClass> classes(0, 20);
    ClassScratch scratch;
    classifyInto(loops, classes, scratch);
    return classes;
}

PolyShape2 splitIntersections(PolyShape2 loops) {
    return OverlapResolver().splitIntersections(std::move(loops));
}

PolyShape2 separateTouching(PolyShape2 loops, double tolerance, const UnitRandom& random) {
    return OverlapResolver().separateTouching(std::move(loops), tolerance, random);
}

PolyShape2 separateTouching(PolyShape2 loops, double tolerance) {
    return OverlapResolver().separateTouching(std::move(loops), tolerance);
}

PolyShape2 resolveOverlaps(PolyShape2 loops) {
    return OverlapResolver().resolve(std::move(loops));
}

Rings2 resolveOverlaps(const Rings2& rings) {
    return OverlapResolver().resolve(rings);
}

bool loopsOverlap(const PolyShape2& loops) {
    return OverlapResolver().overlaps(loops);
}

} // namespace qx
