// Fuzz target: material library files read by the material manager of an application with its bins. Whatever the
// file, the load must end without touching memory it does not own, leave a bin whose swatches all stand for
// materials of the scene, and the bin must save again. A clash question that the harness cannot answer ends that
// input's load (the window layer refuses unscripted dialogs), which must leave the bin usable too.
#include "bins/BinManagers.h"
#include "bins/QuendBinItem.h"
#include "bins/QuendMaterialManager.h"
#include "bins/StyleBin.h"
#include "host/Application.h"
#include "host/EffectMain.h"
#include "platform/win32/Desktop.h"
#include "scene/core/Diagnostics.h"
#include "scene/doc/SceneX.h"
#include "scene/io/DiskFile.h"
#include "scene/project/QuendSceneManager.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace {

struct Harness {
    Harness() {
        qx::moduleStartup();
        qx::installBinApplicationParts();
        app = std::make_unique<qx::EffectApplication>();
        app->init();
        (void)app->sceneManager()->newScene(nullptr, false);
        char pattern[] = "/tmp/qx-fuzz-library-XXXXXX";
        const int fd = ::mkstemp(pattern);
        if (fd >= 0) ::close(fd);
        path = pattern;
    }
    ~Harness() { std::remove(path.c_str()); }
    std::unique_ptr<qx::EffectApplication> app;
    std::string path;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Harness harness;
    qx::DiagnosticsCapture quiet;
    qx::QuendMaterialManager* manager = qx::currentMaterialManager();
    qx::SceneX* scene = harness.app->scene();
    if (manager == nullptr || scene == nullptr) __builtin_trap();
    if (std::FILE* f = std::fopen(harness.path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    for (bool replace : {false, true}) {
        qx::DiskFile in(harness.path.c_str());
        if (in.openRead() != 0) return 0;
        try {
            (void)manager->loadLibrary(in, replace);
        } catch (const std::exception&) {
            win32::resetDesktop();
        }
    }
    qx::StyleBin& bin = manager->bin();
    for (int32_t i = 0; i < bin.count(); ++i) {
        qx::QuendBinItem* swatch = bin.item(i);
        if (swatch->namedMember() != nullptr && scene->findMaterial(swatch->name()) == nullptr) __builtin_trap();
    }
    const std::string saved = harness.path + ".saved";
    (void)manager->saveLibraryFile(saved.c_str());
    std::remove(saved.c_str());
    manager->clear();
    scene->purgeUnused(1);
    return 0;
}
