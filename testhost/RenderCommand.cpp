#include "testhost/RenderCommand.h"

#include "testhost/CommandLine.h"
#include "testhost/PngImage.h"
#include "testhost/PngWriteQueue.h"
#include "testhost/QuietOutput.h"
#include "testhost/TestHost.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string_view>
#include <utility>
#include <vector>

#ifndef QX_DEFAULT_MODULE_NAME
#define QX_DEFAULT_MODULE_NAME "QuendAEPro.aex"
#endif

namespace qxhost {

namespace {

namespace fs = std::filesystem;

// Project files are text of a few megabytes at most; anything far larger is not one.
constexpr std::uintmax_t kMaxProjectBytes = 256u << 20;
// Bytes a project's text may grow by on its way to the module: a render method line put in or lengthened (about 20),
// the record's 8-byte header, its 17-byte end marker and spare byte.
constexpr size_t kRecordRoom = 64;
// The largest frame side and frame number the command takes (for --frames and keys alike): beyond them a typing
// error would fill the disk.
constexpr int32_t kMaxSide = 16384;
constexpr int32_t kLastFrame = 99999;
// Keys a command line may hold: far more than any animation typed by hand, few enough to stay cheap.
constexpr size_t kMaxKeys = 10000;
// What the frame's buffers may take: the host's input and output layers and the renderer's own per-pixel buffers
// (colour, depth, coverage and the antialiasing samples) come to about kBytesPerFramePixel a pixel.
constexpr int64_t kFrameMemoryBudget = int64_t{4} << 30;
constexpr int64_t kBytesPerFramePixel = 48;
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

// A number in the C locale's form; false for anything else (or not finite).
bool parseNumber(const std::string& s, double& out) {
    if (s.empty() || s.size() > 64) return false;
    std::istringstream in(s);
    in.imbue(std::locale::classic());
    double v = 0;
    if (!(in >> v) || !std::isfinite(v)) return false;
    char rest = 0;
    if (in >> rest) return false;
    out = v;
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

// The bar writes to its own copy of the error stream: while the module works, the process's error stream is
// gathered for the module's messages (ModuleMessages), and the bar is drawn from inside those calls.
class ProgressBar {
public:
    explicit ProgressBar(bool on) : fd_(on && isatty(STDERR_FILENO) != 0 ? dup(STDERR_FILENO) : -1) {}
    ~ProgressBar() {
        end();
        if (fd_ >= 0) close(fd_);
    }
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    void show(int32_t frame, int32_t frames, int32_t done, int32_t total) {
        if (fd_ < 0) return;
        const auto now = std::chrono::steady_clock::now();
        // A renderer may report thousands of steps (or the same one many times): the bar is drawn at most every
        // 50 ms, and at once when a frame begins.
        if (frame == frame_ && now - last_ < std::chrono::milliseconds(50)) return;
        frame_ = frame;
        last_ = now;
        const double inFrame = total > 0 ? std::min(1.0, std::max(0.0, double(done) / total)) : 0.0;
        const double all = (frame + inFrame) / frames;
        constexpr int kWidth = 30;
        const int filled = static_cast<int>(all * kWidth);
        char bar[kWidth + 1];
        for (int i = 0; i < kWidth; ++i) bar[i] = i < filled ? '#' : '-';
        bar[kWidth] = 0;
        char line[128];
        const int n = std::snprintf(line, sizeof line, "\r[%s] frame %d/%d %3d%%", bar, frame + 1, frames,
                                    static_cast<int>(inFrame * 100));
        put(line, n);
        shown_ = true;
    }
    void end() {
        if (shown_) put("\r\033[K", 4);
        shown_ = false;
        frame_ = -1;
    }

private:
    void put(const char* text, int n) {
        if (n > 0) (void)!write(fd_, text, static_cast<size_t>(n)); // a bar that cannot be drawn is no failure
    }

    int fd_;
    bool shown_ = false;
    int32_t frame_ = -1;
    std::chrono::steady_clock::time_point last_{};
};

// What the module says on the error stream (a map it cannot read, a value it held) is gathered while it works and
// said again in the command's own form, each text once, with bytes that are no printable text shown as '?'.
class ModuleMessages {
public:
    ModuleMessages() = default;
    ~ModuleMessages() {
        (void)finish(); // restores the stream; the texts of a call that failed are not needed then
        if (file_ != nullptr) std::fclose(file_);
    }
    ModuleMessages(const ModuleMessages&) = delete;
    ModuleMessages& operator=(const ModuleMessages&) = delete;

    void start() {
        if (file_ == nullptr) file_ = std::tmpfile();
        if (file_ == nullptr || saved_ >= 0) return;
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        if (saved_ < 0 || ftruncate(fileno(file_), 0) != 0 || lseek(fileno(file_), 0, SEEK_SET) != 0 ||
            dup2(fileno(file_), STDERR_FILENO) < 0) {
            if (saved_ >= 0) close(saved_);
            saved_ = -1;
        }
    }
    // The lines gathered since start, in order; the error stream is the process's own again.
    std::vector<std::string> finish() {
        std::vector<std::string> lines;
        if (saved_ < 0) return lines;
        std::fflush(stderr);
        (void)dup2(saved_, STDERR_FILENO); // restoring the stream: no stream is left to report to
        close(saved_);
        saved_ = -1;
        const int fd = fileno(file_);
        if (lseek(fd, 0, SEEK_SET) != 0) return lines;
        std::string all;
        char buffer[4096];
        // Only the start is kept: a module that repeats itself without end must not fill the command's memory.
        for (ssize_t n; all.size() < kMaxBytes && (n = read(fd, buffer, sizeof buffer)) > 0;)
            all.append(buffer, static_cast<size_t>(n));
        size_t at = 0;
        while (at < all.size()) {
            size_t end = all.find('\n', at);
            if (end == std::string::npos) end = all.size();
            std::string line = printable(all.substr(at, end - at));
            at = end + 1;
            if (!line.empty()) lines.push_back(line);
        }
        return lines;
    }
    // Says each line not said before as a warning.
    void warn(const std::vector<std::string>& lines) {
        for (const std::string& line : lines) {
            if (said_.size() >= kMaxTexts || !said_.insert(line).second) continue;
            std::fprintf(stderr, "quendrix-render: warning: %s\n", line.c_str());
        }
    }

    static std::string printable(const std::string& text) {
        std::string out;
        for (char c : text) {
            if (c == '\r' || c == '\t') c = ' ';
            out += c >= 0x20 && c < 0x7f ? c : '?';
        }
        const size_t last = out.find_last_not_of(' ');
        out.erase(last == std::string::npos ? 0 : last + 1);
        if (out.size() > kMaxLine) out = out.substr(0, kMaxLine) + "...";
        return out;
    }

private:
    static constexpr size_t kMaxBytes = 1u << 20;
    static constexpr size_t kMaxLine = 300;
    static constexpr size_t kMaxTexts = 100;
    FILE* file_ = nullptr;
    int saved_ = -1;
    std::set<std::string> said_;
};

bool readProject(const std::string& path, std::string& text, std::string& error) {
    std::error_code ec;
    const fs::file_status st = fs::status(path, ec);
    if (ec && ec != std::errc::no_such_file_or_directory) {
        error = "cannot read project '" + path + "': " + ec.message();
        return false;
    }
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
    // Read into a text of the file's size: a project of hundreds of megabytes is held once, not grown and copied.
    FILE* in = std::fopen(path.c_str(), "rb");
    if (in == nullptr) {
        error = "cannot read project '" + path + "': " + std::strerror(errno);
        return false;
    }
    // With room for what the command adds before the module reads it (the render method line, the record's header,
    // end marker and spare byte), so that the record is made in this same block.
    text.clear();
    text.reserve(static_cast<size_t>(size) + kRecordRoom);
    // Appended a piece at a time rather than sized first and read over: sizing writes zeros over every page of the
    // block only for the read to write them again, and that first pass was most of the time a large project's read
    // took. A file that shrank while it was read is taken as it was read; one that grew, as it was when sized.
    {
        std::vector<char> piece(size_t{1} << 20);
        size_t left = static_cast<size_t>(size);
        while (left > 0) {
            const size_t got = std::fread(piece.data(), 1, std::min(left, piece.size()), in);
            text.append(piece.data(), got);
            left -= got;
            if (got == 0) break;
        }
    }
    const bool failed = std::ferror(in) != 0;
    std::fclose(in);
    if (failed) {
        error = "cannot read project '" + path + "': read failed";
        return false;
    }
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

// The reader counts bytes of the text it was given: where the command changed the text (the render method line) the
// message's byte is moved back to the file's own, and a byte in what the command appended (the end marker that
// closes a cut file) is the file's last: the message names a byte of the file the user has.
std::string withFileBytes(const std::string& message, size_t changedAt, int64_t shift, size_t fileSize) {
    static const std::string kAt = " at byte ";
    const size_t at = message.rfind(kAt);
    if (at == std::string::npos) return message;
    size_t end = at + kAt.size();
    int64_t byte = 0;
    while (end < message.size() && message[end] >= '0' && message[end] <= '9' && byte < (int64_t{1} << 40))
        byte = byte * 10 + (message[end++] - '0');
    if (end == at + kAt.size()) return message;
    if (byte >= static_cast<int64_t>(changedAt)) byte = std::max<int64_t>(0, byte - shift);
    if (fileSize > 0) byte = std::min<int64_t>(byte, static_cast<int64_t>(fileSize) - 1);
    return message.substr(0, at + kAt.size()) + std::to_string(byte) + message.substr(end);
}

bool readProjectFile(const std::string& path, std::string& text, std::string& error) {
    return readProject(path, text, error);
}

namespace {

// The command's options, each taking its value into o.
std::vector<OptionSpec> renderOptionSpecs(RenderOptions& o) {
    using Take = std::function<bool(const std::string&, std::string&)>;
    auto flag = [](bool& target, bool value) -> Take {
        return [&target, value](const std::string&, std::string&) {
            target = value;
            return true;
        };
    };
    auto text = [](std::string& target) -> Take {
        return [&target](const std::string& v, std::string&) {
            target = v;
            return true;
        };
    };
    return {
        {"--frames", "A[-B]", "frames to render, 0 to " + std::to_string(kLastFrame) + " (default 0)",
         [&o](const std::string& v, std::string& error) {
             const size_t dash = v.find('-');
             const std::string first = v.substr(0, dash);
             const std::string last = dash == std::string::npos ? first : v.substr(dash + 1);
             if (!parseInt(first, o.firstFrame) || !parseInt(last, o.lastFrame) || o.lastFrame < o.firstFrame ||
                 o.lastFrame > kLastFrame) {
                 error = "bad frame range '" + v +
                         "' (expected A or A-B with 0 <= A <= B <= " + std::to_string(kLastFrame) + ")";
                 return false;
             }
             return true;
         }},
        {"--fps", "N", "frames per second of the composition (default 30)",
         [&o](const std::string& v, std::string& error) {
             if (!parseInt(v, o.framesPerSecond) || o.framesPerSecond <= 0 || o.framesPerSecond > 1000) {
                 error = "bad frame rate '" + v + "' (expected 1 to 1000)";
                 return false;
             }
             return true;
         }},
        {"--size", "WxH", "frame size in pixels (default: the project's render size)",
         [&o](const std::string& v, std::string& error) {
             const size_t x = v.find('x');
             if (x == std::string::npos || !parseInt(v.substr(0, x), o.width) || !parseInt(v.substr(x + 1), o.height) ||
                 o.width <= 0 || o.height <= 0 || o.width > kMaxSide || o.height > kMaxSide) {
                 error = "bad size '" + v + "' (expected WxH, 1 to " + std::to_string(kMaxSide) + " each)";
                 return false;
             }
             return true;
         }},
        {"--quality", "Q",
         "project   full quality with the project's render method (default)\n"
         "software  the software renderer\n"
         "hiquality the Hi-Quality OpenGL render\n"
         "draft     the OpenGL draft frame",
         [&o](const std::string& v, std::string& error) {
             if (v != "project" && v != "software" && v != "hiquality" && v != "draft") {
                 error = "bad quality '" + v + "' (expected project, software, hiquality or draft)";
                 return false;
             }
             o.quality = v;
             return true;
         }},
        {"--input", "FILE.png",
         "the layer the effect is applied to (default: transparent); its size is the frame\n"
         "size unless --size is given",
         text(o.input)},
        {"--composite", "", "composite the frame over the input layer", flag(o.composite, true)},
        {"--key", "NAME=VALUE@FRAME",
         "a key of the effect's parameter NAME (as a host shows it, e.g.\n"
         "\"(O,H) Camera Tumble Left=30@0\"); repeat it for more keys. Values change\n"
         "linearly between keys and hold before the first and after the last;\n"
         "switches and menus step. A colour's VALUE is R,G,B (0 to 255 each).",
         [&o](const std::string& v, std::string& error) {
             ParamKey key;
             if (!parseParamKey(v, key, error)) return false;
             if (o.keys.size() >= kMaxKeys) {
                 error = "more than " + std::to_string(kMaxKeys) + " keys";
                 return false;
             }
             o.keys.push_back(key);
             return true;
         }},
        {"--module", "PATH", "the effect module (default: beside this program)", text(o.module)},
        {"--no-progress", "", "no progress bar and no line per frame", flag(o.progress, false)},
        {"--quiet", "", "as --no-progress, and no summary line at the end",
         [&o](const std::string&, std::string&) {
             o.progress = false;
             o.quiet = true;
             return true;
         }},
        {"--verbose", "", "also the module's own notes on standard output", flag(o.verbose, true)},
        {"--help", "", "this text", nullptr},
    };
}

} // namespace

std::string renderUsage(const char* program) {
    std::string p = program != nullptr ? program : "quendrix-render";
    RenderOptions unused;
    return "Usage: " + p +
           " <project.ktp> <outdir> [options]\n"
           "Renders frames of a project file to PNG files (<outdir>/<project>_<frame>.png) through the effect module.\n"
           "\n"
           "Options (each as --name VALUE or --name=VALUE):\n" +
           optionsHelp(renderOptionSpecs(unused)) +
           "\n"
           "Relative file names in the project are found beside the project file. A file the project names that\n"
           "cannot be read is left out of the frames with a warning.\n"
           "Hi-Quality (OpenGL) frames draw no cast shadows; the software renderer draws them.\n"
           "QX_THREADS=N holds the software renderer to N threads (1 to 64; unset or 0: every processor the\n"
           "process may run on).\n"
           "Exit codes: 0 done, 1 a render failed, 2 bad arguments or a damaged or unreadable project (no frame is\n"
           "written), 3 an output file could not be written, 4 every frame was written but none shows anything but\n"
           "the background.\n";
}

bool parseRenderOptions(const std::vector<std::string>& args, RenderOptions& o, bool& help, std::string& error) {
    std::vector<std::string> positional;
    if (!parseCommandLine(renderOptionSpecs(o), args, positional, help, error)) return false;
    if (help) return true;
    if (positional.size() != 2) {
        error = "expected a project file and an output folder (see --help)";
        return false;
    }
    o.project = positional[0];
    o.outDir = positional[1];
    return true;
}

bool parseParamKey(const std::string& text, ParamKey& key, std::string& error) {
    const size_t equals = text.find('=');
    const size_t at = text.rfind('@');
    int32_t frame = 0;
    if (equals == std::string::npos || equals == 0 || at == std::string::npos || at < equals ||
        !parseInt(text.substr(at + 1), frame) || frame > kLastFrame) {
        error =
            "bad key '" + text + "' (expected NAME=VALUE@FRAME, FRAME from 0 to " + std::to_string(kLastFrame) + ")";
        return false;
    }
    key.name = text.substr(0, equals);
    key.value = text.substr(equals + 1, at - equals - 1);
    key.frame = frame;
    if (key.value.empty()) {
        error = "bad key '" + text + "': no value";
        return false;
    }
    return true;
}

double keyedValue(const std::vector<int32_t>& frames, const std::vector<double>& values, int32_t frame) {
    if (frames.empty()) return 0.0;
    if (frame <= frames.front()) return values.front();
    if (frame >= frames.back()) return values.back();
    const size_t next = static_cast<size_t>(std::upper_bound(frames.begin(), frames.end(), frame) - frames.begin());
    const double t = double(frame - frames[next - 1]) / double(frames[next] - frames[next - 1]);
    return values[next - 1] + (values[next] - values[next - 1]) * t;
}

bool checkThreadSetting(const std::string& text, std::string& error) {
    int32_t n = 0;
    if (text.empty() || (parseInt(text, n) && n <= kMaxThreadSetting)) return true;
    error = "QX_THREADS='" + ModuleMessages::printable(text) + "' is no thread count (expected 1 to " +
            std::to_string(kMaxThreadSetting) + ", or 0 for every processor)";
    return false;
}

bool frameFitsMemory(int32_t width, int32_t height) {
    return int64_t{width} * int64_t{height} * kBytesPerFramePixel <= kFrameMemoryBudget;
}

bool projectRenderSize(const std::string& text, int32_t& width, int32_t& height) {
    // Line by line in place: the text may be hundreds of megabytes.
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string_view view(text.data() + start, end - start);
        start = end + 1;
        if (view.find("RenderSize ") == std::string_view::npos) continue;
        const std::string line(view);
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
    std::string out = text;
    // The answer is how many method lines were set; a text with none is returned as it came.
    (void)setRenderMethod(out, method);
    return out;
}

size_t setRenderMethod(std::string& text, int32_t method) {
    const std::string line = " RenderMethod \"" + std::to_string(method) + "\"";
    const size_t at = text.find(" RenderMethod ");
    if (at != std::string::npos && (at == 0 || text[at - 1] == '\n')) {
        const size_t end = text.find('\n', at);
        text.replace(at, (end == std::string::npos ? text.size() : end) - at, line);
        return at;
    }
    text.insert(0, line + "\n");
    return 0;
}

std::string flattenedRecord(std::string text) {
    // A project file ends where its text ends; sequence data ends at its marker, as the module writes it (the
    // Set-Up window reads the record again and needs it). A text cut off inside an object is still seen as cut off:
    // the marker then comes while the object is open.
    std::string ending;
    if (text.find("**EndOfStream**") == std::string::npos) {
        if (!text.empty() && text.back() != '\n') ending += '\n';
        ending += "**EndOfStream**\n";
    }
    const uint32_t size = static_cast<uint32_t>(8 + text.size() + ending.size() + 1);
    // Made in the text's own block, which a project read by the command has room for: the record of a project of
    // hundreds of megabytes is never a second copy beside its text.
    text.reserve(size);
    char header[8] = {'F', 'L', 'A', 'T'};
    for (int i = 0; i < 4; ++i) header[4 + i] = static_cast<char>(size >> (8 * i));
    text.insert(0, header, sizeof header);
    text += ending;
    text += '\0';
    return text;
}

namespace {

// A keyed parameter: its index in the host's list and its keys in frame order (a colour's three channels each).
struct KeyedParam {
    int32_t index = 0;
    PF_ParamType type = PF_Param_FIX_SLIDER;
    std::vector<int32_t> frames;
    std::vector<double> values[3];
};

bool keyValue(const PF_ParamDef& def, const std::string& text, double out[3], std::string& error) {
    const std::string name(def.name, strnlen(def.name, sizeof def.name));
    switch (def.param_type) {
    case PF_Param_FIX_SLIDER: {
        if (!parseNumber(text, out[0])) break;
        double low = def.u.fd.valid_min / 65536.0, high = def.u.fd.valid_max / 65536.0;
        if (low >= high) {
            low = -32768.0;
            high = 32767.0;
        }
        if (out[0] < low || out[0] > high) {
            error = "the value " + text + " of '" + name + "' is outside its range (" + std::to_string(low) + " to " +
                    std::to_string(high) + ")";
            return false;
        }
        return true;
    }
    case PF_Param_CHECKBOX:
        if (text == "on" || text == "1")
            out[0] = 1;
        else if (text == "off" || text == "0")
            out[0] = 0;
        else
            break;
        return true;
    case PF_Param_POPUP: {
        int32_t choice = 0;
        if (!parseInt(text, choice) || choice < 1 || choice > def.u.pd.num_choices) break;
        out[0] = choice;
        return true;
    }
    case PF_Param_COLOR: {
        std::istringstream in(text);
        std::string part;
        int32_t n = 0;
        while (std::getline(in, part, ',')) {
            int32_t c = 0;
            if (n == 3 || !parseInt(part, c) || c > 255) {
                n = -1;
                break;
            }
            out[n++] = c;
        }
        if (n == 3) return true;
        error = "bad value '" + text + "' for '" + name + "' (expected R,G,B from 0 to 255)";
        return false;
    }
    default:
        error = "the parameter '" + name + "' cannot be keyed";
        return false;
    }
    error = "bad value '" + text + "' for '" + name + "'";
    if (def.param_type == PF_Param_CHECKBOX) error += " (expected on or off)";
    if (def.param_type == PF_Param_POPUP) error += " (expected 1 to " + std::to_string(def.u.pd.num_choices) + ")";
    return false;
}

// The keys of the command line against the parameters the module declared; false with a one-line reason.
bool planKeys(const TestHost& host, const std::vector<ParamKey>& keys, std::vector<KeyedParam>& out,
              std::string& error) {
    std::map<int32_t, std::map<int32_t, std::array<double, 3>>> byParam;
    const std::vector<PF_ParamDef>& params = host.params();
    for (const ParamKey& key : keys) {
        int32_t index = -1;
        for (size_t i = 1; i < params.size() && index < 0; ++i)
            if (key.name == std::string(params[i].name, strnlen(params[i].name, sizeof params[i].name)))
                index = static_cast<int32_t>(i);
        if (index < 0) {
            error = "no parameter named '" + ModuleMessages::printable(key.name) +
                    "' (names as the host shows them, e.g. \"(O,H) Camera Tumble Left\")";
            return false;
        }
        std::array<double, 3> v{};
        if (!keyValue(params[size_t(index)], key.value, v.data(), error)) return false;
        if (!byParam[index].emplace(key.frame, v).second) {
            error = "two keys for '" + key.name + "' at frame " + std::to_string(key.frame);
            return false;
        }
    }
    for (const auto& [index, frames] : byParam) {
        const PF_ParamDef& def = params[size_t(index)];
        if ((def.flags & PF_ParamFlag_CANNOT_TIME_VARY) != 0) {
            for (const auto& [frame, v] : frames) {
                if (v != frames.begin()->second) {
                    error = "'" + std::string(def.name, strnlen(def.name, sizeof def.name)) +
                            "' cannot change over time (give it one value)";
                    return false;
                }
            }
        }
        KeyedParam k;
        k.index = index;
        k.type = params[size_t(index)].param_type;
        for (const auto& [frame, v] : frames) {
            k.frames.push_back(frame);
            for (int c = 0; c < 3; ++c) k.values[c].push_back(v[size_t(c)]);
        }
        out.push_back(std::move(k));
    }
    return true;
}

// The keyed parameters' values at frame, as keys of the host's own at that time.
void applyKeys(TestHost& host, const std::vector<KeyedParam>& keyed, int32_t frame) {
    for (const KeyedParam& k : keyed) {
        PF_ParamDef def = host.paramAt(k.index, frame);
        if (k.type == PF_Param_CHECKBOX || k.type == PF_Param_POPUP) {
            // Switches and choices step: the last key at or before the frame holds, the first one before it.
            const size_t at =
                static_cast<size_t>(std::upper_bound(k.frames.begin(), k.frames.end(), frame) - k.frames.begin());
            const int32_t v = static_cast<int32_t>(k.values[0][at > 0 ? at - 1 : 0]);
            if (k.type == PF_Param_CHECKBOX)
                def.u.bd.value = v;
            else
                def.u.pd.value = v;
        } else if (k.type == PF_Param_COLOR) {
            uint8_t c[3];
            for (int i = 0; i < 3; ++i)
                c[i] = static_cast<uint8_t>(std::lround(keyedValue(k.frames, k.values[i], frame)));
            def.u.cd.value.red = c[0];
            def.u.cd.value.green = c[1];
            def.u.cd.value.blue = c[2];
        } else {
            def.u.fd.value = static_cast<PF_Fixed>(std::lround(keyedValue(k.frames, k.values[0], frame) * 65536.0));
        }
        host.setParamAt(k.index, frame, def);
    }
}

// A frame every pixel of which is the same (the background, or nothing over a transparent layer), or which is the
// input layer unchanged, shows nothing of the project: its objects lie outside the camera's view, are too small to
// reach a pixel, or none could be drawn. Values the scene reader holds to their ranges can still do that.
bool showsNothing(const World& output, const World& input) {
    const std::vector<PF_Pixel>& px = output.pixels;
    if (px.empty()) return true;
    auto same = [](const PF_Pixel& a, const PF_Pixel& b) {
        return a.alpha == b.alpha && a.red == b.red && a.green == b.green && a.blue == b.blue;
    };
    bool uniform = true;
    for (size_t i = 1; i < px.size() && uniform; ++i) uniform = same(px[i], px[0]);
    if (uniform) return true;
    if (input.pixels.size() != px.size()) return false;
    for (size_t i = 0; i < px.size(); ++i)
        if (!same(px[i], input.pixels[i])) return false;
    return true;
}

// "3, 5-9, 12": frame numbers, runs joined.
std::string frameList(const std::vector<int32_t>& frames) {
    std::string out;
    for (size_t i = 0; i < frames.size();) {
        size_t j = i;
        while (j + 1 < frames.size() && frames[j + 1] == frames[j] + 1) ++j;
        if (!out.empty()) out += ", ";
        out += std::to_string(frames[i]);
        if (j > i) {
            out += '-';
            out += std::to_string(frames[j]);
        }
        i = j + 1;
    }
    return out;
}

} // namespace

int runRenderCommand(const RenderOptions& o) {
    const auto started = std::chrono::steady_clock::now();
    std::string error;
    std::string text;
    if (!readProject(o.project, text, error)) {
        fail(error);
        return kExitUsage;
    }
    // The picture's header is held to the budget before its pixels are decoded: a small file may claim a picture of
    // gigabytes. It is held to the rule of a frame whether or not --size makes it one (it is decoded whole and becomes
    // the layer), and its pixels are counted with the frame's buffers.
    auto pictureFits = [&o](int32_t w, int32_t h, std::string& why) {
        const int64_t frame = o.width > 0 ? int64_t{o.width} * o.height : int64_t{w} * h;
        if (frameFitsMemory(w, h) &&
            int64_t{w} * h * int64_t{sizeof(PF_Pixel)} + frame * kBytesPerFramePixel <= kFrameMemoryBudget)
            return true;
        why = "a picture of " + std::to_string(w) + " x " + std::to_string(h) +
              " pixels needs more memory than the command allows (" + std::to_string(kFrameMemoryBudget >> 30) + " GB)";
        return false;
    };
    ArgbImage inputImage;
    if (!o.input.empty() && !readPng(o.input, inputImage, error, pictureFits)) {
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
    if (!frameFitsMemory(width, height)) {
        fail("a frame of " + std::to_string(width) + "x" + std::to_string(height) +
             " pixels needs more memory than the command allows (" + std::to_string(kFrameMemoryBudget >> 30) +
             " GB); ask for a smaller --size");
        return kExitUsage;
    }
    // The text is changed in place (it may be hundreds of megabytes); where it changed and by how much it grew move
    // the reader's byte numbers back to the file's own.
    size_t changedAt = text.size();
    const int64_t fileSize = static_cast<int64_t>(text.size());
    if (o.quality == "software") changedAt = setRenderMethod(text, 1);
    if (o.quality == "hiquality") changedAt = setRenderMethod(text, 2);
    const int64_t shift = static_cast<int64_t>(text.size()) - fileSize;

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
    host->renderThreads = o.renderThreads;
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
        inputImage = ArgbImage{}; // the layer holds what the frames need
    }
    host->quality = o.quality == "draft" ? PF_Quality_LO : PF_Quality_HI;

    // The module's notes would run through the progress bar.
    QuietOutput quiet(!o.verbose);
    ModuleMessages messages;
    ProgressBar bar(o.progress);
    auto call = [&](PF_Cmd cmd, Instance& instance, std::vector<std::string>* said = nullptr) {
        messages.start();
        const PF_Err e = host->call(cmd, instance);
        std::vector<std::string> lines = messages.finish();
        if (said != nullptr)
            *said = std::move(lines);
        else
            messages.warn(lines);
        return e;
    };
    int result = kExitOk;
    Instance none;
    Instance instance;
    PF_Err err = call(PF_Cmd_GLOBAL_SETUP, none);
    if (err == PF_Err_NONE) err = call(PF_Cmd_PARAMS_SETUP, none);
    if (err != PF_Err_NONE) {
        fail("the effect module did not start: " + hostCodeText(err));
        return kExitRenderFailed;
    }
    std::vector<KeyedParam> keyed;
    if (!planKeys(*host, o.keys, keyed, error)) {
        fail(error);
        (void)call(PF_Cmd_GLOBAL_SETDOWN, none); // the refusal is what the user needs to hear
        return kExitUsage;
    }
    if (static_cast<int32_t>(host->params().size()) > kCompositeOnOriginalIndex)
        host->setParamValue(kCompositeOnOriginalIndex, o.composite ? 1 : 0);
    // The module reads the project from the handle, which takes the command's text over.
    instance.sequence = host->heap().makeTextHandle(flattenedRecord(std::move(text)));
    std::vector<std::string> loadLines;
    err = call(PF_Cmd_SEQUENCE_RESETUP, instance, &loadLines);
    if (err != PF_Err_NONE) {
        fail("the project '" + o.project + "' could not be opened: " + hostCodeText(err));
        result = kExitUsage;
    } else if ((host->out().out_flags & PF_OutFlag_DISPLAY_ERROR_MESSAGE) != 0) {
        // The module went on with what it could read, as a host's instance must; no frame of it is trustworthy.
        const std::string why = ModuleMessages::printable(
            withFileBytes(std::string(host->out().return_msg, strnlen(host->out().return_msg, 256)), changedAt, shift,
                          static_cast<size_t>(fileSize)));
        fail("the project '" + o.project + "' is damaged: " + why);
        result = kExitUsage;
    } else {
        messages.warn(loadLines);
    }

    const int32_t frames = o.lastFrame - o.firstFrame + 1;
    const bool rendering = result == kExitOk;
    int32_t written = 0;
    std::vector<int32_t> emptyFrames;
    // Each frame is written on the queue's thread while the next one renders; its pixel buffer comes back to be
    // rendered into again.
    PngWriteQueue files;
    const size_t framePixels = size_t(width) * size_t(height);
    auto noteWritten = [&] {
        for (const std::string& file : files.takeWritten()) {
            ++written;
            if (o.progress) std::fprintf(stderr, "wrote %s\n", file.c_str());
        }
    };
    for (int32_t f = o.firstFrame; result == kExitOk && f <= o.lastFrame; ++f) {
        const int32_t index = f - o.firstFrame;
        host->currentTime = f;
        applyKeys(*host, keyed, f);
        host->onProgress = [&] { bar.show(index, frames, host->lastProgressCurrent(), host->lastProgressTotal()); };
        bar.show(index, frames, 0, 1);
        err = call(PF_Cmd_RENDER, instance);
        host->onProgress = nullptr;
        if (err != PF_Err_NONE) {
            bar.end();
            std::string why = ModuleMessages::printable(host->out().return_msg);
            // The module's own reason says more than its code.
            fail("frame " + std::to_string(f) + " failed: " + (why.empty() ? hostCodeText(err) : why));
            result = kExitRenderFailed;
            break;
        }
        if (showsNothing(host->output, host->input)) emptyFrames.push_back(f);
        char name[64];
        std::snprintf(name, sizeof name, "_%04d.png", static_cast<int>(f));
        std::vector<PF_Pixel> frame = std::exchange(host->output.pixels, files.takeBuffer(framePixels));
        const bool queued = files.write((outDir / (stem + name)).string(), width, height, std::move(frame));
        bar.end();
        noteWritten();
        if (!queued) break; // an earlier frame's write failed: said below
    }
    files.finish();
    noteWritten();
    std::string failedFile;
    if (result == kExitOk && files.failure(failedFile, error)) {
        fail("cannot write '" + failedFile + "': " + error);
        result = kExitOutput;
    }
    if (instance.sequence != nullptr) (void)call(PF_Cmd_SEQUENCE_SETDOWN, instance); // the frames' result holds
    (void)call(PF_Cmd_GLOBAL_SETDOWN, none);                                         // as above
    if (!startFolder.empty()) fs::current_path(startFolder, ec);
    quiet.restore();
    // An empty frame is a frame a person would take for a failure of the command: the run says so. When no frame
    // shows anything the run did not do what was asked, whatever the reason, and a script must be able to tell.
    if (result == kExitOk && written > 0 && static_cast<int32_t>(emptyFrames.size()) == written) {
        fail(written == 1 ? "the frame shows nothing of the project but the background: its objects are outside "
                            "the camera's view, too small to see, or none could be drawn"
                          : "no frame shows anything of the project but the background: its objects are outside "
                            "the camera's view, too small to see, or none could be drawn");
        result = kExitNothingDrawn;
    } else if (!emptyFrames.empty()) {
        std::fprintf(stderr, "quendrix-render: warning: frame%s %s show%s only the background\n",
                     emptyFrames.size() == 1 ? "" : "s", frameList(emptyFrames).c_str(),
                     emptyFrames.size() == 1 ? "s" : "");
    }
    // A run ends with what it left behind, on standard output: the one line a script or a person waits for.
    if (rendering && !o.quiet) {
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        std::printf("quendrix-render: %d of %d frame%s written to %s in %.1f s\n", static_cast<int>(written),
                    static_cast<int>(frames), frames == 1 ? "" : "s", outDir.string().c_str(), seconds);
        std::fflush(stdout);
    }
    return result;
}

} // namespace qxhost

extern "C" int qxRenderCommandMain(int argc, char** argv, const char* renderThreads) {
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
    if (renderThreads != nullptr) options.renderThreads = renderThreads;
    if (!qxhost::checkThreadSetting(options.renderThreads, error)) {
        std::fprintf(stderr, "quendrix-render: error: %s\n", error.c_str());
        return qxhost::kExitUsage;
    }
    qxhost::removePartialFilesOnInterrupt();
    return qxhost::runRenderCommand(options);
}
