// Small member classes standing in, in tests, for the classes that other subsystems register with the scene: they
// carry a class name and kind of the real class, name other members (what they mark as in use) and count how often
// the scene asked them something.
#pragma once

#include "scene/core/Array.h"
#include "scene/core/Registry.h"
#include "scene/member/SceneMember.h"
#include "scene/member/TransformNode.h"

#include <string>

namespace qx {
class SceneX;
}

namespace qx::test {

// A plain member of any kind: a material, a style, an image map or file, a profile.
class TestMember : public SceneMember {
public:
    TestMember(SceneInterface* owner, const char* className, int32_t kind, const char* name);

    Registry& keywordTable() override { return keywords(); }
    const char* className() const override { return className_; }
    int32_t kindId() const override { return kind_; }
    void markChanged() override;
    int32_t write(SceneStream& stream) override;

    // Names another member of the scene; marking this member marks that one.
    void refer(const char* name);
    const Array<NameRef>& references() const { return refs_; }
    static Registry& keywords();

    int32_t touches = 0;
    std::string path;

private:
    const char* className_;
    int32_t kind_;
    Array<NameRef> refs_;
};

// An extruded object: a node with a fixed box that names its style (and so marks it).
class TestObject : public TransformNode {
public:
    TestObject(SceneInterface* owner, const char* name);

    Registry& keywordTable() override { return keywords(); }
    const char* className() const override { return "ObjectX"; }
    int32_t kindId() const override { return 0; }
    void markChanged() override;
    void localBounds(Box3& out, int32_t flag) override;

    void setStyle(const char* name);
    SceneMember* style() const;
    static Registry& keywords();

    Box3 box{Vector3(-1, -1, -1), Vector3(1, 1, 1)};

private:
    NameRef style_;
};

// Registers the test classes under the names of the real ones (ObjectX, ObjectP, ObjectXStyle, MaterialX,
// ImageMap, ImageFile, ProfileI, ProfileM, ProfileL, ProfileT), with the questions the scene asks of them.
void registerTestClasses();

} // namespace qx::test
