// GLTargets: the pixel formats of the system's OpenGL contexts, the one-time probe of the pbuffer extensions, and
// the off-screen render targets of the Hi-Quality frame.
//
//   if (probePbufferSupport()) {                  // probes on the first call only, answers the same later
//       bool ok = false;
//       PbufferTarget target(picture, ok);        // a pbuffer of the picture's size
//       if (ok && target.makeCurrent()) { ... draw ...; target.finishPass(); }
//   }
//
// The probe's results stay for the process (resetPbufferProbe for tests). Host thread only.
#pragma once

#include "platform/gl/Wgl.h"

#include <cstdint>

namespace qx {

class ktPicture;

// Window contexts (viewer, lights preview, Hi-Quality render window): double-buffered, alpha 8, depth 32, colour
// of the screen's depth.
wgl::PIXELFORMATDESCRIPTOR windowPixelFormat(int32_t screenBits);
// Bitmap contexts (off-screen viewer picture, draft frame, Hi-Quality bitmap target): 32-bit BGR without alpha,
// depth 24.
wgl::PIXELFORMATDESCRIPTOR bitmapPixelFormat();
// The probe's hidden window.
wgl::PIXELFORMATDESCRIPTOR probePixelFormat();

// Whether name occurs in the blank-separated list as a whole name: an occurrence counts only when a blank or the
// end of the list follows it; the search goes on after an occurrence that is only the start of a longer name.
bool hasWholeExtensionName(const char* list, const char* name);

// The memory a picture's bitmap device draws into: the picture's row y is OpenGL's row y (bottom-up, as a DIB).
wgl::PixelMemory pictureMemory(ktPicture& picture);

struct PbufferProbe {
    bool probed = false;
    bool supported = false;
    int32_t pixelFormat = 0;
    // Probes run in this process (tests: the probe is made once even after it failed).
    int32_t runs = 0;
    wgl::PFNWGLGETEXTENSIONSSTRINGARBPROC getExtensionsStringARB = nullptr;
    wgl::PFNWGLGETEXTENSIONSSTRINGEXTPROC getExtensionsStringEXT = nullptr;
    wgl::PFNWGLCHOOSEPIXELFORMATARBPROC choosePixelFormatARB = nullptr;
    wgl::PFNWGLCREATEPBUFFERARBPROC createPbufferARB = nullptr;
    wgl::PFNWGLDESTROYPBUFFERARBPROC destroyPbufferARB = nullptr;
    wgl::PFNWGLGETPBUFFERDCARBPROC getPbufferDCARB = nullptr;
    wgl::PFNWGLRELEASEPBUFFERDCARBPROC releasePbufferDCARB = nullptr;
    wgl::PFNWGLQUERYPBUFFERARBPROC queryPbufferARB = nullptr;
};

const PbufferProbe& pbufferProbe();
bool probePbufferSupport();
void resetPbufferProbe();

// An off-screen target of the Hi-Quality frame.
class GLTarget {
public:
    virtual ~GLTarget() = default;
    virtual bool makeCurrent() = 0;
    // Called after each rendered pass.
    virtual void finishPass() = 0;
    // Alpha bits of the target as its pixel format states them (0 for bitmap targets).
    virtual int32_t alphaBits() const = 0;
};

class PbufferTarget : public GLTarget {
public:
    // ok is false when the driver offers no pbuffer of the picture's size.
    PbufferTarget(ktPicture& picture, bool& ok);
    ~PbufferTarget() override;
    PbufferTarget(const PbufferTarget&) = delete;
    PbufferTarget& operator=(const PbufferTarget&) = delete;

    bool makeCurrent() override;
    void finishPass() override {}
    int32_t alphaBits() const override { return 8; }

    wgl::HGLRC context() const { return context_; }
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    ktPicture* picture() const { return picture_; }

private:
    wgl::HGLRC context_ = nullptr;
    wgl::HPBUFFERARB pbuffer_ = nullptr;
    int32_t width_ = 0;
    int32_t height_ = 0;
    wgl::HDC deviceContext_ = nullptr;
    ktPicture* picture_ = nullptr;
};

} // namespace qx
