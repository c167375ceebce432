// Fuzz target: scene text holding extruded objects, read into a new scene with the shape classes registered.
// Whatever the text, reading must end, and every object that was read must answer for its mesh, box, caches,
// triangles, group and materials, and write itself again.
#include "scene/doc/SceneX.h"
#include "scene/member/MemberClassTable.h"
#include "shapes/ShapeClasses.h"
#include "shapes/object/ObjectX.h"

#include "tests/scene/io/MemorySceneStream.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qx::resetMemberClasses();
    qx::registerShapeClasses();
    qx::test::MemorySceneStream in(nullptr, std::string(reinterpret_cast<const char*>(data), size));
    in.pop();
    std::unique_ptr<qx::SceneX> scene(qx::readSceneFromStream(in));
    if (!scene) {
        if (in.depth() != 0) std::abort();
        return 0;
    }
    for (int32_t i = 0; i < scene->objectCount(); ++i) {
        if (std::string(scene->object(i)->className()) != "ObjectX") continue;
        auto* o = static_cast<qx::ObjectX*>(scene->object(i));
        uint32_t stamp = 0;
        o->getMesh(i & 1, &stamp);
        qx::Box3 box;
        o->localBounds(box, 0);
        o->worldNormalArray();
        o->groupIndex();
        o->isOpenOrTransparent(true);
        o->sameMaterials(1, *scene->object(0));
        qx::SurfaceHit hit{i, 0, 1, 3};
        qx::TriangleSetup setup;
        o->setupTriangle(hit, setup);
        o->polygonMaterial(0);
        o->setHardShadingAngle(o->hardShadingAngle(), true);
    }
    qx::test::MemorySceneStream out(nullptr);
    out.pop();
    scene->writeObject(out);
    return 0;
}
