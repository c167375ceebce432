// The start-up dialog of a new instance: its choices with scripted file dialogs, Escape as Cancel, and no instance
// without a scene.
#include "host/Application.h"
#include "kt/controls/ktButton.h"
#include "kt/window/ktEvent.h"
#include "platform/win32/Constants.h"
#include "platform/win32/InputDriver.h"
#include "platform/win32/Snapshot.h"
#include "platform/win32/User.h"
#include "scene/ports/UiServices.h"
#include "setup/window/QuendStartupDialog.h"
#include "setup/window/SetupCommands.h"
#include "tests/setup/kit/KitModalScript.h"
#include "tests/setup/window/SetupFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace qx::test {

namespace {

// Answers the dialog that PF_Cmd_SEQUENCE_SETUP opens for a new instance. That host call does not
// return while the dialog is up, so each test first queues a step with whenIdle; the step finds
// the dialog as the active window and acts on it, and the call then comes back with a scene or an
// error. The fixture runs the global and parameter set-up first and replaces two commands by
// recorders, so a choice is seen as a recorded call and not as another dialog.
QuendStartupDialog* shownDialog() {
    return dynamic_cast<QuendStartupDialog*>(windowOf(win32::GetActiveWindow()));
}

// Posts the command instead of sending it, so the dialog handles it in its own message loop after
// the step has returned. A failed assertion leaves only this function; the calling step goes on.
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
        // Keeps the kinds in order, so a test sees which one was asked for and also that it was
        // asked for just once.
        services.commands().openIllustratorFile = [this](int32_t kind) { illustrator.push_back(kind); };
        services.commands().importModel = [this] { ++imports; };
    }
    PF_Err setUpWith(std::function<void()> step) {
        // The step must be queued first: once the host call has opened the dialog, only queued
        // work can answer it.
        win32::driver::whenIdle(std::move(step));
        const PF_Err result = host->call(PF_Cmd_SEQUENCE_SETUP, instance);
        // Follows the sequence and not the result code, so a cancelled start, which leaves it
        // null, does not count as started.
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
        // A fresh instance for each case, because the dialog belongs to the start of a new one. It
        // lives only for this pass, so it is set down at the end of the loop body and the
        // fixture's started flag is left alone.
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
    // Cancelling the file dialog does not cancel the start: as its caption says, it leads on to
    // creating an object. The vector shape command is then expected, with a scene already in
    // place.
    script.cancelFile("Select 3D Quendrix Scene file or click Cancel to create an Object", UiServices::kProjectFiles);
    ASSERT_EQ(setUpWith([] { choose(QuendStartupDialog::kOpenScene); }), PF_Err_NONE);
    EXPECT_EQ(illustrator, std::vector<int32_t>{SetupCommands::kVectorShapeObject});
    EXPECT_NE(app().scene(), nullptr);
}

TEST_F(StartupDialogTest, CancelWithoutASceneCreatesNoInstance) {
    EXPECT_EQ(setUpWith([] { choose(QuendStartupDialog::kCancel); }), PF_Err_INTERNAL_STRUCT_DAMAGED);
    EXPECT_EQ(instance.sequence, nullptr);
    // The null sequence alone would not show an Application that was created for the attempt and
    // left behind.
    EXPECT_EQ(Application::liveCount(), 0);
}

TEST_F(StartupDialogTest, EscapeIsCancel) {
    EXPECT_EQ(setUpWith([] {
                  QuendStartupDialog* dialog = shownDialog();
                  ASSERT_NE(dialog, nullptr);
                  // Sent as a plain key message, so it passes through the dialog's own key
                  // handling and not through the command that choose() posts.
                  win32::PostMessageA(dialog->handle(), win32::WM_KEYDOWN, win32::VK_ESCAPE, 0);
              }),
              PF_Err_INTERNAL_STRUCT_DAMAGED);
    EXPECT_EQ(instance.sequence, nullptr);
}

TEST_F(StartupDialogTest, AnUnknownChoiceLeavesTheDialogOpen) {
    // 6 lies between the import button's 5 and Cancel's 7 and belongs to no button. The second
    // step, queued now as well, finds the dialog still open and ends it with a valid choice,
    // without which the host call would not return.
    win32::driver::whenIdle([] { choose(6); });
    win32::driver::whenIdle([] {
        EXPECT_NE(shownDialog(), nullptr);
        choose(QuendStartupDialog::kNewScene);
    });
    ASSERT_EQ(host->call(PF_Cmd_SEQUENCE_SETUP, instance), PF_Err_NONE);
    // Set by hand because the host is called directly here and not through setUpWith.
    started = true;
}

// The window as laid out: its title and client size, each button's label, id, place and font, and the two black
// lines that part the choices, one pixel high from x 65 to 225 (its end point left out, as lines are drawn) at y 94
// and 215.
TEST_F(StartupDialogTest, ButtonsAndLinesStandWhereTheLayoutPutsThem) {
    win32::driver::whenIdle([] {
        QuendStartupDialog* dialog = shownDialog();
        ASSERT_NE(dialog, nullptr);
        char text[64] = {};
        win32::GetWindowTextA(dialog->handle(), text, sizeof text);
        EXPECT_STREQ(text, "3D Quendrix");
        win32::RECT client{};
        ASSERT_TRUE(win32::GetClientRect(dialog->handle(), &client));
        EXPECT_EQ(client.right - client.left, 294);
        EXPECT_EQ(client.bottom - client.top, 263);
        const struct {
            int32_t id;
            const char* label;
            int32_t left, top, width, height;
            bool sharedFont;
        } buttons[] = {
            {1, "Create a New Scene", 45, 18, 200, 24, false},
            {2, "Open an existing Scene", 45, 57, 200, 24, false},
            {3, "Create Vector Shape Object", 45, 106, 200, 24, false},
            {4, "Create Layer Cycling Object", 45, 142, 200, 24, false},
            {5, "Import 3D Object", 45, 178, 200, 24, false},
            {7, "Cancel", 185, 227, 60, 18, true},
        };
        for (const auto& b : buttons) {
            ktButton* button = dialog->button(b.id);
            ASSERT_NE(button, nullptr) << b.id;
            EXPECT_EQ(button->id(), b.id);
            ktRect r;
            button->getRect(r);
            EXPECT_EQ(r.left(), b.left) << b.label;
            EXPECT_EQ(r.top(), b.top) << b.label;
            EXPECT_EQ(r.right() - r.left(), b.width) << b.label;
            EXPECT_EQ(r.bottom() - r.top(), b.height) << b.label;
            win32::GetWindowTextA(button->handle(), text, sizeof text);
            EXPECT_EQ(std::string(text), b.label);
            const auto font = reinterpret_cast<win32::HFONT>(
                win32::SendMessageA(button->handle(), win32::WM_GETFONT, 0, 0));
            // Compares font handles, so a separate font that merely looks the same counts as
            // different. Only Cancel is expected to use the shared one.
            EXPECT_EQ(font == ktButton::sharedFont(), b.sharedFont) << b.label;
        }
        // Repaints and works off the waiting messages, so the lines are drawn before the picture
        // is taken.
        dialog->redraw();
        win32::driver::pumpMessages();
        const win32::Image shot = win32::snapshot(dialog->handle());
        ASSERT_GE(shot.width, 294);
        ASSERT_GE(shot.height, 263);
        // The picture is the whole window, frame included: client points are moved by the client's origin in it.
        win32::RECT frame{};
        ASSERT_TRUE(win32::GetWindowRect(dialog->handle(), &frame));
        win32::POINT origin{0, 0};
        ASSERT_TRUE(win32::ClientToScreen(dialog->handle(), &origin));
        // With the window at (100, 100) and its client origin at (108, 131) on the screen, dx is 8
        // and dy 31, and client point (65, 94) is read at (73, 125) in the picture.
        const int32_t dx = origin.x - frame.left, dy = origin.y - frame.top;
        // The mask drops the top byte, so only the colour is compared.
        auto at = [&](int32_t x, int32_t y) { return shot.at(x + dx, y + dy) & 0xFFFFFFu; };
        // This point lies left of the buttons, which start at x 45, and of the lines, and on
        // neither line's row, so it shows the bare background.
        const uint32_t background = at(20, 100);
        for (int32_t y : {94, 215}) {
            // Covers the 160 pixels from x 65 to 224. The probes that follow, beyond both ends and
            // one row above and below, show that the line is no longer and no thicker.
            for (int32_t x = 65; x < 225; ++x) EXPECT_EQ(at(x, y), 0u) << x << ", " << y;
            EXPECT_EQ(at(64, y), background) << y;
            EXPECT_EQ(at(226, y), background) << y;
            EXPECT_EQ(at(100, y - 1), background) << y;
            EXPECT_EQ(at(100, y + 1), background) << y;
        }
        // Comes last because the choice closes the dialog that the checks above read from.
        choose(QuendStartupDialog::kNewScene);
    });
    ASSERT_EQ(host->call(PF_Cmd_SEQUENCE_SETUP, instance), PF_Err_NONE);
    started = true;
}

} // namespace qx::test
