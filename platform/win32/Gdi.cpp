// Surfaces, regions, GDI objects and device contexts.
#include "platform/win32/GdiState.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace win32 {
namespace detail {

// ---- Surfaces -------------------------------------------------------------------------------------------------------

uint32_t Surface::get(int x, int y) {
    // Pixels lie in memory as blue, green, red, and the answer is 0xRRGGBB. x and y are not
    // checked here; they must lie inside the surface.
    const uint8_t* p = row(y) + static_cast<size_t>(x) * (bpp / 8);
    return (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[1]) << 8) | p[0];
}

void Surface::put(int x, int y, uint32_t rgb) {
    uint8_t* p = row(y) + static_cast<size_t>(x) * (bpp / 8);
    p[0] = static_cast<uint8_t>(rgb);
    p[1] = static_cast<uint8_t>(rgb >> 8);
    p[2] = static_cast<uint8_t>(rgb >> 16);
}

void Surface::fillSpan(int y, int x0, int x1, uint32_t rgb) {
    // One 32-bit store holds the colour in the same byte order as put on a little-endian machine,
    // and sets the fourth byte too. The span is half-open and x0 must not exceed x1 here.
    if (bpp == 32) {
        uint32_t* p = reinterpret_cast<uint32_t*>(row(y));
        std::fill(p + x0, p + x1, rgb);
        return;
    }
    for (int x = x0; x < x1; ++x) put(x, y, rgb);
}

// Inverting the same span twice restores it: 0x0054E3 becomes 0xFFAB1C and then 0x0054E3 again.
// The mask drops the top byte that ~ sets.
void Surface::invertSpan(int y, int x0, int x1) {
    for (int x = x0; x < x1; ++x) put(x, y, ~get(x, y) & 0xFFFFFF);
}

// Builds a zeroed surface that owns its pixels. bits points into storage, so storage must not be
// resized afterwards.
std::shared_ptr<Surface> Surface::make(int width, int height, int bpp, bool bottomUp) {
    auto s = std::make_shared<Surface>();
    s->width = width;
    s->height = height;
    s->bpp = bpp;
    s->bottomUp = bottomUp;
    // Three 24-bit pixels take 72 bits: (72 + 31) / 32 is 3 words, so a row has 12 bytes, 3 of
    // them padding.
    s->stride = ((width * bpp + 31) / 32) * 4; // rows padded to 32 bits, as DIBs are
    s->storage.assign(static_cast<size_t>(s->stride) * static_cast<size_t>(std::max(height, 1)), 0);
    s->bits = s->storage.data();
    return s;
}

// ---- Regions --------------------------------------------------------------------------------------------------------

namespace {
bool empty(const RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}
// For rectangles that do not meet, the result is empty or inverted, so callers test it with empty
// before use.
RECT meet(const RECT& a, const RECT& b) {
    return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
}
} // namespace

// Tests each pair. When neither list overlaps itself, neither does the result; an empty list on
// either side gives an empty result.
Rects intersectRects(const Rects& a, const Rects& b) {
    Rects out;
    for (const RECT& x : a) {
        for (const RECT& y : b) {
            RECT m = meet(x, y);
            if (!empty(m)) out.push_back(m);
        }
    }
    return out;
}

Rects subtractRects(const Rects& a, const Rects& b) {
    Rects cur = a;
    // The two lists trade places for each rectangle taken out and keep their room, so a shape of many rows (a
    // rounded outline less its inside) costs a few allocations rather than one for each of its rows.
    Rects next;
    // A hole inside one rectangle turns it into four, hence three more places.
    next.reserve(cur.size() + 3);
    for (const RECT& s : b) {
        next.clear();
        for (const RECT& r : cur) {
            RECT m = meet(r, s);
            if (empty(m)) {
                next.push_back(r);
                continue;
            }
            // The strips above and below take the full width; those at the sides cover just the
            // rows of the cut, so the pieces never overlap. Taking {2,3,5,7} from {0,0,10,10}
            // leaves {0,0,10,3}, {0,7,10,10}, {0,3,2,7} and {5,3,10,7}.
            if (r.top < m.top) next.push_back(RECT{r.left, r.top, r.right, m.top});
            if (m.bottom < r.bottom) next.push_back(RECT{r.left, m.bottom, r.right, r.bottom});
            if (r.left < m.left) next.push_back(RECT{r.left, m.top, m.left, m.bottom});
            if (m.right < r.right) next.push_back(RECT{m.right, m.top, r.right, m.bottom});
        }
        cur.swap(next);
    }
    return cur;
}

Rects unionRects(const Rects& a, const Rects& b) {
    Rects out = a;
    // Adding just the part of b outside a keeps the list free of overlaps, provided a and b are.
    for (const RECT& r : subtractRects(b, a)) out.push_back(r);
    return out;
}

RECT boundsOf(const Rects& rs) {
    if (rs.empty()) return RECT{};
    RECT b = rs.front();
    for (const RECT& r : rs) {
        b.left = std::min(b.left, r.left);
        b.top = std::min(b.top, r.top);
        b.right = std::max(b.right, r.right);
        b.bottom = std::max(b.bottom, r.bottom);
    }
    return b;
}

// Pixels whose centres lie inside the polygon by the fill rule; rows of equal spans merge into one rectangle.
Rects polygonRects(const POINT* pts, int count, int fillMode) {
    Rects out;
    if (!pts || count < 3) return out;
    int minY = pts[0].y, maxY = pts[0].y;
    for (int i = 1; i < count; ++i) {
        minY = std::min(minY, static_cast<int>(pts[i].y));
        maxY = std::max(maxY, static_cast<int>(pts[i].y));
    }
    std::vector<std::pair<double, int>> xs;
    std::vector<std::pair<int, int>> prevSpans;
    std::vector<size_t> prevIndex;
    // Vertices have whole coordinates and rows are sampled at y + 0.5, so a sample line never
    // passes through a vertex, and maxY itself is not a row.
    for (int y = minY; y < maxY; ++y) {
        double yc = y + 0.5;
        xs.clear();
        for (int i = 0; i < count; ++i) {
            const POINT& a = pts[i];
            const POINT& b = pts[(i + 1) % count];
            if (a.y == b.y) continue;
            bool down = a.y < b.y;
            double y0 = down ? a.y : b.y, y1 = down ? b.y : a.y;
            if (yc < y0 || yc >= y1) continue;
            double t = (yc - a.y) / static_cast<double>(b.y - a.y);
            // The second value is the edge's direction, +1 downwards and -1 upwards, which the
            // winding rule adds up.
            xs.emplace_back(a.x + t * (b.x - a.x), down ? 1 : -1);
        }
        std::sort(xs.begin(), xs.end());
        std::vector<std::pair<int, int>> spans;
        int winding = 0;
        for (size_t i = 0; i + 1 < xs.size(); ++i) {
            winding += xs[i].second;
            // Four crossings with directions +1, +1, -1, -1 give winding 1, 2, 1 in the gaps
            // between them: WINDING fills all three gaps, the other mode just the first and the
            // third.
            bool inside = fillMode == WINDING ? winding != 0 : ((i % 2) == 0);
            if (!inside) continue;
            // Rounds to the first pixel whose centre is at or right of the crossing: 2.5 gives 2
            // and 2.6 gives 3. The end is rounded the same way, so polygons sharing an edge
            // neither overlap nor leave a gap.
            int x0 = static_cast<int>(std::ceil(xs[i].first - 0.5));
            int x1 = static_cast<int>(std::ceil(xs[i + 1].first - 0.5));
            if (x1 > x0) {
                // Joins spans that touch or overlap, so the rectangles of a row stay apart.
                if (!spans.empty() && spans.back().second >= x0)
                    spans.back().second = std::max(spans.back().second, x1);
                else
                    spans.emplace_back(x0, x1);
            }
        }
        // Grow the rectangles of the row above when the spans are the same.
        std::vector<size_t> index;
        if (spans == prevSpans) {
            // prevIndex holds positions rather than pointers, as out may move its storage when it
            // grows. Five rows with the same single span end as one rectangle, its bottom five
            // below its top.
            for (size_t k : prevIndex) out[k].bottom = y + 1;
            index = prevIndex;
        } else {
            for (auto& s : spans) {
                index.push_back(out.size());
                out.push_back(RECT{s.first, y, s.second, y + 1});
            }
        }
        prevSpans = spans;
        prevIndex = index;
    }
    return out;
}

// ---- State ----------------------------------------------------------------------------------------------------------

GdiState& gdi() {
    Desktop& d = desktop();
    if (!d.gdi) d.gdi = std::make_shared<GdiState>();
    return *d.gdi;
}

namespace {
struct StockEntry {
    GdiObject::Kind kind;
    COLORREF color;
    bool null;
};
// Position is the stock index, from WHITE_BRUSH at 0 to NULL_PEN at 8; reordering the entries
// would change what the handles mean.
const StockEntry kStock[] = {
    {GdiObject::Brush, 0xFFFFFF, false}, {GdiObject::Brush, 0xC0C0C0, false}, {GdiObject::Brush, 0x808080, false},
    {GdiObject::Brush, 0x404040, false}, {GdiObject::Brush, 0x000000, false}, {GdiObject::Brush, 0, true},
    {GdiObject::Pen, 0xFFFFFF, false},   {GdiObject::Pen, 0x000000, false},   {GdiObject::Pen, 0, true},
};
constexpr int kStockCount = 18;

// System colours (COLORREF) of the light scheme Windows has shipped since Windows 7.
COLORREF sysColor(int index) {
    switch (index) {
    case COLOR_SCROLLBAR:
        return RGB(200, 200, 200);
    case COLOR_BACKGROUND:
        return RGB(0, 0, 0);
    case COLOR_WINDOW:
    case COLOR_HIGHLIGHTTEXT:
    case COLOR_BTNHIGHLIGHT:
        return RGB(255, 255, 255);
    case COLOR_WINDOWFRAME:
    case COLOR_WINDOWTEXT:
    case COLOR_BTNTEXT:
        return RGB(0, 0, 0);
    case COLOR_HIGHLIGHT:
        return RGB(0, 120, 215);
    case COLOR_BTNFACE:
        return RGB(240, 240, 240);
    case COLOR_BTNSHADOW:
        return RGB(160, 160, 160);
    case COLOR_GRAYTEXT:
        return RGB(109, 109, 109);
    case COLOR_3DDKSHADOW:
        return RGB(105, 105, 105);
    case COLOR_3DLIGHT:
        return RGB(227, 227, 227);
    default:
        return RGB(0, 0, 0);
    }
}
constexpr int kSysColorCount = 31;

GdiObject* stockObject(uintptr_t v) {
    // Reverses the handle formula of GetStockObject, base plus four times the index. A value below
    // the base wraps here and is rejected on the next line.
    size_t i = (v - kStockObjectBase) / 4;
    if (v < kStockObjectBase || (v - kStockObjectBase) % 4 || i >= static_cast<size_t>(kStockCount)) return nullptr;
    GdiState& g = gdi();
    if (g.stock.empty()) {
        for (int k = 0; k < kStockCount; ++k) {
            auto o = std::make_unique<GdiObject>(GdiObject(k < 9 ? kStock[k].kind : GdiObject::Font));
            o->stock = true;
            if (k < 9) {
                o->color = kStock[k].color;
                o->nullBrush = kStock[k].null;
                if (kStock[k].kind == GdiObject::Pen && kStock[k].null) o->penStyle = PS_NULL;
            }
            g.stock.push_back(std::move(o));
        }
    }
    GdiObject* o = g.stock[i].get();
    if (i > NULL_PEN && i < ANSI_VAR_FONT) return nullptr;
    // The stock fonts open their face on first use.
    if (o->kind == GdiObject::Font && !o->font) {
        bool system = i == SYSTEM_FONT;
        o->font = openFont(system ? "System" : "MS Sans Serif", system ? 16 : -11, system ? FW_BOLD : FW_NORMAL, false,
                           DEFAULT_QUALITY);
    }
    return o;
}

// Same scheme as stockObject, with the table filled on first use. The brushes live outside
// g.objects, so DeleteObject does not free them.
GdiObject* sysColorBrush(uintptr_t v) {
    size_t i = (v - kSysColorBrushBase) / 4;
    if (v < kSysColorBrushBase || (v - kSysColorBrushBase) % 4 || i >= static_cast<size_t>(kSysColorCount))
        return nullptr;
    GdiState& g = gdi();
    if (g.sysBrushes.empty()) {
        for (int k = 0; k < kSysColorCount; ++k) {
            auto o = std::make_unique<GdiObject>(GdiObject(GdiObject::Brush));
            o->stock = true;
            o->color = sysColor(k);
            g.sysBrushes.push_back(std::move(o));
        }
    }
    return g.sysBrushes[i].get();
}

// Takes ownership and answers a new handle. nextObject just grows, so a deleted object's handle is
// not given out again.
HGDIOBJ addObject(std::unique_ptr<GdiObject> o) {
    GdiState& g = gdi();
    uintptr_t h = g.nextObject;
    g.nextObject += 4;
    g.objects[h] = std::move(o);
    return handleFromValue<HGDIOBJ>(h);
}
} // namespace

GdiObject* findObject(HGDIOBJ h) {
    // For a class brush of COLOR_BTNFACE + 1, which is 16, the test below looks up colour index
    // 15. Adding one leaves 0 free to mean no brush.
    uintptr_t v = handleValue(h);
    // A class brush may be a system colour index plus one, as Win32 allows.
    if (v >= 1 && v <= static_cast<uintptr_t>(kSysColorCount)) return sysColorBrush(kSysColorBrushBase + (v - 1) * 4);
    if (GdiObject* s = stockObject(v)) return s;
    if (GdiObject* s = sysColorBrush(v)) return s;
    GdiState& g = gdi();
    auto it = g.objects.find(v);
    return it == g.objects.end() ? nullptr : it->second.get();
}

Device* findDevice(HDC h) {
    GdiState& g = gdi();
    auto it = g.devices.find(handleValue(h));
    return it == g.devices.end() ? nullptr : it->second.get();
}

// COLORREF holds blue above green and red, surfaces hold red on top: RGB(0, 120, 215) is 0xD77800
// as a COLORREF and 0x0078D7 here.
uint32_t rgbOf(COLORREF c) {
    return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}
COLORREF colorrefOf(uint32_t rgb) {
    return RGB(static_cast<BYTE>(rgb >> 16), static_cast<BYTE>(rgb >> 8), static_cast<BYTE>(rgb));
}

std::shared_ptr<Surface> framebufferOf(HWND top) {
    Window* w = findWindow(top);
    if (!w) return nullptr;
    // Sides are held between 1 and kMaxSurfaceSide, so a window shrunk to nothing still has a
    // pixel to draw to.
    int width = std::clamp(static_cast<int>(w->rect.right - w->rect.left), 1, kMaxSurfaceSide);
    int height = std::clamp(static_cast<int>(w->rect.bottom - w->rect.top), 1, kMaxSurfaceSide);
    GdiState& g = gdi();
    // A reference into the map: the assignment at the end replaces the stored surface. Devices
    // made before a resize keep the old one alive through their own pointer.
    std::shared_ptr<Surface>& fb = g.framebuffers[top];
    if (fb && fb->width == width && fb->height == height) return fb;
    auto next = Surface::make(width, height, 32, false);
    // The frame and anything not yet painted show the button face.
    uint32_t face = rgbOf(sysColor(COLOR_BTNFACE));
    for (int y = 0; y < height; ++y) next->fillSpan(y, 0, width, face);
    // Keeps the picture where old and new sizes overlap, so a resize does not lose what was
    // painted there.
    if (fb) {
        for (int y = 0; y < std::min(height, fb->height); ++y) {
            for (int x = 0; x < std::min(width, fb->width); ++x) next->put(x, y, fb->get(x, y));
        }
    }
    fb = next;
    return fb;
}

void paintFrame(HWND top) {
    Window* w = findWindow(top);
    if (!w || w->parent) return;
    std::shared_ptr<Surface> fb = framebufferOf(top);
    const RECT& in = w->insets;
    if (in.left == 0 && in.top == 0 && in.right == 0 && in.bottom == 0) return;
    // A device used here alone and not entered in the table. Its visible area leaves out the
    // client rectangle, so the frame never paints over the window's content.
    auto device = std::make_unique<Device>();
    device->surface = fb;
    Rects all{RECT{0, 0, fb->width, fb->height}};
    RECT client{in.left, in.top, fb->width - in.right, fb->height - in.bottom};
    device->visible = subtractRects(all, Rects{client});
    fillRects(*device, all, rgbOf(sysColor(COLOR_BTNFACE)));
    // A one-pixel dark outline and, for WS_CAPTION, a caption band with the title.
    fillRects(*device, subtractRects(all, Rects{RECT{1, 1, fb->width - 1, fb->height - 1}}), 0x404040);
    // in.left serves as the border thickness. With left 4 and top 30 the band runs from row 4 to
    // row 26, with four rows of button face below it.
    int captionBottom = in.top - in.left;
    if ((w->style & WS_CAPTION) == WS_CAPTION && captionBottom > in.left) {
        RECT band{in.left, in.left, fb->width - in.right, captionBottom};
        fillRects(*device, Rects{band}, 0x0054E3);
        std::shared_ptr<FontInstance> font = openFont("Arial", -11, FW_BOLD, false, DEFAULT_QUALITY);
        device->textColor = RGB(255, 255, 255);
        device->bkMode = TRANSPARENT;
        int textTop =
            band.top + ((band.bottom - band.top) - (fontMetrics(*font).ascent + fontMetrics(*font).descent)) / 2;
        drawText(*device, *font, band.left + 4, textTop, w->text.data(), static_cast<int>(w->text.size()), Rects{band});
    }
}

// The clip is kept relative to the device's origin, visible in surface coordinates. A shifted copy
// is cut with visible, so d.clip itself stays as it was set.
Rects effectiveClip(Device& d) {
    if (!d.clip) return d.visible;
    Rects shifted = *d.clip;
    for (RECT& r : shifted) {
        r.left += d.origin.x;
        r.right += d.origin.x;
        r.top += d.origin.y;
        r.bottom += d.origin.y;
    }
    return intersectRects(d.visible, shifted);
}

// Logical x 25 with a window origin of 10 and a device origin of 4 gives surface x 19.
POINT toDevice(const Device& d, int x, int y) {
    return POINT{x - d.windowOrg.x + d.origin.x, y - d.windowOrg.y + d.origin.y};
}

// rects are in surface coordinates. The cut with effectiveClip is also what keeps fillSpan, which
// checks nothing, inside the surface.
void fillRects(Device& d, const Rects& rects, uint32_t rgb) {
    if (!d.surface) return;
    for (const RECT& r : intersectRects(rects, effectiveClip(d))) {
        for (int y = r.top; y < r.bottom; ++y) d.surface->fillSpan(y, r.left, r.right, rgb);
    }
}

void onWindowFreed(HWND hwnd) {
    Desktop& desk = desktop();
    // Tests the pointer instead of calling gdi(), which would create a state just to clean it.
    if (!desk.gdi) return;
    GdiState& g = *desk.gdi;
    g.framebuffers.erase(hwnd);
    for (auto& [h, d] : g.devices) {
        if (d->hwnd == hwnd) {
            // The device stays in the table until it is released, but with no surface: fillRects
            // on it then does nothing.
            d->surface.reset();
            d->visible.clear();
        }
    }
}

} // namespace detail

using namespace detail;

// ---- Device contexts ------------------------------------------------------------------------------------------------

namespace {

// The surface rectangles a window may paint: its client area inside every ancestor's, less the siblings above it
// (WS_CLIPSIBLINGS) at every level and, with WS_CLIPCHILDREN, less its own visible children.
Rects windowVisible(HWND hwnd, POINT& origin, std::shared_ptr<Surface>& surface) {
    HWND top = rootOf(hwnd);
    Window* tw = findWindow(top);
    surface = framebufferOf(top);
    // hwnd must name a live window: GetDC checks it before the call, and nothing here tests for
    // null.
    Window* w = findWindow(hwnd);
    POINT client = clientOrigin(*w);
    origin = POINT{client.x - tw->rect.left, client.y - tw->rect.top};
    RECT cr;
    GetClientRect(hwnd, &cr);
    Rects vis{RECT{origin.x, origin.y, origin.x + cr.right, origin.y + cr.bottom}};
    auto surfaceRect = [&](Window& x) {
        // Window rectangles come in screen coordinates; taking off the top-level corner turns them
        // into surface coordinates.
        RECT r;
        GetWindowRect(x.handle, &r);
        return RECT{r.left - tw->rect.left, r.top - tw->rect.top, r.right - tw->rect.left, r.bottom - tw->rect.top};
    };
    if (w->style & WS_CLIPCHILDREN) {
        for (HWND c : w->children) {
            Window* cw = findWindow(c);
            if (cw->style & WS_VISIBLE) vis = subtractRects(vis, Rects{surfaceRect(*cw)});
        }
    }
    // Climbs to the top-level window. At each step the area is cut to the parent's client area,
    // and visible siblings listed before the current window are taken out when it has
    // WS_CLIPSIBLINGS.
    for (Window* cur = w; cur->parent; cur = findWindow(cur->parent)) {
        Window* p = findWindow(cur->parent);
        POINT po = clientOrigin(*p);
        RECT pc;
        GetClientRect(p->handle, &pc);
        vis = intersectRects(vis, Rects{RECT{po.x - tw->rect.left, po.y - tw->rect.top, po.x - tw->rect.left + pc.right,
                                             po.y - tw->rect.top + pc.bottom}});
        if (cur->style & WS_CLIPSIBLINGS) {
            for (HWND s : p->children) {
                if (s == cur->handle) break; // siblings after it are below it
                Window* sw = findWindow(s);
                if (sw->style & WS_VISIBLE) vis = subtractRects(vis, Rects{surfaceRect(*sw)});
            }
        }
    }
    // The surface may be smaller than the window when a side was clamped, and drawing relies on
    // visible staying inside it.
    vis = intersectRects(vis, Rects{RECT{0, 0, surface->width, surface->height}});
    // A hidden window (or one under a hidden parent) shows nothing of what is drawn into it.
    if (!isVisibleChain(*w)) vis.clear();
    return vis;
}

std::shared_ptr<Surface> composeScreen() {
    GdiState& g = gdi();
    const DesktopConfig& c = desktop().config;
    if (!g.screen || g.screen->width != c.screenWidth || g.screen->height != c.screenHeight)
        g.screen = Surface::make(std::clamp(c.screenWidth, 1, kMaxSurfaceSide),
                                 std::clamp(c.screenHeight, 1, kMaxSurfaceSide), 32, false);
    else if (g.screenStamp == g.windowDrawStamp + 1) {
        // No window device has been released since the last composition. The stamp does not count
        // moves or changes of order, so the visible windows and their rectangles are compared too.
        std::vector<std::pair<HWND, RECT>> layout;
        for (HWND t : desktop().topLevel) {
            Window* w = findWindow(t);
            if (w && (w->style & WS_VISIBLE)) layout.emplace_back(t, w->rect);
        }
        auto same = [](const std::pair<HWND, RECT>& a, const std::pair<HWND, RECT>& b) {
            return a.first == b.first && a.second.left == b.second.left && a.second.top == b.second.top &&
                   a.second.right == b.second.right && a.second.bottom == b.second.bottom;
        };
        if (std::equal(layout.begin(), layout.end(), g.screenLayout.begin(), g.screenLayout.end(), same))
            return g.screen;
    }
    Surface& s = *g.screen;
    // ReleaseDC raises windowDrawStamp for each window device, which makes this stamp stale and
    // the picture due for a rebuild.
    g.screenStamp = g.windowDrawStamp + 1;
    g.screenLayout.clear();
    for (int y = 0; y < s.height; ++y) s.fillSpan(y, 0, s.width, 0x3A6EA5); // the desktop's own colour
    const std::vector<HWND>& tops = desktop().topLevel;
    for (HWND t : tops) {
        Window* w = findWindow(t);
        if (w && (w->style & WS_VISIBLE)) g.screenLayout.emplace_back(t, w->rect);
    }
    // topLevel starts with the front window, so the walk goes backwards and nearer windows are
    // copied over farther ones.
    for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
        Window* w = findWindow(*it);
        if (!w || !(w->style & WS_VISIBLE)) continue;
        paintFrame(*it);
        std::shared_ptr<Surface> fb = framebufferOf(*it);
        for (int y = 0; y < fb->height; ++y) {
            int sy = y + w->rect.top;
            if (sy < 0 || sy >= s.height) continue;
            for (int x = 0; x < fb->width; ++x) {
                int sx = x + w->rect.left;
                if (sx >= 0 && sx < s.width) s.put(sx, sy, fb->get(x, y));
            }
        }
    }
    return g.screen;
}

HDC addDevice(std::unique_ptr<Device> d) {
    GdiState& g = gdi();
    uintptr_t h = g.nextDevice;
    g.nextDevice += 4;
    // The starting pen, brush and font are stock objects put in without raising selectedIn;
    // releaseSelections and SelectObject therefore stop the count at 0.
    d->pen = GetStockObject(BLACK_PEN);
    d->brush = GetStockObject(WHITE_BRUSH);
    d->font = GetStockObject(SYSTEM_FONT);
    g.devices[h] = std::move(d);
    return handleFromValue<HDC>(h);
}

void releaseSelections(Device& d) {
    for (HGDIOBJ o : {d.pen, d.brush, d.font, d.bitmap}) {
        if (GdiObject* x = findObject(o)) x->selectedIn = std::max(0, x->selectedIn - 1);
    }
}

} // namespace

HDC GetDC(HWND hwnd) {
    auto d = std::make_unique<Device>();
    if (!hwnd) {
        d->kind = Device::ScreenDc;
        // Drawing on a screen device goes into the composed picture, not into a window's surface.
        d->surface = composeScreen();
        d->visible = Rects{RECT{0, 0, d->surface->width, d->surface->height}};
        return addDevice(std::move(d));
    }
    if (!checkWindow(hwnd)) return nullptr;
    d->kind = Device::WindowDc;
    d->hwnd = hwnd;
    // The visible area is worked out once, here; a device held while windows move keeps the old
    // one.
    d->visible = windowVisible(hwnd, d->origin, d->surface);
    return addDevice(std::move(d));
}

int ReleaseDC(HWND, HDC hdc) {
    GdiState& g = gdi();
    auto it = g.devices.find(handleValue(hdc));
    if (it == g.devices.end() || it->second->kind == Device::MemoryDc) return 0;
    if (it->second->kind == Device::WindowDc) g.windowDrawStamp++;
    releaseSelections(*it->second);
    g.devices.erase(it);
    return 1;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps) {
    Window* w = checkWindow(hwnd);
    if (!w || !ps) return nullptr;
    // The pending region is taken and cleared before WM_ERASEBKGND goes out, so an area
    // invalidated from its handler stays pending for the next paint.
    bool erase = w->eraseUpdate;
    RECT update = w->hasUpdate ? w->update : RECT{};
    w->hasUpdate = false;
    w->eraseUpdate = false;
    w->update = RECT{};
    // Without WS_CLIPCHILDREN this paint covers the visible children under its region, including those that painted
    // since the region was made (a child drawn at once by UpdateWindow while its parent's paint waited): they paint
    // again after it, or they would be lost under their parent's background until something else invalidated them.
    if (!(w->style & WS_CLIPCHILDREN) && update.right > update.left && update.bottom > update.top) {
        for (HWND c : w->children) {
            Window* cw = findWindow(c);
            if (!cw || !(cw->style & WS_VISIBLE)) continue;
            const RECT& cr = cw->rect;
            if (update.right <= cr.left || update.left >= cr.right || update.bottom <= cr.top ||
                update.top >= cr.bottom)
                continue;
            // Turns the parent's client coordinates into the child's: with the child at 50 and an
            // inset of 2, an update edge at 60 becomes 8. An edge left of the child comes out
            // negative.
            const int dx = cr.left + cw->insets.left, dy = cr.top + cw->insets.top;
            setUpdate(*cw, RECT{update.left - dx, update.top - dy, update.right - dx, update.bottom - dy}, erase);
        }
    }
    HDC hdc = GetDC(hwnd);
    Device* d = findDevice(hdc);
    d->paint = true;
    // update is in client coordinates, visible in surface coordinates, hence the origin. With
    // nothing pending the result is empty and painting has no effect.
    d->visible = intersectRects(d->visible, Rects{RECT{update.left + d->origin.x, update.top + d->origin.y,
                                                       update.right + d->origin.x, update.bottom + d->origin.y}});
    *ps = PAINTSTRUCT{};
    ps->hdc = hdc;
    ps->rcPaint = update;
    ps->fErase = TRUE;
    // Sent after visible was narrowed, so the erase stays inside the update region. A non-zero
    // answer means the handler erased the background, and fErase becomes FALSE.
    if (erase) ps->fErase = SendMessageA(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0) ? FALSE : TRUE;
    return hdc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
    if (!ps) return FALSE;
    ReleaseDC(hwnd, ps->hdc);
    return TRUE;
}

HDC CreateCompatibleDC(HDC) {
    // There is no surface and no visible area until a bitmap is selected, so fillRects before that
    // does nothing.
    auto d = std::make_unique<Device>();
    d->kind = Device::MemoryDc;
    return addDevice(std::move(d));
}

BOOL DeleteDC(HDC hdc) {
    GdiState& g = gdi();
    auto it = g.devices.find(handleValue(hdc));
    if (it == g.devices.end()) return FALSE;
    // Gives up the device's hold on its objects, so that DeleteObject accepts them once no other
    // device has them selected.
    releaseSelections(*it->second);
    g.devices.erase(it);
    return TRUE;
}

int GetDeviceCaps(HDC hdc, int index) {
    Device* d = findDevice(hdc);
    if (!d) return 0;
    const DesktopConfig& c = desktop().config;
    switch (index) {
    case LOGPIXELSX:
    case LOGPIXELSY:
        return c.dpi;
    case BITSPIXEL:
        return 32;
    case PLANES:
        return 1;
    case HORZRES:
        return d->surface && d->kind == Device::MemoryDc ? d->surface->width : c.screenWidth;
    case VERTRES:
        return d->surface && d->kind == Device::MemoryDc ? d->surface->height : c.screenHeight;
    default:
        return 0;
    }
}

HWND WindowFromDC(HDC hdc) {
    Device* d = findDevice(hdc);
    return d ? d->hwnd : nullptr;
}

// ---- Objects --------------------------------------------------------------------------------------------------------

HGDIOBJ GetStockObject(int index) {
    // The handle is computed, not looked up; the object behind it is made when findObject first
    // needs the stock table.
    if (index < 0 || index >= kStockCount || (index > NULL_PEN && index < ANSI_VAR_FONT)) return nullptr;
    return handleFromValue<HGDIOBJ>(kStockObjectBase + static_cast<uintptr_t>(index) * 4);
}

DWORD GetSysColor(int index) {
    return sysColor(index);
}

HBRUSH GetSysColorBrush(int index) {
    if (index < 0 || index >= kSysColorCount) return nullptr;
    return handleFromValue<HBRUSH>(kSysColorBrushBase + static_cast<uintptr_t>(index) * 4);
}

HPEN CreatePen(int style, int width, COLORREF color) {
    auto o = std::make_unique<GdiObject>(GdiObject(GdiObject::Pen));
    o->penStyle = style;
    o->penWidth = std::max(width, 1);
    o->color = color & 0xFFFFFF;
    return static_cast<HPEN>(addObject(std::move(o)));
}

HBRUSH CreateSolidBrush(COLORREF color) {
    auto o = std::make_unique<GdiObject>(GdiObject(GdiObject::Brush));
    o->color = color & 0xFFFFFF;
    return static_cast<HBRUSH>(addObject(std::move(o)));
}

HFONT CreateFontA(int height, int width, int, int, int weight, DWORD italic, DWORD, DWORD, DWORD, DWORD, DWORD,
                  DWORD quality, DWORD, LPCSTR face) {
    auto o = std::make_unique<GdiObject>(GdiObject(GdiObject::Font));
    o->font = openFont(face ? face : "", height, weight, italic != 0, quality, width);
    return static_cast<HFONT>(addObject(std::move(o)));
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT, void** bits, HANDLE, DWORD) {
    // Cleared first, so a caller finds null after every failure that follows.
    if (bits) *bits = nullptr;
    if (!info) return nullptr;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    int width = h.biWidth;
    // INT32_MIN has no positive counterpart; 0 sends it to the refusal below.
    int height = h.biHeight == INT32_MIN ? 0 : std::abs(h.biHeight);
    if ((h.biBitCount != 24 && h.biBitCount != 32) || h.biCompression != BI_RGB || width <= 0 || height <= 0 ||
        width > kMaxSurfaceSide || height > kMaxSurfaceSide) {
        desktop().lastError = ERROR_INVALID_PARAMETER;
        return nullptr;
    }
    auto o = std::make_unique<GdiObject>(GdiObject(GdiObject::Bitmap));
    // A positive height means the rows are stored bottom-up, a negative one top-down, as in DIB
    // headers.
    o->surface = Surface::make(width, height, h.biBitCount, h.biHeight > 0);
    // The caller writes straight into the surface's storage; the pointer lasts as long as the
    // surface does.
    if (bits) *bits = o->surface->bits;
    return static_cast<HBITMAP>(addObject(std::move(o)));
}

HBITMAP CreateCompatibleBitmap(HDC, int width, int height) {
    if (width <= 0 || height <= 0 || width > kMaxSurfaceSide || height > kMaxSurfaceSide) return nullptr;
    auto o = std::make_unique<GdiObject>(GdiObject(GdiObject::Bitmap));
    o->surface = Surface::make(width, height, 32, false);
    return static_cast<HBITMAP>(addObject(std::move(o)));
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) {
    Device* d = findDevice(hdc);
    GdiObject* o = findObject(object);
    if (!d || !o) return nullptr;
    HGDIOBJ* slot = nullptr;
    switch (o->kind) {
    case GdiObject::Pen:
        slot = &d->pen;
        break;
    case GdiObject::Brush:
        slot = &d->brush;
        break;
    case GdiObject::Font:
        slot = &d->font;
        break;
    case GdiObject::Bitmap:
        if (d->kind != Device::MemoryDc) return nullptr;
        slot = &d->bitmap;
        // The device shares the bitmap's surface, so drawing through the device changes the
        // bitmap.
        d->surface = o->surface;
        d->visible = Rects{RECT{0, 0, o->surface->width, o->surface->height}};
        break;
    case GdiObject::Region:
        // Selecting a region sets the clip region (a copy) and answers the region type, as Win32 does.
        return reinterpret_cast<HGDIOBJ>(static_cast<uintptr_t>(SelectClipRgn(hdc, static_cast<HRGN>(object))));
    }
    HGDIOBJ old = *slot;
    // The old object is let go before the new one is counted, so selecting the same object again
    // leaves its count unchanged.
    if (GdiObject* prev = findObject(old)) prev->selectedIn = std::max(0, prev->selectedIn - 1);
    *slot = object;
    o->selectedIn++;
    if (!old && o->kind == GdiObject::Bitmap) {
        // A memory device starts with a 1 x 1 bitmap of its own; answer a stand-in that can be selected back.
        GdiState& g = gdi();
        // Made when first needed, shared by later devices, and made again if it was deleted.
        // Selecting it back releases the caller's bitmap, which can then be deleted.
        if (!g.defaultBitmap || !findObject(g.defaultBitmap)) g.defaultBitmap = CreateCompatibleBitmap(nullptr, 1, 1);
        return g.defaultBitmap;
    }
    return old;
}

BOOL DeleteObject(HGDIOBJ object) {
    GdiState& g = gdi();
    auto it = g.objects.find(handleValue(object));
    if (it == g.objects.end()) return findObject(object) ? TRUE : FALSE; // stock objects: nothing to do
    // An object still selected into a device is not deleted, as on Windows.
    if (it->second->selectedIn > 0) return FALSE;
    g.objects.erase(it);
    return TRUE;
}

// ---- Attributes -----------------------------------------------------------------------------------------------------

#define QX_DEVICE_OR(value)                                                                                            \
    Device* d = findDevice(hdc);                                                                                       \
    if (!d) return value

COLORREF SetTextColor(HDC hdc, COLORREF color) {
    QX_DEVICE_OR(CLR_INVALID);
    COLORREF old = d->textColor;
    d->textColor = color & 0xFFFFFF;
    return old;
}
COLORREF GetTextColor(HDC hdc) {
    QX_DEVICE_OR(CLR_INVALID);
    return d->textColor;
}
COLORREF SetBkColor(HDC hdc, COLORREF color) {
    QX_DEVICE_OR(CLR_INVALID);
    COLORREF old = d->bkColor;
    d->bkColor = color & 0xFFFFFF;
    return old;
}
int SetBkMode(HDC hdc, int mode) {
    QX_DEVICE_OR(0);
    if (mode != TRANSPARENT && mode != OPAQUE) return 0;
    int old = d->bkMode;
    d->bkMode = mode;
    return old;
}
BOOL GetWindowOrgEx(HDC hdc, POINT* out) {
    QX_DEVICE_OR(FALSE);
    if (out) *out = d->windowOrg;
    return TRUE;
}
BOOL SetWindowOrgEx(HDC hdc, int x, int y, POINT* old) {
    QX_DEVICE_OR(FALSE);
    if (old) *old = d->windowOrg;
    // Shifts later drawing through toDevice and later clip rectangles through logicalToClip; a
    // clip already set does not move.
    d->windowOrg = POINT{x, y};
    return TRUE;
}

// ---- Regions --------------------------------------------------------------------------------------------------------

namespace {
GdiObject* region(HRGN h) {
    GdiObject* o = findObject(h);
    return o && o->kind == GdiObject::Region ? o : nullptr;
}
HRGN addRegion(Rects rects) {
    auto o = std::make_unique<GdiObject>(GdiObject(GdiObject::Region));
    o->rects = std::move(rects);
    return static_cast<HRGN>(addObject(std::move(o)));
}
int regionType(const Rects& r) {
    return r.empty() ? NULLREGION : (r.size() == 1 ? SIMPLEREGION : COMPLEXREGION);
}
} // namespace

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
    // Corners may come in either order: left 10 and right 2 give 2 to 10. Equal edges give an
    // empty region, which still gets a handle.
    RECT r{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
    return addRegion(empty(r) ? Rects{} : Rects{r});
}

HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode) {
    // One or two points are accepted and give an empty region, as polygonRects needs three.
    if (!points || count < 0) return nullptr;
    return addRegion(polygonRects(points, count, fillMode));
}

int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode) {
    GdiObject* d = region(dest);
    GdiObject* x = region(a);
    // A copy needs no second region, so b is ignored and y repeats x just to pass the test below.
    GdiObject* y = mode == RGN_COPY ? x : region(b);
    if (!d || !x || !y) return ERROR;
    // The result is built apart and stored at the end, because dest may be the same region as a or
    // b.
    Rects r;
    switch (mode) {
    case RGN_AND:
        r = intersectRects(x->rects, y->rects);
        break;
    case RGN_OR:
        r = unionRects(x->rects, y->rects);
        break;
    case RGN_XOR:
        // The two differences have no common points: {0,0,10,10} and {5,0,15,10} give {0,0,5,10}
        // and {10,0,15,10}.
        r = unionRects(subtractRects(x->rects, y->rects), subtractRects(y->rects, x->rects));
        break;
    case RGN_DIFF:
        r = subtractRects(x->rects, y->rects);
        break;
    case RGN_COPY:
        r = x->rects;
        break;
    default:
        return ERROR;
    }
    d->rects = std::move(r);
    return regionType(d->rects);
}

int GetRgnBox(HRGN rgn, RECT* out) {
    GdiObject* o = region(rgn);
    if (!o || !out) return ERROR;
    *out = boundsOf(o->rects);
    return regionType(o->rects);
}

BOOL PtInRegion(HRGN rgn, int x, int y) {
    GdiObject* o = region(rgn);
    if (!o) return FALSE;
    for (const RECT& r : o->rects) {
        if (PtInRect(&r, POINT{x, y})) return TRUE;
    }
    return FALSE;
}

int SelectClipRgn(HDC hdc, HRGN rgn) {
    QX_DEVICE_OR(ERROR);
    if (!rgn) {
        d->clip.reset();
        return regionType(d->visible);
    }
    GdiObject* o = region(rgn);
    if (!o) return ERROR;
    // A copy: changing or deleting the region later does not affect the device.
    d->clip = o->rects;
    return regionType(effectiveClip(*d));
}

int GetClipRgn(HDC hdc, HRGN rgn) {
    Device* d = findDevice(hdc);
    GdiObject* o = region(rgn);
    if (!d || !o) return -1;
    // 0 means no clip is set and leaves rgn untouched; 1 means it received a copy, in coordinates
    // relative to the device's origin.
    if (!d->clip) return 0;
    o->rects = *d->clip;
    return 1;
}

namespace {
// The clip region to narrow: the device's own, or everything it can reach when it has none.
Rects& clipForChange(Device& d) {
    if (!d.clip) {
        Rects all;
        for (RECT r : d.visible) {
            // visible is in surface coordinates and a clip is relative to the origin, so the
            // origin is taken off; effectiveClip adds it back.
            OffsetRect(&r, -d.origin.x, -d.origin.y);
            all.push_back(r);
        }
        d.clip = all;
    }
    return *d.clip;
}
RECT logicalToClip(const Device& d, int left, int top, int right, int bottom) {
    return RECT{left - d.windowOrg.x, top - d.windowOrg.y, right - d.windowOrg.x, bottom - d.windowOrg.y};
}
} // namespace

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
    QX_DEVICE_OR(ERROR);
    Rects& c = clipForChange(*d);
    c = intersectRects(c, Rects{logicalToClip(*d, left, top, right, bottom)});
    return regionType(effectiveClip(*d));
}

int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom) {
    QX_DEVICE_OR(ERROR);
    Rects& c = clipForChange(*d);
    // On a device without a clip this cuts a hole in a copy of visible; d->visible stays whole.
    c = subtractRects(c, Rects{logicalToClip(*d, left, top, right, bottom)});
    return regionType(effectiveClip(*d));
}

#undef QX_DEVICE_OR

// ---- Rectangle helpers ----------------------------------------------------------------------------------------------

BOOL CopyRect(RECT* out, const RECT* rect) {
    if (!out || !rect) return FALSE;
    *out = *rect;
    return TRUE;
}
BOOL InflateRect(RECT* rect, int dx, int dy) {
    if (!rect) return FALSE;
    // Both sides move, so dx 2 makes a width of 10 into 14; a negative value shrinks and can
    // invert the rectangle.
    rect->left -= dx;
    rect->right += dx;
    rect->top -= dy;
    rect->bottom += dy;
    return TRUE;
}
BOOL OffsetRect(RECT* rect, int dx, int dy) {
    if (!rect) return FALSE;
    rect->left += dx;
    rect->right += dx;
    rect->top += dy;
    rect->bottom += dy;
    return TRUE;
}
BOOL PtInRect(const RECT* rect, POINT p) {
    // Right and bottom edges lie outside: for left 0 and right 10, x 9 is in and x 10 is not. A
    // null rectangle contains nothing.
    return rect && p.x >= rect->left && p.x < rect->right && p.y >= rect->top && p.y < rect->bottom;
}

} // namespace win32
