// Fuzz target: the contents of a "begin SceneX" block read into a new scene with the scene library's own member
// classes (cameras, lights, groups). Whatever the text, reading must end, a failed scene must leave nothing on the
// stack, and a scene that was read must survive selection, deletion, purge, fitting and writing.
#include "scene/camera/CameraX.h"
#include "scene/camera/LightX.h"
#include "scene/doc/SceneX.h"
#include "scene/member/MemberClassTable.h"

#include "tests/scene/io/MemorySceneStream.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qx::resetMemberClasses();
    qx::test::MemorySceneStream in(nullptr, std::string(reinterpret_cast<const char*>(data), size));
    in.pop();
    std::unique_ptr<qx::SceneX> scene(qx::readSceneFromStream(in));
    if (!scene) {
        if (in.depth() != 0) std::abort();
        return 0;
    }
    for (int32_t i = 0; i < scene->cameraCount(); ++i) {
        qx::CameraX* cam = scene->camera(i);
        cam->fitSelected(0.1);
        cam->worldPickRay(0.25, 0.75);
        cam->frameRect({0, 640, 0, 480}, 1.5);
        cam->viewportProjection(1, 1.2, 0.1, 0.1);
    }
    for (int32_t i = 0; i < scene->lightCount(); ++i) {
        qx::LightX* light = scene->light(i);
        light->updateDirection();
        light->diffuseFactor(qx::Vector3(1, 2, 3), qx::Vector3(0, 0, 1));
        light->specularColor(qx::Vector3(0, 0, 10), qx::Vector3(1, 2, 3), qx::Vector3(0, 0, 1), 20);
        light->shadowFactor(qx::Vector3(1, 2, 3));
    }
    scene->bounds();
    scene->purgeUnused(1);
    qx::test::MemorySceneStream out(nullptr);
    out.pop();
    scene->writeObject(out);
    scene->deleteSelection();
    return 0;
}
