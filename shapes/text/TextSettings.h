// The text profile's process-wide settings: which font a new text profile loads, and what became of the last
// attempt to load it. Tests point the default elsewhere (or at nothing) and reset afterwards.
//
//   setDefaultFontPath("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
//   ProfileT text(&scene, "profile1");      // loads it
//   resetTextSettings();
#pragma once

#include <cstdint>

namespace qx {

// Liberation Sans has the metrics of the face stored projects were shaped with, so their layouts keep their widths.
constexpr const char* kDefaultFontPath = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";

const char* defaultFontPath();
// A null or empty path leaves new text profiles without a font.
void setDefaultFontPath(const char* path);

// Why the default font could not be loaded the last time a text profile tried it; "" after a successful load.
const char* defaultFontMessage();
// Records a failed load of the default font. The first failure for a path is also printed, once, to standard
// output, so that a machine without the font explains its empty text objects without repeating itself per profile.
void noteDefaultFontFailure(const char* path, const char* reason);
void noteDefaultFontLoaded();

// For tests: the default path and no message.
void resetTextSettings();

} // namespace qx
