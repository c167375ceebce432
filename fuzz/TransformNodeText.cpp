// Fuzz target: the node lines of scene text ("translate", "parent", "enabled", ...) read into a node of a small tree.
// Whatever the text, reading must end, the tree must keep no loop (world matrices and picks end), and the node must
// write itself again.
#include "scene/member/TransformNode.h"

#include "tests/scene/io/MemorySceneStream.h"
#include "tests/scene/member/FakeScene.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

class TreeScene : public qx::test::FakeScene {
public:
    TreeScene() { root = std::make_unique<qx::Root>(this); }
    qx::Root* rootGroup() override { return root.get(); }
    std::unique_ptr<qx::Root> root;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TreeScene scene;
    qx::Group a(&scene, "a");
    qx::Group b(&scene, "b");
    qx::Group n(&scene, "n");
    qx::Group kid(&scene, "kid");
    qx::test::Thing other(&scene, "other");
    if (b.setParentByName("a") != 0 || kid.setParentByName("n") != 0) std::abort();

    qx::test::MemorySceneStream in(nullptr, std::string(reinterpret_cast<const char*>(data), size));
    in.pop();
    for (int32_t commands = 0; in.canRead() && commands < 10000; ++commands)
        if (in.runCommandLoop(n) != 0) break;

    for (qx::TransformNode* node : {static_cast<qx::TransformNode*>(&n), static_cast<qx::TransformNode*>(&kid)}) {
        node->worldMatrix();
        node->pick(qx::Vector3(-1, -1, -1), qx::Vector3(1, 1, 1));
    }
    qx::test::MemorySceneStream out(nullptr);
    out.pop();
    n.writeObject(out);
    return 0;
}
