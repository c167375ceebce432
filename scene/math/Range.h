// Range: an interval of one axis. Empty is stored as +1e20 / -1e20, so extending an empty range by v gives [v, v].
#pragma once

namespace qx {

struct Range {
    static constexpr double kEmptyMin = 1e20;
    static constexpr double kEmptyMax = -1e20;

    double min = kEmptyMin, max = kEmptyMax;

    Range() = default;
    // Stored as given, not ordered.
    Range(double min_, double max_) : min(min_), max(max_) {}

    void reset() {
        min = kEmptyMin;
        max = kEmptyMax;
    }
    void set(double min_, double max_) {
        min = min_;
        max = max_;
    }
    void extend(double v) {
        if (v < min) min = v;
        if (v > max) max = v;
    }
    bool contains(double v) const { return min <= v && v <= max; }
    bool isEmpty() const { return min > max; }
    Range intersect(const Range& b) const { return Range(min > b.min ? min : b.min, max < b.max ? max : b.max); }
    bool operator==(const Range& b) const { return min == b.min && max == b.max; }
};

} // namespace qx
