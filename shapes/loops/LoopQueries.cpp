// Containment, orientation and nesting of the loops of a PolyShape2.
#include "shapes/loops/PolyShape2.h"

#include "scene/core/Diagnostics.h"
#include "scene/math/Box2.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace qx {

namespace {

// Walks a loop from start; stops at the start, at a cut link or deleted record, and after as many steps as there are
// records, so a damaged link structure can never hang a query.
template <class F>
void walkLoop(const PolyShape2& s, int32_t start, F&& visit) {
    int32_t rec = start;
    for (int32_t steps = 0; steps < s.recordCount(); ++steps) {
        if (rec < 0 || rec >= s.recordCount() || s.record(rec).vertexID < 0) return;
        int32_t nx = s.record(rec).next;
        if (nx < 0 || nx >= s.recordCount() || s.record(nx).vertexID < 0) return;
        visit(rec, nx);
        rec = nx;
        if (rec == start) return;
    }
}

} // namespace

int32_t PolyShape2::loopContainsPoint(int32_t start, int32_t vertex) const {
    const Point2 p = vertices[vertex];
    int32_t left = 0, right = 0;
    walkLoop(*this, start, [&](int32_t a, int32_t b) {
        const Point2& A = vertexOf(a);
        const Point2& B = vertexOf(b);
        if (B.y == A.y) return;
        double lower = std::min(A.y, B.y), upper = std::max(A.y, B.y);
        if (!(lower <= p.y && p.y < upper)) return;
        double t = (p.y - A.y) / (B.y - A.y);
        double x = (1 - t) * A.x + t * B.x;
        if (x <= p.x)
            ++left;
        else
            ++right;
    });
    if ((left & 1) && (right & 1)) return 1;
    if (!(left & 1) && !(right & 1)) return 0;
    diagOut("PolyShape2::loopContainsPoint exception:\n");
    diagOut("right_crossings %d left_crossings %d\n", right, left);
    return 0;
}

bool PolyShape2::isClockwise(int32_t start) const {
    double sum = 0;
    walkLoop(*this, start, [&](int32_t a, int32_t b) {
        const Point2& A = vertexOf(a);
        Point2 d = vertexOf(b) - A;
        sum += d.x * A.y - d.y * A.x;
    });
    return sum > 0;
}

void PolyShape2::reverseLoop(int32_t start) {
    Array<int32_t> loop(0, 20);
    int32_t rec = start;
    for (int32_t steps = 0; steps < precs.count(); ++steps) {
        if (rec < 0 || rec >= precs.count() || precs[rec].vertexID < 0) break;
        loop.append(rec);
        rec = precs[rec].next;
        if (rec == start) break;
    }
    int32_t n = loop.count();
    for (int32_t k = 0; k < n; ++k) precs[loop[k]].next = loop[(k + n - 1) % n];
}

void PolyShape2::findLoops(Array<int32_t>& starts, Array<int32_t>& depths) {
    int32_t n = precs.count();
    Array<int32_t> loopOf(n, 20);
    loopOf.setCount(n);
    for (int32_t& l : loopOf) l = -1;
    starts.clear();
    Array<Box2> boxes(0, 10);
    for (int32_t s = 0; s < n; ++s) {
        if (precs[s].vertexID == -1 || loopOf[s] >= 0) continue;
        int32_t index = starts.append(s);
        Box2 box;
        // A chain that runs into a cut link, a deleted record or another loop ends there.
        int32_t rec = s;
        while (rec >= 0 && rec < n && precs[rec].vertexID >= 0 && loopOf[rec] < 0) {
            loopOf[rec] = index;
            box.extend(vertexOf(rec));
            rec = precs[rec].next;
        }
        boxes.append(box);
    }

    int32_t loops = starts.count();
    Array<int32_t> order(loops, 10);
    order.setCount(loops);
    for (int32_t i = 0; i < loops; ++i) order[i] = i;
    auto area = [&boxes](int32_t i) { return (boxes[i].x.max - boxes[i].x.min) * (boxes[i].y.max - boxes[i].y.min); };
    std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) { return area(a) < area(b); });

    depths.setCount(loops);
    // A loop's depth counts the larger loops whose box holds its box and which hold its first corner. Every box that
    // holds another holds its lower left corner, so the candidates come from the grid cell of that corner (boxes over
    // many cells are looked at for every loop), not from all loops: artwork of thousands of paths is otherwise
    // quadratic here.
    std::vector<int32_t> rankOf(static_cast<size_t>(loops));
    for (int32_t p = 0; p < loops; ++p) rankOf[static_cast<size_t>(order[p])] = p;
    Box2 all;
    for (const Box2& b : boxes) {
        all.extend(b.x.min, b.y.min);
        all.extend(b.x.max, b.y.max);
    }
    const bool finite = loops > 0 && std::isfinite(all.x.min) && std::isfinite(all.x.max) && std::isfinite(all.y.min) &&
                        std::isfinite(all.y.max);
    constexpr int32_t kMaxCellsPerBox = 64;
    const int32_t g = finite ? std::clamp(static_cast<int32_t>(std::sqrt(static_cast<double>(loops))), 1, 1024) : 1;
    const double sx = all.x.max > all.x.min ? g / (all.x.max - all.x.min) : 0;
    const double sy = all.y.max > all.y.min ? g / (all.y.max - all.y.min) : 0;
    auto cell = [g](double v, double lo, double scale) {
        const double c = std::floor((v - lo) * scale);
        return !(c > 0) ? 0 : (c >= g - 1 ? g - 1 : static_cast<int32_t>(c));
    };
    std::vector<std::vector<int32_t>> cells(static_cast<size_t>(g) * static_cast<size_t>(g));
    std::vector<int32_t> big;
    for (int32_t m = 0; m < loops; ++m) {
        const Box2& mb = boxes[m];
        if (!finite) {
            big.push_back(m);
            continue;
        }
        const int32_t x0 = cell(mb.x.min, all.x.min, sx), x1 = cell(mb.x.max, all.x.min, sx);
        const int32_t y0 = cell(mb.y.min, all.y.min, sy), y1 = cell(mb.y.max, all.y.min, sy);
        if (static_cast<int64_t>(x1 - x0 + 1) * (y1 - y0 + 1) > kMaxCellsPerBox) {
            big.push_back(m);
            continue;
        }
        for (int32_t y = y0; y <= y1; ++y)
            for (int32_t x = x0; x <= x1; ++x) cells[static_cast<size_t>(y) * g + x].push_back(m);
    }
    for (int32_t p = 0; p < loops; ++p) {
        int32_t l = order[p];
        const Box2& lb = boxes[l];
        int32_t depth = 0;
        auto count = [&](const std::vector<int32_t>& candidates) {
            for (int32_t m : candidates) {
                if (rankOf[static_cast<size_t>(m)] <= p) continue;
                const Box2& mb = boxes[m];
                bool inside =
                    mb.x.min <= lb.x.min && lb.x.max <= mb.x.max && mb.y.min <= lb.y.min && lb.y.max <= mb.y.max;
                if (inside && loopContainsPoint(starts[m], precs[starts[l]].vertexID) == 1) ++depth;
            }
        };
        if (finite)
            count(cells[static_cast<size_t>(cell(lb.y.min, all.y.min, sy)) * g + cell(lb.x.min, all.x.min, sx)]);
        count(big);
        depths[l] = depth;
    }
    for (int32_t l = 0; l < loops; ++l) {
        bool cw = isClockwise(starts[l]);
        if ((depths[l] % 2 == 0) == cw) reverseLoop(starts[l]);
    }
}

void PolyShape2::organizeLoops() {
    Array<int32_t> starts(0, 10), depths(0, 10);
    findLoops(starts, depths);
}

void PolyShape2::loopNesting(Array<int32_t>& starts, Array<int32_t>& depths) {
    findLoops(starts, depths);
}

} // namespace qx
