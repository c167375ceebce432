// The test kit's own checks: scripted modals are answered in order and anything unscripted or left over fails by
// name; the fixture scenes build their meshes and survive project text; the plug-in folder is where the start-up
// file goes.
#include "tests/setup/kit/KitApplication.h"
#include "tests/setup/kit/KitModalScript.h"
#include "tests/setup/kit/KitScenes.h"

#include "kt/files/ktFileSpec.h"
#include "kt/window/ModalLoop.h"
#include "platform/win32/Desktop.h"
#include "platform/win32/InputDriver.h"
#include "platform/win32/Win32.h"
#include "render/frontend/RenderView.h"
#include "resources/ModuleResources.h"
#include "scene/doc/SceneX.h"
#include "scene/member/ObjectPlacement.h"
#include "scene/object/ObjectP.h"
#include "scene/platform/ModulePath.h"
#include "scene/project/QuendSceneManager.h"
#include "shapes/object/ObjectX.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace qx::test {
namespace {

namespace driver = win32::driver;

// Desktop and modal state are shared by the tests in the process and the driver keeps unused
// answers queued, so both are reset before and after each test. Otherwise an answer left by a
// failing test could be given to the next one.
class KitModalScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        win32::resetDesktop();
        resetModalState();
    }
    void TearDown() override {
        win32::resetDesktop();
        resetModalState();
    }

    // Enters the driver's modal hook directly, without a window, so the matching of alerts can be
    // tested apart from drawing them. The result is the number of the scripted button.
    static win32::LONG_PTR enterAlert(const char* text) {
        return driver::enterModal(driver::ModalKind::Dialog, text, nullptr, nullptr, 0);
    }
};

// Mixes answers that reach the input driver (the alerts) with those given through UiServices, and
// uses them up in the order they were scripted.
TEST_F(KitModalScriptTest, AnswersAreConsumedInTheirOrder) {
    kit::KitModalScript script;
    script.alert(2, "replace");
    script.messageBox("Start frame must be between 1 and Total number of frames.");
    script.alert(1);
    script.openFile("Open Project", UiServices::kProjectFiles, "/tmp/a.ktp");
    script.cancelFile("Locate Image", UiServices::kImageFiles);

    EXPECT_EQ(enterAlert("Would you like to replace it?"), 2);
    uiServices().showMessageBox("Start frame must be between 1 and Total number of frames.");
    EXPECT_EQ(enterAlert("Keep the swatches?"), 1);
    // Starts with other text, so the comparison below proves that the dialog wrote its answer into
    // the buffer.
    char path[UiServices::kPathSize] = "unchanged";
    EXPECT_TRUE(uiServices().openDialog(UiServices::kProjectFiles, "Open Project", path));
    EXPECT_STREQ(path, "/tmp/a.ktp");
    EXPECT_FALSE(uiServices().openDialog(UiServices::kImageFiles, "Locate Image", path));
    EXPECT_TRUE(script.leftovers().empty());
    // Two alerts and two file dialogs ran as well, but only what came through showMessageBox() is
    // recorded.
    EXPECT_EQ(script.shownMessages().size(), 1u);
}

TEST_F(KitModalScriptTest, LeftoverAnswersAreNamed) {
    kit::KitModalScript script;
    script.alert(1, "Delete");
    script.messageBox("done");
    script.saveFile("Save Material Library", 3, "/tmp/m.ktm");
    // The alert scripted before this message box is still waiting, yet the box is answered: alerts
    // wait in the input driver's queue and do not hold up the script's own steps.
    uiServices().showMessageBox("done");
    const std::vector<std::string> left = script.leftovers();
    // The script's own steps come first and the driver's after them, so the save dialog precedes
    // the alert although it was scripted later.
    EXPECT_EQ(left, (std::vector<std::string>{"save dialog \"Save Material Library\" of row 3", "alert 1 \"Delete\""}));
}

TEST_F(KitModalScriptTest, AnUnscriptedOrMismatchedModalFailsByName) {
    kit::KitModalScript script;
    try {
        uiServices().showMessageBox("surprise");
        FAIL() << "an unscripted message box was answered";
    } catch (const driver::ScriptFailure& e) {
        EXPECT_NE(std::string(e.what()).find("message box \"surprise\""), std::string::npos) << e.what();
    }
    // Title and path fit the call below and only the file type differs, so the failure must come
    // from the row check. The message names the scripted row, 9, not the one requested.
    script.openFile("Open Project", UiServices::kProjectFiles, "/tmp/a.ktp");
    char path[UiServices::kPathSize] = {};
    try {
        (void)uiServices().openDialog(UiServices::kImageFiles, "Open Project", path);
        FAIL() << "a dialog of another file-type row was answered";
    } catch (const driver::ScriptFailure& e) {
        EXPECT_NE(std::string(e.what()).find("of row 9 was scripted"), std::string::npos) << e.what();
    }
    // Here the driver itself finds no answer and throws. Reading the leftovers afterwards counts
    // as reporting them, so the script's destructor does not fail the test over a step that is
    // still waiting.
    EXPECT_THROW(enterAlert("nobody scripted me"), driver::ScriptFailure);
    (void)script.leftovers();
}

TEST_F(KitModalScriptTest, AFileDialogIsCheckedByTitleAndRowAndAnsweredByItsPath) {
    kit::KitPluginFolder folder;
    folder.write("show.ktp", "project");
    kit::KitModalScript script;
    // The window library's open dialog keeps the system's own title.
    script.fileDialog("Open", "Brinmoor Project (*.ktp)", folder.path("show.ktp"));
    script.cancelFileDialog("Open", "Brinmoor Project (*.ktp)");
    // File type 9 is the one whose row reads "Brinmoor Project (*.ktp)", the text the script
    // checks.
    const int32_t projects[] = {9};
    ktFileSpec spec;
    ASSERT_TRUE(spec.openDialog(1, projects, "Open Project"));
    EXPECT_EQ(std::string(spec.path()), folder.path("show.ktp"));
    EXPECT_FALSE(spec.openDialog(1, projects, "Open Project"));
    EXPECT_TRUE(script.leftovers().empty());

    // Another row than the one scripted fails by name.
    script.fileDialog("Open", "Brinmoor Project (*.ktp)", folder.path("show.ktp"));
    // Type 5 opens on the material library's row, while the title stays the same, so the row alone
    // causes the mismatch.
    const int32_t libraries[] = {5};
    try {
        (void)spec.openDialog(1, libraries, "Open Project");
        FAIL() << "a dialog on another row was answered";
    } catch (const driver::ScriptFailure& e) {
        EXPECT_NE(std::string(e.what()).find("opens on row \"Brinmoor Material Library (*.ktm)\""), std::string::npos)
            << e.what();
    }
}

TEST_F(KitModalScriptTest, TheIllustratorDialogTakesItsOptionsByClicks) {
    kit::KitPluginFolder folder;
    folder.copyInto("logo.ai", kit::testData("illustrator/objects.ai"));
    kit::KitModalScript script;
    script.illustratorDialog("Open", folder.path("logo.ai"), {{1005, true}, {1006, true}, {1018, false}});
    ktFileSpec spec;
    // All but cycle start at the opposite of the value expected below, so the checks cannot pass
    // on variables the dialog never wrote.
    bool layers = false, cycle = false, colours = false, dismantle = true, centre = true;
    ASSERT_TRUE(spec.openIllustratorDialog("Open Illustrator File", false, false, &layers, &cycle, &colours, &dismantle,
                                           &centre, 0));
    EXPECT_EQ(std::string(spec.path()), folder.path("logo.ai"));
    EXPECT_TRUE(layers);
    EXPECT_TRUE(colours);
    // The script does not mention this option and it went in as true, so the dialog itself turned
    // it off. This is why the script clicks the boxes instead of setting their states.
    EXPECT_FALSE(dismantle);
    EXPECT_FALSE(centre);
    EXPECT_FALSE(cycle);

    // An option the dialog does not show fails by name.
    script.illustratorDialog("Open", folder.path("logo.ai"), {{1008, true}});
    EXPECT_THROW((void)spec.openIllustratorDialog("Open Illustrator File", false, false, &layers, &cycle, &colours,
                                                  &dismantle, &centre, 0),
                 driver::ScriptFailure);
}

TEST_F(KitModalScriptTest, RealAlertsAndTheColourChooserTakeTheirScriptedAnswers) {
    ensureModuleResources();
    kit::KitModalScript script;
    script.alert(3, "in the bin");
    script.alert(1);
    script.colour(10, 200, 30);
    script.cancelColour();
    // The scripted part "in the bin" occurs in the message, and button 3 is the third label,
    // "Ignore new". The next alert was scripted without a text part, so its message is not
    // compared.
    EXPECT_EQ(showAlert(nullptr, "A swatch is already in the bin.", "Replace old", "Rename new", "Ignore new", 1), 3);
    EXPECT_EQ(showAlert(nullptr, "Nothing to undo.", "OK", nullptr, nullptr, 1), 1);
    win32::COLORREF custom[win32::kCustomColorCount] = {};
    win32::CHOOSECOLORA record{
        sizeof record, nullptr, nullptr, win32::RGB(255, 0, 0), custom, win32::CC_RGBINIT | win32::CC_FULLOPEN, 0,
        nullptr,       nullptr};
    // CC_RGBINIT starts the chooser on the record's red, so the colour (10, 200, 30) can only come
    // from the script.
    ASSERT_TRUE(win32::ChooseColorA(&record));
    EXPECT_EQ(record.rgbResult, win32::RGB(10, 200, 30));
    EXPECT_FALSE(win32::ChooseColorA(&record));
    // The same record is used again, and cancelling leaves the colour of the first run in it.
    EXPECT_EQ(record.rgbResult, win32::RGB(10, 200, 30));
    EXPECT_TRUE(script.leftovers().empty());

    // An alert of another message fails by name.
    script.alert(1, "Delete");
    EXPECT_THROW((void)showAlert(nullptr, "Nothing to undo.", "OK", nullptr, nullptr, 1), driver::ScriptFailure);
}

// A small input dialog over the module's template 172: the prompt, the field, OK and Cancel.
struct InputRun {
    std::string prompt;
    // Filled from the field on Cancel as well as on OK; the dialog's result tells the two apart.
    std::string typed;
};

// Only WM_INITDIALOG carries the caller's InputRun in lParam, so the pointer is kept in a static
// for the later WM_COMMAND. That allows one such dialog at a time.
win32::LONG_PTR inputProc(win32::HWND dialog, win32::UINT msg, win32::WPARAM wParam, win32::LPARAM lParam) {
    static InputRun* run = nullptr;
    if (msg == win32::WM_INITDIALOG) {
        run = reinterpret_cast<InputRun*>(lParam);
        win32::SetDlgItemTextA(dialog, 1004, run->prompt.c_str());
        return win32::TRUE;
    }
    if (msg == win32::WM_COMMAND &&
        (win32::LOWORD(wParam) == win32::IDOK || win32::LOWORD(wParam) == win32::IDCANCEL)) {
        char text[256] = {};
        // Copies at most 255 characters and the terminating null; longer input would be cut. The
        // field has to be read before EndDialog closes the dialog.
        win32::GetDlgItemTextA(dialog, 1003, text, sizeof text);
        run->typed = text;
        // The button's id becomes the return value of DialogBoxParamA, which is how runInput()
        // yields IDOK or IDCANCEL.
        win32::EndDialog(dialog, win32::LOWORD(wParam));
        return win32::TRUE;
    }
    return win32::FALSE;
}

// The call returns only after the dialog has ended, so run may live on the caller's stack although
// the dialog procedure keeps a pointer to it.
win32::LONG_PTR runInput(InputRun& run) {
    return win32::DialogBoxParamA(static_cast<win32::HINSTANCE>(moduleHandle()), win32::MAKEINTRESOURCEA(172), nullptr,
                                  inputProc, reinterpret_cast<win32::LPARAM>(&run));
}

TEST_F(KitModalScriptTest, AnInputDialogGetsItsTextOrIsCancelled) {
    // Template 172 is looked up in the module, so its resources must be in place before the first
    // dialog.
    ensureModuleResources();
    kit::KitModalScript script;
    script.inputText("name of the view", "Close-up");
    script.cancelInput("name of the view");
    InputRun run{"Enter the name of the view:", {}};
    EXPECT_EQ(runInput(run), win32::IDOK);
    EXPECT_EQ(run.typed, "Close-up");
    EXPECT_EQ(runInput(run), win32::IDCANCEL);
    EXPECT_TRUE(script.leftovers().empty());

    // An alert where an input was scripted fails by name.
    script.inputText("name of the view", "x");
    EXPECT_THROW((void)showAlert(nullptr, "Nothing to undo.", "OK", nullptr, nullptr, 1), driver::ScriptFailure);
}

TEST(KitScenes, FixtureObjectsBuildMeshesAndSurviveProjectText) {
    kit::KitApplication app;
    SceneX& scene = app.scene();
    ObjectX* logo = kit::addArtworkObject(scene, "logo", kit::testData("illustrator/objects.ai"));
    ASSERT_NE(logo, nullptr);
    ObjectP* cube = kit::addCube(scene, "cube", 100);
    ASSERT_EQ(cube->mesh().polygonCount(), 6);
    const std::string font = kit::kitFont("dejavu/DejaVuSans.ttf");
    // The font depends on the machine; without it the text object is left out and the rest of the
    // test still holds.
    if (!font.empty()) {
        EXPECT_NE(kit::addTextObject(scene, "title", "Qx", font), nullptr);
    }
    // Asks for more sets than the scene may already hold; finding number 12 shows that the missing
    // ones were added up to the end of the range.
    kit::addSets(scene, 12);
    char set12[32];
    makeGroupName(12, set12, sizeof set12);
    EXPECT_NE(scene.findMember(set12), nullptr);
    PolyMesh* mesh = logo->getMesh(0, nullptr);
    ASSERT_NE(mesh, nullptr);
    EXPECT_GT(mesh->polygonCount(), 0);

    EXPECT_NE(dynamic_cast<RenderView*>(&app.document().renderView()), nullptr);
    // Counted after the fixtures are made, so the comparison after loading holds with or without
    // the text object.
    const int32_t objects = scene.objectCount();
    const std::string project = app.plugin().path("fixture.ktp");
    ASSERT_EQ(app.document().saveProject(project.c_str(), false), 0);
    ASSERT_EQ(app.document().newScene(project.c_str(), false), 0);
    // Loading puts another scene in the document, so it is fetched anew; scene, logo and cube
    // refer to the one before and are not used past this point.
    SceneX& read = app.scene();
    EXPECT_EQ(read.objectCount(), objects);
    const char* names[] = {"logo", "cube", "dflt_cam", "profile_cam", "lighting_cam", "defaultMtl", set12};
    for (const char* name : names) EXPECT_NE(read.findMember(name), nullptr) << name;
}

TEST(KitPluginFolder, TheStartupFileGoesIntoTheTemporaryFolderAndTheFolderGoesAfterwards) {
    // Copied out of the application, because the name is needed after the inner block has
    // destroyed the application and its plug-in folder.
    std::string folder;
    {
        kit::KitApplication app;
        folder = app.plugin().folder();
        EXPECT_EQ(app.document().saveStartupScene(), 0);
        EXPECT_TRUE(app.plugin().exists(QuendSceneManager::kStartupFileName));
    }
    EXPECT_FALSE(std::filesystem::exists(folder));
}

} // namespace
} // namespace qx::test
