// The accumulation of jittered passes, its resolve, and the Hi-Quality frame's choices that need no drawing.
#include "render/gl/AccumBuffer.h"
#include "render/gl/HiQualityRender.h"
#include "render/gl/RenderBufferWindow.h"

#include <gtest/gtest.h>

#include <vector>

namespace qx {
namespace {

// An accumulation buffer fed with one scripted row per pass: every pixel of the row the same bytes.
class ScriptedAccum : public AccumBuffer {
public:
    ScriptedAccum(int32_t w, int32_t h, std::vector<uint8_t>& dest)
        : AccumBuffer(w, w * 4, h, dest.data()), row_(w * 4) {}
    void pass(uint8_t b, uint8_t g, uint8_t r, uint8_t a) {
        for (size_t i = 0; i < row_.size(); i += 4) {
            row_[i] = b;
            row_[i + 1] = g;
            row_[i + 2] = r;
            row_[i + 3] = a;
        }
        accumulate();
    }
    const uint8_t* rowSource(int32_t) override { return row_.data(); }

private:
    std::vector<uint8_t> row_;
};

TEST(AccumBuffer, ColourAveragesOverCoveringPassesAlphaOverAll) {
    struct Case {
        int32_t passes, covered;
        uint8_t colour, alpha;
        uint8_t expectColour, expectAlpha;
    } cases[] = {
        {9, 4, 200, 255, 200, 113},                       // trunc(4 x 255 / 9) = 113
        {1, 1, 10, 255, 10, 255},     {4, 0, 0, 0, 0, 0}, // never covered: stays empty
        {1, 1, 255, 128, 255, 128},                       // colour above its alpha is held to full, not wrapped
        {25, 25, 255, 1, 255, 1},                         // 25 passes of the largest ratio stay within 16 bits
        {25, 25, 255, 255, 255, 255},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> dest(2 * 1 * 4, 0);
        ScriptedAccum acc(2, 1, dest);
        acc.beginPasses();
        for (int32_t p = 0; p < c.passes; ++p) {
            if (p < c.covered)
                acc.pass(c.colour, c.colour, c.colour, c.alpha);
            else
                acc.pass(0, 0, 0, 0);
        }
        EXPECT_EQ(acc.passes(), c.passes);
        acc.resolve(false);
        EXPECT_EQ(dest[0], c.expectColour) << c.passes << "/" << c.covered;
        EXPECT_EQ(dest[2], c.expectColour) << c.passes << "/" << c.covered;
        EXPECT_EQ(dest[3], c.expectAlpha) << c.passes << "/" << c.covered;
    }
}

TEST(AccumBuffer, ResolveFlipsRowsOnRequest) {
    std::vector<uint8_t> dest(1 * 2 * 4, 0);
    // Rows of the destination itself are the source: row 0 red, row 1 blue.
    dest = {0, 0, 255, 255, 255, 0, 0, 255};
    AccumBuffer acc(1, 4, 2, dest.data());
    acc.beginPasses();
    acc.accumulate();
    acc.resolve(true);
    EXPECT_EQ(dest[0], 255) << "row 0 took row 1";
    EXPECT_EQ(dest[6], 255) << "row 1 took row 0";
}

TEST(HiQualityJitter, GridsOneAndTwo) {
    double x = 0, y = 0;
    hiQualityJitter(0, 0, 1, x, y);
    EXPECT_EQ(x, -0.5);
    EXPECT_EQ(y, -0.5);
    struct Case {
        int32_t i, j;
        double x, y;
    } cases[] = {{0, 0, -0.5, -0.5}, {0, 1, 0, -0.5}, {1, 0, -0.5, 0}, {1, 1, 0, 0}};
    for (const Case& c : cases) {
        hiQualityJitter(c.i, c.j, 2, x, y);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }
}

// Room = work area less two frame widths, and less two frame heights and the caption.
TEST(HiQualityTarget, WindowWhenTheFrameFitsTheWorkArea) {
    resetScreenMetrics();
    ScreenMetrics& m = screenMetrics();
    m.workArea = {0, 0, 800, 600};
    m.dialogFrameX = 4;
    m.dialogFrameY = 5;
    m.captionHeight = 20;
    struct Case {
        int32_t w, h;
        bool fits;
    } cases[] = {{792, 570, true}, {793, 570, false}, {792, 571, false}, {100, 50, true}};
    for (const Case& c : cases) EXPECT_EQ(hiQualityWindowFits(c.w, c.h, nullptr), c.fits) << c.w << "x" << c.h;
    ScreenRect client;
    ASSERT_TRUE(hiQualityWindowFits(100, 50, &client));
    EXPECT_EQ(client.left, 800 - 8 - 100);
    EXPECT_EQ(client.top, 600 - 10 - 20 - 50);
    EXPECT_EQ(client.right, 792);
    EXPECT_EQ(client.bottom, 570);
    resetScreenMetrics();
}

TEST(RenderBufferWindow, PaintsItsColourAndShowsOnlyWhileOpen) {
    RenderBufferWindow w({10, 20, 14, 22}, "title", ColorRGBA(0.2f, 0.6f, 0.2f, 1));
    EXPECT_FALSE(w.isVisible());
    w.open();
    EXPECT_TRUE(w.isVisible());
    wgl::PixelMemory m = w.framebuffer();
    ASSERT_EQ(m.width, 4);
    ASSERT_EQ(m.height, 2);
    EXPECT_EQ(m.bits[0], 51);  // 0.2 x 65535 = 13107, high byte 51
    EXPECT_EQ(m.bits[1], 153); // 0.6 x 65535 = 39321, high byte 153
    w.close();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.title(), "title");
}

} // namespace
} // namespace qx
