/*
 * Keeps one process-wide slot of callback, abort flag and key state. pollProgress runs the
 * callback, which stops a render by calling setAbortState, and then answers the flag. The flag
 * stays set after the render ends, so the next one must clear it first or it stops at its first
 * poll.
 */
#include "render/frontend/RenderProgress.h"

namespace qx {

namespace {

struct ProgressSlot {
    ProgressCallback callback = nullptr;
    void* context = nullptr;
    bool abortFlag = false;
    int32_t abortCode = 0;
    RenderKeyState* keys = nullptr;
};

// Built on the first call, so it can be used during other files' static initialisation.
ProgressSlot& slot() {
    static ProgressSlot s;
    return s;
}

bool keyDown(int32_t key) {
    return slot().keys != nullptr && slot().keys->isKeyDown(key);
}

} // namespace

void setProgressCallback(ProgressCallback callback, void* context) {
    slot().callback = callback;
    slot().context = context;
}

ProgressCallback progressCallback() {
    return slot().callback;
}

bool setAbortState(bool flag, int32_t code) {
    slot().abortFlag = flag;
    slot().abortCode = code;
    return flag;
}

bool pollProgress(int32_t done, int32_t total) {
    if (slot().callback != nullptr) slot().callback(slot().context, done, total);
    return slot().abortFlag;
}

int32_t abortCode() {
    return slot().abortCode;
}

int32_t abortResultCode() {
    return slot().abortCode != 0 ? slot().abortCode : kKeyboardAbortCode;
}

void escapeAbortCallback(void* context, int32_t, int32_t) {
    // The context is only compared with null, never read through; a null one switches the key
    // check off.
    if (context != nullptr && keyDown(RenderKeyState::kEscape)) setAbortState(true, 0);
}

void escapeOrCapsLockAbortCallback(void* context, int32_t, int32_t) {
    if (context != nullptr && (keyDown(RenderKeyState::kEscape) || keyDown(RenderKeyState::kCapsLock)))
        setAbortState(true, 0);
}

RenderKeyState* setRenderKeyState(RenderKeyState* keys) {
    RenderKeyState* old = slot().keys;
    slot().keys = keys;
    return old;
}

void resetProgressState() {
    // The key state outlives the reset, since it belongs to start-up and not to one render.
    RenderKeyState* keys = slot().keys;
    slot() = ProgressSlot();
    slot().keys = keys;
}

} // namespace qx
