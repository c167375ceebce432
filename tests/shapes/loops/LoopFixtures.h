// Helpers shared by the loop kernel tests: shapes from point lists, loops read back, areas, polygon fixtures.
#pragma once

#include "scene/core/Array.h"
#include "scene/math/Point2.h"
#include "shapes/loops/OutlineNormals.h"
#include "shapes/loops/PolyShape2.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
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

inline Rings loopsOf(const PolyShape2& s) {
    PointLoops pl(s);
    Rings out;
    for (const Array<Point2>& l : pl.loops) out.push_back(toRing(l));
    return out;
}

inline double signedArea(const Ring& r) {
    double a = 0;
    for (size_t i = 0; i < r.size(); ++i) a += r[i].cross(r[(i + 1) % r.size()]);
    return a / 2;
}

inline double signedArea(const Rings& rs) {
    double a = 0;
    for (const Ring& r : rs) a += signedArea(r);
    return a;
}

inline Ring square(double x0, double y0, double x1, double y1) {
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

inline Ring reversed(Ring r) {
    return Ring(r.rbegin(), r.rend());
}

inline Ring regularPolygon(int n, double radius, double cx = 0, double cy = 0) {
    Ring r;
    for (int i = 0; i < n; ++i) {
        double a = 2 * M_PI * i / n;
        r.push_back({cx + radius * std::cos(a), cy + radius * std::sin(a)});
    }
    return r;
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

// A loop fixture of tests/shapes/loops/data: "loop" lines each followed by "x y" lines; '#' starts a comment line.
// A contour's closing point, repeating its first, is dropped.
inline Rings readLoopFixture(const std::string& name) {
    std::ifstream in(std::string(QX_TEST_DATA) + "/../shapes/loops/data/" + name);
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

// Standard output of a call, for the kernel's diagnostics.
template <class F>
std::string stdoutOf(F&& f) {
    std::fflush(stdout);
    ::testing::internal::CaptureStdout();
    f();
    std::fflush(stdout);
    return ::testing::internal::GetCapturedStdout();
}

// Area of the region of positive winding number (counter-clockwise loops count +1): exactly by slabs, and by the GLU
// tessellator (to about 1e-8 relative).
double positiveWindingAreaBySlabs(const Rings& rings);
double positiveWindingArea(const Rings& rings);

} // namespace qx::looptest
