// The effect's parameters as a host (or the main command's keys) may hand them over: any value in every slider,
// colour, switch and menu, out of the declared ranges too, at two frames of one instance; each frame is rendered
// small, so the values reach the camera, the lights and the transform sets.
#include "fuzz/HostFuzz.h"
#include "fuzz/PlainSchedule.h"

#include <cstring>

namespace {

qxhost::TestHost* host = nullptr;

struct Reader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    uint8_t next() { return at < size ? data[at++] : 0; }
    int32_t next32() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v = v << 8 | next();
        int32_t out = 0;
        std::memcpy(&out, &v, sizeof out);
        return out;
    }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    host = qxfuzz::startHost(24, 16);
    return qxfuzz::preferPlainSchedule(argc, argv);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qx::DiagnosticsCapture quiet;
    Reader r{data, size};
    // An empty record: the instance starts from a new scene, with its camera and lights.
    qxhost::Instance instance;
    const uint8_t empty[9] = {'F', 'L', 'A', 'T', 0, 0, 0, 0, 0};
    instance.sequence = host->heap().makeHandle(std::vector<uint8_t>(empty, empty + sizeof empty));
    if (host->call(PF_Cmd_SEQUENCE_RESETUP, instance) == PF_Err_NONE && instance.sequence != nullptr) {
        for (int32_t frame = 0; frame < 2; ++frame) {
            for (int32_t i = 1; i < static_cast<int32_t>(host->params().size()); ++i) {
                if (r.next() % 4 == 0) continue; // a parameter the host leaves as it was
                PF_ParamDef def = host->paramAt(i, frame);
                switch (def.param_type) {
                case PF_Param_FIX_SLIDER:
                    def.u.fd.value = r.next32();
                    break;
                case PF_Param_COLOR:
                    def.u.cd.value = PF_Pixel{r.next(), r.next(), r.next(), r.next()};
                    break;
                case PF_Param_CHECKBOX:
                    def.u.bd.value = r.next32();
                    break;
                case PF_Param_POPUP:
                    def.u.pd.value = r.next32();
                    break;
                default:
                    continue;
                }
                host->setParamAt(i, frame, def);
            }
            host->currentTime = frame;
            host->quality = r.next() % 2 != 0 ? PF_Quality_HI : PF_Quality_LO;
            (void)host->call(PF_Cmd_RENDER, instance); // any answer will do; the frame must not crash or hang
        }
        host->currentTime = 0;
    }
    if (instance.sequence != nullptr) (void)host->call(PF_Cmd_SEQUENCE_SETDOWN, instance);
    if (instance.sequence != nullptr && host->heap().alive(instance.sequence)) host->heap().dispose(instance.sequence);
    // The host's record of handle calls would otherwise grow with every input of the campaign.
    host->heap().clearEvents();
    return 0;
}
