// Numbers typed into fields: the leading number of a text, as the C library's scanners find it (blanks skipped, an
// optional sign, then digits), read without the process locale. Infinite and not-a-number values are refused: a
// field takes digits, and a pasted "inf" or "nan" must not reach a value that positions are computed from.
#pragma once

#include <cstdint>

namespace qx {

// true with the value when the text begins with a decimal integer; out-of-range values are cut to the int32 range.
bool leadingInt(const char* text, int32_t& value);
// true with the value when the text begins with a finite decimal number.
bool leadingDouble(const char* text, double& value);
bool leadingFloat(const char* text, float& value);

} // namespace qx
