#include "shapes/ShapeClasses.h"

#include "scene/doc/MemberClassTable.h"
#include "scene/doc/SceneX.h"
#include "shapes/illustrator/ProfileI.h"
#include "shapes/object/ObjectX.h"

namespace qx {

void registerShapeClasses() {
    MemberClass objectX;
    objectX.className = "ObjectX";
    objectX.kind = SceneMember::kObject;
    objectX.defaultNameFormat = "object%d";
    objectX.create = [](SceneX& scene, const char* name) -> SceneMember* { return new ObjectX(&scene, name); };
    objectX.objectStyle = [](SceneMember& object) { return static_cast<ObjectX&>(object).style(); };
    registerMemberClass(objectX);

    registerProfileIClass();
}

} // namespace qx
