// HostSuites: a scoped holder of the host's named suites. An operation that talks to the composition keeps one on
// its stack: each suite is acquired from the basic suite the first time it is asked for, kept in its slot for the
// rest of the operation, and released (under the name and version it was acquired with) when the holder goes, so
// no suite outlives a host call.
//
//     HostSuites suites(inData->pica_basicP);
//     auto* layers = suites.get<AEGP_LayerSuite5>(HostSuites::kLayer);   // raises 516 when the host has none
#pragma once

#include "platform/effectsdk/EffectSdk.h"

#include <cstdint>

namespace qx {

class HostSuites {
public:
    // The slots, in the holder's fixed order: the five the system acquires, then those only ever released.
    enum Slot : int32_t {
        kPFInterface = 0,
        kLayer,
        kStream,
        kLight,
        kParamUtils,
        kFirstReleaseOnly,
        kSlotCount = kFirstReleaseOnly + 32,
    };

    struct SuiteName {
        const char* name;
        int32_t version;
    };
    static const SuiteName& suiteName(int32_t slot);

    explicit HostSuites(SPBasicSuite* basic) : basic_(basic) {}
    ~HostSuites() { releaseAllSuites(); }
    HostSuites(const HostSuites&) = delete;
    HostSuites& operator=(const HostSuites&) = delete;

    // The suite's function table; raises 516 through missingSuiteError when the host has none.
    const void* acquireSuite(int32_t slot);
    template <typename Suite>
    const Suite* get(int32_t slot) {
        return static_cast<const Suite*>(acquireSuite(slot));
    }
    bool holds(int32_t slot) const { return slot >= 0 && slot < kSlotCount && slots_[slot] != nullptr; }
    void releaseAllSuites();
    // Stores 516 as the call's code and raises it.
    [[noreturn]] static void missingSuiteError();

private:
    SPBasicSuite* basic_;
    const void* slots_[kSlotCount] = {};
};

} // namespace qx
