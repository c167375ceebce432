#include "scene/math/CornerTable.h"

#include <algorithm>
#include <vector>

namespace qx {

CornerTable::CornerTable(const PtrArrayOf<Record>& records) : unique_(0, 10), map_(0, 10) {
    int32_t n = records.count();
    if (n <= 0) return;
    auto rec = [&](int32_t i) { return records.at(i); };
    std::vector<int32_t> order(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) order[static_cast<size_t>(i)] = i;
    // A merge sort: keys built from outside data (a not-a-number coordinate) may compare inconsistently, which an
    // in-place quicksort could turn into a read past the list; here it only gives a less tidy table.
    std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) { return rec(a)->compare(*rec(b)) < 0; });
    map_.setCount(n);
    int32_t prev = order[0];
    map_[prev] = unique_.push(records.at(prev)) - 1;
    for (size_t k = 1; k < order.size(); ++k) {
        int32_t cur = order[k];
        if (rec(prev)->compare(*rec(cur)) == 0)
            map_[cur] = map_[prev];
        else
            map_[cur] = unique_.push(records.at(cur)) - 1;
        prev = cur;
    }
}

} // namespace qx
