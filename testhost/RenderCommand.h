// RenderCommand: the host program's main command. It renders frames of a project file to PNG files through the
// effect module, the way a compositing application would: the project text goes to the module as the flattened
// sequence data of an instance, which is set up again from it, then each frame is rendered at the asked size and
// quality, optionally over an input picture, and written out.
//
//     quendrix-render examples/hello.ktp out/ --frames 0-9 --size 640x360 --quality draft
//
// Relative file names inside a project (models, image maps, artwork) are found beside the project file.
#pragma once

#include "platform/effectsdk/EffectSdk.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qxhost {

// One --key "NAME=VALUE@FRAME": a parameter's value at a frame. VALUE is a number, or "R,G,B" for a colour.
struct ParamKey {
    std::string name;
    std::string value;
    int32_t frame = 0;
};

struct RenderOptions {
    std::string project;
    std::string outDir;
    int32_t firstFrame = 0;
    int32_t lastFrame = 0;
    // 0: the project's render size.
    int32_t width = 0;
    int32_t height = 0;
    // "project" (full quality, the project's method), "software", "hiquality" or "draft".
    std::string quality = "project";
    std::string input;
    bool composite = false;
    int32_t framesPerSecond = 30;
    std::string module;
    bool progress = true;
    // No summary line at the end either.
    bool quiet = false;
    bool verbose = false;
    std::vector<ParamKey> keys;
    // The render thread limit the host hands the module, as the program got it (empty: every core).
    std::string renderThreads;
};

// Exit codes.
constexpr int kExitOk = 0;
constexpr int kExitRenderFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kExitOutput = 3;
// Every frame was written and none shows anything but the background.
constexpr int kExitNothingDrawn = 4;

// Reads the command line; false with a one-line reason in error. help is set for --help.
bool parseRenderOptions(const std::vector<std::string>& args, RenderOptions& options, bool& help, std::string& error);
std::string renderUsage(const char* program);

// A --key argument; false with a one-line reason in error.
bool parseParamKey(const std::string& text, ParamKey& key, std::string& error);
// The value at frame of a parameter keyed at frames (sorted, distinct) with values: linear between two keys, held
// before the first and after the last.
double keyedValue(const std::vector<int32_t>& frames, const std::vector<double>& values, int32_t frame);
// The most render threads the commands' QX_THREADS setting may ask for (the module holds its renders to as many).
constexpr int32_t kMaxThreadSetting = 64;
// Whether a QX_THREADS setting is one the module takes: empty, 0 (every processor) or 1..kMaxThreadSetting; false
// with a one-line reason in error.
bool checkThreadSetting(const std::string& text, std::string& error);
// Whether a frame of width x height fits the command's memory budget.
bool frameFitsMemory(int32_t width, int32_t height);

// The render size a project's text asks for ("RenderSize w h"), or false.
bool projectRenderSize(const std::string& text, int32_t& width, int32_t& height);
// The text with its render method set (1 software, 2 Hi-Quality OpenGL).
std::string withRenderMethod(const std::string& text, int32_t method);
// The same in place; returns the byte where the text changed.
size_t setRenderMethod(std::string& text, int32_t method);
// The flattened sequence record of a project text: "FLAT", the size, the text and one spare byte. A text passed
// with std::move becomes the record in its own block when it has the room (readProjectFile's texts have).
std::string flattenedRecord(std::string text);

// The module beside the running program; a host code as the commands say it; a project file's text (false with a
// one-line reason for a missing, irregular, oversized or scene-less file).
std::string defaultModulePath();
std::string hostErrorText(PF_Err code);
bool readProjectFile(const std::string& path, std::string& text, std::string& error);
// A scene reader's message naming a byte of the text the module was given (" at byte N"), with N moved back to the
// file's own byte: by shift from changedAt on (where the command changed the text), and no further than the file's
// last byte (the end marker the command appends to close a cut file is not the user's).
std::string withFileBytes(const std::string& message, size_t changedAt, int64_t shift, size_t fileSize);

// Runs the command; messages go to standard error. Returns an exit code.
int runRenderCommand(const RenderOptions& options);

} // namespace qxhost

// renderThreads: the program's thread limit setting (null: none).
extern "C" int qxRenderCommandMain(int argc, char** argv, const char* renderThreads);
