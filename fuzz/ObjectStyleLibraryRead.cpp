// Fuzz target: an object-style library file (".kts": a scene block of styles with their materials and profiles, then
// swatch blocks with their cells, pictures, descriptions and marks) read by the object-style manager and merged into
// an empty scene. Whatever the bytes, the read must end without touching memory it does not own, take nothing from a
// file it could not read, and leave a bin whose swatches all name styles of the scene and write themselves again.
#include "bins/QuendObjectStyle.h"
#include "bins/QuendObjectStyleManager.h"
#include "bins/StyleBin.h"
#include "kt/window/ModalLoop.h"
#include "platform/win32/InputDriver.h"
#include "scene/core/Diagnostics.h"
#include "scene/doc/SceneX.h"
#include "scene/io/DiskFile.h"
#include "scene/style/ObjectXStyle.h"
#include "tests/scene/io/MemorySceneStream.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    char path[] = "/tmp/qx-fuzz-kts-XXXXXX";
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
        {
            qx::QuendObjectStyleManager manager;
            qx::DiskFile file(path);
            if (file.openRead() == 0) {
                const int32_t result = manager.loadLibraryInto(scene, file, false);
                file.close();
                if (result != 0 && manager.bin().count() != 0) __builtin_trap();
            }
            for (int32_t i = 0; i < manager.bin().count(); ++i) {
                auto* swatch = dynamic_cast<qx::QuendObjectStyle*>(manager.bin().item(i));
                if (swatch == nullptr || swatch->style() == nullptr || swatch->style()->owner() != &scene)
                    __builtin_trap();
                qx::test::MemorySceneStream out(&scene);
                (void)swatch->writeObject(out);
            }
            manager.clearBin();
        }
    }
    std::remove(path);
    return 0;
}
