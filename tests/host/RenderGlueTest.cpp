// The frame render as the host sees it: the pixel rules of the three composite modes, the rows turned over, the
// worlds of different sizes and row bytes, the layer maps, and the codes of a stopped render.
#include "host/RenderGlue.h"
#include "host/Application.h"
#include "host/EffectParams.h"
#include "host/HostGlue.h"
#include "host/PixelCopy.h"
#include "platform/win32/Constants.h"
#include "platform/win32/InputDriver.h"
#include "render/texture/TextureImage.h"
#include "render/texture/TextureImageCache.h"
#include "scene/core/Diagnostics.h"
#include "scene/ports/RenderViewPort.h"
#include "scene/project/QuendSceneManager.h"
#include "tests/host/HostFixture.h"
#include "tests/support/EachCase.h"

#include <gtest/gtest.h>

#include <cstring>

#include <vector>

namespace qx::test {
namespace {

// One pixel through one mode. The byte orders differ: rendered is red, green, blue, alpha, while
// PF_Pixel puts alpha first.
struct PixelCase {
    const char* what;
    PixelMode mode;
    uint8_t rendered[4];
    PF_Pixel input;
    PF_Pixel expected;
};

// In the first case red is 200 x 128 / 255, about 100.4, and blue is 200 x 127 / 255, about 99.6;
// both are expected as 100, so the composite must not simply cut its fractions.
TEST(PixelRules, EachModeAsTheTableSays) {
    const PixelCase cases[] = {
        {"composite, half cover over opaque: opaque, colour halfway",
         PixelMode::kComposite,
         {200, 100, 0, 128},
         {255, 0, 100, 200},
         {255, 100, 100, 100}},
        {"composite, nearly opaque over opaque: opaque (the sum is rounded, not cut)",
         PixelMode::kComposite,
         {10, 20, 30, 254},
         {255, 90, 90, 90},
         {255, 10, 20, 30}},
        {"composite, half cover over transparent: alpha 128, colour unscaled",
         PixelMode::kComposite,
         {200, 100, 0, 128},
         {0, 0, 0, 0},
         {128, 200, 100, 0}},
        {"composite, nothing rendered: the input unchanged",
         PixelMode::kComposite,
         {200, 100, 50, 0},
         {77, 1, 2, 3},
         {77, 1, 2, 3}},
        {"composite, full cover", PixelMode::kComposite, {10, 20, 30, 255}, {255, 90, 90, 90}, {255, 10, 20, 30}},
        {"composite, sums beyond 255 are limited",
         PixelMode::kComposite,
         {255, 255, 255, 200},
         {0, 255, 255, 255},
         {200, 255, 255, 255}},
        {"alpha mask: as rendered", PixelMode::kAsRendered, {1, 2, 3, 4}, {255, 9, 9, 9}, {4, 1, 2, 3}},
        {"alpha mask, nothing rendered: as rendered",
         PixelMode::kAsRendered,
         {0, 0, 0, 0},
         {255, 9, 9, 9},
         {0, 0, 0, 0}},
        {"no mask, nothing rendered: the opaque background",
         PixelMode::kOverBackground,
         {9, 9, 9, 0},
         {0, 0, 0, 0},
         {255, 229, 127, 0}},
        {"no mask, half cover: blended over the background",
         PixelMode::kOverBackground,
         {255, 0, 0, 128},
         {0, 0, 0, 0},
         {255, 242, 63, 0}},
        {"draft keeping alpha", PixelMode::kDraftKeepAlpha, {1, 2, 3, 0}, {255, 9, 9, 9}, {0, 1, 2, 3}},
        {"draft opaque: colour as drawn", PixelMode::kDraftOpaque, {1, 2, 3, 0}, {255, 9, 9, 9}, {255, 1, 2, 3}},
    };
    for (const PixelCase& c : cases) {
        PixelRules rules;
        rules.mode = c.mode;
        // Over the background fractions are cut: 0.9 x 255 = 229.5 gives 229 and 0.5 x 255 = 127.5
        // gives 127. At half cover red is 128 + 229.5 x 127 / 255, about 242.3, giving 242.
        rules.background[0] = 0.9;
        rules.background[1] = 0.5;
        rules.background[2] = 0.0;
        const PF_Pixel out = copyPixel(rules, c.rendered, c.input);
        EXPECT_EQ(out.alpha, c.expected.alpha) << c.what;
        EXPECT_EQ(out.red, c.expected.red) << c.what;
        EXPECT_EQ(out.green, c.expected.green) << c.what;
        EXPECT_EQ(out.blue, c.expected.blue) << c.what;
    }
}

// Describes a world over the caller's vector, which is cleared to zero first. The world only
// points into the vector, so the vector must outlive it and must not be reallocated while the
// world is in use. A rowPixels above width leaves padding at the end of the rows.
PF_LayerDef worldOf(std::vector<PF_Pixel>& pixels, int32_t width, int32_t height, int32_t rowPixels) {
    pixels.assign(static_cast<size_t>(rowPixels) * static_cast<size_t>(height), PF_Pixel{0, 0, 0, 0});
    PF_LayerDef w{};
    w.data = pixels.data();
    w.width = width;
    w.height = height;
    w.rowbytes = rowPixels * 4 + 2; // rounded down to whole pixels
    w.world_flags = PF_WorldFlag_WRITEABLE;
    return w;
}

TEST(PixelCopy, RowsTurnOverAndOnlyPixelsBothWorldsHoldAreWritten) {
    std::vector<PF_Pixel> inPixels, outPixels;
    // Four pixels wide in rows of six, so the input's row length differs from its own width and
    // from the output's rows.
    const PF_LayerDef input = worldOf(inPixels, 4, 3, 6);
    // The output is smaller than the input, with rows of its own length.
    PF_LayerDef output = worldOf(outPixels, 3, 2, 5);
    PixelRules rules;
    rules.mode = PixelMode::kAsRendered;
    // Each rendered pixel carries its own coordinates, red for the column and green for the row,
    // so an output pixel tells where it was taken from.
    const RenderedPixels rendered = [](int32_t x, int32_t row, uint8_t rgba[4]) {
        rgba[0] = static_cast<uint8_t>(x);
        rgba[1] = static_cast<uint8_t>(row);
        rgba[2] = 0;
        rgba[3] = 255;
    };
    ASSERT_TRUE(copyFrame(rules, rendered, 4, 3, input, output));
    // Runs over the full row length of five, so the two padding pixels behind the three visible
    // ones are checked too.
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 5; ++x) {
            const PF_Pixel& p = outPixels[static_cast<size_t>(y * 5 + x)];
            if (x < 3) {
                EXPECT_EQ(p.red, x);
                // Rendered rows count from the bottom. With three of them, output row 0 takes row
                // 2 and output row 1 takes row 1; row 0 has no place in the shorter output.
                EXPECT_EQ(p.green, 2 - y) << "output row " << y << " takes rendered row " << 2 - y;
                EXPECT_EQ(p.alpha, 255);
            } else {
                EXPECT_EQ(p.alpha, 0) << "padding of the output's rows stays as it was";
            }
        }
    // Rows too short for their width: nothing written.
    PF_LayerDef broken = output;
    broken.rowbytes = 4;
    broken.width = 3;
    // Clears what the first copy wrote, so the checks below see this copy alone.
    outPixels.assign(outPixels.size(), PF_Pixel{0, 0, 0, 0});
    broken.data = outPixels.data();
    // Rows that reach one pixel: only the first column is written.
    EXPECT_TRUE(copyFrame(rules, rendered, 4, 3, input, broken));
    // With rows one pixel long, element 1 is the start of the second row, not the second column.
    // Element 2 would be touched only if the width of 3 were believed over the row bytes.
    EXPECT_EQ(outPixels[1].alpha, 255);
    EXPECT_EQ(outPixels[2].alpha, 0);
    // A row of no bytes holds no pixel, so the copy reports failure instead of writing a narrower
    // frame.
    broken.rowbytes = 0;
    EXPECT_FALSE(copyFrame(rules, rendered, 4, 3, input, broken));
}

// On several threads every row is copied once, to the same pixels as on one.
TEST(PixelCopy, ThreadsCopyTheSameFrame) {
    // 101 rows do not divide evenly among four threads, so the split has to deal with a remainder.
    const int32_t w = 37, h = 101;
    std::vector<PF_Pixel> inPixels, one, many;
    const PF_LayerDef input = worldOf(inPixels, w, h, w);
    // The input differs from pixel to pixel, so a composite that reads the wrong input pixel would
    // show up in the comparison.
    for (size_t i = 0; i < inPixels.size(); ++i) inPixels[i] = PF_Pixel{255, uint8_t(i * 7), uint8_t(i), 9};
    PF_LayerDef first = worldOf(one, w, h, w), second = worldOf(many, w, h, w);
    const RenderedPixels rendered = [](int32_t x, int32_t row, uint8_t rgba[4]) {
        rgba[0] = static_cast<uint8_t>(x * 5);
        rgba[1] = static_cast<uint8_t>(row);
        rgba[2] = static_cast<uint8_t>(x ^ row);
        // The cover runs through the whole range from 0 to 255, so empty, partly covered and
        // opaque pixels all occur.
        rgba[3] = static_cast<uint8_t>((x * 31 + row) % 256);
    };
    PixelRules rules;
    rules.mode = PixelMode::kComposite;
    ASSERT_TRUE(copyFrame(rules, rendered, w, h, input, first, 1));
    ASSERT_TRUE(copyFrame(rules, rendered, w, h, input, second, 4));
    // The rows have no padding, so one memcmp compares the two complete frames.
    EXPECT_EQ(std::memcmp(one.data(), many.data(), one.size() * sizeof(PF_Pixel)), 0);
    // Two untouched buffers would also be equal. This shows that the copy wrote something: the
    // input is opaque, so the composite cannot leave the first pixel at alpha 0.
    EXPECT_NE(one[0].alpha, 0);
}

// A frame read a row at a time in place gives the pixels of the frame read a pixel at a time, in every mode, on one
// thread and on several, over an output narrower and shorter than the frame.
TEST(PixelCopy, RowsInPlaceCopyThePixelsOfPixelReads) {
    const int32_t w = 41, h = 70;
    std::vector<uint8_t> frame(size_t(w) * size_t(h) * 4);
    // A byte pattern that does not line up with pixels or rows, so reading from a shifted place
    // gives other values.
    for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint8_t>((i * 37 + i / 7) % 256);
    // Byte 3 is the alpha of pixel 0, and a step of 40 bytes reaches that of every tenth pixel.
    for (size_t i = 3; i < frame.size(); i += 40) frame[i] = 0; // some transparent pixels
    // Starts at the alpha of pixel 1 and reaches every ninth pixel from there. It runs second, so
    // where both steps meet, as at pixel 10, the pixel is opaque.
    for (size_t i = 7; i < frame.size(); i += 36) frame[i] = 255; // and some opaque ones
    const RenderedPixels pixels = [&](int32_t x, int32_t row, uint8_t rgba[4]) {
        std::memcpy(rgba, &frame[(size_t(row) * size_t(w) + size_t(x)) * 4], 4);
    };
    // Hands out a pointer into the frame without copying, so the vector must keep its size while
    // the copies run.
    const RenderedRows rows = [&](int32_t row) { return &frame[size_t(row) * size_t(w) * 4]; };
    std::vector<PF_Pixel> inPixels;
    const PF_LayerDef input = worldOf(inPixels, w, h, w);
    // Every third input pixel is transparent and the others have alpha 206 to 255, so the
    // composite meets both kinds of input under each kind of cover.
    for (size_t i = 0; i < inPixels.size(); ++i)
        inPixels[i] = PF_Pixel{uint8_t(i % 3 == 0 ? 0 : 255 - i % 50), uint8_t(i), uint8_t(i * 3), uint8_t(i * 11)};
    // The last two outputs are smaller than the 41 by 70 frame in both directions.
    struct Case {
        PixelMode mode;
        int32_t outWidth, outHeight, threads;
    } cases[] = {{PixelMode::kComposite, w, h, 1},      {PixelMode::kComposite, w, h, 4},
                 {PixelMode::kAsRendered, w, h, 4},     {PixelMode::kOverBackground, w, h, 1},
                 {PixelMode::kOverBackground, 30, 50, 3}, {PixelMode::kComposite, 13, 40, 4}};
    test::eachCase(cases, [&](const Case& c) {
        PixelRules rules;
        rules.mode = c.mode;
        rules.background[0] = 0.25;
        rules.background[1] = 0.5;
        rules.background[2] = 0.9;
        std::vector<PF_Pixel> byPixel, byRow;
        // Both outputs start zeroed and without padding, so the comparison of whole buffers finds
        // any pixel that only one of the copies wrote.
        PF_LayerDef first = worldOf(byPixel, c.outWidth, c.outHeight, c.outWidth);
        PF_LayerDef second = worldOf(byRow, c.outWidth, c.outHeight, c.outWidth);
        ASSERT_TRUE(copyFrame(rules, pixels, w, h, input, first, c.threads));
        ASSERT_TRUE(copyFrameRows(rules, rows, w, h, input, second, c.threads));
        EXPECT_EQ(std::memcmp(byPixel.data(), byRow.data(), byPixel.size() * sizeof(PF_Pixel)), 0);
        // Output row 0 is the frame's top row.
        uint8_t top[4];
        // The bottom row is row 0, so the top one is h - 1 = 69.
        pixels(0, h - 1, top);
        EXPECT_EQ(std::memcmp(&byRow[0], &byPixel[0], sizeof(PF_Pixel)), 0);
        // Ties the copies to copyPixel itself; the comparison above would also hold if both made
        // the same mistake.
        EXPECT_EQ(byRow[0].red, copyPixel(rules, top, inPixels[0]).red);
    });
    std::vector<PF_Pixel> none;
    PF_LayerDef broken = worldOf(none, w, h, w);
    // The sizes and row bytes stay valid, so the missing pixel pointer alone must cause the
    // refusal.
    broken.data = nullptr;
    EXPECT_FALSE(copyFrameRows(PixelRules{}, rows, w, h, input, broken));
}

TEST(LayerMaps, ALayerBecomesATextureWithItsRowsReversed) {
    std::vector<PF_Pixel> pixels;
    PF_LayerDef layer = worldOf(pixels, 2, 2, 2);
    pixels[0] = {255, 10, 0, 0}; // top left
    pixels[2] = {255, 0, 20, 0}; // bottom left
    // worldOf leaves pixels 1 and 3 at alpha 0. All four must be 255 here, or the image would get
    // an alpha channel.
    for (PF_Pixel& p : pixels) p.alpha = 255;
    auto opaque = layerToImageMap(layer, "|ExtMap1");
    ASSERT_NE(opaque, nullptr);
    // A layer that is opaque throughout is stored as three channels, without alpha.
    EXPECT_EQ(opaque->channels(), 3);
    EXPECT_STREQ(opaque->name(), "|ExtMap1");
    uint8_t px[4] = {};
    // A box of the single pixel at column 0, row 1, so the average is that pixel's own value.
    opaque->boxAverage(0, 1, 0, 1, px);
    EXPECT_EQ(px[0], 10) << "the layer's top row is the image's last row";
    opaque->boxAverage(0, 0, 0, 0, px);
    EXPECT_EQ(px[1], 20);

    // One pixel just below opaque is enough to make the image keep its alpha as a fourth channel.
    pixels[3].alpha = 254;
    auto withAlpha = layerToImageMap(layer, "|ExtMap2");
    ASSERT_NE(withAlpha, nullptr);
    EXPECT_EQ(withAlpha->channels(), 4);

    // Four bytes hold one pixel, but the layer is two wide.
    layer.rowbytes = 4;
    EXPECT_EQ(layerToImageMap(layer, "|ExtMap3"), nullptr) << "rows too short for the width are refused";
}

// Renders through the real glue on a 13.0 host with one instance set up. The glue goes in before
// the host starts and comes out only after the instance's setdown, so the calls in between find it
// in place.
class RenderGlueTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        setHostGlue(&renderGlue());
        startHost(13, 0);
        setUpInstance(instance);
        // Input and output get different fills, so an output showing the input, a rendered frame
        // or no write at all can be told apart.
        for (PF_Pixel& p : host->input.pixels) p = PF_Pixel{255, 40, 80, 120};
        for (PF_Pixel& p : host->output.pixels) p = PF_Pixel{1, 1, 1, 1};
    }
    void TearDown() override {
        EXPECT_EQ(host->call(PF_Cmd_SEQUENCE_SETDOWN, instance), PF_Err_NONE);
        setHostGlue(nullptr);
        HostTest::TearDown();
    }
    // Goes through the current application, so it can be used only while the instance from SetUp
    // exists.
    RenderViewPort& view() { return currentEffectApplication()->sceneManager()->renderView(); }
    // Compares all four channels exactly. It is also true for an output without pixels, so it
    // proves something only when the world holds some.
    bool outputAll(PF_Pixel want) {
        for (const PF_Pixel& p : host->output.pixels)
            if (p.alpha != want.alpha || p.red != want.red || p.green != want.green || p.blue != want.blue)
                return false;
        return true;
    }
    qxhost::Instance instance;
};

// A new scene holds no object: every rendered pixel is empty, so each mode's answer for alpha 0 shows whole.
TEST_F(RenderGlueTest, AnEmptyFrameInEachModeOverTheInput) {
    const int32_t composite = ParamLayout::forVersion(13, 0).index(ParamPos::kCompositeOnOriginal);
    host->setParamValue(composite, 1);
    ASSERT_EQ(host->call(PF_Cmd_RENDER, instance), PF_Err_NONE);
    EXPECT_TRUE(outputAll({255, 40, 80, 120})) << "composite on: the input shows through";

    // With the composite switch off, the view's alpha mode decides how the frame is copied.
    host->setParamValue(composite, 0);
    view().settings.alphaMode = 4;
    ASSERT_EQ(host->call(PF_Cmd_RENDER, instance), PF_Err_NONE);
    EXPECT_TRUE(outputAll({0, 0, 0, 0})) << "alpha mask: as rendered";

    view().settings.alphaMode = 3;
    // The green half gives 0.5 x 255 = 127.5, which the copy cuts to 127.
    view().drawState.background = ColorRGBA(1.0f, 0.5f, 0.0f, 1.0f);
    ASSERT_EQ(host->call(PF_Cmd_RENDER, instance), PF_Err_NONE);
    EXPECT_TRUE(outputAll({255, 255, 127, 0})) << "no mask: the opaque background";

    host->quality = PF_Quality_LO;
    ASSERT_EQ(host->call(PF_Cmd_RENDER, instance), PF_Err_NONE);
    // The exact green may differ by one after OpenGL's rounding, so the first pixel is checked
    // with a tolerance and the rest of the frame is compared with it.
    const PF_Pixel drawn = host->output.pixels.front();
    EXPECT_EQ(drawn.alpha, 255);
    EXPECT_EQ(drawn.red, 255);
    EXPECT_NEAR(drawn.green, 127, 1) << "OpenGL rounds where the copy truncates";
    EXPECT_EQ(drawn.blue, 0);
    EXPECT_TRUE(outputAll(drawn)) << "draft: the frame holds its own background";
}

TEST_F(RenderGlueTest, AStoppedRenderAnswersTheHostsCodeOr517) {
    // The first progress call answers 1234, a code that must come back from the render unchanged.
    host->progressFailAt = 1;
    host->progressAnswer = 1234;
    EXPECT_EQ(host->call(PF_Cmd_RENDER, instance), 1234);
    EXPECT_EQ(host->progressCalls(), 1) << "the render stops at the first answer, and the host is not asked again";
    EXPECT_EQ(host->abortCalls(), 0) << "abort is asked only when progress answered 0";

    // Zero turns the progress stop off again, so the render gets as far as asking for an abort,
    // whose answer is passed on in the same way.
    host->progressFailAt = 0;
    host->abortFailAt = 1;
    host->abortAnswer = 99;
    EXPECT_EQ(host->call(PF_Cmd_RENDER, instance), 99);

    host->abortFailAt = 0;
    EXPECT_EQ(host->call(PF_Cmd_RENDER, instance), PF_Err_NONE) << "the abort goes with the render it stopped";
}

// A Hi-Quality frame stopped by the keyboard holds a partial picture: the host gets the cancel code, not a frame.
TEST_F(RenderGlueTest, AHiQualityFrameStoppedByTheKeyboardIsCancelled) {
    view().method = RenderViewPort::kHiQualityGL;
    // A run with no key held shows that this method finishes here, so the cancel codes below can
    // only come from the keys.
    ASSERT_EQ(host->call(PF_Cmd_RENDER, instance), PF_Err_NONE);
    for (int key : {win32::VK_ESCAPE, win32::VK_CAPITAL}) {
        // The render before the loop wrote a picture, so the output is refilled for each key to
        // show whether the stopped frame touched it.
        for (PF_Pixel& p : host->output.pixels) p = PF_Pixel{1, 1, 1, 1};
        win32::driver::keyDown(key);
        EXPECT_EQ(host->call(PF_Cmd_RENDER, instance), PF_Interrupt_CANCEL) << key;
        // Released before the next round, so that each key is tested alone and the last render is
        // not stopped.
        win32::driver::keyUp(key);
        EXPECT_TRUE(outputAll({1, 1, 1, 1})) << "nothing of the stopped frame reaches the output";
    }
    ASSERT_EQ(host->call(PF_Cmd_RENDER, instance), PF_Err_NONE);
    view().method = RenderViewPort::kSoftware;
}

TEST_F(RenderGlueTest, ALayerMapNoMaterialUsesIsNotConverted) {
    qxhost::World layer;
    layer.resize(8, 8);
    const int32_t map1 = ParamLayout::forVersion(13, 0).index(ParamPos::kLayerMapsGroup + 1);
    host->setLayer(map1, &layer);
    // Starts at a value the check refuses, so the test fails if the progress callback never runs.
    size_t namedDuringRender = 99;
    // Counts the named images while the render is going on; a count taken afterwards would miss
    // images that had been released by then.
    host->onProgress = [&] { namedDuringRender = textureImageCache().namedImageCount(); };
    const int32_t checkoutsBefore = host->checkouts();
    ASSERT_EQ(host->call(PF_Cmd_RENDER, instance), PF_Err_NONE);
    // The ten layer map parameters are checked out even though no material uses them; only the
    // conversion to a texture is left out.
    EXPECT_GE(host->checkouts() - checkoutsBefore, 10);
    // Each checkout must be paired with a checkin, or the host would be left with layers still
    // held.
    EXPECT_EQ(host->checkouts(), host->checkins());
    EXPECT_EQ(namedDuringRender, 0u);
}

TEST_F(RenderGlueTest, AnOutputSmallerThanTheInputIsWrittenWithinItself) {
    host->output.resize(100, 50);
    EXPECT_EQ(host->call(PF_Cmd_RENDER, instance), PF_Err_NONE);
    // An input of no size, unlike a small output, makes the render fail with an error code.
    host->input.resize(0, 0);
    EXPECT_EQ(host->call(PF_Cmd_RENDER, instance), PF_Err_BAD_CALLBACK_PARAM);
}

// An output world without pixels cannot take the frame: the render says so instead of answering success over an
// output it never wrote, in the software render and in the draft one alike.
TEST_F(RenderGlueTest, AnOutputWithoutPixelsIsRefused) {
    const int32_t qualities[] = {PF_Quality_HI, PF_Quality_LO};
    eachCase(qualities, [&](int32_t quality) {
        host->quality = quality;
        // Assigns a new vector instead of calling clear, which would keep the storage and a
        // non-null data pointer. The world's width and height stay as they were, so only the
        // pixels are missing.
        host->output.pixels = std::vector<PF_Pixel>();
        ASSERT_EQ(host->output.pixels.data(), nullptr);
        // Created before the render so that it catches the message; it lasts for one round, so the
        // second quality cannot pass on the first one's text.
        DiagnosticsCapture capture;
        EXPECT_EQ(host->call(PF_Cmd_RENDER, instance), PF_Err_BAD_CALLBACK_PARAM) << "quality " << quality;
        EXPECT_NE(capture.errors().find("no frame is written"), std::string::npos) << capture.errors();
        // Gives the world its pixels back at the same size, which shows that the refusal leaves
        // the instance able to render.
        host->output.resize(host->output.width, host->output.height);
        EXPECT_EQ(host->call(PF_Cmd_RENDER, instance), PF_Err_NONE) << "the same world with pixels takes the frame";
    });
}

} // namespace
} // namespace qx::test
