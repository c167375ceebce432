/*
 * Translates between two orderings and two sets of names for the same edge profiles. One constant
 * table drives the menus and carries each entry's group; the other has the same names arranged by
 * library index. A short list of renamed pairs supplies the library spelling wherever it differs
 * from the menu's. The index lookup searches the library-order table directly, while the lookup
 * from library name to menu name rebuilds each library name through the renamed pairs and compares
 * that. Everything is read-only static data, so calls may come in any order and returned pointers
 * stay valid for the whole run.
 */
#include "setup/pages/EdgeMenuNames.h"

#include <cstring>

namespace qx {

namespace {

// Menu order: the groups as the menus show them, the entries of each group in the order users find them.
constexpr EdgeMenuEntry kMenuEntries[kEdgeMenuEntryCount] = {
    {"Bevels", "Basic, Flat Sides"},
    {"Bevels", "Basic, Highlight Edges"},
    {"Bevels", "Bevel, Small Front"},
    {"Bevels", "Bevel, Small"},
    {"Bevels", "Bevel, Medium Front"},
    {"Bevels", "Bevel, Medium"},
    {"Bevels", "Bevel, Large Front"},
    {"Bevels", "Bevel, Large"},
    {"Bevels", "Bevel, Flat"},
    {"Bevels", "Bevel, Flatter"},
    {"Bevels", "Bevel with Point"},
    {"Bevels", "Bevel with In-Point"},
    {"Bevels", "Bevel with Scoop"},
    {"Bevels", "Round Edges, Small"},
    {"Bevels", "Round Edges, Large"},
    {"Bevels", "Round Edges + 3 Grooves"},
    {"Bevels", "Round & Grooved"},
    {"Bevels", "Round, Double"},
    {"Bevels", "Round, Bumper"},
    {"Inset Face", "Bevel, Power"},
    {"Inset Face", "Bevel, Power Grooves"},
    {"Inset Face", "Circle, Rim"},
    {"Inset Face", "Halo"},
    {"Inset Face", "Heart"},
    {"Inset Face", "Heart, Clipped"},
    {"Inset Face", "Outline"},
    {"Inset Face", "Outline, Box"},
    {"Inset Face", "Outline, Pressed Box"},
    {"Inset Face", "Outline, Rounded Box"},
    {"Inset Face", "Round, Bubble Rims"},
    {"Inset Face", "Round, Butterfly Rims"},
    {"Inset Face", "Round, Mushroom Cap"},
    {"Inset Face", "Star, Overhang"},
    {"Inset Face", "Steps"},
    {"Inset Face", "Wacko"},
    {"Inset Face", "Wavey"},
    {"Pipes and Half Pipes", "Half Pipe, Double"},
    {"Pipes and Half Pipes", "Half Pipe, Small"},
    {"Pipes and Half Pipes", "Half Pipe, Medium"},
    {"Pipes and Half Pipes", "Half Pipe"},
    {"Pipes and Half Pipes", "Half Pipe, 3 Stripe"},
    {"Pipes and Half Pipes", "Half Pipe, 5 Stripe"},
    {"Pipes and Half Pipes", "Half Pipe, Grooved"},
    {"Pipes and Half Pipes", "Half Pipe, Scooped"},
    {"Pipes and Half Pipes", "Shallow Half Pipe"},
    {"Pipes and Half Pipes", "Shallow Half Pipe, Flanged"},
    {"Pipes and Half Pipes", "Shallow Half Pipe, Scooped"},
    {"Pipes and Half Pipes", "Pipe, Small"},
    {"Pipes and Half Pipes", "Pipe, Large"},
    {"Pipes and Half Pipes", "Pipe, Full"},
    {"Sharp", "Pleats, 2"},
    {"Sharp", "Pleats, 3"},
    {"Sharp", "Pleats, 4"},
    {"Sharp", "Pleats, 10"},
    {"Sharp", "Point, Small"},
    {"Sharp", "Point, Medium"},
    {"Sharp", "Point, Wide"},
    {"Sharp", "Point, Full"},
    {"Sharp", "Scallops, 2 Point"},
    {"Sharp", "Scallops, 3 Point"},
    {"Sharp", "Star, Overhanging"},
    {"Sharp", "Star, Shallow"},
    {"Sharp", "Star, Sharp"},
    {"Sharp", "Threads"},
    {"Stacks", "Fins, Thin"},
    {"Stacks", "Fins, Thin Stepped"},
    {"Stacks", "Fins, Medium"},
    {"Stacks", "Fins, Medium Stepped"},
    {"Stacks", "Fins, Large"},
    {"Stacks", "Fins, Large Stepped"},
    {"Stacks", "Tiers, Beveled"},
    {"Stacks", "Tiers, Rounded"},
    {"Woodwork", "Grooves, Beveled"},
    {"Woodwork", "Grooves, Small"},
    {"Woodwork", "Grooves, Large"},
    {"Woodwork", "Grooves, 3 Inlaid"},
    {"Woodwork", "Round, Half"},
    {"Woodwork", "Round, Quarter"},
    {"Woodwork", "Scoop, Full"},
    {"Woodwork", "Scoop, Half"},
    {"Woodwork", "Tongue, Beveled"},
    {"Woodwork", "Tongue, Small"},
    {"Woodwork", "Tongue, Large"},
    {"Special Purpose", "Bowl, Crescent"},
    {"Special Purpose", "Bowl, L"},
    {"Special Purpose", "Bowl, T"},
    {"Special Purpose", "Bulb, Holiday"},
    {"Special Purpose", "Bulb, Light"},
    {"Special Purpose", "Constructionist 1"},
    {"Special Purpose", "Constructionist 2"},
    {"Special Purpose", "Corrugated"},
    {"Special Purpose", "Deco 1"},
    {"Special Purpose", "Deco 2"},
    {"Special Purpose", "Flare, Curved"},
    {"Special Purpose", "Flare, Straight"},
    {"Special Purpose", "Shrinkwrap"},
    {"Special Purpose", "Thrashed"},
    {"Special Purpose", "VexCave"},
    {"Special Purpose", "VexCave, Pouting"},
    {"Chiseled", "Chiseled"},
    {"Chiseled", "Chiseled, Beveled"},
    {"Chiseled", "Chiseled, Double"},
    {"Chiseled", "Chiseled, Small Lip"},
    {"Chiseled", "Chiseled, Medium Lip"},
    {"Chiseled", "Chiseled, Large Lip"},
    {"Chiseled", "Chiseled, Rounded"},
    {"Chiseled", "Chiseled, Steps"},
};

// Library order: the menu name of library profile k. Stored scenes name profiles by the library's names, so this
// order must follow the library's.
constexpr const char* kMenuNamesInLibraryOrder[kEdgeMenuEntryCount] = {
    "Basic, Flat Sides",
    "Basic, Highlight Edges",
    "Half Pipe, Double",
    "Half Pipe, Medium",
    "Half Pipe, Small",
    "Bevel, Small Front",
    "Bevel, Small",
    "Bevel, Medium Front",
    "Bevel, Medium",
    "Bevel, Large Front",
    "Bevel, Large",
    "Bevel, Power",
    "Bevel, Power Grooves",
    "Bevel, Flat",
    "Bevel, Flatter",
    "Bevel with In-Point",
    "Bevel with Point",
    "Bevel with Scoop",
    "Bowl, Crescent",
    "Bowl, L",
    "Bowl, T",
    "Bulb, Holiday",
    "Bulb, Light",
    "Chiseled",
    "Chiseled, Beveled",
    "Chiseled, Double",
    "Chiseled, Small Lip",
    "Chiseled, Medium Lip",
    "Chiseled, Large Lip",
    "Chiseled, Rounded",
    "Chiseled, Steps",
    "Circle, Rim",
    "Shallow Half Pipe",
    "Shallow Half Pipe, Flanged",
    "Shallow Half Pipe, Scooped",
    "Constructionist 1",
    "Constructionist 2",
    "Corrugated",
    "Deco 1",
    "Deco 2",
    "Fins, Thin",
    "Fins, Thin Stepped",
    "Fins, Medium",
    "Fins, Medium Stepped",
    "Fins, Large",
    "Fins, Large Stepped",
    "Flare, Curved",
    "Flare, Straight",
    "Grooves, Beveled",
    "Grooves, Small",
    "Grooves, Large",
    "Grooves, 3 Inlaid",
    "Halo",
    "Heart",
    "Heart, Clipped",
    "Outline",
    "Outline, Box",
    "Outline, Pressed Box",
    "Outline, Rounded Box",
    "Pipe, Full",
    "Pipe, Small",
    "Pipe, Large",
    "Pleats, 2",
    "Pleats, 3",
    "Pleats, 4",
    "Pleats, 10",
    "Point, Small",
    "Point, Medium",
    "Point, Wide",
    "Point, Full",
    "Round & Grooved",
    "Round Edges, Small",
    "Round Edges, Large",
    "Round Edges + 3 Grooves",
    "Round, Bubble Rims",
    "Round, Bumper",
    "Round, Butterfly Rims",
    "Round, Double",
    "Round, Half",
    "Round, Mushroom Cap",
    "Round, Quarter",
    "Scallops, 2 Point",
    "Scallops, 3 Point",
    "Scoop, Full",
    "Scoop, Half",
    "Half Pipe",
    "Half Pipe, 3 Stripe",
    "Half Pipe, 5 Stripe",
    "Half Pipe, Grooved",
    "Half Pipe, Scooped",
    "Shrinkwrap",
    "Star, Overhang",
    "Star, Overhanging",
    "Star, Shallow",
    "Star, Sharp",
    "Steps",
    "Thrashed",
    "Threads",
    "Tiers, Beveled",
    "Tiers, Rounded",
    "Tongue, Beveled",
    "Tongue, Small",
    "Tongue, Large",
    "VexCave",
    "VexCave, Pouting",
    "Wacko",
    "Wavey",
};

// One pair of differing names. A profile needs a pair only when its two names differ: "Pipe,
// Small" has one because the library says "Piping, Small", whereas "Pipe, Full" has none and so
// serves as its own library name.
struct Renamed {
    // The name stored scenes use; changing its spelling here would stop such a name from being
    // found.
    const char* library;
    // Must match the library-order table's text exactly, commas and capitals included; otherwise
    // the pair is never applied and the menu name passes for the library name.
    const char* menu;
};

// The profiles the menus show under another name than the library gives them.
constexpr Renamed kRenamed[] = {
    {"Bead, Double Edge", "Half Pipe, Double"},
    {"Bead, Medium", "Half Pipe, Medium"},
    {"Bead, Small", "Half Pipe, Small"},
    {"Circle, Shallow", "Shallow Half Pipe"},
    {"Circle, Shallow Flanged", "Shallow Half Pipe, Flanged"},
    {"Circle, Shallow Scooped", "Shallow Half Pipe, Scooped"},
    {"Piping, Small", "Pipe, Small"},
    {"Piping, Large", "Pipe, Large"},
    {"Semicircle", "Half Pipe"},
    {"Semicircle, 4 Stripe", "Half Pipe, 3 Stripe"},
    {"Semicircle, 6 Stripe", "Half Pipe, 5 Stripe"},
    {"Semicircle, Grooved", "Half Pipe, Grooved"},
    {"Semicircle, Scooped", "Half Pipe, Scooped"},
};

} // namespace

// The span views the static table, so callers neither free nor copy it. A position here is not a
// library index: "Half Pipe" is at 39 in this table but at 85 in the library's, so a menu choice
// has to be converted by name.
std::span<const EdgeMenuEntry> edgeMenuEntries() {
    return kMenuEntries;
}

// Here the position is the library index itself. Both tables take their size from the same count:
// a surplus entry fails to compile, but a forgotten one leaves a null name at the end, which the
// string comparisons below cannot take.
std::span<const char* const> edgeMenuNamesInLibraryOrder() {
    return kMenuNamesInLibraryOrder;
}

// Derives the library name from the menu name instead of keeping a third full table. For k = 85
// the menu name is "Half Pipe", which the renamed pairs turn into "Semicircle"; for k = 59 no pair
// matches "Pipe, Full", so that text is returned unchanged. An index below 0 or from 107 up gives
// null.
const char* edgeLibraryProfileName(int32_t k) {
    if (k < 0 || k >= kEdgeMenuEntryCount) return nullptr;
    const char* menu = kMenuNamesInLibraryOrder[k];
    // The pairs are searched by their menu side, since that is the name the index gives.
    for (const Renamed& r : kRenamed)
        if (std::strcmp(r.menu, menu) == 0) return r.library;
    return menu;
}

// Expects the menu's spelling, compared exactly and with case: "Half Pipe" gives 85, but the
// library's own "Semicircle" gives -1. A null name also gives -1, so callers must check the result
// before using it as an index.
int32_t edgeLibraryIndexOfMenuName(const char* menuName) {
    if (menuName == nullptr) return -1;
    // Menu names are unique in this table, so the first match is the only one.
    for (int32_t k = 0; k < kEdgeMenuEntryCount; ++k)
        if (std::strcmp(kMenuNamesInLibraryOrder[k], menuName) == 0) return k;
    return -1;
}

// The reverse of the library-name lookup: "Bead, Medium" matches at k = 3 and gives "Half Pipe,
// Medium". A menu name that was replaced is not accepted as input, so "Half Pipe" gives null,
// while a name shared by both sides, such as "Halo", comes back as the same text.
const char* edgeMenuNameOfProfile(const char* profileName) {
    if (profileName == nullptr) return nullptr;
    // k stays within the table, so the library name compared here is never null.
    for (int32_t k = 0; k < kEdgeMenuEntryCount; ++k)
        if (std::strcmp(edgeLibraryProfileName(k), profileName) == 0) return kMenuNamesInLibraryOrder[k];
    return nullptr;
}

} // namespace qx
