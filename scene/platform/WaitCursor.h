// WaitCursor: the animated busy cursor of long operations (model import and export, renders, reading Illustrator
// art). Its eight frames are the cursor resources 209 .. 216, shown in turn by step(); restoreArrowCursor() brings
// the normal arrow back when the operation ends (the cursor object itself restores nothing).
//
// The window layer shows the frames through a CursorSink, which the module installs at start-up (moduleStartup); a
// program without one (a test, a command without windows) sends cursor calls nowhere.
#pragma once

#include <cstdint>

namespace qx {

class CursorSink {
public:
    virtual ~CursorSink() = default;
    // Shows the module's cursor resource of that number.
    virtual void showCursor(int32_t resourceId) = 0;
    virtual void showArrow() = 0;
};

// Null: cursor calls go nowhere.
void setCursorSink(CursorSink* sink);

class WaitCursor {
public:
    static constexpr int32_t kFirstFrame = 209;
    static constexpr int32_t kLastFrame = 216;

    explicit WaitCursor(bool show);
    // Shows the next frame; a negative direction runs the animation backwards.
    void step(int32_t direction);

    static void restoreArrowCursor();

    bool shown() const { return shown_; }

private:
    bool shown_;
    int32_t cursorId_;
};

// The available physical memory in bytes (from which the software renderer sizes its budget); 0 when unknown.
uint64_t freeMemoryProbe();

} // namespace qx
