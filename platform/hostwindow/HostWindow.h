// HostWindow: a plain window of the host program on the X display, showing a block of pixels the host owns and
// telling it of presses, drags, exposures and a close. The test host shows an effect's custom interface in it: the
// effect draws into the pixels through the host's platform data (PF_HostSurface), the host puts them on the display.
//
//     std::string error;
//     auto w = qxhost::HostWindow::open("Effect Controls", 319, 260, 700, 40, error, ":1");
//     ... draw into w->pixels() ...; w->show();
//     for (;;) { qxhost::HostWindow::Event e = w->next(-1); if (e.kind == qxhost::HostWindow::Event::Closed) break; }
//
// The window owns its pixels and its connection to the display; closing the window (the window manager's close
// button) is an event, not an ending: the host decides.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qxhost {

class HostWindow {
public:
    // Larger windows are refused: the host has no use for them and the pixels would be huge.
    static constexpr int kMostSide = 4096;

    struct Event {
        enum Kind { Nothing, Pressed, Moved, Released, Exposed, Closed, Lost } kind = Nothing;
        int x = 0; // in the window
        int y = 0;
        bool shift = false;
        bool gone = false; // Closed: the window itself was destroyed by another client, not merely asked to close
    };

    // Opens the display the program names (":1") and maps a window of that size near (x, y); null with the reason.
    static std::unique_ptr<HostWindow> open(const std::string& title, int width, int height, int x, int y,
                                            std::string& error, const std::string& display);
    ~HostWindow();
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    int rowBytes() const { return width_ * 4; }
    // 0x00RRGGBB, top row first.
    uint32_t* pixels() { return pixels_.data(); }
    // Puts the pixels on the display and waits until the server has them.
    void show();
    // The window's top-left corner on the screen.
    void screenPlace(int& x, int& y);
    // The next event, waiting up to timeoutMs (negative: as long as it takes); Nothing when the time ran out, Lost once
    // the display is gone. Motion comes only while the left button is held, the latest of a run only.
    Event next(int timeoutMs);
    unsigned long windowId() const;

private:
    struct State;
    explicit HostWindow(std::unique_ptr<State> state, int width, int height);
    std::unique_ptr<State> state_;
    int width_;
    int height_;
    std::vector<uint32_t> pixels_;
};

} // namespace qxhost
