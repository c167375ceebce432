// SceneInterface: the owner of scene members as the members see it. The scene document implements it; a member adds
// itself to its owner when it is made and removes itself when it goes, and finds other members only by name
// through the owner's name table.
#pragma once

#include "scene/io/Serializable.h"

#include <cstdint>

namespace qx {

class SceneMember;
class Root;
class CameraX;
class MappedObject;
class LightX;
class Group;
class Profile;
class MaterialX;
class ImageMap;
class ImageFile;
class SceneX;

class SceneInterface : public Serializable {
public:
    // Free names are made in a buffer of this size (at most 255 characters and a NUL).
    static constexpr int32_t kNameBufferSize = 256;

    int32_t write(SceneStream& stream) override;

    virtual void clearAllChanged() {}
    virtual Registry& nameRegistry() = 0;
    virtual const char* name() const = 0;
    virtual void setName(const char* text) = 0;

    // In place, in a buffer of kNameBufferSize bytes: a name that no live member of this scene (nor, for
    // uniqueName2, of other) holds. "Light 3" gives "Light 3.1", "Light 3.2", ...; uniqueName2 gives "Light 1",
    // "Light 2", ... A live name is one whose entry holds a member.
    virtual void uniqueName2(SceneInterface* other, char* name);
    virtual void uniqueName(char* name);
    bool isLiveName(const char* name);

    virtual Root* rootGroup() { return nullptr; }
    virtual SceneMember* firstSelected();
    virtual void select(SceneMember* member) = 0;
    virtual void toggleSelect(SceneMember* member) = 0;
    virtual void addToSelection(SceneMember* member) = 0;
    virtual int32_t selectionCount() = 0;
    virtual SceneMember* selected(int32_t i) = 0;
    virtual void deleteSelection() = 0;
    virtual void clearSelection() = 0;

    virtual void addMember(SceneMember* member, int32_t kind) = 0;
    virtual void removeMember(SceneMember* member, int32_t kind) = 0;

    // Kind-neutral access to the members by kind (0 objects .. 8 profiles), for classes the owner cannot name.
    virtual int32_t memberCount(int32_t) const { return 0; }
    // Entry i of the kind's list; callers keep 0 <= i < memberCount(kind).
    virtual SceneMember* memberAt(int32_t, int32_t) const { return nullptr; }

    virtual int32_t cameraCount() { return 0; }
    virtual CameraX* findCamera(const char*) { return nullptr; }
    virtual CameraX* camera(int32_t) { return nullptr; }
    virtual int32_t objectCount() { return 0; }
    virtual MappedObject* findObject(const char*) { return nullptr; }
    virtual MappedObject* object(int32_t) { return nullptr; }
    virtual int32_t lightCount() { return 0; }
    virtual LightX* findLight(const char*) { return nullptr; }
    virtual LightX* light(int32_t) { return nullptr; }
    virtual int32_t groupCount() { return 0; }
    virtual Group* findGroup(const char*) { return nullptr; }
    virtual Group* group(int32_t) { return nullptr; }
    virtual int32_t profileCount() { return 0; }
    virtual Profile* findProfile(const char*) { return nullptr; }
    virtual Profile* profile(int32_t) { return nullptr; }
    virtual int32_t materialCount() { return 0; }
    virtual MaterialX* findMaterial(const char*) { return nullptr; }
    virtual MaterialX* material(int32_t) { return nullptr; }
    virtual int32_t imageMapCount() { return 0; }
    virtual ImageMap* findImageMap(const char*) { return nullptr; }
    virtual ImageMap* imageMap(int32_t) { return nullptr; }
    virtual int32_t imageFileCount() { return 0; }
    virtual ImageFile* findImageFile(const char*) { return nullptr; }
    virtual ImageFile* imageFile(int32_t) { return nullptr; }
};

// The scene document as the owner its members are made with, and an owner as the scene document when it is one
// (null for any other owner, such as a test's stand-in). They are defined with the document, so that the member
// classes below it need only its name.
SceneInterface* memberOwner(SceneX& scene);
SceneX* sceneDocument(SceneInterface& owner);

} // namespace qx
