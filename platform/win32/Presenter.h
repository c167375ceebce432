// The display presenter: shows the desktop's top-level windows on an X display and makes the display's mouse and
// keyboard the desktop's input. The desktop stays headless unless a presenter is started, either by a program
//
//     win32::PresenterOptions options;
//     options.display = ":1";                          // empty: $DISPLAY
//     std::string error;
//     if (!win32::startPresenter(options, &error)) ... // the desktop stays headless
//
// or, for any program built on the layer (the test host and the module included), by the environment:
//
//     QX_X11_PRESENTER=1        (or a display name, ":1") at the desktop's first idle wait
//
// While a presenter runs, every visible top-level window has an X window of its size at its place, titled, showing
// its framebuffer (frame and caption included, the same pixels as snapshot()); owned pop-ups without a caption
// (menus, drop-downs) are override-redirect windows. What changed is shown each time a message loop has nothing left
// to do, before it waits. A waiting loop then sleeps on the display and the message clock together: X input becomes
// the input driver's events (so routing, capture, disabled windows and double clicks follow the headless rules),
// a timer due wakes it, and the message clock follows the display's time. Idle steps of the driver's script still
// run first, so tests drive the display from them (XTest) as they drive the headless desktop.
//
// An X error or a lost display stops the presenter with one message (PresenterOptions::report, or standard error for
// a presenter started by the environment); the desktop goes on headless.
#pragma once

#include "platform/win32/Types.h"

#include <functional>
#include <string>

namespace win32 {

struct PresenterOptions {
    std::string display; // empty: the DISPLAY environment variable
    // A loop that waits this long on the display with nothing to do and no timer is stuck: the input driver's
    // failure handler is called as on the headless desktop. 0 waits for ever (a person at the display).
    int idleLimitMs = 0;
    // Shared memory images when the server offers them (MIT-SHM); plain XPutImage otherwise.
    bool sharedMemory = true;
    std::function<void(const std::string& message)> report; // the one message of a presenter that stops by itself
};

bool startPresenter(const PresenterOptions& options, std::string* error = nullptr);
void stopPresenter(); // every X window goes; the desktop stays as it is
bool presenterRunning();
// Starts the presenter the environment asks for (QX_X11_PRESENTER), unless one runs or the variable was read
// before; answers whether a presenter runs.
bool presenterFromEnvironment();
// Shows what changed now (otherwise it waits for the next idle wait), and waits until the server has it.
void presentWindows();
// Takes the display's waiting input into the desktop's queue without waiting; answers whether any came.
bool takeDisplayInput();
// Marks a top-level window whose pixels its program hands to another program's window (a host's window it stands in
// for): the presenter never shows it, visible or not.
void showElsewhere(HWND hwnd);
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
