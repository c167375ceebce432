#include "shapes/loops/RingTurns.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qx {

namespace {

bool held(const Point2& p) {
    return std::abs(p.x) < 1e100 && std::abs(p.y) < 1e100;
}

bool samePlace(const Point2& a, const Point2& b) {
    return a.x == b.x && a.y == b.y;
}

} // namespace

int32_t simpleRingTurn(const Point2* ring, int32_t n, RingWork& work) {
    List<Point2>& p = work.points;
    p.clear();
    for (int32_t i = 0; i < n; ++i) {
        if (!held(ring[i])) return 0;
        if (p.empty() || !samePlace(p.back(), ring[i])) p.push_back(ring[i]);
    }
    while (p.size() > 1 && samePlace(p.back(), p.front())) p.pop_back();
    const auto m = static_cast<int32_t>(p.size());
    if (m < 3) return 0;
    // Every pair of edges whose boxes meet, swept along x: two in turn meet only in their shared point where their
    // other ends lie clearly off one line through it, or on either side of it; two others lie apart where one lies
    // clearly on one side of the other's line. Anything else leaves the ring unshown.
    // The edges in the order the last ring's took along x (edge numbers past this ring's dropped, new ones after),
    // sorted by insertion; where the rings differ much, sorted afresh. Either way the order is the same: by start,
    // then by number.
    List<RingWork::Edge>& edges = work.edges;
    edges.clear();
    auto edgeOf = [&](int32_t k) {
        const Point2 &a = p[static_cast<size_t>(k)], &b = p[static_cast<size_t>(k + 1 == m ? 0 : k + 1)];
        return RingWork::Edge{std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y), std::max(a.y, b.y), k};
    };
    for (const int32_t k : work.order)
        if (k < m) edges.push_back(edgeOf(k));
    for (auto k = static_cast<int32_t>(work.order.size()); k < m; ++k) edges.push_back(edgeOf(k));
    auto before = [](const RingWork::Edge& a, const RingWork::Edge& b) {
        return a.x0 < b.x0 || (a.x0 == b.x0 && a.at < b.at);
    };
    size_t moves = 0;
    const size_t most = 8 * edges.size();
    for (size_t i = 1; i < edges.size() && moves <= most; ++i) {
        const RingWork::Edge e = edges[i];
        size_t k = i;
        for (; k > 0 && before(e, edges[k - 1]); --k) edges[k] = edges[k - 1];
        edges[k] = e;
        moves += i - k;
    }
    if (moves > most) std::sort(edges.begin(), edges.end(), before);
    work.order.resize(edges.size());
    for (size_t i = 0; i < edges.size(); ++i) work.order[i] = edges[i].at;
    auto point = [&](int32_t k) -> const Point2& { return p[static_cast<size_t>(k >= m ? k - m : k)]; };
    for (size_t s = 0; s < edges.size(); ++s) {
        const RingWork::Edge& e = edges[s];
        for (size_t t = s + 1; t < edges.size() && edges[t].x0 <= e.x1; ++t) {
            const RingWork::Edge& f = edges[t];
            if (f.y0 > e.y1 || e.y0 > f.y1) continue;
            int32_t first = std::min(e.at, f.at), second = std::max(e.at, f.at);
            // Edges in turn: the later one starts where the earlier ends (the last edge and the first share point 0).
            if (first == 0 && second == m - 1) std::swap(first, second);
            if (second == first + 1 || (first == m - 1 && second == 0)) {
                const Point2 &a = point(first), &b = point(first + 1), &c = point(first + 2);
                if (clearSide(b, a, c) != 0) continue;
                const double ax = a.x - b.x, ay = a.y - b.y, cx = c.x - b.x, cy = c.y - b.y;
                const double margin = 1e-9 * (std::abs(ax) + std::abs(ay)) * (std::abs(cx) + std::abs(cy));
                if (margin > 1e-250 && ax * cx + ay * cy < -margin) continue;
                return 0;
            }
            const Point2 &a = point(e.at), &b = point(e.at + 1), &c = point(f.at), &d = point(f.at + 1);
            const int32_t sc = clearSide(a, b, c);
            if (sc != 0 && clearSide(a, b, d) == sc) continue;
            const int32_t sa = clearSide(c, d, a);
            if (sa != 0 && clearSide(c, d, b) == sa) continue;
            return 0;
        }
    }
    // The turn: twice the ring's area, a sum of cross products from point 0, against a margin far past the rounding
    // of the sum (each term's rounding is a few parts in 1e16 of the product of its differences' sizes).
    double area = 0, size = 0;
    const Point2& o = p[0];
    for (int32_t k = 1; k + 1 < m; ++k) {
        const double ax = p[static_cast<size_t>(k)].x - o.x, ay = p[static_cast<size_t>(k)].y - o.y;
        const double bx = p[static_cast<size_t>(k + 1)].x - o.x, by = p[static_cast<size_t>(k + 1)].y - o.y;
        area += ax * by - ay * bx;
        size += (std::abs(ax) + std::abs(ay)) * (std::abs(bx) + std::abs(by));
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
    Kept& k = kept_[next_];
    next_ = (next_ + 1) % kept_.size();
    k.key = key;
    k.n = n;
    k.turn = turn;
    k.points.assign(ring, ring + n);
    return turn;
}

} // namespace qx
