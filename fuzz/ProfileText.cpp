// Fuzz target: scene text holding artwork and layer-cycling profiles with their nested curves, and a material
// interval block. Whatever the text, reading must end, and every profile that was read must survive building its
// outlines at several frames, its bounds and being written again.
#include "scene/doc/SceneX.h"
#include "scene/member/FrameValues.h"
#include "scene/member/MemberClassTable.h"
#include "scene/profile/LayerProfileClass.h"
#include "scene/profile/ProfileM.h"
#include "scene/profile/ProfileProperty.h"
#include "shapes/illustrator/ProfileI.h"

#include "tests/scene/io/MemorySceneStream.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qx::resetMemberClasses();
    qx::resetFrameValues();
    qx::registerProfileIClass();
    std::string text(reinterpret_cast<const char*>(data), size);

    qx::test::MemorySceneStream in(nullptr, text);
    in.pop();
    std::unique_ptr<qx::SceneX> scene(qx::readSceneFromStream(in));
    if (!scene) {
        if (in.depth() != 0) std::abort();
    } else {
        for (int32_t frame = 0; frame < 4; ++frame) {
            qx::setCurrentFrame(frame);
            for (int32_t i = 0; i < scene->profileCount(); ++i) {
                auto* p = static_cast<qx::Profile*>(scene->memberAt(8, i));
                uint32_t stamp = 0;
                p->getOutlines(0.5, 20, &stamp);
                p->bounds();
                p->markChanged();
                if (qx::InputProfile2* curves = p->sourceCurves()) {
                    qx::Array<double> params;
                    for (int32_t c = 0; c < curves->curveCount(); ++c) {
                        curves->curve(c).vertexParameters(params);
                        qx::Point2 normal;
                        curves->curve(c).evaluate(0.5, &normal);
                    }
                }
            }
        }
        qx::test::MemorySceneStream out(nullptr);
        out.pop();
        scene->writeObject(out);
    }

    // The same bytes as the lines of an interval block.
    qx::ProfileProperty property;
    property.reset();
    qx::test::MemorySceneStream block(nullptr, text);
    (void)block.runCommandLoop(property); // any outcome will do: the target looks for faults, not results
    qx::test::MemorySceneStream out(nullptr);
    property.write(out);
    qx::resetLayerProfileClass();
    return 0;
}
