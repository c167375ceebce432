// The display presenter's test fixture: one Xvfb server (1024 x 768 x 24) for the whole run, started by the test
// itself, a second X connection that plays the person (XTest) and takes screenshots (XGetImage of the root), and a
// fresh desktop with a running presenter for each case. Every case is skipped, saying why, when Xvfb cannot start.
#pragma once

#include "platform/win32/Win32.h"
#include "platform/x11/X11Presenter.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace x11test {

using namespace win32;

// An Xvfb server of its own (1024 x 768 x 24) on a display number it picks, its messages in the log file named;
// stopped when it goes.
class XvfbServer {
public:
    explicit XvfbServer(const std::string& logName);
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;
    void stop();
    int pid = 0;
    std::string display; // ":<n>", empty when it did not start
    std::string problem; // why it did not
};

// The display name of the suite's Xvfb, or empty with the reason in xvfbProblem().
const std::string& xvfbDisplay();
const std::string& xvfbProblem();

class DisplayTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The person: pointer to a point of the screen, buttons and keys (X keysyms). Each call reaches the server
    // before it returns.
    void moveTo(int x, int y);
    void button(int number, bool down, unsigned long delayMs = 0);
    void clickAt(int x, int y);
    void key(unsigned long keysym, bool down);
    void tapKey(unsigned long keysym);
    // What the server shows in a rectangle of the root window, 0x00RRGGBB.
    win32::Image screenshot(int x, int y, int width, int height);
    // The root screenshot cropped at the window equals the layer's own snapshot of it, pixel for pixel; both are
    // written next to the test's output as <name>-screen.png and <name>-window.png.
    void expectShownAsSnapshot(HWND hwnd, const std::string& name);
    // Runs the desktop's message loop until done() holds.
    static void runUntil(const std::function<bool()>& done);

    void* person_ = nullptr; // Display* of the second connection
};

// Small controls drawn with the layer's GDI, standing in for a dialog's push buttons, check box and edit field.
void registerControls();
HWND makeDialog(const char* title, int width, int height, HWND owner); // centred on the screen, visible
HWND addButton(HWND dialog, int id, const char* text, int x, int y, int width, int height);
HWND addCheck(HWND dialog, int id, const char* text, int x, int y, int width, int height);
HWND addEdit(HWND dialog, int id, int x, int y, int width, int height);
bool isChecked(HWND check);
std::string textOf(HWND hwnd);
// Disables the owner, runs the dialog's own loop until a button, Escape or the close ends it, enables the owner
// again and destroys the dialog. Answers the button's id, IDCANCEL for Escape and close.
int runModal(HWND dialog);
// An owned pop-up menu of one row per item at a point of the screen, with its own loop; a click on an item answers
// its 1-based number, a click elsewhere 0.
inline constexpr int kMenuRowHeight = 18;
int popupMenu(HWND owner, int x, int y, const std::vector<std::string>& items, const std::function<void(HWND)>& shown);

} // namespace x11test
