// How a copy or an assignment brings along a member that its source names by name (an image map's image file, a
// material's image maps) into the scene of the copy. T is the class of the named member: it provides
// T::resolve(handle), a copy constructor (owner, source, mode) and assign(source).
//
// Names are shared by every kind of member. A name held in the target by a live member of another class is never
// treated as the member wanted: the copy is then made under a free variant of the name, so the other member keeps
// its name and nothing of it is overwritten.
#pragma once

#include "scene/core/Registry.h"
#include "scene/member/CopyMode.h"
#include "scene/member/SceneInterface.h"

#include <cstdint>

namespace qx::carry {

// The target's entry of name: none, bound to nothing, bound to a member of class T, or bound to another member.
enum class Binding { kNone, kUnbound, kSameClass, kOtherClass };

template <class T>
Binding bindingOf(SceneInterface& owner, const char* name) {
    Registry::Entry* e = owner.nameRegistry().find(name);
    if (e == nullptr) return Binding::kNone;
    NameRef ref(owner.nameRegistry(), name);
    if (ref.object() == nullptr) return Binding::kUnbound;
    return T::resolve(ref) != nullptr ? Binding::kSameClass : Binding::kOtherClass;
}

// A new copy of source in owner; modes 0 and 4 take the source's name over, which must not happen to a member of
// another class, so those become a snapshot (same references, a free name) there.
template <class T>
NameRef copyInto(SceneInterface& owner, const T& source, CopyMode mode, bool nameTakenByOther) {
    if (nameTakenByOther && (mode == CopyMode::kOverwrite || mode == CopyMode::kRestore)) mode = CopyMode::kCopy;
    T* made = new T(&owner, source, mode);
    return made->nameRef();
}

// The assign rule: overwrite the target's member of that name, or copy with mode 0 where there is none. Within one
// scene the source's own handle is kept. none is what a source handle naming nothing becomes.
template <class T>
NameRef overwriteOrCopy(SceneInterface& owner, const NameRef& source, bool sameScene, const NameRef& none) {
    T* named = T::resolve(source);
    if (named == nullptr) return none;
    const char* n = named->name();
    switch (bindingOf<T>(owner, n)) {
    case Binding::kNone:
        return copyInto(owner, *named, CopyMode::kOverwrite, false);
    case Binding::kUnbound:
        if (sameScene) return source;
        return copyInto(owner, *named, CopyMode::kOverwrite, false);
    case Binding::kSameClass: {
        if (sameScene) return source;
        NameRef target(owner.nameRegistry(), n);
        T::resolve(target)->assign(*named);
        return target;
    }
    case Binding::kOtherClass:
        return copyInto(owner, *named, CopyMode::kOverwrite, true);
    }
    return none;
}

// The by-name rule: refer to the target's entry of that name, copying with copyMode only where the target has no
// such name at all.
template <class T>
NameRef referByName(SceneInterface& owner, const NameRef& source, CopyMode copyMode, const NameRef& none) {
    T* named = T::resolve(source);
    if (named == nullptr) return none;
    const char* n = named->name();
    switch (bindingOf<T>(owner, n)) {
    case Binding::kNone:
        return copyInto(owner, *named, copyMode, false);
    case Binding::kOtherClass:
        return copyInto(owner, *named, copyMode, true);
    default:
        return NameRef(owner.nameRegistry(), n);
    }
}

// Mode 2: always a new copy, under a free variant of the name when it is taken.
template <class T>
NameRef copyAnew(SceneInterface& owner, const NameRef& source, const NameRef& none) {
    T* named = T::resolve(source);
    if (named == nullptr) return none;
    return copyInto(owner, *named, CopyMode::kCopyAnew, false);
}

} // namespace qx::carry
