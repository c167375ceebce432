// The member-class table: how the scene document makes and questions member classes by their class name.
//
// The scene text "begin" command creates members of thirteen classes, and several scene operations need something
// only a member's own class knows (an object's style, a material's layer maps). Some of those classes are built by
// subsystems above the scene model, which the scene library may not link against; each such subsystem registers its
// classes here once at start-up (for example a registerShapeMemberClasses() run by the module), and the scene asks
// through the table. Classes of the scene library itself are registered by the table from the start.
//
// Every entry point but create may be null: the scene then treats the class as having nothing to answer.
//
// The member classes register and find their entries from here; the table itself starts out holding every class of
// the scene library, so it is defined with the scene document (scene/doc/MemberClassTable.cpp).
#pragma once

#include "scene/member/CopyMode.h"
#include "scene/member/SceneInterface.h"

#include <cstdint>

namespace qx {

class SceneMember;
class SceneX;

struct MemberClass {
    // As written after "begin" in scene text; compared exactly, case included.
    const char* className = nullptr;
    // The member kind the class answers (0 object .. 8 profile).
    int32_t kind = -1;
    // The default name of a member made by "begin": a format with one %d for the shared counter.
    const char* defaultNameFormat = nullptr;
    // Makes a new member of the class under name; the member adds itself to the scene.
    SceneMember* (*create)(SceneX& scene, const char* name) = nullptr;

    // Copies into another scene, for copying and merging members between scenes (null for a class that is not
    // copied that way): under a new name, or under the source's name by a copy mode (0 to 5).
    SceneMember* (*copyNamed)(SceneX& target, const char* name, SceneMember& source) = nullptr;
    SceneMember* (*copyWithMode)(SceneX& target, SceneMember& source, CopyMode mode) = nullptr;
    // Overwrites an existing member of the class from a source of the same class; mode is 0 (assign) or 4 (assign
    // with references by name).
    void (*assign)(SceneMember& target, SceneMember& source, CopyMode mode) = nullptr;

    // Objects: the object style the object's style reference names in its scene, or null.
    SceneMember* (*objectStyle)(SceneMember& object) = nullptr;
    // Profiles: raise the change stamp so that everything built from the profile is rebuilt.
    void (*touch)(SceneMember& profile) = nullptr;
    // Materials: whether one of the material's map names is "|ExtMap" followed by n.
    bool (*usesExternalMap)(SceneMember& material, int32_t n) = nullptr;
    // Image maps: find or create the image file of that path and name it as the map's image.
    void (*setImageFile)(SceneMember& imageMap, const char* path) = nullptr;
    // Image files: repair a missing image's path with the given search; non-zero on failure. The search is the
    // image file class's own callback type, passed through untouched.
    int32_t (*relink)(SceneMember& imageFile, void* search) = nullptr;
};

// The entry points that every copyable class fills alike: made by (scene, name), copied under a new name and by a
// copy mode through its own constructors. The caller adds the assignment and the class's own questions.
template <class C>
MemberClass copyableMemberClass(const char* className, int32_t kind, const char* defaultNameFormat) {
    MemberClass c;
    c.className = className;
    c.kind = kind;
    c.defaultNameFormat = defaultNameFormat;
    // A class whose new members need more than a name sets its own create.
    if constexpr (requires(SceneInterface * scene, const char* name) { new C(scene, name); })
        c.create = [](SceneX& scene, const char* name) -> SceneMember* { return new C(memberOwner(scene), name); };
    c.copyNamed = [](SceneX& target, const char* name, SceneMember& source) -> SceneMember* {
        return new C(memberOwner(target), name, static_cast<C&>(source));
    };
    c.copyWithMode = [](SceneX& target, SceneMember& source, CopyMode mode) -> SceneMember* {
        return new C(memberOwner(target), static_cast<C&>(source), mode);
    };
    return c;
}

// Adds a class, or replaces the entry of the same class name.
void registerMemberClass(const MemberClass& memberClass);

// The entry of a class name, or null.
const MemberClass* findMemberClass(const char* className);

// The process-wide counter behind default member names, shared by every scene and class: raised by one, then
// returned. It never wraps on purpose; a process would have to read two thousand million members first.
int32_t nextDefaultNameNumber();

// For tests: only the scene library's own classes remain registered and the counter is back to 0.
void resetMemberClasses();

} // namespace qx
