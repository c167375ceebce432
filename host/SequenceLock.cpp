/*
 * Locks a sequence handle, sorts its bytes into live, forged or anything else, and gives the lock
 * back on reset or destruction. The fields are cleared before each attempt, so a failed lock
 * leaves no pointer or size of an earlier handle. What data() and record() return holds only until
 * the next reset or release.
 */
#include "host/SequenceLock.h"

#include "host/Application.h"
#include "host/HostMemory.h"
#include "host/SequenceData.h"
#include "scene/member/MappedObject.h"

#include <cmath>
#include <cstring>

namespace qx {

void SequenceLock::lock(PF_Handle handle) {
    handle_ = handle;
    data_ = nullptr;
    size_ = 0;
    live_ = false;
    forged_ = false;
    if (handle == nullptr) return;
    data_ = hostMemory().lock(handle);
    if (data_ == nullptr) return;
    size_ = hostMemory().size(handle);
    // A handle too short to hold a tag is read as nothing.
    if (size_ < 4 || std::memcmp(data_, "LIVE", 4) != 0) return;
    // The size test comes first because a shorter handle must not be read as a whole record; the
    // registry must then agree before the application pointer is followed.
    if (size_ < static_cast<int32_t>(sizeof(SequenceRecord)) ||
        !isOwnLiveRecord(handle, *static_cast<const SequenceRecord*>(data_))) {
        forged_ = true;
        return;
    }
    live_ = true;
    SequenceRecord* rec = record();
    if (rec->application != nullptr) {
        setCurrentApplication(rec->application);
        MappedObject::setDefaultHardShadingAngle(std::trunc(rec->application->preferences().hardShadingAngle));
    }
    forgetKeptLiveRecord(handle);
}

void SequenceLock::unlock() {
    // data_ is non-null only after a lock that succeeded, which keeps locks and unlocks paired.
    if (handle_ != nullptr && data_ != nullptr) hostMemory().unlock(handle_);
    handle_ = nullptr;
    data_ = nullptr;
    size_ = 0;
    live_ = false;
    forged_ = false;
}

SequenceRecord* SequenceLock::record() const {
    return live_ ? static_cast<SequenceRecord*>(data_) : nullptr;
}

bool SequenceLock::isFlat() const {
    return data_ != nullptr && size_ >= kFlatHeaderSize && std::memcmp(data_, "FLAT", 4) == 0;
}

} // namespace qx
