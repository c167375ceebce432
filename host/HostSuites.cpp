/*
 * Acquires host suites on demand and gives them back together. acquireSuite fills a slot once and
 * answers later requests from it; releaseAllSuites empties the filled slots, using the same table
 * row for name and version. Any failure to obtain a suite leaves through missingSuiteError as a
 * thrown host code, so callers never see a null table.
 */
#include "host/HostSuites.h"

#include "host/HostCallState.h"

namespace qx {

namespace {

// Row order must match the Slot enumeration, since a slot number indexes this table directly: 5
// named slots and 32 more make 37 rows.
const HostSuites::SuiteName kNames[HostSuites::kSlotCount] = {
    {"AEGP PF Interface Suite", 1},  {"AEGP Layer Suite", 5},
    {"AEGP Stream Suite", 4},        {"AEGP Light Suite", 1},
    {"PF Param Utils Suite", 1},     {"AEGP Comp Suite", 6},
    {"AEGP Proj Suite", 2},          {"AEGP Keyframe Suite", 1},
    {"AEGP Canvas Suite", 6},        {"AEGP Camera Suite", 2},
    {"AEGP Register Suite", 1},      {"AEGP Memory Suite", 1},
    {"AEGP Item Suite", 3},          {"AEGP Effect Suite", 1},
    {"AEGP Layer Mask Suite", 3},    {"AEGP Mask Outline Suite", 3},
    {"AEGP Footage Suite", 3},       {"AEGP Command Suite", 1},
    {"AEGP Utility Suite", 3},       {"PF ANSI Suite", 1},
    {"PF Handle Suite", 1},          {"PF Fill Matte Suite", 1},
    {"PF World Transform Suite", 1}, {"AEGP Composite Suite", 2},
    {"PF World Suite", 1},           {"PF Path Query Suite", 1},
    {"PF Path Data Suite", 1},       {"PF AE App Suite", 1},
    {"AEGP IO In Suite", 1},         {"AEGP IO Out Suite", 1},
    {"AEGP Render Queue Suite", 1},  {"AEGP File Import Manager Suite", 2},
    {"PF Sampling8 Suite", 1},       {"PF Sampling16 Suite", 1},
    {"PF Iterate8 Suite", 1},        {"PF iterate16 Suite", 1},
    {"AEGP Collection Suite", 1},
};

} // namespace

// Does no range check; slot must lie in 0 to kSlotCount - 1.
const HostSuites::SuiteName& HostSuites::suiteName(int32_t slot) {
    return kNames[slot];
}

const void* HostSuites::acquireSuite(int32_t slot) {
    if (slot < 0 || slot >= kSlotCount) missingSuiteError();
    if (slots_[slot] != nullptr) return slots_[slot];
    if (basic_ == nullptr || basic_->AcquireSuite == nullptr) missingSuiteError();
    const void* suite = nullptr;
    const int32_t result = basic_->AcquireSuite(kNames[slot].name, kNames[slot].version, &suite);
    if (result != 0 || suite == nullptr) {
        // A host that refused may still have counted the acquire; it has handed nothing out to release.
        missingSuiteError();
    }
    // Stored only after success, so a failed acquire leaves the slot empty and is not released
    // later.
    slots_[slot] = suite;
    return suite;
}

void HostSuites::releaseAllSuites() {
    for (int32_t slot = 0; slot < kSlotCount; ++slot) {
        if (slots_[slot] == nullptr) continue;
        // Emptied before the release, so the destructor does not release a suite a second time
        // after an explicit call.
        slots_[slot] = nullptr;
        if (basic_ != nullptr && basic_->ReleaseSuite != nullptr) {
            basic_->ReleaseSuite(kNames[slot].name, kNames[slot].version);
        }
    }
}

void HostSuites::missingSuiteError() {
    raiseHostError(PF_Err_BAD_CALLBACK_PARAM);
}

} // namespace qx
