/*
 * Runs the progress callback before looking at the stop keys, so an abort from either is answered
 * by the same poll.
 */
#include "render/control/RenderControl.h"

namespace qx {

namespace {

RenderKeyState* gWindowKeys = nullptr;

} // namespace

bool RenderControl::poll(int32_t done, int32_t total) {
    if (callback_ != nullptr) callback_(context_, done, total);
    const bool escape = stopKeys_ != StopKeys::kNone && keyHeld(RenderKeyState::kEscape);
    const bool capsLock = stopKeys_ == StopKeys::kEscapeOrCapsLock && keyHeld(RenderKeyState::kCapsLock);
    // A held key replaces the code the callback just recorded: abort(5) and then Escape leaves 0,
    // reported as 517.
    if (escape || capsLock) abort(0);
    return aborted();
}

void RenderControl::abort(int32_t code) {
    // Code before flag: a thread that acquires the flag as true also sees its code.
    code_.store(code, std::memory_order_release);
    aborted_.store(true, std::memory_order_release);
}

void RenderControl::clearAbort() {
    aborted_.store(false, std::memory_order_release);
    code_.store(0, std::memory_order_release);
}

int32_t RenderControl::abortResultCode() const {
    const int32_t code = abortCode();
    return code != 0 ? code : kKeyboardAbortCode;
}

RenderKeyState* windowKeyState() {
    return gWindowKeys;
}

void setWindowKeyState(RenderKeyState* keys) {
    gWindowKeys = keys;
}

} // namespace qx
