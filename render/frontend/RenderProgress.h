// The one progress and abort slot of the renderers: a callback with its context, and an abort flag with the code that
// came with it. The party that starts a long render installs the callback; the workers poll at their natural steps
// (tiles, objects, passes) and stop when the poll answers true.
//
//   setAbortState(false, 0);
//   setProgressCallback(escapeAbortCallback, &marker);   // any non-null context
//   for (int32_t i = 0; i < tiles; ++i)
//       if (pollProgress(i, tiles)) return nullptr;       // stopped
//   setProgressCallback(nullptr, nullptr);
//
// The Escape and Caps Lock keys are read through RenderKeyState, which the window layer fills with its asynchronous
// key state at start-up; until it does, no key is ever down. Everything here runs on the host's thread only.
#pragma once

#include <cstdint>

namespace qx {

using ProgressCallback = void (*)(void* context, int32_t done, int32_t total);

void setProgressCallback(ProgressCallback callback, void* context);
ProgressCallback progressCallback();
// Stores the flag and the code; returns the flag.
bool setAbortState(bool flag, int32_t code);
// Calls the installed callback, then answers the abort flag (also without a callback).
bool pollProgress(int32_t done, int32_t total);
int32_t abortCode();
// The code a render's caller reports for an abort: the stored code, or 517 for a keyboard abort (code 0).
int32_t abortResultCode();
constexpr int32_t kKeyboardAbortCode = 517;

// Ready-made callbacks: with a non-null context, abort when Escape (or Escape or Caps Lock) is held at the moment of
// the call.
void escapeAbortCallback(void* context, int32_t done, int32_t total);
void escapeOrCapsLockAbortCallback(void* context, int32_t done, int32_t total);

// Where the key callbacks learn whether a key is held: the window layer's polled key state.
class RenderKeyState {
public:
    // Virtual-key codes of the keys asked about.
    static constexpr int32_t kEscape = 0x1B;
    static constexpr int32_t kCapsLock = 0x14;
    virtual ~RenderKeyState() = default;
    // True while the key is physically held (not its toggle state).
    virtual bool isKeyDown(int32_t virtualKey) = 0;
};
// Installs the key state (null: no key is ever down) and returns the one it replaces; not owned.
RenderKeyState* setRenderKeyState(RenderKeyState* keys);

// Empties the slot and clears the abort flag: the state at load, for tests.
void resetProgressState();

} // namespace qx
