// SceneValueRanges: the range each numeric field of the scene text is held within as it is read.
//
//   const SceneValueRange* r = findSceneValueRanges("ObjectX", "flatRender", count);   // the field's entries
//   double v = heldSceneValueIn(*r, value);                                           // said once per hold
//
// The stream looks the field up when a command starts and holds each number the command reads in its place on the
// line. A field the table does not name is read as it stands.
#pragma once

#include <cstdint>

namespace qx {

struct SceneValueRange {
    const char* className; // the class of the object the line belongs to
    const char* keyword;
    int32_t index;   // the number's place on the line (0 the first), or -1 for every number of the line
    double low;      // the range the value is held within
    double high;
    double zeroBelow; // a magnitude below this (other than 0) is read as 0; 0 for none
};

// The entries of the table for one field (consecutive), and their count; null and 0 when it names none.
const SceneValueRange* findSceneValueRanges(const char* className, const char* keyword, int32_t& count);

// The value held within the entry's range, said on the error stream (in the same words every time) when held.
double heldSceneValueIn(const SceneValueRange& range, double value);

} // namespace qx
