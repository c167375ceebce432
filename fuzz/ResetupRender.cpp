// A project text as the main command hands it over: the instance is set up again from it and one small frame is
// rendered, so the parameters meet whatever scene the text made (no lights, no camera, members missing). An input of
// even length draws the draft frame, one of odd length the final frame: each input pays for one frame, and a byte
// added or dropped reaches the other renderer.
#include "fuzz/HostFuzz.h"
#include "fuzz/PlainSchedule.h"
#include "host/Application.h"
#include "scene/ports/RenderViewPort.h"
#include "scene/project/QuendSceneManager.h"
#include "testhost/RenderCommand.h"

#include <algorithm>
#include <string>

namespace {

qxhost::TestHost* host = nullptr;

constexpr int32_t kShadowMapSide = 64;

// The final frame's cost is the scene's meshes and the shadow maps, not its 24 x 16 pixels: draft meshes (the mesh
// build has a target of its own), small shadow maps and one sample a pixel keep each input's frame to milliseconds,
// while every parameter the text set still reaches the renderer.
void boundFinalFrame() {
    qx::EffectApplication* application = qx::currentEffectApplication();
    qx::QuendSceneManager* document = application != nullptr ? application->sceneManager() : nullptr;
    if (document == nullptr) return;
    qx::RenderSettings& settings = document->renderView().settings;
    settings.meshQuality = 0;
    settings.aaGrid = 1;
    settings.shadowMapSize = std::min(settings.shadowMapSize, kShadowMapSide);
}

// The first draft frame of a process starts the OpenGL driver, which takes seconds under the sanitizers: one frame of
// a new instance at start-up pays for it, so no input does.
void drawFirstFrame() {
    qx::DiagnosticsCapture quiet;
    qxhost::Instance instance;
    if (host->call(PF_Cmd_SEQUENCE_SETUP, instance) != PF_Err_NONE) return;
    host->quality = PF_Quality_LO;
    (void)host->call(PF_Cmd_RENDER, instance); // start-up only: the inputs' frames are the ones checked
    (void)host->call(PF_Cmd_SEQUENCE_SETDOWN, instance); // start-up only, as above
    if (instance.sequence != nullptr && host->heap().alive(instance.sequence)) host->heap().dispose(instance.sequence);
    host->heap().clearEvents();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    host = qxfuzz::startHost(24, 16);
    drawFirstFrame();
    return qxfuzz::preferPlainSchedule(argc, argv);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qx::DiagnosticsCapture quiet;
    qxhost::Instance instance;
    const std::string text(reinterpret_cast<const char*>(data), size);
    instance.sequence = host->heap().makeTextHandle(qxhost::flattenedRecord(text));
    if (host->call(PF_Cmd_SEQUENCE_RESETUP, instance) == PF_Err_NONE && instance.sequence != nullptr) {
        host->quality = size % 2 == 0 ? PF_Quality_LO : PF_Quality_HI;
        boundFinalFrame();
        (void)host->call(PF_Cmd_RENDER, instance); // any answer will do; the frame must not crash or hang
    }
    if (instance.sequence != nullptr) (void)host->call(PF_Cmd_SEQUENCE_SETDOWN, instance);
    if (instance.sequence != nullptr && host->heap().alive(instance.sequence)) host->heap().dispose(instance.sequence);
    // The host's record of handle calls would otherwise grow with every input of the campaign.
    host->heap().clearEvents();
    return 0;
}
