// The independent oracle of the overlap tests: GLU's tessellator triangulates the positive-winding region.
#include "LoopFixtures.h"

#include <GL/glu.h>

#include <array>
#include <deque>
#include <stdexcept>

namespace qx::looptest {

namespace {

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
        t.area += std::fabs((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0])) / 2;
        t.corners.clear();
    }
}
void GLAPIENTRY onEnd(void*) {}
void GLAPIENTRY onCombine(GLdouble coords[3], void* [4], GLfloat[4], void** out, void* data) {
    Tess& t = *static_cast<Tess*>(data);
    t.store.push_back({coords[0], coords[1], coords[2]});
    *out = t.store.back().data();
}
void GLAPIENTRY onError(GLenum, void* data) {
    static_cast<Tess*>(data)->failed = true;
}

} // namespace

double positiveWindingArea(const Rings& rings) {
    Tess t;
    GLUtesselator* tess = gluNewTess();
    gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_POSITIVE);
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
        for (size_t i = 0; i < r.size(); ++i, ++k) gluTessVertex(tess, t.store[k].data(), t.store[k].data());
        gluTessEndContour(tess);
    }
    gluTessEndPolygon(tess);
    gluDeleteTess(tess);
    if (t.failed) throw std::runtime_error("tessellation failed");
    return t.area;
}

} // namespace qx::looptest
