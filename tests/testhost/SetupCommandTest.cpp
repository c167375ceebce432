// The Set-Up command on a display of its own (an Xvfb the test starts): without a display it says so in one line;
// on the display the start-up dialog and the Set-Up window appear through the module and look as their snapshots in
// tests/data/host/golden; a click on Ok ends the run and the project reads back as it was, and "Cancel" too.
// When a window differs from its snapshot, what the display showed is written beside the test's output as
// setup-command-<name>.png.
#include "tests/support/WholeFile.h"
#include "tests/testhost/DisplayPerson.h"
#include "testhost/PngImage.h"
#include "testhost/SetupCommand.h"
#include "tests/support/EachCase.h"
#include "tests/support/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using qxtest::Command;
using qxtest::kWindowWait;
using qxtest::Person;
using qxtest::Xvfb;

// Channels may differ this much (font smoothing of the same text).
constexpr int kChannelTolerance = 48;
// Pixels beyond the tolerance a window may have.
constexpr double kDifferingShare = 0.01;
// How long a window may take to paint all of itself once it is on the display.
constexpr auto kSettleWait = 20s;

using qx::test::fileText;

// Whether the window's pixels are those of its snapshot, within the tolerances.
bool looksLike(const qxhost::ArgbImage& shown, const qxhost::ArgbImage& golden) {
    if (golden.width != shown.width || golden.height != shown.height) return false;
    size_t differing = 0;
    for (size_t i = 0; i < shown.pixels.size(); ++i) {
        const PF_Pixel& a = shown.pixels[i];
        const PF_Pixel& b = golden.pixels[i];
        if (std::abs(a.red - b.red) > kChannelTolerance || std::abs(a.green - b.green) > kChannelTolerance ||
            std::abs(a.blue - b.blue) > kChannelTolerance)
            ++differing;
    }
    return static_cast<double>(differing) <= kDifferingShare * static_cast<double>(shown.pixels.size());
}

// A window is mapped before the module has painted all of it, and a slow build (the sanitizers, a busy machine)
// paints later still: the window is looked at again until it shows its snapshot or the wait runs out.
void expectLooksLike(Person& person, Window window, const std::string& name) {
    qxhost::ArgbImage golden;
    std::string error;
    const fs::path path = fs::path(QX_TEST_DATA) / "host" / "golden" / ("setup-command-" + name + ".png");
    const bool read = qxhost::readPng(path.string(), golden, error);
    qxhost::ArgbImage shown = person.image(window);
    const auto end = std::chrono::steady_clock::now() + kSettleWait;
    while (read && !looksLike(shown, golden) && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(200ms);
        shown = person.image(window);
    }
    if (!read || !looksLike(shown, golden)) {
        const std::string out = "setup-command-" + name + ".png";
        (void)qxhost::writePng(out, shown.width, shown.height, shown.pixels.data(), error);
        ADD_FAILURE() << name << " differs from " << path << " (" << error << "); the display showed " << out;
    }
}

class SetupCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        scratch = fs::temp_directory_path() / ("quendrix-setup-test-" + std::to_string(getpid()));
        fs::remove_all(scratch);
        fs::create_directories(scratch);
    }
    void TearDown() override { fs::remove_all(scratch); }
    fs::path scratch;
};

TEST_F(SetupCommandTest, WithoutADisplayItSaysSoInOneLine) {
    const std::string line = "env -u DISPLAY '" QX_SETUP_PROGRAM "' 2>'" + (scratch / "err.txt").string() + "'";
    const int status = std::system(line.c_str());
    EXPECT_EQ(WEXITSTATUS(status), qxhost::kSetupNoDisplay);
    const std::string err = fileText(scratch / "err.txt");
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("no display"), std::string::npos) << err;
}

// A project cut short opens no window: the module would go on with a new scene, and Ok would write that over the
// project. The command says where the text ends (a byte of the file), in one line, and the file stays as it was.
TEST_F(SetupCommandTest, ADamagedProjectOpensNoWindowAndStaysAsItWas) {
    Xvfb x;
    if (x.display.empty()) GTEST_SKIP() << "Xvfb cannot be started (scripts/setup installs xvfb)";
    const std::string whole = fileText(fs::path(QX_TEST_DATA).parent_path().parent_path() / "examples" / "hello.ktp");
    const fs::path project = scratch / "cut.ktp";
    std::ofstream(project, std::ios::binary) << whole.substr(0, 3000);
    // Bounded: a command that opens its window on the damaged project waits for a person that never comes.
    const std::string line = "DISPLAY='" + x.display + "' timeout 60 '" QX_SETUP_PROGRAM "' '" + project.string() +
                             "' 2>'" + (scratch / "err.txt").string() + "' >/dev/null";
    const int status = std::system(line.c_str());
    EXPECT_EQ(WEXITSTATUS(status), qxhost::kSetupUsage);
    const std::string err = fileText(scratch / "err.txt");
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("is damaged"), std::string::npos) << err;
    // The byte named is the file's own: the end marker the command appends to close the text is not the user's.
    EXPECT_NE(err.find("at byte 2999"), std::string::npos) << err;
    EXPECT_EQ(fileText(project), whole.substr(0, 3000));
}

constexpr const char* kSetupTitle = "3D Quendrix Set-Up Window";
constexpr const char* kPanelTitle = "3D Quendrix Effect Controls";
constexpr int kSetupWidth = 639;
constexpr int kSetupHeight = 433;
constexpr int kPanelWidth = 319;
constexpr int kPanelHeight = 260;
// Points of the Set-Up window's client area and of the panel.
constexpr int kOkX = 240 + 35, kOkY = 404 + 11;
constexpr int kCancelX = 161 + 35, kCancelY = 404 + 11;
constexpr int kCameraModeX = 8 + 12, kCameraModeY = 234 + 11;
constexpr int kMaterialsTabX = 413, kMaterialsTabY = 11;
constexpr int kOpenSetUpX = 293 + 9, kOpenSetUpY = 240 + 8;

// Waits until the command's standard error holds text.
bool saidSoon(const fs::path& err, const std::string& text) {
    const auto end = std::chrono::steady_clock::now() + kWindowWait;
    while (std::chrono::steady_clock::now() < end) {
        if (fileText(err).find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(100ms);
    }
    return false;
}

TEST_F(SetupCommandTest, OkOnTheDisplayEndsTheRunTheEffectControlsStayAndTheProjectReadsBackEqual) {
    Xvfb x;
    if (x.display.empty()) GTEST_SKIP() << "Xvfb cannot be started (scripts/setup installs xvfb)";
    const fs::path project = scratch / "hello.ktp";
    fs::copy_file(fs::path(QX_TEST_DATA).parent_path().parent_path() / "examples" / "hello.ktp", project);
    const std::string original = fileText(project);
    Person person(x.display);
    ASSERT_TRUE(person.ok());
    Command command(x.display, {project.string()}, scratch / "err.txt");
    ASSERT_GT(command.pid, 0);
    const Window setup = person.find(kSetupTitle);
    ASSERT_NE(setup, 0u) << fileText(scratch / "err.txt");
    expectLooksLike(person, setup, "setup-window");
    person.click(setup, kSetupWidth, kSetupHeight, kOkX, kOkY);
    EXPECT_TRUE(person.gone(setup));
    // The host's window shows the panel the module drew into its pixels.
    const Window panel = person.find(kPanelTitle);
    ASSERT_NE(panel, 0u) << fileText(scratch / "err.txt");
    const qxhost::ArgbImage shown = person.image(panel);
    EXPECT_EQ(shown.width, kPanelWidth);
    EXPECT_EQ(shown.height, kPanelHeight);
    expectLooksLike(person, panel, "effect-controls");
    person.close(panel);
    EXPECT_EQ(command.wait(60s), qxhost::kSetupOk) << fileText(scratch / "err.txt");
    EXPECT_EQ(fileText(project), original);
}

TEST_F(SetupCommandTest, TheEffectControlsOpenSetUpWhoseOkWritesTheProjectAndCancelKeepsIt) {
    Xvfb x;
    if (x.display.empty()) GTEST_SKIP() << "Xvfb cannot be started (scripts/setup installs xvfb)";
    const fs::path project = scratch / "hello.ktp";
    fs::copy_file(fs::path(QX_TEST_DATA).parent_path().parent_path() / "examples" / "hello.ktp", project);
    const std::string original = fileText(project);
    const fs::path err = scratch / "err.txt";
    Person person(x.display);
    ASSERT_TRUE(person.ok());
    {
        Command command(x.display, {project.string()}, err);
        const Window first = person.find(kSetupTitle);
        ASSERT_NE(first, 0u) << fileText(err);
        person.click(first, kSetupWidth, kSetupHeight, kCancelX, kCancelY);
        EXPECT_TRUE(person.gone(first));
        const Window panel = person.find(kPanelTitle);
        ASSERT_NE(panel, 0u) << fileText(err);
        // The panel's own button opens the Set-Up window again.
        person.click(panel, kPanelWidth, kPanelHeight, kOpenSetUpX, kOpenSetUpY);
        const Window setup = person.find(kSetupTitle);
        ASSERT_NE(setup, 0u) << fileText(err);
        person.click(setup, kSetupWidth, kSetupHeight, kCameraModeX, kCameraModeY);
        person.drag(setup, kSetupWidth, kSetupHeight, 9 + 100, 24 + 100, 9 + 200, 24 + 130); // tumbles the camera
        person.click(setup, kSetupWidth, kSetupHeight, kOkX, kOkY);
        EXPECT_TRUE(person.gone(setup));
        EXPECT_TRUE(saidSoon(err, "wrote")) << fileText(err);
        person.close(panel);
        EXPECT_EQ(command.wait(60s), qxhost::kSetupOk) << fileText(err);
    }
    const std::string written = fileText(project);
    EXPECT_NE(written, original);
    EXPECT_NE(written.find("begin SceneX"), std::string::npos);
    {
        // The written project opens again and reads back as it was written; Cancel leaves it alone, though the
        // material editor, looked at, took a new material to edit.
        Command command(x.display, {project.string()}, err);
        const Window setup = person.find(kSetupTitle);
        ASSERT_NE(setup, 0u) << fileText(err);
        person.click(setup, kSetupWidth, kSetupHeight, kMaterialsTabX, kMaterialsTabY);
        person.settled(setup);
        person.click(setup, kSetupWidth, kSetupHeight, kCancelX, kCancelY);
        EXPECT_TRUE(person.gone(setup));
        const Window panel = person.find(kPanelTitle);
        ASSERT_NE(panel, 0u) << fileText(err);
        person.close(panel);
        EXPECT_EQ(command.wait(60s), qxhost::kSetupOk) << fileText(err);
        EXPECT_EQ(fileText(err).find("wrote"), std::string::npos) << fileText(err);
    }
    EXPECT_EQ(fileText(project), written);
}

TEST_F(SetupCommandTest, WithoutAProjectTheStartupDialogComesFirst) {
    Xvfb x;
    if (x.display.empty()) GTEST_SKIP() << "Xvfb cannot be started (scripts/setup installs xvfb)";
    Person person(x.display);
    ASSERT_TRUE(person.ok());
    Command command(x.display, {}, scratch / "err.txt");
    ASSERT_GT(command.pid, 0);
    const Window dialog = person.find("3D Quendrix");
    ASSERT_NE(dialog, 0u) << fileText(scratch / "err.txt");
    expectLooksLike(person, dialog, "startup-dialog");
    person.click(dialog, 294, 263, 45 + 100, 18 + 12); // "Create a New Scene"
    const Window setup = person.find(kSetupTitle);
    ASSERT_NE(setup, 0u) << fileText(scratch / "err.txt");
    person.click(setup, kSetupWidth, kSetupHeight, kCancelX, kCancelY);
    EXPECT_TRUE(person.gone(setup));
    const Window panel = person.find(kPanelTitle);
    ASSERT_NE(panel, 0u) << fileText(scratch / "err.txt");
    person.close(panel);
    EXPECT_EQ(command.wait(60s), qxhost::kSetupOk) << fileText(scratch / "err.txt");
}

// The module's notes of its work (the welds of logo.ktp's build) are no words for the person at the display: standard
// output stays empty unless --verbose asks for them.
TEST_F(SetupCommandTest, TheModulesNotesReachStandardOutputOnlyWhenAskedFor) {
    Xvfb x;
    if (x.display.empty()) GTEST_SKIP() << "Xvfb cannot be started (scripts/setup installs xvfb)";
    const fs::path project = scratch / "logo.ktp";
    fs::copy_file(fs::path(QX_TEST_DATA).parent_path().parent_path() / "examples" / "logo.ktp", project);
    struct NotesCase {
        const char* option; // empty: none
        bool notes;
    };
    const NotesCase cases[] = {{"", false}, {"--verbose", true}};
    // One person for both runs: the display starts afresh once its last client has gone.
    Person person(x.display);
    ASSERT_TRUE(person.ok());
    qx::test::eachCase(cases, [&](const NotesCase& c) {
        std::vector<std::string> args{project.string()};
        if (*c.option != '\0') args.push_back(c.option);
        const fs::path out = scratch / "out.txt";
        Command command(x.display, args, scratch / "err.txt", out);
        ASSERT_GT(command.pid, 0);
        const Window setup = person.find(kSetupTitle);
        ASSERT_NE(setup, 0u) << fileText(scratch / "err.txt");
        person.click(setup, kSetupWidth, kSetupHeight, kCancelX, kCancelY);
        EXPECT_TRUE(person.gone(setup));
        const Window panel = person.find(kPanelTitle);
        ASSERT_NE(panel, 0u) << fileText(scratch / "err.txt");
        person.close(panel);
        EXPECT_EQ(command.wait(60s), qxhost::kSetupOk) << fileText(scratch / "err.txt");
        const std::string said = fileText(out);
        if (c.notes) {
            EXPECT_NE(said.find("prec's welded."), std::string::npos) << said;
        } else {
            EXPECT_EQ(said, "");
        }
    });
}

// The write-back on a disk that fills half-way (the process's file size limit stands in for it): the error names the
// cause, the project keeps what it held, and no partial "<name>.saving" is left to take the space; a write that fits
// replaces the project and leaves nothing beside it either.
TEST_F(SetupCommandTest, AWriteBackThatFailsHalfWayKeepsTheProjectAndLeavesNoPartialFile) {
    const fs::path project = scratch / "hello.ktp";
    std::ofstream(project, std::ios::binary) << "the project as it was\n";
    const std::string text(256 * 1024, 'x');
    std::string error;
    {
        qx::test::FileSizeLimit limit(16 * 1024);
        ASSERT_TRUE(limit.ok());
        EXPECT_FALSE(qxhost::writeProjectBack(project.string(), text, error));
    }
    EXPECT_NE(error.find("File too large"), std::string::npos) << error;
    EXPECT_EQ(fileText(project), "the project as it was\n");
    EXPECT_FALSE(fs::exists(project.string() + ".saving"));
    ASSERT_TRUE(qxhost::writeProjectBack(project.string(), text, error)) << error;
    EXPECT_EQ(fileText(project), text);
    EXPECT_FALSE(fs::exists(project.string() + ".saving"));
}

} // namespace
