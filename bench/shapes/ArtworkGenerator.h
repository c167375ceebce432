// Writes large Illustrator 8 artwork for the reader's figures: glyph outlines of an installed font set on a grid,
// each glyph a compound path of filled contours (quadratic pieces raised to cubics), in one layer, with a fill
// colour per glyph. Without the font the contours are rounded squares.
#pragma once

#include <cstdint>
#include <string>

namespace qx::bench {

// The whole file text holding at least the given number of paths (contours).
std::string generateArtwork(int32_t paths);

// The same written to a file in the temporary folder; the file's path, empty when it cannot be written.
std::string writeArtworkFile(int32_t paths);

} // namespace qx::bench
