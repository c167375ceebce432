// A person's tour of the Set-Up command at a display of its own (an Xvfb the test starts), with the mouse and keys
// only: nothing answers a menu or dialog but what the person does. In one run of the window: the help page, the user
// preferences, a lens typed into the lens dialog, a view saved twice (the second time the message box asks to replace
// it), a new scene with Illustrator art opened through its dialog and preview, a model imported and exported, a
// material saved to the bin, the bin saved as a library and the material dropped from it onto the object, a light
// saved to its bin, the light's colour typed into the colour chooser; Ok writes the project; on the panel a view is
// saved and the front view set; the written project renders. Each step leaves what the screen showed as setup-tour-<n>-<step>.png beside the test's output,
// for a person to look at.
#include "testhost/PngImage.h"
#include "testhost/SetupCommand.h"
#include "tests/support/WholeFile.h"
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
using qxtest::changedPixels;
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
// Points of the Set-Up window's client area. The object page: its "Object" pop-up and the pop-up's items, the "User
// Prefs" and "Clear Scene" buttons.
constexpr int kObjectMenuX = 65, kObjectMenuY = 291;
constexpr int kVectorShapeItemX = 78, kVectorShapeItemY = 306;
constexpr int kImportItemX = 79, kImportItemY = 345;
constexpr int kExportItemX = 79, kExportItemY = 357;
constexpr int kUserPrefsX = 65, kUserPrefsY = 321;
constexpr int kClearSceneX = 65, kClearSceneY = 367;
// The buttons below the pages: help and Ok.
constexpr int kHelpX = 137, kHelpY = 415;
constexpr int kOkX = 240 + 35, kOkY = 404 + 11;
// The mode buttons, and on the camera page its "Views..." pop-up with "Save View...", its lens pop-up with
// "Other...".
constexpr int kCameraModeX = 20, kCameraModeY = 245;
constexpr int kObjectModeX = 67, kObjectModeY = 245;
constexpr int kLightModeX = 45, kLightModeY = 245;
constexpr int kCameraViewsX = 66, kCameraViewsY = 291;
constexpr int kSaveViewItemX = 50, kSaveViewItemY = 444;
// Once a view is saved, its name and a separator come before "Save View...".
constexpr int kSaveViewItemLaterY = 465;
constexpr int kLensMenuX = 66, kLensMenuY = 315;
constexpr int kOtherLensItemX = 40, kOtherLensItemY = 429;
// The "Palette" box, the "Materials" tab, the material page's "Material Commands" pop-up with "New Material" and
// "Save Material To Bin", the bin's first swatch and the palette's first well.
constexpr int kPaletteBoxX = 234, kPaletteBoxY = 10;
constexpr int kMaterialsTabX = 413, kMaterialsTabY = 11;
constexpr int kMaterialCommandsX = 570, kMaterialCommandsY = 226;
constexpr int kNewMaterialItemX = 546, kNewMaterialItemY = 241;
constexpr int kSaveMaterialItemX = 562, kSaveMaterialItemY = 267;
constexpr int kMaterialColourX = 373, kMaterialColourY = 253;
// The material bin's "Swatch/Library..." pop-up and its "Save Bin".
constexpr int kBinMenuX = 581, kBinMenuY = 10;
constexpr int kSaveBinItemX = 556, kSaveBinItemY = 98;
constexpr int kFirstBinSwatchX = 354, kFirstBinSwatchY = 50;
// The palette's first well in the Set-Up window's whole window (caption and frame included): it shows the material
// of the object's first part.
constexpr int kWellLeft = 26, kWellTop = 284, kWellRight = 82, kWellBottom = 340;
constexpr int kFirstWellX = 51, kFirstWellY = 290;
// The light editor: its "Light Commands..." pop-up with "Save Light To Bin", and the light's colour well.
constexpr int kLightCommandsX = 574, kLightCommandsY = 220;
constexpr int kSaveLightItemX = 553, kSaveLightItemY = 236;
constexpr int kColourWellX = 394, kColourWellY = 248;
constexpr const char* kColourTitle = "Color";
// Points of the dialogs' whole windows (caption included): the preferences' OK; the lens dialog's field; the
// view-name dialog's field and OK; the message box's "Yes"; the Illustrator dialog's second list row and the inside
// of its preview square.
constexpr int kPrefsOkX = 190, kPrefsOkY = 469;
constexpr int kLensFieldX = 93, kLensFieldY = 68;
constexpr int kNameFieldX = 138, kNameFieldY = 61;
constexpr int kNameOkX = 88, kNameOkY = 100;
constexpr int kAlertYesX = 288, kAlertYesY = 147;
constexpr int kSecondRowX = 49, kSecondRowY = 98;
constexpr int kPreviewLeft = 20, kPreviewTop = 290, kPreviewRight = 140, kPreviewBottom = 408;
constexpr const char* kHelpTitle = "Quendrix Help";
constexpr const char* kPrefsTitle = "User Preferences";
constexpr const char* kAlertTitle = "Quendrix";
constexpr const char* kSaveTitle = "Save As";
// Points of the panel: the "Views..." pop-up and its first item, "Front", and its last, "Save View...".
constexpr int kViewsX = 130, kViewsY = 248;
constexpr int kFrontX = 122, kFrontY = 265;
constexpr int kPanelSaveViewX = 138, kPanelSaveViewY = 443;

using qx::test::fileText;

bool saidSoon(const fs::path& err, const std::string& text) {
    const auto end = std::chrono::steady_clock::now() + qxtest::kWindowWait;
    while (std::chrono::steady_clock::now() < end) {
        if (fileText(err).find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(100ms);
    }
    return false;
}

class SetupTourTest : public qxtest::TourTest {
protected:
    SetupTourTest() : TourTest("setup-tour") {}
};

TEST_F(SetupTourTest, MenusAndDialogsRunOnTheDisplayAndOnlyOkWritesTheProject) {
    Xvfb x;
    if (x.display.empty()) GTEST_SKIP() << "Xvfb cannot be started (scripts/setup installs xvfb)";
    const fs::path data = QX_TEST_DATA;
    const fs::path project = scratch / "hello.ktp";
    fs::copy_file(data.parent_path().parent_path() / "examples" / "hello.ktp", project);
    const fs::path model = scratch / "box.obj";
    fs::copy_file(data / "modelio" / "obj" / "box_longline.obj", model);
    // The only Illustrator file of the folder, with a thumbnail for the open dialog's preview.
    fs::copy_file(data / "setup" / "objects" / "thumbnail-art.ai", scratch / "thumbnail-art.ai");
    const fs::path exported = scratch / "tour.fac";
    const std::string original = fileText(project);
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
    ASSERT_NE(setup, 0u) << fileText(err);
    shot(person, "setup");
    // A click on the window, then the person waits until the window has changed (for a click that changes it) and
    // holds still: a slow or loaded machine only makes the tour longer, never a click land on what was there before.
    auto at = [&](int cx, int cy, bool changes = true) {
        const qxhost::ArgbImage before = person.image(setup);
        person.click(setup, kSetupWidth, kSetupHeight, cx, cy);
        if (changes)
            person.changeWithin(setup, before, 0);
        else
            person.settled(setup);
    };
    // A pick from a pop-up of the window: the person waits for the pop-up, looks at it, clicks the item and waits
    // until the pop-up has gone and the window holds still.
    auto pick = [&](int menuX, int menuY, int itemX, int itemY, const std::string& step) {
        if (HasFatalFailure()) return;
        const std::vector<Window> shownBefore = person.shown();
        person.click(setup, kSetupWidth, kSetupHeight, menuX, menuY);
        const Window menu = person.appeared(shownBefore);
        ASSERT_NE(menu, 0u) << step << "\n" << fileText(err);
        shot(person, step);
        person.click(setup, kSetupWidth, kSetupHeight, itemX, itemY);
        EXPECT_TRUE(person.gone(menu)) << step;
        person.settled(setup);
    };
    // What a command writes is waited for as the person would: until the file is there or the wait runs out.
    auto appearsOnDisk = [&](const fs::path& file) {
        const auto end = std::chrono::steady_clock::now() + qxtest::kWindowWait;
        while (std::chrono::steady_clock::now() < end && !fs::is_regular_file(file))
            std::this_thread::sleep_for(100ms);
        return fs::is_regular_file(file);
    };

    // The help page opens on "?" and closes on a click.
    at(kHelpX, kHelpY, false);
    const Window help = person.find(kHelpTitle);
    ASSERT_NE(help, 0u) << fileText(err);
    shot(person, "help");
    person.clickOn(help, 200, 200);
    EXPECT_TRUE(person.gone(help));

    // The user preferences open and close on their OK.
    at(kUserPrefsX, kUserPrefsY, false);
    const Window prefs = person.find(kPrefsTitle);
    ASSERT_NE(prefs, 0u) << fileText(err);
    shot(person, "preferences");
    person.clickOn(prefs, kPrefsOkX, kPrefsOkY);
    EXPECT_TRUE(person.gone(prefs));

    // A lens of 85 mm typed into the lens dialog and Return pressed in its field: the view comes closer.
    at(kCameraModeX, kCameraModeY);
    const qxhost::ArgbImage beforeLens = person.image(setup);
    std::vector<Window> before = person.shown();
    pick(kLensMenuX, kLensMenuY, kOtherLensItemX, kOtherLensItemY, "lens-menu");
    const Window lens = person.appeared(before);
    ASSERT_NE(lens, 0u) << fileText(err);
    ASSERT_TRUE(person.keyboardOn(lens));
    person.clickOn(lens, kLensFieldX, kLensFieldY);
    person.key("a", true);
    person.type("85");
    shot(person, "lens-dialog");
    person.key("Return");
    EXPECT_TRUE(person.gone(lens));
    EXPECT_GT(person.changeWithin(setup, beforeLens, 5000), 5000);

    // A view saved by name, and again under the same name: the message box asks before replacing it.
    for (int time = 0; time < 2; ++time) {
        before = person.shown();
        pick(kCameraViewsX, kCameraViewsY, kSaveViewItemX, time == 0 ? kSaveViewItemY : kSaveViewItemLaterY,
             "views-menu");
        const Window name = person.appeared(before);
        ASSERT_NE(name, 0u) << fileText(err);
        ASSERT_TRUE(person.keyboardOn(name));
        person.clickOn(name, kNameFieldX, kNameFieldY);
        person.type("tour");
        shot(person, "view-name");
        person.clickOn(name, kNameOkX, kNameOkY);
        EXPECT_TRUE(person.gone(name));
    }
    const Window alert = person.find(kAlertTitle);
    ASSERT_NE(alert, 0u) << fileText(err);
    shot(person, "replace-view");
    person.clickOn(alert, kAlertYesX, kAlertYesY);
    EXPECT_TRUE(person.gone(alert));

    // A new scene: the objects go, and Illustrator art comes in through its open dialog, whose preview shows the
    // file's thumbnail once the file is picked in the list.
    at(kObjectModeX, kObjectModeY);
    const qxhost::ArgbImage beforeClear = person.image(setup);
    at(kClearSceneX, kClearSceneY, false);
    EXPECT_GT(person.changeWithin(setup, beforeClear, 5000), 5000);
    const qxhost::ArgbImage cleared = person.image(setup);
    shot(person, "new-scene");
    pick(kObjectMenuX, kObjectMenuY, kVectorShapeItemX, kVectorShapeItemY, "object-menu");
    const Window art = person.find(kOpenTitle);
    ASSERT_NE(art, 0u) << fileText(err);
    person.moveOn(art, kSecondRowX, kSecondRowY);
    ASSERT_TRUE(person.keyboardOn(art));
    const qxhost::ArgbImage otherFolder = person.image(art);
    person.type(scratch.string() + "/");
    person.key("Return");
    // The dialog lists the folder typed (and empties its name box) once it has taken the Return.
    person.changeWithin(art, otherFolder, 0);
    const qxhost::ArgbImage unpicked = person.image(art);
    person.clickOn(art, kSecondRowX, kSecondRowY);
    // The preview shows the picked file's thumbnail once the dialog has read it.
    auto previewChange = [&] {
        return changedPixels(unpicked, person.image(art), kPreviewLeft, kPreviewTop, kPreviewRight, kPreviewBottom);
    };
    const auto previewWait = std::chrono::steady_clock::now() + qxtest::kWindowWait;
    while (std::chrono::steady_clock::now() < previewWait && previewChange() <= 5000)
        std::this_thread::sleep_for(100ms);
    person.settled(art);
    shot(person, "illustrator-dialog");
    EXPECT_GT(previewChange(), 5000);
    person.key("Return");
    EXPECT_TRUE(person.gone(art));
    EXPECT_GT(person.changeWithin(setup, cleared, 1000), 1000);
    shot(person, "illustrator-object");

    // The object page's pop-up: its import item opens the open dialog, where the model's path is typed.
    pick(kObjectMenuX, kObjectMenuY, kImportItemX, kImportItemY, "import-menu");
    const Window open = person.find(kOpenTitle);
    ASSERT_NE(open, 0u) << fileText(err);
    shot(person, "import-dialog");
    ASSERT_TRUE(person.keyboardOn(open));
    const qxhost::ArgbImage beforeImport = person.image(setup);
    person.type(model.string());
    person.key("Return");
    EXPECT_TRUE(person.gone(open));
    person.changeWithin(setup, beforeImport, 1000); // the model in the view
    shot(person, "imported");

    // The export item's save dialog writes the objects where the person says.
    pick(kObjectMenuX, kObjectMenuY, kExportItemX, kExportItemY, "export-menu");
    const Window save = person.find(kSaveTitle);
    ASSERT_NE(save, 0u) << fileText(err);
    person.moveOn(save, 200, 100);
    ASSERT_TRUE(person.keyboardOn(save));
    person.type(exported.string());
    shot(person, "export-dialog");
    person.key("Return");
    EXPECT_TRUE(person.gone(save));
    EXPECT_TRUE(appearsOnDisk(exported));
    EXPECT_GT(fs::exists(exported) ? fs::file_size(exported) : 0u, 100u);

    // A new material saved to the bin and dropped from the bin onto the object's first well: the object takes it.
    at(kPaletteBoxX, kPaletteBoxY);
    at(kMaterialsTabX, kMaterialsTabY);
    const qxhost::ArgbImage beforeNew = person.image(setup);
    pick(kMaterialCommandsX, kMaterialCommandsY, kNewMaterialItemX, kNewMaterialItemY, "material-commands");
    person.changeWithin(setup, beforeNew, 0); // the new material's page
    // A red the new material is given through the colour chooser, so that the drop shows in the object's palette.
    person.click(setup, kSetupWidth, kSetupHeight, kMaterialColourX, kMaterialColourY);
    const Window red = person.find(kColourTitle);
    ASSERT_NE(red, 0u) << fileText(err);
    ASSERT_TRUE(person.keyboardOn(red));
    for (const char* value : {"220", "30", "30"}) {
        person.type(value);
        person.key("Tab");
        std::this_thread::sleep_for(300ms);
    }
    person.key("Return");
    EXPECT_TRUE(person.gone(red));
    const qxhost::ArgbImage beforeSave = person.image(setup);
    pick(kMaterialCommandsX, kMaterialCommandsY, kSaveMaterialItemX, kSaveMaterialItemY, "material-commands");
    person.changeWithin(setup, beforeSave, 0); // the swatch in the bin
    shot(person, "material-in-bin");
    // The bin is saved as a library through the save dialog.
    pick(kBinMenuX, kBinMenuY, kSaveBinItemX, kSaveBinItemY, "bin-menu");
    const Window library = person.find(kSaveTitle);
    ASSERT_NE(library, 0u) << fileText(err);
    person.moveOn(library, 200, 100);
    ASSERT_TRUE(person.keyboardOn(library));
    person.key("a", true);
    person.type((scratch / "tour-bin").string());
    shot(person, "save-bin-dialog");
    person.key("Return");
    EXPECT_TRUE(person.gone(library));
    EXPECT_TRUE(appearsOnDisk(scratch / "tour-bin.ktm"));
    const qxhost::ArgbImage beforeDrop = person.image(setup);
    person.drag(setup, kSetupWidth, kSetupHeight, kFirstBinSwatchX, kFirstBinSwatchY, kFirstWellX, kFirstWellY);
    EXPECT_GT(person.changeWithin(setup, beforeDrop, 1000, kWellLeft, kWellTop, kWellRight, kWellBottom), 1000);
    shot(person, "material-dropped");
    const qxhost::ArgbImage dropped = person.image(setup);

    // The next click right after the drop is the light mode's: a light saved to its bin, its colour typed into the
    // colour chooser's red, green and blue fields.
    person.click(setup, kSetupWidth, kSetupHeight, kLightModeX, kLightModeY);
    EXPECT_GT(person.changeWithin(setup, dropped, 5000), 5000);
    const qxhost::ArgbImage lights = person.image(setup);
    pick(kLightCommandsX, kLightCommandsY, kSaveLightItemX, kSaveLightItemY, "light-commands");
    EXPECT_GT(person.changeWithin(setup, lights, 500), 500);
    shot(person, "light-in-bin");
    const qxhost::ArgbImage uncoloured = person.image(setup);
    person.click(setup, kSetupWidth, kSetupHeight, kColourWellX, kColourWellY);
    const Window chooser = person.find(kColourTitle);
    ASSERT_NE(chooser, 0u) << fileText(err);
    ASSERT_TRUE(person.keyboardOn(chooser));
    for (const char* value : {"200", "100", "50"}) {
        person.type(value);
        person.key("Tab");
        std::this_thread::sleep_for(300ms);
    }
    shot(person, "colour-chooser");
    person.key("Return");
    EXPECT_TRUE(person.gone(chooser));
    person.changeWithin(setup, uncoloured, 0); // the light's new colour
    shot(person, "light-coloured");
    // Nothing was written while the window was open.
    EXPECT_EQ(fileText(project), original);
    person.click(setup, kSetupWidth, kSetupHeight, kOkX, kOkY);
    EXPECT_TRUE(person.gone(setup));
    EXPECT_TRUE(saidSoon(err, "wrote")) << fileText(err);
    const std::string written = fileText(project);
    EXPECT_NE(written, original);
    EXPECT_NE(written.find("box.obj"), std::string::npos);
    EXPECT_NE(written.find("thumbnail-art.ai"), std::string::npos);
    // The written project's files: the project, what the tour put there and the export, nothing half written.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(scratch)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"box.obj", "err.txt", "hello.ktp", "lsan.txt", "thumbnail-art.ai",
                                               "tour-bin.ktm", "tour.fac"}));

    // The panel's pop-up runs on the display too: a view saved by name, and the front view. While the name is asked
    // for, the panel shows no trace of the closed pop-up.
    const Window panel = person.find(kPanelTitle);
    ASSERT_NE(panel, 0u) << fileText(err);
    // The panel as it shows once it has held still twice over: a panel just shown on a loaded machine may not yet
    // have drawn all of itself.
    person.settled(panel);
    const qxhost::ArgbImage panelBefore = person.image(panel);
    before = person.shown();
    person.click(panel, kPanelWidth, kPanelHeight, kViewsX, kViewsY);
    const Window panelViews = person.appeared(before);
    ASSERT_NE(panelViews, 0u) << fileText(err);
    shot(person, "panel-views-menu");
    person.click(panel, kPanelWidth, kPanelHeight, kPanelSaveViewX, kPanelSaveViewY);
    EXPECT_TRUE(person.gone(panelViews));
    const Window panelName = person.appeared(before);
    ASSERT_NE(panelName, 0u) << fileText(err);
    shot(person, "panel-view-name");
    EXPECT_EQ(changedPixels(panelBefore, person.image(panel), 0, kPanelHeight - 8), 0);
    ASSERT_TRUE(person.keyboardOn(panelName));
    person.clickOn(panelName, kNameFieldX, kNameFieldY);
    person.type("panel");
    person.clickOn(panelName, kNameOkX, kNameOkY);
    EXPECT_TRUE(person.gone(panelName));
    before = person.shown();
    person.click(panel, kPanelWidth, kPanelHeight, kViewsX, kViewsY);
    const Window views = person.appeared(before);
    ASSERT_NE(views, 0u) << fileText(err);
    shot(person, "views-menu");
    person.click(panel, kPanelWidth, kPanelHeight, kFrontX, kFrontY);
    EXPECT_TRUE(person.gone(views));
    person.changeWithin(panel, panelBefore, 0); // the front view
    shot(person, "front-view");
    person.close(panel);
    EXPECT_EQ(command.wait(60s), qxhost::kSetupOk) << fileText(err);
    EXPECT_EQ(fileText(err).find("error"), std::string::npos) << fileText(err);

    // What was written renders.
    const fs::path frame = scratch / "frame";
    const std::string line = "'" QX_RENDER_PROGRAM "' '" + project.string() + "' '" + frame.string() +
                             "' --size 96x54 --frames 0 --quality software --no-progress 2>'" +
                             (scratch / "render.txt").string() + "' >/dev/null";
    const int status = std::system(line.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << fileText(scratch / "render.txt");
}

} // namespace
