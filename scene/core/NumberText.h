// Numbers in scene text are read and written the same way whatever locale the host process runs under: a decimal
// comma in the host's locale must never change what a stored file means.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qx {

// Reads a decimal floating-point number from text[0 .. n) in the manner of the C library's strtod in the "C"
// locale: leading blanks are skipped, an optional sign is taken, reading stops at the first character that does not
// fit. Returns the number of characters used (0 when no number was found, and then value is 0).
size_t parseDouble(const char* text, size_t n, double& value);

// The same for a base-10 integer in the manner of strtol, clamped to the signed 32-bit range.
size_t parseInt(const char* text, size_t n, int32_t& value);

// True for the blanks the C library's number readers skip (space, tab, line feed, vertical tab, form feed,
// carriage return).
inline bool isCBlank(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

} // namespace qx

namespace qx {

class String;

// Writes value as the C library's printf "%.*f" does in the "C" locale (precision clamped to 0 .. 60) into
// buffer[0 .. size), always NUL-terminated when size >= 1 and cut when it does not fit. Returns the length of the
// untruncated text.
int32_t formatFixed(char* buffer, int32_t size, double value, int32_t precision);

// Appends the same text to a String.
void appendFixed(String& out, double value, int32_t precision);

} // namespace qx
