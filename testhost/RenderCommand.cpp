#include "testhost/RenderCommand.h"

#include "testhost/PngImage.h"
#include "testhost/TestHost.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#ifndef QX_DEFAULT_MODULE_NAME
#define QX_DEFAULT_MODULE_NAME "QuendAEPro.aex"
#endif

namespace qxhost {

namespace {

namespace fs = std::filesystem;

// Project files are text of a few megabytes at most; anything far larger is not one.
constexpr std::uintmax_t kMaxProjectBytes = 256u << 20;
// The largest frame side and frame count the command takes: beyond them a typing error would fill the disk.
constexpr int32_t kMaxSide = 16384;
constexpr int32_t kMaxFrames = 100000;
// Indices of the parameters the command sets, in the newest hosts' list.
constexpr int32_t kCompositeOnOriginalIndex = 124;

bool parseInt(const std::string& s, int32_t& out) {
    if (s.empty() || s.size() > 9) return false;
    int64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    out = static_cast<int32_t>(v);
    return true;
}

void fail(const std::string& text) {
    std::fprintf(stderr, "quendrix-render: error: %s\n", text.c_str());
}

std::string moduleBesideProgram() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return QX_DEFAULT_MODULE_NAME;
    return (self.parent_path() / QX_DEFAULT_MODULE_NAME).string();
}

std::string hostCodeText(PF_Err code) {
    switch (code) {
    case PF_Err_OUT_OF_MEMORY:
        return "out of memory (4)";
    case PF_Err_INTERNAL_STRUCT_DAMAGED:
        return "internal error (512)";
    case PF_Interrupt_CANCEL:
        return "cancelled (517)";
    default:
        return "code " + std::to_string(code);
    }
}

class ProgressBar {
public:
    explicit ProgressBar(bool on) : on_(on && isatty(STDERR_FILENO) != 0) {}
    void show(int32_t frame, int32_t frames, int32_t done, int32_t total) {
        if (!on_) return;
        const auto now = std::chrono::steady_clock::now();
        if (done != 0 && now - last_ < std::chrono::milliseconds(50)) return;
        last_ = now;
        const double inFrame = total > 0 ? std::min(1.0, std::max(0.0, double(done) / total)) : 0.0;
        const double all = (frame + inFrame) / frames;
        constexpr int kWidth = 30;
        const int filled = static_cast<int>(all * kWidth);
        char bar[kWidth + 1];
        for (int i = 0; i < kWidth; ++i) bar[i] = i < filled ? '#' : '-';
        bar[kWidth] = 0;
        std::fprintf(stderr, "\r[%s] frame %d/%d %3d%%", bar, frame + 1, frames, static_cast<int>(inFrame * 100));
        std::fflush(stderr);
        shown_ = true;
    }
    void end() {
        if (shown_) std::fprintf(stderr, "\r\033[K");
        shown_ = false;
    }

private:
    bool on_;
    bool shown_ = false;
    std::chrono::steady_clock::time_point last_{};
};

// The module's own notes on standard output (tiles, triangle counts) would run through the progress bar: they go
// to /dev/null while the module works, unless asked for.
class QuietOutput {
public:
    explicit QuietOutput(bool quiet) {
        if (!quiet) return;
        std::fflush(stdout);
        saved_ = dup(STDOUT_FILENO);
        const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ < 0 || null < 0 || dup2(null, STDOUT_FILENO) < 0) {
            if (null >= 0) close(null);
            if (saved_ >= 0) close(saved_);
            saved_ = -1;
            return;
        }
        close(null);
    }
    ~QuietOutput() {
        if (saved_ < 0) return;
        std::fflush(stdout);
        (void)dup2(saved_, STDOUT_FILENO);
        close(saved_);
    }
    QuietOutput(const QuietOutput&) = delete;
    QuietOutput& operator=(const QuietOutput&) = delete;

private:
    int saved_ = -1;
};

bool readProject(const std::string& path, std::string& text, std::string& error) {
    std::error_code ec;
    const fs::file_status st = fs::status(path, ec);
    if (ec || !fs::exists(st)) {
        error = "cannot read project '" + path + "': no such file";
        return false;
    }
    if (!fs::is_regular_file(st)) {
        error = "cannot read project '" + path + "': not a regular file";
        return false;
    }
    const std::uintmax_t size = fs::file_size(path, ec);
    if (ec || size > kMaxProjectBytes) {
        error = "cannot read project '" + path + "': " + (ec ? ec.message() : "larger than any project file");
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read project '" + path + "': " + std::strerror(errno);
        return false;
    }
    std::ostringstream all;
    all << in.rdbuf();
    if (!in.good() && !in.eof()) {
        error = "cannot read project '" + path + "': read failed";
        return false;
    }
    text = all.str();
    if (text.find("begin SceneX") == std::string::npos) {
        error = "'" + path + "' is not a project file (it holds no scene)";
        return false;
    }
    return true;
}

} // namespace

std::string defaultModulePath() {
    return moduleBesideProgram();
}

std::string hostErrorText(PF_Err code) {
    return hostCodeText(code);
}

bool readProjectFile(const std::string& path, std::string& text, std::string& error) {
    return readProject(path, text, error);
}

std::string renderUsage(const char* program) {
    std::string p = program != nullptr ? program : "quendrix-render";
    return "Usage: " + p +
           " <project.ktp> <outdir> [options]\n"
           "Renders frames of a project file to PNG files (<outdir>/<project>_<frame>.png) through the effect module.\n"
           "\n"
           "Options:\n"
           "  --frames A[-B]     frames to render, from 0 (default 0)\n"
           "  --fps N            frames per second of the composition (default 30)\n"
           "  --size WxH         frame size in pixels (default: the project's render size)\n"
           "  --quality Q        project   full quality with the project's render method (default)\n"
           "                     software  the software renderer\n"
           "                     hiquality the Hi-Quality OpenGL render\n"
           "                     draft     the OpenGL draft frame\n"
           "  --input FILE.png   the layer the effect is applied to (default: transparent); its size is the frame\n"
           "                     size unless --size is given\n"
           "  --composite        composite the frame over the input layer\n"
           "  --module PATH      the effect module (default: beside this program)\n"
           "  --no-progress      no progress bar\n"
           "  --verbose          also the module's own notes on standard output\n"
           "  --help             this text\n"
           "\n"
           "Relative file names in the project are found beside the project file.\n"
           "Exit codes: 0 done, 1 a render failed, 2 bad arguments or project, 3 an output file could not be "
           "written.\n";
}

bool parseRenderOptions(const std::vector<std::string>& args, RenderOptions& o, bool& help, std::string& error) {
    help = false;
    std::vector<std::string> positional;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = "option " + a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            help = true;
            return true;
        } else if (a == "--frames") {
            if (!value(v)) return false;
            const size_t dash = v.find('-');
            const std::string first = v.substr(0, dash);
            const std::string last = dash == std::string::npos ? first : v.substr(dash + 1);
            if (!parseInt(first, o.firstFrame) || !parseInt(last, o.lastFrame) || o.lastFrame < o.firstFrame ||
                o.lastFrame - o.firstFrame >= kMaxFrames) {
                error = "bad frame range '" + v + "' (expected A or A-B with 0 <= A <= B)";
                return false;
            }
        } else if (a == "--fps") {
            if (!value(v)) return false;
            if (!parseInt(v, o.framesPerSecond) || o.framesPerSecond <= 0 || o.framesPerSecond > 1000) {
                error = "bad frame rate '" + v + "' (expected 1 to 1000)";
                return false;
            }
        } else if (a == "--size") {
            if (!value(v)) return false;
            const size_t x = v.find('x');
            if (x == std::string::npos || !parseInt(v.substr(0, x), o.width) || !parseInt(v.substr(x + 1), o.height) ||
                o.width <= 0 || o.height <= 0 || o.width > kMaxSide || o.height > kMaxSide) {
                error = "bad size '" + v + "' (expected WxH, 1 to " + std::to_string(kMaxSide) + " each)";
                return false;
            }
        } else if (a == "--quality") {
            if (!value(v)) return false;
            if (v != "project" && v != "software" && v != "hiquality" && v != "draft") {
                error = "bad quality '" + v + "' (expected project, software, hiquality or draft)";
                return false;
            }
            o.quality = v;
        } else if (a == "--input") {
            if (!value(o.input)) return false;
        } else if (a == "--module") {
            if (!value(o.module)) return false;
        } else if (a == "--composite") {
            o.composite = true;
        } else if (a == "--verbose") {
            o.verbose = true;
        } else if (a == "--no-progress") {
            o.progress = false;
        } else if (a.size() > 1 && a[0] == '-') {
            error = "unknown option '" + a + "' (see --help)";
            return false;
        } else {
            positional.push_back(a);
        }
    }
    if (positional.size() != 2) {
        error = "expected a project file and an output folder (see --help)";
        return false;
    }
    o.project = positional[0];
    o.outDir = positional[1];
    return true;
}

bool projectRenderSize(const std::string& text, int32_t& width, int32_t& height) {
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        const size_t at = line.find_first_not_of(" \t");
        if (at == std::string::npos || line.compare(at, 11, "RenderSize ") != 0) continue;
        double w = 0, h = 0;
        std::istringstream values(line.substr(at + 11));
        values.imbue(std::locale::classic());
        if (!(values >> w >> h) || !(w >= 1 && w <= kMaxSide && h >= 1 && h <= kMaxSide)) return false;
        width = static_cast<int32_t>(w);
        height = static_cast<int32_t>(h);
        return true;
    }
    return false;
}

std::string withRenderMethod(const std::string& text, int32_t method) {
    const std::string line = " RenderMethod \"" + std::to_string(method) + "\"";
    const size_t at = text.find(" RenderMethod ");
    if (at != std::string::npos && (at == 0 || text[at - 1] == '\n')) {
        const size_t end = text.find('\n', at);
        return text.substr(0, at) + line + (end == std::string::npos ? std::string() : text.substr(end));
    }
    return line + "\n" + text;
}

std::vector<uint8_t> flattenedRecord(const std::string& projectText) {
    // A project file ends where its text ends; sequence data ends at its marker, as the module writes it.
    std::string text = projectText;
    if (text.find("**EndOfStream**") == std::string::npos) {
        if (!text.empty() && text.back() != '\n') text += '\n';
        text += "**EndOfStream**\n";
    }
    const uint32_t size = static_cast<uint32_t>(8 + text.size() + 1);
    std::vector<uint8_t> bytes(size, 0);
    std::memcpy(bytes.data(), "FLAT", 4);
    for (int i = 0; i < 4; ++i) bytes[4 + i] = static_cast<uint8_t>(size >> (8 * i));
    std::memcpy(bytes.data() + 8, text.data(), text.size());
    return bytes;
}

int runRenderCommand(const RenderOptions& o) {
    std::string error;
    std::string text;
    if (!readProject(o.project, text, error)) {
        fail(error);
        return kExitUsage;
    }
    ArgbImage inputImage;
    if (!o.input.empty() && !readPng(o.input, inputImage, error)) {
        fail("cannot read input picture '" + o.input + "': " + error);
        return kExitUsage;
    }
    int32_t width = o.width, height = o.height;
    if (width == 0) {
        if (!inputImage.pixels.empty()) {
            width = inputImage.width;
            height = inputImage.height;
        } else if (!projectRenderSize(text, width, height)) {
            width = 640;
            height = 480;
        }
    }
    if (o.quality == "software") text = withRenderMethod(text, 1);
    if (o.quality == "hiquality") text = withRenderMethod(text, 2);

    std::error_code ec;
    const fs::path outDir = fs::absolute(o.outDir, ec);
    if (!ec) fs::create_directories(outDir, ec);
    if (ec || !fs::is_directory(outDir)) {
        fail("cannot make output folder '" + o.outDir + "': " + (ec ? ec.message() : "not a folder"));
        return kExitOutput;
    }
    const std::string module = o.module.empty() ? moduleBesideProgram() : fs::absolute(o.module).string();
    const fs::path projectPath = fs::absolute(o.project);
    const std::string stem = projectPath.stem().string();

    auto host = TestHost::load(module, error);
    if (!host) {
        fail(error);
        return kExitRenderFailed;
    }
    // Files the project names by relative paths lie beside it.
    const fs::path startFolder = fs::current_path(ec);
    fs::current_path(projectPath.parent_path(), ec);

    host->width = width;
    host->height = height;
    host->timeScale = static_cast<uint32_t>(o.framesPerSecond);
    host->timeStep = 1;
    host->totalTime = o.lastFrame + 1;
    host->input.resize(width, height);
    host->output.resize(width, height);
    if (!inputImage.pixels.empty()) {
        // The picture sits at the top left of the layer; what it does not cover stays transparent.
        for (int32_t y = 0; y < std::min(height, inputImage.height); ++y)
            for (int32_t x = 0; x < std::min(width, inputImage.width); ++x)
                host->input.pixels[size_t(y) * size_t(width) + size_t(x)] =
                    inputImage.pixels[size_t(y) * size_t(inputImage.width) + size_t(x)];
    }
    host->quality = o.quality == "draft" ? PF_Quality_LO : PF_Quality_HI;

    QuietOutput quiet(!o.verbose);
    int result = kExitOk;
    Instance instance;
    PF_Err err = host->call(PF_Cmd_GLOBAL_SETUP);
    if (err == PF_Err_NONE) err = host->call(PF_Cmd_PARAMS_SETUP);
    if (err != PF_Err_NONE) {
        fail("the effect module did not start: " + hostCodeText(err));
        return kExitRenderFailed;
    }
    if (static_cast<int32_t>(host->params().size()) > kCompositeOnOriginalIndex)
        host->setParamValue(kCompositeOnOriginalIndex, o.composite ? 1 : 0);
    instance.sequence = host->heap().makeHandle(flattenedRecord(text));
    err = host->call(PF_Cmd_SEQUENCE_RESETUP, instance);
    if (err != PF_Err_NONE) {
        fail("the project '" + o.project + "' could not be opened: " + hostCodeText(err));
        result = kExitUsage;
    }

    ProgressBar bar(o.progress);
    const int32_t frames = o.lastFrame - o.firstFrame + 1;
    for (int32_t f = o.firstFrame; result == kExitOk && f <= o.lastFrame; ++f) {
        const int32_t index = f - o.firstFrame;
        host->currentTime = f;
        host->onProgress = [&] { bar.show(index, frames, host->lastProgressCurrent(), host->lastProgressTotal()); };
        bar.show(index, frames, 0, 1);
        err = host->call(PF_Cmd_RENDER, instance);
        host->onProgress = nullptr;
        if (err != PF_Err_NONE) {
            bar.end();
            std::string why = host->out().return_msg;
            fail("frame " + std::to_string(f) + " failed: " + hostCodeText(err) +
                 (why.empty() ? "" : " (" + why + ")"));
            result = kExitRenderFailed;
            break;
        }
        char name[64];
        std::snprintf(name, sizeof name, "_%04d.png", static_cast<int>(f));
        const std::string file = (outDir / (stem + name)).string();
        if (!writePng(file, width, height, host->output.pixels.data(), error)) {
            bar.end();
            fail("cannot write '" + file + "': " + error);
            result = kExitOutput;
            break;
        }
        bar.end();
        if (o.progress) std::fprintf(stderr, "wrote %s\n", file.c_str());
    }
    if (instance.sequence != nullptr) (void)host->call(PF_Cmd_SEQUENCE_SETDOWN, instance);
    (void)host->call(PF_Cmd_GLOBAL_SETDOWN);
    if (!startFolder.empty()) fs::current_path(startFolder, ec);
    return result;
}

} // namespace qxhost

extern "C" int qxRenderCommandMain(int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    qxhost::RenderOptions options;
    bool help = false;
    std::string error;
    if (!qxhost::parseRenderOptions(args, options, help, error)) {
        std::fprintf(stderr, "quendrix-render: error: %s\n", error.c_str());
        return qxhost::kExitUsage;
    }
    if (help) {
        std::fputs(qxhost::renderUsage(argc > 0 ? argv[0] : nullptr).c_str(), stdout);
        return qxhost::kExitOk;
    }
    return qxhost::runRenderCommand(options);
}
