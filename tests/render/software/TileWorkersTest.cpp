// The software renderer on several threads: the same bytes for any number of them, every tile once, and a stop or a
// failure on any thread ending the run on the caller's.
#include "render/software/TileWorkers.h"
#include "render/frontend/RenderProgress.h"
#include "render/frontend/RenderView.h"
#include "render/software/FrameRender.h"
#include "render/software/ShadowMapImage.h"
#include "scene/core/Diagnostics.h"
#include "scene/ports/RenderViewPort.h"
#include "tests/render/GoldenScenes.h"
#include "tests/support/EachCase.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <new>
#include <stdexcept>
#include <thread>
#include <vector>

namespace qx {
namespace {

// Restores the process's thread limit whatever the test does.
class ThreadLimit {
public:
    explicit ThreadLimit(int32_t limit) : old_(renderThreadLimit()) { setRenderThreadLimit(limit); }
    ~ThreadLimit() { setRenderThreadLimit(old_); }

private:
    int32_t old_;
};

std::vector<uint8_t> bytesOf(ImageBuffer& image) {
    std::vector<uint8_t> bytes(size_t(image.width()) * size_t(image.height()) * 4);
    for (int32_t y = 0; y < image.height(); ++y)
        EXPECT_EQ(image.readRowRGBA(y, &bytes[size_t(y) * size_t(image.width()) * 4]), 0);
    return bytes;
}

TEST(TileWorkers, ThreadLimitFromText) {
    struct Case {
        const char* text;
        int32_t limit;
    } cases[] = {{nullptr, 0},       {"", 0},   {"0", 0},  {"1", 1},   {"4", 4}, {"64", 64}, {"65", 0},
                 {"99999999999", 0}, {"-2", 0}, {"4 ", 0}, {"four", 0}};
    test::eachCase(cases, [](const Case& c) { EXPECT_EQ(parseRenderThreadLimit(c.text), c.limit); });
    ThreadLimit limit(3);
    EXPECT_EQ(renderThreadCount(), 3);
    setRenderThreadLimit(1000);
    EXPECT_EQ(renderThreadCount(), kMaxRenderThreads);
    setRenderThreadLimit(0);
    EXPECT_GE(renderThreadCount(), 1);
}

TEST(TileWorkers, EveryIndexOnceAndOnlyTheCallerIsTold) {
    for (int32_t threads : {1, 3, 8}) {
        TileWorkers workers(threads);
        std::vector<std::atomic<int32_t>> runs(500);
        const std::thread::id caller = std::this_thread::get_id();
        std::atomic<int32_t> misnamed{0};
        EXPECT_TRUE(workers.run(500, [&](int32_t i, bool onCaller) {
            runs[size_t(i)].fetch_add(1);
            if (onCaller != (std::this_thread::get_id() == caller)) misnamed.fetch_add(1);
            return true;
        }));
        for (const auto& r : runs) EXPECT_EQ(r.load(), 1) << threads;
        EXPECT_EQ(misnamed.load(), 0);
        EXPECT_EQ(workers.handedOut(), 500);
        EXPECT_TRUE(workers.run(0, [](int32_t, bool) { return false; }));
    }
}

TEST(TileWorkers, AStopOrAFailureEndsTheRun) {
    TileWorkers workers(4);
    std::atomic<int32_t> ran{0};
    EXPECT_FALSE(workers.run(10000, [&](int32_t i, bool) {
        ran.fetch_add(1);
        return i != 5;
    }));
    EXPECT_TRUE(workers.stopped());
    EXPECT_LT(ran.load(), 10000);
    // The failure of a helper thread comes out on the caller's, after every thread has ended.
    EXPECT_THROW(workers.run(10000,
                             [&](int32_t i, bool onCaller) {
                                 if (i >= 20 && !onCaller) throw std::bad_alloc();
                                 if (i >= 40) throw std::runtime_error("tile");
                                 return true;
                             }),
                 std::exception);
    // The pool runs again after either.
    ran = 0;
    EXPECT_TRUE(workers.run(100, [&](int32_t, bool) { return ran.fetch_add(1) >= 0; }));
    EXPECT_EQ(ran.load(), 100);
}

// The golden scene's frame, shadows of both lights included, in many small tiles: byte for byte the same on one
// thread as on several.
TEST(TileWorkers, FramesAreTheSameOnAnyNumberOfThreads) {
    DiagnosticsCapture quiet;
    std::unique_ptr<SceneX> scene = test::bevelledTextScene();
    ASSERT_NE(scene, nullptr) << "DejaVu Sans Bold is not installed";
    RenderView view;
    view.setAntiAliasLevel(17); // 4 x 4 and the blur
    RenderSettings settings = view.settings;
    settings.width = 200;
    settings.height = 150;
    settings.maxTileArea = 400;
    settings.shadowMapSize = 300;
    settings.setFlags(RenderSettings::kRenderShadows, true);
    std::vector<uint8_t> one;
    for (int32_t threads : {1, 2, 5, 8}) {
        ThreadLimit limit(threads);
        resetProgressState();
        clearKeptShadowMaps(); // the maps too are made on this many threads
        std::unique_ptr<ImageBuffer> frame = renderSoftwareFrame(*scene, settings, false);
        ASSERT_NE(frame, nullptr);
        const std::vector<uint8_t> bytes = bytesOf(*frame);
        if (threads == 1) {
            one = bytes;
            size_t covered = 0;
            for (size_t i = 3; i < one.size(); i += 4) covered += one[i] != 0;
            EXPECT_GT(covered, one.size() / 8); // the frame shows something
            continue;
        }
        EXPECT_TRUE(bytes == one) << threads << " threads";
    }
}

TEST(TileWorkers, ShadowMapsAreTheSameOnAnyNumberOfThreads) {
    DiagnosticsCapture quiet;
    std::unique_ptr<SceneX> scene = test::bevelledTextScene();
    ASSERT_NE(scene, nullptr) << "DejaVu Sans Bold is not installed";
    RenderSettings settings;
    settings.shadowMapSize = 700; // several tiles of the default area
    for (const char* name : {"spot", "sun"}) {
        LightX* light = scene->findLight(name);
        ASSERT_NE(light, nullptr);
        light->updateDirection();
        std::vector<double> first;
        for (int32_t threads : {1, 6}) {
            ThreadLimit limit(threads);
            resetProgressState();
            std::unique_ptr<ShadowMapImage> map = buildShadowMap(*scene, *light, settings);
            ASSERT_NE(map, nullptr);
            std::vector<double> depths;
            size_t stored = 0;
            for (int32_t y = 0; y < 700; ++y)
                for (int32_t x = 0; x < 700; ++x) {
                    double d = 0;
                    ASSERT_EQ(map->depthAt(x, y, d), 0);
                    depths.push_back(d);
                    stored += d != 0.0;
                }
            EXPECT_GT(stored, 1000u) << name;
            if (threads == 1)
                first = depths;
            else
                EXPECT_TRUE(std::memcmp(depths.data(), first.data(), depths.size() * sizeof(double)) == 0) << name;
        }
    }
}

} // namespace
} // namespace qx
