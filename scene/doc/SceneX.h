// SceneX: the scene document. It owns every member of the scene (nine lists by kind), the name table through which
// members refer to one another, the transform root and the selection, and it reads and writes itself as a
// "begin SceneX" block of scene text.
//
//   SceneX scene("title");
//   new CameraX(&scene, "cam");             // members add themselves and go with the scene
//   scene.writeObject(stream);              // begin SceneX, name line, members, end SceneX
//   std::unique_ptr<SceneX> read = readSceneFromStream(stream);
//
// Classes that live above the scene library (extruded objects, text and art profiles, ...) are made and questioned
// through the member-class table (MemberClassTable.h).
#pragma once

#include "scene/core/PtrArray.h"
#include "scene/core/Registry.h"
#include "scene/math/Box3.h"
#include "scene/member/SceneInterface.h"

#include <cstdint>
#include <memory>

namespace qx {

class SceneMember;
class SceneStream;
class UndoHistory;

class SceneX : public SceneInterface {
public:
    static constexpr int32_t kListCount = 9;

    SceneX();
    explicit SceneX(const char* name);
    ~SceneX() override;
    SceneX(const SceneX&) = delete;
    SceneX& operator=(const SceneX&) = delete;

    int32_t write(SceneStream& stream) override;
    Registry& keywordTable() override { return classKeywords(); }
    const char* className() const override { return "SceneX"; }
    static Registry& classKeywords();

    void clearAllChanged() override;
    Registry& nameRegistry() override { return names_; }
    const char* name() const override { return name_; }
    void setName(const char* text) override;
    Root* rootGroup() override { return root_; }

    // The selection holds each member once, in order; entry 0 is the current member. A member that leaves the
    // scene leaves the selection too.
    void select(SceneMember* member) override;
    void toggleSelect(SceneMember* member) override;
    void addToSelection(SceneMember* member) override;
    int32_t selectionCount() override { return selection_.count(); }
    SceneMember* selected(int32_t i) override { return selection_.at(i); }
    void deleteSelection() override;
    void clearSelection() override;
    void moveToFrontOfSelection(SceneMember* member);
    bool isSelected(const SceneMember* member) const;

    void addMember(SceneMember* member, int32_t kind) override;
    void removeMember(SceneMember* member, int32_t kind) override;

    int32_t cameraCount() override { return memberCount(3); }
    CameraX* findCamera(const char* name) override;
    CameraX* camera(int32_t i) override;
    int32_t objectCount() override { return memberCount(0); }
    MappedObject* findObject(const char* name) override;
    MappedObject* object(int32_t i) override;
    int32_t lightCount() override { return memberCount(2); }
    LightX* findLight(const char* name) override;
    LightX* light(int32_t i) override;
    int32_t groupCount() override { return memberCount(4); }
    Group* findGroup(const char* name) override;
    Group* group(int32_t i) override;
    int32_t profileCount() override { return memberCount(8); }
    Profile* findProfile(const char* name) override;
    Profile* profile(int32_t i) override;
    int32_t materialCount() override { return memberCount(7); }
    MaterialX* findMaterial(const char* name) override;
    MaterialX* material(int32_t i) override;
    int32_t imageMapCount() override { return memberCount(5); }
    ImageMap* findImageMap(const char* name) override;
    ImageMap* imageMap(int32_t i) override;
    int32_t imageFileCount() override { return memberCount(6); }
    ImageFile* findImageFile(const char* name) override;
    ImageFile* imageFile(int32_t i) override;
    int32_t objectStyleCount() { return memberCount(1); }
    SceneMember* findObjectStyle(const char* name) { return findMemberOfKind(name, 1); }
    SceneMember* objectStyle(int32_t i) { return memberAt(1, i); }

    // Kind-neutral access to the nine lists (kind 0 objects .. 8 profiles), for classes the scene cannot name.
    int32_t memberCount(int32_t kind) const override;
    // Entry i of the kind's list; callers keep 0 <= i < memberCount(kind).
    SceneMember* memberAt(int32_t kind, int32_t i) const override;
    // The live member of that name, or null.
    SceneMember* findMember(const char* name);
    // The live member of that name when it is of that kind; a member of another kind counts as not found.
    SceneMember* findMemberOfKind(const char* name, int32_t kind);

    // Deletes objects, lights, cameras, groups and profiles; styles, materials, image maps and image files leave a
    // scene only through the purge or with the scene.
    void deleteMember(SceneMember* member);

    // The union of the world bounds of every object and light, enabled or not.
    Box3 bounds();
    void setObjectsWriteFlag(bool on);

    // Marks every default member (and so what it refers to) as in use.
    void markDefaultObjectsUsed();
    // Deletes the objects, styles, materials, image files, image maps and profiles that nothing in use refers to.
    // flags: 1 keeps every object, 2 every object style, 4 every material.
    void purgeUnused(int32_t flags);
    // Whether anything in use refers to the member; cameras, lights, groups and objects always count as used.
    bool isReferenced(SceneMember* member);

    // The largest number that follows the prefix in a name of the scene's name table (digits up to the end of the
    // name), or 0.
    int32_t nextFreeNumber(const char* prefix);
    // The object styles of the listed extruded objects, each once.
    void collectStyles(const PtrArrayOf<SceneMember>& members, PtrArrayOf<SceneMember>& out);
    // Raises the change stamp of every text, art and library profile so that the objects built from them rebuild.
    void touchProfiles();
    // Whether some material names the layer map "|ExtMap" n.
    bool usesExternalMap(int32_t n);
    // Makes sure the scene holds the image map of host layer map n; answers it (null when no image map class is
    // registered, or when a member of another kind holds the map's name).
    SceneMember* externalImageMap(int32_t n);
    // Repairs the paths of missing images with the given search (the image file class's callback); -1 when one
    // of them failed.
    [[nodiscard]] int32_t relinkImageFiles(void* search);

    // The scene's undo history, made on the first request; owned by the scene.
    UndoHistory* undoHistory();
    bool hasUndoHistory() const { return undoHistory_ != nullptr; }

private:
    void declareKeywords();
    void forgetSelected(SceneMember* member);
    // Destroys the unmarked members of one list, from its last entry to its first.
    void purgeList(int32_t kind);
    void markList(int32_t kind);

    char name_[Registry::kMaxNameLength + 1];
    Root* root_ = nullptr;
    PtrArrayOf<SceneMember> selection_;
    Registry names_;
    PtrArrayOf<SceneMember> lists_[kListCount]; // indexed by member kind
    std::unique_ptr<UndoHistory> undoHistory_;
};

// Reads one "begin SceneX" block's contents into a new scene. Answers the scene, or null when a command failed: the
// stream's object stack is then cut back to where it was, so nothing of the scene stays on it. The end of the input
// before the scene's end line is no failure.
std::unique_ptr<SceneX> readSceneFromStream(SceneStream& stream);
// The same into the caller's scene: 0, or -1 when a command failed, the scene and what was pushed above it then
// staying on the stack.
[[nodiscard]] int32_t readSceneFromStream(SceneStream& stream, SceneX& scene);

} // namespace qx
