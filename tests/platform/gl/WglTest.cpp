/*
 * Exercises a WGL layer on top of EGL whose devices draw into plain memory: pixel formats,
 * contexts, presenting and pbuffers. A typical test wraps a byte buffer as a memory or window
 * device, gives it a pixel format, creates a context, makes it current, draws, and then reads the
 * bytes to see what arrived and when. Memory devices receive the picture at finishDrawing,
 * double-buffered windows at SwapBuffers. The tests delete what they create, because the fixture
 * compares the number of live objects before and after.
 */
#include "platform/gl/Wgl.h"

#include <EGL/egl.h>
#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

using namespace qx::wgl;

namespace {

PIXELFORMATDESCRIPTOR windowFormat() {
    PIXELFORMATDESCRIPTOR pfd;
    pfd.dwFlags = PFD_DOUBLEBUFFER | PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL;
    pfd.cColorBits = 32;
    pfd.cAlphaBits = 8;
    pfd.cDepthBits = 32;
    return pfd;
}

// Sets the bitmap flag where windowFormat sets the window and double-buffer flags, so the two
// requests tell the device kinds apart. A red shift of 16 puts red in the third byte of a
// little-endian pixel, which is where the tests look for it.
PIXELFORMATDESCRIPTOR bitmapFormat() {
    PIXELFORMATDESCRIPTOR pfd;
    pfd.dwFlags = PFD_DRAW_TO_BITMAP | PFD_SUPPORT_GDI | PFD_SUPPORT_OPENGL;
    pfd.cColorBits = 32;
    pfd.cRedBits = pfd.cGreenBits = pfd.cBlueBits = 8;
    pfd.cRedShift = 16;
    pfd.cGreenShift = 8;
    pfd.cDepthBits = 24;
    return pfd;
}

// A 32-bit picture's memory, as a DIB section holds it.
struct Memory {
    // The 0xEE fill marks bytes nothing has written, so a test can tell an untouched buffer from a
    // drawn one. pixels.bits points into bytes, so the object must outlive the drawing done
    // through it, and a copy would still point at the original's buffer.
    Memory(int32_t w, int32_t h, bool topDown = false) : bytes(static_cast<size_t>(w) * h * 4, 0xEE) {
        pixels.width = w;
        pixels.height = h;
        // bits marks the row OpenGL counts as 0, and stride leads from there to the next row up.
        // For a top-down 4 by 3 picture bits starts 2 * 4 * 4 = 32 bytes in and stride is -16, so
        // OpenGL rows 0, 1 and 2 land at offsets 32, 16 and 0.
        pixels.stride = topDown ? -w * 4 : w * 4;
        pixels.bits = topDown ? bytes.data() + static_cast<size_t>(h - 1) * w * 4 : bytes.data();
    }
    // Memory row r counted from the first byte.
    const uint8_t* at(int32_t x, int32_t memoryRow) const { return bytes.data() + (memoryRow * pixels.width + x) * 4; }
    std::vector<uint8_t> bytes;
    PixelMemory pixels;
};

// Clears the whole target to one colour and the bottom-left pixel to another.
void drawMarker() {
    glViewport(0, 0, 4, 3);
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // glClear obeys the scissor box but not the viewport, so it is the scissor test that narrows
    // the second clear to one pixel.
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 1, 1);
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // Left on, the scissor would confine the first clear of the next call in the same context to
    // one pixel; the 24-bit test calls this twice.
    glDisable(GL_SCISSOR_TEST);
}

// Counts live objects around each test, so a test that forgets to delete a device or context fails
// even when its own checks pass.
class WglTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!driverAvailable()) GTEST_SKIP() << "no EGL surfaceless driver";
        liveAtStart_ = liveObjectCountForTest();
    }
    void TearDown() override {
        // googletest runs TearDown even when SetUp skipped the test. No count was taken in that
        // case, so the driver is asked about again before comparing.
        if (driverAvailable()) {
            EXPECT_EQ(liveObjectCountForTest(), liveAtStart_) << "devices or contexts leaked";
        }
    }
    int32_t liveAtStart_ = 0;
};

// Crosses both device kinds with both requests; ChoosePixelFormat answers 0 where nothing fits.
TEST_F(WglTest, FormatsFitOnlyTheirDeviceKind) {
    Memory mem(4, 3);
    HDC memory = createMemoryDevice(mem.pixels);
    HDC window = createWindowDevice(mem.pixels, 32);
    PIXELFORMATDESCRIPTOR w = windowFormat(), b = bitmapFormat();
    struct Case {
        HDC device;
        const PIXELFORMATDESCRIPTOR* pfd;
        bool fits;
    } cases[] = {{memory, &b, true}, {memory, &w, false}, {window, &w, true}, {window, &b, false}};
    for (const Case& c : cases) EXPECT_EQ(ChoosePixelFormat(c.device, c.pfd) != 0, c.fits);

    PIXELFORMATDESCRIPTOR described;
    ASSERT_GT(DescribePixelFormat(memory, ChoosePixelFormat(memory, &b), sizeof described, &described), 0);
    EXPECT_EQ(described.cAlphaBits, 0);
    EXPECT_EQ(described.cRedShift, 16);
    EXPECT_EQ(described.cDepthBits, 24);
    DescribePixelFormat(window, ChoosePixelFormat(window, &w), sizeof described, &described);
    EXPECT_EQ(described.cAlphaBits, 8);
    EXPECT_NE(described.dwFlags & PFD_DOUBLEBUFFER, 0u);

    EXPECT_EQ(GetDeviceCaps(window, BITSPIXEL), 32);
    // The index comes from the window device, so the memory device must refuse it. The refusal
    // also sets up the next check: the device still has no format and so can have no context.
    EXPECT_EQ(SetPixelFormat(memory, ChoosePixelFormat(window, &w), &w), 0);
    EXPECT_EQ(wglCreateContext(memory), nullptr) << "no context before a pixel format";
    deleteDevice(memory);
    deleteDevice(window);
}

// One context serving device after device (a picture of a new size, a view handed a context another left): each
// device's framebuffer goes with the device, in its context, while another device's stays current and drawable.
TEST_F(WglTest, AContextKeepsNoFramebufferOfADeviceGone) {
    // Both functions ask the current context about a name, so they are called below only while rc
    // is current.
    auto isFramebuffer = reinterpret_cast<PFNGLISFRAMEBUFFERPROC>(eglGetProcAddress("glIsFramebuffer"));
    auto isRenderbuffer = reinterpret_cast<PFNGLISRENDERBUFFERPROC>(eglGetProcAddress("glIsRenderbuffer"));
    ASSERT_NE(isFramebuffer, nullptr);
    ASSERT_NE(isRenderbuffer, nullptr);
    Memory first(4, 3), second(4, 3);
    PIXELFORMATDESCRIPTOR pfd = bitmapFormat();
    HDC a = createMemoryDevice(first.pixels);
    HDC b = createMemoryDevice(second.pixels);
    // Both devices take the same request, so that one context can serve them both.
    for (HDC dc : {a, b}) ASSERT_TRUE(SetPixelFormat(dc, ChoosePixelFormat(dc, &pfd), &pfd));
    HGLRC rc = wglCreateContext(a);
    ASSERT_NE(rc, nullptr);

    ASSERT_TRUE(wglMakeCurrent(a, rc));
    GLint framebufferOfA = 0, colorOfA = 0;
    // A device draws into a framebuffer object, so the binding gives that object's name while the
    // device is current. A renderbuffer need not be left bound; colorOfA may be 0, and the check
    // on it then passes without asking.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebufferOfA);
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &colorOfA);
    ASSERT_NE(framebufferOfA, 0);
    ASSERT_TRUE(wglMakeCurrent(b, rc));
    GLint framebufferOfB = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebufferOfB);
    ASSERT_NE(framebufferOfB, framebufferOfA);

    // Deleted while rc is current on b: the names belonging to a must go from rc without
    // disturbing the binding of b.
    deleteDevice(a);
    EXPECT_EQ(wglGetCurrentContext(), rc) << "the other device stays current";
    EXPECT_EQ(wglGetCurrentDC(), b);
    EXPECT_FALSE(isFramebuffer(static_cast<GLuint>(framebufferOfA)));
    EXPECT_TRUE(colorOfA == 0 || !isRenderbuffer(static_cast<GLuint>(colorOfA)));
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(bound, framebufferOfB);
    EXPECT_TRUE(isFramebuffer(static_cast<GLuint>(framebufferOfB)));
    drawMarker();
    finishDrawing();
    // Byte 2 is red, and row 0 of this bottom-up memory is the bottom row, so this is the marker
    // pixel.
    EXPECT_EQ(second.at(0, 0)[2], 255) << "the device left still draws";

    // Gone while no context is current: the names still go, and nothing is left current.
    wglMakeCurrent(nullptr, nullptr);
    deleteDevice(b);
    EXPECT_EQ(wglGetCurrentContext(), nullptr);
    // Releasing again with nothing current still counts as success.
    ASSERT_TRUE(wglMakeCurrent(nullptr, nullptr));
    // The old names can be looked up only with rc current again, and that takes a new device,
    // since a and b are gone.
    HDC c = createMemoryDevice(first.pixels);
    ASSERT_TRUE(SetPixelFormat(c, ChoosePixelFormat(c, &pfd), &pfd));
    ASSERT_TRUE(wglMakeCurrent(c, rc));
    GLint framebufferOfC = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebufferOfC);
    // A deleted name may be handed out again, to the new device.
    EXPECT_TRUE(framebufferOfC == framebufferOfB || !isFramebuffer(static_cast<GLuint>(framebufferOfB)));
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(rc);
    deleteDevice(c);
}

// Bottom-up memory receives OpenGL's row 0 first; top-down memory (negative stride) receives it last. The bitmap
// format has no alpha: the fourth byte is 0 and OpenGL reports 0 alpha bits.
TEST_F(WglTest, MemoryDeviceHoldsTheDrawingBottomUpAfterFinish) {
    for (bool topDown : {false, true}) {
        Memory mem(4, 3, topDown);
        HDC dc = createMemoryDevice(mem.pixels);
        PIXELFORMATDESCRIPTOR pfd = bitmapFormat();
        ASSERT_TRUE(SetPixelFormat(dc, ChoosePixelFormat(dc, &pfd), &pfd));
        HGLRC rc = wglCreateContext(dc);
        ASSERT_NE(rc, nullptr);
        // Static, so the second pass compares its serial with that of the first. Starting from 0,
        // it also requires serials to be above 0.
        static uint64_t lastSerial = 0;
        EXPECT_GT(contextSerial(rc), lastSerial) << "every context a new serial";
        lastSerial = contextSerial(rc);
        ASSERT_TRUE(wglMakeCurrent(dc, rc));
        EXPECT_EQ(wglGetCurrentContext(), rc);
        EXPECT_EQ(wglGetCurrentDC(), dc);
        GLint alphaBits = -1;
        glGetIntegerv(GL_ALPHA_BITS, &alphaBits);
        EXPECT_EQ(alphaBits, 0);
        drawMarker();
        EXPECT_EQ(mem.bytes[0], 0xEE) << "nothing reaches the memory before drawing ends";
        finishDrawing();
        // The marker is at the bottom of the picture: memory row 2 of 0 to 2 when top-down, row 0
        // otherwise. 2 - bottom is then the top row, which must be blue.
        const int32_t bottom = topDown ? 2 : 0;
        const uint8_t* corner = mem.at(0, bottom);
        EXPECT_EQ(corner[0], 0);
        EXPECT_EQ(corner[1], 0);
        EXPECT_EQ(corner[2], 255);
        EXPECT_EQ(corner[3], 0);
        const uint8_t* other = mem.at(3, 2 - bottom);
        EXPECT_EQ(other[0], 255);
        EXPECT_EQ(other[2], 0);
        wglMakeCurrent(nullptr, nullptr);
        EXPECT_EQ(wglGetCurrentContext(), nullptr);
        wglDeleteContext(rc);
        deleteDevice(dc);
    }
}

// 24-bit memory takes blue, green, red; memory with rows too short for the width is left alone.
TEST_F(WglTest, TwentyFourBitMemoryAndShortRows) {
    // Three rows of 4 pixels at 3 bytes take 36 bytes. The 8 spare ones stay 0xEE unless a write
    // runs past the end, which is what the check of byte 36 looks for.
    std::vector<uint8_t> bytes(4 * 3 * 3 + 8, 0xEE);
    // A stride of 12 is exactly 4 * 3 bytes with no padding, so byte 3 starts the second pixel.
    PixelMemory pixels{bytes.data(), 4, 3, 12, 24};
    HDC dc = createMemoryDevice(pixels);
    PIXELFORMATDESCRIPTOR pfd = bitmapFormat();
    ASSERT_TRUE(SetPixelFormat(dc, ChoosePixelFormat(dc, &pfd), &pfd));
    HGLRC rc = wglCreateContext(dc);
    ASSERT_TRUE(wglMakeCurrent(dc, rc));
    drawMarker();
    finishDrawing();
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(bytes[2], 255) << "the red corner";
    EXPECT_EQ(bytes[3], 255) << "the blue pixel beside it";
    EXPECT_EQ(bytes[4 * 3 * 3], 0xEE) << "nothing past the picture";

    // The fresh fill wipes out the first picture, so a write by the second finishDrawing would
    // show.
    std::fill(bytes.begin(), bytes.end(), 0xEE);
    // The device gets new memory while its context stays current. A row needs 4 * 3 = 12 bytes and
    // has 8, so finishDrawing must copy nothing.
    setDevicePixels(dc, PixelMemory{bytes.data(), 4, 3, 8, 24});
    drawMarker();
    finishDrawing();
    EXPECT_EQ(bytes[0], 0xEE) << "rows of 8 bytes cannot hold 4 pixels of 3";
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(rc);
    deleteDevice(dc);
}

// A double-buffered window shows nothing until the swap; then its framebuffer holds the picture with alpha.
TEST_F(WglTest, WindowDevicePresentsAtTheSwap) {
    Memory frame(4, 3);
    HDC dc = createWindowDevice(frame.pixels, 32);
    PIXELFORMATDESCRIPTOR pfd = windowFormat();
    ASSERT_TRUE(SetPixelFormat(dc, ChoosePixelFormat(dc, &pfd), &pfd));
    HGLRC rc = wglCreateContext(dc);
    ASSERT_TRUE(wglMakeCurrent(dc, rc));
    GLint alphaBits = 0;
    glGetIntegerv(GL_ALPHA_BITS, &alphaBits);
    EXPECT_EQ(alphaBits, 8);
    drawMarker();
    // This call fills a memory device, but here it must leave the frame alone until SwapBuffers.
    finishDrawing();
    EXPECT_EQ(frame.bytes[0], 0xEE);
    ASSERT_TRUE(SwapBuffers(dc));
    EXPECT_EQ(frame.at(0, 0)[2], 255);
    EXPECT_EQ(frame.at(0, 0)[3], 255);
    EXPECT_EQ(frame.at(1, 0)[0], 255);

    // A context made for one window serves another window of the same format.
    Memory second(2, 2);
    HDC other = createWindowDevice(second.pixels, 32);
    ASSERT_TRUE(SetPixelFormat(other, ChoosePixelFormat(other, &pfd), &pfd));
    // The context moves straight to the other window without being released first, and the windows
    // may differ in size, 4 by 3 against 2 by 2.
    ASSERT_TRUE(wglMakeCurrent(other, rc));
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    SwapBuffers(other);
    // (1, 1) is the far corner of the 2 by 2 window, so green there shows that the clear reached
    // the whole of it.
    EXPECT_EQ(second.at(1, 1)[1], 255);
    EXPECT_EQ(frame.at(1, 0)[0], 255) << "the first window keeps its picture";

    // Not on a device of another format.
    Memory mem(2, 2);
    HDC bitmap = createMemoryDevice(mem.pixels);
    PIXELFORMATDESCRIPTOR b = bitmapFormat();
    SetPixelFormat(bitmap, ChoosePixelFormat(bitmap, &b), &b);
    EXPECT_FALSE(wglMakeCurrent(bitmap, rc));

    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(rc);
    deleteDevice(dc);
    deleteDevice(other);
    deleteDevice(bitmap);
}

TEST_F(WglTest, PbufferEntryPointsDrawAndReadBack) {
    EXPECT_EQ(wglGetProcAddress("wglCreatePbufferARB"), nullptr) << "entry points only with a current context";
    Memory frame(10, 10);
    // A throwaway window supplies the current context that wglGetProcAddress needs.
    HDC probe = createWindowDevice(frame.pixels, 32);
    PIXELFORMATDESCRIPTOR pfd = windowFormat();
    SetPixelFormat(probe, ChoosePixelFormat(probe, &pfd), &pfd);
    HGLRC probeContext = wglCreateContext(probe);
    ASSERT_TRUE(wglMakeCurrent(probe, probeContext));

    for (const char* name :
         {"wglGetExtensionsStringARB", "wglGetExtensionsStringEXT", "wglChoosePixelFormatARB", "wglCreatePbufferARB",
          "wglDestroyPbufferARB", "wglGetPbufferDCARB", "wglReleasePbufferDCARB", "wglQueryPbufferARB"})
        EXPECT_NE(wglGetProcAddress(name), nullptr) << name;
    // An entry point that is not offered gives null, so a caller can test for it by name.
    EXPECT_EQ(wglGetProcAddress("wglSwapIntervalEXT"), nullptr);

    // The pointers are fetched now but mostly called later, when the probe context is gone; create
    // and query even run with no context current.
    auto choose = reinterpret_cast<PFNWGLCHOOSEPIXELFORMATARBPROC>(wglGetProcAddress("wglChoosePixelFormatARB"));
    auto create = reinterpret_cast<PFNWGLCREATEPBUFFERARBPROC>(wglGetProcAddress("wglCreatePbufferARB"));
    auto destroy = reinterpret_cast<PFNWGLDESTROYPBUFFERARBPROC>(wglGetProcAddress("wglDestroyPbufferARB"));
    auto getDC = reinterpret_cast<PFNWGLGETPBUFFERDCARBPROC>(wglGetProcAddress("wglGetPbufferDCARB"));
    auto releaseDC = reinterpret_cast<PFNWGLRELEASEPBUFFERDCARBPROC>(wglGetProcAddress("wglReleasePbufferDCARB"));
    auto query = reinterpret_cast<PFNWGLQUERYPBUFFERARBPROC>(wglGetProcAddress("wglQueryPbufferARB"));

    // Pairs of attribute name and value, closed by a single 0.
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
    int32_t format = 0;
    uint32_t count = 0;
    ASSERT_TRUE(choose(probe, attributes, noFloats, 1, &format, &count));
    ASSERT_EQ(count, 1u);
    // An attribute name the chooser does not know must leave no match, not be passed over.
    const int32_t unknown[] = {0x7777, 1, 0};
    choose(probe, unknown, noFloats, 1, &format, &count);
    EXPECT_EQ(count, 0u);
    // Chosen again because create needs a valid format below, and the failed call may have changed
    // it.
    choose(probe, attributes, noFloats, 1, &format, &count);
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(probeContext);
    deleteDevice(probe);

    // The screen device serves only to create the pbuffer. It is deleted before the pbuffer is
    // used, so the pbuffer must not depend on it.
    HDC screen = createScreenDevice();
    EXPECT_EQ(create(screen, format, 0, 10, nullptr), nullptr);
    EXPECT_EQ(create(screen, format, 1 << 20, 10, nullptr), nullptr) << "absurd sizes are refused";
    HPBUFFERARB pbuffer = create(screen, format, 5, 4, nullptr);
    deleteDevice(screen);
    ASSERT_NE(pbuffer, nullptr);
    int32_t w = 0, h = 0;
    query(pbuffer, WGL_PBUFFER_WIDTH_ARB, &w);
    query(pbuffer, WGL_PBUFFER_HEIGHT_ARB, &h);
    EXPECT_EQ(w, 5);
    EXPECT_EQ(h, 4);
    HDC dc = getDC(pbuffer);
    // The pbuffer's device already has the format it was created with, so a context can be made
    // without SetPixelFormat.
    HGLRC rc = wglCreateContext(dc);
    ASSERT_TRUE(wglMakeCurrent(dc, rc));
    // When a context is first made current, its viewport takes the size of the surface, here 5 by
    // 4.
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 5);
    EXPECT_EQ(viewport[3], 4);
    GLint alphaBits = 0;
    glGetIntegerv(GL_ALPHA_BITS, &alphaBits);
    EXPECT_EQ(alphaBits, 8);
    // As bytes these are 0.2 * 255 = 51, 0.4 * 255 = 102, 0.6 * 255 = 153 and 0.5 * 255 = 127.5.
    // The last may round either way, hence the tolerance of 1.
    glClearColor(0.2f, 0.4f, 0.6f, 0.5f);
    glClear(GL_COLOR_BUFFER_BIT);
    uint8_t rgba[4] = {};
    // (4, 3) is the last column and the top row of the 5 by 4 surface, so the clear must have
    // reached the far corner.
    glReadPixels(4, 3, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    EXPECT_NEAR(rgba[0], 51, 1);
    EXPECT_NEAR(rgba[1], 102, 1);
    EXPECT_NEAR(rgba[2], 153, 1);
    EXPECT_NEAR(rgba[3], 128, 1);
    // Giving back the device that is current also releases the context, so rc can be deleted
    // without a wglMakeCurrent(nullptr, nullptr) first.
    releaseDC(pbuffer, dc);
    EXPECT_EQ(wglGetCurrentContext(), nullptr);
    wglDeleteContext(rc);
    destroy(pbuffer);
}

// A plain TEST outside the fixture, so it has to check for the driver itself before asking for the
// description.
TEST(WglDriver, DescriptionNamesMesa) {
    if (!driverAvailable()) GTEST_SKIP() << "no EGL surfaceless driver";
    EXPECT_NE(std::string(driverDescription()).find("Mesa"), std::string::npos) << driverDescription();
}

} // namespace
