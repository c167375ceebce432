// Sequence data handed back by the host (it comes from saved host projects): the record's tag, size field and
// project text read by a resetup through the entry point, then set down again.
#include "fuzz/HostFuzz.h"
#include "fuzz/PlainSchedule.h"

#include <vector>

namespace {

qxhost::TestHost* host = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    host = qxfuzz::startHost(0, 0);
    return qxfuzz::preferPlainSchedule(argc, argv);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qx::DiagnosticsCapture quiet;
    qxhost::Instance instance;
    instance.sequence = host->heap().makeHandle(std::vector<uint8_t>(data, data + size));
    host->call(PF_Cmd_SEQUENCE_RESETUP, instance);
    if (instance.sequence != nullptr) {
        host->call(PF_Cmd_SEQUENCE_FLATTEN, instance);
        host->call(PF_Cmd_SEQUENCE_SETDOWN, instance);
    }
    // A refused record stays the host's to free.
    if (instance.sequence != nullptr && host->heap().alive(instance.sequence)) host->heap().dispose(instance.sequence);
    // The host's record of handle calls would otherwise grow with every input of the campaign.
    host->heap().clearEvents();
    return 0;
}
