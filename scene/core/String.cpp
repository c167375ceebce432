/*
 * Builds, converts, compares and splits counted byte strings. The bytes sit in the inherited data_
 * and count_ with no NUL at the end, so lengths come from the count. Both split methods empty
 * their output array first and then append one new string for each field.
 */
#include "scene/core/String.h"

#include "scene/core/NumberText.h"

#include <cstring>

namespace qx {

String::String(const char* text) : Array<char>(0, 128) {
    if (text) appendN(text, static_cast<int32_t>(std::strlen(text)));
}

String::String(const char* buffer, int32_t n) : Array<char>(0, n) {
    if (n > 0) {
        setCapacity(n);
        appendN(buffer, n);
    }
}

void String::copyTo(char* buffer, int32_t size) const {
    if (size <= 0) return;
    // One byte is kept for the NUL: with size 4, a five-byte string gives three bytes and the NUL.
    int32_t n = count_ < size - 1 ? count_ : size - 1;
    if (n > 0) std::memcpy(buffer, data_, static_cast<size_t>(n));
    buffer[n] = '\0';
}

double String::toDouble() const {
    double v = 0.0;
    parseDouble(data_ ? data_ : "", static_cast<size_t>(count_ < 255 ? count_ : 255), v);
    return v;
}

int32_t String::toInt() const {
    int32_t v = 0;
    parseInt(data_ ? data_ : "", static_cast<size_t>(count_ < 255 ? count_ : 255), v);
    return v;
}

String String::substring(int32_t i, int32_t j) const {
    // Both ends are inclusive, so substring(2, 4) takes three bytes.
    if (j < i) return String(nullptr, 0);
    return String(data_ + i, j - i + 1);
}

bool String::equals(const String& other) const {
    return count_ == other.count_ && (count_ == 0 || std::memcmp(data_, other.data_, static_cast<size_t>(count_)) == 0);
}

int32_t String::splitBlanks(Array<String>& out) const {
    out.setCount(0);
    int32_t i = 0;
    while (i < count_) {
        while (i < count_ && (data_[i] == ' ' || data_[i] == '\t' || data_[i] == '\n')) ++i;
        // Trailing blanks stop here and add no empty field.
        if (i >= count_) break;
        int32_t start = i;
        while (i < count_ && data_[i] != ' ' && data_[i] != '\t' && data_[i] != '\n') ++i;
        out.append(String(data_ + start, i - start));
    }
    return out.count();
}

int32_t String::splitAny(Array<String>& out, const String& delimiters) const {
    out.setCount(0);
    int32_t start = 0;
    for (int32_t i = 0; i < count_; ++i) {
        bool isDelimiter =
            delimiters.count_ > 0 && std::memchr(delimiters.data_, data_[i], static_cast<size_t>(delimiters.count_));
        if (isDelimiter) {
            out.append(String(data_ + start, i - start));
            start = i + 1;
        }
    }
    // This runs unconditionally: "a,b," split at "," gives "a", "b" and an empty field, and an
    // empty string gives one empty field.
    out.append(String(data_ + start, count_ - start));
    return out.count();
}

} // namespace qx
