// Fuzz target: scene text holding text profiles with their settings and glyph lines. Whatever the text, reading
// must end, and every text profile that was read must survive laying out and flattening at two steps, its bounds,
// a copy and being written again.
#include "scene/doc/SceneX.h"
#include "scene/member/MemberClassTable.h"
#include "shapes/text/ProfileT.h"
#include "shapes/text/TextSettings.h"

#include "tests/scene/io/MemorySceneStream.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qx::resetMemberClasses();
    qx::registerProfileTClass();
    // Reading never opens a font; without a default font every profile starts from what the text gives it.
    qx::setDefaultFontPath("");
    std::string text(reinterpret_cast<const char*>(data), size);

    qx::test::MemorySceneStream in(nullptr, text);
    in.pop();
    std::unique_ptr<qx::SceneX> scene(qx::readSceneFromStream(in));
    if (!scene) {
        if (in.depth() != 0) std::abort();
        return 0;
    }
    for (int32_t i = 0; i < scene->profileCount(); ++i) {
        auto* p = static_cast<qx::Profile*>(scene->memberAt(8, i));
        for (double step : {0.5, 2.0}) {
            uint32_t stamp = 0;
            p->getOutlines(step, 20, &stamp);
            p->bounds();
        }
        if (std::string(p->className()) != "ProfileT") continue;
        auto* t = static_cast<qx::ProfileT*>(p);
        qx::ProfileT copy(scene.get(), "fuzz copy", *t);
        copy.getOutlines(1.0, 20, nullptr);
    }
    qx::test::MemorySceneStream out(nullptr);
    out.pop();
    scene->writeObject(out);
    return 0;
}
