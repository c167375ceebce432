// Taking a PolyShape2 apart into convex counter-clockwise pieces of bounded size, or into whole loops.
#include "shapes/loops/PolyShape2.h"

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
void PolyShape2::joinTouchingLoops() {
    int32_t n = precs.count();
    std::vector<int32_t> pred(n, -1);
    std::vector<int32_t> order;
    for (int32_t r = 0; r < n; ++r) {
        if (!isLive(r) || !isLive(precs[r].next)) continue;
        int32_t nx = precs[r].next;
        pred[nx] = pred[nx] == -1 ? r : -2;
        order.push_back(r);
    }
    std::stable_sort(order.begin(), order.end(),
                     [this](int32_t a, int32_t b) { return precs[a].vertexID < precs[b].vertexID; });
    std::vector<int32_t> group, targets;
    std::vector<double> outAngle;
    for (size_t k = 0; k < order.size();) {
        size_t end = k + 1;
        while (end < order.size() && precs[order[end]].vertexID == precs[order[k]].vertexID) ++end;
        if (end - k >= 2) {
            group.assign(order.begin() + static_cast<std::ptrdiff_t>(k),
                         order.begin() + static_cast<std::ptrdiff_t>(end));
            const Point2 at = vertices[precs[group[0]].vertexID];
            bool ok = true;
            outAngle.clear();
            for (int32_t r : group) {
                if (pred[r] < 0) ok = false;
                Point2 w = vertexOf(precs[r].next) - at;
                outAngle.push_back(std::atan2(w.y, w.x));
            }
            targets.assign(group.size(), -1);
            std::vector<uint8_t> used(group.size(), 0);
            for (size_t i = 0; ok && i < group.size(); ++i) {
                Point2 u = vertexOf(pred[group[i]]) - at;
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
                targets[i] = precs[group[best]].next;
            }
            if (ok)
                for (size_t i = 0; i < group.size(); ++i) precs[group[i]].next = targets[i];
        }
        k = end;
    }
}

int32_t PolyShape2::buildGrid() {
    fanIndex.reset();
    joinTouchingLoops();
    gridVertexIds.clear();
    Array<Point2> points(0, 20);
    for (int32_t i = 0; i < precs.count(); ++i) {
        if (!isLive(i)) continue;
        gridVertexIds.append(precs[i].vertexID);
        points.append(vertexOf(i));
    }
    return build(points, 50, 50);
}

namespace {

// Whether the direction d from a corner lies in the filled wedge between the corner's outgoing edge (towards next)
// and its incoming edge (back towards prev), turning counter-clockwise.
bool inWedge(const Point2& prev, const Point2& at, const Point2& next, const Point2& d) {
    Point2 out = next - at, back = prev - at;
    if (out.cross(back) >= 0) return out.cross(d) >= 0 && d.cross(back) >= 0;
    return out.cross(d) >= 0 || d.cross(back) >= 0;
}

// Whether p lies on the line's left or on it, from the unnormalised cross product.
bool leftOrOn(const Line2& line, const Point2& p) {
    return line.direction.cross(p - line.origin) >= 0;
}

} // namespace

PolyShape2::FanIndex::FanIndex(const PolyShape2& s)
    : pred(s.recordCount(), -1), liveRecordOf(s.vertexCount(), -1), records(s.recordCount()),
      vertexCount(s.vertexCount()), failedWith(s.recordCount(), {-1, -1, -1}), into(s.recordCount()) {
    for (int32_t r = 0; r < s.recordCount(); ++r) {
        const int32_t next = s.record(r).next;
        if (s.record(r).vertexID >= 0 && next >= 0 && next < s.recordCount()) into[next].push_back(r);
    }
    for (int32_t r = 0; r < s.recordCount(); ++r) {
        if (!s.isLive(r)) continue;
        int32_t nx = s.record(r).next;
        if (nx < s.recordCount() && pred[nx] < 0) pred[nx] = r;
        int32_t& slot = liveRecordOf[s.record(r).vertexID];
        if (slot == -1) {
            slot = r;
        } else {
            if (slot >= 0) shared[s.record(r).vertexID].push_back(slot);
            shared[s.record(r).vertexID].push_back(r);
            slot = -2;
        }
    }
}

void PolyShape2::FanIndex::addRecord(const PolyShape2& s, int32_t r) {
    if (static_cast<int32_t>(pred.size()) <= r) pred.resize(r + 1, -1);
    if (static_cast<int32_t>(failedWith.size()) <= r) failedWith.resize(r + 1, {-1, -1, -1});
    if (static_cast<int32_t>(into.size()) <= r) into.resize(r + 1);
    const int32_t next = s.record(r).next;
    if (next >= 0 && next < static_cast<int32_t>(into.size())) into[next].push_back(r);
    records = std::max(records, r + 1);
    mark(r);
    int32_t v = s.record(r).vertexID;
    int32_t& slot = liveRecordOf[v];
    if (slot >= 0) shared[v].push_back(slot);
    if (slot != -1) {
        shared[v].push_back(r);
        slot = -2;
    } else {
        slot = r;
    }
}

// Where several live records share the vertex (a corner split off by an earlier diagonal, a pinch left by welding)
// the diagonal must join the one whose wedge it runs into, or the loops would cross.
int32_t PolyShape2::FanIndex::cornerAt(const PolyShape2& s, int32_t vertex, const Point2& towards) const {
    int32_t rec = liveRecordOf[vertex];
    if (rec == -1) return -1;
    if (rec >= 0) return s.isLive(rec) && s.record(rec).vertexID == vertex ? rec : -1;
    const Point2& at = s.vertex(vertex);
    int32_t first = -1;
    auto it = shared.find(vertex);
    if (it == shared.end()) return -1;
    for (int32_t r : it->second) {
        if (!s.isLive(r) || s.record(r).vertexID != vertex) continue;
        if (first < 0) first = r;
        int32_t p = pred[r];
        if (p < 0 || !s.isLive(p) || s.record(p).next != r || !s.isLive(s.record(r).next)) continue;
        if (inWedge(s.vertexOf(p), at, s.vertexOf(s.record(r).next), towards - at)) return r;
    }
    return first;
}

int32_t PolyShape2::FanIndex::predOf(const PolyShape2& s, int32_t r) const {
    int32_t p = r < static_cast<int32_t>(pred.size()) ? pred[r] : -1;
    if (p >= 0 && s.record(p).vertexID >= 0 && s.record(p).next == r) return p;
    return s.findPredecessor(r);
}

bool PolyShape2::FanIndex::anyLive(const PolyShape2& s, int32_t vertex) const {
    int32_t rec = liveRecordOf[vertex];
    if (rec >= 0) return s.isLive(rec) && s.record(rec).vertexID == vertex;
    if (rec == -1) return false;
    auto it = shared.find(vertex);
    if (it == shared.end()) return false;
    for (int32_t r : it->second)
        if (s.isLive(r) && s.record(r).vertexID == vertex) return true;
    return false;
}

std::array<int32_t, 3> PolyShape2::FanIndex::startLinks(const PolyShape2& s, int32_t start) const {
    const int32_t n = s.recordCount();
    const int32_t n1 = s.record(start).next;
    const int32_t n2 = n1 >= 0 && n1 < n && s.record(n1).vertexID >= 0 ? s.record(n1).next : -1;
    return {predOf(s, start), n1, n2};
}

bool PolyShape2::FanIndex::knownToFail(const PolyShape2& s, int32_t start) const {
    const std::array<int32_t, 3>& kept = failedWith[start];
    if (kept[1] < 0 || kept[2] < 0 || s.record(kept[1]).vertexID < 0 || s.record(kept[2]).vertexID < 0) return false;
    return startLinks(s, start) == kept;
}

void PolyShape2::FanIndex::linkChanged(const PolyShape2& s, int32_t x, int32_t oldNext) {
    mark(x);
    mark(oldNext);
    const int32_t next = s.record(x).next;
    mark(next);
    if (x < static_cast<int32_t>(into.size()))
        for (int32_t q : into[x])
            if (s.record(q).next == x) mark(q);
    if (next >= 0 && next < static_cast<int32_t>(into.size())) into[next].push_back(x);
}

void PolyShape2::FanIndex::taking(const PolyShape2& s, int32_t d) {
    mark(s.record(d).next);
    if (d >= static_cast<int32_t>(into.size())) return;
    for (int32_t q : into[d]) {
        if (s.record(q).next != d) continue;
        mark(q);
        for (int32_t q2 : into[q])
            if (s.record(q2).next == q) mark(q2);
    }
}

PolyShape2::~PolyShape2() = default;

int32_t PolyShape2::findPredecessor(int32_t b) const {
    for (int32_t i = 0; i < precs.count(); ++i)
        if (precs[i].vertexID >= 0 && precs[i].next == b) return i;
    return -1;
}

int32_t PolyShape2::splitByDiagonal(int32_t a, int32_t b) {
    int32_t p = findPredecessor(b);
    if (p < 0) return -1; // b is on no loop: nothing to connect
    int32_t a2 = precs.append(Prec{precs[a].vertexID, precs[a].next});
    int32_t b2 = precs.append(Prec{precs[b].vertexID, a2});
    precs[a].next = b;
    precs[p].next = b2;
    return p;
}

int32_t PolyShape2::extractPolygon(Array<int32_t>& out, int32_t maxSides) {
    // A fan whose inside test keeps finding points splits the loop each time; on well-formed loops every split makes
    // the fan smaller, but crossing or pinched loops can split without end. Past this budget the shape is handed to
    // extractLoop, as after a damaged link.
    int64_t splitBudget = 4 * static_cast<int64_t>(precs.count()) + 64;
    Array<int32_t> chain(0, 64);
    Array<Line2> lines(0, 64);
    Array<int32_t> near(0, 64);
    if (!fanIndex || !fanIndex->fits(*this)) fanIndex = std::make_unique<FanIndex>(*this);
    FanIndex& index = *fanIndex;
    while (index.firstLive < precs.count() && precs[index.firstLive].vertexID < 0) ++index.firstLive;
    // Every live record before the resume point is a start that fails as before, so the first start that gives a
    // piece is the one a scan from the first live record would find.
    int32_t s = std::max(index.firstLive, std::min(index.resumeFrom, index.dirtyMin));
    index.dirtyMin = std::numeric_limits<int32_t>::max();
    for (;;) {
        while (s < precs.count() && precs[s].vertexID < 0) ++s;
        if (s >= precs.count()) {
            index.resumeFrom = s;
            return 0;
        }

        // A start that ended at its second corner with these very links ends there again.
        if (index.knownToFail(*this, s)) {
            ++s;
            continue;
        }

        // A fan that splits its loop by a diagonal starts again from s over the new links.
        bool split;
        do {
            split = false;
            chain.clear();
            lines.clear();
            chain.append(s);
            const Point2 A = vertexOf(s);
            Box2 chainBox;
            chainBox.extend(A);
            int32_t cur = precs[s].next;
            // At a convex start corner the fan must also stay left of the edge arriving there: a fan reaching round the
            // corner would sweep over that edge, and no corner inside the fan need reveal it. (At a reflex start the
            // filled side is everything left of either edge, which the fan's first edge already ensures.)
            int32_t before = index.predOf(*this, s);
            bool hasWedge = before >= 0 && before != s && cur >= 0 && precs[cur].vertexID >= 0 &&
                            Point2::distanceSquared(vertexOf(before), A) > 0;
            Line2 wedge;
            if (hasWedge) {
                wedge.set(vertexOf(before), A);
                hasWedge = leftOrOn(wedge, vertexOf(cur));
            }
            for (;;) {
                if (cur == s) break;
                if (cur < 0 || precs[cur].vertexID < 0) {
                    diagOut("ASSERTION: prec list contains deleted entry.\n");
                    index.resumeFrom = 0;
                    return -1;
                }
                chain.append(cur);
                const Point2 V = vertexOf(cur);
                chainBox.extend(V);
                const Point2 B = vertexOf(*chain.fromEnd(1));

                // Sides are taken from the unnormalised cross product: a corner exactly on an earlier edge's line
                // (common in outlines on a grid) must not fall to the wrong side by the rounding of a unit normal.
                bool convex = !hasWedge || leftOrOn(wedge, V);
                for (const Line2& l : lines) {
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
                    query(tri.x.min, tri.x.max, tri.y.min, tri.y.max, near);
                    double best = 1e20;
                    int32_t found = -1;
                    for (int32_t id : near) {
                        int32_t vertex = gridVertexIds[id];
                        const Point2& Q = vertices[vertex];
                        if (!chainBox.x.contains(Q.x) || !chainBox.y.contains(Q.y)) continue;
                        if (Point2::distanceSquared(Q, B) < kFanCornerDistanceSquared ||
                            Point2::distanceSquared(Q, V) < kFanCornerDistanceSquared ||
                            Point2::distanceSquared(Q, A) < kFanCornerDistanceSquared)
                            continue;
                        if ((B - A).cross(Q - A) < 0 || (V - B).cross(Q - B) < 0 || (A - V).cross(Q - V) < 0) continue;
                        // Only corners still on a loop block the fan; a corner taken by an earlier piece no longer
                        // does.
                        if (!index.anyLive(*this, vertex)) continue;
                        // The corner farthest from the triangle's far side A-V, towards B: no corner lies
                        // between the parallel through it and B, so no edge crosses the diagonal from B. (The
                        // distance from the fan's last edge can pick a corner whose own edge crosses the
                        // diagonal, and the pieces then overlap.)
                        double d = (V - A).cross(Q - A);
                        if (d < best) {
                            best = d;
                            found = vertex;
                        }
                    }
                    if (found >= 0) found = index.cornerAt(*this, found, B);
                    if (found >= 0) {
                        if (--splitBudget < 0) {
                            diagOut("ASSERTION: fan keeps splitting without progress.\n");
                            index.resumeFrom = 0;
                            return -1;
                        }
                        // The diagonal from B to the found corner, as splitByDiagonal makes it.
                        int32_t a = *chain.fromEnd(1), b = found;
                        int32_t p = index.predOf(*this, b);
                        if (p >= 0) {
                            int32_t aNext = precs[a].next;
                            int32_t a2 = precs.append(Prec{precs[a].vertexID, aNext});
                            int32_t b2 = precs.append(Prec{precs[b].vertexID, a2});
                            precs[a].next = b;
                            precs[p].next = b2;
                            index.addRecord(*this, a2);
                            index.addRecord(*this, b2);
                            index.linkChanged(*this, a, aNext);
                            index.linkChanged(*this, p, b);
                            index.pred[b] = a;
                            index.pred[b2] = p;
                            index.pred[a2] = b2;
                            index.pred[aNext] = a2;
                            split = true; // the fan starts again over the new links
                            break;
                        }
                    }
                }

                if (precs[cur].next == chain[0]) break;
                if (chain.count() >= maxSides) break;
                lines.append(Line2(B, V));
                cur = precs[cur].next;
            }
        } while (split);

        int32_t count = chain.count();
        if (count == 1 && precs[s].next != s) { // the start corner is reflex: try the next one
            // Not kept in failedWith: the next call looks at it again.
            index.mark(s);
            ++s;
            continue;
        }
        if (count == 2) {
            int32_t a = chain[0], b = chain[1];
            if (precs[a].next == b && precs[b].next == a) {
                index.taking(*this, a);
                index.taking(*this, b);
                precs[a].vertexID = -1;
                precs[b].vertexID = -1;
            } else {
                index.failedWith[s] = index.startLinks(*this, s);
            }
            ++s;
            continue;
        }
        out.setCount(count);
        for (int32_t k = 0; k < count; ++k) out[k] = precs[chain[k]].vertexID;
        int32_t first = chain[0], lastRec = chain[count - 1];
        if (precs[lastRec].next == first) {
            for (int32_t r : chain) index.taking(*this, r);
            for (int32_t r : chain) precs[r].vertexID = -1;
        } else {
            const int32_t oldNext = precs[first].next;
            precs[first].next = lastRec;
            index.pred[lastRec] = first;
            index.linkChanged(*this, first, oldNext);
            for (int32_t k = 1; k + 1 < count; ++k) index.taking(*this, chain[k]);
            for (int32_t k = 1; k + 1 < count; ++k) precs[chain[k]].vertexID = -1;
        }
        index.resumeFrom = s;
        return 1;
    }
}

int32_t PolyShape2::readRun(int32_t start, Array<int32_t>& out, int32_t maxCount) {
    // Records taken here are taken behind the fan index's back: its next search starts from the first record.
    if (fanIndex) fanIndex->resumeFrom = 0;
    out.clear();
    int32_t rec = start;
    for (int32_t k = 0; k < maxCount; ++k) {
        // A cut link ends the loop as a deleted record does.
        if (rec < 0 || rec >= precs.count() || precs[rec].vertexID == -1) {
            readerActive = false;
            return 1;
        }
        out.append(precs[rec].vertexID);
        precs[rec].vertexID = -1;
        rec = precs[rec].next;
    }
    readerCursor = rec;
    readerActive = true;
    return 1;
}

int32_t PolyShape2::extractLoop(Array<int32_t>& out, int32_t maxCount) {
    int32_t start = readerCursor;
    if (!readerActive) {
        start = -1;
        for (int32_t i = 0; i < precs.count(); ++i) {
            if (precs[i].vertexID != -1) {
                start = i;
                break;
            }
        }
        if (start < 0) return 0;
    }
    return readRun(start, out, maxCount);
}

int32_t PolyShape2::extractLoopAt(int32_t start, Array<int32_t>& out, int32_t maxCount) {
    return readRun(start, out, maxCount);
}

int32_t PolyShape2::extractWholeLoopAt(int32_t start, Array<int32_t>& out) {
    readRun(start, out, std::numeric_limits<int32_t>::max());
    readerActive = false;
    return 1;
}

} // namespace qx
