// The Set-Up command: opens the effect's windows on an X display through the module and the host, as a person
// uses them. With a project file, the instance is made from it and the Set-Up window opens at once; without, a new
// instance shows the start-up dialog first. When that run ends the host shows the effect-controls panel in a window
// of its own (319 x 260), drawn by the module into the window's pixels; the panel's Set-Up button opens the Set-Up
// window again. Whenever a run changed the project (Ok, a camera dragged in the panel) it is written back; Cancel leaves
// the file as it was. A write that fails keeps the work: the reason shows at the display (and on standard error), the
// Set-Up window opens again with its edits after a failed Ok, and a change in the panel stays to be written with the
// next one or at the close. Closing the panel's window ends the command; it exits 1 when a write failed and what it
// was to write never was.
//
//     quendrix-setup [project.ktp] [--verbose]
//
// The module's own notes of its work (the welds of a build) reach standard output only with --verbose.
// The host hands the module its display, where the module shows its own windows, and the render thread limit.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qxhost {

struct SetupOptions {
    std::string project; // empty: a new instance with the start-up dialog
    std::string module;  // empty: the module beside the program
    std::string display; // the X display to show the windows on (the program's DISPLAY); empty: none
    std::string renderThreads; // the render thread limit the host hands the module (empty: every core)
    bool verbose = false; // the module's own notes reach standard output
};

// Exit codes.
constexpr int kSetupOk = 0;
constexpr int kSetupFailed = 1;
constexpr int kSetupUsage = 2;
constexpr int kSetupNoDisplay = 3;

// The project text of a flattened sequence record (the text before its end marker); false when the bytes are no
// flattened record.
bool projectTextOfRecord(std::string_view bytes, std::string& text);
bool projectTextOfRecord(const std::vector<uint8_t>& bytes, std::string& text);
int runSetupCommand(const SetupOptions& options);
// Writes text to "<path>.saving" and renames that over path: true, or false with error saying why. A failed write
// leaves path as it was and removes the partial file, which would otherwise hold the space a retry needs.
bool writeProjectBack(const std::string& path, const std::string& text, std::string& error);

} // namespace qxhost

// display and renderThreads: the program's display and thread limit settings (null: none).
extern "C" int qxSetupCommandMain(int argc, char** argv, const char* display, const char* renderThreads);
