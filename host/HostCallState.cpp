// The one place that holds the state of the host call under way.
#include "host/HostCallState.h"

namespace qx {

namespace {
HostCallState gState;
}

HostCallState& hostCallState() {
    return gState;
}

void resetHostCallState() {
    gState = HostCallState();
}

bool hostAtLeast(const PF_InData* inData, int16_t major, int16_t minor) {
    if (inData == nullptr) return false;
    return inData->version.major > major || (inData->version.major == major && inData->version.minor >= minor);
}

void raiseHostError(int32_t code) {
    gState.errorCode = code;
    throw code;
}

} // namespace qx
