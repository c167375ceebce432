// StyleTexts: the typed texts of the style swatches (descriptions) on their way into stored scene text, and the
// picture size of the style rows' docks. A description is one line between double quotes: line breaks become blanks,
// and a trailing backslash, which scene text would read as an escaped closing quote, is left out, so that what is kept
// is exactly what reads back.
//
//     std::string kept = typedDescription(fieldText);   // what the swatch stores
//     writeQuotedLine(stream, "Description", kept);      // "Description \"...\"" with its quotes escaped
#pragma once

#include <cstdint>
#include <string>

namespace qx {

class SceneStream;

namespace styletext {
// A description holds at most this many characters; a longer one read from a file is ignored.
inline constexpr size_t kMaxDescription = 254;
// The style rows' docks are 120 x 83 with five rings of frame: the picture they ask for, and so the one kept.
inline constexpr int32_t kPictureWidth = 110;
inline constexpr int32_t kPictureHeight = 73;
} // namespace styletext

// A typed text as a description: line breaks as blanks, trailing backslashes left out, cut to the longest kept.
std::string typedDescription(const std::string& text);
// Writes `keyword "text"` (with every double quote preceded by a backslash) through the stream's line writer.
int32_t writeQuotedLine(SceneStream& stream, const char* keyword, const std::string& text);
} // namespace qx
