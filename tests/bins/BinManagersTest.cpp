// The application's bins: the four managers answer by kind, and the placed swatches of the light, object-style and
// lighting-style bins travel through a project and come back where they were.
#include "bins/BinManagers.h"
#include "bins/QuendLightManager.h"
#include "bins/QuendLightStyle.h"
#include "bins/QuendLightingStyle.h"
#include "bins/QuendLightingStyleManager.h"
#include "bins/QuendMaterialManager.h"
#include "bins/QuendObjectStyle.h"
#include "bins/QuendObjectStyleManager.h"
#include "bins/StyleBin.h"
#include "scene/camera/LightX.h"
#include "scene/core/Diagnostics.h"
#include "scene/doc/SceneX.h"
#include "scene/project/QuendSceneManager.h"
#include "scene/style/ObjectXStyle.h"
#include "tests/bins/BinFixtures.h"
#include "tests/bins/MaterialFixtures.h"
#include "tests/scene/io/FakeHostHandles.h"

#include <gtest/gtest.h>

#include <string>

namespace qx::test {
namespace {

TEST(BinManagers, EachKindHasItsManager) {
    // Declared before the kit, so it is destroyed after it and is in place for the kit's whole
    // life.
    DiagnosticsCapture quiet;
    kit::KitApplication kit{binOptions(false)};
    ApplicationPort& app = currentApplication();
    EXPECT_NE(dynamic_cast<QuendObjectStyleManager*>(app.binManager(BinKind::kObjectStyles)), nullptr);
    EXPECT_NE(dynamic_cast<QuendMaterialManager*>(app.binManager(BinKind::kMaterials)), nullptr);
    EXPECT_NE(dynamic_cast<QuendLightManager*>(app.binManager(BinKind::kLights)), nullptr);
    EXPECT_NE(dynamic_cast<QuendLightingStyleManager*>(app.binManager(BinKind::kLightingStyles)), nullptr);
    // Camera views are a bin kind without a manager, so callers must expect null for it.
    EXPECT_EQ(app.binManager(BinKind::kCameraViews), nullptr);
}

TEST(BinManagers, AProjectRoundTripKeepsTheLightObjectStyleAndLightingStyleBins) {
    DiagnosticsCapture quiet;
    kit::KitApplication kit{binOptions(false)};
    SceneX& scene = kit.scene();
    QuendLightManager& lights = *currentLightManager();
    QuendObjectStyleManager& objectStyles = *currentObjectStyleManager();
    QuendLightingStyleManager& lightingStyles = *currentLightingStyleManager();

    // Each bin gets one swatch at a place of its own: light at 0 2, object style at 1 0, lighting
    // style at 0 0. After loading, each is looked up by exactly these coordinates.
    ASSERT_NE(lights.addLight(scene.light(1), 0, 2), nullptr);
    auto* gold = new ObjectXStyle(&scene, "gold", ObjectXStyle::kAllParts);
    auto* swatch = new QuendObjectStyle(&scene, gold, CopyMode::kReuse);
    swatch->setDescription("for titles");
    ASSERT_TRUE(objectStyles.bin().placeItem(swatch, 1, 0));
    auto* style = new QuendLightingStyle(&scene, &scene);
    style->setDescription("the rig");
    ASSERT_TRUE(lightingStyles.bin().placeItem(style, 0, 0));

    FakeHostHandles handles;
    const std::string text = projectText(kit.document(), handles);
    // Checked before loading, so that a block missing from the text is told apart from one that
    // was written but not read back.
    for (const char* block : {"begin QuendLightStyle", "begin QuendObjectStyle", "begin QuendLightingStyle"}) {
        EXPECT_NE(text.find(block), std::string::npos) << block;
    }

    HostHandle h = handles.make(text);
    // The text is loaded over the same document. From here on the test asks the managers and the
    // document for their objects again instead of using the pointers it took before the load.
    ASSERT_EQ(kit.document().loadFromHandle(handles, h, false, 0, false), 0);
    ASSERT_EQ(lights.bin().count(), 1);
    auto* light = dynamic_cast<QuendLightStyle*>(lights.bin().itemAt(0, 2));
    ASSERT_NE(light, nullptr);
    ASSERT_NE(light->light(), nullptr);
    // A light swatch's light belongs to the light bin's own scene, while the object style checked
    // further down belongs to the project's scene.
    EXPECT_EQ(light->light()->owner(), kit.document().lightBinScene());
    ASSERT_EQ(objectStyles.bin().count(), 1);
    auto* back = dynamic_cast<QuendObjectStyle*>(objectStyles.bin().itemAt(1, 0));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->description(), "for titles");
    ASSERT_NE(back->style(), nullptr);
    EXPECT_EQ(back->style()->owner(), kit.document().scene());
    ASSERT_EQ(lightingStyles.bin().count(), 1);
    auto* rig = dynamic_cast<QuendLightingStyle*>(lightingStyles.bin().itemAt(0, 0));
    ASSERT_NE(rig, nullptr);
    EXPECT_EQ(rig->description(), "the rig");
    ASSERT_NE(rig->scene(), nullptr);
    // The lighting style carries a scene of its own, compared here only by its number of lights.
    EXPECT_EQ(rig->scene()->lightCount(), kit.document().scene()->lightCount());
    // Written again, the project's bins read the same.
    const std::string again = projectText(kit.document(), handles);
    const std::string from = "begin QuendObjectStyle";
    // Only the text from the first object style block to the end is compared; differences before
    // it go unnoticed. Should that block be absent, find gives npos and substr throws.
    EXPECT_EQ(again.substr(again.find(from)), text.substr(text.find(from)));
}

} // namespace
} // namespace qx::test
