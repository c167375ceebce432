// The main command as a user runs it: the built program renders an example project to PNG files, and refuses bad
// input with one line and a non-zero exit code.
#include "testhost/RenderCommand.h"
#include "testhost/PngImage.h"
#include "tests/support/EachCase.h"
#include "tests/support/WholeFile.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct CommandRun {
    int code = -1;
    std::string err;
    std::string out;
};

std::string readAll(const fs::path& path) {
    std::string text;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
        std::fclose(f);
    }
    return text;
}

// Runs the program with the arguments (env: settings put before it, "NAME=VALUE ..."); standard error is captured.
CommandRun runCommand(const std::vector<std::string>& args, const fs::path& scratch, const std::string& env = "") {
    const fs::path errFile = scratch / "stderr.txt";
    std::string line = env + " '" QX_RENDER_PROGRAM "'";
    for (const std::string& a : args) line += " '" + a + "'";
    const fs::path outFile = scratch / "stdout.txt";
    line += " --no-progress 2>'" + errFile.string() + "' >'" + outFile.string() + "'";
    CommandRun r;
    const int status = std::system(line.c_str());
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.err = readAll(errFile);
    r.out = readAll(outFile);
    return r;
}

using qx::test::fileText;

int32_t lineCount(const std::string& text) {
    return static_cast<int32_t>(std::count(text.begin(), text.end(), '\n'));
}

// The run's last line on standard error when every frame it wrote shows only the background.
constexpr const char* kNothingDrawn = "quendrix-render: error: the frame shows nothing of the project but the background";

void writeAll(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// The text without the scene's top-level blocks of the named class.
std::string withoutBlocks(const std::string& text, const std::string& className) {
    std::string out;
    std::istringstream in(text);
    std::string line;
    bool inside = false;
    while (std::getline(in, line)) {
        if (line == "  begin " + className) inside = true;
        if (!inside) out += line + "\n";
        if (line == "  end " + className) inside = false;
    }
    return out;
}

int32_t countFiles(const fs::path& folder) {
    int32_t n = 0;
    std::error_code ec;
    for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); ++it) ++n;
    return n;
}

class RenderCommand : public ::testing::Test {
protected:
    void SetUp() override {
        scratch = fs::temp_directory_path() / ("qx-render-command-" + std::to_string(getpid()));
        fs::create_directories(scratch);
    }
    void TearDown() override { fs::remove_all(scratch); }
    fs::path scratch;
    const fs::path examples = fs::path(QX_TEST_DATA).parent_path().parent_path() / "examples";
};

TEST_F(RenderCommand, RendersAnExampleAtEachQualityToPng) {
    for (const char* quality : {"software", "draft", "hiquality"}) {
        const fs::path out = scratch / quality;
        const CommandRun r = runCommand({(examples / "hello.ktp").string(), out.string(), "--size", "96x54", "--frames",
                                         "0-1", "--quality", quality},
                                        scratch);
        ASSERT_EQ(r.code, 0) << quality << ": " << r.err;
        for (const char* name : {"hello_0000.png", "hello_0001.png"}) {
            qxhost::ArgbImage image;
            std::string error;
            ASSERT_TRUE(qxhost::readPng((out / name).string(), image, error))
                << quality << " " << name << ": " << error;
            EXPECT_EQ(image.width, 96);
            EXPECT_EQ(image.height, 54);
            // The gold text over the dark background: some pixels are much redder than blue.
            int32_t gold = 0;
            for (const PF_Pixel& p : image.pixels)
                if (p.alpha == 255 && p.red > 150 && p.blue < 110) ++gold;
            EXPECT_GT(gold, 50) << quality << " " << name;
            const PF_Pixel corner = image.pixels.front();
            EXPECT_EQ(corner.alpha, 255) << quality;
            EXPECT_LT(corner.red, 60) << quality << ": the background is the project's";
        }
    }
}

TEST_F(RenderCommand, OverAnInputPictureWithComposite) {
    // A plain red input picture; the text is composited over it.
    std::vector<PF_Pixel> red(size_t(40) * 30, PF_Pixel{255, 255, 0, 0});
    std::string error;
    const fs::path input = scratch / "red.png";
    ASSERT_TRUE(qxhost::writePng(input.string(), 40, 30, red.data(), error)) << error;
    const CommandRun r = runCommand(
        {(examples / "logo.ktp").string(), (scratch / "out").string(), "--input", input.string(), "--composite"},
        scratch);
    ASSERT_EQ(r.code, 0) << r.err;
    qxhost::ArgbImage image;
    ASSERT_TRUE(qxhost::readPng((scratch / "out" / "logo_0000.png").string(), image, error)) << error;
    EXPECT_EQ(image.width, 40) << "the input picture's size is the frame size";
    const PF_Pixel corner = image.pixels.front();
    EXPECT_EQ(corner.red, 255);
    EXPECT_EQ(corner.alpha, 255);
}

// Composited over no input, the text's inner pixels are opaque after the anti-aliasing blur, at either quality that
// blurs: the blur of a plain neighbourhood keeps its value.
TEST_F(RenderCommand, CompositeWithoutInputKeepsOpaqueTextOpaque) {
    for (const char* quality : {"software", "hiquality"}) {
        const fs::path out = scratch / quality;
        const CommandRun r = runCommand(
            {(examples / "hello.ktp").string(), out.string(), "--size", "160x90", "--composite", "--quality", quality},
            scratch);
        ASSERT_EQ(r.code, 0) << r.err;
        qxhost::ArgbImage image;
        std::string error;
        ASSERT_TRUE(qxhost::readPng((out / "hello_0000.png").string(), image, error)) << error;
        int32_t opaque = 0;
        for (const PF_Pixel& p : image.pixels) opaque += p.alpha == 255 ? 1 : 0;
        EXPECT_GT(opaque, 100) << quality;
    }
}

TEST_F(RenderCommand, BadInputGetsOneLineAndANonZeroCode) {
    const std::string hello = (examples / "hello.ktp").string();
    fs::create_directories(scratch / "folder.ktp");
    {
        FILE* f = std::fopen((scratch / "notes.ktp").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("not a project\n", f);
        std::fclose(f);
    }
    fs::create_symlink("loop.ktp", scratch / "loop.ktp");
    const struct {
        std::vector<std::string> args;
        int code;
        const char* says;
    } cases[] = {
        {{(scratch / "missing.ktp").string(), scratch.string()}, qxhost::kExitUsage, "no such file"},
        {{(scratch / "folder.ktp").string(), scratch.string()}, qxhost::kExitUsage, "not a regular file"},
        {{(scratch / "notes.ktp").string(), scratch.string()}, qxhost::kExitUsage, "not a project file"},
        {{hello, scratch.string(), "--frames", "5-2"}, qxhost::kExitUsage, "bad frame range"},
        {{hello, scratch.string(), "--frames", "x"}, qxhost::kExitUsage, "bad frame range"},
        {{hello, scratch.string(), "--frames", "0-100000"}, qxhost::kExitUsage, "B <= 99999"},
        {{hello, scratch.string(), "--key", "Light 1 Intensity=5@100000"}, qxhost::kExitUsage, "FRAME from 0 to 99999"},
        {{(scratch / "loop.ktp").string(), scratch.string()}, qxhost::kExitUsage, "levels of symbolic links"},
        {{hello, scratch.string(), "--size", "0x10"}, qxhost::kExitUsage, "bad size"},
        {{hello, scratch.string(), "--size", "100000x10"}, qxhost::kExitUsage, "bad size"},
        {{hello, scratch.string(), "--size", "16384x16384"}, qxhost::kExitUsage, "needs more memory"},
        {{hello, scratch.string(), "--quality", "best"}, qxhost::kExitUsage, "bad quality"},
        {{hello}, qxhost::kExitUsage, "expected a project file and an output folder"},
        {{hello, scratch.string(), "--input", (scratch / "notes.ktp").string()},
         qxhost::kExitUsage,
         "cannot read input picture"},
        {{hello, (scratch / "notes.ktp" / "out").string()}, qxhost::kExitOutput, "cannot make output folder"},
        {{hello, scratch.string(), "--module", (scratch / "none.aex").string()},
         qxhost::kExitRenderFailed,
         "cannot load"},
    };
    for (const auto& c : cases) {
        const CommandRun r = runCommand(c.args, scratch);
        EXPECT_EQ(r.code, c.code) << c.says << ": " << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
    }
}

// A thread setting the module would not take is refused before anything is done, rather than put aside silently.
TEST_F(RenderCommand, BadThreadSettingsAreRefused) {
    const std::string hello = (examples / "hello.ktp").string();
    const struct {
        const char* setting;
        int code;
    } cases[] = {{"abc", qxhost::kExitUsage}, {"-1", qxhost::kExitUsage}, {"1000", qxhost::kExitUsage},
                 {"65", qxhost::kExitUsage},  {"2 ", qxhost::kExitUsage}, {"0", qxhost::kExitOk},
                 {"64", qxhost::kExitOk}};
    qx::test::eachCase(cases, [&](const auto& c) {
        const CommandRun r = runCommand({hello, (scratch / "out").string(), "--size", "16x9", "--quality", "draft"},
                                        scratch, std::string("QX_THREADS='") + c.setting + "'");
        EXPECT_EQ(r.code, c.code) << r.err;
        if (c.code != qxhost::kExitOk) {
            EXPECT_NE(r.err.find("QX_THREADS"), std::string::npos) << r.err;
            EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
        }
    });
}

// A PNG of a few bytes whose header claims width x height 8-bit RGBA pixels, with payload bytes of image data.
std::string claimedPng(uint32_t width, uint32_t height, size_t payload) {
    auto chunk = [](const char* type, const std::string& data) {
        std::string body = std::string(type, 4) + data;
        std::string out;
        for (uint32_t v : {static_cast<uint32_t>(data.size())})
            for (int b = 3; b >= 0; --b) out += static_cast<char>(v >> (8 * b));
        out += body;
        const uint32_t crc = static_cast<uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
        for (int b = 3; b >= 0; --b) out += static_cast<char>(crc >> (8 * b));
        return out;
    };
    std::string header;
    for (uint32_t v : {width, height})
        for (int b = 3; b >= 0; --b) header += static_cast<char>(v >> (8 * b));
    header += std::string("\x08\x06\x00\x00\x00", 5);
    return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", std::string(payload, '\0')) +
           chunk("IEND", "");
}

// An input picture whose header claims more pixels than the memory budget allows is refused from its header, with
// or without a frame size of its own.
TEST_F(RenderCommand, InputPicturesBeyondTheBudgetAreRefusedFromTheHeader) {
    const fs::path input = scratch / "claims.png";
    writeAll(input, claimedPng(16384, 16384, 34000));
    const struct { std::vector<std::string> size; } cases[] = {{{}}, {{"--size", "640x360"}}};
    qx::test::eachCase(cases, [&](const auto& c) {
        std::vector<std::string> args = {(examples / "hello.ktp").string(),
                                         (scratch / "out").string(),
                                         "--input",
                                         input.string(),
                                         "--quality",
                                         "draft"};
        args.insert(args.end(), c.size.begin(), c.size.end());
        const CommandRun r = runCommand(args, scratch);
        EXPECT_EQ(r.code, qxhost::kExitUsage) << r.err;
        EXPECT_NE(r.err.find("a picture of 16384 x 16384 pixels needs more memory"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
        EXPECT_EQ(countFiles(scratch / "out"), 0);
    });
}

// Without a working OpenGL driver the OpenGL frames fail with one line saying so and why, and leave no frame; the
// software frame needs none.
TEST_F(RenderCommand, WithoutOpenGLTheOpenGLFramesFailSayingWhy) {
    const struct {
        const char* quality;
        int code;
    } cases[] = {
        {"draft", qxhost::kExitRenderFailed}, {"hiquality", qxhost::kExitRenderFailed}, {"software", qxhost::kExitOk}};
    qx::test::eachCase(cases, [&](const auto& c) {
        const fs::path out = scratch / c.quality;
        const CommandRun r =
            runCommand({(examples / "hello.ktp").string(), out.string(), "--size", "32x18", "--quality", c.quality},
                       scratch, "__EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent.json");
        EXPECT_EQ(r.code, c.code) << r.err;
        if (c.code == qxhost::kExitOk) return;
        EXPECT_NE(r.err.find("frame 0 failed: OpenGL could not start: "), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("EGL"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
        EXPECT_EQ(countFiles(out), 0);
    });
}

// A frame that passes the file-size limit is a failed write: one line, exit code 3 and nothing left in the folder.
TEST_F(RenderCommand, WritePastTheFileSizeLimitFailsCleanly) {
    const fs::path out = scratch / "out";
    const CommandRun r =
        runCommand({(examples / "hello.ktp").string(), out.string(), "--size", "320x180", "--quality", "draft"},
                   scratch, "ulimit -f 4;");
    EXPECT_EQ(r.code, qxhost::kExitOutput) << r.err;
    EXPECT_NE(r.err.find("File too large"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
    EXPECT_EQ(countFiles(out), 0);
}

// A run's frames are the same bytes on one render thread and on four, each frame new (the camera keyed), whether the
// frame ends with the anti-aliasing blur (hello.ktp) or not (model.ktp, its texture read through the triangles' texture
// coordinates), and written while the next one renders. The model with a bump map reads the tangents too: its frames
// differ from the plain model's.
TEST_F(RenderCommand, FramesAreTheSameOnOneThreadAndOnFour) {
    // model.ktp with its texture as a bump map as well, beside the files it names.
    std::string bumped = fileText(examples / "model.ktp");
    const std::string flag = "bumpMapFlag 0";
    ASSERT_NE(bumped.find(flag), std::string::npos);
    bumped.replace(bumped.find(flag), flag.size(), "bumpMap \"hopper map\" 3.000000\n\n   bumpMapFlag 1");
    writeAll(scratch / "bumped.ktp", bumped);
    for (const char* name : {"hopper.rgb", "regr01.obj"}) fs::copy_file(examples / name, scratch / name);
    const struct {
        fs::path project;
        const char* stem;
    } cases[] = {{examples / "hello.ktp", "hello"}, {examples / "model.ktp", "model"}, {scratch / "bumped.ktp", "bumped"}};
    std::map<std::string, std::vector<std::string>> firstFrames;
    qx::test::eachCase(cases, [&](const auto& c) {
        std::vector<std::string> frames[2];
        for (int threads : {1, 4}) {
            const fs::path out = scratch / (std::string(c.stem) + std::to_string(threads));
            const CommandRun r = runCommand({c.project.string(), out.string(), "--size", "200x130", "--quality",
                                             "software", "--frames", "0-2", "--key", "(O,H) Camera Tumble Left=-20@0",
                                             "--key", "(O,H) Camera Tumble Left=20@2"},
                                            scratch, "QX_THREADS=" + std::to_string(threads));
            ASSERT_EQ(r.code, 0) << r.err;
            for (int f = 0; f < 3; ++f)
                frames[threads == 4].push_back(
                    readAll(out / (std::string(c.stem) + "_000" + std::to_string(f) + ".png")));
        }
        for (int f = 0; f < 3; ++f) {
            ASSERT_FALSE(frames[0][size_t(f)].empty()) << f;
            EXPECT_TRUE(frames[0][size_t(f)] == frames[1][size_t(f)]) << c.stem << " frame " << f;
        }
        EXPECT_TRUE(frames[0][0] != frames[0][2]) << "the camera moved";
        firstFrames[c.stem] = frames[0];
    });
    EXPECT_TRUE(firstFrames["model"] != firstFrames["bumped"]) << "the bump map changes the shading";
}

// A frame whose write fails while the next one renders stops the run there: one line naming it, exit code 3, the
// frames before it written and nothing of it or of any later frame left.
TEST_F(RenderCommand, AFailedFrameWriteStopsTheRunAtThatFrame) {
    const fs::path out = scratch / "out";
    // A folder that is not empty holds frame 2's name: the finished picture cannot take it.
    fs::create_directories(out / "hello_0002.png" / "taken");
    const CommandRun r = runCommand({(examples / "hello.ktp").string(), out.string(), "--size", "64x36", "--quality",
                                     "draft", "--frames", "0-5"},
                                    scratch);
    EXPECT_EQ(r.code, qxhost::kExitOutput) << r.err;
    EXPECT_NE(r.err.find("cannot write '" + (out / "hello_0002.png").string() + "'"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
    std::set<std::string> left;
    for (const auto& entry : fs::directory_iterator(out)) left.insert(entry.path().filename().string());
    EXPECT_EQ(left, (std::set<std::string>{"hello_0000.png", "hello_0001.png", "hello_0002.png"}));
    EXPECT_TRUE(fs::is_directory(out / "hello_0002.png"));
    EXPECT_EQ(r.out, "quendrix-render: 2 of 6 frames written to " + out.string() + r.out.substr(r.out.find(" in ")))
        << r.out;
}

// An interrupt while frames are written leaves no partial file: the signal is waited for until a frame is being
// written, and the process still ends by the signal.
TEST_F(RenderCommand, InterruptsLeaveNoPartialFile) {
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        const fs::path out = scratch / ("out" + std::to_string(sig));
        fs::create_directories(out);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, STDERR_FILENO);
            dup2(null, STDOUT_FILENO);
            execl(QX_RENDER_PROGRAM, QX_RENDER_PROGRAM, (examples / "hello.ktp").c_str(), out.c_str(), "--size",
                  "1920x1080", "--quality", "draft", "--frames", "0-40", "--no-progress", static_cast<char*>(nullptr));
            _exit(127);
        }
        // Polled until a frame is being written (or, on a machine too quick to see one, a frame is there).
        bool seen = false;
        for (int i = 0; i < 200000 && !seen; ++i) {
            std::error_code ec;
            for (auto it = fs::directory_iterator(out, ec); !ec && it != fs::directory_iterator(); ++it)
                seen = seen || it->path().extension() == ".partial" || i > 100000;
            if (!seen) usleep(100);
        }
        kill(child, sig);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << "status " << status;
        for (const auto& entry : fs::directory_iterator(out))
            EXPECT_NE(entry.path().extension(), ".partial") << entry.path();
    }
}

// A project text the reader finds fault with is refused: one line naming the file, the byte and what was wrong, exit
// code 2 and no frame, whatever the module could make of the rest.
TEST_F(RenderCommand, DamagedProjectsAreRefusedWithTheByteAndNoFrame) {
    const std::string hello = fileText(examples / "hello.ktp");
    ASSERT_GT(hello.size(), 10000u);
    std::string scrambled = hello;
    uint32_t seed = 12345;
    auto next = [&] { return seed = seed * 1103515245u + 12345u, static_cast<uint8_t>(seed >> 16); };
    for (size_t i = 3000; i < 3020; ++i) scrambled[i] = static_cast<char>(next());
    std::string flipped = hello;
    for (int i = 0; i < 200; ++i) flipped[3000 + size_t(next()) * 40 + size_t(i)] ^= 0x20;
    // A number that is none leaves the value as it was, which the frame would show as if the file said so.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = hello;
        const size_t at = text.find(from);
        if (at != std::string::npos) text.replace(at, from.size(), to);
        return text;
    };
    // A byte flipped or added inside a number: the number up to it must not pass for the file's value.
    const std::string logo = fileText(examples / "logo.ktp");
    auto inLogo = [&](const std::string& from, const std::string& to) {
        std::string text = logo;
        const size_t at = text.find(from);
        if (at != std::string::npos) text.replace(at, from.size(), to);
        return text;
    };
    const size_t flippedAt = logo.find("translate 0.000000 0.000000 9.000000") + 29;
    // A byte flipped inside a face's corner: the index up to it names another vertex of the model.
    std::string model = fileText(examples / "model.ktp");
    const size_t corner = model.find(" 1043/147/\n");
    if (corner != std::string::npos) model[corner + 4] = '{';
    const std::string cut = logo.substr(0, 5000);
    const struct {
        const char* name;
        std::string text;
        std::string says;
    } cases[] = {
        {"half", hello.substr(0, hello.size() / 2), "ends inside"},
        {"flippedByte", inLogo("translate 0.000000 0.000000 9.000000", "translate 0.000000 0.000000 9\xe0" "000000"),
         "is not a number, at byte " + std::to_string(flippedAt) + "."},
        {"trailing", inLogo("depth 4.000000", "depth 4x0.000000"), "<<4x0.000000>> is not a number"},
        {"integer", inLogo("AntiAliasLevel \"7\"", "AntiAliasLevel \"abc\""), "<<abc>> is not a number"},
        {"corner", model, "<<104{/147/>> is not a number"},
        // The byte named is inside the file, not in the end marker the command appends.
        {"cut", cut, "at byte " + std::to_string(cut.size() - 1) + "."},
        {"depth", replaced("depth 8.000000", "depth nan"), "<<nan>> is not a number"},
        {"colour", replaced("color 1.000000 1.000000 1.000000 1.000000", "color 1.000000 one 1.000000 1.000000"),
         "<<one>> is not a number"},
        {"opened", "begin SceneX\n", "ends inside <<SceneX>>"},
        {"scrambled", scrambled, "at byte 30"},
        {"flipped", flipped, "at byte "},
        {"unknown", " Version \"Quendrix WIN32-Pro Scene Format 3.0\"\n begin SceneX\n  bogus 1 2 3\n end SceneX\n",
         "<<bogus>>"},
    };
    ASSERT_EQ(logo[flippedAt], '.'); // the byte the flip replaced
    qx::test::eachCase(cases, [&](const auto& c) {
        const fs::path project = scratch / (std::string(c.name) + ".ktp");
        writeAll(project, c.text);
        const fs::path out = scratch / (std::string("out-") + c.name);
        const CommandRun r = runCommand({project.string(), out.string(), "--size", "64x36"}, scratch);
        EXPECT_EQ(r.code, qxhost::kExitUsage) << r.err;
        EXPECT_NE(r.err.find("quendrix-render: error: the project '" + project.string() + "' is damaged: "),
                  std::string::npos)
            << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
        EXPECT_EQ(countFiles(out), 0) << "no frame of a damaged project";
    });
}

// Scenes with fewer lights than the host has parameters for, or none, render. A scene without objects renders its
// background, and the run says that it shows nothing.
TEST_F(RenderCommand, ScenesWithoutLightsRender) {
    const struct {
        const char* name;
        std::string text;
        int code;
    } cases[] = {
        {"unlit", withoutBlocks(fileText(examples / "hello.ktp"), "LightX"), qxhost::kExitOk},
        {"empty", " Version \"Quendrix WIN32-Pro Scene Format 3.0\"\n begin SceneX\n  name \"empty\"\n end SceneX\n",
         qxhost::kExitNothingDrawn},
    };
    qx::test::eachCase(cases, [&](const auto& c) {
        const fs::path project = scratch / (std::string(c.name) + ".ktp");
        writeAll(project, c.text);
        for (const char* quality : {"software", "draft"}) {
            const fs::path out = scratch / (std::string(c.name) + quality);
            const CommandRun r =
                runCommand({project.string(), out.string(), "--size", "64x36", "--quality", quality}, scratch);
            EXPECT_EQ(r.code, c.code) << quality << ": " << r.err;
            EXPECT_TRUE(fs::exists(out / (std::string(c.name) + "_0000.png"))) << quality;
        }
    });
}

// An image map the project names that cannot be read (missing, damaged, or a header claiming more than its bytes
// hold) is left out of the frame with one warning naming it; the frame is written.
TEST_F(RenderCommand, UnreadableMapsAreLeftOutWithOneWarning) {
    const std::string model = fileText(examples / "model.ktp");
    fs::copy_file(examples / "regr01.obj", scratch / "regr01.obj");
    // Run-length, 4 channels of 65535 x 65535: the row tables are all there, every row pointing at one short run.
    std::string huge(512, '\0');
    const uint8_t header[] = {0x01, 0xDA, 1, 1, 0, 3, 0xFF, 0xFF, 0xFF, 0xFF, 0, 4};
    huge.replace(0, sizeof header, reinterpret_cast<const char*>(header), sizeof header);
    const size_t rows = size_t(65535) * 4;
    const size_t run = 512 + rows * 8;
    std::string tables(rows * 8, '\0');
    for (size_t i = 0; i < rows; ++i) {
        const uint32_t start = static_cast<uint32_t>(run);
        for (int b = 0; b < 4; ++b) tables[i * 4 + size_t(b)] = static_cast<char>(start >> (24 - 8 * b));
        tables[rows * 4 + i * 4 + 3] = 4;
    }
    huge += tables + std::string("\x7f\x10\x00\x00", 4);
    // Verbatim, 3 channels of 64 x 64 with a tenth of its pixels.
    std::string verbatim(512, '\0');
    const uint8_t small[] = {0x01, 0xDA, 0, 1, 0, 3, 0, 64, 0, 64, 0, 3};
    verbatim.replace(0, sizeof small, reinterpret_cast<const char*>(small), sizeof small);
    verbatim += std::string(1200, '\x40');
    const struct {
        const char* name;
        std::string map; // empty: no file
    } cases[] = {{"missing", ""}, {"huge", huge}, {"verbatim", verbatim}};
    qx::test::eachCase(cases, [&](const auto& c) {
        const fs::path folder = scratch / c.name;
        fs::create_directories(folder);
        writeAll(folder / "model.ktp", model);
        fs::copy_file(examples / "regr01.obj", folder / "regr01.obj");
        if (!c.map.empty()) writeAll(folder / "hopper.rgb", c.map);
        const CommandRun r =
            runCommand({(folder / "model.ktp").string(), (folder / "out").string(), "--size", "64x48"}, scratch);
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_TRUE(fs::exists(folder / "out" / "model_0000.png"));
        EXPECT_EQ(r.err.rfind("quendrix-render: warning: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find("hopper.rgb"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
    });
}

// A single value far beyond what the system makes is held where it would cost minutes or gigabytes, and the
// command says so once however often the project holds it.
TEST_F(RenderCommand, HugeValuesAreHeldWithOneWarning) {
    const std::string hello = fileText(examples / "hello.ktp");
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = hello;
        for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
        return text;
    };
    // Held text a thousand times its size surrounds the camera: the frame shows nothing, and the run says so too.
    const struct {
        const char* name;
        std::string text;
        const char* says;
        int code;
    } cases[] = {
        {"depth", replaced("   depth 30.000000", "   depth 1e30"), "a depth beyond 100000 is held", qxhost::kExitOk},
        {"scale", replaced("   perimXScale 1.000000", "   perimXScale -1e30"), "a perimXScale beyond 100000 is held",
         qxhost::kExitOk},
        {"font", replaced("   fontPSize 100.000000", "   fontPSize 1e30"), "a fontPSize beyond 100000 is held",
         qxhost::kExitNothingDrawn},
        {"shadow", replaced("ShadowQuality \"512\"", "ShadowQuality \"2147483647\""), "shadow maps are 4096 pixels",
         qxhost::kExitOk},
        {"fontSize", replaced("   fontPSize 100.000000", "   fontPSize 1e-30"), "a fontPSize below 1 is held at 1.",
         qxhost::kExitOk},
    };
    qx::test::eachCase(cases, [&](const auto& c) {
        ASSERT_NE(c.text, hello);
        const fs::path project = scratch / (std::string(c.name) + ".ktp");
        writeAll(project, c.text);
        const CommandRun r = runCommand(
            {project.string(), (scratch / c.name).string(), "--size", "64x36", "--quality", "software"}, scratch);
        EXPECT_EQ(r.code, c.code) << r.err;
        EXPECT_EQ(r.err.rfind("quendrix-render: warning: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(lineCount(r.err), c.code == qxhost::kExitOk ? 1 : 2) << r.err;
    });
}

// The pixels of a frame that differ from its top left corner, which the text and artwork of the examples leave as
// background.
int32_t drawnPixels(const fs::path& png) {
    qxhost::ArgbImage image;
    std::string error;
    if (!qxhost::readPng(png.string(), image, error) || image.pixels.empty()) return -1;
    const PF_Pixel corner = image.pixels[0];
    int32_t n = 0;
    for (const PF_Pixel& p : image.pixels)
        if (p.red != corner.red || p.green != corner.green || p.blue != corner.blue) ++n;
    return n;
}

// Values that would lose the object (a face offset next to nothing, a flattening step of 0 or below) or stall its
// build (a step of 1e-10 makes outlines of tens of thousands of points) are held where the system's editors stop; the
// command says so once and draws the object.
TEST_F(RenderCommand, ValuesThatWouldLoseTheObjectAreHeldAndItIsDrawn) {
    const std::string logo = fileText(examples / "logo.ktp");
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = logo;
        for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
        return text;
    };
    const std::vector<std::string> size = {"--size", "96x54", "--quality", "software"};
    auto render = [&](const std::string& name, const std::string& text) {
        writeAll(scratch / (name + ".ktp"), text);
        std::vector<std::string> args = {(scratch / (name + ".ktp")).string(), (scratch / name).string()};
        args.insert(args.end(), size.begin(), size.end());
        return runCommand(args, scratch);
    };
    ASSERT_EQ(render("plain", logo).code, 0);
    const int32_t plain = drawnPixels(scratch / "plain" / "plain_0000.png");
    ASSERT_GT(plain, 100);
    const struct {
        const char* name;
        std::string text;
        const char* says;
    } cases[] = {
        {"offset", replaced("frontFaceOffset 0.000000", "frontFaceOffset 1e-30"), "a frontFaceOffset nearer 0"},
        {"zeroStep", replaced("flatRender 0.500000", "flatRender 0"), "a flatRender below 0.01 is held at 0.01."},
        {"negativeStep", replaced("flatRender 0.500000", "flatRender -1"), "a flatRender below 0.01 is held at 0.01."},
        {"tinyStep", replaced("flatRender 0.500000", "flatRender 1e-10"), "a flatRender below 0.01 is held at 0.01."},
    };
    qx::test::eachCase(cases, [&](const auto& c) {
        ASSERT_NE(c.text, logo);
        const CommandRun r = render(c.name, c.text);
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
        const int32_t drawn = drawnPixels(scratch / c.name / (std::string(c.name) + "_0000.png"));
        EXPECT_GT(drawn, plain / 2) << "the object is drawn";
    });
}

// A model file the project names that cannot be read leaves its object empty, with one warning naming the file and
// saying why: a missing file is told from a damaged one.
TEST_F(RenderCommand, UnreadableModelFileIsLeftOutWithOneWarning) {
    writeAll(scratch / "damaged.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 9\n");
    const struct {
        const char* file;
        const char* says;
    } cases[] = {
        {"missing.obj", "cannot be opened as a regular file."},
        {"damaged.obj", "OBJ line 4"},
    };
    qx::test::eachCase(cases, [&](const auto& c) {
        const fs::path project = scratch / "model.ktp";
        writeAll(project, std::string(" Version \"Quendrix WIN32-Pro Scene Format 3.0\"\n begin SceneX\n  name \"m\"\n"
                                      "  begin ObjectP\n   name \"gone\"\n   load \"") +
                              c.file + "\"\n  end ObjectP\n end SceneX\n");
        const CommandRun r = runCommand({project.string(), (scratch / "out").string(), "--size", "32x24"}, scratch);
        // The project's only object is left out: the frame is its background, and the run ends saying so.
        EXPECT_EQ(r.code, qxhost::kExitNothingDrawn) << r.err;
        EXPECT_TRUE(fs::exists(scratch / "out" / "model_0000.png"));
        EXPECT_EQ(r.err.rfind("quendrix-render: warning: ", 0), 0u) << r.err;
        const std::string first = r.err.substr(0, r.err.find('\n'));
        EXPECT_NE(first.find(c.file), std::string::npos) << r.err;
        EXPECT_NE(first.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(lineCount(r.err), 2) << r.err;
        EXPECT_NE(r.err.find(std::string("\n") + kNothingDrawn), std::string::npos) << r.err;
    });
}

// A model object stored without its geometry renders nothing: one warning names it, the frame is written, and the
// run ends saying that it shows nothing.
TEST_F(RenderCommand, ModelObjectWithoutGeometryGetsOneWarning) {
    const fs::path project = scratch / "bare.ktp";
    writeAll(project, " Version \"Quendrix WIN32-Pro Scene Format 3.0\"\n begin SceneX\n  name \"m\"\n"
                      "  begin ObjectP\n   name \"bare\"\n   filename \"regr01.obj\"\n  end ObjectP\n end SceneX\n");
    const CommandRun r = runCommand({project.string(), (scratch / "out").string(), "--size", "32x24"}, scratch);
    EXPECT_EQ(r.code, qxhost::kExitNothingDrawn) << r.err;
    EXPECT_TRUE(fs::exists(scratch / "out" / "bare_0000.png"));
    EXPECT_EQ(r.err.rfind("quendrix-render: warning: Model object bare ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find("holds no geometry (its file was regr01.obj)"), std::string::npos) << r.err;
    EXPECT_EQ(lineCount(r.err), 2) << r.err;
    EXPECT_NE(r.err.find(std::string("\n") + kNothingDrawn), std::string::npos) << r.err;
}

// Values within their ranges can still lose the object: moved a million units away, scaled to nothing, a lens that
// sees nothing of it, or a camera keyed beyond it. The frames are written and the run says that they show only the
// background: when every frame does, in one error line with its own exit code; when some do, in one warning naming
// them.
TEST_F(RenderCommand, FramesThatShowOnlyTheBackgroundAreReported) {
    const std::string hello = fileText(examples / "hello.ktp");
    auto objectLine = [&](const std::string& from, const std::string& to) {
        const size_t object = hello.find("  begin ObjectX\n");
        std::string text = hello;
        const size_t at = text.find(from, object);
        if (object == std::string::npos || at == std::string::npos) return std::string();
        return text.replace(at, from.size(), to);
    };
    const struct {
        const char* name;
        std::string text;
    } lost[] = {
        {"far", objectLine("   translate -3.383849", "   translate 1000000")},
        {"tiny", objectLine("   scale 2.184769 2.184769 2.184769", "   scale 1e-30 1e-30 1e-30")},
        {"flat", objectLine("   scale 2.184769 2.184769 2.184769", "   scale 0 0 0")},
    };
    qx::test::eachCase(lost, [&](const auto& c) {
        ASSERT_FALSE(c.text.empty());
        const fs::path project = scratch / (std::string(c.name) + ".ktp");
        writeAll(project, c.text);
        for (const char* quality : {"software", "draft"}) {
            const fs::path out = scratch / (std::string(c.name) + quality);
            const CommandRun r =
                runCommand({project.string(), out.string(), "--size", "48x27", "--quality", quality}, scratch);
            EXPECT_EQ(r.code, qxhost::kExitNothingDrawn) << quality << ": " << r.err;
            EXPECT_EQ(r.err.rfind(kNothingDrawn, 0), 0u) << quality << ": " << r.err;
            EXPECT_EQ(lineCount(r.err), 1) << r.err;
            EXPECT_TRUE(fs::exists(out / (std::string(c.name) + "_0000.png"))) << quality;
        }
    });
    const std::string project = (examples / "hello.ktp").string();
    const CommandRun some = runCommand({project, (scratch / "some").string(), "--size", "48x27", "--quality",
                                        "software", "--frames", "0-3", "--key", "(O) Camera Distance=0@1",
                                        "--key", "(O) Camera Distance=0@2", "--key", "(O) Camera Distance=500@3"},
                                       scratch);
    EXPECT_EQ(some.code, qxhost::kExitOk) << some.err;
    EXPECT_EQ(some.err, "quendrix-render: warning: frames 0-2 show only the background\n");
    EXPECT_EQ(countFiles(scratch / "some"), 4);
    const CommandRun all =
        runCommand({project, (scratch / "all").string(), "--size", "48x27", "--quality", "software", "--frames", "0-1",
                    "--key", "(O) Camera Distance=0@0"},
                   scratch);
    EXPECT_EQ(all.code, qxhost::kExitNothingDrawn) << all.err;
    EXPECT_EQ(all.err.rfind("quendrix-render: error: no frame shows anything of the project", 0), 0u) << all.err;
    EXPECT_EQ(countFiles(scratch / "all"), 2);
}

// An --input that is no regular file is refused at once rather than read: a FIFO would block for ever.
TEST_F(RenderCommand, InputThatIsNoRegularFileIsRefused) {
    const fs::path fifo = scratch / "layer.png";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const CommandRun r =
        runCommand({(examples / "hello.ktp").string(), (scratch / "out").string(), "--input", fifo.string()}, scratch);
    EXPECT_EQ(r.code, qxhost::kExitUsage);
    EXPECT_NE(r.err.find("not a regular file"), std::string::npos) << r.err;
}

// Keys move the effect's parameters from frame to frame as a host's keyframes do: a camera tumbled by keys gives
// frames that differ, held frames outside the keys equal the nearest key's, and bad keys are refused in one line.
TEST_F(RenderCommand, KeysAnimateParameters) {
    const fs::path out = scratch / "keys";
    const CommandRun r =
        runCommand({(examples / "hello.ktp").string(), out.string(), "--size", "80x45", "--frames", "0-3", "--quality",
                    "draft", "--key", "(O,H) Camera Tumble Left=0@1", "--key", "(O,H) Camera Tumble Left=40@2"},
                   scratch);
    ASSERT_EQ(r.code, 0) << r.err;
    std::vector<std::vector<PF_Pixel>> frames;
    for (int f = 0; f < 4; ++f) {
        qxhost::ArgbImage image;
        std::string error;
        ASSERT_TRUE(qxhost::readPng((out / ("hello_000" + std::to_string(f) + ".png")).string(), image, error));
        frames.push_back(image.pixels);
    }
    auto same = [](const std::vector<PF_Pixel>& a, const std::vector<PF_Pixel>& b) {
        return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(PF_Pixel)) == 0;
    };
    EXPECT_TRUE(same(frames[0], frames[1])) << "held before the first key";
    EXPECT_FALSE(same(frames[1], frames[2])) << "the camera moved";
    EXPECT_TRUE(same(frames[2], frames[3])) << "held after the last key";

    const std::string hello = (examples / "hello.ktp").string();
    const struct {
        const char* key;
        const char* says;
    } bad[] = {
        {"(O,H) Camera Tumble Left", "bad key"},
        {"(O,H) Camera Tumble Left=x@0", "bad value"},
        {"No Such Thing=1@0", "no parameter named 'No Such Thing'"},
        {"(O,H) Camera Tumble Left=1e30@0", "outside its range"},
        {"(O,H) Camera Tumble Left=nan@0", "bad value"},
    };
    qx::test::eachCase(bad, [&](const auto& c) {
        const CommandRun b = runCommand({hello, (scratch / "bad").string(), "--key", c.key}, scratch);
        EXPECT_EQ(b.code, qxhost::kExitUsage) << b.err;
        EXPECT_NE(b.err.find(c.says), std::string::npos) << b.err;
        EXPECT_EQ(b.err.find('\n'), b.err.size() - 1) << "one line: " << b.err;
    });
    const CommandRun twice = runCommand(
        {hello, (scratch / "bad").string(), "--key", "(O) Camera Distance=5@3", "--key", "(O) Camera Distance=6@3"},
        scratch);
    EXPECT_EQ(twice.code, qxhost::kExitUsage);
    EXPECT_NE(twice.err.find("two keys"), std::string::npos) << twice.err;
}

// A run ends with one line on standard output saying what it wrote where, unless it is asked to be quiet; a run
// refused before it renders says nothing there.
TEST_F(RenderCommand, RunsEndWithOneSummaryLine) {
    const std::string hello = (examples / "hello.ktp").string();
    const fs::path out = scratch / "out";
    const struct {
        std::vector<std::string> args;
        std::string says; // empty: nothing on standard output
    } cases[] = {
        {{hello, out.string(), "--size", "16x9", "--quality", "draft", "--frames", "2-3"},
         "quendrix-render: 2 of 2 frames written to " + out.string() + " in "},
        {{hello, out.string(), "--size", "16x9", "--quality", "draft", "--quiet"}, ""},
        {{hello, out.string(), "--frames", "9-2"}, ""},
    };
    qx::test::eachCase(cases, [&](const auto& c) {
        const CommandRun r = runCommand(c.args, scratch);
        if (c.says.empty()) {
            EXPECT_EQ(r.out, "");
            return;
        }
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.out.rfind(c.says, 0), 0u) << r.out;
        EXPECT_EQ(r.out.find('\n'), r.out.size() - 1) << "one line: " << r.out;
    });
}

// Every option is taken in both forms, "--name VALUE" and "--name=VALUE", to the same effect; a switch takes no value.
TEST(RenderCommandText, EveryOptionTakesBothForms) {
    const struct {
        const char* name;
        const char* value;
    } cases[] = {{"--frames", "3-7"},
                 {"--fps", "24"},
                 {"--size", "64x36"},
                 {"--quality", "draft"},
                 {"--input", "a=b.png"},
                 {"--module", "/x/m.aex"},
                 {"--key", "(O) Camera Distance=5@3"}};
    auto summary = [](const qxhost::RenderOptions& o) {
        return std::to_string(o.firstFrame) + " " + std::to_string(o.lastFrame) + " " +
               std::to_string(o.framesPerSecond) + " " + std::to_string(o.width) + "x" + std::to_string(o.height) +
               " " + o.quality + " " + o.input + " " + o.module + " " + std::to_string(o.keys.size()) + " " +
               o.project + " " + o.outDir;
    };
    const std::string plain = summary(qxhost::RenderOptions{});
    qx::test::eachCase(cases, [&](const auto& c) {
        qxhost::RenderOptions split, joined;
        bool help = false;
        std::string error;
        ASSERT_TRUE(qxhost::parseRenderOptions({"p.ktp", c.name, c.value, "out"}, split, help, error)) << error;
        ASSERT_TRUE(
            qxhost::parseRenderOptions({"p.ktp", std::string(c.name) + "=" + c.value, "out"}, joined, help, error))
            << error;
        EXPECT_EQ(summary(split), summary(joined));
        EXPECT_NE(summary(split), plain) << "the option took its value";
    });
    qxhost::RenderOptions o;
    bool help = false;
    std::string error;
    EXPECT_TRUE(qxhost::parseRenderOptions({"p.ktp", "out", "--composite", "--quiet"}, o, help, error)) << error;
    EXPECT_TRUE(o.composite && o.quiet && !o.progress);
    EXPECT_FALSE(qxhost::parseRenderOptions({"p.ktp", "out", "--composite=1"}, o, help, error));
    EXPECT_EQ(error, "option --composite takes no value");
    EXPECT_FALSE(qxhost::parseRenderOptions({"p.ktp", "out", "--fps"}, o, help, error));
    EXPECT_EQ(error, "option --fps needs a value (--fps N)");
    EXPECT_FALSE(qxhost::parseRenderOptions({"p.ktp", "out", "--bogus=1"}, o, help, error));
    EXPECT_EQ(error, "unknown option '--bogus' (see --help)");
}

// The Set-Up command reads its options with the same parser: its help names them, both forms are one, and a bad one
// is refused in one line.
TEST_F(RenderCommand, SetupCommandTakesItsOptionsLikeTheRenderCommand) {
    auto run = [&](const std::string& args) {
        const std::string line = "env -u DISPLAY '" QX_SETUP_PROGRAM "' " + args + " 2>'" +
                                 (scratch / "err.txt").string() + "' >'" + (scratch / "out.txt").string() + "'";
        const int status = std::system(line.c_str());
        return std::make_pair(WIFEXITED(status) ? WEXITSTATUS(status) : -1,
                              readAll(scratch / "err.txt") + readAll(scratch / "out.txt"));
    };
    const auto help = run("--help");
    EXPECT_EQ(help.first, 0);
    EXPECT_NE(help.second.find("  --module PATH      the effect module"), std::string::npos) << help.second;
    const auto split = run("--module /nowhere/m.aex");
    const auto joined = run("--module=/nowhere/m.aex");
    EXPECT_EQ(split, joined);
    const struct {
        const char* args;
        const char* says;
    } bad[] = {{"--module", "option --module needs a value"},
               {"--bogus", "unknown option '--bogus'"},
               {"a.ktp b.ktp", "more than one project file"}};
    qx::test::eachCase(bad, [&](const auto& c) {
        const auto r = run(c.args);
        EXPECT_EQ(r.first, 2);
        EXPECT_EQ(r.second.rfind(std::string("quendrix-setup: error: ") + c.says, 0), 0u) << r.second;
        EXPECT_EQ(r.second.find('\n'), r.second.size() - 1) << "one line: " << r.second;
    });
}

// The README's option block is the program's --help, line for line.
TEST(RenderCommandText, ReadmeOptionBlockIsTheHelp) {
    const std::string readme = fileText(fs::path(QX_TEST_DATA).parent_path().parent_path() / "README.md");
    const std::string intro = "(`scripts/render\n--help`):\n\n";
    const size_t at = readme.find(intro);
    ASSERT_NE(at, std::string::npos);
    std::string block;
    std::istringstream lines(readme.substr(at + intro.size()));
    for (std::string line; std::getline(lines, line) && line.rfind("    ", 0) == 0;) block += line.substr(4) + "\n";
    const std::string help = qxhost::renderUsage("quendrix-render");
    const std::string heading = "Options (each as --name VALUE or --name=VALUE):\n";
    const size_t from = help.find(heading);
    ASSERT_NE(from, std::string::npos);
    const size_t to = help.find("\n\n", from);
    EXPECT_EQ(block, help.substr(from + heading.size(), to + 1 - from - heading.size()));
}

TEST(RenderCommandText, KeysInterpolateLinearlyAndHoldOutside) {
    const std::vector<int32_t> frames = {10, 20, 40};
    const std::vector<double> values = {1.0, 3.0, -1.0};
    const struct {
        int32_t frame;
        double want;
    } cases[] = {{0, 1.0}, {10, 1.0}, {15, 2.0}, {20, 3.0}, {30, 1.0}, {40, -1.0}, {1000, -1.0}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(qxhost::keyedValue(frames, values, c.frame), c.want) << c.frame;
    qxhost::ParamKey key;
    std::string error;
    ASSERT_TRUE(qxhost::parseParamKey("(L,H) Light 1 Color=255,0,8@12", key, error)) << error;
    EXPECT_EQ(key.name, "(L,H) Light 1 Color");
    EXPECT_EQ(key.value, "255,0,8");
    EXPECT_EQ(key.frame, 12);
    EXPECT_FALSE(qxhost::parseParamKey("=1@2", key, error));
    EXPECT_FALSE(qxhost::parseParamKey("A=1@-2", key, error));
    EXPECT_FALSE(qxhost::parseParamKey("A=@2", key, error));
    EXPECT_TRUE(qxhost::frameFitsMemory(4096, 4096));
    EXPECT_FALSE(qxhost::frameFitsMemory(16384, 16384));
}

TEST(RenderCommandText, HelpAndProjectTextHelpers) {
    EXPECT_NE(qxhost::renderUsage("quendrix-render").find("--quality"), std::string::npos);
    int32_t w = 0, h = 0;
    EXPECT_TRUE(qxhost::projectRenderSize(" Version \"x\"\n RenderSize 640.000000 360.000000\n", w, h));
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 360);
    EXPECT_FALSE(qxhost::projectRenderSize(" RenderSize -1 5\n", w, h));
    EXPECT_EQ(qxhost::withRenderMethod(" A 1\n RenderMethod \"1\"\n B\n", 2), " A 1\n RenderMethod \"2\"\n B\n");
    EXPECT_EQ(qxhost::withRenderMethod(" A 1\n", 2), " RenderMethod \"2\"\n A 1\n");
    const std::string flat = qxhost::flattenedRecord("ab\n**EndOfStream**\n");
    const std::string expected = std::string("FLAT\x1c\0\0\0", 8) + "ab\n**EndOfStream**\n" + std::string(1, '\0');
    EXPECT_EQ(flat, expected);
    const std::string marked = qxhost::flattenedRecord("ab");
    EXPECT_EQ(std::string(marked.begin() + 8, marked.end() - 1), "ab\n**EndOfStream**\n");
}

} // namespace

namespace {

// The reader takes a file a piece at a time: a text ending just short of, on, or just past a piece's end, or spanning
// several, must come back byte for byte, nothing lost or repeated at a seam.
TEST_F(RenderCommand, ProjectTextsOfEverySizeAroundAPieceAreReadWhole) {
    const size_t piece = size_t{1} << 20;
    const size_t sizes[] = {40, piece - 1, piece, piece + 1, 3 * piece + 17};
    const fs::path path = scratch / "sized.ktp";
    for (size_t size : sizes) {
        std::string bytes = "begin SceneX\n";
        for (size_t i = bytes.size(); i < size; ++i) bytes += static_cast<char>('a' + (i * 7 + i / 4093) % 26);
        writeAll(path, bytes);
        std::string text, error;
        ASSERT_TRUE(qxhost::readProjectFile(path.string(), text, error)) << size << ": " << error;
        EXPECT_EQ(text.size(), size);
        EXPECT_TRUE(text == bytes) << size;
    }
}

} // namespace
