// EdgeMenuNames: the names under which the edge menus show the 107 profiles of the built-in edge library. The menu
// groups the profiles in eight submenus in an order of its own ("Bevels" first, "Chiseled" last) and shows thirteen
// of them under another name ("Semicircle" as "Half Pipe"); the library keeps its own order and names, which stored
// scenes use. The two tables here translate between them.
//
//     const char* shown = edgeMenuNameOfProfile("Semicircle");    // "Half Pipe"
//     int32_t k = edgeLibraryIndexOfMenuName("Half Pipe");         // 85, the library's index
//     for (const EdgeMenuEntry& e : edgeMenuEntries()) ...          // menu order, with the group of each entry
#pragma once

#include <cstdint>
#include <span>

namespace qx {

struct EdgeMenuEntry {
    const char* group;
    const char* name;
};

inline constexpr int32_t kEdgeMenuEntryCount = 107;

// The menu's entries in menu order, group by group.
std::span<const EdgeMenuEntry> edgeMenuEntries();
// The menu names in the library's order: entry k stands for library profile k.
std::span<const char* const> edgeMenuNamesInLibraryOrder();
// The library's name of profile k, as the menu table knows it (for the thirteen renamed entries, the library name).
const char* edgeLibraryProfileName(int32_t k);

// The library index of a menu name, -1 when no entry has that name.
int32_t edgeLibraryIndexOfMenuName(const char* menuName);
// The menu name of a library profile name, null when the name is not a library name.
const char* edgeMenuNameOfProfile(const char* profileName);

} // namespace qx
