// SceneMember: the base of every object that lives in a scene. It holds the member's name as a handle into the
// owner's name table (so that other members can refer to it by name), its owner, its kind and three flag bytes, and
// ties the member's lifetime to the owner: it adds itself on construction and removes itself on destruction.
//
// Every member class calls SceneMember::write first in its own write, which puts the "name" line, and registers
// the "name" keyword (declareNameKeyword) beside its own keywords.
#pragma once

#include "scene/core/Registry.h"
#include "scene/io/Serializable.h"
#include "scene/member/CopyMode.h"

#include <cstdint>

namespace qx {

class SceneInterface;

class SceneMember : public Serializable {
public:
    enum Kind : int32_t {
        kObject = 0,
        kObjectStyle = 1,
        kLight = 2,
        kCamera = 3,
        kGroup = 4,
        kImageMap = 5,
        kImageFile = 6,
        kMaterial = 7,
        kProfile = 8,
        kRoot = 9,
    };

    SceneMember(SceneInterface* owner, int32_t kind, const char* name);
    // The copy base of every class's copy into another scene; mode is one of the copy modes 0 .. 5.
    SceneMember(SceneInterface* owner, const SceneMember& source, CopyMode mode);
    ~SceneMember() override;
    SceneMember(const SceneMember&) = delete;
    SceneMember& operator=(const SceneMember&) = delete;

    int32_t write(SceneStream& stream) override;
    virtual int32_t kindId() const = 0;
    virtual void setWriteFlag(bool on) { writeFlag_ = on ? 1 : 0; }
    // Sets the changed mark and marks the members this one names.
    virtual void markChanged() = 0;

    const char* name() const { return name_.name(); }
    const NameRef& nameRef() const { return name_; }
    // Renaming does not test for clashes: a name another member holds is rebound to this one.
    void rename(const char* newName);
    void declareNameKeyword();
    // Gives member newName or, when a live member of owner holds it, a free variant; a member named "base.2" asked
    // to take "base" keeps its name. Defined with the copy operations (scene/doc/SceneCopy.cpp).
    [[nodiscard]] static int32_t renameUnique(SceneInterface* owner, SceneMember* member, const char* newName);
    static int32_t nameHandler(SceneStream& stream, Serializable& object);

    // Members that are nodes of the transform hierarchy: objects, lights, cameras and groups.
    bool isHierarchyKind() const { return kind_ == kObject || kind_ == kLight || kind_ == kCamera || kind_ == kGroup; }

    SceneInterface* owner() const { return owner_; }
    int32_t kind() const { return kind_; }
    void setChanged(bool on) { changed_ = on ? 1 : 0; }
    bool isChanged() const { return changed_ != 0; }
    bool writeFlag() const { return writeFlag_ != 0; }
    bool isDefaultObject() const { return defaultObject_ != 0; }
    void setDefaultFlag(bool on) { defaultObject_ = on ? 1 : 0; }
    void assignFields(const SceneMember& other);

private:
    NameRef name_;
    SceneInterface* owner_;
    int32_t kind_;
    uint8_t changed_ = 0;
    uint8_t defaultObject_ = 0;
    uint8_t writeFlag_ = 1;
};

} // namespace qx
