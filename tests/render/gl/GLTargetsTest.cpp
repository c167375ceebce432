// Pixel formats, the pbuffer probe and the off-screen targets.
#include "render/gl/GLTargets.h"
#include "render/gl/GLViewTargets.h"
#include "tests/render/gl/GLTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace qx {
namespace {

using test::GLFixture;

// A match is refused when another character than a separator follows it, but the search then goes
// on. In "WGL_ARB_pbufferWGL_ARB_pbuffer" the first occurrence is followed by W and fails; the
// second ends the string and counts. A null list answers false like an empty one.
TEST(ExtensionNames, MatchOnlyWholeNames) {
    struct Case {
        const char* list;
        const char* name;
        bool found;
    } cases[] = {
        {"WGL_ARB_pbuffer", "WGL_ARB_pbuffer", true},
        {"WGL_ARB_pixel_format WGL_ARB_pbuffer", "WGL_ARB_pbuffer", true},
        {"WGL_ARB_pbuffer WGL_ARB_pixel_format", "WGL_ARB_pbuffer", true},
        {"WGL_ARB_pbuffer_ext", "WGL_ARB_pbuffer", false},
        {"WGL_ARB_pbuffer_ext WGL_ARB_pbuffer", "WGL_ARB_pbuffer", true},
        {"WGL_ARB_pbufferWGL_ARB_pbuffer", "WGL_ARB_pbuffer", true},
        {"XWGL_ARB_pbuffer", "WGL_ARB_pbuffer", true}, // only the character after a name is looked at
        {"", "WGL_ARB_pbuffer", false},
        {nullptr, "WGL_ARB_pbuffer", false},
    };
    for (const Case& c : cases) EXPECT_EQ(hasWholeExtensionName(c.list, c.name), c.found) << (c.list ? c.list : "null");
}

TEST(PixelFormats, AsTheContextsAskThem) {
    const wgl::PIXELFORMATDESCRIPTOR w = windowPixelFormat(24);
    EXPECT_EQ(w.dwFlags, wgl::PFD_DOUBLEBUFFER | wgl::PFD_DRAW_TO_WINDOW | wgl::PFD_SUPPORT_OPENGL);
    EXPECT_EQ(w.cColorBits, 24);
    EXPECT_EQ(w.cAlphaBits, 8);
    EXPECT_EQ(w.cDepthBits, 32);
    const wgl::PIXELFORMATDESCRIPTOR b = bitmapPixelFormat();
    EXPECT_EQ(b.dwFlags, wgl::PFD_DRAW_TO_BITMAP | wgl::PFD_SUPPORT_GDI | wgl::PFD_SUPPORT_OPENGL);
    EXPECT_EQ(b.cColorBits, 32);
    // Shifts 16, 8 and 0 put blue in the lowest byte, so a pixel lies in memory as blue, green,
    // red. BitmapContextWritesThePictureBottomUp reads its bytes in that order.
    EXPECT_EQ(b.cRedShift, 16);
    EXPECT_EQ(b.cGreenShift, 8);
    EXPECT_EQ(b.cBlueShift, 0);
    EXPECT_EQ(b.cAlphaBits, 0);
    EXPECT_EQ(b.cDepthBits, 24);
    EXPECT_EQ(probePixelFormat().cColorBits, 32);
}

// The probe's answer outlives a test, so TearDown gives the driver's own list back and then
// forgets the answer. Otherwise a later test would get a result made from a list set here.
class PbufferProbeTest : public GLFixture {
protected:
    void TearDown() override {
        wgl::setExtensionsStringForTest(nullptr);
        resetPbufferProbe();
    }
};

TEST_F(PbufferProbeTest, RunsOnceEvenAfterFailure) {
    resetPbufferProbe();
    // The pbuffer name stands here only as the start of a longer one, so whole-name matching has
    // to fail the probe.
    wgl::setExtensionsStringForTest("WGL_ARB_extensions_string WGL_ARB_pixel_format WGL_ARB_pbuffer_ext");
    EXPECT_FALSE(probePbufferSupport());
    wgl::setExtensionsStringForTest(nullptr); // the driver would offer them now, but the answer stays
    EXPECT_FALSE(probePbufferSupport());
    ktPicture picture(8, 8, 32);
    // Starts as the opposite of the expected answer, so a constructor that never wrote it would be
    // noticed.
    bool ok = true;
    PbufferTarget target(picture, ok);
    EXPECT_FALSE(ok);
    // Two questions and one target share a single run. The reset also sets this count back, which
    // is why it is 1 again after the second round.
    EXPECT_EQ(pbufferProbe().runs, 1);

    resetPbufferProbe();
    EXPECT_TRUE(probePbufferSupport());
    EXPECT_TRUE(probePbufferSupport());
    EXPECT_EQ(pbufferProbe().runs, 1);
    EXPECT_NE(pbufferProbe().pixelFormat, 0);
    EXPECT_EQ(wgl::wglGetCurrentContext(), nullptr) << "the probe leaves no context current";
}

TEST_F(PbufferProbeTest, EitherNameMissingFailsTheProbe) {
    for (const char* list : {"WGL_ARB_pixel_format", "WGL_ARB_pbuffer", "WGL_ARB_pixel_formats WGL_ARB_pbuffer"}) {
        // Without a reset in each round the first list's failure would be returned for the other
        // two, and they would go untested.
        resetPbufferProbe();
        wgl::setExtensionsStringForTest(list);
        EXPECT_FALSE(probePbufferSupport()) << list;
    }
}

TEST_F(PbufferProbeTest, PbufferTargetClearsAndReadsBack) {
    resetPbufferProbe();
    // Declared before the target, which keeps a pointer to it, so the picture is destroyed last.
    ktPicture picture(6, 5, 32);
    bool ok = false;
    PbufferTarget target(picture, ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(target.width(), 6);
    EXPECT_EQ(target.height(), 5);
    EXPECT_EQ(target.picture(), &picture);
    ASSERT_TRUE(target.makeCurrent());
    GLint alphaBits = 0;
    glGetIntegerv(GL_ALPHA_BITS, &alphaBits);
    EXPECT_EQ(alphaBits, 8);
    glClearColor(0, 1, 0, 0.5f);
    glClear(GL_COLOR_BUFFER_BIT);
    target.finishPass();
    uint8_t rgba[4] = {};
    // Column 5, row 4 is the far corner of the 6 x 5 buffer, so the clear must have reached its
    // full size. Alpha 0.5 is 127.5 of 255, hence the tolerance of 1.
    glReadPixels(5, 4, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    EXPECT_EQ(rgba[1], 255);
    EXPECT_NEAR(rgba[3], 128, 1);
    wgl::wglMakeCurrent(nullptr, nullptr);
}

// The bitmap target writes blue, green, red into the picture, OpenGL's row 0 into the picture's row 0, with no
// alpha of its own.
TEST_F(GLFixture, BitmapContextWritesThePictureBottomUp) {
    ktPicture picture(3, 2, 32);
    GLViewTargets gl;
    wgl::HGLRC context = nullptr;
    wgl::HDC device = nullptr;
    gl.makeBitmapContext(picture, context, device);
    ASSERT_NE(context, nullptr);
    ASSERT_TRUE(wgl::wglMakeCurrent(device, context));
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // glClear obeys the scissor box, so the second clear changes row 0 alone and row 1 stays blue.
    // Row 0 becomes blue 0, green 128, red 255; its alpha stays 0 although 1 was asked, as the
    // format has no alpha bits.
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 3, 1);
    glClearColor(1, 0.5f, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    // The bytes are read straight from the picture and not through glReadPixels, so the drawing
    // has to be complete first.
    wgl::finishDrawing();
    struct Case {
        int32_t x, y;
        uint8_t b, g, r, a;
    } cases[] = {{0, 0, 0, 128, 255, 0}, {2, 0, 0, 128, 255, 0}, {0, 1, 255, 0, 0, 0}, {2, 1, 255, 0, 0, 0}};
    for (const Case& c : cases) {
        const uint8_t* p = picture.pixel(c.x, c.y);
        EXPECT_EQ(p[0], c.b) << c.x << "," << c.y;
        EXPECT_NEAR(p[1], c.g, 1) << c.x << "," << c.y;
        EXPECT_EQ(p[2], c.r) << c.x << "," << c.y;
        EXPECT_EQ(p[3], c.a) << c.x << "," << c.y;
    }
    // The caller owns both handles: the context is released, then deleted, and its device goes
    // last.
    wgl::wglMakeCurrent(nullptr, nullptr);
    wgl::wglDeleteContext(context);
    wgl::deleteDevice(device);
}

// A second window replaces the device and gets the pixel format, but the context made for the first stays.
TEST_F(GLFixture, WindowContextIsKeptForAnotherWindow) {
    std::vector<uint8_t> first(4 * 4 * 4), second(2 * 2 * 4);
    GLWindowSurface a{1, {first.data(), 4, 4, 16, 32}, 32};
    GLWindowSurface b{2, {second.data(), 2, 2, 8, 32}, 32};
    GLViewTargets gl;
    wgl::HGLRC context = nullptr;
    wgl::HDC device = nullptr;
    gl.makeWindowContext(a, context, device);
    ASSERT_NE(context, nullptr);
    const wgl::HGLRC made = context;
    const wgl::HDC firstDevice = device;
    // The same variables go in again: the context that is already there is kept, while the device
    // is exchanged for one of window b.
    gl.makeWindowContext(b, context, device);
    EXPECT_EQ(context, made);
    EXPECT_NE(device, nullptr);
    EXPECT_NE(wgl::GetPixelFormat(device), 0);
    ASSERT_TRUE(wgl::wglMakeCurrent(device, context));
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // The window format is double-buffered, so the red clear reaches the second window's pixels
    // with the swap. Byte 2 is red and byte 3 the alpha, which this format does store.
    wgl::SwapBuffers(device);
    EXPECT_EQ(second[2], 255);
    EXPECT_EQ(second[3], 255);
    (void)firstDevice;
    wgl::wglMakeCurrent(nullptr, nullptr);
    wgl::wglDeleteContext(context);
    wgl::deleteDevice(device);
}

} // namespace
} // namespace qx
