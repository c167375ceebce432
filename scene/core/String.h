// String: a byte string on Array<char>. It holds no terminating NUL; copyTo makes C text of it.
#pragma once

#include "scene/core/Array.h"

#include <string_view>

namespace qx {

class String : public Array<char> {
public:
    String() : Array<char>(0, 128) {}
    String(const char* text);
    // From n bytes; the grow step is n, so such a string grows in steps of its own first length.
    String(const char* buffer, int32_t n);
    String(const String& other) : Array<char>(other) {}
    String& operator=(const String& other) {
        Array<char>::operator=(other);
        return *this;
    }

    int32_t length() const { return count_; }
    std::string_view view() const { return std::string_view(data_ ? data_ : "", static_cast<size_t>(count_)); }

    // Copies min(size - 1, length) bytes and a terminating NUL; nothing when size is 0.
    void copyTo(char* buffer, int32_t size) const;

    // The first 255 bytes read as a number, blanks skipped, stopping at the first byte that does not fit; 0 when
    // there are no digits.
    double toDouble() const;
    int32_t toInt() const;

    int32_t appendChar(char c) { return append(c); }
    // Returns the old length.
    int32_t appendBytes(const char* buffer, int32_t n) {
        int32_t old = count_;
        appendN(buffer, n);
        return old;
    }
    int32_t appendText(std::string_view text) { return appendBytes(text.data(), static_cast<int32_t>(text.size())); }

    // Bytes i .. j inclusive.
    String substring(int32_t i, int32_t j) const;
    bool equals(const String& other) const;
    bool operator==(const String& other) const { return equals(other); }
    bool operator==(std::string_view text) const { return view() == text; }

    // Fields separated by runs of space, tab and line feed (carriage return is part of a field).
    int32_t splitBlanks(Array<String>& out) const;
    // Every byte found in delimiters ends a field; the text after the last delimiter is always a field.
    int32_t splitAny(Array<String>& out, const String& delimiters) const;
};

} // namespace qx
