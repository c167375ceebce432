// A scene with a root and group lookup by name, and the smallest object class over MappedObject: its mesh is a
// PolyMesh the test fills, its box is the box of the mesh's vertices.
#pragma once

#include "scene/io/SceneStream.h"
#include "scene/member/MappedObject.h"
#include "scene/mesh/PolyMesh.h"
#include "tests/scene/member/FakeScene.h"

#include <memory>

namespace qx::test {

class TreeScene : public FakeScene {
public:
    // The root is created in the constructor body, when the name table and lists of the base are
    // ready to receive it.
    TreeScene() { root = std::make_unique<Root>(this); }
    Root* rootGroup() override { return root.get(); }
    // The kind is checked before the cast to Group, so the name of an object or a material gives
    // null, the same as an unknown name. The first cast relies on the name table holding only
    // SceneMember pointers.
    Group* findGroup(const char* name) override {
        Registry::Entry* e = names.find(name);
        auto* m = e ? static_cast<SceneMember*>(e->value) : nullptr;
        return m != nullptr && m->kind() == SceneMember::kGroup ? static_cast<Group*>(m) : nullptr;
    }
    // Destroyed before the base part of the scene, so the base's tables still exist while the root
    // goes away.
    std::unique_ptr<Root> root;
};

class MeshObject : public MappedObject {
public:
    MeshObject(SceneInterface* owner, const char* name) : MappedObject(owner, name) {
        transform().setOrder("trs");
        // The keyword table is static, so only the first object in the process fills it; later
        // ones find their keywords already there.
        if (!declared) {
            declared = true;
            declareKeywords();
            registerKeyword("hardShadingAngle", readHardShadingAngle);
            registerKeyword("selected", readSelected);
            declareMappingKeywords();
            registerKeyword("end", Serializable::endHandler);
        }
    }

    // An axis-aligned box from lo to hi as six outward-facing quadrilaterals: -x, +x, -y, +y, -z, +z.
    void makeBox(const Vector3& lo, const Vector3& hi) {
        // Lets a test call this again, and makes vertex numbers start at 0, as the face table
        // below needs.
        mesh.clear();
        // The bits of i choose the high side of x, y and z: vertex 5 is (hi.x, lo.y, hi.z).
        for (int32_t i = 0; i < 8; ++i)
            mesh.addVertex(Vector3(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z));
        // Corners run counter-clockwise seen from outside. Face 0, 4, 6, 2 goes first along +z,
        // then along +y, and z cross y points to -x.
        const int32_t faces[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4},
                                     {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
        for (const auto& f : faces) mesh.addPolygon(kPolygonFace, 0, 4, f, 0, nullptr, 0, nullptr);
    }

    static Registry& table() {
        static Registry t;
        return t;
    }
    Registry& keywordTable() override { return table(); }
    const char* className() const override { return "MeshObject"; }
    void markChanged() override { setChanged(true); }
    // Computed afresh from the vertices on each call, so changes to the mesh show at once; a mesh
    // without vertices leaves the box as reset() made it.
    void localBounds(Box3& out, int32_t) override {
        out.reset();
        for (int32_t i = 0; i < mesh.vertexCount(); ++i) out.extend(mesh.getVertex(i));
    }
    // Bits only accumulate here; a test that wants to see a second call must zero stateFlags
    // itself.
    void addStateFlags(int32_t bits) override { stateFlags |= bits; }
    // Records the arguments and rebuilds nothing, so a test can see what the keyword handler
    // passed.
    void setHardShadingAngle(double angle, bool rebuild) override {
        hardShadingAngle_ = angle;
        lastRebuild = rebuild;
    }
    // Constant, and the same as the stamp from getMesh(): a caller that caches by stamp will not
    // notice the mesh being refilled.
    uint32_t changeStamp() override { return 1; }
    MeshSink* getMesh(int32_t, uint32_t* stamp) override {
        if (stamp) *stamp = 1;
        return &mesh;
    }
    const Array<NameRef>& materialNames() override { return slots; }
    bool sameMaterials(int32_t, MappedObject&) override { return false; }
    int32_t preparePolygon(ShadeRequest&, TriangleShading&) override { return 0; }
    void setMaterial(int32_t, const char*) override {}
    void resolveMaterials() override {}
    int32_t materialCount() override { return 0; }
    const NameRef* materialRef(int32_t) override { return nullptr; }
    MaterialX* material(int32_t) override { return nullptr; }
    MaterialX* materialOrDefault(int32_t) override { return nullptr; }
    int32_t polygonSection(int32_t) override { return -1; }
    bool isOpenOrTransparent(bool) override { return false; }
    MeshBuildRecord* renderCache(int32_t*, uint32_t*) override { return nullptr; }
    void setRenderCacheKey(int32_t) override {}

    PolyMesh mesh;
    Array<NameRef> slots;
    int32_t stateFlags = 0;
    // Starts as true so that a call passing false leaves a visible trace.
    bool lastRebuild = true;
    static inline bool declared = false;
};

} // namespace qx::test
