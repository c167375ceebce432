#include "shapes/loops/WallCrossings.h"

#include <cmath>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qx {

namespace {

// Whether the path a, b, c turns straight back at b, both steps longer than apart.
bool turnsBack(const Point2& a, const Point2& b, const Point2& c, double apart) {
    const Point2 d1 = b - a, d2 = c - b;
    // Most paths run on: settled before the lengths are taken.
    const double along = d1.x * d2.x + d1.y * d2.y;
    if (!(along < 0)) return false;
    const double l1 = d1.length(), l2 = d2.length();
    if (!(l1 > apart && l2 > apart)) return false;
    const double across = d1.x * d2.y - d1.y * d2.x;
    return std::fabs(across) <= 1e-6 * l1 * l2;
}

} // namespace

bool ringsFoldBack(const Array<Point2>& rings, const Array<double>& heights, int32_t n) {
    const int32_t m = heights.count();
    if (n < 3 || m < 2 || rings.count() < static_cast<int64_t>(n) * m) return false;
    // The places of the points kept, and of those where the path turns back, in turn: no more than n of either.
    std::vector<int32_t> keptPlaces(static_cast<size_t>(n)), turnPlaces(static_cast<size_t>(n));
    int32_t* const kept = keptPlaces.data();
    int32_t* const turns = turnPlaces.data();
    // Whether each ring looked at runs straight back along itself anywhere, on its own.
    std::vector<char> turnsBackAlone(static_cast<size_t>(m), 0);
    for (int32_t j = 0; j < m; ++j) {
        const Point2* ring = rings.data() + static_cast<int64_t>(j) * n;
        // A ring the same to the bit as one looked at before keeps its points, sizes and turns as that one did: where
        // that one ran straight back nowhere, neither does this one, and there is nothing to ask of its neighbours.
        // A round edge's back rings are its front rings in turn backwards, and rings held at one width repeat the
        // ring before: the ring before and the ring as far from the last as this one is from the first are asked.
        bool seen = false;
        for (const int32_t k : {j - 1, m - 1 - j})
            if (k >= 0 && k < j && turnsBackAlone[static_cast<size_t>(k)] == 0 &&
                std::memcmp(ring, rings.data() + static_cast<int64_t>(k) * n,
                            static_cast<size_t>(n) * sizeof(Point2)) == 0)
                seen = true;
        if (seen) continue;
        // The largest of the sizes, whatever their order: a part that is not a number is passed over either way.
        double xSize = 0, ySize = 0;
#if defined(__SSE2__)
        // Both sizes in one pair of lanes, each lane's maximum taken as std::max takes it (the size so far kept
        // unless the new one is greater).
        const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffff));
        __m128d sizes = _mm_setzero_pd();
        for (int32_t i = 0; i < n; ++i) sizes = _mm_max_pd(_mm_and_pd(_mm_loadu_pd(&ring[i].x), magnitude), sizes);
        xSize = _mm_cvtsd_f64(sizes);
        ySize = _mm_cvtsd_f64(_mm_unpackhi_pd(sizes, sizes));
#else
        for (int32_t i = 0; i < n; ++i) {
            xSize = std::max(xSize, std::fabs(ring[i].x));
            ySize = std::max(ySize, std::fabs(ring[i].y));
        }
#endif
        const double size = std::max(xSize, ySize);
        const double apart = 1e-7 * size;
        // Points more than twice apart by their squared distance are apart by their distance: the root is taken only
        // near the bound (and where its square could underflow).
        const double clearly = apart > 1e-150 ? 4 * apart * apart : HUGE_VAL;
        // The step to each point kept is the path's next step: where it runs back against the step before (most paths
        // run on), the place of the point between them is noted for turnsBack.
        kept[0] = 0;
        int32_t k = 1, turnCount = 0;
#if defined(__SSE2__)
        // Each step's x and y in one pair of lanes; its squared length and the products with the step before summed
        // x first, as Point2 sums them.
        auto sum = [](__m128d v) { return _mm_cvtsd_f64(v) + _mm_cvtsd_f64(_mm_unpackhi_pd(v, v)); };
        __m128d last = _mm_loadu_pd(&ring[0].x), step = _mm_setzero_pd();
        for (int32_t i = 1; i < n; ++i) {
            const __m128d at = _mm_loadu_pd(&ring[i].x), d = _mm_sub_pd(at, last);
            const double lengthSquared = sum(_mm_mul_pd(d, d));
            if (!(lengthSquared > clearly || (lengthSquared > 0 ? std::sqrt(lengthSquared) : 0.0) > apart)) continue;
            if (k > 1 && sum(_mm_mul_pd(step, d)) < 0) turns[turnCount++] = k - 1;
            kept[k++] = i;
            last = at;
            step = d;
        }
#else
        Point2 last = ring[0], step(0, 0);
        for (int32_t i = 1; i < n; ++i) {
            const Point2 d = ring[i] - last;
            if (!(d.lengthSquared() > clearly || d.length() > apart)) continue;
            if (k > 1 && step.x * d.x + step.y * d.y < 0) turns[turnCount++] = k - 1;
            kept[k++] = i;
            last = ring[i];
            step = d;
        }
#endif
        while (k > 1 && (ring[kept[0]] - ring[kept[k - 1]]).length() <= apart) --k;
        if (k < 3) continue;
        // The turns at the last two kept points run past the end to the first ones; a turn noted at a point whose
        // next was passed over at the end is not one.
        while (turnCount > 0 && turns[turnCount - 1] > k - 2) --turnCount;
        for (const int32_t at : {k - 1, 0}) {
            const int32_t a = kept[at == 0 ? k - 1 : at - 1], b = kept[at], c = kept[at + 1 == k ? 0 : at + 1];
            const Point2 d1 = ring[b] - ring[a], d2 = ring[c] - ring[b];
            if (d1.x * d2.x + d1.y * d2.y < 0) turns[turnCount++] = at;
        }
        for (int32_t t = 0; t < turnCount; ++t) {
            const int32_t at = turns[t];
            const int32_t a = kept[at == 0 ? k - 1 : at - 1], b = kept[at], c = kept[at + 1 == k ? 0 : at + 1];
            if (!turnsBack(ring[a], ring[b], ring[c], apart)) continue;
            turnsBackAlone[static_cast<size_t>(j)] = 1;
            // Only where the ring beside it, at another height, turns back at the same points do the walls between
            // them fold onto each other; a fold in one ring alone lies where its neighbours' walls pass round it, and
            // a band between rings of one height is left out of the solid.
            for (const int32_t r : {j - 1, j + 1}) {
                if (r < 0 || r >= m || heights[r] == heights[j]) continue;
                const Point2* next = rings.data() + static_cast<int64_t>(r) * n;
                if (turnsBack(next[a], next[b], next[c], apart)) return true;
            }
        }
    }
    return false;
}

} // namespace qx
