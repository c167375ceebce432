// Fuzz target: an object-style library file (".kts": a scene block of styles with their materials and profiles, then
// swatch blocks with their cells, pictures, descriptions and marks) read by the object-style manager and merged into
// an empty scene. Whatever the bytes, the read must end without touching memory it does not own, take nothing from a
// file it could not read, and leave a bin whose swatches all name styles of the scene and write themselves again.
#include "bins/QuendObjectStyle.h"
#include "bins/QuendObjectStyleManager.h"
#include "bins/StyleBin.h"
#include "fuzz/LibraryFuzz.h"
#include "scene/doc/SceneX.h"
#include "scene/style/ObjectXStyle.h"
#include "tests/scene/io/MemorySceneStream.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qx::fuzz::withInputFile("kts", data, size, [data, size](const char* path) {
        qx::fuzz::answerClashes(data, size);
        qx::SceneX scene("target");
        {
            qx::QuendObjectStyleManager manager;
            qx::fuzz::loadOrTrap(manager, scene, path, 0);
            for (int32_t i = 0; i < manager.bin().count(); ++i) {
                auto* swatch = dynamic_cast<qx::QuendObjectStyle*>(manager.bin().item(i));
                if (swatch == nullptr || swatch->style() == nullptr || swatch->style()->owner() != &scene)
                    __builtin_trap();
                qx::test::MemorySceneStream out(&scene);
                (void)swatch->writeObject(out);
            }
            manager.clearBin();
        }
    });
    return 0;
}
