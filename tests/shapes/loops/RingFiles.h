// Polygon rings for the loop kernel's tests and benchmarks: plain point lists, their conversion into a PolyShape2,
// and the two fixture file forms (earcut's nested JSON arrays and the loop files of tests/shapes/loops/data).
#pragma once

#include "scene/core/Array.h"
#include "scene/math/Point2.h"
#include "shapes/loops/PolyShape2.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace qx::looptest {

using Ring = std::vector<Point2>;
using Rings = std::vector<Ring>;

inline Array<Point2> toArray(const Ring& ring) {
    Array<Point2> a(0, 20);
    for (const Point2& p : ring) a.append(p);
    return a;
}

inline Ring toRing(const Array<Point2>& a) {
    return Ring(a.begin(), a.end());
}

inline PolyShape2 shapeOf(const Rings& rings) {
    PolyShape2 s;
    Array<Point2> none(0, 10);
    for (const Ring& r : rings) s.addLoop(toArray(r), none);
    return s;
}

// A polygon fixture of nested JSON arrays: rings of [x, y] points, the first ring the outline, the others holes.
inline Rings readJsonRings(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string text = ss.str();
    Rings rings;
    int depth = 0;
    std::vector<double> nums;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '[') {
            ++depth;
            if (depth == 2) rings.emplace_back();
            if (depth == 3) nums.clear();
        } else if (c == ']') {
            if (depth == 3 && nums.size() >= 2) rings.back().push_back({nums[0], nums[1]});
            --depth;
        } else if (depth == 3 && (c == '-' || (c >= '0' && c <= '9') || c == '.')) {
            size_t used = 0;
            nums.push_back(std::stod(text.substr(i, 40), &used));
            i += used - 1;
        }
    }
    return rings;
}

// A loop file: "loop" lines each followed by "x y" lines; '#' starts a comment line.
// A contour's closing point, repeating its first, is dropped.
inline Rings readLoopFile(const std::string& path) {
    std::ifstream in(path);
    Rings rings;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        if (line == "loop") {
            rings.emplace_back();
            continue;
        }
        std::istringstream fields(line);
        Point2 p;
        if (fields >> p.x >> p.y && !rings.empty()) rings.back().push_back(p);
    }
    for (Ring& r : rings)
        if (r.size() > 1 && r.front() == r.back()) r.pop_back();
    return rings;
}

} // namespace qx::looptest
