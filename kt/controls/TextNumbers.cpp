/*
 * Reads the number at the start of a text with from_chars and ignores what follows it, so "12px"
 * reads as 12. When a reader answers false, value is untouched and a caller's default survives.
 * Integers beyond the range are cut to it, while reals beyond theirs are refused.
 */
#include "kt/controls/TextNumbers.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>

namespace qx {

namespace {

// Skips leading blanks and a '+' sign, which from_chars does not take; answers the rest.
const char* numberStart(const char* text) {
    while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r' || *text == '\v' || *text == '\f') ++text;
    // A '+' before another sign is kept, so from_chars stops on it and "+-5" is refused instead of
    // read as -5.
    if (*text == '+' && text[1] != '-' && text[1] != '+') ++text;
    return text;
}

template <typename T>
bool leadingReal(const char* text, T& value) {
    if (!text) return false;
    const char* start = numberStart(text);
    const char* end = start + std::strlen(start);
    T parsed{};
    auto [stop, error] = std::from_chars(start, end, parsed, std::chars_format::general);
    if (stop == start) return false;
    if (error == std::errc::result_out_of_range) return false;
    // from_chars accepts "inf" and "nan" without an error, so only the isfinite test keeps them
    // out.
    if (error != std::errc() || !std::isfinite(parsed)) return false;
    value = parsed;
    return true;
}

} // namespace

bool leadingInt(const char* text, int32_t& value) {
    if (!text) return false;
    const char* start = numberStart(text);
    const char* end = start + std::strlen(start);
    long long parsed = 0;
    auto [stop, error] = std::from_chars(start, end, parsed, 10);
    if (stop == start) return false;
    if (error == std::errc::result_out_of_range) {
        // On this error from_chars leaves parsed at 0, so the sign has to come from the text.
        value = *start == '-' ? std::numeric_limits<int32_t>::min() : std::numeric_limits<int32_t>::max();
        return true;
    }
    // A number can fit long long and still not int32: 3000000000 becomes 2147483647.
    if (parsed < std::numeric_limits<int32_t>::min()) parsed = std::numeric_limits<int32_t>::min();
    if (parsed > std::numeric_limits<int32_t>::max()) parsed = std::numeric_limits<int32_t>::max();
    value = static_cast<int32_t>(parsed);
    return true;
}

bool leadingDouble(const char* text, double& value) {
    return leadingReal(text, value);
}

bool leadingFloat(const char* text, float& value) {
    return leadingReal(text, value);
}

} // namespace qx
