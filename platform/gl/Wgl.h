// Wgl: the part of the Windows OpenGL binding that the renderer calls (pixel formats on window and memory devices,
// contexts, the current context, buffer swaps and the pbuffer extension entry points fetched by name), standing on
// Mesa's EGL with the surfaceless platform. Every device draws into a framebuffer object of its own size; what is
// drawn reaches the device's pixel memory (the window's framebuffer or the DIB section) at the swap or at
// finishDrawing(), where the drawing would be there on Windows; what the caller writes into the memory afterwards
// stays until the next of these.
//
//   HDC dc = createMemoryDevice(memory);                 // memory: the DIB section's pixels, bottom row first
//   PIXELFORMATDESCRIPTOR pfd = {...};                   // draw to bitmap, support OpenGL, 32 bits, depth 24
//   SetPixelFormat(dc, ChoosePixelFormat(dc, &pfd), &pfd);
//   HGLRC rc = wglCreateContext(dc);
//   wglMakeCurrent(dc, rc);  ... GL 1.1 drawing ...  finishDrawing();   // the memory now holds the picture
//   wglMakeCurrent(nullptr, nullptr); wglDeleteContext(rc); deleteDevice(dc);
//
// Devices and contexts are owned by the caller through these calls (create / delete); the layer owns the EGL
// display, which lives until the process ends. A memory device reports no alpha bits, as the Windows bitmap format
// does, so its readers take alpha from depth. Host thread only.
#pragma once

#include <cstdint>

namespace qx::wgl {

using BOOL = int32_t;
using PROC = void (*)();

// Pixel memory a device draws into, as the GDI layer hands it over: `bits` is the first byte of OpenGL's row 0 (the
// bottom row of the image), `stride` the bytes from one row to the row above it (negative for memory stored top row
// first). 32 bits a pixel (blue, green, red and a fourth byte) or 24 (blue, green, red); memory whose rows are
// shorter than a row of pixels is never written.
struct PixelMemory {
    uint8_t* bits = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t stride = 0;
    int32_t bitsPerPixel = 32;
};

struct Device;
struct Context;
using HDC = Device*;
using HGLRC = Context*;

constexpr uint32_t PFD_DOUBLEBUFFER = 0x00000001;
constexpr uint32_t PFD_DRAW_TO_WINDOW = 0x00000004;
constexpr uint32_t PFD_DRAW_TO_BITMAP = 0x00000008;
constexpr uint32_t PFD_SUPPORT_GDI = 0x00000010;
constexpr uint32_t PFD_SUPPORT_OPENGL = 0x00000020;
constexpr uint8_t PFD_TYPE_RGBA = 0;
constexpr uint8_t PFD_MAIN_PLANE = 0;

struct PIXELFORMATDESCRIPTOR {
    uint16_t nSize = sizeof(PIXELFORMATDESCRIPTOR);
    uint16_t nVersion = 1;
    uint32_t dwFlags = 0;
    uint8_t iPixelType = PFD_TYPE_RGBA;
    uint8_t cColorBits = 0;
    uint8_t cRedBits = 0, cRedShift = 0, cGreenBits = 0, cGreenShift = 0, cBlueBits = 0, cBlueShift = 0;
    uint8_t cAlphaBits = 0, cAlphaShift = 0;
    uint8_t cAccumBits = 0, cAccumRedBits = 0, cAccumGreenBits = 0, cAccumBlueBits = 0, cAccumAlphaBits = 0;
    uint8_t cDepthBits = 0;
    uint8_t cStencilBits = 0;
    uint8_t cAuxBuffers = 0;
    uint8_t iLayerType = PFD_MAIN_PLANE;
    uint8_t bReserved = 0;
    uint32_t dwLayerMask = 0, dwVisibleMask = 0, dwDamageMask = 0;
};

// Device capability index of GetDeviceCaps.
constexpr int32_t BITSPIXEL = 12;

// Devices the GDI layer makes: a window's (GetDC) and a memory device with a DIB section selected into it. The
// window device presents at SwapBuffers; screenBits is the display's depth it reports.
HDC createWindowDevice(const PixelMemory& framebuffer, int32_t screenBits);
HDC createMemoryDevice(const PixelMemory& dib);
// The screen's device (GetDC of no window): only a source for pbuffers.
HDC createScreenDevice();
// The window was resized: its framebuffer moved (ReleaseDC and GetDC again does the same).
void setDevicePixels(HDC device, const PixelMemory& pixels);
// Ends a device made above (ReleaseDC / DeleteDC). A device still current with a context stops being current.
void deleteDevice(HDC device);

int32_t GetDeviceCaps(HDC device, int32_t index);

// 0 when the descriptor asks for a target the device cannot be (a window format on a memory device and so on).
int32_t ChoosePixelFormat(HDC device, const PIXELFORMATDESCRIPTOR* descriptor);
// False for a format index the device does not offer.
BOOL SetPixelFormat(HDC device, int32_t format, const PIXELFORMATDESCRIPTOR* descriptor);
int32_t GetPixelFormat(HDC device);
// Fills *out when out is not null; answers the number of formats, 0 for a bad device.
int32_t DescribePixelFormat(HDC device, int32_t format, uint32_t bytes, PIXELFORMATDESCRIPTOR* out);

// Null when the device has no pixel format yet or the driver refuses a context.
HGLRC wglCreateContext(HDC device);
// Null device and context release the current context. A context can only be made current on a device of the
// pixel format it was made for.
BOOL wglMakeCurrent(HDC device, HGLRC context);
BOOL wglDeleteContext(HGLRC context);
HGLRC wglGetCurrentContext();
// A number no other context of the process ever had: caches keyed by context tell a new context from a deleted one
// that had the same handle. 0 for null.
uint64_t contextSerial(HGLRC context);
HDC wglGetCurrentDC();
// The WGL extension entry points by name, only while a context is current; null for names the layer lacks.
PROC wglGetProcAddress(const char* name);
// Double-buffered windows show the back buffer; a single-buffered device writes its memory.
BOOL SwapBuffers(HDC device);

// glFinish, then the current device's memory holds what was drawn (what GDI's own drawing would have put there).
void finishDrawing();
// Where the pixels of the current device are read after a swap: OpenGL's front buffer on Windows. Devices here keep
// one colour buffer, so both readings give what the last pass drew.
void readFromFrontBuffer(bool front);

// WGL_ARB_pixel_format and WGL_ARB_pbuffer, as the probe fetches them.
constexpr int32_t WGL_DRAW_TO_WINDOW_ARB = 0x2001;
constexpr int32_t WGL_DRAW_TO_BITMAP_ARB = 0x2002;
constexpr int32_t WGL_SUPPORT_OPENGL_ARB = 0x2010;
constexpr int32_t WGL_DOUBLE_BUFFER_ARB = 0x2011;
constexpr int32_t WGL_PIXEL_TYPE_ARB = 0x2013;
constexpr int32_t WGL_RED_BITS_ARB = 0x2015;
constexpr int32_t WGL_GREEN_BITS_ARB = 0x2017;
constexpr int32_t WGL_BLUE_BITS_ARB = 0x2019;
constexpr int32_t WGL_ALPHA_BITS_ARB = 0x201B;
constexpr int32_t WGL_DEPTH_BITS_ARB = 0x2022;
constexpr int32_t WGL_TYPE_RGBA_ARB = 0x202B;
constexpr int32_t WGL_DRAW_TO_PBUFFER_ARB = 0x202D;
constexpr int32_t WGL_PBUFFER_WIDTH_ARB = 0x2034;
constexpr int32_t WGL_PBUFFER_HEIGHT_ARB = 0x2035;

struct Pbuffer;
using HPBUFFERARB = Pbuffer*;

using PFNWGLGETEXTENSIONSSTRINGARBPROC = const char* (*)(HDC);
using PFNWGLGETEXTENSIONSSTRINGEXTPROC = const char* (*)();
using PFNWGLCHOOSEPIXELFORMATARBPROC = BOOL (*)(HDC, const int32_t*, const float*, uint32_t, int32_t*, uint32_t*);
using PFNWGLCREATEPBUFFERARBPROC = HPBUFFERARB (*)(HDC, int32_t, int32_t, int32_t, const int32_t*);
using PFNWGLDESTROYPBUFFERARBPROC = BOOL (*)(HPBUFFERARB);
using PFNWGLGETPBUFFERDCARBPROC = HDC (*)(HPBUFFERARB);
using PFNWGLRELEASEPBUFFERDCARBPROC = int32_t (*)(HPBUFFERARB, HDC);
using PFNWGLQUERYPBUFFERARBPROC = BOOL (*)(HPBUFFERARB, int32_t, int32_t*);

// The driver's name and version ("Mesa 22.3.6 llvmpipe ..."), recorded beside golden images; empty without EGL.
const char* driverDescription();
// Whether EGL with the surfaceless platform and a desktop OpenGL context is available at all.
bool driverAvailable();
// Why it is not, in a few words naming EGL's error ("no EGL driver offers a display ..."); empty when it is.
const char* driverFailure();

// Tests: the extension string the driver answers instead of its own (null restores it), and the count of live
// devices and contexts.
void setExtensionsStringForTest(const char* extensions);
int32_t liveObjectCountForTest();

} // namespace qx::wgl
