// The one check of a name a user types (renames of objects, materials, lights, styles and saved views). Every rename
// path asks it before it changes a name, and leaves the old name when it refuses.
//
//     if (!isAllowedUserName(typed)) { keep the old name; }
//
// Names beginning with "|" are the system's own ("|QUEND_GROUP n" sets, "|ExtMap n" layer maps): a member renamed
// into them would be taken for a set or used as a layer image. A name ending in "\" would be written as `"...\"`,
// which scene text reads as an escaped quote, running the quoted name into the following lines.
#pragma once

namespace qx {

constexpr char kReservedNamePrefix = '|';

// False for null, for a name beginning with "|" and for one ending in "\".
bool isAllowedUserName(const char* name);

} // namespace qx
