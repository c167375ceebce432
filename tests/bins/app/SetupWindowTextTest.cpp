// Every text of the Set-Up window with its real pages fits its box: each mode, page tab, the palette and the
// material set-up view, and the shape page of a text object and of an imported model, painted whole while the window
// layer notes every text drawn past its rectangle.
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

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace qx::test {
namespace {

using W = SetupMainWindow;
namespace driver = win32::driver;

// Client points of the window's own controls, from its layout.
constexpr int32_t kPaletteY = 245;
// A click finds its control by position alone, so these points must move with the window's layout.
// The mode buttons are clicked at kPaletteY.
constexpr int32_t kCameraButtonX = 20, kLightButtonX = 44, kObjectButtonX = 68;
constexpr int32_t kTabY = 10;
constexpr int32_t kFirstTabX = 350, kSecondTabX = 410, kThirdTabX = 475;
constexpr int32_t kBoxY = 11;
constexpr int32_t kScenePreviewX = 20, kMaterialSetUpX = 120, kPaletteBoxX = 240;

// Gives both rectangles as (left, top) - (right, bottom), so a failure shows the side and the
// amount: box (0, 0) - (40, 12) with ink (0, 0) - (46, 12) is six pixels too wide.
std::string describe(const win32::TextOverflow& o) {
    std::ostringstream s;
    s << '"' << o.text << "\" in box (" << o.box.left << ", " << o.box.top << ") - (" << o.box.right << ", "
      << o.box.bottom << "), ink (" << o.ink.left << ", " << o.ink.top << ") - (" << o.ink.right << ", " << o.ink.bottom
      << ")";
    return s.str();
}

TEST_F(ModuleSetupTest, EveryTextOfEveryModePageAndTabFitsItsBox) {
    startInstance();
    W& w = window();
    w.show();
    const win32::HWND hwnd = w.handle();
    auto click = [&](int32_t x, int32_t y) { driver::clickClient(hwnd, x, y); };
    // Clears first, so that the given member is the only one selected; null leaves nothing
    // selected. The selection state is updated last, once the scene holds the new selection.
    auto select = [&](SceneMember* member) {
        scene().clearSelection();
        if (member != nullptr) scene().addToSelection(member);
        side().selection().update();
    };
    ObjectX* text = nullptr;
    ObjectP* cube = nullptr;
    struct State {
        const char* name;
        std::function<void()> reach;
    };
    // The order matters, as each state starts from the window the one before left. The second tab
    // is Lighting Styles after the light button but Materials after the object button.
    const std::vector<State> states = {
        {"first open", [] {}},
        {"light mode", [&] { click(kLightButtonX, kPaletteY); }},
        {"Lighting Styles", [&] { click(kSecondTabX, kTabY); }},
        {"camera mode", [&] { click(kCameraButtonX, kPaletteY); }},
        {"object mode", [&] { click(kObjectButtonX, kPaletteY); }},
        {"Materials", [&] { click(kSecondTabX, kTabY); }},
        {"Object Styles", [&] { click(kThirdTabX, kTabY); }},
        {"Object", [&] { click(kFirstTabX, kTabY); }},
        {"Palette", [&] { click(kPaletteBoxX, kBoxY); }},
        {"Material Set-Up", [&] { click(kMaterialSetUpX, kBoxY); }},
        {"Scene Preview", [&] { click(kScenePreviewX, kBoxY); }},
        {"a text object",
         [&] {
             text = kit::addTextObject(scene(), "words", "Words", kit::kitFont("dejavu/DejaVuSans.ttf"));
             select(text);
         }},
        {"an imported model",
         [&] {
             cube = kit::addCube(scene(), "cube", 40);
             select(cube);
         }},
        {"nothing selected", [&] { select(nullptr); }},
    };
    // Gathered over all states and checked once after the loop, so that one run names every cut
    // text together with its state.
    std::vector<std::string> cut;
    for (const State& s : states) {
        s.reach();
        // Whatever reaching the state left waiting is dispatched before the watch starts. Then
        // every window is invalidated, and the second pump paints them while the watch is on, so
        // the notes come from one whole repaint.
        driver::pumpMessages();
        win32::watchTextOverflows(true);
        win32::InvalidateRect(nullptr, nullptr, win32::TRUE);
        driver::pumpMessages();
        for (const win32::TextOverflow& o : win32::textOverflows())
            cut.push_back(std::string(s.name) + ": " + describe(o));
        win32::watchTextOverflows(false);
    }
    // Set only by the text object's step, so this shows that the step ran and made its object.
    EXPECT_NE(text, nullptr);
    std::string all;
    for (const std::string& c : cut) all += "\n  " + c;
    EXPECT_TRUE(cut.empty()) << cut.size() << " texts pass their boxes:" << all;
    w.hide();
}

} // namespace
} // namespace qx::test
