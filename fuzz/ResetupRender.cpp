// A project text as the main command hands it over: the instance is set up again from it and one small frame is
// rendered, so the parameters meet whatever scene the text made (no lights, no camera, members missing).
#include "host/EffectMain.h"
#include "scene/core/Diagnostics.h"
#include "testhost/RenderCommand.h"
#include "testhost/TestHost.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static qxhost::TestHost* host = [] {
        qx::moduleStartup();
        auto* h = new qxhost::TestHost(&qx::effectMain);
        h->width = 24;
        h->height = 16;
        h->input.resize(24, 16);
        h->output.resize(24, 16);
        h->call(PF_Cmd_GLOBAL_SETUP);
        h->call(PF_Cmd_PARAMS_SETUP);
        return h;
    }();
    qx::DiagnosticsCapture quiet;
    qxhost::Instance instance;
    const std::string text(reinterpret_cast<const char*>(data), size);
    instance.sequence = host->heap().makeHandle(qxhost::flattenedRecord(text));
    if (host->call(PF_Cmd_SEQUENCE_RESETUP, instance) == PF_Err_NONE && instance.sequence != nullptr) {
        // The draft frame first: it needs no shadow maps or tiles, so most inputs stay quick.
        host->quality = PF_Quality_LO;
        (void)host->call(PF_Cmd_RENDER, instance); // any answer will do; the frame must not crash or hang
        host->quality = PF_Quality_HI;
        (void)host->call(PF_Cmd_RENDER, instance); // as above
    }
    if (instance.sequence != nullptr) (void)host->call(PF_Cmd_SEQUENCE_SETDOWN, instance);
    if (instance.sequence != nullptr && host->heap().alive(instance.sequence)) host->heap().dispose(instance.sequence);
    return 0;
}
