// The software renderer on several threads: the same bytes for any number of them, every tile once, and a stop or a
// failure on any thread ending the run on the caller's.
#include "render/software/TileWorkers.h"

#include "render/control/RenderControl.h"
#include "render/frontend/RenderView.h"
#include "render/software/FrameRender.h"
#include "render/software/ShadowMapImage.h"
#include "render/software/VisibilityTiles.h"
#include "scene/core/Diagnostics.h"
#include "scene/ports/RenderViewPort.h"
#include "tests/render/GoldenScenes.h"
#include "tests/support/EachCase.h"

#include <gtest/gtest.h>

#include <sched.h>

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

// Without a limit the count follows the processors the process may run on, not the machine's.
TEST(TileWorkers, CountFollowsTheUsableProcessors) {
    cpu_set_t saved;
    ASSERT_EQ(sched_getaffinity(0, sizeof saved, &saved), 0);
    ThreadLimit limit(0);
    for (int32_t allowed : {1, 2}) {
        if (CPU_COUNT(&saved) < allowed) continue;
        cpu_set_t some;
        CPU_ZERO(&some);
        for (int32_t cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < allowed; ++cpu)
            if (CPU_ISSET(cpu, &saved)) CPU_SET(cpu, &some), ++taken;
        ASSERT_EQ(sched_setaffinity(0, sizeof some, &some), 0);
        EXPECT_EQ(renderThreadCount(), allowed);
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof saved, &saved), 0);
    EXPECT_EQ(renderThreadCount(), std::min<int32_t>(CPU_COUNT(&saved), kMaxRenderThreads));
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
        RenderControl control;
        clearKeptShadowMaps(); // the maps too are made on this many threads
        std::unique_ptr<ImageBuffer> frame = renderSoftwareFrame(*scene, settings, false, control);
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

// A frame made with the memory an earlier frame of the run left (larger, smaller, from another view, or an aborted
// one) is byte for byte the frame of a run that starts with it.
TEST(TileWorkers, FramesAreTheSameWithMemoryKeptFromAnotherFrame) {
    DiagnosticsCapture quiet;
    std::unique_ptr<SceneX> scene = test::bevelledTextScene();
    ASSERT_NE(scene, nullptr) << "DejaVu Sans Bold is not installed";
    RenderView view;
    view.setAntiAliasLevel(10);
    const RenderSettings base = view.settings;
    CameraX* camera = scene->findCamera("dflt_cam");
    ASSERT_NE(camera, nullptr);
    const Vector3 eye = camera->eye();
    RenderControl control;
    auto frame = [&](int32_t width, int32_t height, const Vector3& from, int32_t tileArea) {
        RenderSettings settings = base;
        settings.width = width;
        settings.height = height;
        settings.maxTileArea = tileArea;
        camera->setEye(from);
        std::unique_ptr<ImageBuffer> image = renderSoftwareFrame(*scene, settings, false, control);
        return image != nullptr ? bytesOf(*image) : std::vector<uint8_t>{};
    };
    ThreadLimit limit(3);
    clearKeptFrameMemory();
    const std::vector<uint8_t> fresh = frame(160, 120, eye, 900);
    ASSERT_FALSE(fresh.empty());
    struct Case {
        const char* name;
        int32_t width, height, tileArea;
        Vector3 offset;
    } cases[] = {{"larger, larger tiles", 400, 300, 4000, Vector3(0, 0, 0)},
                 {"smaller, small tiles", 60, 40, 100, Vector3(0, 0, 0)},
                 {"another view", 160, 120, 900, Vector3(30, -20, 40)}};
    test::eachCase(cases, [&](const Case& c) {
        clearKeptFrameMemory();
        ASSERT_FALSE(frame(c.width, c.height, eye + c.offset, c.tileArea).empty());
        EXPECT_TRUE(frame(160, 120, eye, 900) == fresh) << c.name;
    });
    // A frame stopped part-way leaves its memory kept too; the next frame forgets the abort.
    struct Stop {
        RenderControl& control;
        int32_t polls;
    } stop{control, 0};
    control.setProgress(
        [](void* context, int32_t, int32_t total) {
            auto* s = static_cast<Stop*>(context);
            if (total > 0 && ++s->polls > 3) s->control.abort(0); // in the tiles
        },
        &stop);
    EXPECT_TRUE(frame(400, 300, eye, 900).empty());
    control.setProgress(nullptr, nullptr);
    EXPECT_TRUE(frame(160, 120, eye, 900) == fresh);
    camera->setEye(eye);
}

// The tiles' triangle lists, cut and binned on several threads: the same triangles in binning order in every tile,
// each naming its entry among the screen's binned triangles. Memory kept from an earlier, larger set-up gives the
// same lists too.
TEST(TileWorkers, BinnedTrianglesAreTheSameOnAnyNumberOfThreads) {
    DiagnosticsCapture quiet;
    std::unique_ptr<SceneX> scene = test::bevelledTextScene();
    ASSERT_NE(scene, nullptr) << "DejaVu Sans Bold is not installed";
    RenderView view;
    view.setAntiAliasLevel(10);
    RenderSettings settings = view.settings;
    settings.width = 320;
    settings.height = 240;
    settings.maxTileArea = 300; // many tiles, many triangles reaching several
    struct Listed {
        int32_t count = 0;
        std::vector<int64_t> refs;    // object order, polygon, fan, flags of every binned triangle
        std::vector<int32_t> indices; // each tile's screen indices, tiles apart by -1
        std::vector<double> corners;  // each tile's screen corners
    };
    auto listFor = [&](int32_t threads, VisibilityMemory* memory) {
        ThreadLimit limit(threads);
        VisibilityTiles tiles(*scene, settings, nullptr, memory);
        Listed out;
        out.count = tiles.triangleCount();
        const std::vector<TriangleRef>& binned = tiles.binnedTriangles();
        for (const TriangleRef& r : binned) {
            int32_t object = 0;
            while (object < scene->objectCount() && scene->object(object) != r.object) ++object;
            out.refs.insert(out.refs.end(), {object, r.polygon, r.fan, r.flags});
        }
        for (int32_t t = 0; t < tiles.allTileCount(); ++t) {
            int32_t previous = -1;
            const VisibilityTile& tile = *tiles.tileAt(t);
            for (int32_t k = 0; k < tile.triangleCount(); ++k) {
                const BinnedTriangle& b = tile.triangle(k);
                EXPECT_GT(b.screenIndex, previous) << "tile " << t; // binning order
                previous = b.screenIndex;
                EXPECT_LT(size_t(b.screenIndex), binned.size());
                if (size_t(b.screenIndex) < binned.size()) {
                    EXPECT_EQ(binned[size_t(b.screenIndex)].polygon, b.ref.polygon);
                    EXPECT_EQ(binned[size_t(b.screenIndex)].fan, b.ref.fan);
                }
                out.indices.push_back(b.screenIndex);
                for (const auto& corner : b.screen) out.corners.insert(out.corners.end(), {corner[0], corner[1]});
            }
            out.indices.push_back(-1);
        }
        return out;
    };
    const Listed one = listFor(1, nullptr);
    EXPECT_GT(one.refs.size() / 4, 2000u);                    // several runs of polygons
    EXPECT_GT(one.indices.size(), one.refs.size() / 4 + 100); // triangles reaching more than one tile
    VisibilityMemory kept;
    {
        RenderSettings larger = settings;
        larger.width = 500;
        larger.height = 400;
        VisibilityTiles before(*scene, larger, nullptr, &kept);
        ASSERT_GT(before.binnedTriangles().size(), 0u);
    }
    for (int32_t threads : {3, 8, 2}) {
        const Listed many = listFor(threads, threads == 2 ? &kept : nullptr);
        EXPECT_EQ(many.count, one.count) << threads;
        EXPECT_TRUE(many.refs == one.refs) << threads;
        EXPECT_TRUE(many.indices == one.indices) << threads;
        EXPECT_TRUE(many.corners.size() == one.corners.size() &&
                    std::memcmp(many.corners.data(), one.corners.data(), one.corners.size() * sizeof(double)) == 0)
            << threads;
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
            RenderControl control;
            std::unique_ptr<ShadowMapImage> map = buildShadowMap(*scene, *light, settings, control);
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
