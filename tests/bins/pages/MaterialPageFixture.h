// The fixture of the material pages' tests: the kit application with the bins and a Set-Up side that holds nothing
// but a selection state over its scene (the one the pages use), and the material editor and palette built on it.
//
//     class MyTest : public test::MaterialPageFixture {};
//     TEST_F(MyTest, ...) { editor().loadMaterial(nullptr); ... send(MaterialEditTab::kBumpinessId, 0); }
#pragma once

#include "bins/pages/MaterialEditTab.h"
#include "bins/pages/MaterialPageSet.h"
#include "bins/pages/MaterialPaletteTab.h"
#include "kt/window/ktEvent.h"
#include "scene/doc/UndoHistory.h"
#include "setup/selection/SelectionState.h"
#include "tests/bins/MaterialFixtures.h"

#include <memory>

namespace qx::test {

// A Set-Up side without windows or panel: the application's selection and nothing else.
class SelectionSide : public ApplicationSetupSide, public SelectionOwner {
public:
    ViewerPort* setupViewer() override { return nullptr; }
    ViewerPort* panelViewer() override { return nullptr; }
    ViewerPort* currentViewer() override { return nullptr; }
    bool request(SetupRequest, SceneX*, int32_t) override { return false; }
    void releasePanel() override {}
    SelectionState& selection() override { return selection_; }

private:
    SelectionState selection_;
};

class SelectionSideParts : public BinApplicationParts {
public:
    std::unique_ptr<ApplicationSetupSide> createSetupSide(EffectApplication&) override {
        return std::make_unique<SelectionSide>();
    }
};

inline kit::KitOptions selectionSideOptions() {
    static SelectionSideParts parts;
    kit::KitOptions options = binOptions();
    options.parts = &parts;
    return options;
}

class MaterialPageFixture : public MaterialBinTest {
protected:
    MaterialPageFixture() : MaterialBinTest(selectionSideOptions()) {}
    void SetUp() override {
        ASSERT_NE(currentSelectionState(), nullptr);
        selection().setScene(&scene());
        editor_ = std::make_unique<MaterialEditTab>(ktRect(0, 0, 320, 414), nullptr);
        palette_ = std::make_unique<MaterialPaletteTab>(ktRect(0, 0, 304, 137), nullptr);
    }
    void TearDown() override {
        palette_.reset();
        editor_.reset();
    }

    MaterialEditTab& editor() { return *editor_; }
    MaterialPaletteTab& palette() { return *palette_; }
    SelectionState& selection() { return *currentSelectionState(); }
    void send(int32_t id, int32_t value, bool shift = false) {
        ktEvent e(editor_.get());
        e.setType(ktEvent::Command);
        e.id = id;
        e.value = value;
        e.shift = shift;
        EXPECT_FALSE(editor_->onCommand(e));
    }
    void binCommand(int32_t value) {
        ktEvent e(editor_.get());
        e.setType(ktEvent::Command);
        e.id = 10308;
        e.value = value;
        editor_->doBinCommand(e);
    }
    void materialCommand(int32_t value) { send(MaterialEditTab::kCommandsMenuId, value); }
    int32_t undoLevels() {
        int32_t undos = 0, redos = 0;
        getUndoState(scene(), undos, redos);
        return undos;
    }

    std::unique_ptr<MaterialEditTab> editor_;
    std::unique_ptr<MaterialPaletteTab> palette_;
};

} // namespace qx::test
