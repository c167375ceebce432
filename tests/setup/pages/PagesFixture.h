// The fixture of the object page, shape page and preferences dialog tests: a current kit application with a fresh
// headless desktop and nine transform sets, its own selection state reached through page links that count viewer
// redraws and record the Object menu's commands, a visible root window to hold pages, and the golden-image check.
//
//     class ObjectTabTest : public test::PagesFixture {};
//     MappedObject* cube = addCube("cube");
//     expectGolden(page->handle(), "object-tab.png");   // tests/data/setup/pages/object-tab.png
#pragma once

#include "kt/controls/ktButton.h"
#include "kt/window/ktWindow.h"
#include "platform/win32/InputDriver.h"
#include "platform/win32/Snapshot.h"
#include "platform/win32/User.h"
#include "scene/doc/UndoHistory.h"
#include "scene/member/ObjectPlacement.h"
#include "scene/object/ObjectP.h"
#include "setup/pages/ObjectTab.h"
#include "setup/pages/PageLinks.h"
#include "setup/pages/PageSelectionParts.h"
#include "setup/pages/ShapeTab.h"
#include "setup/prefs/QuendPreferences.h"
#include "setup/selection/SelectionPages.h"
#include "setup/selection/SelectionState.h"
#include "tests/setup/kit/KitApplication.h"
#include "tests/setup/kit/SceneFixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qx::test {

// Sets 0 to 8, as on current hosts.
inline constexpr int32_t kPagesSetLimit = 9;

class RecordingLinks : public PageLinks {
public:
    SelectionState* selection() override { return state; }
    void requestViewerRedraw() override { ++redraws; }
    int32_t objectAreaPage() override { return areaPage; }
    void showObjectAreaPage(int32_t page) override {
        areaPage = page;
        areaCommands.push_back(page);
    }
    ImportedObjectTab* importedObjectTab() override { return imported; }
    void openIllustratorFile(bool newObjects, bool layerCycle) override {
        commands.push_back(std::string("illustrator ") + (newObjects ? "new" : "old") + (layerCycle ? " cycle" : ""));
    }
    void createTextObject() override { commands.push_back("text"); }
    void importModel() override { commands.push_back("import"); }
    void exportModel() override { commands.push_back("export"); }

    SelectionState* state = nullptr;
    ImportedObjectTab* imported = nullptr;
    int32_t redraws = 0;
    int32_t areaPage = PageLinks::kShapePage;
    std::vector<int32_t> areaCommands;
    std::vector<std::string> commands;
};

// A visible top-level window that holds the pages.
class RootWindow : public ktWindow {
public:
    RootWindow() : ktWindow(ktRect(0, 0, 700, 520), nullptr, "root", true, false, false) { create(); }
};

// The selection state's refreshes reach the pages a test made, through the parts the Set-Up window hands it.
class WiredPages : public SelectionPages {
public:
    void objectTabShowCurrent(SceneMember* current, int32_t set) override {
        if (objectTab != nullptr) ObjectTabSelectionPart(*objectTab).objectTabShowCurrent(current, set);
    }
    void objectTabFillSelectionMenu() override {
        if (objectTab != nullptr) ObjectTabSelectionPart(*objectTab).objectTabFillSelectionMenu();
    }
    void shapeTabLoadFromObject(SceneMember* current) override {
        ++shapeLoads;
        if (shapeTab != nullptr) ShapeTabSelectionPart(*shapeTab).shapeTabLoadFromObject(current);
    }
    SceneX* userEdgeStyles() override {
        QuendPreferences* prefs = currentPreferences();
        return prefs != nullptr ? prefs->userEdgeStyles.get() : nullptr;
    }

    ObjectTab* objectTab = nullptr;
    ShapeTab* shapeTab = nullptr;
    int32_t shapeLoads = 0;
};

class SetLimit {
public:
    explicit SetLimit(int32_t limit) { setTransformSetLimit(limit); }
    ~SetLimit() { resetTransformSetLimit(); }
};

class PagesFixture : public ::testing::Test {
protected:
    explicit PagesFixture(kit::KitOptions o = options()) : app(std::move(o)) {
        links.state = &state;
        state.setPages(&wired);
        // The buttons' shared font is made at the resolution of the desktop the first button of the process met.
        ktButton::resetSharedFont();
    }

    static kit::KitOptions options() {
        kit::KitOptions o;
        o.headlessWindows = true;
        return o;
    }

    SceneX& scene() { return app.scene(); }

    ObjectP* addCube(const char* name, double x = 0.0) {
        auto* cube = new ObjectP(&scene(), name);
        addCubeMesh(cube->mesh(), 10.0);
        cube->addStateFlags(ObjectP::kBoundsStale);
        cube->transform().setTranslate(Vector3(x, 0, 0));
        return cube;
    }

    int32_t undoLevels() {
        int32_t undos = 0, redos = 0;
        getUndoState(scene(), undos, redos);
        return undos;
    }

    // Paints the window, then each window inside it after its parent, as the screen shows them.
    static void paintTree(win32::HWND window) {
        win32::driver::pumpMessages();
        auto paint = [](win32::HWND w, win32::LPARAM) -> win32::BOOL {
            win32::InvalidateRect(w, nullptr, 1);
            win32::UpdateWindow(w);
            return 1;
        };
        paint(window, 0);
        win32::EnumChildWindows(window, paint, 0);
    }

    // Compares what the window shows with the checked-in image; QX_WRITE_GOLDENS names a folder to write it to.
    // Every text drawn while the whole window paints must fit its box.
    static void expectGolden(win32::HWND window, const std::string& name) {
        win32::watchTextOverflows(true);
        paintTree(window);
        for (const win32::TextOverflow& o : win32::textOverflows())
            ADD_FAILURE() << name << ": \"" << o.text << "\" passes its box (" << o.box.left << ", " << o.box.top
                          << ") - (" << o.box.right << ", " << o.box.bottom << "): ink to (" << o.ink.right << ", "
                          << o.ink.bottom << ")";
        win32::watchTextOverflows(false);
        win32::Image shot = win32::snapshot(window);
        if (const char* dir = std::getenv("QX_WRITE_GOLDENS")) {
            EXPECT_TRUE(win32::writePng(std::string(dir) + "/" + name, shot));
        }
        win32::Image golden;
        std::string error;
        ASSERT_TRUE(win32::readPng(std::string(QX_TEST_DATA) + "/setup/pages/" + name, golden, error)) << error;
        win32::ImageDifference d = win32::compareImages(shot, golden);
        EXPECT_TRUE(d.sameSize) << name;
        EXPECT_LE(d.largestChannelDifference, 48) << name;
        EXPECT_LE(d.differingPixels, shot.width * shot.height / 100) << name;
    }

    SetLimit sets{kPagesSetLimit};
    kit::KitApplication app;
    SelectionState state;
    WiredPages wired;
    RecordingLinks links;
    RootWindow root;
};

} // namespace qx::test
