/*
 * Describes the pixel formats of window and bitmap contexts, finds out once whether the driver
 * offers pbuffers, and wraps a pbuffer with its context as a render target. The probe opens a
 * throwaway window context and keeps the function pointers and pixel format it finds in one shared
 * record. PbufferTarget works through that record from creation to destruction, so its constructor
 * runs the probe first.
 */
#include "render/gl/GLTargets.h"

#include "scene/ports/ktPicture.h"

#include <cstring>

namespace qx {

using namespace wgl;

PIXELFORMATDESCRIPTOR windowPixelFormat(int32_t screenBits) {
    PIXELFORMATDESCRIPTOR pfd;
    pfd.dwFlags = PFD_DOUBLEBUFFER | PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL;
    pfd.iPixelType = PFD_TYPE_RGBA;
    pfd.cColorBits = static_cast<uint8_t>(screenBits);
    pfd.cAlphaBits = 8;
    pfd.cDepthBits = 32;
    pfd.iLayerType = PFD_MAIN_PLANE;
    return pfd;
}

// Shifts 16, 8 and 0 make red 255, green 128, blue 0 the value 0x00FF8000, which lies in memory as
// the bytes 0, 128, 255, 0 of a DIB. Double buffering is left out because it does not go together
// with GDI support.
PIXELFORMATDESCRIPTOR bitmapPixelFormat() {
    PIXELFORMATDESCRIPTOR pfd;
    pfd.dwFlags = PFD_DRAW_TO_BITMAP | PFD_SUPPORT_GDI | PFD_SUPPORT_OPENGL;
    pfd.iPixelType = PFD_TYPE_RGBA;
    pfd.cColorBits = 32;
    pfd.cRedBits = 8;
    pfd.cRedShift = 16;
    pfd.cGreenBits = 8;
    pfd.cGreenShift = 8;
    pfd.cBlueBits = 8;
    pfd.cBlueShift = 0;
    pfd.cAlphaBits = 0;
    pfd.cDepthBits = 24;
    pfd.iLayerType = PFD_MAIN_PLANE;
    return pfd;
}

PIXELFORMATDESCRIPTOR probePixelFormat() {
    return windowPixelFormat(32);
}

bool hasWholeExtensionName(const char* list, const char* name) {
    // An empty name would be found in any list, so it is refused.
    if (list == nullptr || name == nullptr || name[0] == '\0') return false;
    const size_t length = std::strlen(name);
    // If WGL_ARB_pbuffer is wanted and WGL_ARB_pbuffer_x comes first, the hit is followed by an
    // underscore and the search resumes one character on. at[length] is at worst the list's
    // terminator.
    for (const char* at = std::strstr(list, name); at != nullptr; at = std::strstr(at + 1, name)) {
        const char after = at[length];
        if (after == ' ' || after == '\0') return true;
    }
    return false;
}

PixelMemory pictureMemory(ktPicture& picture) {
    PixelMemory m;
    if (!picture.isValid()) return m;
    m.bits = picture.pixel(0, 0);
    m.width = picture.width();
    m.height = picture.height();
    // Rows follow each other without padding: 100 pixels of 4 bytes give a stride of 400.
    m.stride = picture.width() * picture.bytesPerPixel();
    m.bitsPerPixel = picture.bitsPerPixel();
    return m;
}

namespace {

PbufferProbe& probeState() {
    static PbufferProbe probe;
    return probe;
}

// The probe's window stands in for a hidden, minimised 10 x 10 window of its own class.
constexpr int32_t kProbeWindowSide = 10;

} // namespace

const PbufferProbe& pbufferProbe() {
    return probeState();
}

// Clears the entry points as well, so no PbufferTarget may be alive: its destructor calls through
// them.
void resetPbufferProbe() {
    probeState() = PbufferProbe{};
}

bool probePbufferSupport() {
    PbufferProbe& p = probeState();
    if (p.probed) return p.supported;
    // Set before the work, so a failed probe is remembered and not tried again.
    p.probed = true;
    p.supported = false;
    ++p.runs;

    // Name and value pairs up to the closing 0. Asking for a single buffer means that no swap is
    // needed to finish a picture.
    const int32_t attributes[] = {WGL_SUPPORT_OPENGL_ARB,
                                  1,
                                  WGL_DRAW_TO_PBUFFER_ARB,
                                  1,
                                  WGL_PIXEL_TYPE_ARB,
                                  WGL_TYPE_RGBA_ARB,
                                  WGL_RED_BITS_ARB,
                                  8,
                                  WGL_GREEN_BITS_ARB,
                                  8,
                                  WGL_BLUE_BITS_ARB,
                                  8,
                                  WGL_ALPHA_BITS_ARB,
                                  8,
                                  WGL_DEPTH_BITS_ARB,
                                  24,
                                  WGL_DOUBLE_BUFFER_ARB,
                                  0,
                                  0};
    const float noFloats[] = {0.0f};

    PixelMemory none;
    none.width = none.height = kProbeWindowSide;
    HDC device = createWindowDevice(none, 32);
    const PIXELFORMATDESCRIPTOR pfd = probePixelFormat();
    const int32_t format = ChoosePixelFormat(device, &pfd);
    HGLRC context = nullptr;
    if (format != 0 && SetPixelFormat(device, format, &pfd)) {
        context = wglCreateContext(device);
        // wglGetProcAddress finds extension functions only while a context is current, so the
        // lookups have to lie between this call and the release below.
        if (context != nullptr && wglMakeCurrent(device, context)) {
            p.getExtensionsStringARB =
                reinterpret_cast<PFNWGLGETEXTENSIONSSTRINGARBPROC>(wglGetProcAddress("wglGetExtensionsStringARB"));
            p.getExtensionsStringEXT =
                reinterpret_cast<PFNWGLGETEXTENSIONSSTRINGEXTPROC>(wglGetProcAddress("wglGetExtensionsStringEXT"));
            p.choosePixelFormatARB =
                reinterpret_cast<PFNWGLCHOOSEPIXELFORMATARBPROC>(wglGetProcAddress("wglChoosePixelFormatARB"));
            p.createPbufferARB = reinterpret_cast<PFNWGLCREATEPBUFFERARBPROC>(wglGetProcAddress("wglCreatePbufferARB"));
            p.destroyPbufferARB =
                reinterpret_cast<PFNWGLDESTROYPBUFFERARBPROC>(wglGetProcAddress("wglDestroyPbufferARB"));
            p.getPbufferDCARB = reinterpret_cast<PFNWGLGETPBUFFERDCARBPROC>(wglGetProcAddress("wglGetPbufferDCARB"));
            p.releasePbufferDCARB =
                reinterpret_cast<PFNWGLRELEASEPBUFFERDCARBPROC>(wglGetProcAddress("wglReleasePbufferDCARB"));
            p.queryPbufferARB = reinterpret_cast<PFNWGLQUERYPBUFFERARBPROC>(wglGetProcAddress("wglQueryPbufferARB"));

            const char* extensions = nullptr;
            if (p.getExtensionsStringEXT != nullptr)
                extensions = p.getExtensionsStringEXT();
            else if (p.getExtensionsStringARB != nullptr)
                extensions = p.getExtensionsStringARB(device);
            if (extensions != nullptr && hasWholeExtensionName(extensions, "WGL_ARB_pixel_format") &&
                hasWholeExtensionName(extensions, "WGL_ARB_pbuffer") && p.choosePixelFormatARB != nullptr &&
                p.createPbufferARB != nullptr) {
                uint32_t count = 0;
                // At most one format is asked for. count starts at 0, so a call that fails without
                // writing it also means no support.
                p.choosePixelFormatARB(device, attributes, noFloats, 1, &p.pixelFormat, &count);
                p.supported = count != 0;
            }
            wglMakeCurrent(nullptr, nullptr);
        }
    }
    if (context != nullptr) wglDeleteContext(context);
    deleteDevice(device);
    return p.supported;
}

PbufferTarget::PbufferTarget(ktPicture& picture, bool& ok) {
    ok = false;
    if (!probePbufferSupport()) return;
    const PbufferProbe& p = pbufferProbe();
    // Entry points that went missing make the probe fail; a supported probe has all the ones used here.
    if (p.getPbufferDCARB == nullptr || p.releasePbufferDCARB == nullptr || p.destroyPbufferARB == nullptr) return;
    HDC screen = createScreenDevice();
    width_ = picture.width();
    height_ = picture.height();
    pbuffer_ = p.createPbufferARB(screen, p.pixelFormat, width_, height_, nullptr);
    deleteDevice(screen);
    // On this path pbuffer_ stays null, which tells the destructor that there is nothing to
    // release.
    if (pbuffer_ == nullptr) return;
    picture_ = &picture;
    deviceContext_ = p.getPbufferDCARB(pbuffer_);
    context_ = wglCreateContext(deviceContext_);
    // ok speaks for the pbuffer; a context that could not be created shows later, when makeCurrent
    // returns false.
    ok = true;
}

PbufferTarget::~PbufferTarget() {
    if (pbuffer_ == nullptr) return;
    const PbufferProbe& p = pbufferProbe();
    // The device context was obtained from the pbuffer and the OpenGL context was made on it, so
    // the pbuffer is destroyed last.
    p.releasePbufferDCARB(pbuffer_, deviceContext_);
    if (context_ != nullptr) wglDeleteContext(context_);
    p.destroyPbufferARB(pbuffer_);
}

bool PbufferTarget::makeCurrent() {
    return context_ != nullptr && wglMakeCurrent(deviceContext_, context_) != 0;
}

} // namespace qx
