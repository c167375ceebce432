#include "shapes/loops/ClosePairSweep.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace qx {

namespace {

// Closed on both ends; an empty range contains nothing and so overlaps nothing.
bool overlaps(const Range& a, const Range& b) {
    if (a.isEmpty() || b.isEmpty()) return false;
    return a.contains(b.min) || a.contains(b.max) || b.contains(a.min) || b.contains(a.max);
}

} // namespace

// Bands of the y sweep: about 8 items per band, at most 4,096 bands; an item over more bands than 64 is wide.
constexpr int32_t kItemsPerBand = 8;
constexpr int32_t kMaxBandCount = 4096;
constexpr int32_t kMaxBands = 64;
// Up to this many pairs of one item are ordered by insertion.
constexpr size_t kInPlaceSort = 16;

void ClosePairSweep::start(const Array<Range>& xs, const Array<Range>& ys) {
    start(xs);
    yIntervals = ys.count() == xs.count() ? &ys : nullptr;
    if (yIntervals == nullptr) return;
    const int32_t n = xs.count();
    // From the infinities, the first finite range taken sets both ends as it is.
    double lo = std::numeric_limits<double>::infinity(), hi = -lo, heights = 0;
    int32_t taking = 0;
    for (int32_t i = 0; i < n; ++i) {
        const Range& y = ys[i];
        if (y.isEmpty() || xs[i].isEmpty() || !std::isfinite(y.min) || !std::isfinite(y.max)) continue;
        lo = std::min(lo, y.min);
        hi = std::max(hi, y.max);
        heights += y.max - y.min;
        ++taking;
    }
    const bool any = taking > 0;
    if (!any) lo = hi = 0;
    // Bands no lower than the items' mean height: an item then lies in a band or two, and is met once or twice by
    // each later item instead of once per band. A long single line of text would otherwise be cut into bands far
    // lower than its edges, each edge standing in dozens of bands or among the wide ones.
    double count = std::clamp(n / kItemsPerBand, 1, kMaxBandCount);
    if (any && heights > 0 && hi > lo) count = std::min(count, std::max(1.0, std::floor((hi - lo) * taking / heights)));
    bandHead.assign(static_cast<size_t>(count), -1);
    lastBand = static_cast<int32_t>(bandHead.size()) - 1;
    lastBandAt = lastBand;
    nodeCount = 0;
    if (nodes.size() < 2 * static_cast<size_t>(n)) nodes.resize(2 * static_cast<size_t>(n));
    wide.clear();
    bandMin = lo;
    bandScale = any && hi > lo ? count / (hi - lo) : 0;
    rank.assign(static_cast<size_t>(n), 0);
    for (int32_t k = 0; k < n; ++k) rank[static_cast<size_t>(order[k])] = k;
    seenAt.assign(static_cast<size_t>(n), -1);
    candidates.clear();
    candidateCursor = 0;
    candidatesReady = false;
}

// The pairs of the plain sweep that also overlap in y, in its order: for each item in the order of the x minima,
// the earlier items still reaching it in x, in that same order. Those are gathered from the item's bands, ordered by
// their place in the sweep, and tested as the plain sweep tests them.
bool ClosePairSweep::nextByBands(int32_t& first, int32_t& second) {
    const Array<Range>& xs = *intervals;
    const Array<Range>& ys = *yIntervals;
    const int32_t n = order.count();
    while (cursor < n) {
        const int32_t item = order[cursor];
        const Range& cx = xs[item];
        const Range& cy = ys[item];
        // Items of unbounded y reach the end bands (and so most likely over all bands: wide); NaN overlaps nothing.
        const bool takesPart = !cx.isEmpty() && !cy.isEmpty();
        if (!candidatesReady) {
            candidates.clear();
            candidateCursor = 0;
            candidatesReady = true;
            if (takesPart) {
                // The earlier items of a list, those ending before this one's minimum taken out on the way: sorted
                // by minimum, the sweep meets no later item they reach. The order within a list is of no account,
                // since the pairs are put in the sweep's order below.
                auto take = [&](int32_t other) {
                    if (seenAt[static_cast<size_t>(other)] == cursor) return;
                    seenAt[static_cast<size_t>(other)] = cursor;
                    // Only the pairs that overlap are answered, so only those need ordering.
                    if (overlaps(xs[other], cx) && overlaps(ys[other], cy)) candidates.push_back(other);
                };
                auto gather = [&](List<int32_t>& list) {
                    for (size_t k = 0; k < list.size();) {
                        const int32_t other = list[k];
                        if (xs[other].max < cx.min) {
                            list[k] = list.back();
                            list.pop_back();
                            continue;
                        }
                        ++k;
                        take(other);
                    }
                };
                auto gatherBand = [&](int32_t band) {
                    int32_t* link = &bandHead[static_cast<size_t>(band)];
                    while (*link >= 0) {
                        const int32_t node = *link;
                        const int32_t other = nodes[static_cast<size_t>(node)].item;
                        if (xs[other].max < cx.min) {
                            *link = nodes[static_cast<size_t>(node)].next;
                            continue;
                        }
                        link = &nodes[static_cast<size_t>(node)].next;
                        take(other);
                    }
                };
                itemBandFirst = bandOf(cy.min);
                itemBandLast = bandOf(cy.max);
                for (int32_t b = itemBandFirst; b <= itemBandLast; ++b) gatherBand(b);
                gather(wide);
                // Ranks differ from item to item, so every sort gives the one order; the few pairs of an item are
                // put in order in place.
                auto before = [this](int32_t a, int32_t b) {
                    return rank[static_cast<size_t>(a)] < rank[static_cast<size_t>(b)];
                };
                if (candidates.size() <= kInPlaceSort) {
                    for (size_t k = 1; k < candidates.size(); ++k) {
                        const int32_t c = candidates[k];
                        size_t j = k;
                        for (; j > 0 && before(c, candidates[j - 1]); --j) candidates[j] = candidates[j - 1];
                        candidates[j] = c;
                    }
                } else {
                    std::sort(candidates.begin(), candidates.end(), before);
                }
            }
        }
        if (candidateCursor < candidates.size()) {
            first = candidates[candidateCursor++];
            second = item;
            return true;
        }
        if (takesPart) {
            const int32_t b0 = itemBandFirst, b1 = itemBandLast;
            if (b1 - b0 + 1 > kMaxBands) {
                wide.push_back(item);
            } else {
                const size_t joining = static_cast<size_t>(b1 - b0 + 1);
                if (static_cast<size_t>(nodeCount) + joining > nodes.size()) nodes.resize(2 * (nodes.size() + joining));
                // Through locals: the stores would otherwise make every node load the lists again.
                Node* const node = nodes.data();
                int32_t* const head = bandHead.data();
                int32_t count = nodeCount;
                for (int32_t b = b0; b <= b1; ++b) {
                    node[count] = Node{item, head[b]};
                    head[b] = count++;
                }
                nodeCount = count;
            }
        }
        ++cursor;
        candidatesReady = false;
    }
    return false;
}

void ClosePairSweep::start(const Array<Range>& items) {
    intervals = &items;
    yIntervals = nullptr;
    int32_t n = items.count();
    // The items are sorted as (minimum, index) pairs compared by minimum alone: the sort meets the same comparisons
    // and makes the same moves as over the indices compared through the items, so equal minima keep the order they
    // always had, and each comparison reads its keys in place. The comparison carries no state of its own, so sweeps
    // never share sort state.
    List<Keyed>& keyed = keyed_;
    keyed.resize(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) keyed[static_cast<size_t>(i)] = Keyed{items[i].min, i};
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) { return a.min < b.min; });
    order.setCount(n);
    for (int32_t i = 0; i < n; ++i) order[i] = keyed[static_cast<size_t>(i)].index;
    active.clear();
    cursor = 0;
    activeCursor = 0;
}

bool ClosePairSweep::next(int32_t& first, int32_t& second) {
    if (!intervals) return false;
    if (yIntervals != nullptr) return nextByBands(first, second);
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
