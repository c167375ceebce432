// The main command's cost per 1920 x 1080 frame of the bevelled-text example at each quality, through the host
// interface (parameter sync, layer maps, the pixel copy into the host's world), beside the same frame rendered by
// calling the render view directly: the difference is the host's overhead. OpenGL figures are llvmpipe's.
#include "host/Application.h"
#include "host/EffectMain.h"
#include "render/control/RenderControl.h"
#include "render/frontend/RenderView.h"
#include "render/gl/GLViewTargets.h"
#include "scene/ports/ktPicture.h"
#include "scene/project/QuendSceneManager.h"
#include "testhost/RenderCommand.h"
#include "testhost/TestHost.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

namespace qx {
namespace {

// Both benchmarks share one session, which starts the module, sends the effect its setup commands,
// hands it a project as a flattened record and renders one frame before any timing. Each benchmark
// then sets the quality before its loop, because the session outlives it and would otherwise keep
// the previous choice. From there one sends the render command through the host, while the other
// picks a render function of the view by quality.
constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;
enum Quality : int64_t { kSoftware = 0, kDraft = 1, kHiQuality = 2 };

// The constructor returns early when a step fails, leaving ok false and view possibly null. Check
// ok before calling setQuality, which dereferences view.
struct Session {
    std::unique_ptr<qxhost::TestHost> host;
    qxhost::Instance instance;
    RenderView* view = nullptr;
    bool ok = false;

    Session() {
        moduleStartup();
        const std::filesystem::path project =
            std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "examples" / "hello.ktp";
        std::ifstream in(project, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        host = std::make_unique<qxhost::TestHost>(&effectMain);
        host->width = kWidth;
        host->height = kHeight;
        host->input.resize(kWidth, kHeight);
        host->output.resize(kWidth, kHeight);
        // A project file that can't be read shows up here as empty text. The chain stops at the
        // first nonzero result, so the parameters are set up only after the global setup has
        // succeeded.
        if (text.str().empty() || host->call(PF_Cmd_GLOBAL_SETUP) != 0 || host->call(PF_Cmd_PARAMS_SETUP) != 0) return;
        instance.sequence = host->heap().makeTextHandle(qxhost::flattenedRecord(text.str()));
        if (host->call(PF_Cmd_SEQUENCE_RESETUP, instance) != 0) return;
        EffectApplication* app = currentEffectApplication();
        view = app != nullptr ? dynamic_cast<RenderView*>(&app->sceneManager()->renderView()) : nullptr;
        // One frame through the host places the camera and lights from the parameters for the direct calls too.
        ok = view != nullptr && host->call(PF_Cmd_RENDER, instance) == 0;
    }
    // Draft and software share the view method and differ in the host's quality: 0 gives HI with
    // kSoftware, 1 gives LO with kSoftware, 2 gives HI with kHiQualityGL.
    void setQuality(int64_t q) {
        host->quality = q == kDraft ? PF_Quality_LO : PF_Quality_HI;
        view->method = q == kHiQuality ? RenderViewPort::kHiQualityGL : RenderViewPort::kSoftware;
    }
};

Session& session() {
    // Built on the first call and kept until exit, so a failed opening is not retried and both
    // benchmarks skip.
    static Session s;
    return s;
}

void BM_MainCommandFrame(benchmark::State& state) {
    Session& s = session();
    if (!s.ok) {
        state.SkipWithError("the example project did not open (font or project missing)");
        return;
    }
    s.setQuality(state.range(0));
    for (auto _ : state) {
        if (s.host->call(PF_Cmd_RENDER, s.instance) != 0) {
            state.SkipWithError("render failed");
            break;
        }
    }
    // kIsRate divides the count by the benchmark's measured time: 30 frames in 2 seconds show as
    // 15.
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_DirectFrame(benchmark::State& state) {
    Session& s = session();
    if (!s.ok) {
        state.SkipWithError("the example project did not open (font or project missing)");
        return;
    }
    s.setQuality(state.range(0));
    RenderView& view = *s.view;
    view.setRenderSize(kWidth, kHeight);
    ktPicture picture(kWidth, kHeight, 32);
    for (auto _ : state) {
        RenderControl control;
        bool done = false;
        if (state.range(0) == kSoftware) {
            done = view.renderSoftware(control, false, false, false, false) != nullptr;
            // Released inside the timed loop, after the pointer has been reduced to a flag, so
            // freeing the image counts towards the frame.
            view.freeResultImage();
        } else if (state.range(0) == kDraft) {
            done = view.glTargets().renderDraftFrame(view, GLRect{0, 0, kWidth, kHeight}, 32, false, false, false) !=
                   nullptr;
        } else {
            done = view.renderHiQuality(control, picture, true, false) == 0;
        }
        if (!done) {
            state.SkipWithError("render failed");
            break;
        }
    }
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// Arguments: 0 software, 1 OpenGL draft, 2 Hi-Quality OpenGL.
BENCHMARK(BM_MainCommandFrame)->Arg(kSoftware)->Arg(kDraft)->Arg(kHiQuality)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DirectFrame)->Arg(kSoftware)->Arg(kDraft)->Arg(kHiQuality)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace qx
