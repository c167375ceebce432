// Taking a loop set apart into convex counter-clockwise pieces of bounded size, or into whole loops.
#include "shapes/loops/ConvexPartition.h"

#include "scene/core/Diagnostics.h"
#include "shapes/loops/FanIndex.h"
#include "shapes/loops/LoopTolerances.h"

#include <algorithm>
#include <limits>
#include <unordered_map>
#include <vector>

namespace qx {

// Where loops meet at a shared vertex (a hole touching its outline at a corner, outlines meeting at a point, a ring
// touching itself), every edge arriving at the vertex is linked on to the first edge leaving it clockwise from it, so
// the filled side stays on the left through the vertex. Touching loops thus become one loop passing the vertex
// twice, as a diagonal of zero length would join them; left apart, a fan of one loop cannot see the other through
// the shared corner and covers it.
void ConvexPartition::joinTouchingLoops() {
    PolyShape2& s = shape_;
    int32_t n = s.recordCount();
    std::vector<int32_t> pred(n, -1);
    std::vector<int32_t> live(static_cast<size_t>(n));
    size_t liveCount = 0;
    for (int32_t r = 0; r < n; ++r) {
        if (!s.isLive(r) || !s.isLive(s.record(r).next)) continue;
        int32_t nx = s.record(r).next;
        pred[nx] = pred[nx] == -1 ? r : -2;
        live[liveCount++] = r;
    }
    live.resize(liveCount);
    // The records by vertex, in record order within a vertex: counted into place per vertex, in one pass. Most
    // loop sets have no vertex that two records share, and then nothing is to be joined.
    int32_t vertices = 0;
    for (int32_t r : live) vertices = std::max(vertices, s.record(r).vertexID + 1);
    std::vector<int32_t> startOf(static_cast<size_t>(vertices) + 1, 0);
    bool shared = false;
    for (int32_t r : live) shared |= ++startOf[static_cast<size_t>(s.record(r).vertexID) + 1] >= 2;
    if (!shared) return;
    for (size_t v = 1; v < startOf.size(); ++v) startOf[v] += startOf[v - 1];
    std::vector<int32_t> order(live.size());
    for (int32_t r : live) order[static_cast<size_t>(startOf[static_cast<size_t>(s.record(r).vertexID)]++)] = r;
    std::vector<int32_t> group, targets;
    std::vector<double> outAngle;
    for (size_t k = 0; k < order.size();) {
        size_t end = k + 1;
        while (end < order.size() && s.record(order[end]).vertexID == s.record(order[k]).vertexID) ++end;
        if (end - k >= 2) {
            group.assign(order.begin() + static_cast<std::ptrdiff_t>(k),
                         order.begin() + static_cast<std::ptrdiff_t>(end));
            const Point2 at = s.vertex(s.record(group[0]).vertexID);
            bool ok = true;
            outAngle.clear();
            for (int32_t r : group) {
                if (pred[r] < 0) ok = false;
                Point2 w = s.vertexOf(s.record(r).next) - at;
                outAngle.push_back(std::atan2(w.y, w.x));
            }
            targets.assign(group.size(), -1);
            std::vector<uint8_t> used(group.size(), 0);
            for (size_t i = 0; ok && i < group.size(); ++i) {
                Point2 u = s.vertexOf(pred[group[i]]) - at;
                double inAngle = std::atan2(u.y, u.x);
                size_t best = group.size();
                double bestTurn = 0;
                for (size_t j = 0; j < group.size(); ++j) {
                    double turn = std::fmod(inAngle - outAngle[j] + 4 * M_PI, 2 * M_PI);
                    if (turn <= 0) turn += 2 * M_PI;
                    if (best == group.size() || turn < bestTurn) {
                        best = j;
                        bestTurn = turn;
                    }
                }
                if (used[best]) ok = false; // inconsistent orientations: leave the vertex as it is
                used[best] = 1;
                targets[i] = s.record(group[best]).next;
            }
            if (ok)
                for (size_t i = 0; i < group.size(); ++i) s.setNext(group[i], targets[i]);
        }
        k = end;
    }
}

ConvexPartition::ConvexPartition(PolyShape2 loops, double cornerDistanceSquared)
    : shape_(std::move(loops)), cornerDistanceSquared_(cornerDistanceSquared) {
    joinTouchingLoops();
    const PolyShape2& s = shape_;
    // Sized from the live records first, then written in place: appended one by one, each paid the growth checks.
    int32_t live = 0;
    for (int32_t i = 0; i < s.recordCount(); ++i) live += s.isLive(i) ? 1 : 0;
    Array<Point2> points(live, 20);
    points.setCount(live);
    gridVertexIds_.setCount(live);
    for (int32_t i = 0, k = 0; i < s.recordCount(); ++i) {
        if (!s.isLive(i)) continue;
        gridVertexIds_[k] = s.record(i).vertexID;
        points[k++] = s.vertexOf(i);
    }
    grid_.build(points, 50, 50);
    gridColumns_.setCount(live);
    for (int32_t k = 0; k < live; ++k) gridColumns_[k] = grid_.columnOf(grid_.placed[k].x);
}

ConvexPartition::~ConvexPartition() = default;

namespace {

// Whether the direction d from a corner lies in the filled wedge between the corner's outgoing edge (towards next)
// and its incoming edge (back towards prev), turning counter-clockwise.
bool inWedge(const Point2& prev, const Point2& at, const Point2& next, const Point2& d) {
    Point2 out = next - at, back = prev - at;
    if (out.cross(back) >= 0) return out.cross(d) >= 0 && d.cross(back) >= 0;
    return out.cross(d) >= 0 || d.cross(back) >= 0;
}

} // namespace

ConvexPartition::FanIndex::FanIndex(const PolyShape2& s)
    : pred(s.recordCount(), -1), liveRecordOf(s.vertexCount(), -1), sharedHead(s.vertexCount(), -1),
      sharedTail(s.vertexCount(), -1), records(s.recordCount()), vertexCount(s.vertexCount()),
      failedWith(s.recordCount(), {-1, -1, -1}), intoHead(s.recordCount(), -1) {
    intoRecord.reserve(static_cast<size_t>(s.recordCount()) * 2);
    intoNext.reserve(static_cast<size_t>(s.recordCount()) * 2);
    for (int32_t r = 0; r < s.recordCount(); ++r) {
        const int32_t next = s.record(r).next;
        if (s.record(r).vertexID >= 0 && next >= 0 && next < s.recordCount()) addInto(next, r);
    }
    for (int32_t r = 0; r < s.recordCount(); ++r) {
        if (!s.isLive(r)) continue;
        int32_t nx = s.record(r).next;
        if (nx < s.recordCount() && pred[nx] < 0) pred[nx] = r;
        int32_t& slot = liveRecordOf[s.record(r).vertexID];
        if (slot == -1) {
            slot = r;
        } else {
            if (slot >= 0) addShared(s.record(r).vertexID, slot);
            addShared(s.record(r).vertexID, r);
            slot = -2;
        }
    }
}

void ConvexPartition::FanIndex::addRecord(const PolyShape2& s, int32_t r) {
    if (static_cast<int32_t>(pred.size()) <= r) pred.resize(r + 1, -1);
    if (static_cast<int32_t>(failedWith.size()) <= r) failedWith.resize(r + 1, {-1, -1, -1});
    if (static_cast<int32_t>(intoHead.size()) <= r) intoHead.resize(r + 1, -1);
    const int32_t next = s.record(r).next;
    if (next >= 0 && next < static_cast<int32_t>(intoHead.size())) addInto(next, r);
    records = std::max(records, r + 1);
    mark(r);
    int32_t v = s.record(r).vertexID;
    int32_t& slot = liveRecordOf[v];
    if (slot >= 0) addShared(v, slot);
    if (slot != -1) {
        addShared(v, r);
        slot = -2;
    } else {
        slot = r;
    }
}

// Where several live records share the vertex (a corner split off by an earlier diagonal, a pinch left by welding)
// the diagonal must join the one whose wedge it runs into, or the loops would cross.
int32_t ConvexPartition::FanIndex::cornerAt(const PolyShape2& s, int32_t vertex, const Point2& towards) const {
    int32_t rec = liveRecordOf[vertex];
    if (rec == -1) return -1;
    if (rec >= 0) return s.isLive(rec) && s.record(rec).vertexID == vertex ? rec : -1;
    const Point2& at = s.vertex(vertex);
    int32_t first = -1;
    for (int32_t e = sharedHead[static_cast<size_t>(vertex)]; e >= 0; e = sharedNext[static_cast<size_t>(e)]) {
        const int32_t r = sharedRecord[static_cast<size_t>(e)];
        if (!s.isLive(r) || s.record(r).vertexID != vertex) continue;
        if (first < 0) first = r;
        int32_t p = pred[r];
        if (p < 0 || !s.isLive(p) || s.record(p).next != r || !s.isLive(s.record(r).next)) continue;
        if (inWedge(s.vertexOf(p), at, s.vertexOf(s.record(r).next), towards - at)) return r;
    }
    return first;
}

int32_t ConvexPartition::FanIndex::predOf(const PolyShape2& s, int32_t r) const {
    int32_t p = r < static_cast<int32_t>(pred.size()) ? pred[r] : -1;
    if (p >= 0 && s.record(p).vertexID >= 0 && s.record(p).next == r) return p;
    return s.findPredecessor(r);
}

bool ConvexPartition::FanIndex::anyLive(const PolyShape2& s, int32_t vertex) const {
    int32_t rec = liveRecordOf[vertex];
    if (rec >= 0) return s.isLive(rec) && s.record(rec).vertexID == vertex;
    if (rec == -1) return false;
    for (int32_t e = sharedHead[static_cast<size_t>(vertex)]; e >= 0; e = sharedNext[static_cast<size_t>(e)]) {
        const int32_t r = sharedRecord[static_cast<size_t>(e)];
        if (s.isLive(r) && s.record(r).vertexID == vertex) return true;
    }
    return false;
}

std::array<int32_t, 3> ConvexPartition::FanIndex::startLinks(const PolyShape2& s, int32_t start) const {
    const int32_t n = s.recordCount();
    const int32_t n1 = s.record(start).next;
    const int32_t n2 = n1 >= 0 && n1 < n && s.record(n1).vertexID >= 0 ? s.record(n1).next : -1;
    return {predOf(s, start), n1, n2};
}

bool ConvexPartition::FanIndex::knownToFail(const PolyShape2& s, int32_t start) const {
    const std::array<int32_t, 3>& kept = failedWith[start];
    if (kept[1] < 0 || kept[2] < 0 || s.record(kept[1]).vertexID < 0 || s.record(kept[2]).vertexID < 0) return false;
    return startLinks(s, start) == kept;
}

void ConvexPartition::FanIndex::linkChanged(const PolyShape2& s, int32_t x, int32_t oldNext) {
    mark(x);
    mark(oldNext);
    const int32_t next = s.record(x).next;
    mark(next);
    if (x < static_cast<int32_t>(intoHead.size()))
        for (int32_t e = intoHead[x]; e >= 0; e = intoNext[e]) {
            const int32_t q = intoRecord[e];
            if (s.record(q).next == x) mark(q);
        }
    if (next >= 0 && next < static_cast<int32_t>(intoHead.size())) addInto(next, x);
}

void ConvexPartition::FanIndex::taking(const PolyShape2& s, int32_t d) {
    mark(s.record(d).next);
    if (d >= static_cast<int32_t>(intoHead.size())) return;
    for (int32_t e = intoHead[d]; e >= 0; e = intoNext[e]) {
        const int32_t q = intoRecord[e];
        if (s.record(q).next != d) continue;
        mark(q);
        if (q >= static_cast<int32_t>(intoHead.size())) continue;
        for (int32_t e2 = intoHead[q]; e2 >= 0; e2 = intoNext[e2]) {
            const int32_t q2 = intoRecord[e2];
            if (s.record(q2).next == q) mark(q2);
        }
    }
}

int32_t ConvexPartition::nextPiece(Array<int32_t>& out, int32_t maxSides) {
    // A fan whose inside test keeps finding points splits the loop each time; on well-formed loops every split makes
    // the fan smaller, but crossing or pinched loops can split without end. Past this budget the shape is handed to
    // extractLoop, as after a damaged link.
    int64_t splitBudget = 4 * static_cast<int64_t>(shape_.recordCount()) + 64;
    failure_ = PieceFailure::kNone;
    Array<int32_t>& chain = chain_;
    Array<Side>& lines = lines_;
    if (!fanIndex_ || !fanIndex_->fits(shape_)) fanIndex_ = std::make_unique<FanIndex>(shape_);
    FanIndex& index = *fanIndex_;
    while (index.firstLive < shape_.recordCount() && shape_.record(index.firstLive).vertexID < 0) ++index.firstLive;
    // Every live record before the resume point is a start that fails as before, so the first start that gives a
    // piece is the one a scan from the first live record would find.
    int32_t s = std::max(index.firstLive, std::min(index.resumeFrom, index.dirtyMin));
    index.dirtyMin = std::numeric_limits<int32_t>::max();
    for (;;) {
        while (s < shape_.recordCount() && shape_.record(s).vertexID < 0) ++s;
        if (s >= shape_.recordCount()) {
            index.resumeFrom = s;
            return 0;
        }

        // A start that ended at its second corner with these very links ends there again.
        if (index.knownToFail(shape_, s)) {
            ++s;
            continue;
        }

        // A fan that splits its loop by a diagonal starts again from s over the new links.
        bool split;
        // After a split the fan walks again from s over the same corners up to the split: the links before it are
        // unchanged, the corners stand where they stood and none was taken, so the triangles that held no corner
        // before hold none again. Their grid walks are not repeated: clearThrough is the chain length up to which
        // every triangle was found empty, in an unbroken run from the start.
        int32_t clearThrough = 0;
        do {
            split = false;
            int32_t clearCount = 0;
            bool allClear = true;
            chain.clear();
            lines.clear();
            chain.append(s);
            const Point2 A = shape_.vertexOf(s);
            Box2 chainBox;
            chainBox.extend(A);
            int32_t cur = shape_.record(s).next;
            // At a convex start corner the fan must also stay left of the edge arriving there: a fan reaching round the
            // corner would sweep over that edge, and no corner inside the fan need reveal it. (At a reflex start the
            // filled side is everything left of either edge, which the fan's first edge already ensures.)
            int32_t before = index.predOf(shape_, s);
            bool hasWedge = before >= 0 && before != s && cur >= 0 && shape_.record(cur).vertexID >= 0 &&
                            Point2::distanceSquared(shape_.vertexOf(before), A) > 0;
            Side wedge;
            if (hasWedge) {
                wedge = Side{shape_.vertexOf(before), A - shape_.vertexOf(before)};
                hasWedge = leftOrOn(wedge, shape_.vertexOf(cur));
            }
            for (;;) {
                if (cur == s) break;
                if (cur < 0 || shape_.record(cur).vertexID < 0) {
                    // The system's own line for a damaged link, on standard output as it always was.
                    diagOut("ASSERTION: prec list contains deleted entry.\n");
                    failure_ = PieceFailure::kDamagedLink;
                    index.resumeFrom = 0;
                    return -1;
                }
                chain.append(cur);
                const Point2 V = shape_.vertexOf(cur);
                chainBox.extend(V);
                const Point2 B = shape_.vertexOf(*chain.fromEnd(1));

                // Sides are taken from the unnormalised cross product: a corner exactly on an earlier edge's line
                // (common in outlines on a grid) must not fall to the wrong side by the rounding of a unit normal.
                bool convex = !hasWedge || leftOrOn(wedge, V);
                for (const Side& l : lines) {
                    if (!leftOrOn(l, V)) {
                        convex = false;
                        break;
                    }
                }
                if (!convex) {
                    chain.setCount(chain.count() - 1);
                    break;
                }

                if (Point2::distanceSquared(B, V) > 0 && chain.count() > 2) {
                    double turn = (B - A).cross(V - A);
                    if (turn == 0) {
                        diagOut("coincident point in polygon !\n");
                        chain.setCount(chain.count() - 1);
                        break;
                    }
                    // A corner that doubles back inside the fan passes the test against the earlier edges but would
                    // close the piece with a reflex corner at V; the fan ends before it.
                    if (turn < 0) {
                        chain.setCount(chain.count() - 1);
                        break;
                    }
                    Box2 tri;
                    tri.extend(A);
                    tri.extend(B);
                    tri.extend(V);
                    double best = 1e20;
                    int32_t found = -1;
                    const Point2* placed = grid_.placed.data();
                    const Point2 AB = B - A, BV = V - B, VA = A - V;
                    auto consider = [&](int32_t k) {
                        const Point2& Q = placed[k];
                        // The tests only reject, so their order is free: the sides first, which turn away most
                        // corners of the cells, then the fan's box and the corners' own neighbourhoods.
                        if (AB.cross(Q - A) < 0 || BV.cross(Q - B) < 0 || VA.cross(Q - V) < 0) return;
                        if (!chainBox.x.contains(Q.x) || !chainBox.y.contains(Q.y)) return;
                        if (Point2::distanceSquared(Q, B) < cornerDistanceSquared_ ||
                            Point2::distanceSquared(Q, V) < cornerDistanceSquared_ ||
                            Point2::distanceSquared(Q, A) < cornerDistanceSquared_)
                            return;
                        // Only corners still on a loop block the fan; a corner taken by an earlier piece no longer
                        // does.
                        const int32_t vertex = gridVertexIds_[grid_.ids[k]];
                        if (!index.anyLive(shape_, vertex)) return;
                        // The corner farthest from the triangle's far side A-V, towards B: no corner lies
                        // between the parallel through it and B, so no edge crosses the diagonal from B. (The
                        // distance from the fan's last edge can pick a corner whose own edge crosses the
                        // diagonal, and the pieces then overlap.)
                        double d = (V - A).cross(Q - A);
                        if (d < best) {
                            best = d;
                            found = vertex;
                        }
                    };
                    if (chain.count() > clearThrough && grid_.cellStartCount > 0) {
                        // The places of the triangle's rows lie together in the grid's order, row by row and by
                        // column within a row: those of its columns come in the order the cells give them. Where
                        // the rows hold many places outside its columns, the walk goes through the cells instead.
                        const int32_t c0 = grid_.columnOf(tri.x.min), c1 = std::max(c0, grid_.columnOf(tri.x.max));
                        const int32_t r0 = grid_.rowOf(tri.y.min), r1 = std::max(r0, grid_.rowOf(tri.y.max));
                        const int32_t* starts = grid_.cellStarts.get();
                        const int32_t from = starts[grid_.nx * r0], to = starts[grid_.nx * (r1 + 1)];
                        if (to - from <= 3 * (r1 - r0 + 1)) {
                            // A column from c0 to c1 as one unsigned compare: those before c0 wrap past c1 - c0.
                            const int32_t* column = gridColumns_.data();
                            const uint32_t width = static_cast<uint32_t>(c1) - static_cast<uint32_t>(c0);
                            for (int32_t k = from; k < to; ++k)
                                if (static_cast<uint32_t>(column[k]) - static_cast<uint32_t>(c0) <= width) consider(k);
                        } else {
                            grid_.forEachIn(tri.x.min, tri.x.max, tri.y.min, tri.y.max, consider);
                        }
                    }
                    if (found >= 0)
                        allClear = false;
                    else if (allClear)
                        clearCount = chain.count();
                    if (found >= 0) found = index.cornerAt(shape_, found, B);
                    if (found >= 0) {
                        if (--splitBudget < 0) {
                            diagErr("convex partition: a fan keeps splitting without progress; the rest is read as "
                                    "whole loops.\n");
                            failure_ = PieceFailure::kNoProgress;
                            index.resumeFrom = 0;
                            return -1;
                        }
                        // The diagonal from B to the found corner: both corners get a copy, so that the diagonal is an
                        // edge of the loops on either side of it.
                        int32_t a = *chain.fromEnd(1), b = found;
                        int32_t p = index.predOf(shape_, b);
                        if (p >= 0) {
                            int32_t aNext = shape_.record(a).next;
                            int32_t a2 = shape_.addRecord(shape_.record(a).vertexID, aNext);
                            int32_t b2 = shape_.addRecord(shape_.record(b).vertexID, a2);
                            shape_.setNext(a, b);
                            shape_.setNext(p, b2);
                            index.addRecord(shape_, a2);
                            index.addRecord(shape_, b2);
                            index.linkChanged(shape_, a, aNext);
                            index.linkChanged(shape_, p, b);
                            index.pred[b] = a;
                            index.pred[b2] = p;
                            index.pred[a2] = b2;
                            index.pred[aNext] = a2;
                            split = true; // the fan starts again over the new links
                            // Unless the split moved a link the walk reads before clearCount (p inside the chain).
                            clearThrough = clearCount;
                            for (int32_t k = 0; k + 1 < clearThrough; ++k)
                                if (chain[k] == p) clearThrough = 0;
                            break;
                        }
                    }
                }

                if (shape_.record(cur).next == chain[0]) break;
                if (chain.count() >= maxSides) break;
                lines.append(Side{B, V - B});
                cur = shape_.record(cur).next;
            }
        } while (split);

        int32_t count = chain.count();
        if (count == 1 && shape_.record(s).next != s) { // the start corner is reflex: try the next one
            // Not kept in failedWith: the next call looks at it again.
            index.mark(s);
            ++s;
            continue;
        }
        if (count == 2) {
            int32_t a = chain[0], b = chain[1];
            if (shape_.record(a).next == b && shape_.record(b).next == a) {
                index.taking(shape_, a);
                index.taking(shape_, b);
                shape_.removeRecord(a);
                shape_.removeRecord(b);
            } else {
                index.failedWith[s] = index.startLinks(shape_, s);
            }
            ++s;
            continue;
        }
        out.setCount(count);
        for (int32_t k = 0; k < count; ++k) out[k] = shape_.record(chain[k]).vertexID;
        int32_t first = chain[0], lastRec = chain[count - 1];
        if (shape_.record(lastRec).next == first) {
            for (int32_t r : chain) index.taking(shape_, r);
            for (int32_t r : chain) shape_.removeRecord(r);
        } else {
            const int32_t oldNext = shape_.record(first).next;
            shape_.setNext(first, lastRec);
            index.pred[lastRec] = first;
            index.linkChanged(shape_, first, oldNext);
            for (int32_t k = 1; k + 1 < count; ++k) index.taking(shape_, chain[k]);
            for (int32_t k = 1; k + 1 < count; ++k) shape_.removeRecord(chain[k]);
        }
        index.resumeFrom = s;
        return 1;
    }
}

int32_t ConvexPartition::nextLoop(Array<int32_t>& out, int32_t maxCount) {
    // Records taken by the reader are taken behind the fan index's back: its next search starts from the first record.
    if (fanIndex_) fanIndex_->resumeFrom = 0;
    return shape_.extractLoop(out, maxCount);
}

void ConvexPieces::add(const Array<int32_t>& corners, bool convex) {
    corners_.appendN(corners.data(), corners.count());
    starts_.append(corners_.count());
    convex_.append(convex ? 1 : 0);
}

ConvexPieces convexPieces(PolyShape2 loops, int32_t maxSides, double cornerDistanceSquared) {
    ConvexPieces pieces;
    ConvexPartition partition(std::move(loops), cornerDistanceSquared);
    // Splitting adds two records per diagonal; a decomposition that keeps splitting without taking loops away is cut
    // off, leaving out the pieces not yet taken.
    const int64_t limit = 3 * static_cast<int64_t>(partition.shape().recordCount());
    Array<int32_t> ids(0, 64);
    for (;;) {
        if (partition.shape().recordCount() > limit) break;
        const int32_t r = partition.nextPiece(ids, maxSides);
        if (r == 0) break;
        if (r < 0) {
            diagOut("extractPolygon exception, extractLoop called.\n");
            if (partition.nextLoop(ids, maxSides) == 0 || ids.count() == 0) break;
        }
        pieces.add(ids, r > 0);
    }
    return pieces;
}

} // namespace qx
