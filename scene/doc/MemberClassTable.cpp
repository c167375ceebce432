#include "scene/member/MemberClassTable.h"

#include "scene/camera/CameraX.h"
#include "scene/camera/LightX.h"
#include "scene/doc/SceneX.h"
#include "scene/material/MaterialClasses.h"
#include "scene/member/TransformNode.h"
#include "scene/object/ObjectP.h"
#include "scene/profile/ProfileL.h"
#include "scene/profile/ProfileM.h"
#include "scene/style/ObjectXStyle.h"

#include <cstring>
#include <vector>

namespace qx {

namespace {

template <class C>
MemberClass copyableClass(const char* className, int32_t kind, const char* defaultNameFormat) {
    MemberClass c = copyableMemberClass<C>(className, kind, defaultNameFormat);
    // Cameras and lights have one assignment for both modes: they name no other member. Classes without one set
    // their own entry.
    if constexpr (requires(C & a, C & b) { a = b; }) {
        c.assign = [](SceneMember& target, SceneMember& source, CopyMode) {
            static_cast<C&>(target) = static_cast<C&>(source);
        };
    }
    return c;
}

// Layer-cycling profiles copy the profiles they list (assign 0) or name them again (assign 4).
MemberClass layerProfileClass() {
    MemberClass c = copyableClass<ProfileM>("ProfileM", 8, "profile%d");
    c.assign = [](SceneMember& target, SceneMember& source, CopyMode mode) {
        auto& t = static_cast<ProfileM&>(target);
        auto& s = static_cast<ProfileM&>(source);
        if (mode == CopyMode::kRestore)
            t.assignReusing(s);
        else
            t.assign(s);
    };
    c.touch = [](SceneMember& profile) { static_cast<ProfileM&>(profile).touch(); };
    return c;
}

// Imported objects: merge mode 0 copies or overwrites the materials they name, the other modes only name them.
MemberClass importedObjectClass() {
    MemberClass c = copyableClass<ObjectP>("ObjectP", 0, "object%d");
    c.assign = [](SceneMember& target, SceneMember& source, CopyMode mode) {
        auto& t = static_cast<ObjectP&>(target);
        auto& s = static_cast<ObjectP&>(source);
        if (mode == CopyMode::kOverwrite)
            t.assign(s);
        else
            t.assignWithMode(s);
    };
    return c;
}

// Library edge profiles: one assignment for both modes, they name no other member.
MemberClass libraryProfileClass() {
    MemberClass c = copyableClass<ProfileL>("ProfileL", 8, "profile%d");
    c.assign = [](SceneMember& target, SceneMember& source, CopyMode) {
        static_cast<ProfileL&>(target).assign(static_cast<ProfileL&>(source));
    };
    c.touch = [](SceneMember& profile) { static_cast<ProfileL&>(profile).touch(); };
    return c;
}

// The classes of the scene library itself. Groups are never copied into another scene: a scene that needs one
// makes a new, empty group of the wanted name.
std::vector<MemberClass> builtinClasses() {
    return {
        copyableClass<CameraX>("CameraX", 3, "camera%d"),
        copyableClass<LightX>("LightX", 2, "light%d"),
        layerProfileClass(),
        libraryProfileClass(),
        materialMemberClass(),
        imageMapMemberClass(),
        imageFileMemberClass(),
        importedObjectClass(),
        objectStyleMemberClass(),
        {"Group", 4, "|QUEND_GROUP%d",
         [](SceneX& scene, const char* name) -> SceneMember* { return new Group(&scene, name); }},
    };
}

struct ClassTable {
    std::vector<MemberClass> classes = builtinClasses();
    int32_t counter = 0;
};

ClassTable& table() {
    static ClassTable t;
    return t;
}

} // namespace

void registerMemberClass(const MemberClass& memberClass) {
    for (MemberClass& c : table().classes) {
        if (std::strcmp(c.className, memberClass.className) == 0) {
            c = memberClass;
            return;
        }
    }
    table().classes.push_back(memberClass);
}

const MemberClass* findMemberClass(const char* className) {
    if (className == nullptr) return nullptr;
    for (const MemberClass& c : table().classes) {
        if (std::strcmp(c.className, className) == 0) return &c;
    }
    return nullptr;
}

int32_t nextDefaultNameNumber() {
    // Unsigned arithmetic so that the (never reached) wrap is defined.
    table().counter = static_cast<int32_t>(static_cast<uint32_t>(table().counter) + 1u);
    return table().counter;
}

void resetMemberClasses() {
    table().classes = builtinClasses();
    table().counter = 0;
}

} // namespace qx
