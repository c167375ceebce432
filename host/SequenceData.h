// The sequence data of an effect instance, in host memory handles.
//
// While the instance lives, its handle holds the live record: the tag "LIVE" and the instance's application object
// with the panel's tracking state. A live record is trusted only when this process made it: a registry of the live
// records it made (handle and application) answers for each handle whose bytes start with "LIVE", so a saved host
// project whose sequence bytes happen to start with "LIVE" never has a pointer taken from it.
//
// When the host saves or copies the instance, flatten turns the sequence data into the flattened record:
//     offset 0  "FLAT"
//     offset 4  the handle's size in bytes, unsigned 32-bit little-endian (8 + text + 1)
//     offset 8  the project text, LF lines, last line "**EndOfStream**", then one unwritten byte
// and sets the live record aside under the flattened handle it returned, so a resetup with that very handle takes
// the instance's live objects back; any other resetup rebuilds from the text. Records set aside and never claimed
// are deleted when their flattened handle is set down, and at global set-down.
#pragma once

#include "host/SequenceLock.h"
#include "platform/effectsdk/EffectSdk.h"

#include <cstdint>

namespace qx {

class EffectApplication;

struct SequenceRecord {
    char tag[4];
    uint8_t firstRenderDone;
    EffectApplication* application;
    int32_t changedParam;
    int32_t lastSyncTime;
    void* panelWindow;
    void* trackedControl;
    int32_t lastClickTime;
    int16_t lastClickV;
    int16_t lastClickH;
};

constexpr int32_t kFlatHeaderSize = 8;
// The first size of a flattened handle; it grows by this less the header as often as the text needs.
constexpr int32_t kFlattenStartSize = 50000;

// The registry of live records this process made.
void registerLiveRecord(PF_Handle handle, EffectApplication* application);
bool isOwnLiveRecord(PF_Handle handle, const SequenceRecord& record);
int32_t liveRecordCount();

// Records set aside by flatten, by the flattened handle returned for them.
int32_t keptRecordCount();
// Forgets (without deleting) any record set aside that is this live handle: the instance goes on with it.
void forgetKeptLiveRecord(PF_Handle liveHandle);
// Deletes the application and disposes the live handle of the record set aside under flatHandle, when any.
void disposeKeptRecord(PF_Handle flatHandle);
void disposeAllKeptRecords();

// The three operations of the host's sequence selectors. Each returns the host code: 0, 4 when the host gives no
// handle, 512 when the record is damaged or not what the selector needs.
[[nodiscard]] PF_Err sequenceSetup(PF_InData* inData, PF_OutData* outData, bool newInstance);
[[nodiscard]] PF_Err sequenceResetup(PF_InData* inData, PF_OutData* outData, SequenceLock& lock);
[[nodiscard]] PF_Err sequenceFlatten(PF_InData* inData, PF_OutData* outData, SequenceLock& lock);
// Deletes the live record's application (when the record is one this process made, or one set aside under the
// handle), unlocks and disposes the handle.
void sequenceSetdown(PF_InData* inData, PF_OutData* outData, SequenceLock& lock);
// The same without touching the records: the lock is left empty.
void disposeSequenceHandle(SequenceLock& lock);

// For tests: forgets every registered and kept record without touching them.
void resetSequenceState();

} // namespace qx
