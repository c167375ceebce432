// RenderControl: what one render reports its progress to and is stopped by. The caller makes one for each render and
// passes it in: the progress callback with its context, the key state the render may read, and the abort recorded
// with its code. The workers poll at their natural steps (tiles, objects, passes) and stop when the poll answers true;
// afterwards the caller reads why the render stopped.
//
//   RenderControl control(windowKeyState());
//   control.setProgress(hostProgress, &context);      // optional; the callback may call control.abort(code)
//   for (int32_t i = 0; i < tiles; ++i)
//       if (control.poll(i, tiles)) return nullptr;  // stopped
//   if (control.aborted()) report(control.abortResultCode());
//
// Only the caller's thread polls and calls the callback; the abort flag may be read from any thread. A control
// without a key state sees no key held.
#pragma once

#include <atomic>
#include <cstdint>

namespace qx {

using ProgressCallback = void (*)(void* context, int32_t done, int32_t total);

// Where a render learns whether a key is held: the window layer's polled key state.
class RenderKeyState {
public:
    // Virtual-key codes of the keys asked about.
    static constexpr int32_t kEscape = 0x1B;
    static constexpr int32_t kCapsLock = 0x14;
    virtual ~RenderKeyState() = default;
    // True while the key is physically held (not its toggle state).
    virtual bool isKeyDown(int32_t virtualKey) = 0;
};

// The code a render's caller reports for an abort that came without one (a key).
constexpr int32_t kKeyboardAbortCode = 517;

class RenderControl {
public:
    // The keys whose being held at a poll is an abort (code 0).
    enum class StopKeys : uint8_t { kNone, kEscape, kEscapeOrCapsLock };

    explicit RenderControl(RenderKeyState* keys = nullptr) : keys_(keys) {}
    RenderControl(const RenderControl&) = delete;
    RenderControl& operator=(const RenderControl&) = delete;

    // The callback asked at every poll (null: none).
    void setProgress(ProgressCallback callback, void* context) {
        callback_ = callback;
        context_ = context;
    }
    bool hasProgress() const { return callback_ != nullptr; }
    void setStopKeys(StopKeys keys) { stopKeys_ = keys; }
    StopKeys stopKeys() const { return stopKeys_; }
    // Whether the key is held now, as the control's key state says (false without one).
    bool keyHeld(int32_t virtualKey) const { return keys_ != nullptr && keys_->isKeyDown(virtualKey); }

    // Calls the progress callback, then looks at the stop keys; answers whether an abort is recorded.
    bool poll(int32_t done, int32_t total);
    // Records an abort and its code (0: from a key). The render stops at its next poll.
    void abort(int32_t code);
    // Forgets the abort: the state a render starts from.
    void clearAbort();
    bool aborted() const { return aborted_.load(std::memory_order_acquire); }
    int32_t abortCode() const { return code_.load(std::memory_order_acquire); }
    // The code a caller reports for the abort: the recorded code, or kKeyboardAbortCode for one without a code.
    int32_t abortResultCode() const;

    // The Hi-Quality render notes here that it stopped on an abort (of a key or the callback), so its caller can tell
    // that from a failure; cleared when that render starts.
    void setStoppedEarly(bool stopped) { stoppedEarly_ = stopped; }
    bool stoppedEarly() const { return stoppedEarly_; }

private:
    ProgressCallback callback_ = nullptr;
    void* context_ = nullptr;
    RenderKeyState* keys_ = nullptr;
    StopKeys stopKeys_ = StopKeys::kNone;
    std::atomic<bool> aborted_{false};
    std::atomic<int32_t> code_{0};
    bool stoppedEarly_ = false;
};

// The keyboard as the window layer reports it, installed once by the module's start-up (null before: no key is ever
// down). There is one keyboard, so this is process-wide; each render reads it only through its control.
RenderKeyState* windowKeyState();
void setWindowKeyState(RenderKeyState* keys);

} // namespace qx
