// The internal records of the GDI half of the layer: surfaces, objects and device contexts. Shared by the layer's own
// sources and its display presenter (platform/x11) only; the state hangs off the desktop, so resetDesktop() frees it.
#pragma once

#include "platform/win32/DesktopState.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/Snapshot.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace win32::detail {

// Handle numbers of GDI objects and devices, apart from windows' and below 0x08000000 like them.
inline constexpr uintptr_t kStockObjectBase = 0x00F00000;
inline constexpr uintptr_t kSysColorBrushBase = 0x00F10000;
inline constexpr uintptr_t kFirstObjectHandle = 0x01000000;
inline constexpr uintptr_t kFirstDcHandle = 0x02000000;
// DIB sections and framebuffers larger than this on a side are refused: a hostile header must not ask for gigabytes.
inline constexpr int kMaxSurfaceSide = 16384;

// Pixels of a surface: 32-bit BGRX or 24-bit BGR rows of `stride` bytes, top-down or bottom-up.
struct Surface {
    int width = 0;
    int height = 0;
    int bpp = 32;
    int stride = 0;
    bool bottomUp = false;
    uint8_t* bits = nullptr;
    std::vector<uint8_t> storage;

    uint8_t* row(int y) { return bits + static_cast<size_t>(bottomUp ? height - 1 - y : y) * stride; }
    uint32_t get(int x, int y); // 0x00RRGGBB
    void put(int x, int y, uint32_t rgb);
    void fillSpan(int y, int x0, int x1, uint32_t rgb);
    void invertSpan(int y, int x0, int x1);
    static std::shared_ptr<Surface> make(int width, int height, int bpp, bool bottomUp);
};

using Rects = std::vector<RECT>;

// Region arithmetic on lists of disjoint rectangles.
Rects intersectRects(const Rects& a, const Rects& b);
Rects subtractRects(const Rects& a, const Rects& b);
Rects unionRects(const Rects& a, const Rects& b);
Rects polygonRects(const POINT* points, int count, int fillMode);
RECT boundsOf(const Rects& r);

struct FontInstance; // a FreeType face at one size (Text.cpp)

struct GdiObject {
    enum Kind { Pen, Brush, Font, Bitmap, Region };
    explicit GdiObject(Kind k) : kind(k) {}
    Kind kind;
    bool stock = false;
    int penStyle = PS_SOLID;
    int penWidth = 1;
    COLORREF color = 0;
    bool nullBrush = false;
    std::shared_ptr<Surface> surface;
    Rects rects;
    std::shared_ptr<FontInstance> font;
    int selectedIn = 0; // how many devices hold it
};

struct PathFigure {
    std::vector<std::pair<double, double>> points;
    bool closed = false;
};

struct Device {
    enum Kind { WindowDc, ScreenDc, MemoryDc } kind = MemoryDc;
    HWND hwnd = nullptr;
    bool paint = false; // from BeginPaint
    std::shared_ptr<Surface> surface;
    POINT origin{};            // device point of the window's client (0, 0) on the surface
    Rects visible;             // surface rectangles the device may touch
    std::optional<Rects> clip; // the application's clip region, device coordinates (relative to origin)
    HGDIOBJ pen = nullptr, brush = nullptr, font = nullptr, bitmap = nullptr;
    COLORREF textColor = 0x000000;
    COLORREF bkColor = 0xFFFFFF;
    int bkMode = OPAQUE;
    int polyFillMode = ALTERNATE;
    POINT pos{};
    POINT windowOrg{};
    bool inPath = false;
    bool pathDone = false;
    std::vector<PathFigure> path;
};

struct GdiState {
    std::map<uintptr_t, std::unique_ptr<GdiObject>> objects;
    uintptr_t nextObject = kFirstObjectHandle;
    std::map<uintptr_t, std::unique_ptr<Device>> devices;
    uintptr_t nextDevice = kFirstDcHandle;
    std::map<HWND, std::shared_ptr<Surface>> framebuffers; // top-level windows
    std::shared_ptr<Surface> screen;
    // The screen is composed again only when a window device was released or the windows moved since the last
    // composition, so XOR outlines drawn on the screen (drag feedback) stay until they are drawn again.
    uint64_t windowDrawStamp = 0;
    uint64_t screenStamp = 0;
    std::vector<std::pair<HWND, RECT>> screenLayout;
    std::shared_ptr<void> fonts;                        // the font library and its faces (Text.cpp)
    std::vector<std::unique_ptr<GdiObject>> stock;      // by stock index
    std::vector<std::unique_ptr<GdiObject>> sysBrushes; // by system colour index
    HGDIOBJ defaultBitmap = nullptr;                    // what SelectObject answers for a memory device's first bitmap
    bool watchingText = false;                          // DrawTextA notes texts that pass their rectangle
    std::vector<TextOverflow> textOverflows;
};

GdiState& gdi();
GdiObject* findObject(HGDIOBJ h);
Device* findDevice(HDC h);
std::shared_ptr<Surface> framebufferOf(HWND topLevel); // made or resized to the window's outer size
// Draws the frame and caption of a top-level window into its framebuffer (outside the client area, which no
// device of the window can reach), so that snapshots and the screen show them.
void paintFrame(HWND topLevel);
Rects effectiveClip(Device& d);                // visible ∩ clip, surface coordinates
POINT toDevice(const Device& d, int x, int y); // logical to surface coordinates
uint32_t rgbOf(COLORREF c);                    // COLORREF to 0x00RRGGBB
COLORREF colorrefOf(uint32_t rgb);
void fillRects(Device& d, const Rects& surfaceRects, uint32_t rgb);
void onWindowFreed(HWND hwnd);

// Text (Text.cpp).
// width: the average character width asked for (0: the face's own proportions).
std::shared_ptr<FontInstance> openFont(const char* face, int height, int weight, bool italic, DWORD quality,
                                       int width = 0);
struct TextMetrics {
    int ascent, descent, averageWidth, maxWidth;
};
TextMetrics fontMetrics(FontInstance& f);
int textWidth(FontInstance& f, const char* text, int length);
void drawText(Device& d, FontInstance& f, int x, int yTop, const char* text, int length, const Rects& clip);
FontInstance& fontOf(Device& d);

} // namespace win32::detail
