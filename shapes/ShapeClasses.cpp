/*
 * Connects the shape subsystem to the scene's tables at start-up. It first registers a set of
 * callbacks through which a caller holding only a SceneMember can read and change an object
 * style's materials, then the member class for ObjectX, and last the two profile classes. The
 * style callbacks check the member's class at run time and fall back to a neutral answer, while
 * the ObjectX callbacks cast unchecked.
 */
#include "shapes/ShapeClasses.h"

#include "scene/doc/SceneX.h"
#include "scene/member/MemberClassTable.h"
#include "scene/style/ObjectXStyle.h"
#include "shapes/illustrator/ProfileI.h"
#include "shapes/object/ObjectX.h"
#include "shapes/object/StyleLink.h"
#include "shapes/text/ProfileT.h"

#include <cstring>

namespace qx {

namespace {

// The object answers its style only when the name holds an object style; the cast still refuses any other class of
// that kind, so a stray member can never be read as a style.
ObjectXStyle* asStyle(SceneMember& style) {
    return dynamic_cast<ObjectXStyle*>(&style);
}

StyleLink objectStyleLink() {
    StyleLink link;
    // Null means the member is no object style; a style without materials gives a pointer to an
    // empty list. The count below is 0 in both cases.
    link.materialNames = [](SceneMember& s) -> const Array<NameRef>* {
        ObjectXStyle* st = asStyle(s);
        return st ? &st->materialNames() : nullptr;
    };
    link.materialCount = [](SceneMember& s) {
        ObjectXStyle* st = asStyle(s);
        return st ? st->materialCount() : 0;
    };
    link.materialRef = [](SceneMember& s, int32_t i) -> const NameRef* {
        ObjectXStyle* st = asStyle(s);
        return st ? st->materialRef(i) : nullptr;
    };
    link.material = [](SceneMember& s, int32_t i) -> MaterialX* {
        ObjectXStyle* st = asStyle(s);
        return st ? st->material(i) : nullptr;
    };
    link.setMaterial = [](SceneMember& s, int32_t slot, const char* name) {
        if (ObjectXStyle* st = asStyle(s)) st->setMaterial(slot, name);
    };
    link.resolveMaterials = [](SceneMember& s) {
        if (ObjectXStyle* st = asStyle(s)) st->resolveMaterials();
    };
    // A member of another class answers 15, the four lowest bits set, which is also the default of
    // CapParts::partMask.
    link.partMask = [](SceneMember& s) {
        ObjectXStyle* st = asStyle(s);
        return static_cast<uint16_t>(st ? st->partMask() : 15);
    };
    // Names are compared by position and case: "A", "B" differs from "B", "A". Two empty lists are
    // equal, but a member that is no style equals nothing, not even itself.
    link.sameMaterials = [](SceneMember& a, SceneMember& b) {
        ObjectXStyle* sa = asStyle(a);
        ObjectXStyle* sb = asStyle(b);
        if (!sa || !sb) return false;
        const Array<NameRef>& x = sa->materialNames();
        const Array<NameRef>& y = sb->materialNames();
        if (x.count() != y.count()) return false;
        for (int32_t i = 0; i < x.count(); ++i)
            if (std::strcmp(x[i].name(), y[i].name()) != 0) return false;
        return true;
    };
    return link;
}

} // namespace

void registerShapeClasses() {
    registerStyleLink(objectStyleLink());

    MemberClass objectX = copyableMemberClass<ObjectX>("ObjectX", SceneMember::kObject, "object%d");
    objectX.objectStyle = [](SceneMember& object) { return static_cast<ObjectX&>(object).style(); };
    // Both members must be ObjectX, since static_cast checks nothing. Every mode except kRestore
    // takes assignFrom.
    objectX.assign = [](SceneMember& target, SceneMember& source, CopyMode mode) {
        if (mode == CopyMode::kRestore)
            static_cast<ObjectX&>(target).assignRestore(static_cast<ObjectX&>(source));
        else
            static_cast<ObjectX&>(target).assignFrom(static_cast<ObjectX&>(source));
    };
    registerMemberClass(objectX);

    registerProfileIClass();
    registerProfileTClass();
}

} // namespace qx
