// Fuzz target: a light library file (".ktl": a scene block of lights, then light swatch blocks with their cells and
// thumbnails) read by the light manager into a light-bin scene, appended to a bin that holds a swatch already.
// Whatever the bytes, the read must end without touching memory it does not own, take nothing from a file it could
// not read, and leave a bin whose swatches all name lights of the light-bin scene and write themselves again.
#include "bins/QuendLightManager.h"
#include "bins/QuendLightStyle.h"
#include "bins/StyleBin.h"
#include "scene/camera/LightX.h"
#include "scene/core/Diagnostics.h"
#include "scene/doc/SceneX.h"
#include "scene/io/DiskFile.h"
#include "tests/scene/io/MemorySceneStream.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    char path[] = "/tmp/qx-fuzz-ktl-XXXXXX";
    const int fd = ::mkstemp(path);
    if (fd < 0) return 0;
    const bool written = ::write(fd, data, size) == static_cast<ssize_t>(size);
    ::close(fd);
    if (written) {
        qx::DiagnosticsCapture quiet;
        qx::SceneX lightBin("##Quendrix Light Bin Scene##");
        auto* kept = new qx::LightX(&lightBin, "Light 1");
        qx::QuendLightManager manager;
        (void)manager.bin().placeItem(new qx::QuendLightStyle(&lightBin, kept, 1), 0, 0);
        const int32_t before = manager.bin().count();
        qx::DiskFile file(path);
        if (file.openRead() == 0) {
            const int32_t result = manager.loadLibraryInto(lightBin, file, false);
            file.close();
            if (result != 0 && manager.bin().count() != before) __builtin_trap();
        }
        for (int32_t i = 0; i < manager.bin().count(); ++i) {
            auto* swatch = dynamic_cast<qx::QuendLightStyle*>(manager.bin().item(i));
            if (swatch == nullptr || swatch->light() == nullptr || swatch->light()->owner() != &lightBin)
                __builtin_trap();
            qx::test::MemorySceneStream out(&lightBin);
            (void)swatch->writeObject(out);
        }
        manager.clearBin();
    }
    std::remove(path);
    return 0;
}
