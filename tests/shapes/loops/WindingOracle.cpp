// The independent oracles of the overlap tests: an exact slab integration of the positive-winding region, and GLU's
// tessellator as a second opinion (its crossing points are approximate, good to about 1e-8 relative).
#include "LoopFixtures.h"

#include <GL/glu.h>

#include <algorithm>
#include <array>
#include <deque>
#include <stdexcept>

namespace qx::looptest {

namespace {

// State shared by the callbacks, which receive it as their last argument. store is a deque because
// GLU keeps pointers into it while onCombine appends; a vector could move its elements and leave
// them dangling. corners gathers one triangle at a time.
struct Tess {
    std::deque<std::array<GLdouble, 3>> store;
    std::vector<const GLdouble*> corners;
    double area = 0;
    bool failed = false;
};

void GLAPIENTRY onBegin(GLenum, void*) {}
void GLAPIENTRY onEdgeFlag(GLboolean, void*) {} // with an edge flag callback GLU emits plain triangles
void GLAPIENTRY onVertex(void* vertex, void* data) {
    Tess& t = *static_cast<Tess*>(data);
    t.corners.push_back(static_cast<const GLdouble*>(vertex));
    if (t.corners.size() == 3) {
        const GLdouble *a = t.corners[0], *b = t.corners[1], *c = t.corners[2];
        // The absolute value makes the corner order irrelevant: (0, 0), (2, 0), (0, 1) adds |2 * 1
        // - 0 * 0| / 2 = 1 either way round.
        t.area += std::fabs((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0])) / 2;
        t.corners.clear();
    }
}
void GLAPIENTRY onEnd(void*) {}
// GLU asks here for a vertex where edges cross. The pointer written to out comes back through
// onVertex, so the point must live in store until the polygon ends.
void GLAPIENTRY onCombine(GLdouble coords[3], void* [4], GLfloat[4], void** out, void* data) {
    Tess& t = *static_cast<Tess*>(data);
    t.store.push_back({coords[0], coords[1], coords[2]});
    *out = t.store.back().data();
}
// Only sets a flag, so that the throw waits until GLU has returned and the tessellator is deleted.
void GLAPIENTRY onError(GLenum, void* data) {
    static_cast<Tess*>(data)->failed = true;
}

} // namespace

double positiveWindingArea(const Rings& rings) {
    Tess t;
    GLUtesselator* tess = gluNewTess();
    gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_POSITIVE);
    // Fixes the sense of the winding. Left to find a normal itself, GLU could choose -z and count
    // a clockwise ring as positive.
    gluTessNormal(tess, 0, 0, 1);
    gluTessCallback(tess, GLU_TESS_BEGIN_DATA, reinterpret_cast<_GLUfuncptr>(onBegin));
    gluTessCallback(tess, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<_GLUfuncptr>(onEdgeFlag));
    gluTessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<_GLUfuncptr>(onVertex));
    gluTessCallback(tess, GLU_TESS_END_DATA, reinterpret_cast<_GLUfuncptr>(onEnd));
    gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<_GLUfuncptr>(onCombine));
    gluTessCallback(tess, GLU_TESS_ERROR_DATA, reinterpret_cast<_GLUfuncptr>(onError));
    for (const Ring& r : rings)
        for (const Point2& p : r) t.store.push_back({p.x, p.y, 0});
    gluTessBeginPolygon(tess, &t);
    size_t k = 0;
    for (const Ring& r : rings) {
        gluTessBeginContour(tess);
        // The same pointer serves as the coordinates and as the vertex data that onVertex gets
        // back. k runs on across the rings, in the order in which store was filled.
        for (size_t i = 0; i < r.size(); ++i, ++k) gluTessVertex(tess, t.store[k].data(), t.store[k].data());
        gluTessEndContour(tess);
    }
    gluTessEndPolygon(tess);
    gluDeleteTess(tess);
    if (t.failed) throw std::runtime_error("tessellation failed");
    return t.area;
}

// Sweeps in x over slabs bounded by corners and crossings. A counter-clockwise square of side 2
// has one slab of width 2, with edges at y = 0 (+1) and y = 2 (-1): length 2, area 4. Clockwise
// the signs swap, the winding is -1 and the area 0.
double positiveWindingAreaBySlabs(const Rings& rings) {
    struct Edge {
        Point2 a, b;
        double x0, x1;
    };
    std::vector<Edge> edges;
    for (const Ring& r : rings) {
        for (size_t i = 0; i < r.size(); ++i) {
            Point2 a = r[i], b = r[(i + 1) % r.size()];
            edges.push_back({a, b, std::min(a.x, b.x), std::max(a.x, b.x)});
        }
    }
    std::sort(edges.begin(), edges.end(), [](const Edge& p, const Edge& q) { return p.x0 < q.x0; });
    // Between consecutive x of corners and crossings no two edges cross, so the filled length at a slab's middle
    // times its width is its exact area.
    std::vector<double> xs;
    for (const Edge& e : edges) xs.push_back(e.a.x);
    for (size_t i = 0; i < edges.size(); ++i) {
        // The order by x0 lets the search stop at the first edge that starts right of this one's
        // end.
        for (size_t j = i + 1; j < edges.size() && edges[j].x0 <= edges[i].x1; ++j) {
            Point2 a = edges[i].a, b = edges[i].b, c = edges[j].a, d = edges[j].b;
            double den = (b - a).cross(d - c);
            if (den == 0) continue;
            double t = (c - a).cross(d - c) / den, u = (c - a).cross(b - a) / den;
            // Strictly inside both edges, since a meeting at an end is a corner already listed.
            // (0, 0)-(2, 2) and (0, 2)-(2, 0) give den = -8, t = -4 / -8 = 0.5 and x = 1.
            if (t > 0 && t < 1 && u > 0 && u < 1) xs.push_back(a.x + t * (b.x - a.x));
        }
    }
    std::sort(xs.begin(), xs.end());
    long double area = 0;
    std::vector<std::pair<double, int>> crossings;
    std::vector<size_t> active;
    size_t nextEdge = 0;
    for (size_t k = 0; k + 1 < xs.size(); ++k) {
        double x0 = xs[k], x1 = xs[k + 1];
        if (!(x1 > x0)) continue;
        double xm = (x0 + x1) / 2;
        while (nextEdge < edges.size() && edges[nextEdge].x0 < xm) active.push_back(nextEdge++);
        // What stays has x0 < xm < x1, so a vertical edge is gone before the division by its x
        // extent below. xm only grows, so a dropped edge is never needed again.
        std::erase_if(active, [&](size_t e) { return !(edges[e].x1 > xm); });
        crossings.clear();
        for (size_t i : active) {
            const Edge& e = edges[i];
            double y = e.a.y + (xm - e.a.x) * (e.b.y - e.a.y) / (e.b.x - e.a.x);
            crossings.push_back({y, e.a.x < e.b.x ? 1 : -1}); // running towards +x: counter-clockwise below
        }
        std::sort(crossings.begin(), crossings.end());
        int winding = 0;
        double length = 0;
        for (size_t i = 0; i + 1 < crossings.size(); ++i) {
            winding += crossings[i].second;
            // A stretch counts once whether its winding is 1 or more, so overlapping rings are not
            // added twice.
            if (winding > 0) length += crossings[i + 1].first - crossings[i].first;
        }
        area += static_cast<long double>(length) * (x1 - x0);
    }
    return static_cast<double>(area);
}

} // namespace qx::looptest
