// The host's interactive path: one OpenGL pass of bevelled text into a 1920 x 1080 bitmap context with the depth
// read back for alpha. Printed with the driver, since llvmpipe's speed is the machine's.
#include "platform/gl/Wgl.h"
#include "render/gl/GLViewTargets.h"
#include "scene/camera/CameraX.h"
#include "scene/doc/DefaultScene.h"
#include "scene/doc/SceneX.h"
#include "scene/ports/RenderViewPort.h"
#include "scene/ports/ktPicture.h"
#include "scene/profile/EdgeLibrary.h"
#include "scene/style/ObjectXStyle.h"
#include "shapes/ShapeClasses.h"
#include "shapes/object/ObjectX.h"
#include "shapes/text/ProfileT.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

namespace qx {
namespace {

std::unique_ptr<SceneX> textScene() {
    registerShapeClasses();
    if (edgeLibraryScene() == nullptr) (void)loadEdgeLibrary();
    const char* font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (!std::filesystem::exists(font)) return nullptr;
    std::unique_ptr<SceneX> scene(createDefaultScene("bench", true));
    auto* profile = new ProfileT(scene.get(), "text");
    if (profile->setFont(font, -1) != 0) return nullptr;
    profile->setText("Quendrix 3D Title");
    createLibraryProfile(scene.get(), findLibraryProfile("Round Edges, Small"));
    auto* style = new ObjectXStyle(scene.get(), "style", ObjectXStyle::kAllParts);
    style->setPerimProfile("Round Edges, Small");
    style->setDepth(20);
    auto* object = new ObjectX(scene.get(), "object");
    object->setFace("text");
    object->setStyle("style");
    applyCameraViewPreset(scene->findCamera("dflt_cam"), 4);
    return scene;
}

void BM_DraftFrame1080(benchmark::State& state) {
    if (!wgl::driverAvailable()) {
        state.SkipWithError("no EGL surfaceless driver");
        return;
    }
    auto scene = textScene();
    if (!scene) {
        state.SkipWithError("DejaVu Sans is not installed");
        return;
    }
    RenderViewPort view;
    view.setScene(scene.get(), 0);
    view.setRenderSize(1920, 1080);
    view.drawState.lightingMode = 2;
    view.drawState.meshQuality = 1;
    GLViewTargets gl;
    // The first frame builds the meshes and the vertex caches; the host's later frames reuse them.
    gl.renderDraftFrame(view, {0, 0, 1920, 1080}, 32, false, false, false);
    for (auto _ : state) {
        ktPicture* frame = gl.renderDraftFrame(view, {0, 0, 1920, 1080}, 32, false, false, false);
        benchmark::DoNotOptimize(frame->pixel(0, 0)[3]);
    }
    state.SetLabel(wgl::driverDescription());
    state.counters["pixels/s"] = benchmark::Counter(1920.0 * 1080.0, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_DraftFrame1080)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace qx

#include "render/control/RenderControl.h"
#include "render/gl/AccumBuffer.h"
#include "render/gl/GLSceneDrawing.h"
#include "render/gl/GLTargets.h"
#include "render/gl/HiQualityRender.h"
#include "render/texture/TextureImageCache.h"
#include "scene/material/ImageMap.h"
#include "scene/material/MaterialX.h"

#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace qx {
namespace {

// The Hi-Quality frame at 1920 x 1080 on a pbuffer, N x N passes of the same scene. The software renderer's frame
// of the same scene and anti-aliasing level is timed by the software renderer's own benchmark.
void BM_HiQualityFrame1080(benchmark::State& state) {
    if (!wgl::driverAvailable()) {
        state.SkipWithError("no EGL surfaceless driver");
        return;
    }
    auto scene = textScene();
    if (!scene) {
        state.SkipWithError("DejaVu Sans is not installed");
        return;
    }
    RenderViewPort view;
    view.setScene(scene.get(), 0);
    view.setRenderSize(1920, 1080);
    view.drawState.lightingMode = 2;
    GLViewTargets gl;
    RenderControl control;
    HiQualitySettings settings;
    settings.aaGrid = static_cast<int32_t>(state.range(0));
    ktPicture picture(1920, 1080, 32);
    (void)renderHiQualityGL(gl, view, settings, picture, true, false, control); // timed, not checked
    for (auto _ : state) {
        const int32_t result = renderHiQualityGL(gl, view, settings, picture, true, false, control);
        benchmark::DoNotOptimize(result);
    }
    state.SetLabel(wgl::driverDescription());
}
BENCHMARK(BM_HiQualityFrame1080)->Arg(1)->Arg(3)->Arg(5)->Unit(benchmark::kMillisecond)->UseRealTime();

// A 1024 x 1024 Targa file of a colour ramp, written once for the run and removed at its end.
std::string rampImageFile() {
    static std::string path;
    if (!path.empty()) return path;
    constexpr int32_t kSide = 1024;
    std::vector<uint8_t> bytes(18 + size_t(kSide) * kSide * 3, 0);
    bytes[2] = 2; // uncompressed true colour
    bytes[12] = kSide & 0xff;
    bytes[13] = kSide >> 8;
    bytes[14] = kSide & 0xff;
    bytes[15] = kSide >> 8;
    bytes[16] = 24;
    for (size_t i = 0; i < size_t(kSide) * kSide; ++i) {
        bytes[18 + 3 * i] = static_cast<uint8_t>(i % kSide / 4);
        bytes[19 + 3 * i] = static_cast<uint8_t>(i / kSide / 4);
        bytes[20 + 3 * i] = 128;
    }
    const std::string file = (std::filesystem::temp_directory_path() / "qx-bench-ramp.tga").string();
    if (FILE* out = std::fopen(file.c_str(), "wb")) {
        const bool whole = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
        if (std::fclose(out) == 0 && whole) path = file;
    }
    std::atexit([] { std::remove(path.c_str()); });
    return path;
}

// The one-pass Hi-Quality frame of the same scene with its material mapped by a 1024 x 1024 image file: frames after
// the first send the texture again only when the file changed, so this is the one-pass frame above plus what binding
// a kept texture costs.
void BM_HiQualityTexturedFrame1080(benchmark::State& state) {
    if (!wgl::driverAvailable()) {
        state.SkipWithError("no EGL surfaceless driver");
        return;
    }
    auto scene = textScene();
    const std::string image = rampImageFile();
    if (!scene || image.empty()) {
        state.SkipWithError("DejaVu Sans is not installed, or no image file could be written");
        return;
    }
    installImageCache();
    auto* map = new ImageMap(scene.get(), "ramp");
    map->setImageFile(image.c_str());
    MaterialX* material = scene->findMaterial("defaultMtl");
    material->setColorMap("ramp");
    material->setFieldBits(MaterialX::kColorMap, true);
    RenderViewPort view;
    view.setScene(scene.get(), 0);
    view.setRenderSize(1920, 1080);
    view.drawState.lightingMode = 2;
    GLViewTargets gl;
    RenderControl control;
    HiQualitySettings settings;
    settings.aaGrid = 1;
    ktPicture picture(1920, 1080, 32);
    (void)renderHiQualityGL(gl, view, settings, picture, true, false, control); // timed, not checked
    for (auto _ : state) {
        const int32_t result = renderHiQualityGL(gl, view, settings, picture, true, false, control);
        benchmark::DoNotOptimize(result);
    }
    state.SetLabel(wgl::driverDescription());
}
BENCHMARK(BM_HiQualityTexturedFrame1080)->Unit(benchmark::kMillisecond)->UseRealTime();

// The read-back share of a Hi-Quality pass: one whole-frame read per pass, and the row-by-row reading it replaced.
void BM_PassReadBack1080(benchmark::State& state) {
    if (!wgl::driverAvailable()) {
        state.SkipWithError("no EGL surfaceless driver");
        return;
    }
    const bool rowByRow = state.range(0) != 0;
    ktPicture picture(1920, 1080, 32);
    bool ok = false;
    PbufferTarget target(picture, ok);
    if (!ok || !target.makeCurrent()) {
        state.SkipWithError("no pbuffer");
        return;
    }
    glClearColor(0.2f, 0.4f, 0.6f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    GLAccumBuffer accum(1920, 1920 * 4, 1080, picture.pixel(0, 0));
    accum.beginPasses();
    for (auto _ : state) {
        if (accum.passes() >= AccumBuffer::kMaxPasses) accum.beginPasses();
        if (rowByRow)
            accum.accumulateRowByRow();
        else
            accum.accumulate();
    }
    wgl::wglMakeCurrent(nullptr, nullptr);
    state.SetLabel(rowByRow ? "row by row" : "whole frame");
}
BENCHMARK(BM_PassReadBack1080)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace qx
