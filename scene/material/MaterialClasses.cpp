#include "scene/material/MaterialClasses.h"

#include "scene/material/ImageFile.h"
#include "scene/material/ImageMap.h"
#include "scene/material/MaterialX.h"

namespace qx {

namespace {

// Materials and image maps overwrite the members they name (mode 0) or refer to them by name (mode 4).
template <class T>
void assignByMode(SceneMember& target, SceneMember& source, CopyMode mode) {
    if (mode == CopyMode::kRestore)
        static_cast<T&>(target).assignByName(static_cast<T&>(source));
    else
        static_cast<T&>(target).assign(static_cast<T&>(source));
}

} // namespace

MemberClass materialMemberClass() {
    MemberClass c = copyableMemberClass<MaterialX>("MaterialX", SceneMember::kMaterial, "material%d");
    c.assign = assignByMode<MaterialX>;
    c.usesExternalMap = [](SceneMember& m, int32_t n) { return static_cast<MaterialX&>(m).usesExternalMap(n); };
    return c;
}

MemberClass imageMapMemberClass() {
    MemberClass c = copyableMemberClass<ImageMap>("ImageMap", SceneMember::kImageMap, "imagemap%d");
    c.assign = assignByMode<ImageMap>;
    c.setImageFile = [](SceneMember& m, const char* path) { static_cast<ImageMap&>(m).setImageFile(path); };
    return c;
}

MemberClass imageFileMemberClass() {
    MemberClass c = copyableMemberClass<ImageFile>("ImageFile", SceneMember::kImageFile, "imagefile%d");
    // An image file names nothing, so both assignments are the same.
    c.assign = [](SceneMember& target, SceneMember& source, CopyMode) {
        static_cast<ImageFile&>(target).assign(static_cast<ImageFile&>(source));
    };
    c.relink = [](SceneMember& m, void* search) {
        static_cast<ImageFile&>(m).relink(static_cast<ImageFileSearch*>(search));
        return 0;
    };
    return c;
}

} // namespace qx
