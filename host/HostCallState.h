// HostCallState: the state of the host call under way, one for the module. The entry point fills it at the start
// of every call; the other host operations reach the host's callbacks and suites through its input record and
// store a failing callback's code in errorCode before they throw.
#pragma once

#include "platform/effectsdk/EffectSdk.h"

#include <cstdint>

namespace qx {

struct HostCallState {
    PF_InData* inData = nullptr;
    // The host's interface version is 12.10 or later.
    bool isNewHost = false;
    bool busy = false;
    int32_t errorCode = 0;
    // The locked bytes of the instance's sequence record, or null.
    void* sequence = nullptr;
    bool panelTracking = false;
    bool uiJustUpdated = false;
};

HostCallState& hostCallState();
// For tests: everything back to zero.
void resetHostCallState();

// Interface-version thresholds of what the effect declares and does.
bool hostAtLeast(const PF_InData* inData, int16_t major, int16_t minor);
inline bool isNewHostVersion(const PF_InData* inData) {
    return hostAtLeast(inData, 12, 10);
}

// Stores code as the call's result and raises it as the host's failure: main answers it with the host-error text.
[[noreturn]] void raiseHostError(int32_t code);

} // namespace qx
