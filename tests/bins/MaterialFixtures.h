// An application with the bins (the material manager among them) on the Set-Up test kit, and small helpers that
// make materials and material swatches in its scene.
#pragma once

#include "bins/BinManagers.h"
#include "bins/QuendMaterialManager.h"
#include "bins/QuendMaterialStyle.h"
#include "bins/StyleBin.h"
#include "scene/doc/SceneX.h"
#include "scene/material/MaterialX.h"
#include "tests/bins/BinFixtures.h"
#include "tests/setup/kit/KitApplication.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace qx::test {

inline kit::KitOptions binOptions(bool windows = true) {
    static BinApplicationParts parts;
    kit::KitOptions options;
    options.parts = &parts;
    options.headlessWindows = windows;
    return options;
}

class MaterialBinTest : public testing::Test {
protected:
    explicit MaterialBinTest(kit::KitOptions options = binOptions()) : kit(std::move(options)) {}

    QuendMaterialManager& manager() { return *currentMaterialManager(); }
    StyleBin& bin() { return manager().bin(); }
    SceneX& scene() { return kit.scene(); }

    MaterialX* material(const char* name, float red, double transparency = 0) {
        auto* m = new MaterialX(&scene(), name);
        m->setDiffuse(ColorRGBA(red, 0.25f, 0.5f, 1.0f));
        m->setTransparency(transparency);
        return m;
    }
    // A swatch of a new material filed at (row, column) (unplaced for -1).
    QuendMaterialStyle* swatch(const char* name, int32_t row, int32_t column, float red = 0.5f) {
        QuendMaterialStyle* s = manager().addMaterial(material(name, red));
        EXPECT_TRUE(bin().placeItem(s, row, column));
        return s;
    }

    kit::KitApplication kit;
};

} // namespace qx::test
