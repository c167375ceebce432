// What the tours of the Set-Up command share: a display of its own with the command running on a copy of
// examples/hello.ktp, the points of the Set-Up window and of the panel a person clicks, and the person's steps (a
// click that changes the window, a pop-up menu's item picked, a path typed into a file dialog, a library's name
// clashes answered, Ok). Each tour is a suite of its own that CTest runs beside the others; each step leaves what
// the screen showed as <prefix>-<n>-<step>.png beside the test's output, for a person to look at.
#pragma once

#include "testhost/PngImage.h"
#include "testhost/SetupCommand.h"
#include "tests/support/WholeFile.h"
#include "tests/testhost/DisplayPerson.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace qxtest {

inline constexpr const char* kSetupTitle = "3D Quendrix Set-Up Window";
inline constexpr const char* kPanelTitle = "3D Quendrix Effect Controls";
inline constexpr int kSetupWidth = 639;
inline constexpr int kSetupHeight = 433;
inline constexpr int kPanelWidth = 319;
inline constexpr int kPanelHeight = 260;
// The rows of the Set-Up window's pop-up menus that its own controls draw (the edge submenus among them), and of
// those in the system's menu face (the edge menu's own list of groups, the panel's menus).
inline constexpr int kRow = 13;
inline constexpr int kSystemRow = 17;
// Points of the Set-Up window's client area. The viewer (a point on the text of the project), the mode buttons,
// Undo, Redo and Ok.
inline constexpr int kOnTextX = 150, kOnTextY = 150;
// The viewer's picture, which most steps compare.
inline constexpr int kViewLeft = 9, kViewTop = 24, kViewRight = 309, kViewBottom = 224;
inline constexpr int kCameraModeX = 20, kLightModeX = 45, kObjectModeX = 67, kModeY = 245;
inline constexpr int kUndoX = 33, kRedoX = 93, kOkX = 275, kButtonsY = 415;
// The "Palette" box, the tabs above the bins, and the bins' "Swatch/Library..." menu.
inline constexpr int kPaletteBoxX = 234, kPaletteBoxY = 10;
inline constexpr int kMaterialsTabX = 413, kObjectStylesTabX = 477, kTabY = 11;
inline constexpr int kLightsTabX = 350, kLightingStylesTabX = 447;
inline constexpr int kBinMenuX = 580, kBinMenuY = 10;
// The first swatch of a bin laid out in a grid (materials, lights) and in a list (styles).
inline constexpr int kGridSwatchX = 354, kGridSwatchY = 50;
inline constexpr int kListSwatchX = 390, kListSwatchY = 60;
// The name-conflict box of a library that brings names the scene already has: its "Rename new".
inline constexpr int kRenameNewX = 178, kRenameNewY = 146;
// Points of the panel: its mode buttons, the "Object" menu, the pop-up beside it, "?", and the two update buttons.
inline constexpr int kPanelCameraModeX = 20, kPanelLightModeX = 45, kPanelObjectModeX = 67, kPanelModeY = 225;
inline constexpr int kPanelObjectMenuX = 44, kPanelPopupX = 130, kPanelHelpX = 190, kPanelMenusY = 248;
inline constexpr int kUpdateCameraX = 254, kUpdateLightsX = 278;

using qx::test::fileText;

// The files of the folder whose names start so.
inline std::vector<fs::path> filesStartingWith(const fs::path& folder, const std::string& start) {
    std::vector<fs::path> out;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().rfind(start, 0) == 0 && entry.is_regular_file())
            out.push_back(entry.path());
    return out;
}

// The files a save wrote into the folder under names that start so, once it has: a save dialog is gone before the
// command has written the file, which it writes beside the target (a ".part" name) and then renames.
inline std::vector<fs::path> writtenFiles(const fs::path& folder, const std::string& start) {
    const auto end = std::chrono::steady_clock::now() + kWindowWait;
    for (;;) {
        const std::vector<fs::path> found = filesStartingWith(folder, start);
        const bool partial = std::any_of(found.begin(), found.end(),
                                         [](const fs::path& p) { return p.extension() == ".part"; });
        if ((!found.empty() && !partial) || std::chrono::steady_clock::now() > end) return found;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
}

class SetupTour : public TourTest {
protected:
    explicit SetupTour(std::string prefix) : TourTest(std::move(prefix)) {}

    // The display, the project and the model in the scratch folder, the command on them, and its window found.
    void SetUp() override {
        TourTest::SetUp();
        x = std::make_unique<Xvfb>();
        if (x->display.empty()) GTEST_SKIP() << "Xvfb cannot be started (scripts/setup installs xvfb)";
        const fs::path data = QX_TEST_DATA;
        project = scratch / "hello.ktp";
        fs::copy_file(data.parent_path().parent_path() / "examples" / "hello.ktp", project);
        model = scratch / "box.obj";
        fs::copy_file(data / "modelio" / "obj" / "box_longline.obj", model);
        original = fileText(project);
        err = scratch / "err.txt";
        // The lights page's preview draws through Mesa, whose software driver keeps blocks to the end of the
        // process: a sanitizer build of the command is not to fail its exit on them.
        const fs::path suppressions = scratch / "lsan.txt";
        std::ofstream(suppressions) << "leak:swrast_dri.so\n";
        setenv("LSAN_OPTIONS", ("suppressions=" + suppressions.string()).c_str(), 1);
        person = std::make_unique<Person>(x->display);
        ASSERT_TRUE(person->ok());
        beforeCommand();
        std::vector<std::string> arguments{project.string()};
        if (!module.empty()) arguments.insert(arguments.begin(), "--module=" + module.string());
        command = std::make_unique<Command>(x->display, arguments, err);
        ASSERT_GT(command->pid, 0);
        setup = person->find(kSetupTitle);
        ASSERT_NE(setup, 0u) << fileText(err);
    }
    void TearDown() override {
        command.reset();
        person.reset();
        x.reset();
        TourTest::TearDown();
    }

    // What a tour prepares in its scratch folder before the command starts (a module of its own among them).
    virtual void beforeCommand() {}
    // The effect module beside the command, which it loads unless a tour names another in `module`.
    static fs::path moduleBesideCommand() { return fs::path(QX_SETUP_PROGRAM).parent_path() / "QuendAEPro.aex"; }

    qxhost::ArgbImage look() { return person->image(setup); }
    // A click on the window that changes what it shows (a page, a mode, a selection): the person waits until it has
    // changed and the module is idle again, however long the module takes.
    void at(int cx, int cy) {
        const qxhost::ArgbImage before = look();
        person->click(setup, kSetupWidth, kSetupHeight, cx, cy);
        const auto end = std::chrono::steady_clock::now() + kWindowWait;
        while (std::chrono::steady_clock::now() < end && changedPixels(before, look()) == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        person->settled(setup);
    }
    // How many pixels of the box changed from what the window showed before, once more than atLeast have or the
    // wait is over: a module slowed down (a sanitizer build on a loaded machine) may hold still for a while before
    // it paints what a step changed.
    int changeFrom(const qxhost::ArgbImage& from, int atLeast, int left = 0, int top = 0, int right = 1 << 20,
                   int bottom = 1 << 20) {
        return changeOf(setup, from, atLeast, left, top, right, bottom);
    }
    int changeOf(Window w, const qxhost::ArgbImage& from, int atLeast, int left, int top, int right, int bottom) {
        return person->changeWithin(w, from, atLeast, left, top, right, bottom);
    }
    // How many pixels of the box still differ from a look the window is to come back to, once fewer than atMost do or
    // the wait is over: "held still" alone cannot tell a module that has finished from one that has not yet begun.
    int nearFrom(const qxhost::ArgbImage& to, int atMost, int left = 0, int top = 0, int right = 1 << 20,
                 int bottom = 1 << 20) {
        return nearOf(setup, to, atMost, left, top, right, bottom);
    }
    int nearOf(Window w, const qxhost::ArgbImage& to, int atMost, int left, int top, int right, int bottom) {
        const auto end = std::chrono::steady_clock::now() + kWindowWait;
        int n = changedPixels(to, person->image(w), left, top, right, bottom);
        while (n >= atMost && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            n = changedPixels(to, person->image(w), left, top, right, bottom);
        }
        person->settled(w);
        return changedPixels(to, person->image(w), left, top, right, bottom);
    }
    // What the window shows once it has held still twice over, for a look that later ones are compared with.
    qxhost::ArgbImage steadyLook() {
        person->settled(setup);
        person->settled(setup);
        return look();
    }
    // A click that may leave the window as it was; the person waits until the module is idle.
    void clickAndSettle(int cx, int cy) {
        person->click(setup, kSetupWidth, kSetupHeight, cx, cy);
        person->settled(setup);
    }
    // A pop-up of the window opened, looked at, and the item of that row clicked. Once a step has failed, the steps
    // after it are left out: each would only wait for its window in vain.
    void pick(int menuX, int menuY, int row, int separators, const std::string& step, int rowHeight = kRow) {
        if (HasFatalFailure()) return;
        const std::vector<Window> before = person->shown();
        person->click(setup, kSetupWidth, kSetupHeight, menuX, menuY);
        const Window menu = person->appeared(before);
        ASSERT_NE(menu, 0u) << step << "\n" << fileText(err);
        shot(*person, step);
        const bool popup = person->isPopup(menu);
        person->clickOn(menu, 30, 1 + row * rowHeight + rowHeight / 2 + separators * Person::kSeparatorHeight);
        // A menu goes once the module has taken the click: only then is waiting for the window to settle a wait for
        // what the item does. (A control that asks at once, in a dialog of its own, shows no menu to go.)
        if (popup) {
            EXPECT_TRUE(person->gone(menu)) << step;
        }
        person->settled(setup);
    }
    // A path typed into the open or save dialog that a command opened.
    void answerFileDialog(const char* title, const fs::path& path, const std::string& step) {
        if (HasFatalFailure()) return;
        const Window dialog = person->find(title);
        ASSERT_NE(dialog, 0u) << step << "\n" << fileText(err);
        person->moveOn(dialog, 200, 100);
        ASSERT_TRUE(person->keyboardOn(dialog)) << step;
        person->key("a", true);
        person->type(path.string());
        shot(*person, step);
        person->key("Return");
        EXPECT_TRUE(person->gone(dialog)) << step;
        person->settled(setup);
    }
    // The boxes asking what to do with names a library brings that the scene already has (one for its materials,
    // one for its styles, shown in the same window one after the other): the new ones are renamed. While a box
    // asks, a click on the Set-Up window does nothing: the box stays in front, and the window as it was.
    void renameNew(const std::string& step, int boxes) {
        for (int box = 0; box < boxes && !HasFatalFailure(); ++box) {
            const Window conflict = person->find("Quendrix");
            ASSERT_NE(conflict, 0u) << step << " " << box << "\n" << fileText(err);
            const qxhost::ArgbImage waiting = look();
            person->click(setup, kSetupWidth, kSetupHeight, kCameraModeX, kModeY);
            person->settled(setup);
            EXPECT_TRUE(person->isShown(conflict)) << step;
            EXPECT_TRUE(person->above(conflict, setup)) << step;
            EXPECT_EQ(changedPixels(waiting, look()), 0) << step;
            shot(*person, step);
            const qxhost::ArgbImage asked = person->image(conflict);
            person->clickOn(conflict, kRenameNewX, kRenameNewY);
            const auto end = std::chrono::steady_clock::now() + kWindowWait;
            while (std::chrono::steady_clock::now() < end && person->isShown(conflict) &&
                   changedPixels(asked, person->image(conflict)) == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            person->settled(conflict);
        }
        person->settled(setup);
    }
    // Ok: nothing was written while the window was open; Ok writes the project and the panel comes. (The texts are
    // compared as booleans: a difference would print two whole projects.)
    void ok() {
        if (HasFatalFailure()) return;
        EXPECT_TRUE(fileText(project) == original);
        person->click(setup, kSetupWidth, kSetupHeight, kOkX, kButtonsY);
        EXPECT_TRUE(person->gone(setup)) << fileText(err);
        panel = person->find(kPanelTitle);
        ASSERT_NE(panel, 0u) << fileText(err);
        EXPECT_TRUE(projectWritten()) << fileText(err);
    }
    // Whether the project on disk differs from what it held at the start, waited for: the write may still be under
    // way when the panel shows.
    bool projectWritten() {
        const auto end = std::chrono::steady_clock::now() + kWindowWait;
        while (fileText(project) == original) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        return true;
    }
    // The panel closed as a window manager does it: the command ends as after Ok, having said no error.
    void closePanel() {
        person->close(panel);
        EXPECT_EQ(command->wait(std::chrono::seconds(60)), qxhost::kSetupOk) << command->ended << "\n" << fileText(err);
        EXPECT_EQ(fileText(err).find("error"), std::string::npos) << fileText(err);
    }
    qxhost::ArgbImage lookAtPanel() { return person->image(panel); }
    void onPanel(int cx, int cy) {
        person->click(panel, kPanelWidth, kPanelHeight, cx, cy);
        person->settled(panel);
    }
    void pickOnPanel(int menuX, int row, int separators, const std::string& step) {
        if (HasFatalFailure()) return;
        const std::vector<Window> shown = person->shown();
        person->click(panel, kPanelWidth, kPanelHeight, menuX, kPanelMenusY);
        const Window menu = person->appeared(shown);
        ASSERT_NE(menu, 0u) << step << "\n" << fileText(err);
        shot(*person, step);
        person->clickOn(menu, 30, 1 + row * kSystemRow + kSystemRow / 2 + separators * Person::kSeparatorHeight);
        EXPECT_TRUE(person->gone(menu)) << step;
        person->settled(panel);
    }

    std::unique_ptr<Xvfb> x;
    std::unique_ptr<Person> person;
    std::unique_ptr<Command> command;
    Window setup = 0;
    Window panel = 0;
    fs::path project, model, err;
    fs::path module;
    std::string original;
};

} // namespace qxtest
