// What the Set-Up window with its real pages shows after a person's actions is what a full repaint of the same state
// shows, pixel for pixel: no control, page or viewer is lost under the window's background after mode switches (by
// the palette and by keys), page tabs, the palette and view boxes, and a model or a text object selected and
// unselected (the object page's sub-panels swap).
#include "tests/bins/app/ModuleSetupFixture.h"

#include "platform/win32/InputDriver.h"
#include "platform/win32/Snapshot.h"
#include "platform/win32/User.h"
#include "scene/doc/SceneX.h"
#include "scene/object/ObjectP.h"
#include "setup/app/SetupSide.h"
#include "setup/selection/SelectionState.h"
#include "setup/viewer/ViewerController.h"
#include "setup/window/SetupMainWindow.h"
#include "shapes/object/ObjectX.h"
#include "tests/setup/kit/KitScenes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace qx::test {
namespace {

using W = SetupMainWindow;
namespace driver = win32::driver;

// Client points of the window's own controls, from its layout: the viewer's mode buttons, the object and light
// tab strips, and the three boxes above the viewer.
constexpr int32_t kPaletteY = 245;
constexpr int32_t kCameraButtonX = 20, kLightButtonX = 44, kObjectButtonX = 68;
constexpr int32_t kTabY = 10;
constexpr int32_t kFirstTabX = 350, kSecondTabX = 410, kThirdTabX = 475;
constexpr int32_t kBoxY = 11;
constexpr int32_t kScenePreviewX = 20, kMaterialSetUpX = 120, kPaletteBoxX = 240;

class SetupWindowPaintTest : public ModuleSetupTest {
protected:
    // What the window shows once everything waiting is dispatched, paints included.
    win32::Image shown() {
        driver::pumpMessages();
        return win32::snapshot(window().handle());
    }
    // The same state painted again from nothing: every window invalid and erased.
    win32::Image repainted() {
        win32::InvalidateRect(nullptr, nullptr, win32::TRUE);
        driver::pumpMessages();
        return win32::snapshot(window().handle());
    }
    void click(int32_t x, int32_t y) { driver::clickClient(window().handle(), x, y); }
    void key(int vk) {
        win32::SetFocus(window().handle());
        driver::keyPress(vk);
    }
};

TEST_F(SetupWindowPaintTest, AfterEachActionTheWindowShowsWhatAFullRepaintShows) {
    startInstance();
    W& w = window();
    w.show();
    struct Action {
        const char* name;
        std::function<void()> act;
    };
    ObjectP* cube = nullptr;
    ObjectX* text = nullptr;
    const std::vector<Action> actions = {
        {"first open", [] {}},
        {"Cam button", [&] { click(kCameraButtonX, kPaletteY); }},
        {"Lit button", [&] { click(kLightButtonX, kPaletteY); }},
        {"Lighting Styles tab", [&] { click(kSecondTabX, kTabY); }},
        {"Lights tab", [&] { click(kFirstTabX, kTabY); }},
        {"Obj button", [&] { click(kObjectButtonX, kPaletteY); }},
        {"Materials tab", [&] { click(kSecondTabX, kTabY); }},
        {"Object Styles tab", [&] { click(kThirdTabX, kTabY); }},
        {"Object tab", [&] { click(kFirstTabX, kTabY); }},
        {"C key", [&] { key('C'); }},
        {"L key", [&] { key('L'); }},
        {"O key", [&] { key('O'); }},
        {"Palette box on", [&] { click(kPaletteBoxX, kBoxY); }},
        {"Palette box off", [&] { click(kPaletteBoxX, kBoxY); }},
        {"Material Set-Up box", [&] { click(kMaterialSetUpX, kBoxY); }},
        {"Scene Preview box", [&] { click(kScenePreviewX, kBoxY); }},
        {"object added",
         [&] {
             cube = kit::addCube(scene(), "cube", 40);
             w.viewer()->requestRedraw();
         }},
        {"object selected",
         [&] {
             scene().addToSelection(cube);
             side().selection().update();
             // As the object commands do once the scene changed.
             w.viewer()->requestRedraw();
         }},
        {"Materials tab with an object", [&] { click(kSecondTabX, kTabY); }},
        {"Object tab with an object", [&] { click(kFirstTabX, kTabY); }},
        {"object unselected",
         [&] {
             scene().clearSelection();
             side().selection().update();
             w.viewer()->requestRedraw();
         }},
        {"text object selected",
         [&] {
             text = kit::addTextObject(scene(), "words", "Words", kit::kitFont("dejavu/DejaVuSans.ttf"));
             w.viewer()->requestRedraw();
             driver::pumpMessages();
             scene().clearSelection();
             scene().addToSelection(text);
             side().selection().update();
             w.viewer()->requestRedraw();
         }},
        {"Materials tab with a text object", [&] { click(kSecondTabX, kTabY); }},
        {"Object tab with a text object", [&] { click(kFirstTabX, kTabY); }},
        {"C key after the selection", [&] { key('C'); }},
        {"O key after the selection", [&] { key('O'); }},
    };
    int index = 0;
    for (const Action& a : actions) {
        SCOPED_TRACE(a.name);
        ++index;
        a.act();
        const win32::Image before = shown();
        const win32::Image after = repainted();
        const win32::ImageDifference d = win32::compareImages(before, after);
        EXPECT_TRUE(d.sameSize);
        EXPECT_EQ(d.differingPixels, 0);
        if (d.differingPixels != 0) {
            if (const char* dir = std::getenv("QX_WRITE_GOLDENS")) {
                const std::string stem = std::string(dir) + "/paint-" + std::to_string(index);
                EXPECT_TRUE(win32::writePng(stem + "-shown.png", before));
                EXPECT_TRUE(win32::writePng(stem + "-repainted.png", after));
            }
        }
    }
    w.hide();
}

} // namespace
} // namespace qx::test
