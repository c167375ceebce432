// Copies of an extruded object: under a given name, into a scene by copy mode, and the two assignments onto an
// object of the same name (mode 0, and mode 4 for the undo history). The face profile and the style follow the
// copy: shared by name, copied into the target scene by their own class, or made to take the source's content.
// No copy but the one under a name carries a built mesh; the others build theirs on first use.
//
// Members are copied through the scene's copy rules (scene/member/SceneCopy.h): a live member of the same class is
// assigned instead of being shadowed by a second member of its name, a name held by another class gives the copy a
// free variant, and library edge profiles are never duplicated.
#include "scene/core/ChangeStamp.h"
#include "scene/doc/SceneX.h"
#include "scene/member/SceneCopy.h"
#include "scene/member/SceneInterface.h"
#include "scene/profile/Profile.h"
#include "scene/style/ObjectXStyle.h"
#include "shapes/object/ObjectX.h"

#include <cstring>

namespace qx {

namespace {

SceneMember* liveMember(SceneInterface& scene, const char* name) {
    const Registry::Entry* e = scene.nameRegistry().find(name);
    return e != nullptr ? static_cast<SceneMember*>(e->value) : nullptr;
}

bool nameIsThere(SceneInterface& scene, const char* name) {
    return scene.nameRegistry().find(name) != nullptr;
}

// The handle of member's copy in scene made by mode; in mode 0 a member already standing under its own name there
// is its own copy. A scene that cannot take copies gets a handle by name.
NameRef copyInto(SceneInterface& scene, SceneMember& member, CopyMode mode) {
    if (mode == CopyMode::kOverwrite && liveMember(scene, member.name()) == &member) return member.nameRef();
    if (auto* x = dynamic_cast<SceneX*>(&scene))
        if (SceneMember* made = copyObjectIntoScene(*x, member, mode, nullptr)) return made->nameRef();
    return NameRef(scene.nameRegistry(), member.name());
}

// The face of a copy in scene: copied anew in mode 2 or where the name is missing; in mode 0 shared within one
// scene, else the member of the name takes the face's content (or, of another class, a copy is made beside it);
// in the other modes the member of the name is used as it is.
NameRef carryFace(SceneInterface& scene, Profile& face, const NameRef& from, CopyMode mode, bool sameScene) {
    if (mode == CopyMode::kCopyAnew || !nameIsThere(scene, face.name())) return copyInto(scene, face, mode);
    if (mode == CopyMode::kOverwrite) return sameScene ? from : copyInto(scene, face, CopyMode::kOverwrite);
    return NameRef(scene.nameRegistry(), face.name());
}

// The style by the same cases, except that a new style is always a mode-0 copy and an existing one takes the
// source's content whatever it is.
NameRef carryStyle(SceneInterface& scene, SceneMember& style, const NameRef& from, CopyMode mode, bool sameScene) {
    if (mode == CopyMode::kCopyAnew || !nameIsThere(scene, style.name()))
        return copyInto(scene, style, CopyMode::kOverwrite);
    if (mode == CopyMode::kOverwrite) {
        if (sameScene) return from;
        SceneMember* there = liveMember(scene, style.name());
        auto* existing = there != nullptr && there->kind() == SceneMember::kObjectStyle
                             ? dynamic_cast<ObjectXStyle*>(there)
                             : nullptr;
        auto* source = dynamic_cast<ObjectXStyle*>(&style);
        if (existing == nullptr || source == nullptr) return copyInto(scene, style, CopyMode::kOverwrite);
        existing->copyProfilesTo(*source);
        return existing->nameRef();
    }
    return NameRef(scene.nameRegistry(), style.name());
}

// A handle of the same name in scene, or the handle itself when it already belongs to scene's table.
NameRef sameName(SceneInterface* scene, const NameRef& from) {
    if (scene == nullptr || from.registry() == &scene->nameRegistry()) return from;
    return NameRef(scene->nameRegistry(), from.name());
}

} // namespace

ObjectX::ObjectX(SceneInterface* owner, const char* name, const ObjectX& source) : MappedObject(owner, name, source) {
    declareClassKeywords();
    flags_ = source.flags_ | kBoundsStale;
    // Handles stay in the table of the scene they are used in: a prototype from another scene is named anew here.
    face_ = sameName(owner, source.face_);
    style_ = sameName(owner, source.style_);
    copySettings(source);
    capMesh_.copyFrom(source.capMesh_);
    capsStamp_ = bumpStamp(capsStamp_);
    mesh_.copyFrom(source.mesh_);
    bounds_ = source.bounds_;
    sliceCache_ = source.sliceCache_;
    sliceTag_ = source.sliceTag_;
    sliceStamp_ = meshStamp_;
}

ObjectX::ObjectX(SceneInterface* owner, const ObjectX& source, CopyMode mode) : MappedObject(owner, source, mode) {
    declareClassKeywords();
    if (mode == CopyMode::kSnapshot || owner == nullptr) {
        // A deep snapshot goes on naming the source scene's members.
        face_ = source.face_;
        style_ = source.style_;
    } else {
        const bool sameScene = owner == source.owner();
        if (Profile* f = source.face()) face_ = carryFace(*owner, *f, source.face_, mode, sameScene);
        if (SceneMember* s = source.style()) style_ = carryStyle(*owner, *s, source.style_, mode, sameScene);
    }
    copySettings(source);
    flags_ = kRebuildForced;
}

void ObjectX::copySettings(const ObjectX& source) {
    meshingOn_ = source.meshingOn_;
    draftTileResolution_ = source.draftTileResolution_;
    bestTileResolution_ = source.bestTileResolution_;
    draftEdgeMeshing_ = source.draftEdgeMeshing_;
    bestEdgeMeshing_ = source.bestEdgeMeshing_;
    flatPreview_ = source.flatPreview_;
    flatRender_ = source.flatRender_;
}

void ObjectX::assignWithMode(const ObjectX& source, CopyMode mode) {
    if (&source == this) return;
    copyMapping(source);
    flags_ = source.flags_ | kBoundsStale;
    SceneInterface* scene = owner();
    if (scene != nullptr) {
        const bool sameScene = scene == source.owner();
        if (Profile* f = source.face()) {
            if (mode == CopyMode::kRestore)
                face_ = nameIsThere(*scene, f->name()) ? NameRef(scene->nameRegistry(), f->name())
                                                       : copyInto(*scene, *f, CopyMode::kReuse);
            else
                face_ = carryFace(*scene, *f, source.face_, CopyMode::kOverwrite, sameScene);
        }
        if (SceneMember* s = source.style()) {
            if (mode == CopyMode::kRestore)
                style_ = nameIsThere(*scene, s->name()) ? NameRef(scene->nameRegistry(), s->name())
                                                        : copyInto(*scene, *s, CopyMode::kReuse);
            else
                style_ = carryStyle(*scene, *s, source.style_, CopyMode::kOverwrite, sameScene);
        }
    }
    copySettings(source);
    capMesh_.copyFrom(source.capMesh_);
    capsStamp_ = bumpStamp(capsStamp_);
    mesh_.copyFrom(source.mesh_);
    tangentsStale_ = true;
    meshStamp_ = bumpStamp(meshStamp_);
    builtFaceStamp_ = builtCapsCounter_ = builtEdgeCounter_ = builtPerimStamp_ = builtHoleStamp_ = 0;
}

void ObjectX::assignFrom(const ObjectX& source) {
    assignWithMode(source, CopyMode::kOverwrite);
}

void ObjectX::assignRestore(const ObjectX& source) {
    assignWithMode(source, CopyMode::kRestore);
}

} // namespace qx
