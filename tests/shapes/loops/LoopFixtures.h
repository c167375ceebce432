// Helpers shared by the loop kernel tests: shapes from point lists, loops read back, areas, polygon fixtures.
#pragma once

#include "scene/core/Array.h"
#include "scene/core/Diagnostics.h"
#include "scene/math/Point2.h"
#include "shapes/loops/ConvexPartition.h"
#include "shapes/loops/OutlineNormals.h"
#include "shapes/loops/OverlapResolution.h"
#include "shapes/loops/PolyShape2.h"
#include "tests/shapes/loops/RingFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace qx::looptest {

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

// A loop fixture of tests/shapes/loops/data.
inline Rings readLoopFixture(const std::string& name) {
    return readLoopFile(std::string(QX_TEST_DATA) + "/../shapes/loops/data/" + name);
}

// The diagnostics a call writes (the kernel's texts go to standard output).
template <class F>
std::string diagnosticsOf(F&& f) {
    DiagnosticsCapture capture;
    f();
    return capture.output();
}

// Area of the region of positive winding number (counter-clockwise loops count +1): exactly by slabs, and by the GLU
// tessellator (to about 1e-8 relative).
double positiveWindingAreaBySlabs(const Rings& rings);
double positiveWindingArea(const Rings& rings);

} // namespace qx::looptest
