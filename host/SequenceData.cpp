/*
 * Manages an instance's sequence data in its two forms: a live record pointing at an application
 * object, and a flattened handle holding the stored project. Setup makes a live record, flatten
 * writes the project out and sets the live record aside under the flat handle, and resetup either
 * takes that record back or rebuilds the instance from the stored bytes. Two maps shared by these
 * functions track which live handles belong to this process and which are set aside. Handles are
 * unlocked before they are disposed, and a live record's application is deleted with its handle.
 */
#include "host/SequenceData.h"

#include "host/Application.h"
#include "host/ApplicationServices.h"
#include "host/HostGlue.h"
#include "host/HostMemory.h"
#include "scene/doc/SceneX.h"
#include "scene/member/MappedObject.h"
#include "scene/project/QuendSceneManager.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>

namespace qx {

namespace {

// Live records this process made: handle -> the application the record holds.
std::map<PF_Handle, EffectApplication*>& liveRecords() {
    static std::map<PF_Handle, EffectApplication*> records;
    return records;
}

// Flattened handle -> the live record set aside for it.
std::map<PF_Handle, PF_Handle>& keptRecords() {
    static std::map<PF_Handle, PF_Handle> kept;
    return kept;
}

// Written byte by byte, so the stored form does not depend on the machine's byte order: 0x01020304
// is stored as 04 03 02 01.
void writeU32LE(uint8_t* at, uint32_t v) {
    at[0] = static_cast<uint8_t>(v);
    at[1] = static_cast<uint8_t>(v >> 8);
    at[2] = static_cast<uint8_t>(v >> 16);
    at[3] = static_cast<uint8_t>(v >> 24);
}

uint32_t readU32LE(const uint8_t* at) {
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

// Deletes a live record's application and disposes its handle; the handle must not be locked.
void destroyLiveRecord(PF_Handle handle) {
    auto it = liveRecords().find(handle);
    if (it != liveRecords().end()) {
        // The map, not the record's bytes, supplies the pointer to delete, so a handle that is not
        // registered here is disposed without deleting an application.
        delete it->second;
        liveRecords().erase(it);
    }
    hostMemory().dispose(handle);
}

// What a new instance and a rebuilt one both do once the scene exists: no set chosen, and the Set-Up window and
// the panel both start from the scene's camera and lights.
void startFromScene(EffectApplication& application) {
    ApplicationServices& services = applicationServices();
    // made for the placeholder map; nothing reads it here
    if (SceneX* scene = application.scene()) (void)scene->externalImageMap(0);
    hostGlue().installLayerMapPlaceholder();
    services.selectSet(application, 0);
    services.pushViewerCamera(application, application.setupPushed());
    services.pushViewerCamera(application, application.ecwPushed());
    services.pushLights(application, application.setupPushed());
    services.pushLights(application, application.ecwPushed());
}

} // namespace

void registerLiveRecord(PF_Handle handle, EffectApplication* application) {
    liveRecords()[handle] = application;
}

bool isOwnLiveRecord(PF_Handle handle, const SequenceRecord& record) {
    auto it = liveRecords().find(handle);
    // Both the handle and the pointer inside the record must match. A record carrying a pointer
    // from elsewhere, or a reused handle value with other contents, is therefore not taken for one
    // of ours.
    return it != liveRecords().end() && it->second == record.application;
}

int32_t liveRecordCount() {
    return static_cast<int32_t>(liveRecords().size());
}

int32_t keptRecordCount() {
    return static_cast<int32_t>(keptRecords().size());
}

void forgetKeptLiveRecord(PF_Handle liveHandle) {
    for (auto it = keptRecords().begin(); it != keptRecords().end();) {
        // erase returns the entry after the removed one, which keeps the walk valid while entries
        // disappear.
        it = it->second == liveHandle ? keptRecords().erase(it) : std::next(it);
    }
}

// Destroys only the live record that was set aside; the flattened handle itself stays with the
// caller, who disposes it separately.
void disposeKeptRecord(PF_Handle flatHandle) {
    auto it = keptRecords().find(flatHandle);
    if (it == keptRecords().end()) return;
    const PF_Handle live = it->second;
    // The entry goes first, so the table does not name a live handle that is already destroyed.
    keptRecords().erase(it);
    destroyLiveRecord(live);
}

// Each call removes the entry it was given, so the loop ends. Taking begin() afresh avoids holding
// an iterator across the erase.
void disposeAllKeptRecords() {
    while (!keptRecords().empty()) disposeKeptRecord(keptRecords().begin()->first);
}

// Only forgets the entries: no application is deleted and no handle disposed.
void resetSequenceState() {
    liveRecords().clear();
    keptRecords().clear();
}

PF_Err sequenceSetup(PF_InData* inData, PF_OutData* outData, bool newInstance) {
    (void)inData;
    HostMemory& memory = hostMemory();
    PF_Handle handle = memory.newHandle(static_cast<int32_t>(sizeof(SequenceRecord)));
    outData->sequence_data = handle;
    if (handle == nullptr) return PF_Err_OUT_OF_MEMORY;
    auto* record = static_cast<SequenceRecord*>(memory.lock(handle));
    if (record == nullptr) {
        memory.dispose(handle);
        outData->sequence_data = nullptr;
        return PF_Err_OUT_OF_MEMORY;
    }
    // Zeroing leaves the application pointer null until the instance is complete.
    std::memset(record, 0, sizeof *record);
    std::memcpy(record->tag, "LIVE", 4);

    // Nothing of a half-made instance outlives a failure: the host gets no record for it.
    std::unique_ptr<EffectApplication> application;
    PF_Err result = PF_Err_NONE;
    try {
        application = std::make_unique<EffectApplication>();
        application->init();
        setCurrentApplication(application.get());
        record->lastClickV = -1;
        record->lastClickH = -1;
        MappedObject::setDefaultHardShadingAngle(std::trunc(application->preferences().hardShadingAngle));
        applicationServices().refreshLightsTab(*application);
        // A rebuild passes false here: it loads its stored scene first and then calls
        // startFromScene itself, without the start-up dialog.
        if (newInstance) {
            if (application->runStartupDialog() != 0) {
                result = PF_Err_INTERNAL_STRUCT_DAMAGED;
            } else {
                startFromScene(*application);
            }
        }
    } catch (...) {
        // The application is deleted while its record is still locked, then the handle is unlocked
        // and disposed. The cleared output keeps the host from holding a handle that is gone.
        application.reset();
        memory.unlock(handle);
        memory.dispose(handle);
        outData->sequence_data = nullptr;
        throw;
    }
    if (result != PF_Err_NONE) {
        application.reset();
        memory.unlock(handle);
        memory.dispose(handle);
        outData->sequence_data = nullptr;
        return result;
    }
    // Ownership moves from the unique_ptr to the record only after the steps above have succeeded;
    // from here destroyLiveRecord is what deletes the application.
    record->application = application.release();
    registerLiveRecord(handle, record->application);
    memory.unlock(handle);
    return PF_Err_NONE;
}

PF_Err sequenceResetup(PF_InData* inData, PF_OutData* outData, SequenceLock& lock) {
    if (inData->sequence_data == nullptr || lock.handle() == nullptr) return PF_Err_INTERNAL_STRUCT_DAMAGED;
    HostMemory& memory = hostMemory();

    // The live record set aside for this very flattened handle: the instance goes on with its own objects.
    auto kept = keptRecords().find(lock.handle());
    // A set-aside record is looked for before the handle's contents are examined, so within one
    // process a flatten and resetup pair skips reading the project back.
    if (kept != keptRecords().end()) {
        const PF_Handle flat = lock.handle();
        const PF_Handle live = kept->second;
        keptRecords().erase(kept);
        lock.release();
        memory.dispose(flat);
        lock.reset(live);
        outData->sequence_data = inData->sequence_data = live;
        return PF_Err_NONE;
    }
    // Already a live record: nothing is rebuilt, and the host gets the same handle again.
    if (lock.live()) {
        outData->sequence_data = inData->sequence_data;
        return PF_Err_NONE;
    }
    if (!lock.isFlat()) {
        lock.release();
        return PF_Err_INTERNAL_STRUCT_DAMAGED;
    }

    const PF_Handle flat = lock.handle();
    // The size follows the four-byte tag. Zero means no project was stored, so loading is skipped
    // and a new scene is made below.
    const uint32_t storedSize = readU32LE(static_cast<const uint8_t*>(lock.data()) + 4);
    PF_Err result = sequenceSetup(inData, outData, false);
    // The lock still holds the flattened handle at this point, so a failed setup leaves the stored
    // project untouched.
    if (result != PF_Err_NONE) return result;
    lock.release();
    const PF_Handle live = outData->sequence_data;
    EffectApplication* application = liveRecords()[live];
    QuendSceneManager* document = application->sceneManager();
    bool loaded = false;
    std::string problem;
    try {
        if (storedSize != 0) {
            loaded = document->loadFromHandle(memory, flat, true, kFlatHeaderSize, true) == 0 &&
                     document->scene() != nullptr;
            // Copied out now, because the document may go on to make a new scene before the text
            // is shown.
            problem = document->loadProblem();
        }
        // A project that cannot be loaded falls back to a new scene; only when that fails too does
        // the resetup fail.
        if (!loaded && document->newScene(nullptr, true) != 0) result = PF_Err_INTERNAL_STRUCT_DAMAGED;
        if (document->scene() == nullptr) result = PF_Err_INTERNAL_STRUCT_DAMAGED;
    } catch (...) {
        destroyLiveRecord(live);
        outData->sequence_data = nullptr;
        throw;
    }
    if (result != PF_Err_NONE) {
        destroyLiveRecord(live);
        outData->sequence_data = nullptr;
        return result;
    }
    // The stored project is given up only once a scene stands. The failure paths above destroy the
    // new live record and leave this handle alone.
    memory.dispose(flat);
    inData->sequence_data = live;
    lock.reset(live);
    startFromScene(*application);
    // The instance goes on with what could be read (or a new scene), and the host shows what was wrong: the stored
    // project is damaged and the user must know before trusting a frame of it.
    if (!problem.empty()) {
        // The text goes through "%s" so that percent signs in it are not read as formats, and
        // snprintf cuts it to the host's buffer.
        std::snprintf(outData->return_msg, sizeof outData->return_msg, "%s", problem.c_str());
        outData->out_flags |= PF_OutFlag_DISPLAY_ERROR_MESSAGE;
    }
    return PF_Err_NONE;
}

PF_Err sequenceFlatten(PF_InData* inData, PF_OutData* outData, SequenceLock& lock) {
    SequenceRecord* record = lock.record();
    if (record == nullptr || record->application == nullptr) return PF_Err_INTERNAL_STRUCT_DAMAGED;
    EffectApplication& application = *record->application;
    HostMemory& memory = hostMemory();
    PF_Handle flat = memory.newHandle(kFlattenStartSize);
    if (flat == nullptr) return PF_Err_OUT_OF_MEMORY;

    // The stored project holds the user's own camera and lights, not those the composition drives.
    ApplicationServices& services = applicationServices();
    if (application.useCompCamera) services.popViewerCamera(application, application.setupPushed());
    if (application.useCompLights) services.popLights(application, application.setupPushed());

    int32_t written = 0;
    try {
        QuendSceneManager* document = application.sceneManager();
        // The writer starts after the header, leaving room for the tag and size filled in below. A
        // missing document gives -1 and shares the failure path.
        written = document != nullptr ? document->writeToHandle(memory, flat, kFlatHeaderSize, true, true) : -1;
    } catch (...) {
        memory.dispose(flat);
        throw;
    }
    if (written != 0) {
        memory.dispose(flat);
        return PF_Err_INTERNAL_STRUCT_DAMAGED;
    }
    auto* bytes = static_cast<uint8_t*>(memory.lock(flat));
    if (bytes == nullptr || memory.size(flat) < kFlatHeaderSize) {
        if (bytes != nullptr) memory.unlock(flat);
        memory.dispose(flat);
        return PF_Err_INTERNAL_STRUCT_DAMAGED;
    }
    std::memcpy(bytes, "FLAT", 4);
    // Read after the writing, since the handle began at a fixed start size; the number covers the
    // header as well as the project.
    writeU32LE(bytes + 4, static_cast<uint32_t>(memory.size(flat)));
    memory.unlock(flat);

    // The live record is kept, not destroyed: resetup finds it under this flat handle, and
    // disposing the flat handle deletes it.
    keptRecords()[flat] = lock.handle();
    (void)inData;
    lock.reset(flat);
    outData->sequence_data = flat;
    return PF_Err_NONE;
}

void sequenceSetdown(PF_InData* inData, PF_OutData* outData, SequenceLock& lock) {
    disposeSequenceHandle(lock);
    outData->sequence_data = nullptr;
    if (inData != nullptr) inData->sequence_data = nullptr;
}

void disposeSequenceHandle(SequenceLock& lock) {
    const PF_Handle handle = lock.handle();
    if (handle != nullptr) {
        // Asked before the release, while the lock still has the record to judge by; both branches
        // below need the handle unlocked.
        const bool live = lock.live();
        lock.release();
        if (live) {
            destroyLiveRecord(handle);
        } else {
            // A flattened instance whose live record was set aside and never claimed.
            disposeKeptRecord(handle);
            // The flattened handle needs its own disposal, since disposeKeptRecord frees only the
            // live one and does nothing when none was set aside.
            hostMemory().dispose(handle);
        }
    }
}

} // namespace qx
