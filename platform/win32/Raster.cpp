// The integer rasteriser: lines, rectangles, ellipses, paths, regions, pixels and DIB copies, with GDI's pixel rules.
#include "platform/win32/GdiState.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace win32 {
namespace detail {
namespace {

// Draws onto a Device's surface by turning filled shapes into lists of whole-pixel rectangles and
// lines into squares of pen colour. A public call finds the Device behind its handle, converts
// logical coordinates with toDevice and hands the result to helpers that work in surface pixels.
// Rectangles, ellipses and round rectangles share fillAndOutline, while polygons and paths go
// through fillFigures and strokeFigures. The current position is kept in logical units but path
// points in device units. A path needs BeginPath, then moves, lines or arcs, then EndPath, before
// StrokeAndFillPath can draw and discard it.
constexpr double kPi = 3.14159265358979323846;
// Arcs become straight segments no longer than this many degrees (a pixel's error for radii up to ~400).
constexpr double kArcStepDegrees = 2.0;

// Null stands for "draw no outline": the handle finds nothing, names another kind of object, or is
// a PS_NULL pen. Callers test for null instead of looking at the style themselves.
GdiObject* penOf(Device& d) {
    GdiObject* p = findObject(d.pen);
    return p && p->kind == GdiObject::Pen && p->penStyle != PS_NULL ? p : nullptr;
}
// Null covers both an unknown handle and a hollow brush, so a caller that must tell them apart,
// such as FillRect, also asks findObject.
GdiObject* brushOf(Device&, HGDIOBJ h) {
    GdiObject* b = findObject(h);
    return b && b->kind == GdiObject::Brush && !b->nullBrush ? b : nullptr;
}

// One pixel of a pen of width w at a line point: a w x w square, centred for odd widths, up and left for even.
void plotPen(Device& d, const Rects& clip, int x, int y, int width, uint32_t rgb) {
    // Width 3 at x = 10 covers pixels 9 to 11, and width 2 covers 9 and 10.
    int x0 = x - width / 2, y0 = y - width / 2;
    RECT r{x0, y0, x0 + width, y0 + width};
    for (const RECT& c : clip) {
        RECT m{std::max(r.left, c.left), std::max(r.top, c.top), std::min(r.right, c.right),
               std::min(r.bottom, c.bottom)};
        for (int yy = m.top; yy < m.bottom; ++yy) {
            if (m.right > m.left) d.surface->fillSpan(yy, m.left, m.right, rgb);
        }
    }
}

// A line in surface coordinates without its end point (Bresenham).
void drawLine(Device& d, POINT a, POINT b, int width, uint32_t rgb) {
    // The helpers below reach this with no surface check of their own, so a Device without a
    // surface is stopped here.
    if (!d.surface) return;
    Rects clip = effectiveClip(d);
    // dy is held negative so that a single error term serves both axes and every slope. From (0,0)
    // to (3,1), dx = 3, dy = -1 and err starts at 2; the loop plots (0,0), (1,0) and (2,1), then
    // stops on reaching (3,1).
    int dx = std::abs(b.x - a.x), dy = -std::abs(b.y - a.y);
    int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
    int err = dx + dy;
    int x = a.x, y = a.y;
    // The test comes before the plot, so the end point stays undrawn and a line whose two ends are
    // equal draws nothing.
    while (x != b.x || y != b.y) {
        plotPen(d, clip, x, y, width, rgb);
        // Both tests use the e2 taken before either step, so one pass may move in x and y
        // together, which gives the diagonal steps.
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

// Rows of a shape as spans [x0, x1) of surface pixels; used for ellipses and round rectangles.
using SpanFn = bool (*)(double cx, double cy, double rx, double ry, double yc, double& x0, double& x1);

// Solves the ellipse equation for the row centre yc. With rx = ry = 5 and yc 3 below the centre, t
// is 0.6 and half is 4. Rows that touch or miss the top or bottom answer false and leave x0 and x1
// unset.
bool ellipseSpan(double cx, double cy, double rx, double ry, double yc, double& x0, double& x1) {
    if (rx <= 0 || ry <= 0) return false;
    double t = (yc - cy) / ry;
    if (t <= -1 || t >= 1) return false;
    double half = rx * std::sqrt(1 - t * t);
    x0 = cx - half;
    x1 = cx + half;
    return true;
}

// Gives one rectangle of height 1 per row, top to bottom. An empty or reversed box yields an empty
// list, which fillAndOutline relies on when the pen is wider than the shape.
Rects ellipseRects(double l, double t, double r, double b) {
    Rects out;
    double cx = (l + r) / 2, cy = (t + b) / 2, rx = (r - l) / 2, ry = (b - t) / 2;
    for (int y = static_cast<int>(std::floor(t)); y < static_cast<int>(std::ceil(b)); ++y) {
        double x0, x1;
        if (!ellipseSpan(cx, cy, rx, ry, y + 0.5, x0, x1)) continue;
        // A pixel belongs to the row when its centre lies in [x0, x1). In a 4 x 4 box at the
        // origin, row 0 has x0 = 0.68 and x1 = 3.32, so a = 1 and e = 3 and pixels 1 and 2 are
        // taken; row 1 takes pixels 0 to 3.
        int a = static_cast<int>(std::ceil(x0 - 0.5)), e = static_cast<int>(std::ceil(x1 - 0.5));
        if (e > a) out.push_back(RECT{a, y, e, y + 1});
    }
    return out;
}

Rects roundRectRects(double l, double t, double r, double b, double w, double h) {
    Rects out;
    // w and h are the full axes of the corner ellipse. Cutting them to the box keeps opposite
    // corners from overlapping; at the limit on both axes the shape is a plain ellipse.
    w = std::min(w, r - l);
    h = std::min(h, b - t);
    // Without a corner size the shape is a plain rectangle, and the division by ry in ellipseSpan
    // is avoided.
    if (w <= 0 || h <= 0) {
        if (r > l && b > t)
            out.push_back(RECT{static_cast<LONG>(l), static_cast<LONG>(t), static_cast<LONG>(r), static_cast<LONG>(b)});
        return out;
    }
    double rx = w / 2, ry = h / 2;
    for (int y = static_cast<int>(std::floor(t)); y < static_cast<int>(std::ceil(b)); ++y) {
        double yc = y + 0.5;
        double inset = 0;
        // Picks the centre of the corner ellipse nearest to this row. Between the two corner bands
        // cy equals yc, so the inset stays 0 and the row runs the full width.
        double cy = yc < t + ry ? t + ry : (yc > b - ry ? b - ry : yc);
        if (cy != yc) {
            double x0, x1;
            // The ellipse is centred on 0, so x1 is its half width and rx - x1 is what the corner
            // cuts from each side. With rx = ry = 5, t = 0 and y = 2, the half width is 4.33 and
            // the inset 0.67, so the row loses one pixel at each end.
            if (!ellipseSpan(0, cy, rx, ry, yc, x0, x1)) continue;
            inset = rx - x1;
        }
        int a = static_cast<int>(std::ceil(l + inset - 0.5)), e = static_cast<int>(std::ceil(r - inset - 0.5));
        if (e > a) out.push_back(RECT{a, y, e, y + 1});
    }
    return out;
}

// Fills a shape with the brush and draws its outline as the shape less the shape inset by the pen width.
template <typename Shape>
void fillAndOutline(Device& d, Shape shape, double l, double t, double r, double b) {
    if (!d.surface) return;
    // The fifth argument tells the shape how far it has been inset, so it can shrink more than its
    // box; the outer shape passes 0.
    Rects outer = shape(l, t, r, b, 0);
    GdiObject* pen = penOf(d);
    int pw = pen ? pen->penWidth : 0;
    // When the pen is too wide for the shape, the inset box is empty or reversed and inner comes
    // back empty, so the pen colour covers the whole shape.
    Rects inner = pw ? shape(l + pw, t + pw, r - pw, b - pw, pw) : outer;
    // The brush fills just the inner part and the pen the rest, so the two never paint the same
    // pixel. With no pen, inner equals outer and the brush reaches the edge.
    if (GdiObject* brush = brushOf(d, d.brush)) fillRects(d, inner, rgbOf(brush->color));
    if (pen) fillRects(d, subtractRects(outer, inner), rgbOf(pen->color));
}

// Angles are in degrees and the result is in surface coordinates, unrounded. There are at least
// two points, so callers may use back() without a check.
std::vector<std::pair<double, double>> arcPoints(double cx, double cy, double radius, double start, double sweep) {
    std::vector<std::pair<double, double>> pts;
    // A sweep of 90 gives 45 steps and 46 points, and a sweep of 3 gives two steps of 1.5 degrees.
    // The minimum of 1 keeps a sweep of 0 from dividing by zero below.
    int steps = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / kArcStepDegrees)));
    for (int i = 0; i <= steps; ++i) {
        // Each angle is worked out from start and not from the previous one, so rounding does not
        // build up along the arc.
        double a = (start + sweep * i / steps) * kPi / 180.0;
        // Angles run counter-clockwise on the screen, whose y axis points down.
        pts.emplace_back(cx + radius * std::cos(a), cy - radius * std::sin(a));
    }
    return pts;
}

// Halves round away from zero: 2.5 becomes 3 and -2.5 becomes -3. Fills and strokes both round
// here, so their edges agree.
POINT roundPoint(double x, double y) {
    return POINT{static_cast<LONG>(std::lround(x)), static_cast<LONG>(std::lround(y))};
}

// Takes points already in device coordinates. Each segment omits its end pixel, which the next
// segment draws as its start, so joints are plotted once and an open figure's last point stays
// undrawn.
void strokeFigures(Device& d, const std::vector<PathFigure>& figures) {
    GdiObject* pen = penOf(d);
    if (!pen) return;
    for (const PathFigure& f : figures) {
        // Written as i + 1 < size because size() - 1 would wrap round for a figure without points.
        for (size_t i = 0; i + 1 < f.points.size(); ++i) {
            drawLine(d, roundPoint(f.points[i].first, f.points[i].second),
                     roundPoint(f.points[i + 1].first, f.points[i + 1].second), pen->penWidth, rgbOf(pen->color));
        }
        // A closed figure of two points is a single line, so the way back is not drawn.
        if (f.closed && f.points.size() > 2) {
            drawLine(d, roundPoint(f.points.back().first, f.points.back().second),
                     roundPoint(f.points.front().first, f.points.front().second), pen->penWidth, rgbOf(pen->color));
        }
    }
}

// Works out the whole area first and paints it in one go, in device coordinates. Without a usable
// brush nothing is computed.
void fillFigures(Device& d, const std::vector<PathFigure>& figures) {
    GdiObject* brush = brushOf(d, d.brush);
    if (!brush) return;
    // All figures fill together, so the fill rule sees every edge.
    std::vector<POINT> pts;
    Rects all;
    for (const PathFigure& f : figures) {
        pts.clear();
        for (auto& p : f.points) pts.push_back(roundPoint(p.first, p.second));
        Rects r = polygonRects(pts.data(), static_cast<int>(pts.size()), d.polyFillMode);
        // ALTERNATE keeps what lies in exactly one of the two areas, so overlaps toggle: a 4 x 4
        // square inside a 10 x 10 one leaves a hole and 84 pixels are filled. In the other mode
        // the areas are joined and all 100 are filled.
        all =
            d.polyFillMode == ALTERNATE ? unionRects(subtractRects(all, r), subtractRects(r, all)) : unionRects(all, r);
    }
    fillRects(d, all, rgbOf(brush->color));
}

} // namespace
} // namespace detail

using namespace detail;

// Declares d for the rest of the function and returns the given value when the handle finds no
// Device. It expands to several statements and expects a parameter named hdc, so it belongs at the
// top of a function body and not under an unbraced if.
#define QX_DEVICE_OR(value)                                                                                            \
    Device* d = findDevice(hdc);                                                                                       \
    if (!d) return value

// The position is stored in logical units and converted at each use, so a later change of the
// Device's mapping applies to it.
BOOL MoveToEx(HDC hdc, int x, int y, POINT* old) {
    QX_DEVICE_OR(FALSE);
    if (old) *old = d->pos;
    d->pos = POINT{x, y};
    // Inside a path a move starts a new open figure. Its point is stored in device units, so later
    // mapping changes do not shift it.
    if (d->inPath) d->path.push_back(PathFigure{{{toDevice(*d, x, y).x, toDevice(*d, x, y).y}}, false});
    return TRUE;
}

BOOL LineTo(HDC hdc, int x, int y) {
    QX_DEVICE_OR(FALSE);
    POINT a = toDevice(*d, d->pos.x, d->pos.y), b = toDevice(*d, x, y);
    // Both ends are converted before this line replaces the old position. The position moves on
    // even when there is no pen or a path is being recorded.
    d->pos = POINT{x, y};
    if (d->inPath) {
        // A path that begins with a line and no MoveToEx takes the current position as its first
        // point.
        if (d->path.empty()) d->path.push_back(PathFigure{{{a.x, a.y}}, false});
        d->path.back().points.emplace_back(b.x, b.y);
        return TRUE;
    }
    if (GdiObject* pen = penOf(*d)) drawLine(*d, a, b, pen->penWidth, rgbOf(pen->color));
    return TRUE;
}

namespace {
// Converts both corners and answers an empty list for a rectangle with no area, so callers can
// pass empty or reversed rectangles on without a test.
Rects deviceRect(Device& d, const RECT& r) {
    POINT a = toDevice(d, r.left, r.top), b = toDevice(d, r.right, r.bottom);
    if (b.x <= a.x || b.y <= a.y) return {};
    return Rects{RECT{a.x, a.y, b.x, b.y}};
}
} // namespace

int FillRect(HDC hdc, const RECT* rect, HBRUSH brush) {
    QX_DEVICE_OR(0);
    GdiObject* b = brushOf(*d, brush);
    // An unknown handle fails with 0, while a hollow brush is a success that paints nothing.
    if (!rect || !findObject(brush)) return 0;
    if (b) fillRects(*d, deviceRect(*d, *rect), rgbOf(b->color));
    return 1;
}

int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush) {
    QX_DEVICE_OR(0);
    GdiObject* b = brushOf(*d, brush);
    if (!rect || !findObject(brush)) return 0;
    if (!b || rect->right <= rect->left || rect->bottom <= rect->top) return 1;
    Rects outer = deviceRect(*d, *rect);
    RECT in = *rect;
    // The border is one logical unit wide on each side. A 5 x 4 rectangle less its 3 x 2 inside
    // leaves 14 units; when either side is 2 or less the inside is empty and the whole rectangle
    // is painted.
    InflateRect(&in, -1, -1);
    fillRects(*d, subtractRects(outer, deviceRect(*d, in)), rgbOf(b->color));
    return 1;
}

BOOL InvertRect(HDC hdc, const RECT* rect) {
    QX_DEVICE_OR(FALSE);
    if (!rect || !d->surface) return FALSE;
    // The spans go straight to the surface, so the clipping has to happen here.
    for (const RECT& r : intersectRects(deviceRect(*d, *rect), effectiveClip(*d))) {
        for (int y = r.top; y < r.bottom; ++y) d->surface->invertSpan(y, r.left, r.right);
    }
    return TRUE;
}

BOOL DrawFocusRect(HDC hdc, const RECT* rect) {
    QX_DEVICE_OR(FALSE);
    if (!rect || !d->surface) return FALSE;
    // A dotted frame inverted by XOR: every other pixel along the border, so drawing it twice removes it.
    Rects outer = deviceRect(*d, *rect);
    // The front() call below needs at least one rectangle.
    if (outer.empty()) return TRUE;
    RECT in = *rect;
    InflateRect(&in, -1, -1);
    Rects border = intersectRects(subtractRects(outer, deviceRect(*d, in)), effectiveClip(*d));
    // The dots are counted from the corner of the whole rectangle and not from each clipped piece.
    // The pattern therefore stays in step across pieces, and a second call under another clip hits
    // the same pixels.
    RECT o = outer.front();
    for (const RECT& r : border) {
        for (int y = r.top; y < r.bottom; ++y) {
            for (int x = r.left; x < r.right; ++x) {
                if (((x - o.left) + (y - o.top)) % 2 == 0) d->surface->put(x, y, ~d->surface->get(x, y) & 0xFFFFFF);
            }
        }
    }
    return TRUE;
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
    QX_DEVICE_OR(FALSE);
    POINT a = toDevice(*d, left, top), b = toDevice(*d, right, bottom);
    // The right and bottom edges are exclusive. For an inset that leaves no area the shape answers
    // an empty list, so a box 3 wide with a pen of width 2 is all outline.
    fillAndOutline(
        *d,
        [](double l, double t, double r, double bo, int) {
            return (r > l && bo > t) ? Rects{RECT{static_cast<LONG>(l), static_cast<LONG>(t), static_cast<LONG>(r),
                                                  static_cast<LONG>(bo)}}
                                     : Rects{};
        },
        a.x, a.y, b.x, b.y);
    return TRUE;
}

BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom) {
    QX_DEVICE_OR(FALSE);
    POINT a = toDevice(*d, left, top), b = toDevice(*d, right, bottom);
    // The inner ellipse comes from the box shrunk by the pen width, and needs no use of the inset
    // argument.
    fillAndOutline(
        *d, [](double l, double t, double r, double bo, int) { return ellipseRects(l, t, r, bo); }, a.x, a.y, b.x, b.y);
    return TRUE;
}

BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int width, int height) {
    QX_DEVICE_OR(FALSE);
    POINT a = toDevice(*d, left, top), b = toDevice(*d, right, bottom);
    // The corner axes shrink by twice the inset, which keeps the inner and outer corners
    // concentric. With a corner width of 10 and a pen of 1, the radius goes from 5 to 4 while the
    // box edge moves in by 1, so the centre stays 5 from the outer edge.
    fillAndOutline(
        *d,
        [width, height](double l, double t, double r, double bo, int inset) {
            return roundRectRects(l, t, r, bo, width - 2.0 * inset, height - 2.0 * inset);
        },
        a.x, a.y, b.x, b.y);
    return TRUE;
}

BOOL Polygon(HDC hdc, const POINT* points, int count) {
    QX_DEVICE_OR(FALSE);
    if (!points || count < 2) return FALSE;
    PathFigure f;
    f.closed = true;
    for (int i = 0; i < count; ++i) {
        POINT p = toDevice(*d, points[i].x, points[i].y);
        f.points.emplace_back(p.x, p.y);
    }
    // The fill comes first so that the outline, which straddles the edge, stays on top.
    fillFigures(*d, {f});
    strokeFigures(*d, {f});
    return TRUE;
}

BOOL AngleArc(HDC hdc, int x, int y, DWORD radius, float startAngle, float sweepAngle) {
    QX_DEVICE_OR(FALSE);
    POINT c = toDevice(*d, x, y);
    // The centre is converted but the radius is used as device pixels unchanged.
    auto pts = arcPoints(c.x, c.y, static_cast<double>(radius), startAngle, sweepAngle);
    // Read before the position is overwritten, since the line leading into the arc starts here.
    POINT from = toDevice(*d, d->pos.x, d->pos.y);
    // The arc's end becomes the current position (logical coordinates).
    d->pos = POINT{static_cast<LONG>(std::lround(pts.back().first - c.x + x)),
                   static_cast<LONG>(std::lround(pts.back().second - c.y + y))};
    if (d->inPath) {
        // A figure already under way simply continues, its last point joined to the arc's start by
        // a straight segment; an empty path is first seeded with the old position.
        if (d->path.empty())
            d->path.push_back(PathFigure{{{static_cast<double>(from.x), static_cast<double>(from.y)}}, false});
        for (auto& p : pts) d->path.back().points.push_back(p);
        return TRUE;
    }
    PathFigure f;
    f.points.emplace_back(from.x, from.y);
    for (auto& p : pts) f.points.push_back(p);
    strokeFigures(*d, {f});
    return TRUE;
}

// Throws away any earlier path, whether still open or finished but not yet drawn.
BOOL BeginPath(HDC hdc) {
    QX_DEVICE_OR(FALSE);
    d->inPath = true;
    d->pathDone = false;
    d->path.clear();
    return TRUE;
}

// Closes recording, after which LineTo and AngleArc draw directly again. Fails if no path is open.
BOOL EndPath(HDC hdc) {
    QX_DEVICE_OR(FALSE);
    if (!d->inPath) return FALSE;
    d->inPath = false;
    d->pathDone = true;
    return TRUE;
}

namespace {
BOOL finishPath(HDC hdc, bool fill, bool stroke) {
    QX_DEVICE_OR(FALSE);
    // A path can be drawn only after EndPath. Success clears pathDone, so a second call fails
    // until another path has been recorded.
    if (!d->pathDone) return FALSE;
    // Filling closes open figures, and this is done before stroking so that the outline includes
    // the closing edge.
    for (PathFigure& f : d->path) f.closed = fill || f.closed;
    if (fill) fillFigures(*d, d->path);
    if (stroke) strokeFigures(*d, d->path);
    d->path.clear();
    d->pathDone = false;
    return TRUE;
}
} // namespace

BOOL StrokeAndFillPath(HDC hdc) {
    return finishPath(hdc, true, true);
}

// Answers the colour without its top byte, or CLR_INVALID when the point falls outside the clip
// and nothing is written.
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
    QX_DEVICE_OR(CLR_INVALID);
    POINT p = toDevice(*d, x, y);
    if (!d->surface) return CLR_INVALID;
    for (const RECT& r : effectiveClip(*d)) {
        if (PtInRect(&r, p)) {
            d->surface->put(p.x, p.y, rgbOf(color));
            return color & 0xFFFFFF;
        }
    }
    return CLR_INVALID;
}

COLORREF GetPixel(HDC hdc, int x, int y) {
    QX_DEVICE_OR(CLR_INVALID);
    POINT p = toDevice(*d, x, y);
    if (!d->surface) return CLR_INVALID;
    // Reads are checked against the visible rectangles, where SetPixel checks effectiveClip.
    for (const RECT& r : d->visible) {
        if (PtInRect(&r, p)) return colorrefOf(d->surface->get(p.x, p.y));
    }
    return CLR_INVALID;
}

BOOL FillRgn(HDC hdc, HRGN rgn, HBRUSH brush) {
    QX_DEVICE_OR(FALSE);
    GdiObject* r = findObject(rgn);
    GdiObject* b = brushOf(*d, brush);
    if (!r || r->kind != GdiObject::Region) return FALSE;
    if (!b) return TRUE;
    // A copy, because the offsets below would otherwise move the region object itself.
    Rects rects = r->rects;
    for (RECT& x : rects) {
        POINT a = toDevice(*d, x.left, x.top);
        // Moves the rectangle by the shift of its top left corner and keeps its size as it is.
        OffsetRect(&x, a.x - x.left, a.y - x.top);
    }
    fillRects(*d, rects, rgbOf(b->color));
    return TRUE;
}

BOOL FrameRgn(HDC hdc, HRGN rgn, HBRUSH brush, int width, int height) {
    QX_DEVICE_OR(FALSE);
    GdiObject* r = findObject(rgn);
    GdiObject* b = brushOf(*d, brush);
    if (!r || r->kind != GdiObject::Region || width < 0 || height < 0) return FALSE;
    if (!b || r->rects.empty()) return TRUE;
    // The frame is the region less the region eroded by width across and height down: pixels of the region that
    // have a pixel outside it within that distance.
    Rects eroded = r->rects;
    // The steps are -width, 0 and width. The max keeps a width of 0 from looping forever: dx is
    // then 0 alone and that axis is not eroded.
    for (int dx = -width; dx <= width; dx += std::max(width, 1)) {
        for (int dy = -height; dy <= height; dy += std::max(height, 1)) {
            if (dx == 0 && dy == 0) continue;
            Rects shifted = r->rects;
            for (RECT& x : shifted) OffsetRect(&x, dx, dy);
            // A pixel survives only if it is in each shifted copy as well. A 10 x 10 region with
            // width and height 1 erodes to 8 x 8, which leaves a frame of 36 pixels.
            eroded = intersectRects(eroded, shifted);
        }
    }
    Rects frame = subtractRects(r->rects, eroded);
    for (RECT& x : frame) {
        POINT a = toDevice(*d, x.left, x.top);
        OffsetRect(&x, a.x - x.left, a.y - x.top);
    }
    fillRects(*d, frame, rgbOf(b->color));
    return TRUE;
}

// Rows of `lines` scan lines starting at scan `startScan`; the source rectangle (xSrc, ySrc, width, height) is
// measured from the lower-left corner of the DIB for both row orders, so it maps to block row
// startScan + lines - (ySrc + height) from the block's top. Rows outside the block are not drawn. Answers the number
// of scan lines given (after a bottom-up block is cut to the DIB's height), 0 when nothing can be drawn.
int SetDIBitsToDevice(HDC hdc, int xDest, int yDest, DWORD width, DWORD height, int xSrc, int ySrc, UINT startScan,
                      UINT lines, const void* bits, const BITMAPINFO* info, UINT) {
    QX_DEVICE_OR(0);
    if (!bits || !info || !d->surface) return 0;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    // Accepts uncompressed 24 and 32 bit rows. A negative biHeight marks a top-down DIB, so its
    // sign is kept for later and just 0 and the one value without a 32-bit positive are refused.
    if ((h.biBitCount != 24 && h.biBitCount != 32) || h.biCompression != BI_RGB || h.biWidth <= 0 ||
        h.biWidth > kMaxSurfaceSide || h.biHeight == 0 || h.biHeight == INT32_MIN)
        return 0;
    bool topDown = h.biHeight < 0;
    int64_t dibHeight = std::abs(static_cast<int64_t>(h.biHeight));
    if (dibHeight > kMaxSurfaceSide || lines == 0 || startScan >= dibHeight) return 0;
    int64_t nLines = lines;
    if (!topDown && nLines > dibHeight - startScan) nLines = dibHeight - startScan;
    if (topDown && nLines > dibHeight) nLines = dibHeight;
    // With 100 lines from scan 0, ySrc 10 and height 20, srcY is 70: the rectangle starts 70 rows
    // below the block's top. A band of 10 lines from scan 0 with ySrc 0 and height 100 gives -90,
    // so the band belongs 90 rows down the destination.
    int64_t srcY = static_cast<int64_t>(startScan) + nLines - (static_cast<int64_t>(ySrc) + height);
    int64_t blockTop = 0;
    if (srcY > 0) {
        if (!topDown) {
            if (srcY >= nLines) return 0;
            blockTop = srcY; // the rows above the source rectangle are never read
            srcY = 0;
        } else if (srcY >= nLines) {
            return static_cast<int>(nLines);
        }
    }
    // DIB rows are padded to a multiple of 4 bytes: five 24-bit pixels take 15 bytes, so the
    // stride is 16.
    const int stride = ((h.biWidth * h.biBitCount + 31) / 32) * 4;
    const uint8_t* base = static_cast<const uint8_t*>(bits);
    const int bytes = h.biBitCount / 8;
    // Block row k (from the block's top) lives at memory row: top-down k, bottom-up nLines - 1 - k (+ blockTop).
    auto blockRow = [&](int64_t k) -> const uint8_t* {
        int64_t kk = k + blockTop;
        int64_t memRow = topDown ? kk : nLines - 1 - kk;
        return base + memRow * stride;
    };
    int64_t visibleRows = nLines - blockTop;
    POINT dst = toDevice(*d, xDest, yDest);
    // The destination rows and columns whose source exists, cut by the clip rectangles.
    int64_t firstRow = std::max<int64_t>(0, -srcY), lastRow = std::min<int64_t>(height, visibleRows - srcY);
    int64_t firstCol = std::max<int64_t>(0, -static_cast<int64_t>(xSrc));
    int64_t lastCol = std::min<int64_t>(width, static_cast<int64_t>(h.biWidth) - xSrc);
    if (firstRow >= lastRow || firstCol >= lastCol) return static_cast<int>(nLines - blockTop);
    // Halving the limits keeps the 64-bit sums inside LONG, with room for later arithmetic on the
    // rectangle.
    auto clampL = [](int64_t v) { return static_cast<LONG>(std::clamp<int64_t>(v, INT32_MIN / 2, INT32_MAX / 2)); };
    Rects target{
        RECT{clampL(dst.x + firstCol), clampL(dst.y + firstRow), clampL(dst.x + lastCol), clampL(dst.y + lastRow)}};
    Surface& out = *d->surface;
    for (const RECT& r : intersectRects(target, effectiveClip(*d))) {
        for (int y = r.top; y < r.bottom; ++y) {
            // Turns the clipped destination row and left edge back into a block row and source
            // column, so clipping does not shift the picture.
            const uint8_t* src = blockRow(srcY + (y - dst.y)) + (xSrc + (r.left - dst.x)) * static_cast<int64_t>(bytes);
            // DIB pixels are stored blue, green, red; a fourth byte is skipped and the top byte is
            // written as 0. A 32-bit surface is written through a pointer, others pixel by pixel
            // with put.
            if (out.bpp == 32) {
                uint32_t* o = reinterpret_cast<uint32_t*>(out.row(y)) + r.left;
                for (int x = r.left; x < r.right; ++x, src += bytes)
                    *o++ = (static_cast<uint32_t>(src[2]) << 16) | (static_cast<uint32_t>(src[1]) << 8) | src[0];
            } else {
                for (int x = r.left; x < r.right; ++x, src += bytes)
                    out.put(x, y,
                            (static_cast<uint32_t>(src[2]) << 16) | (static_cast<uint32_t>(src[1]) << 8) | src[0]);
            }
        }
    }
    return static_cast<int>(nLines - blockTop);
}

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, DWORD rop) {
    Device* d = findDevice(dest);
    Device* s = findDevice(src);
    // Both handles need a surface, and plain copying is the one raster operation taken; others
    // fail without drawing.
    if (!d || !s || !d->surface || !s->surface || rop != SRCCOPY) return FALSE;
    POINT to = toDevice(*d, x, y), from = toDevice(*s, xSrc, ySrc);
    // Only what the source has: its own bounds moved to the destination.
    Rects source{
        RECT{to.x - from.x, to.y - from.y, to.x - from.x + s->surface->width, to.y - from.y + s->surface->height}};
    // Cutting the target to the source's bounds means the loops never read outside the source
    // surface.
    Rects target = intersectRects(Rects{RECT{to.x, to.y, to.x + width, to.y + height}}, source);
    // memcpy needs memory that does not overlap and equal pixel sizes, so copies within one
    // surface or between different depths go pixel by pixel.
    bool direct = d->surface->bpp == 32 && s->surface->bpp == 32 && d->surface != s->surface;
    for (const RECT& r : intersectRects(target, effectiveClip(*d))) {
        for (int yy = r.top; yy < r.bottom; ++yy) {
            // Goes from a clipped destination pixel back to its source pixel, so cutting the left
            // or top edge skips the same amount in the source.
            int sy = from.y + (yy - to.y), sx = from.x + (r.left - to.x);
            if (direct) {
                std::memcpy(reinterpret_cast<uint32_t*>(d->surface->row(yy)) + r.left,
                            reinterpret_cast<uint32_t*>(s->surface->row(sy)) + sx,
                            static_cast<size_t>(r.right - r.left) * 4);
                continue;
            }
            for (int xx = r.left; xx < r.right; ++xx) d->surface->put(xx, yy, s->surface->get(sx + (xx - r.left), sy));
        }
    }
    return TRUE;
}

#undef QX_DEVICE_OR

} // namespace win32
