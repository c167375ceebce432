#include "shapes/loops/RingTurns.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qx {

namespace {

bool held(const Point2& p) {
    return std::abs(p.x) < 1e100 && std::abs(p.y) < 1e100;
}

} // namespace

int32_t simpleRingTurn(const Point2* ring, int32_t n, RingWork& work) {
    List<Point2>& p = work.points;
    p.clear();
    for (int32_t i = 0; i < n; ++i) {
        if (!held(ring[i])) return 0;
        if (p.empty() || !(p.back() == ring[i])) p.push_back(ring[i]);
    }
    while (p.size() > 1 && p.back() == p.front()) p.pop_back();
    const auto m = static_cast<int32_t>(p.size());
    if (m < 3) return 0;
    // Two edges in turn meet only in their shared point where their other ends lie clearly off one line through it,
    // or clearly on either side of it; and the turn: twice the ring's area, a sum of cross products from point 0,
    // against a margin far past the rounding of the sum (each term's rounding is a few parts in 1e16 of the product
    // of its differences' sizes).
    bool corners = true;
    double area = 0, size = 0;
    const Point2& o = p[0];
    for (int32_t k = 0; k < m; ++k) {
        const Point2 &a = p[static_cast<size_t>(k == 0 ? m - 1 : k - 1)], &b = p[static_cast<size_t>(k)],
                     &c = p[static_cast<size_t>(k + 1 == m ? 0 : k + 1)];
        const double ax = a.x - b.x, ay = a.y - b.y, cx = c.x - b.x, cy = c.y - b.y;
        const double margin = 1e-9 * (std::abs(ax) + std::abs(ay)) * (std::abs(cx) + std::abs(cy));
        const double turn = ax * cy - ay * cx, along = ax * cx + ay * cy;
        corners = corners && margin > 1e-250 && (turn > margin || turn < -margin || along < -margin);
        const double bx = b.x - o.x, by = b.y - o.y, dx = c.x - o.x, dy = c.y - o.y;
        area += bx * dy - by * dx;
        size += (std::abs(bx) + std::abs(by)) * (std::abs(dx) + std::abs(dy));
    }
    if (!corners) return 0;
    // Each edge's box as a span (its number at `at`), sorted along x as the crossing count sorts its walls'.
    List<Span>& edges = work.edges;
    edges.resize(static_cast<size_t>(m));
    for (int32_t k = 0; k < m; ++k) {
        const Point2 &a = p[static_cast<size_t>(k)], &b = p[static_cast<size_t>(k + 1 == m ? 0 : k + 1)];
        edges[static_cast<size_t>(k)] = {
            std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y), std::max(a.y, b.y), k, k};
    }
    sortAlongX(edges.data(), edges.data() + edges.size(), work.sortWork);
    // Every other pair of edges whose boxes meet, swept along x: two lie apart where one lies clearly on one side of
    // the other's line. Anything else leaves the ring unshown. The rings of glyphs have each edge's box meet the boxes
    // of a few others along x (seven at most over the sweep's faces); a ring whose edges pass more than kMostAlongX
    // each (a comb of long teeth, thousands of edges across one another's boxes) is left unshown rather than swept
    // pair by pair.
    auto point = [&](int32_t k) -> const Point2& { return p[static_cast<size_t>(k >= m ? k - m : k)]; };
    size_t passed = 0;
    const size_t most = kMostAlongX * static_cast<size_t>(m);
    for (size_t s = 0; s < edges.size(); ++s) {
        const Span& e = edges[s];
        for (size_t t = s + 1; t < edges.size() && edges[t].lo <= e.hi; ++t) {
            if (++passed > most) return 0;
            const Span& f = edges[t];
            if (f.yLo > e.yHi || e.yLo > f.yHi) continue;
            const int32_t apart = e.at > f.at ? e.at - f.at : f.at - e.at;
            if (apart == 1 || apart == m - 1) continue;
            const Point2 &a = point(e.at), &b = point(e.at + 1), &c = point(f.at), &d = point(f.at + 1);
            const int32_t sc = clearSide(a, b, c);
            if (sc != 0 && clearSide(a, b, d) == sc) continue;
            const int32_t sa = clearSide(c, d, a);
            if (sa != 0 && clearSide(c, d, b) == sa) continue;
            return 0;
        }
    }
    const double margin = 1e-9 * size;
    if (!(margin > 1e-250)) return 0;
    return area > margin ? 1 : area < -margin ? -1 : 0;
}

int32_t RingTurns::turnOf(const Point2* ring, int32_t n) {
    if (n <= 0) return 0;
    // The key only finds a kept ring to compare whole: a key alike says nothing by itself.
    uint64_t key = 0x9e3779b97f4a7c15ull ^ static_cast<uint64_t>(n);
    const auto* bytes = reinterpret_cast<const unsigned char*>(ring);
    const size_t size = static_cast<size_t>(n) * sizeof(Point2);
    for (size_t at = 0; at + 8 <= size; at += 8) {
        uint64_t word;
        std::memcpy(&word, bytes + at, 8);
        key = (key ^ word) * 0x100000001b3ull;
        key ^= key >> 29;
    }
    for (const Kept& k : kept_)
        if (k.key == key && k.n == n && std::memcmp(k.points.data(), ring, size) == 0) return k.turn;
    const int32_t turn = simpleRingTurn(ring, n, work_);
    // A long ring is not kept: the kept rings' points would grow to many times those of the loop's rings.
    if (n > kLongestKept) return turn;
    Kept& k = kept_[next_];
    next_ = (next_ + 1) % kept_.size();
    k.key = key;
    k.n = n;
    k.turn = turn;
    k.points.assign(ring, ring + n);
    return turn;
}

} // namespace qx
