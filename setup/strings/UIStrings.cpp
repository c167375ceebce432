/*
 * Keeps the English interface texts in a compile-time array and serves them by id from a string
 * table built on demand. Installing fills the table and hands the caller a share of it, while the
 * module itself keeps only a weak reference. The lookup and the count go through that weak
 * reference, so they find texts only between an install and the release of the last share. An
 * application therefore installs first and holds what it got for as long as it shows any text.
 */
#include "setup/strings/UIStrings.h"

#include "kt/window/ktStringTable.h"

namespace qx {

namespace {

// One row of the catalogue. The array is only the source from which a table is filled; lookups
// never search it, so a changed row shows up only in a table built afterwards.
struct CatalogueText {
    // Written out in each row instead of being taken from the position, so a gap moves nothing:
    // there is no row 148, and "Alpha Channel" at position 148 still has id 149. A row can be
    // added or dropped without renumbering the others, and an id must stay unique.
    int32_t id;
    // Some texts are printf-style patterns, and nothing here fills them in. Whoever formats one
    // must pass matching arguments: a string for the %s in 159, an integer for the %d in 162.
    // Changing a placeholder means changing its callers too.
    const char* text;
};

// The English texts by id. Trailing blanks belong to the texts; "\r" breaks a message into lines and "\r\n" a
// two-line check-box label. Ids with equal texts stay separate entries, since each window asks for its own id.
constexpr CatalogueText kCatalogue[] = {
    {0, "Quendrix"},
    {1, "Load..."},
    {2, "3D Quendrix Set-Up Window"},
    {3, "Ok"},
    {4, "Vector Shape Object"},
    {5, "Imported Object"},
    {6, "Layer Cycling Object"},
    {7, "Quendrix Text Object"},
    {8, "Edges"},
    {9, "Object Faceting"},
    {10, "Generate"},
    {11, "HOLE Edges"},
    {12, "OUTSIDE Edges"},
    {13, "Render Size:"},
    {14, "pixels"},
    {15, "Edge Offset:  "},
    {16, "Edge Scale:  "},
    {17, "Edge Scale:  "},
    {18, "Depth:"},
    {19, "SpikeBuster:"},
    {20, "Draft:"},
    {21, "Best:"},
    {22, "Load"},
    {23, "Reload"},
    {24, "Replace"},
    {25, "Stats"},
    {26, "Maintain edge propor-\r\ntions as depth changes"},
    {27, "Use Same Profile\r\nfor Hole Edges"},
    {28, "Use Same Scale\r\nfor Hole Edges"},
    {29, "Use Same Material\r\nfor Hole Edges"},
    {30, "Front Faces"},
    {31, "Back Faces"},
    {32, "Outside Edges"},
    {33, "Hole Edges"},
    {34, "Clear all Splits"},
    {35, "Clear all Material Assignments"},
    {36, "Fit All"},
    {37, "Swap Materials"},
    {38, "Delete Selected Materials"},
    {39, "Duplicate Material"},
    {40, "Send..."},
    {41, "Unlink Selected Materials"},
    {42, "Spread Material"},
    {43, "Remove Spread"},
    {44, "Spread Options..."},
    {45, "Views..."},
    {46, "Front"},
    {47, "High Right"},
    {48, "High Left"},
    {49, "Low Right"},
    {50, "Low Left"},
    {51, "Right"},
    {52, "Left"},
    {53, "Top"},
    {54, "Fit All"},
    {55, "Fit Selected"},
    {56, "Save View..."},
    {57, "Orthographic"},
    {58, "Fisheye (12mm)"},
    {59, "Wide Angle (28mm)"},
    {60, "Normal (50mm)"},
    {61, "Portrait (85mm)"},
    {62, "Telephoto (200mm)"},
    {63, "Wildlife (1000mm)"},
    {64, "Other..."},
    {65, "Quendrix Renderer"},
    {66, "Hi-Quality OpenGL"},
    {67, "Hiddenline Renderer"},
    {68, "Vector Renderer"},
    {69, "No AntiAliasing"},
    {70, "2x2"},
    {71, "2x2 +0.6"},
    {72, "2x2 +1.0"},
    {73, "2x2 +1.5"},
    {74, "3x3"},
    {75, "3x3 +0.6"},
    {76, "3x3 +1.0"},
    {77, "3x3 +1.5"},
    {78, "4x4"},
    {79, "4x4 +0.6"},
    {80, "4x4 +1.0"},
    {81, "4x4 +1.5"},
    {82, "5x5"},
    {83, "5x5 +0.6"},
    {84, "5x5 +1.0"},
    {85, "5x5 +1.5"},
    {86, "Render to Comp"},
    {87, "Render to Window"},
    {88, "Render to File"},
    {89, "Pixels"},
    {90, "Points"},
    {91, "Inches"},
    {92, "Millimeters"},
    {93, "Swatch/Library..."},
    {94, "Duplicate Selected Materials"},
    {95, "Select All Unused"},
    {96, "Delete Selected Materials"},
    {97, "Send..."},
    {98, "Load Material Library"},
    {99, "Append Material Library"},
    {100, "Save Bin"},
    {101, "Clear Bin"},
    {102, "Swatch/Library..."},
    {103, "Save Object Style"},
    {104, "Apply Object Style"},
    {105, "Remove Object Style"},
    {106, "Duplicate Object Style"},
    {107, "Select All Unused"},
    {108, "Delete Selected Object Styles"},
    {109, "Send..."},
    {110, "Load Object Style Library"},
    {111, "Append Object Style Library"},
    {112, "Save Bin"},
    {113, "Clear Bin"},
    {114, "Swatch/Library..."},
    {115, "Apply Swatch to Light"},
    {116, "Duplicate Light Swatch"},
    {117, "Delete Selected Swatches"},
    {118, "Send..."},
    {119, "Load Light Library"},
    {120, "Append Light Library"},
    {121, "Save Bin"},
    {122, "Clear Bin"},
    {123, "Swatch/Library..."},
    {124, "Save Lighting Style"},
    {125, "Apply Lighting Style"},
    {126, "Duplicate Lighting Style"},
    {127, "Select All Unused"},
    {128, "Delete Selected Lighting Styles"},
    {129, "Send..."},
    {130, "Load Lighting Style Library"},
    {131, "Append Lighting Style Library"},
    {132, "Save Bin"},
    {133, "Clear Bin"},
    {134, "Material Commands"},
    {135, "New Material"},
    {136, "Duplicate Material"},
    {137, "Save Material To Bin"},
    {138, "Clear Map"},
    {139, "Light Commands..."},
    {140, "Save Light To Bin"},
    {141, "Create Object"},
    {142, "Object"},
    {143, "Create Vector Shape Object"},
    {144, "Create Layer Cycling Object"},
    {145, "Create Text Object"},
    {146, "Import 3D Object"},
    {147, "Export 3D Object"},
    {149, "Alpha Channel"},
    {150, "Resolution:"},
    {151, "DPI"},
    {152, "W"},
    {153, "H"},
    {154, "Background"},
    {155, "Enter the lens length (in MM)..."},
    {156, "Camera zoom"},
    {157, "Make Invisible"},
    {158, "Drag Using Object's Axes"},
    {159, "Would you like to save the material\r (%s) you are replacing? If not, it will be permanently removed."},
    {160, "A swatch of this material (%s) is already in the bin.  Would you like to make a copy?"},
    {161, "Would you like to keep the Material Swatches in the bin that are being used in the 3D scene?"},
    {162, "Replace the material in dock number %d for all selected objects?"},
    {163, "Cannot replace the material for all selected objects - objects use different edge or hole styles."},
    {164, "During this load operation there has been a name conflict! Some incoming (new) materials have the same name "
          "as existing (old) materials."},
    {165, "Primary and secondary materials must be selected in the palette for swapping."},
    {166, "Would you like to keep the Object Styles in the bin that are being used in the 3D scene?"},
    {167, "During this load operation there has been a name conflict! Some incoming (new) object styles have the same "
          "name as existing (old) object styles."},
    {168,
     "Name conflicts! Some of the materials in the incoming object style have the same name as existing materials."},
    {169, "The object style, %s, is currently being used.  Deleting it will reset objects using this style to their "
          "default state."},
    {170, "During this load operation there has been a name conflict! Some incoming (new) lights have the same name as "
          "existing (old) lights."},
    {171, "During this load operation there has been a name conflict! Some incoming (new) lighting styles have the "
          "same name as existing (old) lighting styles."},
    {172, "No valid objects were found in this file.\rPerhaps the wrong format was selected,\ror the file is of an "
          "unsupported version."},
    {173, "This %s file was unable to be imported.\rPerhaps the wrong format was selected,\ror the file is of an "
          "unsupported version."},
};

// The module's one table while any application holds a share, else nothing to read.
std::weak_ptr<ktStringTable> gShared;

} // namespace

// Returns a share that keeps the table alive; the void type hides the table's class from callers,
// yet the last release still destroys it properly. Discarding the result when nobody else holds a
// share destroys the new table at once. Example: A installs and builds the table, B installs and
// gets the same one; after A lets go B still reads texts, and after B lets go uiString gives null
// until the next install builds a new table.
std::shared_ptr<void> installUIStrings() {
    // Taking the lock yields a strong share in one step, so the table found here cannot vanish
    // before it is returned.
    if (std::shared_ptr<ktStringTable> live = gShared.lock()) return live;
    auto table = std::make_shared<ktStringTable>();
    for (const CatalogueText& c : kCatalogue) table->addString(c.id, c.text);
    // Set only after the loop, so lookups never meet a half-filled table; if filling throws, the
    // weak reference stays expired and a later install starts afresh. Being weak, it does not
    // prolong the table's life.
    gShared = table;
    return table;
}

// Gives the text as stored, with its line breaks and placeholders. Null comes back when no share
// is held, so code that may run before the install or after the last release must check for it.
const char* uiString(int32_t id) {
    // This share protects the table only during the call. It ends on return and does not keep the
    // table alive for a caller that holds on to the pointer.
    const std::shared_ptr<ktStringTable> table = gShared.lock();
    return table != nullptr ? table->getString(id, nullptr) : nullptr;
}

// Asks the live table, not the array, so it gives 0 whenever no share is held, even though the
// catalogue itself has rows.
int32_t uiStringCount() {
    const std::shared_ptr<ktStringTable> table = gShared.lock();
    return table != nullptr ? table->count() : 0;
}

} // namespace qx
