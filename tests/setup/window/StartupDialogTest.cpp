// The start-up dialog of a new instance: its choices with scripted file dialogs, Escape as Cancel, and no instance
// without a scene.
#include "host/Application.h"
#include "kt/window/ktEvent.h"
#include "platform/win32/Constants.h"
#include "platform/win32/InputDriver.h"
#include "platform/win32/User.h"
#include "scene/ports/UiServices.h"
#include "setup/window/QuendStartupDialog.h"
#include "setup/window/SetupCommands.h"
#include "tests/setup/kit/KitModalScript.h"
#include "tests/setup/window/SetupFixture.h"

#include <gtest/gtest.h>

namespace qx::test {

namespace {

QuendStartupDialog* shownDialog() {
    return dynamic_cast<QuendStartupDialog*>(windowOf(win32::GetActiveWindow()));
}

void choose(int32_t id) {
    QuendStartupDialog* dialog = shownDialog();
    ASSERT_NE(dialog, nullptr);
    postCommand(dialog->handle(), id, 0);
}

} // namespace

class StartupDialogTest : public SetupWindowTest {
protected:
    void SetUp() override {
        SetupWindowTest::SetUp();
        host->version = {13, 0};
        ASSERT_EQ(host->call(PF_Cmd_GLOBAL_SETUP), PF_Err_NONE);
        ASSERT_EQ(host->call(PF_Cmd_PARAMS_SETUP), PF_Err_NONE);
        services.commands().openIllustratorFile = [this](int32_t kind) { illustrator.push_back(kind); };
        services.commands().importModel = [this] { ++imports; };
    }
    PF_Err setUpWith(std::function<void()> step) {
        win32::driver::whenIdle(std::move(step));
        const PF_Err result = host->call(PF_Cmd_SEQUENCE_SETUP, instance);
        started = instance.sequence != nullptr;
        return result;
    }
    std::vector<int32_t> illustrator;
    int32_t imports = 0;
};

TEST_F(StartupDialogTest, EachChoiceLeavesANewSceneAndRunsItsCommand) {
    struct Case {
        const char* what;
        int32_t id;
        std::vector<int32_t> illustrator;
        int32_t imports;
    };
    const Case cases[] = {
        {"new scene", QuendStartupDialog::kNewScene, {}, 0},
        {"vector shape", QuendStartupDialog::kVectorShape, {SetupCommands::kVectorShapeObject}, 0},
        {"layer cycling", QuendStartupDialog::kLayerCycling, {SetupCommands::kLayerCyclingObject}, 0},
        {"import", QuendStartupDialog::kImportModel, {}, 1},
    };
    for (const Case& c : cases) {
        illustrator.clear();
        imports = 0;
        qxhost::Instance fresh;
        win32::driver::whenIdle([&] { choose(c.id); });
        ASSERT_EQ(host->call(PF_Cmd_SEQUENCE_SETUP, fresh), PF_Err_NONE) << c.what;
        EXPECT_NE(fresh.sequence, nullptr) << c.what;
        EXPECT_EQ(illustrator, c.illustrator) << c.what;
        EXPECT_EQ(imports, c.imports) << c.what;
        EXPECT_EQ(shownDialog(), nullptr) << c.what;
        EXPECT_EQ(host->call(PF_Cmd_SEQUENCE_SETDOWN, fresh), PF_Err_NONE);
    }
}

TEST_F(StartupDialogTest, OpenCancelledGoesOnToTheIllustratorDialogOnANewScene) {
    kit::KitModalScript script;
    script.cancelFile("Select 3D Quendrix Scene file or click Cancel to create an Object", UiServices::kProjectFiles);
    ASSERT_EQ(setUpWith([] { choose(QuendStartupDialog::kOpenScene); }), PF_Err_NONE);
    EXPECT_EQ(illustrator, std::vector<int32_t>{SetupCommands::kVectorShapeObject});
    EXPECT_NE(app().scene(), nullptr);
}

TEST_F(StartupDialogTest, CancelWithoutASceneCreatesNoInstance) {
    EXPECT_EQ(setUpWith([] { choose(QuendStartupDialog::kCancel); }), PF_Err_INTERNAL_STRUCT_DAMAGED);
    EXPECT_EQ(instance.sequence, nullptr);
    EXPECT_EQ(Application::liveCount(), 0);
}

TEST_F(StartupDialogTest, EscapeIsCancel) {
    EXPECT_EQ(setUpWith([] {
                  QuendStartupDialog* dialog = shownDialog();
                  ASSERT_NE(dialog, nullptr);
                  win32::PostMessageA(dialog->handle(), win32::WM_KEYDOWN, win32::VK_ESCAPE, 0);
              }),
              PF_Err_INTERNAL_STRUCT_DAMAGED);
    EXPECT_EQ(instance.sequence, nullptr);
}

TEST_F(StartupDialogTest, AnUnknownChoiceLeavesTheDialogOpen) {
    win32::driver::whenIdle([] { choose(6); });
    win32::driver::whenIdle([] {
        EXPECT_NE(shownDialog(), nullptr);
        choose(QuendStartupDialog::kNewScene);
    });
    ASSERT_EQ(host->call(PF_Cmd_SEQUENCE_SETUP, instance), PF_Err_NONE);
    started = true;
}

} // namespace qx::test
