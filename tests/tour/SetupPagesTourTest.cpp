// A second person's tour of the Set-Up command at a display of its own, mouse and keys only, through what the first
// tour (tests/testhost/SetupTourTest.cpp) leaves out: on the object page the font menu and its font file dialog, the
// edge menu and its submenus, the "Object Stats" window, the selection and set pop-ups; on the camera page the
// renderer and anti-aliasing menus and the background colour well; on the lights page the light pop-up; the lighting
// styles, object styles and materials tabs with every item of their bins' menus (save, apply, duplicate, select the
// unused, delete, save the bin, clear it, load and append a library) and the material commands; Ok; then on the panel
// its Object menu (a model imported), its set and light pop-ups and its help. A program of its own, so that CTest
// runs the two tours side by side. Each step leaves what the screen showed as setup-pages-<n>-<step>.png beside the
// test's output, for a person to look at.
#include "testhost/PngImage.h"
#include "testhost/SetupCommand.h"
#include "tests/testhost/DisplayPerson.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using qxtest::Command;
using qxtest::Person;
using qxtest::Xvfb;

constexpr const char* kSetupTitle = "3D Quendrix Set-Up Window";
constexpr const char* kPanelTitle = "3D Quendrix Effect Controls";
constexpr int kSetupWidth = 639;
constexpr int kSetupHeight = 433;
constexpr int kPanelWidth = 319;
constexpr int kPanelHeight = 260;
// The rows of the Set-Up window's pop-up menus that its own controls draw (the edge submenus among them), and of
// those in the system's menu face (the edge menu's own list of groups, the panel's menus).
constexpr int kRow = 13;
constexpr int kSystemRow = 17;
// Points of the Set-Up window's client area. The viewer (a point on the text of the project), the mode buttons, Ok.
constexpr int kOnTextX = 150, kOnTextY = 150;
constexpr int kCameraModeX = 20, kLightModeX = 45, kObjectModeX = 67, kModeY = 245;
constexpr int kOkX = 275, kOkY = 415;
// The text object's page: its font menu, "Stats", the outside edges' menu; the selection and set pop-ups.
constexpr int kFontMenuX = 402, kFontMenuY = 122;
constexpr int kStatsX = 352, kStatsY = 84;
constexpr int kEdgeMenuX = 557, kEdgeMenuY = 94;
constexpr int kSelectionX = 200, kSelectionY = 297;
constexpr int kSetX = 280, kSetY = 297;
// The camera page: the renderer and anti-aliasing menus, the background well.
constexpr int kRendererX = 192, kRendererY = 271;
constexpr int kAntiAliasX = 192, kAntiAliasY = 291;
constexpr int kBackgroundX = 282, kBackgroundY = 314;
// The lights page: the light pop-up.
constexpr int kLightPopupX = 222, kLightPopupY = 308;
// The "Palette" box, the tabs above the bins, and the bins' "Swatch/Library..." menu.
constexpr int kPaletteBoxX = 234, kPaletteBoxY = 10;
constexpr int kLightingStylesTabX = 447, kMaterialsTabX = 413, kObjectStylesTabX = 477, kTabY = 11;
constexpr int kBinMenuX = 580, kBinMenuY = 10;
// The first swatch of a bin laid out in a grid (materials) and in a list (styles).
constexpr int kGridSwatchX = 354, kGridSwatchY = 50;
constexpr int kListSwatchX = 390, kListSwatchY = 60;
// The material page's "Material Commands" pop-up.
constexpr int kMaterialCommandsX = 570, kMaterialCommandsY = 226;
// Points of the dialogs' whole windows: the colour chooser's fifth basic colour of the first row and its OK; the
// "Object Stats" window's OK.
constexpr int kBlueCellX = 135, kBlueCellY = 52;
constexpr int kColourOkX = 47, kColourOkY = 293;
constexpr int kStatsOkX = 246, kStatsOkY = 216;
// The name-conflict box of a library that brings names the scene already has: its "Rename new".
constexpr int kRenameNewX = 178, kRenameNewY = 146;
// Points of the panel: its mode buttons, the "Object" menu, the pop-up beside it, "?".
constexpr int kPanelLightModeX = 45, kPanelObjectModeX = 67, kPanelModeY = 225;
constexpr int kPanelObjectMenuX = 44, kPanelPopupX = 130, kPanelHelpX = 190, kPanelMenusY = 248;
constexpr const char* kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";

// How many pixels two looks at the same window differ in (all of them when the sizes differ).
int changedPixels(const qxhost::ArgbImage& a, const qxhost::ArgbImage& b) {
    if (a.width != b.width || a.height != b.height) return a.width * a.height + 1;
    int n = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) {
        const PF_Pixel& p = a.pixels[i];
        const PF_Pixel& q = b.pixels[i];
        n += p.red != q.red || p.green != q.green || p.blue != q.blue;
    }
    return n;
}

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The files of the folder whose names start so.
std::vector<fs::path> filesStartingWith(const fs::path& folder, const std::string& start) {
    std::vector<fs::path> out;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().rfind(start, 0) == 0 && entry.is_regular_file())
            out.push_back(entry.path());
    return out;
}

class SetupPagesTourTest : public qxtest::TourTest {
protected:
    SetupPagesTourTest() : TourTest("setup-pages") {}
};

TEST_F(SetupPagesTourTest, EveryMenuOfThePagesTheBinsAndThePanelAnswersThePerson) {
    Xvfb x;
    if (x.display.empty()) GTEST_SKIP() << "Xvfb cannot be started (scripts/setup installs xvfb)";
    ASSERT_TRUE(fs::is_regular_file(kFontFile)) << "scripts/setup installs fonts-dejavu-core";
    const fs::path data = QX_TEST_DATA;
    const fs::path project = scratch / "hello.ktp";
    fs::copy_file(data.parent_path().parent_path() / "examples" / "hello.ktp", project);
    const fs::path model = scratch / "box.obj";
    fs::copy_file(data / "modelio" / "obj" / "box_longline.obj", model);
    const std::string original = readAll(project);
    const fs::path err = scratch / "err.txt";
    const fs::path suppressions = scratch / "lsan.txt";
    std::ofstream(suppressions) << "leak:swrast_dri.so\n";
    setenv("LSAN_OPTIONS", ("suppressions=" + suppressions.string()).c_str(), 1);
    Person person(x.display);
    ASSERT_TRUE(person.ok());
    Command command(x.display, {project.string()}, err);
    ASSERT_GT(command.pid, 0);

    const Window setup = person.find(kSetupTitle);
    ASSERT_NE(setup, 0u) << readAll(err);
    // A click on the window that changes what it shows (a page, a mode, a selection): the person waits until it has
    // changed and the module is idle again, however long the module takes.
    auto at = [&](int cx, int cy) {
        const qxhost::ArgbImage before = person.image(setup);
        person.click(setup, kSetupWidth, kSetupHeight, cx, cy);
        const auto end = std::chrono::steady_clock::now() + qxtest::kWindowWait;
        while (std::chrono::steady_clock::now() < end && changedPixels(before, person.image(setup)) == 0)
            std::this_thread::sleep_for(100ms);
        person.settled(setup);
    };
    // A click that opens a window of its own.
    auto opening = [&](int cx, int cy) { person.click(setup, kSetupWidth, kSetupHeight, cx, cy); };
    auto look = [&] { return person.image(setup); };
    // A pop-up of the window opened, looked at, and the item of that row clicked.
    // Once a step has failed, the steps after it are left out: each would only wait for its window in vain.
    auto pick = [&](int menuX, int menuY, int row, int separators, const std::string& step) {
        if (HasFatalFailure()) return;
        const std::vector<Window> before = person.shown();
        person.click(setup, kSetupWidth, kSetupHeight, menuX, menuY);
        const Window menu = person.appeared(before);
        ASSERT_NE(menu, 0u) << step << "\n" << readAll(err);
        shot(person, step);
        person.clickOn(menu, 30, 1 + row * kRow + kRow / 2 + separators * Person::kSeparatorHeight);
        person.settled(setup);
    };
    // A path typed into the open or save dialog that a command opened.
    auto answerFileDialog = [&](const char* title, const fs::path& path, const std::string& step) {
        if (HasFatalFailure()) return;
        const Window dialog = person.find(title);
        ASSERT_NE(dialog, 0u) << step << "\n" << readAll(err);
        person.moveOn(dialog, 200, 100);
        person.key("a", true);
        person.type(path.string());
        shot(person, step);
        person.key("Return");
        EXPECT_TRUE(person.gone(dialog)) << step;
        person.settled(setup);
    };

    // The boxes asking what to do with names a library brings that the scene already has (one for its materials,
    // one for its styles, shown in the same window one after the other): the new ones are renamed.
    auto renameNew = [&](const std::string& step, int boxes) {
        for (int box = 0; box < boxes && !HasFatalFailure(); ++box) {
            const Window conflict = person.find("Quendrix");
            ASSERT_NE(conflict, 0u) << step << " " << box << "\n" << readAll(err);
            shot(person, step);
            const qxhost::ArgbImage asked = person.image(conflict);
            person.clickOn(conflict, kRenameNewX, kRenameNewY);
            const auto end = std::chrono::steady_clock::now() + qxtest::kWindowWait;
            while (std::chrono::steady_clock::now() < end && person.isShown(conflict) &&
                   changedPixels(asked, person.image(conflict)) == 0)
                std::this_thread::sleep_for(100ms);
            person.settled(conflict);
        }
        person.settled(setup);
    };

    // The text object picked in the viewer shows its page.
    at(kOnTextX, kOnTextY);
    shot(person, "text-page");

    // Any entry of the font menu asks for the font file; the text is set in the one typed.
    qxhost::ArgbImage before = look();
    pick(kFontMenuX, kFontMenuY, 1, 0, "font-menu");
    answerFileDialog("Open", kFontFile, "font-file");
    shot(person, "font-changed");
    EXPECT_GT(changedPixels(before, look()), 3000);

    // The outside edges from a submenu of the edge menu: "Sharp", then "Point, Medium".
    before = look();
    {
        const std::vector<Window> shown = person.shown();
        person.click(setup, kSetupWidth, kSetupHeight, kEdgeMenuX, kEdgeMenuY);
        const Window edges = person.appeared(shown);
        ASSERT_NE(edges, 0u) << readAll(err);
        const std::vector<Window> withEdges = person.shown();
        person.clickOn(edges, 30, 1 + 3 * kSystemRow + kSystemRow / 2);
        const Window sharp = person.appeared(withEdges);
        ASSERT_NE(sharp, 0u) << readAll(err);
        shot(person, "edge-submenu");
        person.clickOn(sharp, 30, 1 + 5 * kRow + kRow / 2);
        EXPECT_TRUE(person.gone(sharp));
        EXPECT_TRUE(person.gone(edges));
        person.settled(setup);
    }
    shot(person, "edges-changed");
    EXPECT_GT(changedPixels(before, look()), 3000);

    // "Object Stats" opens and closes on its OK.
    opening(kStatsX, kStatsY);
    const Window stats = person.find("Object Stats");
    ASSERT_NE(stats, 0u) << readAll(err);
    shot(person, "object-stats");
    person.clickOn(stats, kStatsOkX, kStatsOkY);
    ASSERT_TRUE(person.gone(stats));
    person.settled(setup);

    // The selection pop-up's "Select All", the set pop-up's "Set 1", and the text picked again (it may be the set's
    // already, so the window need not change).
    pick(kSelectionX, kSelectionY, 1, 0, "selection-popup");
    pick(kSetX, kSetY, 1, 0, "set-popup");
    person.click(setup, kSetupWidth, kSetupHeight, kOnTextX, kOnTextY);
    person.settled(setup);

    // The camera page: 4 x 4 anti-aliasing, the OpenGL renderer, and a blue background from the colour chooser.
    at(kCameraModeX, kModeY);
    pick(kAntiAliasX, kAntiAliasY, 11, 0, "anti-aliasing-menu");
    pick(kRendererX, kRendererY, 1, 0, "renderer-menu");
    before = look();
    opening(kBackgroundX, kBackgroundY);
    ASSERT_FALSE(HasFatalFailure());
    const Window chooser = person.find("Color");
    ASSERT_NE(chooser, 0u) << readAll(err);
    person.clickOn(chooser, kBlueCellX, kBlueCellY);
    shot(person, "background-colour");
    person.clickOn(chooser, kColourOkX, kColourOkY);
    EXPECT_TRUE(person.gone(chooser));
    person.settled(setup);
    shot(person, "background-changed");
    EXPECT_GT(changedPixels(before, look()), 5000);

    // The lights page: the light pop-up's "key" light.
    at(kLightModeX, kModeY);
    before = look();
    pick(kLightPopupX, kLightPopupY, 7, 0, "light-popup");
    EXPECT_GT(changedPixels(before, look()), 100);

    // The lighting styles' bin: the lights saved as a style, applied, duplicated; the bin saved, the selected style
    // deleted, the bin cleared, the library loaded and appended.
    at(kLightingStylesTabX, kTabY);
    const qxhost::ArgbImage emptyLightingBin = look();
    pick(kBinMenuX, kBinMenuY, 0, 0, "lighting-bin-menu");
    const qxhost::ArgbImage oneLightingStyle = look();
    EXPECT_GT(changedPixels(emptyLightingBin, oneLightingStyle), 1000);
    pick(kBinMenuX, kBinMenuY, 1, 0, "apply-lighting-style");
    pick(kBinMenuX, kBinMenuY, 2, 1, "duplicate-lighting-style");
    EXPECT_GT(changedPixels(oneLightingStyle, look()), 1000);
    pick(kBinMenuX, kBinMenuY, 6, 2, "save-lighting-bin");
    answerFileDialog("Save As", scratch / "tour-lighting", "save-lighting-dialog");
    const std::vector<fs::path> lightingLibrary = filesStartingWith(scratch, "tour-lighting");
    ASSERT_EQ(lightingLibrary.size(), 1u);
    before = look();
    pick(kBinMenuX, kBinMenuY, 3, 1, "delete-lighting-style");
    EXPECT_GT(changedPixels(before, look()), 1000);
    pick(kBinMenuX, kBinMenuY, 7, 2, "clear-lighting-bin");
    EXPECT_LT(changedPixels(emptyLightingBin, look()), 500);
    pick(kBinMenuX, kBinMenuY, 4, 2, "load-lighting-library");
    answerFileDialog("Open", lightingLibrary[0], "load-lighting-dialog");
    before = look();
    EXPECT_GT(changedPixels(emptyLightingBin, before), 1000);
    pick(kBinMenuX, kBinMenuY, 5, 2, "append-lighting-library");
    answerFileDialog("Open", lightingLibrary[0], "append-lighting-dialog");
    renameNew("append-lighting-conflict", 1);
    shot(person, "lighting-appended");
    EXPECT_GT(changedPixels(before, look()), 1000);

    // The object styles' bin, with the text selected: the text's style saved, applied, duplicated; the unused ones
    // selected and deleted; the bin saved, cleared, loaded and appended; the style taken off the text.
    at(kObjectModeX, kModeY);
    at(kPaletteBoxX, kPaletteBoxY);
    at(kObjectStylesTabX, kTabY);
    const qxhost::ArgbImage emptyStyleBin = look();
    pick(kBinMenuX, kBinMenuY, 0, 0, "style-bin-menu");
    EXPECT_GT(changedPixels(emptyStyleBin, look()), 1000);
    pick(kBinMenuX, kBinMenuY, 1, 0, "apply-object-style");
    pick(kBinMenuX, kBinMenuY, 3, 1, "duplicate-object-style");
    pick(kBinMenuX, kBinMenuY, 8, 2, "save-style-bin");
    answerFileDialog("Save As", scratch / "tour-styles", "save-style-dialog");
    const std::vector<fs::path> stylesLibrary = filesStartingWith(scratch, "tour-styles");
    ASSERT_EQ(stylesLibrary.size(), 1u);
    before = look();
    pick(kBinMenuX, kBinMenuY, 4, 1, "select-unused-styles");
    pick(kBinMenuX, kBinMenuY, 5, 1, "delete-object-styles");
    shot(person, "styles-deleted");
    pick(kBinMenuX, kBinMenuY, 9, 2, "clear-style-bin");
    EXPECT_LT(changedPixels(emptyStyleBin, look()), 500);
    pick(kBinMenuX, kBinMenuY, 6, 2, "load-style-library");
    answerFileDialog("Open", stylesLibrary[0], "load-style-dialog");
    renameNew("load-style-conflict", 2);
    before = look();
    EXPECT_GT(changedPixels(emptyStyleBin, before), 1000);
    pick(kBinMenuX, kBinMenuY, 7, 2, "append-style-library");
    answerFileDialog("Open", stylesLibrary[0], "append-style-dialog");
    renameNew("append-style-conflict", 2);
    EXPECT_GT(changedPixels(before, look()), 1000);
    pick(kBinMenuX, kBinMenuY, 2, 0, "remove-object-style");

    // The materials: a material saved to the bin and duplicated there, the material duplicated, its map cleared; the
    // bin's unused materials selected and deleted, the bin saved, cleared, loaded and appended.
    at(kMaterialsTabX, kTabY);
    const qxhost::ArgbImage emptyMaterialBin = look();
    pick(kMaterialCommandsX, kMaterialCommandsY, 2, 0, "save-material");
    EXPECT_GT(changedPixels(emptyMaterialBin, look()), 1000);
    pick(kMaterialCommandsX, kMaterialCommandsY, 1, 0, "duplicate-material");
    pick(kMaterialCommandsX, kMaterialCommandsY, 3, 0, "clear-map");
    at(kGridSwatchX, kGridSwatchY);
    before = look();
    pick(kBinMenuX, kBinMenuY, 0, 0, "duplicate-swatch");
    EXPECT_GT(changedPixels(before, look()), 1000);
    pick(kBinMenuX, kBinMenuY, 5, 1, "save-material-bin");
    answerFileDialog("Save As", scratch / "tour-materials", "save-material-dialog");
    const std::vector<fs::path> materialsLibrary = filesStartingWith(scratch, "tour-materials");
    ASSERT_EQ(materialsLibrary.size(), 1u);
    pick(kBinMenuX, kBinMenuY, 1, 0, "select-unused-materials");
    pick(kBinMenuX, kBinMenuY, 2, 0, "delete-materials");
    shot(person, "materials-deleted");
    pick(kBinMenuX, kBinMenuY, 6, 1, "clear-material-bin");
    EXPECT_LT(changedPixels(emptyMaterialBin, look()), 500);
    pick(kBinMenuX, kBinMenuY, 3, 1, "load-material-library");
    answerFileDialog("Open", materialsLibrary[0], "load-material-dialog");
    before = look();
    EXPECT_GT(changedPixels(emptyMaterialBin, before), 1000);
    pick(kBinMenuX, kBinMenuY, 4, 1, "append-material-library");
    answerFileDialog("Open", materialsLibrary[0], "append-material-dialog");
    renameNew("append-material-conflict", 1);
    shot(person, "materials-appended");
    EXPECT_GT(changedPixels(before, look()), 1000);

    ASSERT_FALSE(HasFatalFailure());
    // Ok writes the project, with the font typed.
    EXPECT_EQ(readAll(project), original);
    person.click(setup, kSetupWidth, kSetupHeight, kOkX, kOkY);
    EXPECT_TRUE(person.gone(setup)) << readAll(err);
    const Window panel = person.find(kPanelTitle);
    ASSERT_NE(panel, 0u) << readAll(err);
    EXPECT_NE(readAll(project).find("DejaVuSerif.ttf"), std::string::npos);

    // The panel: its Object menu imports the model; its set pop-up recentres the pivots, its light pop-up takes
    // "Light 2"; "?" shows the help, which a click closes.
    auto onPanel = [&](int cx, int cy) {
        person.click(panel, kPanelWidth, kPanelHeight, cx, cy);
        person.settled(panel);
    };
    auto pickOnPanel = [&](int menuX, int row, int separators, const std::string& step) {
        if (HasFatalFailure()) return;
        const std::vector<Window> shown = person.shown();
        person.click(panel, kPanelWidth, kPanelHeight, menuX, kPanelMenusY);
        const Window menu = person.appeared(shown);
        ASSERT_NE(menu, 0u) << step << "\n" << readAll(err);
        shot(person, step);
        person.clickOn(menu, 30, 1 + row * kSystemRow + kSystemRow / 2 + separators * Person::kSeparatorHeight);
        EXPECT_TRUE(person.gone(menu)) << step;
    };
    const std::string beforeImport = readAll(project);
    pickOnPanel(kPanelObjectMenuX, 2, 1, "panel-object-menu");
    {
        const Window open = person.find("Open");
        ASSERT_NE(open, 0u) << readAll(err);
        person.moveOn(open, 200, 100);
        person.type(model.string());
        shot(person, "panel-import-dialog");
        person.key("Return");
        EXPECT_TRUE(person.gone(open));
    }
    person.settled(panel);
    shot(person, "panel-imported");
    onPanel(kPanelObjectModeX, kPanelModeY);
    pickOnPanel(kPanelPopupX, 9, 1, "panel-set-popup");
    onPanel(kPanelLightModeX, kPanelModeY);
    pickOnPanel(kPanelPopupX, 1, 0, "panel-light-popup");
    onPanel(kPanelHelpX, kPanelMenusY);
    const Window help = person.find("Quendrix Help");
    ASSERT_NE(help, 0u) << readAll(err);
    shot(person, "panel-help");
    person.clickOn(help, 200, 200);
    EXPECT_TRUE(person.gone(help));
    person.close(panel);
    EXPECT_EQ(command.wait(60s), qxhost::kSetupOk) << readAll(err);
    EXPECT_EQ(readAll(err).find("error"), std::string::npos) << readAll(err);
    const std::string written = readAll(project);
    EXPECT_NE(written, beforeImport);
    EXPECT_NE(written.find("box.obj"), std::string::npos);
}

} // namespace
