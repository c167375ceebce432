// A person's tour of the Set-Up command at a display of its own (an Xvfb the test starts), with the mouse and keys
// only: nothing answers a menu or dialog but what the person does. The "Object" pop-up imports a model through the
// open dialog, the light's colour is typed into the colour chooser, Ok writes the project, the panel's "Views..."
// pop-up sets the front view, and the written project renders. Each step leaves what the screen showed as
// setup-tour-<n>-<step>.png beside the test's output, for a person to look at.
#include "testhost/PngImage.h"
#include "testhost/SetupCommand.h"
#include "tests/testhost/DisplayPerson.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using qxtest::Command;
using qxtest::Person;
using qxtest::Xvfb;

constexpr const char* kSetupTitle = "3D Quendrix Set-Up Window";
constexpr const char* kPanelTitle = "3D Quendrix Effect Controls";
constexpr const char* kOpenTitle = "Open";
constexpr int kSetupWidth = 639;
constexpr int kSetupHeight = 433;
constexpr int kPanelWidth = 319;
constexpr int kPanelHeight = 260;
// Points of the Set-Up window's client area: the object page's "Object" pop-up, its "Import 3D Object" item (the
// fourth, below a separator), and Ok.
constexpr int kObjectMenuX = 65, kObjectMenuY = 291;
constexpr int kImportItemX = 79, kImportItemY = 345;
constexpr int kOkX = 240 + 35, kOkY = 404 + 11;
// The "Lit" mode button and, on the light editor it shows, the light's colour well.
constexpr int kLightModeX = 45, kLightModeY = 245;
constexpr int kColourWellX = 394, kColourWellY = 248;
constexpr const char* kColourTitle = "Color";
// Points of the panel: the "Views..." pop-up and its first item, "Front".
constexpr int kViewsX = 130, kViewsY = 248;
constexpr int kFrontX = 122, kFrontY = 265;

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool saidSoon(const fs::path& err, const std::string& text) {
    const auto end = std::chrono::steady_clock::now() + qxtest::kWindowWait;
    while (std::chrono::steady_clock::now() < end) {
        if (readAll(err).find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(100ms);
    }
    return false;
}

class SetupTourTest : public ::testing::Test {
protected:
    void SetUp() override {
        scratch = fs::temp_directory_path() / ("quendrix-setup-tour-" + std::to_string(getpid()));
        fs::remove_all(scratch);
        fs::create_directories(scratch);
    }
    void TearDown() override { fs::remove_all(scratch); }

    // What the screen shows now, kept for a person to look at.
    void shot(Person& person, const std::string& step) {
        ++shots_;
        const qxhost::ArgbImage shown = person.screen();
        std::string error;
        const std::string name = "setup-tour-" + std::to_string(shots_) + "-" + step + ".png";
        EXPECT_TRUE(qxhost::writePng(name, shown.width, shown.height, shown.pixels.data(), error)) << error;
    }

    fs::path scratch;
    int shots_ = 0;
};

TEST_F(SetupTourTest, MenusAndDialogsRunOnTheDisplayAndOnlyOkWritesTheProject) {
    Xvfb x;
    if (x.display.empty()) GTEST_SKIP() << "Xvfb cannot be started (scripts/setup installs xvfb)";
    const fs::path data = QX_TEST_DATA;
    const fs::path project = scratch / "hello.ktp";
    fs::copy_file(data.parent_path().parent_path() / "examples" / "hello.ktp", project);
    const fs::path model = scratch / "box.obj";
    fs::copy_file(data / "modelio" / "obj" / "box_longline.obj", model);
    const std::string original = readAll(project);
    const fs::path err = scratch / "err.txt";
    // The lights page's preview draws through Mesa, whose software driver keeps blocks to the end of the process: a
    // sanitizer build of the command is not to fail its exit on them.
    const fs::path suppressions = scratch / "lsan.txt";
    std::ofstream(suppressions) << "leak:swrast_dri.so\n";
    setenv("LSAN_OPTIONS", ("suppressions=" + suppressions.string()).c_str(), 1);
    Person person(x.display);
    ASSERT_TRUE(person.ok());
    Command command(x.display, {project.string()}, err);
    ASSERT_GT(command.pid, 0);

    const Window setup = person.find(kSetupTitle);
    ASSERT_NE(setup, 0u) << readAll(err);
    shot(person, "setup");
    // The object page's pop-up: its import item opens the open dialog, where the model's path is typed.
    person.click(setup, kSetupWidth, kSetupHeight, kObjectMenuX, kObjectMenuY);
    std::this_thread::sleep_for(1500ms);
    shot(person, "object-menu");
    person.click(setup, kSetupWidth, kSetupHeight, kImportItemX, kImportItemY);
    const Window open = person.find(kOpenTitle);
    ASSERT_NE(open, 0u) << readAll(err);
    shot(person, "import-dialog");
    person.type(model.string());
    person.key("Return");
    EXPECT_TRUE(person.gone(open));
    std::this_thread::sleep_for(1500ms);
    shot(person, "imported");
    // The light's colour well opens the colour chooser; the colour is typed into its red, green and blue fields.
    person.click(setup, kSetupWidth, kSetupHeight, kLightModeX, kLightModeY);
    std::this_thread::sleep_for(1500ms);
    person.click(setup, kSetupWidth, kSetupHeight, kColourWellX, kColourWellY);
    const Window chooser = person.find(kColourTitle);
    ASSERT_NE(chooser, 0u) << readAll(err);
    for (const char* value : {"200", "100", "50"}) {
        person.type(value);
        person.key("Tab");
        std::this_thread::sleep_for(300ms);
    }
    shot(person, "colour-chooser");
    person.key("Return");
    EXPECT_TRUE(person.gone(chooser));
    std::this_thread::sleep_for(1000ms);
    shot(person, "light-coloured");
    // Nothing was written while the window was open.
    EXPECT_EQ(readAll(project), original);
    person.click(setup, kSetupWidth, kSetupHeight, kOkX, kOkY);
    EXPECT_TRUE(person.gone(setup));
    EXPECT_TRUE(saidSoon(err, "wrote")) << readAll(err);
    const std::string written = readAll(project);
    EXPECT_NE(written, original);
    EXPECT_NE(written.find("box.obj"), std::string::npos);

    // The panel's pop-up runs on the display too.
    const Window panel = person.find(kPanelTitle);
    ASSERT_NE(panel, 0u) << readAll(err);
    person.click(panel, kPanelWidth, kPanelHeight, kViewsX, kViewsY);
    std::this_thread::sleep_for(1500ms);
    shot(person, "views-menu");
    person.click(panel, kPanelWidth, kPanelHeight, kFrontX, kFrontY);
    std::this_thread::sleep_for(2000ms);
    shot(person, "front-view");
    person.close(panel);
    EXPECT_EQ(command.wait(60s), qxhost::kSetupOk) << readAll(err);
    EXPECT_EQ(readAll(err).find("error"), std::string::npos) << readAll(err);

    // What was written renders.
    const fs::path frame = scratch / "frame";
    const std::string line = "'" QX_RENDER_PROGRAM "' '" + project.string() + "' '" + frame.string() +
                             "' --size 96x54 --frames 0 --quality software --no-progress 2>'" +
                             (scratch / "render.txt").string() + "' >/dev/null";
    const int status = std::system(line.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << readAll(scratch / "render.txt");
}

} // namespace
