// How a member is copied into a scene (the table in scene/member/SceneCopy.h says what each one does to the copy's
// name and to the members it names). The numbers are kept: they are the values the copy constructors have always
// been given, and tests and callers in other subsystems were written against them.
#pragma once

#include <cstdint>

namespace qx {

enum class CopyMode : int32_t {
    kOverwrite = 0, // a live member of the name is assigned; what the copy names is overwritten or copied
    kReuse = 1,     // a live member of the name is returned unchanged; what the copy names is reused
    kCopyAnew = 2,  // always a new member, and everything it names copied anew
    kCopy = 3,      // always a new member; what it names is reused by name, copied when missing
    kRestore = 4,   // the undo restore: assigned by name, what it names reused by name
    kSnapshot = 5,  // always a new member that keeps naming the source scene's members
};

} // namespace qx
