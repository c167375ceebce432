// The object sub-panels' tests: a kit application with a headless desktop, the selection state the panels follow
// (handed to them through recording ObjectPanelServices), a top-level window standing in for the shape tab, the scene's
// kinds of objects, and the user's gestures: typing into a field, a click on a control, scripted message boxes.
//
//     PanelTest fixture: ObjectX* logo = artwork("logo"); selectOnly(logo);
//     expectMessage("That name already exists. Please choose another.");
//     typeInto(panel.nameField(), "cube\r");
#pragma once

#include "kt/controls/ktButton.h"
#include "kt/controls/ktEditField.h"
#include "kt/window/ktWindow.h"
#include "platform/win32/Win32.h"
#include "scene/doc/SceneX.h"
#include "scene/doc/UndoHistory.h"
#include "scene/member/MappedObject.h"
#include "scene/object/ObjectP.h"
#include "scene/profile/ProfileM.h"
#include "setup/selection/SelectionState.h"
#include "setup/subpanels/ObjectPanelServices.h"
#include "shapes/object/ObjectX.h"
#include "tests/setup/kit/KitApplication.h"
#include "tests/setup/kit/KitModalScript.h"
#include "tests/setup/kit/KitScenes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace qx::test {

// Answers the panels' questions from a test's selection state and records the commands they give.
struct RecordingServices : ObjectPanelServices {
    SelectionState* state = nullptr;
    int32_t reloadCode = 0, replaceArtCode = 0, replaceModelCode = 0;
    std::vector<std::string> calls;
    int32_t setupRedraws = 0;

    SelectionState* selection() override { return state; }
    int32_t reloadObjects() override {
        calls.push_back("reload");
        return reloadCode;
    }
    int32_t replaceIllustratorFile() override {
        calls.push_back("replace art");
        return replaceArtCode;
    }
    int32_t replaceModelFile() override {
        calls.push_back("replace model");
        return replaceModelCode;
    }
    void redrawSetupWindow() override { ++setupRedraws; }
};

// The shape tab's stand-in: a plain top-level window the panels live in.
class TabWindow : public ktWindow {
public:
    TabWindow() : ktWindow(ktRect(0, 0, 160, 224), nullptr, "Shape", true, false, false) { create(); }
};

class PanelTest : public ::testing::Test {
protected:
    PanelTest() : app(headless()) {
        // The buttons' shared font belonged to the desktop before this one.
        ktButton::resetSharedFont();
        services.state = &state;
        // New objects take the module's default hard-shading angle, which a project an earlier test of the process
        // read may have set: the panels here show objects made with the module's own starting angle.
        MappedObject::setDefaultHardShadingAngle(kStartingHardShadingAngle);
    }
    ~PanelTest() override { MappedObject::setDefaultHardShadingAngle(savedHardShadingAngle_); }

    static kit::KitOptions headless() {
        kit::KitOptions o;
        o.headlessWindows = true;
        return o;
    }

    SceneX& scene() { return app.scene(); }
    std::string data(const std::string& relative) { return std::string(QX_TEST_DATA) + "/" + relative; }
    // The installed fonts of the text tests (fonts-dejavu-core and fonts-urw-base35, which scripts/setup installs).
    static constexpr const char* kMonoFont = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
    static constexpr const char* kType1Font = "/usr/share/fonts/X11/Type1/NimbusSans-Regular.pfb";

    ObjectX* artwork(const char* name) { return kit::addArtworkObject(scene(), name, data("illustrator/objects.ai")); }
    ObjectX* text(const char* name, const char* words = "Abc") {
        return kit::addTextObject(scene(), name, words, kMonoFont);
    }
    // An extruded object whose face cycles through the faces of two artwork objects.
    ObjectX* layerCycle(const char* name) {
        ObjectX* first = artwork((std::string(name) + " layer 1").c_str());
        ObjectX* second = artwork((std::string(name) + " layer 2").c_str());
        if (first == nullptr || second == nullptr) return nullptr;
        auto* cycle = new ProfileM(&scene(), (std::string(name) + " cycle").c_str());
        cycle->addProfileName(first->faceRef().name());
        cycle->addProfileName(second->faceRef().name());
        auto* object = new ObjectX(&scene(), name);
        object->setFace(cycle->name());
        object->setStyle(first->styleRef().name());
        return object;
    }
    ObjectX* faceless(const char* name) { return new ObjectX(&scene(), name); }
    ObjectP* model(const char* name, const char* file = "/models/cube.obj") {
        ObjectP* cube = kit::addCube(scene(), name, 100);
        cube->setFileName(file);
        return cube;
    }

    void selectOnly(SceneMember* member) {
        scene().select(member);
        state.update();
    }
    void alsoSelect(SceneMember* member) {
        scene().toggleSelect(member);
        state.update();
    }

    // The next message box of the window library must show exactly text; it is answered OK.
    void expectMessage(const std::string& text) {
        win32::driver::expectModal(
            win32::driver::ModalKind::MessageBox, [this, text](const win32::driver::ModalEntry& entry) {
                shown.push_back(entry.name);
                if (entry.name != text)
                    win32::driver::fail("message \"" + entry.name + "\" where \"" + text + "\" was scripted");
                return static_cast<win32::LONG_PTR>(win32::IDOK);
            });
    }

    // The user puts the focus in the field, selects its text and types (a "\r" is Return).
    static void typeInto(ktEditField* field, const std::string& typed) {
        win32::SetFocus(field->handle());
        win32::driver::pumpMessages();
        win32::SendMessageA(field->handle(), win32::EM_SETSEL, 0, -1);
        win32::driver::typeText(typed);
        win32::driver::pumpMessages();
    }
    // The field's whole text arrives at once and the field tells its panel (value 0 as after a typed character, 1 as
    // a commit), without the focus moving.
    static void enter(ktEditField* field, const std::string& text, int32_t value = 0) {
        field->setText(text.c_str());
        field->parent()->sendCommand(field->id(), value, 0x13);
    }
    static std::string textOf(ktWindow* field) {
        char text[512] = {};
        win32::GetWindowTextA(field->handle(), text, sizeof text);
        return text;
    }
    // A click of its own: past the double-click time since any click before.
    static void click(ktWindow* control) {
        win32::driver::advanceTime(1000);
        win32::driver::clickClient(control->handle(), 3, 3);
        win32::driver::pumpMessages();
    }
    // Controls the library draws keep their own disabled state; fields and buttons the system's.
    static bool enabled(ktWindow* control) {
        if (auto* own = dynamic_cast<ktControl*>(control);
            own != nullptr && dynamic_cast<ktButton*>(control) == nullptr)
            return !own->isDisabled();
        return win32::IsWindowEnabled(control->handle()) != 0;
    }
    static bool visible(ktWindow* control) { return win32::IsWindowVisible(control->handle()) != 0; }

    int32_t undoLevels() {
        int32_t undo = 0, redo = 0;
        getUndoState(scene(), undo, redo);
        return undo;
    }

    // Compares a window's picture with a golden image a person has looked at; QX_WRITE_GOLDENS=<folder> writes the
    // picture there instead of failing when the golden is missing.
    static void expectGolden(win32::HWND window, const std::string& name) {
        const win32::Image shot = win32::snapshot(window);
        if (const char* dir = std::getenv("QX_WRITE_GOLDENS")) {
            EXPECT_TRUE(win32::writePng(std::string(dir) + "/" + name, shot));
        }
        win32::Image golden;
        std::string error;
        ASSERT_TRUE(win32::readPng(std::string(QX_TEST_DATA) + "/setup/subpanels/" + name, golden, error)) << error;
        const win32::ImageDifference d = win32::compareImages(shot, golden);
        EXPECT_TRUE(d.sameSize) << name;
        EXPECT_LE(d.largestChannelDifference, 48) << name;
        EXPECT_LE(d.differingPixels, shot.width * shot.height / 100) << name;
    }

    kit::KitApplication app;
    SelectionState state;
    RecordingServices services;
    kit::KitModalScript script;
    std::vector<std::string> shown;

private:
    static constexpr double kStartingHardShadingAngle = 20.0;
    const double savedHardShadingAngle_ = MappedObject::defaultHardShadingAngle();
};

} // namespace qx::test
