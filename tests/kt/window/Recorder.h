// Windows that record the events their handlers receive, for the event, modal loop and control tests.
#pragma once

#include "kt/window/ktControl.h"
#include "kt/window/ktWindow.h"

#include <functional>
#include <string>
#include <vector>

namespace qx::testing {

// The names are copied into strings, so an entry stays readable after its window is gone.
struct Seen {
    std::string window;
    std::string handler;
    int32_t type;
    int32_t x, y;
    int32_t id, value;
    bool shift;
};

// The static inside an inline function is one log for all source files of the program. It keeps
// its entries until a test clears it.
inline std::vector<Seen>& seen() {
    static std::vector<Seen> log;
    return log;
}

class Recorder : public ktWindow {
public:
    // With create false the caller creates the window later. A window without a parent gets the
    // dialog frame, a child does not.
    Recorder(const char* name, const ktRect& r, ktWindow* parent, bool windowless = false, bool create = true)
        : ktWindow(r, parent, name, true, parent == nullptr, windowless) {
        if (create) this->create();
    }
    std::function<void(ktEvent&)> onCommandHook;
    std::function<void()> onIdleHook;
    int idles = 0;
    int draws = 0;

    bool onMouseDown(ktEvent& e) override { return note("down", e); }
    bool onMouseUp(ktEvent& e) override { return note("up", e); }
    bool onDoubleClick(ktEvent& e) override { return note("double", e); }
    bool onDestroy(ktEvent& e) override { return note("destroy", e); }
    bool onMessage(ktEvent& e) override {
        note("message", e);
        return true;
    }
    bool onCommand(ktEvent& e) override {
        // Noted before the hook runs, so the entry is there even if the hook throws.
        note("command", e);
        if (onCommandHook) onCommandHook(e);
        return false;
    }
    bool onDraw(ktEvent& e) override {
        ++draws;
        note("draw", e);
        return ktWindow::onDraw(e);
    }
    void onIdle() override {
        ++idles;
        if (onIdleHook) onIdleHook();
    }

private:
    // Answers true so that a handler can return the result directly as its own.
    bool note(const char* handler, ktEvent& e) {
        seen().push_back({title(), handler, e.type(), e.point.x(), e.point.y(), e.id, e.value, e.shift});
        return true;
    }
};

} // namespace qx::testing
