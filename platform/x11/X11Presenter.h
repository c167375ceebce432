// The X11 display presenter: shows the desktop's top-level windows on an X display and makes the display's mouse and
// keyboard the desktop's input. The window layer stays headless unless a program starts one; the program names the
// display (the layer reads no environment):
//
//     win32::PresenterOptions options;
//     options.display = ":1";
//     std::string error;
//     if (!win32::startPresenter(options, &error)) ... // the desktop stays headless
//
// A started presenter installs itself in the window layer (platform/win32/PresenterHooks.h), so code that only asks
// whether one runs or shows what changed now (platform/win32/Presenter.h) links no X library.
//
// While a presenter runs, every visible top-level window has an X window of its size at its place, titled, showing
// its framebuffer (frame and caption included, the same pixels as snapshot()); owned pop-ups without a caption
// (menus, drop-downs) are override-redirect windows. What changed is shown each time a message loop has nothing left
// to do, before it waits. A waiting loop then sleeps on the display and the message clock together: X input becomes
// the input driver's events (so routing, capture, disabled windows and double clicks follow the headless rules),
// a timer due wakes it, and the message clock follows the display's time. Idle steps of the driver's script still
// run first, so tests drive the display from them (XTest) as they drive the headless desktop.
//
// An X error or a lost display stops the presenter with one message (PresenterOptions::report); the desktop goes on
// headless.
#pragma once

#include "platform/win32/Presenter.h"
#include "platform/win32/Types.h"

#include <functional>
#include <string>

namespace win32 {

struct PresenterOptions {
    std::string display; // the X display to show the windows on (":1"); an empty name is refused
    // A loop that waits this long on the display with nothing to do and no timer is stuck: the input driver's
    // failure handler is called as on the headless desktop. 0 waits for ever (a person at the display).
    int idleLimitMs = 0;
    // Shared memory images when the server offers them (MIT-SHM); plain XPutImage otherwise.
    bool sharedMemory = true;
    std::function<void(const std::string& message)> report; // the one message of a presenter that stops by itself
};

bool startPresenter(const PresenterOptions& options, std::string* error = nullptr);
void stopPresenter(); // every X window goes; the desktop stays as it is
// Takes the display's waiting input into the desktop's queue without waiting; answers whether any came.
bool takeDisplayInput();
// The X window that shows a top-level window (0 when none), for tests that act on it as a window manager would.
unsigned long presenterWindowOf(HWND hwnd);
// Counts of what was sent to the server, for benchmarks: whole-window and partial updates.
struct PresenterCounts {
    long wholeUpdates = 0;
    long partialUpdates = 0;
    bool sharedMemory = false;
};
PresenterCounts presenterCounts();

} // namespace win32
