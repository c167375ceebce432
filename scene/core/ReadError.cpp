/*
 * Builds error values from printf-style arguments and names their codes. Both factories hand their
 * argument list to one helper that measures the text, formats it whole and then cuts it to the
 * cap; the uncapped one passes npos, which no length reaches.
 */
#include "scene/core/ReadError.h"

#include <cstdarg>
#include <cstdio>

namespace qx {

namespace {

std::string formatted(size_t maxLength, const char* format, va_list args) {
    va_list again;
    // The measuring pass uses up args, so the writing pass needs its own copy.
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, format, args);
    std::string text;
    if (n > 0) {
        // The extra character holds the terminator and the last resize drops it: 300 characters
        // under a cap of 255 go from 301 to 255.
        text.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(text.data(), text.size(), format, again);
        text.resize(static_cast<size_t>(n) < maxLength ? static_cast<size_t>(n) : maxLength);
    }
    va_end(again);
    return text;
}

} // namespace

ReadError ReadError::format(ReadCode code, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = formatted(std::string::npos, format, args);
    va_end(args);
    return ReadError(code, std::move(text));
}

ReadError ReadError::formatCapped(ReadCode code, size_t maxLength, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = formatted(maxLength, format, args);
    va_end(args);
    return ReadError(code, std::move(text));
}

const char* readCodeName(ReadCode code) {
    switch (code) {
    case ReadCode::kOk:
        return "ok";
    case ReadCode::kCannotOpen:
        return "cannot open";
    case ReadCode::kTooLarge:
        return "too large";
    case ReadCode::kShortRead:
        return "short read";
    case ReadCode::kUnknownFormat:
        return "unknown format";
    case ReadCode::kUnsupported:
        return "unsupported";
    case ReadCode::kTruncated:
        return "truncated";
    case ReadCode::kDamaged:
        return "damaged";
    }
    // Reached only by a value that matches no enumerator.
    return "unknown code";
}

} // namespace qx
