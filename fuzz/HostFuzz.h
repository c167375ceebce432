// The test host the rendering fuzz targets drive, made once in LLVMFuzzerInitialize: the module's start-up (fonts,
// edge library, built-in images) costs seconds under the sanitizers, and paid by the first input it ran into the
// input's timeout. Every input then works on the one host.
//
//     qxhost::TestHost* gHost = nullptr;
//     extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
//         gHost = qxfuzz::startHost(24, 16);
//         return qxfuzz::preferPlainSchedule(argc, argv);
//     }
#pragma once

#include "host/EffectMain.h"
#include "scene/core/Diagnostics.h"
#include "testhost/TestHost.h"

namespace qxfuzz {

// A host past its global and parameter set-up, with frames of width x height (none when 0).
inline qxhost::TestHost* startHost(int32_t width, int32_t height) {
    qx::DiagnosticsCapture quiet;
    qx::moduleStartup();
    auto* h = new qxhost::TestHost(&qx::effectMain);
    if (width > 0 && height > 0) {
        h->width = width;
        h->height = height;
        h->input.resize(width, height);
        h->output.resize(width, height);
    }
    h->call(PF_Cmd_GLOBAL_SETUP);
    h->call(PF_Cmd_PARAMS_SETUP);
    return h;
}

} // namespace qxfuzz
