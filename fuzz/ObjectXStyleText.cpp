// Fuzz target: the scene text of an object style (track flags, profile and material names, numbers, part lines, the
// two interval blocks, mitre words) read into a style of a small scene that holds profiles of three curve counts,
// a material and a member of another kind. Whatever the text, reading must end without touching memory it does
// not own; the style must then write itself, answer its getters, sync its interval sets, and be copied into
// another scene in every mode and assigned both ways.
#include "scene/camera/LightX.h"
#include "scene/doc/SceneX.h"
#include "scene/material/MaterialX.h"
#include "scene/style/ObjectXStyle.h"
#include "tests/scene/style/StyleTestSupport.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace qx;
    const std::string input(reinterpret_cast<const char*>(data), size);
    test::registerStubProfiles();
    {
        SceneX scene;
        new test::StubProfile(&scene, "one", "ProfileI", 1);
        new test::StubProfile(&scene, "three", "ProfileL", 3);
        new test::StubProfile(&scene, "none", "ProfileT", 0);
        new MaterialX(&scene, "gold");
        new LightX(&scene, "lamp");
        auto* style = new ObjectXStyle(&scene, "style", 15);
        test::TextStream in(input);
        for (int32_t commands = 0; in.canRead() && commands < 10000; ++commands)
            if (in.runCommandLoop(*style) != 0) break;

        test::textOf(*style);
        style->syncPerimPropertySets();
        style->syncHolePropertySets();
        style->perimCurves(0.1, 20);
        style->holeCurves(0.1, 20);
        for (int32_t i = -1; i <= 6; ++i) style->material(i);
        style->markChanged();

        SceneX other;
        new LightX(&other, "gold");
        for (CopyMode mode : {CopyMode::kOverwrite, CopyMode::kReuse, CopyMode::kCopyAnew, CopyMode::kCopy,
                              CopyMode::kRestore, CopyMode::kSnapshot}) {
            SceneX target;
            auto* copy = new ObjectXStyle(&target, *style, mode);
            test::textOf(*copy);
        }
        auto* mine = new ObjectXStyle(&other, "mine", 15);
        mine->assign(*style);
        mine->assignReusing(*style);
        test::textOf(*mine);
    }
    resetMemberClasses();
    return 0;
}
