#include "shapes/loops/ClosePairSweep.h"

#include <algorithm>

namespace qx {

namespace {

// Closed on both ends; an empty range contains nothing and so overlaps nothing.
bool overlaps(const Range& a, const Range& b) {
    if (a.isEmpty() || b.isEmpty()) return false;
    return a.contains(b.min) || a.contains(b.max) || b.contains(a.min) || b.contains(a.max);
}

} // namespace

void ClosePairSweep::start(const Array<Range>& xs, const Array<Range>& ys) {
    start(xs);
    yIntervals = ys.count() == xs.count() ? &ys : nullptr;
}

void ClosePairSweep::start(const Array<Range>& items) {
    intervals = &items;
    yIntervals = nullptr;
    int32_t n = items.count();
    order.setCount(n);
    for (int32_t i = 0; i < n; ++i) order[i] = i;
    // The comparison carries its own data, so sweeps never share sort state.
    std::sort(order.begin(), order.end(), [&items](int32_t a, int32_t b) { return items[a].min < items[b].min; });
    active.clear();
    cursor = 0;
    activeCursor = 0;
}

bool ClosePairSweep::next(int32_t& first, int32_t& second) {
    if (!intervals) return false;
    const Array<Range>& items = *intervals;
    int32_t n = order.count();
    while (cursor < n) {
        int32_t item = order[cursor];
        const Range& cur = items[item];
        while (activeCursor < active.count()) {
            int32_t other = active[activeCursor];
            const Range& a = items[other];
            if (a.max < cur.min) {
                // Sorted by minimum, so this item cannot meet any later one either.
                active.removeRange(activeCursor, 1, false);
                continue;
            }
            ++activeCursor;
            if (overlaps(a, cur) && (yIntervals == nullptr || overlaps((*yIntervals)[other], (*yIntervals)[item]))) {
                first = other;
                second = item;
                return true;
            }
        }
        active.append(item);
        ++cursor;
        activeCursor = 0;
    }
    return false;
}

} // namespace qx
