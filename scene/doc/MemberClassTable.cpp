#include "scene/doc/MemberClassTable.h"

#include "scene/camera/CameraX.h"
#include "scene/camera/LightX.h"
#include "scene/doc/SceneX.h"
#include "scene/member/TransformNode.h"

#include <cstring>
#include <vector>

namespace qx {

namespace {

// The classes of the scene library itself.
std::vector<MemberClass> builtinClasses() {
    return {
        {"CameraX", 3, "camera%d",
         [](SceneX& scene, const char* name) -> SceneMember* { return new CameraX(&scene, name); }},
        {"LightX", 2, "light%d",
         [](SceneX& scene, const char* name) -> SceneMember* { return new LightX(&scene, name); }},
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
