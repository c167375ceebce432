// Fuzz target: a light library file (".ktl": a scene block of lights, then light swatch blocks with their cells and
// thumbnails) read by the light manager into a light-bin scene, appended to a bin that holds a swatch already.
// Whatever the bytes, the read must end without touching memory it does not own, take nothing from a file it could
// not read, and leave a bin whose swatches all name lights of the light-bin scene and write themselves again.
#include "bins/QuendLightManager.h"
#include "bins/QuendLightStyle.h"
#include "bins/StyleBin.h"
#include "fuzz/LibraryFuzz.h"
#include "scene/camera/LightX.h"
#include "scene/doc/SceneX.h"
#include "tests/scene/io/MemorySceneStream.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qx::fuzz::withInputFile("ktl", data, size, [](const char* path) {
        qx::SceneX lightBin("##Quendrix Light Bin Scene##");
        auto* kept = new qx::LightX(&lightBin, "Light 1");
        qx::QuendLightManager manager;
        (void)manager.bin().placeItem(new qx::QuendLightStyle(&lightBin, kept, qx::CopyMode::kReuse), 0, 0);
        qx::fuzz::loadOrTrap(manager, lightBin, path, manager.bin().count());
        for (int32_t i = 0; i < manager.bin().count(); ++i) {
            auto* swatch = dynamic_cast<qx::QuendLightStyle*>(manager.bin().item(i));
            if (swatch == nullptr || swatch->light() == nullptr || swatch->light()->owner() != &lightBin)
                __builtin_trap();
            qx::test::MemorySceneStream out(&lightBin);
            (void)swatch->writeObject(out);
        }
        manager.clearBin();
    });
    return 0;
}
