// Cutting the loops of a PolyShape2 along lines and grids of lines.
#include "shapes/loops/PolyShape2.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace qx {

namespace {

struct Cut {
    int32_t rec;
    double parameter;
};

} // namespace

int32_t PolyShape2::clipByLine(const Line2& line) {
    Array<Cut> rising(0, 20), falling(0, 20);
    int32_t n = precs.count();
    for (int32_t i = 0; i < n; ++i) {
        if (precs[i].vertexID < 0) continue;
        int32_t nx = precs[i].next;
        if (nx < 0 || precs[nx].vertexID < 0) continue;
        int32_t va = precs[i].vertexID, vb = precs[nx].vertexID;
        Point2 A = vertices[va], B = vertices[vb];
        double dA = line.signedDistance(A), dB = line.signedDistance(B);
        if ((dA <= 0 && dB <= 0) || (dA > 0 && dB > 0)) continue;
        double t = dA / (dA - dB);
        Point2 P = A * (1 - t) + B * t;
        int32_t cut;
        if (t < 0.001) {
            // At A: a new corner on A takes over every link into i, and leads on into i.
            cut = precs.append(Prec{va, i});
            for (int32_t r = 0; r < precs.count(); ++r)
                if (r != cut && precs[r].next == i) precs[r].next = cut;
        } else if (t > 0.999) {
            cut = precs.append(Prec{vb, nx});
            precs[i].next = cut;
        } else {
            int32_t v = appendInterpolated(va, vb, t, P);
            int32_t r1 = precs.count();
            precs.append(Prec{v, r1 + 1});
            precs.append(Prec{v, nx});
            precs[i].next = r1;
            cut = r1;
        }
        if (dA <= dB)
            rising.append(Cut{cut, line.parameterOf(P)});
        else
            falling.append(Cut{cut, line.parameterOf(P)});
    }
    if (rising.isEmpty() && falling.isEmpty()) return 0;
    if (rising.count() != falling.count()) {
        std::printf("exception:  number of cuts sites differs in 2d clip.\n");
        return -1;
    }
    auto byParameter = [](const Cut& a, const Cut& b) { return a.parameter < b.parameter; };
    std::sort(rising.begin(), rising.end(), byParameter);
    std::sort(falling.begin(), falling.end(), byParameter);
    for (int32_t k = 0; k < rising.count(); ++k) std::swap(precs[falling[k].rec].next, precs[rising[k].rec].next);
    return 0;
}

int32_t PolyShape2::splitByLine(const Line2& line) {
    int32_t n = precs.count();
    for (int32_t i = 0; i < n; ++i) {
        if (precs[i].vertexID < 0) continue;
        int32_t nx = precs[i].next;
        if (nx < 0 || precs[nx].vertexID < 0) continue;
        int32_t va = precs[i].vertexID, vb = precs[nx].vertexID;
        Point2 A = vertices[va], B = vertices[vb];
        double dA = line.signedDistance(A), dB = line.signedDistance(B);
        if ((dA <= 0) == (dB <= 0)) continue;
        double t = dA / (dA - dB);
        if (t < 0.001 || t > 0.999) continue;
        int32_t v = appendInterpolated(va, vb, t, A * (1 - t) + B * t);
        precs[i].next = precs.append(Prec{v, nx});
    }
    return 0;
}

int32_t PolyShape2::clipOrSplit(const Line2& line, bool splitOnly) {
    return splitOnly ? splitByLine(line) : clipByLine(line);
}

int32_t PolyShape2::cutByGrid(const Point2& step, const Point2& origin, bool splitOnly) {
    Box2 box;
    bool any = false;
    for (const Prec& p : precs) {
        if (p.vertexID < 0) continue;
        box.extend(vertices[p.vertexID]);
        any = true;
    }
    if (!any) return 0;
    if (step.x > 0) {
        double first = std::trunc((box.x.min - origin.x) / step.x);
        double last = std::trunc((box.x.max - origin.x) / step.x);
        for (double i = first; i <= last; i += 1) {
            double x = i * step.x + origin.x;
            if (clipOrSplit(Line2(Point2(x, 0), Point2(x, 1)), splitOnly) < 0) return -1;
        }
    }
    if (step.y > 0) {
        double first = std::trunc((box.y.min - origin.y) / step.y);
        double last = std::trunc((box.y.max - origin.y) / step.y);
        for (double j = first; j <= last; j += 1) {
            double y = j * step.y + origin.y;
            if (clipOrSplit(Line2(Point2(0, y), Point2(1, y)), splitOnly) < 0) return -1;
        }
    }
    return 0;
}

} // namespace qx
