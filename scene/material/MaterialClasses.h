// The member-class table entries of materials, image maps and image files: their class names, kinds, default names
// and the operations the scene document and the copy operations reach by class name.
#pragma once

#include "scene/member/MemberClassTable.h"

namespace qx {

MemberClass materialMemberClass();
MemberClass imageMapMemberClass();
MemberClass imageFileMemberClass();

} // namespace qx
