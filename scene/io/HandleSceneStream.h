// HandleSceneStream: scene text in the host's memory handles (the sequence data, the Set-Up window's Cancel backup).
//
//   HandleSceneStream s(&document, handles);
//   s.setOutput(handle, 8);             // the caller's bytes before the offset stay
//   document.writeObject(s);
//   s.finish();                         // "**EndOfStream**", then the handle is trimmed to the text plus one byte
//
// Output grows the handle by a fixed step: its size minus the start offset when attached. Input is tokenized line by
// line straight from the locked memory and ends at "**EndOfStream**" or the end of the handle.
#pragma once

#include "scene/io/HostHandles.h"
#include "scene/io/SceneStream.h"

namespace qx {

class HandleSceneStream : public SceneStream {
public:
    HandleSceneStream(Serializable* top, HostHandles& handles);
    ~HandleSceneStream() override;

    // 0, or -1 (and no input / output) when the handle cannot be locked or offset lies outside it.
    [[nodiscard]] int32_t setInput(HostHandle handle, int32_t offset);
    [[nodiscard]] int32_t setOutput(HostHandle handle, int32_t offset);
    // 0, or 100 when there is no output, no growth step, or the handle did not grow.
    int32_t growOutput();
    void finish();
    // The output handle (a resize may have replaced it).
    HostHandle outputHandle() const { return out_; }

    // Raises std::bad_alloc when the handle cannot grow to take the line.
    int32_t writeLine() override;
    int32_t writeBytes(const void* data, int32_t n) override;
    int32_t canRead() override;
    int32_t position() override;
    [[nodiscard]] int32_t readToken(char* buffer, int32_t size) override;
    // 0, or -3 when fewer than n bytes remain (nothing is read then).
    [[nodiscard]] int32_t readBytes(void* buffer, int32_t n) override;

private:
    void unlockInput();
    void unlockOutput();
    void ensureFree(int64_t needed);
    bool fetchLine();

    HostHandles& host_;
    HostHandle in_ = nullptr;
    HostHandle out_ = nullptr;
    const char* inBase_ = nullptr;
    int32_t inPos_ = 0;
    // Where the text begins in the handle: positions count from there, so they are the text's own byte offsets.
    int32_t inStart_ = 0;
    int32_t inSize_ = 0;
    char* outBase_ = nullptr;
    int32_t outPos_ = 0; // offset of the next byte written
    int32_t growth_ = 0;
    int32_t free_ = 0;
    // The line in hand: [cursor_, lineEnd_) in the locked input; cursor_ < 0 when a new line must be fetched.
    int32_t cursor_ = -1;
    int32_t lineEnd_ = 0;
};

} // namespace qx
