// Fuzz target: a lighting-style library file (".kdi": style blocks, each with its cell, picture, description and its
// own scene block of lights) read by the lighting-style manager and appended to an empty bin. Whatever the bytes, the
// read must end without touching memory it does not own, take nothing from a file it could not read, and leave a bin
// whose styles all hold a scene and write themselves again.
#include "bins/QuendLightingStyle.h"
#include "bins/QuendLightingStyleManager.h"
#include "bins/StyleBin.h"
#include "kt/window/ModalLoop.h"
#include "platform/win32/InputDriver.h"
#include "scene/core/Diagnostics.h"
#include "scene/doc/SceneX.h"
#include "scene/io/DiskFile.h"
#include "tests/scene/io/MemorySceneStream.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    char path[] = "/tmp/qx-fuzz-kdi-XXXXXX";
    const int fd = ::mkstemp(path);
    if (fd < 0) return 0;
    const bool written = ::write(fd, data, size) == static_cast<ssize_t>(size);
    ::close(fd);
    if (written) {
        qx::DiagnosticsCapture quiet;
        // Names of a library may clash among themselves; each load asks at most two questions, answered as the
        // first byte says (replace, rename or ignore).
        const win32::LONG_PTR button = size > 0 ? 1 + data[0] % 3 : 2;
        while (win32::driver::scriptStepsLeft() < 2) {
            win32::driver::expectModal(win32::driver::ModalKind::Dialog, [button](const win32::driver::ModalEntry&) {
                // The third button of the alert has a control id of its own.
                return button == 3 ? static_cast<win32::LONG_PTR>(qx::kAlertButton3Id) : button;
            });
        }
        qx::SceneX scene("target");
        qx::QuendLightingStyleManager manager;
        qx::DiskFile file(path);
        if (file.openRead() == 0) {
            const int32_t result = manager.loadLibraryInto(scene, file, false);
            file.close();
            if (result != 0 && manager.bin().count() != 0) __builtin_trap();
        }
        for (int32_t i = 0; i < manager.bin().count(); ++i) {
            auto* style = dynamic_cast<qx::QuendLightingStyle*>(manager.bin().item(i));
            if (style == nullptr || style->scene() == nullptr || style->owner() != &scene) __builtin_trap();
            qx::test::MemorySceneStream out(&scene);
            (void)style->writeObject(out);
        }
        manager.clearBin();
    }
    std::remove(path);
    return 0;
}
