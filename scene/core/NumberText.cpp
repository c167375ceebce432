/*
 * Converts between numbers and text on top of std::from_chars and std::to_chars, which ignore the
 * locale. The two readers skip blanks and take the sign themselves, then report the characters
 * used counted from the original start, so a caller can step on by that amount. The two writers
 * share one helper that fills a local scratch buffer; one copies the result into a bounded C
 * buffer, the other appends it to a String.
 */
#include "scene/core/NumberText.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace qx {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// word must be lower case, since only the text is folded. This is a prefix test, so from_chars
// still decides how far the token runs.
bool startsWithNoCase(const char* p, const char* end, const char* word) {
    for (; *word; ++word, ++p) {
        if (p >= end) return false;
        char c = *p;
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != *word) return false;
    }
    return true;
}

} // namespace

size_t parseDouble(const char* text, size_t n, double& value) {
    value = 0.0;
    const char* p = text;
    const char* end = text + n;
    while (p < end && isCBlank(*p)) ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    if (p >= end) return 0;
    const char* numberStart = p;
    // from_chars takes no sign of its own and no hexadecimal form in general mode, which is what we want: stored
    // files never hold hexadecimal numbers.
    if (startsWithNoCase(p, end, "inf") || startsWithNoCase(p, end, "nan")) {
        double v = 0.0;
        auto r = std::from_chars(p, end, v, std::chars_format::general);
        if (r.ec != std::errc()) return 0;
        value = negative ? -v : v;
        return static_cast<size_t>(r.ptr - text);
    }
    // A point counts only with a digit after it, so ".5" is read while "-." uses 0 characters.
    if (!isDigit(*p) && !(*p == '.' && p + 1 < end && isDigit(p[1]))) return 0;
    double v = 0.0;
    auto r = std::from_chars(numberStart, end, v, std::chars_format::general);
    // from_chars leaves v untouched here but still moves ptr past the number: 1e400 becomes
    // infinity, 1e-400 becomes 0.
    if (r.ec == std::errc::result_out_of_range) {
        // Decide between overflow and underflow from the exponent's sign, as strtod would.
        const char* e = numberStart;
        while (e < r.ptr && *e != 'e' && *e != 'E') ++e;
        bool tiny = e < r.ptr && e + 1 < r.ptr && e[1] == '-';
        v = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    } else if (r.ec != std::errc()) {
        return 0;
    }
    value = negative ? -v : v;
    return static_cast<size_t>(r.ptr - text);
}

size_t parseInt(const char* text, size_t n, int32_t& value) {
    value = 0;
    const char* p = text;
    const char* end = text + n;
    while (p < end && isCBlank(*p)) ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    if (p >= end || !isDigit(*p)) return 0;
    int64_t v = 0;
    const int64_t limit = static_cast<int64_t>(std::numeric_limits<int32_t>::max()) + 1;
    for (; p < end && isDigit(*p); ++p) {
        // Accumulation stops once v passes 2147483648, so it cannot overflow 64 bits, yet the
        // remaining digits are still consumed: of eleven nines the last is not added, and the
        // result clamps to 2147483647.
        if (v <= limit) v = v * 10 + (*p - '0');
    }
    if (negative) v = -v;
    if (v > std::numeric_limits<int32_t>::max()) v = std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min()) v = std::numeric_limits<int32_t>::min();
    value = static_cast<int32_t>(v);
    return static_cast<size_t>(p - text);
}

} // namespace qx

#include "scene/core/String.h"

#include <algorithm>
#include <cstring>

namespace qx {

namespace {

// DBL_MAX takes 309 digits before the point; with 60 after it and a sign this is ample.
constexpr int32_t kFixedScratch = 400;

int32_t fixedText(char* scratch, double value, int32_t precision) {
    precision = std::clamp(precision, 0, 60);
    auto r = std::to_chars(scratch, scratch + kFixedScratch, value, std::chars_format::fixed, precision);
    if (r.ec != std::errc()) return 0;
    return static_cast<int32_t>(r.ptr - scratch);
}

} // namespace

int32_t formatFixed(char* buffer, int32_t size, double value, int32_t precision) {
    char scratch[kFixedScratch];
    int32_t n = fixedText(scratch, value, precision);
    if (size >= 1) {
        // With size 4, 3.14159 at precision 2 leaves "3.1" in the buffer and returns 4.
        int32_t kept = std::min(n, size - 1);
        std::memcpy(buffer, scratch, static_cast<size_t>(kept));
        buffer[kept] = '\0';
    }
    return n;
}

void appendFixed(String& out, double value, int32_t precision) {
    char scratch[kFixedScratch];
    int32_t n = fixedText(scratch, value, precision);
    // to_chars writes no terminator, so the length must go along.
    out.appendBytes(scratch, n);
}

} // namespace qx
