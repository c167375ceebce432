// Glyphs under library edges with a wide flat step at one height, whose rings the offset repaired: only rings stopped
// at a channel's middle fold in the step where the count with a margin cannot see it, and only those are counted
// again for the step alone. The rest are left as the count with a margin clears them, and must still be clean solids.
#include "scene/core/Diagnostics.h"
#include "scene/doc/DefaultScene.h"
#include "scene/doc/SceneX.h"
#include "scene/profile/EdgeLibrary.h"
#include "scene/style/ObjectXStyle.h"
#include "shapes/ShapeClasses.h"
#include "shapes/object/ObjectX.h"
#include "shapes/text/ProfileT.h"
#include "tests/shapes/build/SolidCheck.h"
#include "tests/shapes/text/TextTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace qx {
namespace {

class FlatStepRecount : public test::WithEdgeLibrary {};

// Each glyph alone, at the final quality, with both mitres: closed, enclosing volume, no walls crossing or meeting.
TEST_F(FlatStepRecount, RepairedRingsOverAFlatStepBuildCleanSolids) {
    struct Case {
        const char* font; // a Type 1 face of fonts-urw-base35
        const char* glyphs;
        const char* edge;
        double depth;
    };
    const Case cases[] = {
        // Rims left at their full width, a flat step at their back: the offset pulls the ring back in the crotches of
        // the serifs and collapses runs in the bowls, with no stop at a middle (the fast mitre, and at the deep bevel
        // the complex one too).
        {"NimbusRoman-Regular.pfb", "en3", "Outline, Rounded Box", 24},
        {"NimbusRoman-Regular.pfb", "Hr", "Outline", 24},
        {"NimbusRoman-Regular.pfb", "de", "Outline, Box", 72},
        {"NimbusRoman-Regular.pfb", "dD", "Outline, Pressed Box", 72},
        // Rings stopped at a channel's middle over the same step: folded there, and held in till it clears.
        {"C059-Roman.pfb", "W", "Outline, Box", 72},
        {"C059-Roman.pfb", "d", "Flare, Curved", 72},
    };
    for (const Case& c : cases) {
        const std::string font = std::string("/usr/share/fonts/X11/Type1/") + c.font;
        ASSERT_TRUE(std::filesystem::exists(font)) << font << " is not installed (scripts/setup installs it)";
        const int32_t edge = findLibraryProfile(c.edge);
        ASSERT_GE(edge, 0) << c.edge;
        for (const char* g = c.glyphs; *g != 0; ++g) {
            SceneX scene;
            auto* profile = new ProfileT(&scene, "text");
            ASSERT_EQ(profile->setFont(font.c_str(), -1), 0) << font;
            profile->setText(std::string(1, *g).c_str());
            Profile* bevel = createLibraryProfile(&scene, edge);
            ASSERT_NE(bevel, nullptr) << c.edge;
            const auto [style, object] = test::styledText(scene, bevel->name(), c.depth);
            for (const int32_t mitre : {0, 1}) {
                style->setMitreMethod(mitre);
                DiagnosticsCapture capture;
                PolyMesh* mesh = object->getMesh(1, nullptr);
                ASSERT_NE(mesh, nullptr);
                const test::SolidReport r = test::checkSolid(*mesh);
                EXPECT_TRUE(r.closed() && r.volume > 0 && r.crossingWalls == 0)
                    << c.font << " '" << *g << "' \"" << c.edge << "\" depth " << c.depth << " mitre " << mitre << ": "
                    << r.describe();
            }
        }
    }
}

} // namespace
} // namespace qx
