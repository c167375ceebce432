// Copying a style into another scene, and the two assignments that change a style in place. For each of the two
// edge profiles and the six materials the style names, the rules decide whether the target scene's member of the
// same name is used unchanged, overwritten from the source's, or joined by a copy.
//
// Profiles are copied through the member-class table, so each profile class (artwork, layer-cycling, library, text)
// is copied by its own class once it has registered; a profile of a class the table does not know is referred to by
// name instead of being turned into some other class. Library edge profiles and "defaultMtl" are never duplicated:
// the scene copy reuses the target's member of that name.
#include "scene/style/ObjectXStyle.h"

#include "scene/material/MaterialX.h"
#include "scene/member/SceneCopy.h"
#include "scene/member/SceneInterface.h"
#include "scene/profile/Profile.h"

#include <cstring>

namespace qx {

namespace {

Profile* profileOf(const NameRef& name) {
    auto* member = static_cast<SceneMember*>(name.object());
    if (member == nullptr || member->kind() != SceneMember::kProfile) return nullptr;
    return dynamic_cast<Profile*>(member);
}

bool isProfile(const SceneMember& m) {
    return m.kind() == SceneMember::kProfile;
}

bool isMaterial(const SceneMember& m) {
    return m.kind() == SceneMember::kMaterial && std::strcmp(m.className(), "MaterialX") == 0;
}

// Whether the target has no usable entry of the name: none at all, or one held by a member of the wrong kind (which
// is never used in its place).
bool missingIn(SceneInterface& scene, const char* name, bool (*fits)(const SceneMember&)) {
    const Registry::Entry* e = scene.nameRegistry().find(name);
    if (e == nullptr) return true;
    const auto* held = static_cast<const SceneMember*>(e->value);
    return held != nullptr && !fits(*held);
}

// A copy of member in scene by the copy rules of the whole scene copy (assigning a live member of the same class in
// modes 0 and 4, reusing library profiles and "defaultMtl", a free name where another class holds the name). A
// class that cannot be copied is referred to by name.
NameRef copyMember(SceneInterface& scene, SceneMember& member, CopyMode mode) {
    if (SceneX* x = sceneDocument(scene)) {
        if (SceneMember* made = copyObjectIntoScene(*x, member, mode, nullptr)) return made->nameRef();
    }
    return NameRef(scene.nameRegistry(), member.name());
}

// The handle in scene for a member the source names: shared within one scene in mode 0, copied in mode 2 or where
// the name is missing, overwritten or copied in mode 0, else named by name.
NameRef carry(SceneInterface& scene, const NameRef& from, SceneMember& named, CopyMode mode, bool sameScene,
              bool (*fits)(const SceneMember&)) {
    if (mode == CopyMode::kOverwrite && sameScene) return from;
    if (mode == CopyMode::kCopyAnew || mode == CopyMode::kOverwrite || missingIn(scene, named.name(), fits))
        return copyMember(scene, named, mode);
    return NameRef(scene.nameRegistry(), named.name());
}

} // namespace

NameRef ObjectXStyle::carryProfile(const NameRef& from, CopyMode mode, bool sameScene, const NameRef& unresolved) {
    Profile* p = profileOf(from);
    if (p == nullptr || owner() == nullptr) return unresolved;
    return carry(*owner(), from, *p, mode, sameScene, isProfile);
}

NameRef ObjectXStyle::carryMaterial(const NameRef& from, CopyMode mode, bool sameScene) {
    MaterialX* m = MaterialX::resolve(from);
    if (owner() == nullptr) return from;
    if (m == nullptr) return NameRef(owner()->nameRegistry(), "defaultMtl");
    return carry(*owner(), from, *m, mode, sameScene, isMaterial);
}

ObjectXStyle::ObjectXStyle(SceneInterface* owner, const ObjectXStyle& source, CopyMode mode)
    : SceneMember(owner, source, mode) {
    copySettings(source);
    const bool sameScene = owner == source.owner();
    if (mode == CopyMode::kSnapshot || owner == nullptr) {
        // A deep snapshot goes on naming the source scene's members.
        perim_ = source.perim_;
        hole_ = source.hole_;
    } else {
        // Both handles, whatever the tracking says: the hole one is what tracking is switched off to.
        const NameRef unnamed;
        perim_ = carryProfile(source.perim_, mode, sameScene, unnamed);
        hole_ = carryProfile(source.hole_, mode, sameScene, unnamed);
    }
    frontMtlidx_ = source.frontMtlidx_;
    backMtlidx_ = source.backMtlidx_;
    perimProperties_ = source.perimProperties_;
    holeProperties_ = source.holeProperties_;
    for (const NameRef& m : source.materials_)
        materials_.append(mode == CopyMode::kSnapshot || owner == nullptr ? m : carryMaterial(m, mode, sameScene));
}

void ObjectXStyle::nameInOwnScene() {
    Registry& table = owner()->nameRegistry();
    // Placeholders of the process-wide table ("unnamed") outlive every scene and stay as they are; a name that
    // resolves to nothing keeps its name here, to resolve once this scene has such a member. Only made when needed:
    // an entry of the name would make the member look present and stop it being copied in.
    auto byName = [&table](const NameRef& from) {
        if (from.registry() == &table || from.registry() == &globalNameRegistry()) return from;
        return NameRef(table, from.name());
    };
    // Mode 1: members of the same name are used unchanged, missing ones are copied in.
    perim_ = profileOf(perim_) != nullptr ? carryProfile(perim_, CopyMode::kReuse, false, perim_) : byName(perim_);
    hole_ = profileOf(hole_) != nullptr ? carryProfile(hole_, CopyMode::kReuse, false, hole_) : byName(hole_);
    for (NameRef& m : materials_)
        m = MaterialX::resolve(m) != nullptr ? carryMaterial(m, CopyMode::kReuse, false) : byName(m);
}

void ObjectXStyle::assignWithMode(const ObjectXStyle& source, CopyMode mode) {
    // Taken first: the source may be this very style.
    const Array<NameRef> sourceMaterials(source.materials_);
    copySettings(source);
    const bool sameScene = owner() == source.owner();
    // A source profile that names nothing leaves this style's own.
    NameRef perim = carryProfile(source.perim_, mode, sameScene, perim_);
    NameRef hole = carryProfile(source.hole_, mode, sameScene, hole_);
    perim_ = perim;
    hole_ = hole;
    frontMtlidx_ = source.frontMtlidx_;
    backMtlidx_ = source.backMtlidx_;
    perimProperties_ = source.perimProperties_;
    holeProperties_ = source.holeProperties_;
    materials_.clear();
    for (const NameRef& m : sourceMaterials) materials_.append(carryMaterial(m, mode, sameScene));
    raise(kCapsCounter);
    raise(kEdgeCounter);
    perimStamp_ = 0;
    holeStamp_ = 0;
}

void ObjectXStyle::assign(const ObjectXStyle& source) {
    assignWithMode(source, CopyMode::kOverwrite);
}

void ObjectXStyle::assignReusing(const ObjectXStyle& source) {
    assignWithMode(source, CopyMode::kReuse);
}

MemberClass objectStyleMemberClass() {
    MemberClass c = copyableMemberClass<ObjectXStyle>("ObjectXStyle", SceneMember::kObjectStyle, "objectstyle%d");
    c.create = [](SceneX& scene, const char* name) -> SceneMember* {
        return new ObjectXStyle(memberOwner(scene), name, ObjectXStyle::kAllParts);
    };
    c.assign = [](SceneMember& target, SceneMember& source, CopyMode mode) {
        auto& t = static_cast<ObjectXStyle&>(target);
        auto& s = static_cast<ObjectXStyle&>(source);
        if (mode == CopyMode::kRestore)
            t.assignReusing(s);
        else
            t.assign(s);
    };
    return c;
}

} // namespace qx
