// Copying members between scenes.
//
// Members refer to one another only by name, so a copy into another scene must also find, reuse, overwrite or copy
// the members it names, and must get a name that does not clash there. Six copy modes say how; every member class's
// copy constructor with a mode and its two assignments obey them:
//
// mode         same name present in the target    the copy's name                 members the copy names
// 0 kOverwrite assigned from the source, returned the source's                    overwritten, or kOverwrite copies
// 1 kReuse     returned unchanged                 the source's, or a free variant reused by name, copied when missing
// 2 kCopyAnew  a new member anyway                the source's, or a free variant always copied anew (kCopyAnew)
// 3 kCopy      a new member anyway                the source's, or a free variant reused by name, copied when missing
// 4 kRestore   assigned by name, returned         the source's                    reused by name, copied when missing
// 5 kSnapshot  a new member anyway                the source's, or a free variant the source scene's own members
//
// "Present" means a live member holds the name; a name that is only referred to counts as absent. Library edge
// profiles and the default material and style ("defaultMtl", "defaultObjXStyle") are never duplicated: they are
// always copied with kReuse.
//
// Classes are found by class name in the member-class table (scene/member/MemberClassTable.h), so classes of higher
// subsystems take part once they have registered their copy entries. The member classes copy what they name through
// these; the copies are made in the scene document, with which they are defined (scene/doc/SceneCopy.cpp).
#pragma once

#include "scene/member/CopyMode.h"

#include <cstdint>

namespace qx {

class SceneInterface;
class SceneMember;
class SceneX;

// The member of scene that now stands for source, or null (a group, a class without copy entries, a mode outside
// 0..5). A new name, when given, is taken through SceneMember::renameUnique. Raises the standard allocation
// exception when memory runs out; members copied before stay in the scene.
SceneMember* copyObjectIntoScene(SceneX& scene, SceneMember& source, CopyMode mode, const char* newName);

// The live member of scene named name, or a new copy of prototype under that name (a group prototype gives a new
// empty group); null for a class without copy entries.
SceneMember* findOrCopyObject(SceneX& scene, SceneMember& prototype, const char* name);
SceneMember* findOrCopyNamedObject(SceneX& scene, SceneMember& prototype);

// Writes into out (SceneInterface::kNameBufferSize bytes) the first of base1, base2, ... that the scene's name table
// does not hold; names that are only referred to count as taken.
void makeFreeName(SceneInterface& scene, const char* base, char* out);

// True when the scene's name table holds name, whether or not a member holds it.
bool sceneHasName(SceneInterface& scene, const char* name);

} // namespace qx
