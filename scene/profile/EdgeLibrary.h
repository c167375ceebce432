// The edge library: one scene for the whole process, built once from scene text stored in the module, holding the
// 107 edge profiles that objects' styles offer (by library index 0 .. 106) and the preset objects "sphere" (the
// lighting preview's ball) and "lightIcon".
//
//   loadEdgeLibrary();                          // once, at start-up
//   const char* name = edgeLibraryName(8);      // "Bevel, Medium"
//   Profile* bevel = edgeLibraryProfile(8);
//
// The edge profiles are artwork profiles ("ProfileI" blocks), made through the member-class table, so the classes
// of the shape subsystem must be registered before the library is loaded.
//
// Library profiles (ProfileL) find their edges here, so the interface sits with the profiles; the library is a scene
// document, so it is defined with the document (scene/doc/EdgeLibrary.cpp).
#pragma once

#include <cstdint>

namespace qx {

class MappedObject;
class Profile;
class SceneX;

// 0; -1 when the library was loaded before (it is left as it was) or when loading fails (there is then no library).
[[nodiscard]] int32_t loadEdgeLibrary();
// 0 when the library is not loaded.
int32_t edgeLibraryCount();
// Null when i is outside 0 .. count - 1 or the library is not loaded.
const char* edgeLibraryName(int32_t i);
Profile* edgeLibraryProfile(int32_t i);
// The library's object of that name (objects only, never a profile), or null.
MappedObject* findBuiltinObject(const char* name);
// The library scene, or null.
SceneX* edgeLibraryScene();

// For tests: forgets (and deletes) the library so that it can be loaded again.
void resetEdgeLibrary();

} // namespace qx
