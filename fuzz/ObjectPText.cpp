// Fuzz target: imported objects read from scene text. Whatever the text, reading must end, and every object read
// must answer for its mesh (bounds, world caches, shading records of every fan triangle, the same prepared as not,
// picks and the selection volume) without reading outside it, and write itself again.
#include "scene/doc/SceneX.h"
#include "scene/member/ObjectPlacement.h"
#include "scene/object/ObjectP.h"

#include "tests/scene/doc/TextStream.h"

#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qx::SceneX scene;
    qx::test::TextStream in(std::string(reinterpret_cast<const char*>(data), size));
    (void)qx::readSceneFromStream(in, scene); // a fuzz target: what was read before a failure is used all the same

    qx::ConvexVolume volume({{0, 0, 0}, {0, 0, 1}}, {{1, 0, 0}, {1, 0, 1}}, {{0, 1, 0}, {0, 1, 1}},
                            {{1, 1, 0}, {1, 1, 1}});
    for (int32_t i = 0; i < scene.objectCount(); ++i) {
        qx::MappedObject* o = scene.object(i);
        if (std::string(o->className()) != "ObjectP") continue;
        auto* p = static_cast<qx::ObjectP*>(o);
        p->addStateFlags(qx::ObjectP::kBoundsStale);
        qx::MeshSink* mesh = p->getMesh(0, nullptr);
        for (int32_t k = 0; k < mesh->polygonCount(); ++k) {
            int32_t n = 0;
            mesh->getPolygon(k, nullptr, nullptr, &n, nullptr, nullptr, nullptr, nullptr, nullptr);
            for (int32_t fan = 0; fan + 2 < n && fan < 64; ++fan) {
                qx::ShadeRequest request{k, fan, fan & 1, 3};
                qx::TriangleShading record;
                const int32_t answer = p->preparePolygon(request, record);
                // A renderer's prepared request places the corners by the pinned matrices instead of the caches:
                // the same numbers.
                p->prepareShading(false);
                qx::ShadeRequest prepared{k, fan, fan & 1, 3};
                prepared.prepared = true;
                prepared.material = record.material;
                qx::TriangleShading again;
                if (p->preparePolygon(prepared, again) != answer) __builtin_trap();
                if (answer == 0 && (std::memcmp(record.position, again.position, sizeof record.position) != 0 ||
                                    std::memcmp(record.normal, again.normal, sizeof record.normal) != 0))
                    __builtin_trap();
            }
        }
        p->touchesVolume(volume);
        p->pick(qx::Vector3(-5, 0.5, 0.5), qx::Vector3(5, 0.5, 0.5));
    }
    qx::test::TextStream out;
    scene.writeObject(out);
    return 0;
}
