// A whole host session of the built module that renders: set-up, frames at the three qualities compared with
// golden frames, flatten and a second instance from the saved bytes rendering the same frames, the host's abort
// codes, and set-down with no handle, lock or suite left. Golden frames live in tests/data/host/golden; after a
// change that alters them, run with QX_WRITE_GOLDENS=1, look at the pictures, and check them in.
#include "testhost/PngImage.h"
#include "testhost/RenderCommand.h"
#include "testhost/TestHost.h"
#include "tests/support/WholeFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int32_t kWidth = 320;
constexpr int32_t kHeight = 240;
constexpr int32_t kCompositeIndex = 124;

using qx::test::fileText;

// Frames match when no channel of more than 0.5 % of the pixels differs by more than 8: llvmpipe and the software
// renderer's floating point may move an edge pixel between builds, never a region.
void expectGolden(const qxhost::World& frame, const char* name) {
    const fs::path path = fs::path(QX_TEST_DATA) / "host" / "golden" / name;
    std::string error;
    if (std::getenv("QX_WRITE_GOLDENS") != nullptr) {
        fs::create_directories(path.parent_path());
        ASSERT_TRUE(qxhost::writePng(path.string(), frame.width, frame.height, frame.pixels.data(), error)) << error;
        return;
    }
    qxhost::ArgbImage golden;
    ASSERT_TRUE(qxhost::readPng(path.string(), golden, error)) << name << ": " << error;
    ASSERT_EQ(golden.width, frame.width) << name;
    ASSERT_EQ(golden.height, frame.height) << name;
    size_t off = 0;
    for (size_t i = 0; i < golden.pixels.size(); ++i) {
        const PF_Pixel& a = golden.pixels[i];
        const PF_Pixel& b = frame.pixels[i];
        if (std::abs(a.alpha - b.alpha) > 8 || std::abs(a.red - b.red) > 8 || std::abs(a.green - b.green) > 8 ||
            std::abs(a.blue - b.blue) > 8)
            ++off;
    }
    EXPECT_LE(off, golden.pixels.size() / 200) << name << ": " << off << " pixels differ";
}

bool samePixels(const std::vector<PF_Pixel>& a, const std::vector<PF_Pixel>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(PF_Pixel)) == 0;
}

class RenderSession : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        host = qxhost::TestHost::load(QX_MODULE_PATH, error);
        ASSERT_NE(host, nullptr) << error;
        host->width = kWidth;
        host->height = kHeight;
        host->input.resize(kWidth, kHeight);
        host->output.resize(kWidth, kHeight);
        // A test pattern: red across, green down, opaque.
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x)
                host->input.pixels[size_t(y) * kWidth + size_t(x)] =
                    PF_Pixel{255, uint8_t(x * 255 / (kWidth - 1)), uint8_t(y * 255 / (kHeight - 1)), 96};
        project = fileText(fs::path(QX_TEST_DATA).parent_path().parent_path() / "examples" / "hello.ktp");
        ASSERT_FALSE(project.empty());
    }
    // An instance rebuilt from project text, as a host opens a saved project.
    void openProject(qxhost::Instance& instance, const std::string& text) {
        instance.sequence = host->heap().makeTextHandle(qxhost::flattenedRecord(text));
        ASSERT_EQ(host->call(PF_Cmd_SEQUENCE_RESETUP, instance), PF_Err_NONE);
    }
    std::vector<PF_Pixel> render(qxhost::Instance& instance, int32_t quality, bool composite, int32_t time = 0) {
        host->quality = quality;
        host->currentTime = time;
        host->setParamValue(kCompositeIndex, composite ? 1 : 0);
        for (PF_Pixel& p : host->output.pixels) p = PF_Pixel{0, 0, 0, 0};
        EXPECT_EQ(host->call(PF_Cmd_RENDER, instance), PF_Err_NONE);
        return host->output.pixels;
    }
    std::unique_ptr<qxhost::TestHost> host;
    std::string project;
};

TEST_F(RenderSession, SetUpRenderFlattenReopenAbortAndSetDown) {
    // 1-2: global and parameter set-up of a current host.
    ASSERT_EQ(host->call(PF_Cmd_GLOBAL_SETUP), PF_Err_NONE);
    EXPECT_EQ(host->out().my_version, 0x00100000u);
    EXPECT_EQ(host->out().out_flags2, 7);
    ASSERT_EQ(host->call(PF_Cmd_PARAMS_SETUP), PF_Err_NONE);
    ASSERT_EQ(host->params().size(), 125u);
    EXPECT_TRUE(host->uiRegistered());

    // 3: a new instance holds an empty scene: composited, the input shows through unchanged.
    qxhost::Instance fresh;
    ASSERT_EQ(host->call(PF_Cmd_SEQUENCE_SETUP, fresh), PF_Err_NONE);
    ASSERT_NE(fresh.sequence, nullptr);
    EXPECT_TRUE(samePixels(render(fresh, PF_Quality_HI, true), host->input.pixels));

    // 4: the example project at the three qualities, composited and not.
    qxhost::Instance a;
    openProject(a, project);
    const std::vector<PF_Pixel> software = render(a, PF_Quality_HI, false);
    expectGolden(host->output, "hello-software.png");
    for (int32_t t = 1; t <= 2; ++t) EXPECT_TRUE(samePixels(render(a, PF_Quality_HI, false, t), software)) << t;
    render(a, PF_Quality_HI, true);
    expectGolden(host->output, "hello-software-composite.png");
    render(a, PF_Quality_LO, false);
    expectGolden(host->output, "hello-draft.png");
    qxhost::Instance hq;
    openProject(hq, qxhost::withRenderMethod(project, 2));
    render(hq, PF_Quality_HI, false);
    expectGolden(host->output, "hello-hiquality.png");

    // 8: flatten, reopen with the same handle, and a copy of the bytes as a second instance rendering the same.
    ASSERT_EQ(host->call(PF_Cmd_SEQUENCE_FLATTEN, a), PF_Err_NONE);
    const std::vector<uint8_t> flat = host->heap().bytes(a.sequence);
    ASSERT_GE(flat.size(), 8u);
    EXPECT_EQ(std::string(flat.begin(), flat.begin() + 4), "FLAT");
    const uint32_t size =
        uint32_t(flat[4]) | uint32_t(flat[5]) << 8 | uint32_t(flat[6]) << 16 | uint32_t(flat[7]) << 24;
    EXPECT_EQ(size, flat.size());
    const std::string text(flat.begin() + 8, flat.end());
    EXPECT_NE(text.find("**EndOfStream**"), std::string::npos);
    EXPECT_EQ(text.find('\r'), std::string::npos);
    ASSERT_EQ(host->call(PF_Cmd_SEQUENCE_RESETUP, a), PF_Err_NONE);
    EXPECT_TRUE(samePixels(render(a, PF_Quality_HI, false), software));
    qxhost::Instance copy;
    copy.sequence = host->heap().makeHandle(flat);
    ASSERT_EQ(host->call(PF_Cmd_SEQUENCE_RESETUP, copy), PF_Err_NONE);
    EXPECT_TRUE(samePixels(render(copy, PF_Quality_HI, false), software));

    // 9: the host's abort code ends the render at each full quality, and no frame is kept from it.
    for (qxhost::Instance* i : {&a, &hq}) {
        host->progressFailAt = host->progressCalls() + 3;
        host->progressAnswer = 1234;
        EXPECT_EQ(host->call(PF_Cmd_RENDER, *i), 1234);
        host->progressFailAt = 0;
        host->abortFailAt = host->abortCalls() + 1;
        host->abortAnswer = PF_Interrupt_CANCEL;
        EXPECT_EQ(host->call(PF_Cmd_RENDER, *i), PF_Interrupt_CANCEL);
        host->abortFailAt = 0;
    }
    EXPECT_TRUE(samePixels(render(a, PF_Quality_HI, false), software)) << "the instance renders on after an abort";

    // 11: an output world smaller than the input is written within itself.
    host->output.resize(kWidth / 2, kHeight / 3);
    host->quality = PF_Quality_HI;
    EXPECT_EQ(host->call(PF_Cmd_RENDER, a), PF_Err_NONE);
    host->quality = PF_Quality_LO;
    EXPECT_EQ(host->call(PF_Cmd_RENDER, a), PF_Err_NONE);

    // 10: set-down leaves nothing behind.
    for (qxhost::Instance* i : {&fresh, &a, &hq, &copy})
        ASSERT_EQ(host->call(PF_Cmd_SEQUENCE_SETDOWN, *i), PF_Err_NONE);
    ASSERT_EQ(host->call(PF_Cmd_GLOBAL_SETDOWN), PF_Err_NONE);
    EXPECT_EQ(host->heap().liveCount(), 0);
    EXPECT_TRUE(host->lockLeaks().empty()) << host->lockLeaks().front();
    EXPECT_TRUE(host->heap().misuse().empty()) << host->heap().misuse().front();
    EXPECT_EQ(host->suitesHeld(), 0);
}

} // namespace
