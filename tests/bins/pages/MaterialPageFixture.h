// The fixture of the material pages' tests: the kit application with the bins, a selection state over its scene
// that the pages use, and the material editor and palette built on it.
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

inline SelectionState*& fixtureSelection() {
    static SelectionState* selection = nullptr;
    return selection;
}

class MaterialPageFixture : public MaterialBinTest {
protected:
    void SetUp() override {
        selection_.setScene(&scene());
        fixtureSelection() = &selection_;
        setMaterialSelectionSource([] { return fixtureSelection(); });
        editor_ = std::make_unique<MaterialEditTab>(ktRect(0, 0, 320, 414), nullptr);
        palette_ = std::make_unique<MaterialPaletteTab>(ktRect(0, 0, 304, 137), nullptr);
    }
    void TearDown() override {
        palette_.reset();
        editor_.reset();
        setMaterialSelectionSource(nullptr);
        fixtureSelection() = nullptr;
    }

    MaterialEditTab& editor() { return *editor_; }
    MaterialPaletteTab& palette() { return *palette_; }
    SelectionState& selection() { return selection_; }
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

    SelectionState selection_;
    std::unique_ptr<MaterialEditTab> editor_;
    std::unique_ptr<MaterialPaletteTab> palette_;
};

} // namespace qx::test
