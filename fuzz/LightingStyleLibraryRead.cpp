// Fuzz target: a lighting-style library file (".kdi": style blocks, each with its cell, picture, description and its
// own scene block of lights) read by the lighting-style manager and appended to an empty bin. Whatever the bytes, the
// read must end without touching memory it does not own, take nothing from a file it could not read, and leave a bin
// whose styles all hold a scene and write themselves again.
#include "bins/QuendLightingStyle.h"
#include "bins/QuendLightingStyleManager.h"
#include "bins/StyleBin.h"
#include "fuzz/LibraryFuzz.h"
#include "scene/doc/SceneX.h"
#include "tests/scene/io/MemorySceneStream.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qx::fuzz::withInputFile("kdi", data, size, [data, size](const char* path) {
        qx::fuzz::answerClashes(data, size);
        qx::SceneX scene("target");
        qx::QuendLightingStyleManager manager;
        qx::fuzz::loadOrTrap(manager, scene, path, 0);
        for (int32_t i = 0; i < manager.bin().count(); ++i) {
            auto* style = dynamic_cast<qx::QuendLightingStyle*>(manager.bin().item(i));
            if (style == nullptr || style->scene() == nullptr || style->owner() != &scene) __builtin_trap();
            qx::test::MemorySceneStream out(&scene);
            (void)style->writeObject(out);
        }
        manager.clearBin();
    });
    return 0;
}
