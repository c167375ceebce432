/*
 * Turns window, memory and pbuffer devices into framebuffer objects inside surfaceless EGL
 * contexts and copies the finished pixels back to the caller's memory. A device needs a pixel
 * format before wglCreateContext, and wglMakeCurrent accepts only a device and context of equal
 * format; it then builds or resizes the framebuffer for that pair. Drawing stays in that
 * framebuffer until SwapBuffers or finishDrawing reads it back through writeOut. Two
 * function-local statics hold the shared state: the EGL driver, set up once on first need, and the
 * current pair with its counters. Devices and contexts point at each other, so deleting either one
 * first unlinks it from the other.
 */
#include "platform/gl/Wgl.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace qx::wgl {

namespace {

// The pixel formats every device offers, by index (1-based as on Windows). The window format keeps 8 alpha bits;
// the bitmap format has none, as the Windows bitmap format; the third serves pbuffers only.
enum FormatIndex : int32_t { kWindowFormat = 1, kBitmapFormat = 2, kPbufferFormat = 3, kFormatCount = 3 };

// Pbuffers larger than this are refused rather than asked of the driver: a frame size from the host could
// otherwise ask for gigabytes of renderbuffer.
constexpr int32_t kMaxPbufferSide = 16384;

// The kind decides which pixel format a device accepts, which depth it reports and whether its
// pixels are copied out to memory.
enum class DeviceKind { kWindow, kMemory, kScreen, kPbuffer };

// One device's framebuffer within one context. Framebuffer objects are not shared between
// contexts, so a device used with two contexts has two of these.
struct Attachment {
    Context* context = nullptr;
    GLuint framebuffer = 0;
    GLuint color = 0;
    GLuint depth = 0;
    // The size the storage was last allocated for; bindDeviceFramebuffer compares it with the
    // device's present size to notice a resize.
    int32_t width = 0;
    int32_t height = 0;
};

// Framebuffer object calls lie beyond GL 1.1, so they are fetched by name. The pointers stay null
// until initDriver has got a context out of the driver.
struct FboEntryPoints {
    PFNGLGENFRAMEBUFFERSPROC genFramebuffers = nullptr;
    PFNGLDELETEFRAMEBUFFERSPROC deleteFramebuffers = nullptr;
    PFNGLBINDFRAMEBUFFERPROC bindFramebuffer = nullptr;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC framebufferRenderbuffer = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC checkFramebufferStatus = nullptr;
    PFNGLGENRENDERBUFFERSPROC genRenderbuffers = nullptr;
    PFNGLDELETERENDERBUFFERSPROC deleteRenderbuffers = nullptr;
    PFNGLBINDRENDERBUFFERPROC bindRenderbuffer = nullptr;
    PFNGLRENDERBUFFERSTORAGEPROC renderbufferStorage = nullptr;
    bool complete() const {
        return genFramebuffers && deleteFramebuffers && bindFramebuffer && framebufferRenderbuffer &&
               checkFramebufferStatus && genRenderbuffers && deleteRenderbuffers && bindRenderbuffer &&
               renderbufferStorage;
    }
};

// Result of the single attempt to start EGL, good or bad, with what later calls need from it.
struct Driver {
    // Set before the first step of initDriver, so a failed start is remembered and not repeated.
    bool tried = false;
    bool ok = false;
    EGLDisplay display = EGL_NO_DISPLAY;
    // EGL_NO_CONFIG_KHR when no configuration matched.
    EGLConfig config = nullptr;
    FboEntryPoints fbo;
    // Stays empty until driverDescription has once managed to ask a context.
    std::string description;
    std::string failure;
};

// EGL's error as its name says it, for a one-line reason.
std::string eglErrorText() {
    // Reading the error also resets it to EGL_SUCCESS, so this must run straight after the failing
    // call and only once for it.
    const EGLint code = eglGetError();
    switch (code) {
    case EGL_NOT_INITIALIZED:
        return "EGL_NOT_INITIALIZED";
    case EGL_BAD_ALLOC:
        return "EGL_BAD_ALLOC";
    case EGL_BAD_CONFIG:
        return "EGL_BAD_CONFIG";
    case EGL_BAD_DISPLAY:
        return "EGL_BAD_DISPLAY";
    case EGL_BAD_MATCH:
        return "EGL_BAD_MATCH";
    case EGL_BAD_PARAMETER:
        return "EGL_BAD_PARAMETER";
    default: {
        char text[32];
        // Codes without a case above are given as a number: EGL_BAD_SURFACE, 0x300D, becomes "EGL
        // error 0x300d".
        std::snprintf(text, sizeof text, "EGL error 0x%04x", static_cast<unsigned>(code));
        return text;
    }
    }
}

Driver& driver() {
    static Driver d;
    return d;
}

// What is current, as the WGL side sees it. The context and device are set together and cleared
// together.
struct State {
    Context* currentContext = nullptr;
    Device* currentDevice = nullptr;
    // Kept apart from the text, so a test can also make the driver answer an empty extension
    // string.
    bool extensionsOverridden = false;
    std::string extensionsOverride;
    // Devices, contexts and pbuffers together: raised at each creation and lowered at each
    // deletion.
    int32_t liveObjects = 0;
    // Only ever grows, which is what keeps a serial from being given out twice.
    uint64_t contextsMade = 0;
};

State& state() {
    static State s;
    return s;
}

// Starts EGL in the order it requires: display, initialisation, configuration, API, then a trial
// context and the framebuffer entry points. Each failing step leaves its reason in failure, and
// later calls return the stored result.
bool initDriver() {
    Driver& d = driver();
    if (d.tried) return d.ok;
    d.tried = true;
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay == nullptr) {
        d.failure = "EGL offers no platform displays (no EGL driver could be loaded)";
        return false;
    }
    d.display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (d.display == EGL_NO_DISPLAY) {
        d.failure = "no EGL driver offers a display without a window system (" + eglErrorText() + ")";
        return false;
    }
    EGLint major = 0, minor = 0;
    if (!eglInitialize(d.display, &major, &minor)) {
        d.failure = "the EGL display did not initialise (" + eglErrorText() + ")";
        // Put back so that no later code takes the display for an initialised one.
        d.display = EGL_NO_DISPLAY;
        return false;
    }
    // Contexts draw only into framebuffer objects, so any desktop OpenGL configuration serves; without one the
    // context goes without (EGL_KHR_no_config_context).
    const EGLint attributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
    EGLint count = 0;
    // eglChooseConfig can succeed and still find nothing, so the count is checked as well as the
    // result.
    if (!eglChooseConfig(d.display, attributes, &d.config, 1, &count) || count < 1) d.config = EGL_NO_CONFIG_KHR;
    // EGL creates OpenGL ES contexts unless told otherwise, so this has to come before the first
    // eglCreateContext.
    if (!eglBindAPI(EGL_OPENGL_API)) {
        d.failure = "the EGL driver has no desktop OpenGL (" + eglErrorText() + ")";
        return false;
    }
    // A driver that cannot make a context at all is told now, once, rather than by every view that asks for one.
    const EGLContext probe = eglCreateContext(d.display, d.config, EGL_NO_CONTEXT, nullptr);
    if (probe == EGL_NO_CONTEXT) {
        d.failure = "the EGL driver makes no OpenGL context (" + eglErrorText() + ")";
        return false;
    }
    (void)eglDestroyContext(d.display, probe); // made only to ask
    d.fbo.genFramebuffers = reinterpret_cast<PFNGLGENFRAMEBUFFERSPROC>(eglGetProcAddress("glGenFramebuffers"));
    d.fbo.deleteFramebuffers = reinterpret_cast<PFNGLDELETEFRAMEBUFFERSPROC>(eglGetProcAddress("glDeleteFramebuffers"));
    d.fbo.bindFramebuffer = reinterpret_cast<PFNGLBINDFRAMEBUFFERPROC>(eglGetProcAddress("glBindFramebuffer"));
    d.fbo.framebufferRenderbuffer =
        reinterpret_cast<PFNGLFRAMEBUFFERRENDERBUFFERPROC>(eglGetProcAddress("glFramebufferRenderbuffer"));
    d.fbo.checkFramebufferStatus =
        reinterpret_cast<PFNGLCHECKFRAMEBUFFERSTATUSPROC>(eglGetProcAddress("glCheckFramebufferStatus"));
    d.fbo.genRenderbuffers = reinterpret_cast<PFNGLGENRENDERBUFFERSPROC>(eglGetProcAddress("glGenRenderbuffers"));
    d.fbo.deleteRenderbuffers =
        reinterpret_cast<PFNGLDELETERENDERBUFFERSPROC>(eglGetProcAddress("glDeleteRenderbuffers"));
    d.fbo.bindRenderbuffer = reinterpret_cast<PFNGLBINDRENDERBUFFERPROC>(eglGetProcAddress("glBindRenderbuffer"));
    d.fbo.renderbufferStorage =
        reinterpret_cast<PFNGLRENDERBUFFERSTORAGEPROC>(eglGetProcAddress("glRenderbufferStorage"));
    // Framebuffer objects are the only drawing target here, so a single absent entry point makes
    // the whole driver unusable.
    if (!d.fbo.complete()) {
        d.failure = "the OpenGL driver has no framebuffer objects";
        return false;
    }
    d.ok = true;
    return true;
}

} // namespace

// A drawing target behind an HDC. It may exist without pixel memory, as the screen's device and
// pbuffers do.
struct Device {
    DeviceKind kind = DeviceKind::kMemory;
    PixelMemory pixels;
    // Reported by GetDeviceCaps for window and screen devices; the other kinds report the depth of
    // their pixel memory.
    int32_t screenBits = 32;
    // 0 until a format is set; wglCreateContext refuses a device in that state.
    int32_t pixelFormat = 0;
    // At most one entry for each context, added the first time the pair is made current.
    std::vector<Attachment> attachments;
};

struct Context {
    EGLContext egl = EGL_NO_CONTEXT;
    uint64_t serial = 0;
    // Copied from the device at creation; wglMakeCurrent compares it with the format of the device
    // it is given.
    int32_t pixelFormat = 0;
    // The viewport is set from the device once in a context's life; after that it belongs to the
    // caller.
    bool viewportSet = false;
    std::vector<Device*> devices; // devices holding a framebuffer of this context
};

// The device is held by value and its HDC is the address of this member, so the HDC dies with the
// pbuffer.
struct Pbuffer {
    Device device;
    bool deviceHandedOut = false;
};

namespace {

// Fills the descriptor from scratch, so fields not named here get their defaults, such as 0
// stencil bits. The shifts put blue lowest, then green, then red, matching the byte order writeOut
// reads.
void describeFormat(int32_t format, PIXELFORMATDESCRIPTOR& pfd) {
    pfd = PIXELFORMATDESCRIPTOR{};
    pfd.iPixelType = PFD_TYPE_RGBA;
    pfd.cColorBits = 32;
    pfd.cRedBits = pfd.cGreenBits = pfd.cBlueBits = 8;
    pfd.cRedShift = 16;
    pfd.cGreenShift = 8;
    pfd.cBlueShift = 0;
    pfd.cDepthBits = 24;
    switch (format) {
    case kWindowFormat:
        pfd.dwFlags = PFD_DOUBLEBUFFER | PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL;
        pfd.cAlphaBits = 8;
        pfd.cAlphaShift = 24;
        break;
    case kBitmapFormat:
        pfd.dwFlags = PFD_DRAW_TO_BITMAP | PFD_SUPPORT_GDI | PFD_SUPPORT_OPENGL;
        break;
    default: // pbuffer
        pfd.dwFlags = PFD_SUPPORT_OPENGL;
        pfd.cAlphaBits = 8;
        pfd.cAlphaShift = 24;
        break;
    }
}

// Whether the device can take the format: windows and the probe window the window format, memory devices the
// bitmap format, pbuffers their own.
bool formatFitsDevice(const Device& device, int32_t format) {
    switch (device.kind) {
    case DeviceKind::kWindow:
        return format == kWindowFormat;
    case DeviceKind::kMemory:
        return format == kBitmapFormat;
    case DeviceKind::kPbuffer:
        return format == kPbufferFormat;
    case DeviceKind::kScreen:
        // No format fits the screen's device, so SetPixelFormat fails on it and no context can be
        // made from it.
        return false;
    }
    return false;
}

// At least 1, because a framebuffer with a zero-sized attachment is incomplete. A window of 0 by 0
// draws into 1 by 1, and memoryUsable then keeps that pixel from being copied anywhere.
int32_t deviceWidth(const Device& d) {
    return std::max(d.pixels.width, 1);
}
int32_t deviceHeight(const Device& d) {
    return std::max(d.pixels.height, 1);
}

// The pointer leads into the device's vector and holds only until an attachment is added or
// removed.
Attachment* attachmentFor(Device& device, Context* context) {
    for (Attachment& a : device.attachments)
        if (a.context == context) return &a;
    return nullptr;
}

// Storage for the attachment at the device's size; the context must be current.
bool allocateStorage(const Device& device, Attachment& a) {
    const FboEntryPoints& f = driver().fbo;
    // Allocating again for a resize keeps the same GL names but discards the old picture; what was
    // drawn before is undefined afterwards.
    a.width = deviceWidth(device);
    a.height = deviceHeight(device);
    f.bindRenderbuffer(GL_RENDERBUFFER, a.color);
    // No alpha in the bitmap format, so OpenGL itself answers 0 alpha bits there.
    f.renderbufferStorage(GL_RENDERBUFFER, device.pixelFormat == kBitmapFormat ? GL_RGB8 : GL_RGBA8, a.width, a.height);
    f.bindRenderbuffer(GL_RENDERBUFFER, a.depth);
    f.renderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, a.width, a.height);
    f.bindRenderbuffer(GL_RENDERBUFFER, 0);
    f.bindFramebuffer(GL_FRAMEBUFFER, a.framebuffer);
    f.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, a.color);
    f.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, a.depth);
    // The framebuffer is left bound here, since the status check applies to the bound one.
    return f.checkFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

// Binds the device's framebuffer in the current context, making or resizing it first.
bool bindDeviceFramebuffer(Device& device, Context* context) {
    const FboEntryPoints& f = driver().fbo;
    Attachment* a = attachmentFor(device, context);
    if (a == nullptr) {
        Attachment fresh;
        fresh.context = context;
        f.genFramebuffers(1, &fresh.framebuffer);
        f.genRenderbuffers(1, &fresh.color);
        f.genRenderbuffers(1, &fresh.depth);
        // Both sides of the link are recorded together: detachDevice and wglDeleteContext each
        // rely on the other's list being complete.
        device.attachments.push_back(fresh);
        context->devices.push_back(&device);
        // Taken only after push_back, which may move the vector's elements.
        a = &device.attachments.back();
        if (!allocateStorage(device, *a)) return false;
    } else if (a->width != deviceWidth(device) || a->height != deviceHeight(device)) {
        if (!allocateStorage(device, *a)) return false;
    }
    f.bindFramebuffer(GL_FRAMEBUFFER, a->framebuffer);
    // Draw and read buffers are state of the framebuffer object, so they are chosen after binding
    // it.
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    return true;
}

// Whether the memory can hold the device's picture: 24 or 32 bits a pixel and rows no shorter than a row of
// pixels, so that writing every row stays inside it.
bool memoryUsable(const PixelMemory& m) {
    if (m.bits == nullptr || m.width <= 0 || m.height <= 0) return false;
    if (m.bitsPerPixel != 24 && m.bitsPerPixel != 32) return false;
    // For 100 pixels at 24 bits a row takes 300 bytes: strides of 300, 304 and -304 pass, 296 does
    // not. The sum is done in 64 bits so a huge width cannot overflow.
    const int64_t rowBytes = int64_t(m.width) * (m.bitsPerPixel / 8);
    return std::llabs(int64_t(m.stride)) >= rowBytes;
}

// Copies the current framebuffer into the device's pixel memory, bottom row first. The bitmap format has no alpha:
// the fourth bytes of 32-bit memory are written 0.
void writeOut(Device& device) {
    const PixelMemory& m = device.pixels;
    if (!memoryUsable(m)) return;
    const int32_t bytes = m.bitsPerPixel / 8;
    const GLenum format = bytes == 4 ? GL_BGRA : GL_BGR;
    // The caller's own pack settings are saved here and come back at the pop, so reading out does
    // not disturb its later glReadPixels calls.
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    // With GL's default alignment of 4, a row of 101 pixels at 24 bits would be padded from 303 to
    // 304 bytes, and a single read into tightly packed memory would slant and run past its end.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    const int64_t rowBytes = int64_t(m.width) * bytes;
    // Only tightly packed, bottom-up memory can be filled in one read. Padded rows and negative
    // strides go row by row: with a stride of -400, row 1 lands 400 bytes before bits.
    if (m.stride == rowBytes) {
        glReadPixels(0, 0, m.width, m.height, format, GL_UNSIGNED_BYTE, m.bits);
    } else {
        for (int32_t y = 0; y < m.height; ++y)
            glReadPixels(0, y, m.width, 1, format, GL_UNSIGNED_BYTE,
                         m.bits + static_cast<ptrdiff_t>(y) * static_cast<ptrdiff_t>(m.stride));
    }
    glPopClientAttrib();
    // The bitmap format's storage is GL_RGB8, for which OpenGL reads alpha as 1, so the fourth
    // bytes arrive as 255 and have to be cleared. 24-bit memory has no such byte.
    if (device.pixelFormat == kBitmapFormat && bytes == 4) {
        for (int32_t y = 0; y < m.height; ++y) {
            uint8_t* row = m.bits + static_cast<ptrdiff_t>(y) * static_cast<ptrdiff_t>(m.stride);
            for (int32_t x = 0; x < m.width; ++x) row[4 * x + 3] = 0;
        }
    }
}

// Leaves nothing current, in EGL and in State alike. The framebuffer is unbound first, while the
// context is still current to take the call; wglMakeCurrent binds it again later.
void releaseCurrent() {
    State& s = state();
    if (s.currentContext != nullptr) {
        driver().fbo.bindFramebuffer(GL_FRAMEBUFFER, 0);
        eglMakeCurrent(driver().display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
    s.currentContext = nullptr;
    s.currentDevice = nullptr;
}

Device* newDevice(DeviceKind kind, const PixelMemory& pixels) {
    auto* d = new Device;
    d->kind = kind;
    d->pixels = pixels;
    ++state().liveObjects;
    return d;
}

// Forgets the device's framebuffers; their GL names go with their contexts.
// The framebuffer and renderbuffers of a device going away, deleted in the context that made them: a context
// outlives many devices (a new picture size, a new view handed the same context), and names never deleted would
// hold their storage until the context goes. The current context stays current.
void deleteAttachmentObjects(const Attachment& a) {
    const FboEntryPoints& f = driver().fbo;
    // EGL is asked, not State, because detachDevice may just have released the current context.
    const EGLContext current = eglGetCurrentContext();
    // Names mean something only in the context that made them, so that one is made current for the
    // deletion. If that fails, the names stay until the context is destroyed.
    if (current != a.context->egl &&
        !eglMakeCurrent(driver().display, EGL_NO_SURFACE, EGL_NO_SURFACE, a.context->egl))
        return;
    f.deleteFramebuffers(1, &a.framebuffer);
    const GLuint renderbuffers[2] = {a.color, a.depth};
    f.deleteRenderbuffers(2, renderbuffers);
    // Puts back what was current before; if that was no context, none is current again.
    if (current != a.context->egl) eglMakeCurrent(driver().display, EGL_NO_SURFACE, EGL_NO_SURFACE, current);
}

// Cuts every link between a device and its contexts before the device is deleted. The contexts
// reached here are still alive, because wglDeleteContext removes its own attachments from the
// devices first.
void detachDevice(Device* device) {
    State& s = state();
    // Goes first so that State never points to a device about to be deleted.
    if (s.currentDevice == device) releaseCurrent();
    for (Attachment& a : device->attachments) {
        auto& list = a.context->devices;
        // This changes the context's list, not the attachments being walked, so the loop stays
        // valid.
        list.erase(std::remove(list.begin(), list.end(), device), list.end());
        deleteAttachmentObjects(a);
    }
    device->attachments.clear();
}

// Whole names of the extension string: every attribute pair of the list must hold for the format.
bool formatMatches(int32_t format, const int32_t* attributes) {
    PIXELFORMATDESCRIPTOR pfd;
    describeFormat(format, pfd);
    // The list is pairs of name and value ended by a 0 name. A null list asks for nothing, so
    // every format matches.
    for (const int32_t* a = attributes; a != nullptr && a[0] != 0; a += 2) {
        const int32_t value = a[1];
        switch (a[0]) {
        // Flags must agree both ways: a value of 0 asks for a format without the ability, not for
        // either kind.
        case WGL_SUPPORT_OPENGL_ARB:
            if ((value != 0) != ((pfd.dwFlags & PFD_SUPPORT_OPENGL) != 0)) return false;
            break;
        case WGL_DRAW_TO_WINDOW_ARB:
            if ((value != 0) != (format == kWindowFormat)) return false;
            break;
        case WGL_DRAW_TO_BITMAP_ARB:
            if ((value != 0) != (format == kBitmapFormat)) return false;
            break;
        case WGL_DRAW_TO_PBUFFER_ARB:
            if ((value != 0) != (format == kPbufferFormat)) return false;
            break;
        case WGL_DOUBLE_BUFFER_ARB:
            if ((value != 0) != ((pfd.dwFlags & PFD_DOUBLEBUFFER) != 0)) return false;
            break;
        case WGL_PIXEL_TYPE_ARB:
            if (value != WGL_TYPE_RGBA_ARB) return false;
            break;
        // Bit counts are minimums. Asking for 1 alpha bit passes the window and pbuffer formats
        // with their 8 and drops the bitmap format with 0; asking for 32 depth bits drops all
        // three, which have 24.
        case WGL_RED_BITS_ARB:
            if (value > pfd.cRedBits) return false;
            break;
        case WGL_GREEN_BITS_ARB:
            if (value > pfd.cGreenBits) return false;
            break;
        case WGL_BLUE_BITS_ARB:
            if (value > pfd.cBlueBits) return false;
            break;
        case WGL_ALPHA_BITS_ARB:
            if (value > pfd.cAlphaBits) return false;
            break;
        case WGL_DEPTH_BITS_ARB:
            if (value > pfd.cDepthBits) return false;
            break;
        default:
            return false; // an attribute this driver does not know matches no format
        }
    }
    return true;
}

const char* extensionsString() {
    State& s = state();
    // An overriding string stays valid only until the next setExtensionsStringForTest.
    if (s.extensionsOverridden) return s.extensionsOverride.c_str();
    return "WGL_ARB_extensions_string WGL_EXT_extensions_string WGL_ARB_pixel_format WGL_ARB_pbuffer";
}

const char* getExtensionsStringARB(HDC) {
    return extensionsString();
}
const char* getExtensionsStringEXT() {
    return extensionsString();
}

// Lists matching format indices in ascending order, up to maxFormats. Finding none is still
// success with a count of 0, so callers must look at the count. Asking only for
// WGL_DRAW_TO_PBUFFER_ARB = 1 gives the single index 3.
BOOL choosePixelFormatARB(HDC device, const int32_t* intAttributes, const float* floatAttributes, uint32_t maxFormats,
                          int32_t* formats, uint32_t* count) {
    if (count == nullptr) return 0;
    *count = 0;
    if (device == nullptr) return 0;
    if (floatAttributes != nullptr && floatAttributes[0] != 0.0f) return 1; // no float attribute is known
    for (int32_t f = 1; f <= kFormatCount && *count < maxFormats; ++f) {
        if (!formatMatches(f, intAttributes)) continue;
        // A null formats array is allowed and merely counts.
        if (formats != nullptr) formats[*count] = f;
        ++*count;
    }
    return 1;
}

// The device needs only to be non-null; nothing is taken from it. The format is already set, so
// wglCreateContext works without SetPixelFormat, and GL storage is made only when the pbuffer is
// first made current. The pixel memory has a size but no bits.
HPBUFFERARB createPbufferARB(HDC device, int32_t format, int32_t width, int32_t height, const int32_t*) {
    if (device == nullptr || format != kPbufferFormat) return nullptr;
    if (width <= 0 || height <= 0 || width > kMaxPbufferSide || height > kMaxPbufferSide) return nullptr;
    auto* p = new Pbuffer;
    p->device.kind = DeviceKind::kPbuffer;
    p->device.pixels.width = width;
    p->device.pixels.height = height;
    p->device.pixelFormat = kPbufferFormat;
    ++state().liveObjects;
    return p;
}

// The device inside must be detached before the delete, or contexts would keep pointers into freed
// memory.
BOOL destroyPbufferARB(HPBUFFERARB pbuffer) {
    if (pbuffer == nullptr) return 0;
    detachDevice(&pbuffer->device);
    delete pbuffer;
    --state().liveObjects;
    return 1;
}

HDC getPbufferDCARB(HPBUFFERARB pbuffer) {
    if (pbuffer == nullptr) return nullptr;
    pbuffer->deviceHandedOut = true;
    return &pbuffer->device;
}

// Stops the device being current but keeps its framebuffers; those go with the pbuffer or with
// their context.
int32_t releasePbufferDCARB(HPBUFFERARB pbuffer, HDC device) {
    if (pbuffer == nullptr || device != &pbuffer->device) return 0;
    if (state().currentDevice == device) releaseCurrent();
    pbuffer->deviceHandedOut = false;
    return 1;
}

// An attribute other than width or height fails and leaves *value as it was.
BOOL queryPbufferARB(HPBUFFERARB pbuffer, int32_t attribute, int32_t* value) {
    if (pbuffer == nullptr || value == nullptr) return 0;
    if (attribute == WGL_PBUFFER_WIDTH_ARB)
        *value = pbuffer->device.pixels.width;
    else if (attribute == WGL_PBUFFER_HEIGHT_ARB)
        *value = pbuffer->device.pixels.height;
    else
        return 0;
    return 1;
}

} // namespace

HDC createWindowDevice(const PixelMemory& framebuffer, int32_t screenBits) {
    Device* d = newDevice(DeviceKind::kWindow, framebuffer);
    d->screenBits = screenBits;
    return d;
}

HDC createMemoryDevice(const PixelMemory& dib) {
    return newDevice(DeviceKind::kMemory, dib);
}

HDC createScreenDevice() {
    return newDevice(DeviceKind::kScreen, PixelMemory{});
}

void setDevicePixels(HDC device, const PixelMemory& pixels) {
    if (device == nullptr) return;
    device->pixels = pixels;
    State& s = state();
    // Rebinding here is what resizes a current device's framebuffer, since wglMakeCurrent returns
    // early for a pair that is already current. A device that is not current is resized when it
    // next becomes so.
    if (s.currentDevice == device && s.currentContext != nullptr) bindDeviceFramebuffer(*device, s.currentContext);
}

void deleteDevice(HDC device) {
    // A pbuffer's device is a member of its Pbuffer and was never allocated by itself, so only
    // destroyPbufferARB may end it.
    if (device == nullptr || device->kind == DeviceKind::kPbuffer) return;
    detachDevice(device);
    delete device;
    --state().liveObjects;
}

int32_t GetDeviceCaps(HDC device, int32_t index) {
    if (device == nullptr || index != BITSPIXEL) return 0;
    return device->kind == DeviceKind::kWindow || device->kind == DeviceKind::kScreen ? device->screenBits
                                                                                      : device->pixels.bitsPerPixel;
}

int32_t ChoosePixelFormat(HDC device, const PIXELFORMATDESCRIPTOR* descriptor) {
    if (device == nullptr || descriptor == nullptr) return 0;
    if ((descriptor->dwFlags & PFD_SUPPORT_OPENGL) == 0 || descriptor->iPixelType != PFD_TYPE_RGBA) return 0;
    // The window flag is tested first, so a descriptor with both flags gets 0 on a memory device.
    // Colour and depth bits in the descriptor are not compared.
    if ((descriptor->dwFlags & PFD_DRAW_TO_WINDOW) != 0) return device->kind == DeviceKind::kWindow ? kWindowFormat : 0;
    if ((descriptor->dwFlags & PFD_DRAW_TO_BITMAP) != 0)
        return device->kind == DeviceKind::kMemory &&
                       (device->pixels.bitsPerPixel == 32 || device->pixels.bitsPerPixel == 24)
                   ? kBitmapFormat
                   : 0;
    return 0;
}

BOOL SetPixelFormat(HDC device, int32_t format, const PIXELFORMATDESCRIPTOR*) {
    if (device == nullptr || !formatFitsDevice(*device, format)) return 0;
    // A window's format is set once; setting the same again is harmless.
    if (device->pixelFormat != 0 && device->pixelFormat != format) return 0;
    device->pixelFormat = format;
    return 1;
}

int32_t GetPixelFormat(HDC device) {
    return device == nullptr ? 0 : device->pixelFormat;
}

int32_t DescribePixelFormat(HDC device, int32_t format, uint32_t bytes, PIXELFORMATDESCRIPTOR* out) {
    if (device == nullptr) return 0;
    // An index out of range or a size too small leaves *out untouched, yet the count is still
    // returned; asking with a null out is the way to learn the count alone.
    if (out != nullptr && format >= 1 && format <= kFormatCount && bytes >= sizeof(PIXELFORMATDESCRIPTOR))
        describeFormat(format, *out);
    return kFormatCount;
}

HGLRC wglCreateContext(HDC device) {
    // The format is checked before initDriver, so a device without one does not start EGL.
    if (device == nullptr || device->pixelFormat == 0 || !initDriver()) return nullptr;
    EGLContext egl = eglCreateContext(driver().display, driver().config, EGL_NO_CONTEXT, nullptr);
    if (egl == EGL_NO_CONTEXT) return nullptr;
    auto* c = new Context;
    c->egl = egl;
    // Incremented before use, so the first serial is 1 and 0 stays free for the null context.
    c->serial = ++state().contextsMade;
    c->pixelFormat = device->pixelFormat;
    ++state().liveObjects;
    return c;
}

BOOL wglMakeCurrent(HDC device, HGLRC context) {
    State& s = state();
    if (context == nullptr) {
        releaseCurrent();
        return 1;
    }
    if (device == nullptr || device->pixelFormat != context->pixelFormat) return 0;
    // Nothing is rebound for a pair already current, so a repeated call costs no GL work.
    if (s.currentContext == context && s.currentDevice == device) return 1;
    if (!eglMakeCurrent(driver().display, EGL_NO_SURFACE, EGL_NO_SURFACE, context->egl)) {
        s.currentContext = nullptr;
        s.currentDevice = nullptr;
        return 0;
    }
    // Recorded before the framebuffer is bound, because releaseCurrent lets go of the EGL context
    // only when State names one, and the failure path below depends on that.
    s.currentContext = context;
    s.currentDevice = device;
    if (!bindDeviceFramebuffer(*device, context)) {
        releaseCurrent();
        return 0;
    }
    // As on the first binding of a window, the viewport starts as the whole device.
    if (!context->viewportSet) {
        // The context is made current without a surface, so EGL has no size from which to set the
        // first viewport.
        glViewport(0, 0, deviceWidth(*device), deviceHeight(*device));
        context->viewportSet = true;
    }
    return 1;
}

BOOL wglDeleteContext(HGLRC context) {
    if (context == nullptr) return 0;
    State& s = state();
    // EGL puts off destroying a context that is still current, so it is released first.
    if (s.currentContext == context) releaseCurrent();
    for (Device* d : context->devices) {
        // The devices outlive the context and must forget it. The GL names need no deletion of
        // their own, as the context shares with no other and takes them along.
        auto& list = d->attachments;
        list.erase(std::remove_if(list.begin(), list.end(), [&](const Attachment& a) { return a.context == context; }),
                   list.end());
    }
    eglDestroyContext(driver().display, context->egl);
    delete context;
    --s.liveObjects;
    return 1;
}

uint64_t contextSerial(HGLRC context) {
    return context == nullptr ? 0 : context->serial;
}

HGLRC wglGetCurrentContext() {
    return state().currentContext;
}
HDC wglGetCurrentDC() {
    return state().currentDevice;
}

// Names are compared exactly, case included. The result has a generic type and must be cast back
// to the entry point's own signature before it is called.
PROC wglGetProcAddress(const char* name) {
    if (name == nullptr || state().currentContext == nullptr) return nullptr;
    struct Entry {
        const char* name;
        PROC proc;
    };
    static const Entry entries[] = {
        {"wglGetExtensionsStringARB", reinterpret_cast<PROC>(&getExtensionsStringARB)},
        {"wglGetExtensionsStringEXT", reinterpret_cast<PROC>(&getExtensionsStringEXT)},
        {"wglChoosePixelFormatARB", reinterpret_cast<PROC>(&choosePixelFormatARB)},
        {"wglCreatePbufferARB", reinterpret_cast<PROC>(&createPbufferARB)},
        {"wglDestroyPbufferARB", reinterpret_cast<PROC>(&destroyPbufferARB)},
        {"wglGetPbufferDCARB", reinterpret_cast<PROC>(&getPbufferDCARB)},
        {"wglReleasePbufferDCARB", reinterpret_cast<PROC>(&releasePbufferDCARB)},
        {"wglQueryPbufferARB", reinterpret_cast<PROC>(&queryPbufferARB)},
    };
    for (const Entry& e : entries)
        if (std::strcmp(e.name, name) == 0) return e.proc;
    return nullptr;
}

BOOL SwapBuffers(HDC device) {
    State& s = state();
    if (device == nullptr) return 0;
    // Swapping a device that is not current counts as success but copies nothing, because only the
    // current framebuffer can be read.
    if (s.currentDevice != device || s.currentContext == nullptr) return 1;
    glFinish();
    // Pbuffers have no pixel memory to write to; their picture stays in the framebuffer.
    if (device->kind == DeviceKind::kWindow || device->kind == DeviceKind::kMemory) writeOut(*device);
    return 1;
}

void finishDrawing() {
    State& s = state();
    if (s.currentContext == nullptr) return;
    glFinish();
    // A window's memory is left alone here, since it receives its picture only at SwapBuffers.
    if (s.currentDevice != nullptr && s.currentDevice->kind == DeviceKind::kMemory) writeOut(*s.currentDevice);
}

void readFromFrontBuffer(bool) {
    if (state().currentContext != nullptr) glReadBuffer(GL_COLOR_ATTACHMENT0);
}

const char* driverDescription() {
    Driver& d = driver();
    // A description once obtained is returned as stored; while it is empty, each call asks again
    // if the driver started.
    if (!d.description.empty() || !initDriver()) return d.description.c_str();
    // The strings come from a context made only for the question, so asking changes nothing current.
    EGLContext egl = eglCreateContext(d.display, d.config, EGL_NO_CONTEXT, nullptr);
    if (egl == EGL_NO_CONTEXT) return d.description.c_str();
    // The framebuffer binding is state of the context, so the current one comes back as it was.
    EGLContext previous = eglGetCurrentContext();
    if (eglMakeCurrent(d.display, EGL_NO_SURFACE, EGL_NO_SURFACE, egl)) {
        const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        // Version, then renderer, joined by " / "; a string GL does not give counts as empty.
        d.description = std::string(version ? version : "") + " / " + (renderer ? renderer : "");
    }
    // Done even if the switch above failed, and before the destroy, so the temporary context is no
    // longer current when it goes.
    eglMakeCurrent(d.display, EGL_NO_SURFACE, EGL_NO_SURFACE, previous);
    eglDestroyContext(d.display, egl);
    return d.description.c_str();
}

bool driverAvailable() {
    return initDriver();
}

const char* driverFailure() {
    // The text lives in the static driver record, so the pointer stays usable after the call.
    return initDriver() ? "" : driver().failure.c_str();
}

void setExtensionsStringForTest(const char* extensions) {
    State& s = state();
    s.extensionsOverridden = extensions != nullptr;
    s.extensionsOverride = extensions != nullptr ? extensions : "";
}

int32_t liveObjectCountForTest() {
    return state().liveObjects;
}

} // namespace qx::wgl
