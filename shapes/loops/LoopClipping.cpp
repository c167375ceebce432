// Cutting the loops of a PolyShape2 along lines and grids of lines.
#include "shapes/loops/LoopTolerances.h"
#include "shapes/loops/PolyShape2.h"

#include "scene/core/Diagnostics.h"
#include "scene/math/Box2.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <queue>
#include <set>
#include <utility>
#include <vector>

namespace qx {

namespace {

// One crossing of an edge with the line: rec is the record standing there, whose next link is
// exchanged with a partner's, and parameter is its place along the line, by which partners are
// found.
struct Cut {
    int32_t rec;
    double parameter;
};

} // namespace

// Keeps the pieces on both sides of the line. The loop puts a record at each crossing while the
// loops still run their old course; only then are the crossings paired along the line and their
// links exchanged. Returns 0, also when nothing crosses, and -1 when the crossings do not pair up.
int32_t PolyShape2::clipByLine(const Line2& line) {
    Array<Cut> rising(0, 20), falling(0, 20);
    // The count is taken before any cut, so records appended below are not visited as edges of
    // their own.
    int32_t n = precs.count();
    for (int32_t i = 0; i < n; ++i) {
        if (precs[i].vertexID < 0) continue;
        int32_t nx = precs[i].next;
        if (nx < 0 || precs[nx].vertexID < 0) continue;
        int32_t va = precs[i].vertexID, vb = precs[nx].vertexID;
        Point2 A = vertices[va], B = vertices[vb];
        double dA = line.signedDistance(A), dB = line.signedDistance(B);
        // A corner exactly on the line counts with the negative side, so a loop passing through it
        // is cut on one of its two edges, not both. It also keeps the divisor below from being
        // zero.
        if ((dA <= 0 && dB <= 0) || (dA > 0 && dB > 0)) continue;
        // With dA = -1 and dB = 3, t is -1 / -4 = 0.25: the crossing lies a quarter of the way
        // from A to B.
        double t = dA / (dA - dB);
        Point2 P = A * (1 - t) + B * t;
        int32_t cut;
        if (t < kCutEndFraction) {
            // At A: a new corner on A takes over every link into i, and leads on into i.
            cut = precs.append(Prec{va, i});
            // The new record itself is left out, or it would link to itself and lose its way on
            // into i.
            for (int32_t r = 0; r < precs.count(); ++r)
                if (r != cut && precs[r].next == i) precs[r].next = cut;
        } else if (t > 1 - kCutEndFraction) {
            cut = precs.append(Prec{vb, nx});
            precs[i].next = cut;
        } else {
            // Two records share the new vertex, i to r1 to r1 + 1 to nx. Once r1's link is
            // exchanged, r1 ends the piece that arrives and r1 + 1 begins the one that leaves, so
            // each side has its own corner here.
            int32_t v = appendInterpolated(va, vb, t, P);
            int32_t r1 = precs.count();
            precs.append(Prec{v, r1 + 1});
            precs.append(Prec{v, nx});
            precs[i].next = r1;
            cut = r1;
        }
        if (dA <= dB)
            rising.append(Cut{cut, line.parameterOf(P)});
        else
            falling.append(Cut{cut, line.parameterOf(P)});
    }
    if (rising.isEmpty() && falling.isEmpty()) return 0;
    // Closed loops cross the line as often one way as the other, but a chain with a cut link need
    // not. No link has been exchanged yet at this point, though the corners added above stay.
    if (rising.count() != falling.count()) {
        diagOut("exception:  number of cuts sites differs in 2d clip.\n");
        return -1;
    }
    auto byParameter = [](const Cut& a, const Cut& b) { return a.parameter < b.parameter; };
    std::sort(rising.begin(), rising.end(), byParameter);
    std::sort(falling.begin(), falling.end(), byParameter);
    // If falling F leads to F' and rising R to R', afterwards F leads to R' and R to F'. A path
    // reaching the line thus turns along it to its partner and goes back on the side it came from.
    for (int32_t k = 0; k < rising.count(); ++k) std::swap(precs[falling[k].rec].next, precs[rising[k].rec].next);
    return 0;
}

// Adds a corner where an edge crosses the line but exchanges no links, so every loop stays whole.
// Crossings close to an edge's end add nothing, as a corner already stands there.
void PolyShape2::splitByLine(const Line2& line) {
    int32_t n = precs.count();
    for (int32_t i = 0; i < n; ++i) {
        if (precs[i].vertexID < 0) continue;
        int32_t nx = precs[i].next;
        if (nx < 0 || precs[nx].vertexID < 0) continue;
        int32_t va = precs[i].vertexID, vb = precs[nx].vertexID;
        Point2 A = vertices[va], B = vertices[vb];
        double dA = line.signedDistance(A), dB = line.signedDistance(B);
        if ((dA <= 0) == (dB <= 0)) continue;
        double t = dA / (dA - dB);
        if (t < kCutEndFraction || t > 1 - kCutEndFraction) continue;
        int32_t v = appendInterpolated(va, vb, t, A * (1 - t) + B * t);
        precs[i].next = precs.append(Prec{v, nx});
    }
}

int32_t PolyShape2::clipOrSplit(const Line2& line, bool splitOnly) {
    if (!splitOnly) return clipByLine(line);
    splitByLine(line);
    return 0;
}

// The clips of cutByGrid along a run of parallel lines, each exactly as clipByLine makes it, but looking only at the
// edges that reach the line: edges wait in a queue by their lower end along the axis and leave the active set once
// they lie wholly before the line, and an edge whose link changes is queued again. The active records are visited
// in index order, as clipByLine visits all records, so the cuts, new records and links are the same; a face cut into
// thousands of tiles is then not scanned whole for every line of the grid.
int32_t PolyShape2::clipByGridLines(bool vertical, double first, double last, const Point2& step,
                                    const Point2& origin) {
    auto along = [vertical](const Point2& p) { return vertical ? p.x : p.y; };
    // Where the edge leaving a record lies along the axis; an empty range when it has no edge.
    auto span = [&](int32_t r, double& lo, double& hi) {
        // Ranges are read from the links as they are now, so an outdated queue entry can only
        // bring a record in early, where the side test passes over it.
        if (precs[r].vertexID < 0) return false;
        const int32_t nx = precs[r].next;
        if (nx < 0 || nx >= precs.count() || precs[nx].vertexID < 0) return false;
        const double a = along(vertices[precs[r].vertexID]), b = along(vertices[precs[nx].vertexID]);
        lo = std::min(a, b);
        hi = std::max(a, b);
        return true;
    };
    using Entry = std::pair<double, int32_t>;
    // std::greater puts the smallest lower end on top.
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> waiting;
    std::set<int32_t> active;
    // Per record, the records whose link leads to it (entries are checked before use: links move).
    std::vector<std::vector<int32_t>> into(precs.count());
    auto queueEdge = [&](int32_t r) {
        double lo, hi;
        if (span(r, lo, hi)) waiting.emplace(lo, r);
    };
    auto linkInto = [&](int32_t r) {
        const int32_t nx = precs[r].next;
        if (nx < 0) return;
        if (static_cast<int32_t>(into.size()) <= nx) into.resize(nx + 1);
        into[nx].push_back(r);
    };
    for (int32_t r = 0; r < precs.count(); ++r) {
        queueEdge(r);
        linkInto(r);
    }
    std::vector<int32_t> touched;
    Array<Cut> rising(0, 20), falling(0, 20);
    // Lines must come in rising order, as dropped edges are not looked at again. Each position is
    // made afresh from the whole-numbered counter, so rounding does not add up from line to line.
    for (double i = first; i <= last; i += 1) {
        const double c = vertical ? i * step.x + origin.x : i * step.y + origin.y;
        const Line2 line = vertical ? Line2(Point2(c, 0), Point2(c, 1)) : Line2(Point2(0, c), Point2(1, c));
        while (!waiting.empty() && waiting.top().first <= c) {
            active.insert(waiting.top().second);
            waiting.pop();
        }
        rising.clear();
        falling.clear();
        touched.clear();
        const int32_t n = precs.count();
        for (auto it = active.begin(); it != active.end() && *it < n;) {
            const int32_t r = *it;
            double lo, hi;
            // With lines at 10, 20 and 30, an edge from 12 to 27 enters at 20 and is dropped at
            // 30. One ending exactly on the line stays, since it may still be cut there.
            if (!span(r, lo, hi) || hi < c) {
                it = active.erase(it); // queued again if its link changes
                continue;
            }
            ++it;
            // From here on as clipByLine.
            const int32_t nx = precs[r].next;
            const int32_t va = precs[r].vertexID, vb = precs[nx].vertexID;
            const Point2 A = vertices[va], B = vertices[vb];
            const double dA = line.signedDistance(A), dB = line.signedDistance(B);
            if ((dA <= 0 && dB <= 0) || (dA > 0 && dB > 0)) continue;
            const double t = dA / (dA - dB);
            const Point2 P = A * (1 - t) + B * t;
            int32_t cut;
            if (t < kCutEndFraction) {
                cut = precs.append(Prec{va, r});
                if (static_cast<int32_t>(into.size()) <= r) into.resize(r + 1);
                std::vector<int32_t> sources;
                // The list is moved out first because linkInto may resize the outer table while it
                // is being walked. It can hold outdated or repeated entries, hence the sorting and
                // the link check.
                sources.swap(into[r]);
                std::sort(sources.begin(), sources.end());
                sources.erase(std::unique(sources.begin(), sources.end()), sources.end());
                for (int32_t q : sources) {
                    if (q == cut || precs[q].next != r) continue;
                    // q need not be queued again: its edge now ends at the new record, which has
                    // the same vertex as r, so its range is unchanged.
                    precs[q].next = cut;
                    linkInto(q);
                }
                linkInto(cut);
            } else if (t > 1 - kCutEndFraction) {
                cut = precs.append(Prec{vb, nx});
                precs[r].next = cut;
                linkInto(cut);
                linkInto(r);
            } else {
                const int32_t v = appendInterpolated(va, vb, t, P);
                const int32_t r1 = precs.count();
                precs.append(Prec{v, r1 + 1});
                precs.append(Prec{v, nx});
                precs[r].next = r1;
                linkInto(r1);
                linkInto(r1 + 1);
                linkInto(r);
                // This record carries the rest of the edge, which later lines may still cross.
                touched.push_back(r1 + 1);
                cut = r1;
            }
            touched.push_back(r);
            touched.push_back(cut);
            if (dA <= dB)
                rising.append(Cut{cut, line.parameterOf(P)});
            else
                falling.append(Cut{cut, line.parameterOf(P)});
        }
        if (!rising.isEmpty() || !falling.isEmpty()) {
            if (rising.count() != falling.count()) {
                diagOut("exception:  number of cuts sites differs in 2d clip.\n");
                // Cuts made for earlier lines remain in the shape.
                return -1;
            }
            auto byParameter = [](const Cut& a, const Cut& b) { return a.parameter < b.parameter; };
            std::sort(rising.begin(), rising.end(), byParameter);
            std::sort(falling.begin(), falling.end(), byParameter);
            for (int32_t k = 0; k < rising.count(); ++k) {
                std::swap(precs[falling[k].rec].next, precs[rising[k].rec].next);
                // The exchanged links have new targets, which a later cut at a corner must be able
                // to find.
                linkInto(falling[k].rec);
                linkInto(rising[k].rec);
            }
        }
        // Queued only after the exchange, so that the ranges come from the final links.
        for (int32_t r : touched) queueEdge(r);
    }
    return 0;
}

// Cuts the shape along the lines origin + i * step, first those across x, then those across y on
// the result. A step that is not positive leaves its axis uncut, and a failure in x ends the work
// before y. The box still holds for the second pass, since cuts add corners only on existing
// edges.
int32_t PolyShape2::cutByGrid(const Point2& step, const Point2& origin, bool splitOnly) {
    Box2 box;
    bool any = false;
    for (const Prec& p : precs) {
        if (p.vertexID < 0) continue;
        box.extend(vertices[p.vertexID]);
        any = true;
    }
    if (!any) return 0;
    if (step.x > 0) {
        // Truncation goes towards zero, which may add a line outside the box but misses none
        // inside. For a box from 3 to 27, step 10 and origin 0, the indices are 0 to 2, and the
        // line at 0 meets nothing.
        double first = std::trunc((box.x.min - origin.x) / step.x);
        double last = std::trunc((box.x.max - origin.x) / step.x);
        if (!splitOnly) {
            if (clipByGridLines(true, first, last, step, origin) < 0) return -1;
        } else {
            for (double i = first; i <= last; i += 1) {
                double x = i * step.x + origin.x;
                if (clipOrSplit(Line2(Point2(x, 0), Point2(x, 1)), splitOnly) < 0) return -1;
            }
        }
    }
    if (step.y > 0) {
        double first = std::trunc((box.y.min - origin.y) / step.y);
        double last = std::trunc((box.y.max - origin.y) / step.y);
        if (!splitOnly) {
            if (clipByGridLines(false, first, last, step, origin) < 0) return -1;
        } else {
            for (double j = first; j <= last; j += 1) {
                double y = j * step.y + origin.y;
                if (clipOrSplit(Line2(Point2(0, y), Point2(1, y)), splitOnly) < 0) return -1;
            }
        }
    }
    return 0;
}

} // namespace qx
