// A project text as the main command hands it over: the instance is set up again from it and one small frame is
// rendered, so the parameters meet whatever scene the text made (no lights, no camera, members missing). An input of
// even length draws the draft frame, one of odd length the final frame: each input pays for one frame, and a byte
// added or dropped reaches the other renderer.
#include "fuzz/HostFuzz.h"
#include "fuzz/PlainSchedule.h"
#include "testhost/RenderCommand.h"

#include <string>

namespace {

qxhost::TestHost* host = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    host = qxfuzz::startHost(24, 16);
    return qxfuzz::preferPlainSchedule(argc, argv);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qx::DiagnosticsCapture quiet;
    qxhost::Instance instance;
    const std::string text(reinterpret_cast<const char*>(data), size);
    instance.sequence = host->heap().makeHandle(qxhost::flattenedRecord(text));
    if (host->call(PF_Cmd_SEQUENCE_RESETUP, instance) == PF_Err_NONE && instance.sequence != nullptr) {
        host->quality = size % 2 == 0 ? PF_Quality_LO : PF_Quality_HI;
        (void)host->call(PF_Cmd_RENDER, instance); // any answer will do; the frame must not crash or hang
    }
    if (instance.sequence != nullptr) (void)host->call(PF_Cmd_SEQUENCE_SETDOWN, instance);
    if (instance.sequence != nullptr && host->heap().alive(instance.sequence)) host->heap().dispose(instance.sequence);
    // The host's record of handle calls would otherwise grow with every input of the campaign.
    host->heap().clearEvents();
    return 0;
}
