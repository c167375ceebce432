// The main command as a user runs it: the built program renders an example project to PNG files, and refuses bad
// input with one line and a non-zero exit code.
#include "testhost/RenderCommand.h"
#include "testhost/PngImage.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct CommandRun {
    int code = -1;
    std::string err;
};

// Runs the program with the arguments; standard error is captured.
CommandRun runCommand(const std::vector<std::string>& args, const fs::path& scratch) {
    const fs::path errFile = scratch / "stderr.txt";
    std::string line = "'" QX_RENDER_PROGRAM "'";
    for (const std::string& a : args) line += " '" + a + "'";
    line += " --no-progress 2>'" + errFile.string() + "' >/dev/null";
    CommandRun r;
    const int status = std::system(line.c_str());
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (FILE* f = std::fopen(errFile.c_str(), "rb")) {
        char buffer[4096];
        const size_t n = std::fread(buffer, 1, sizeof buffer, f);
        r.err.assign(buffer, n);
        std::fclose(f);
    }
    return r;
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

TEST_F(RenderCommand, BadInputGetsOneLineAndANonZeroCode) {
    const std::string hello = (examples / "hello.ktp").string();
    fs::create_directories(scratch / "folder.ktp");
    {
        FILE* f = std::fopen((scratch / "notes.ktp").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("not a project\n", f);
        std::fclose(f);
    }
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
        {{hello, scratch.string(), "--size", "0x10"}, qxhost::kExitUsage, "bad size"},
        {{hello, scratch.string(), "--size", "100000x10"}, qxhost::kExitUsage, "bad size"},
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

TEST(RenderCommandText, HelpAndProjectTextHelpers) {
    EXPECT_NE(qxhost::renderUsage("quendrix-render").find("--quality"), std::string::npos);
    int32_t w = 0, h = 0;
    EXPECT_TRUE(qxhost::projectRenderSize(" Version \"x\"\n RenderSize 640.000000 360.000000\n", w, h));
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 360);
    EXPECT_FALSE(qxhost::projectRenderSize(" RenderSize -1 5\n", w, h));
    EXPECT_EQ(qxhost::withRenderMethod(" A 1\n RenderMethod \"1\"\n B\n", 2), " A 1\n RenderMethod \"2\"\n B\n");
    EXPECT_EQ(qxhost::withRenderMethod(" A 1\n", 2), " RenderMethod \"2\"\n A 1\n");
    const std::vector<uint8_t> flat = qxhost::flattenedRecord("ab\n**EndOfStream**\n");
    const std::string expected = std::string("FLAT\x1c\0\0\0", 8) + "ab\n**EndOfStream**\n" + std::string(1, '\0');
    EXPECT_EQ(std::string(flat.begin(), flat.end()), expected);
    const std::vector<uint8_t> marked = qxhost::flattenedRecord("ab");
    EXPECT_EQ(std::string(marked.begin() + 8, marked.end() - 1), "ab\n**EndOfStream**\n");
}

} // namespace
