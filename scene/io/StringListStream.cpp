/*
 * Serves scene text from an array of lines held in memory and writes such lines back out as C
 * string literals. Reading pulls text through two steps: fetchLine copies the next array entry
 * into current_, and readToken cuts tokens from that copy as cursor_ moves along it. A null
 * cursor_ means that a new line has to be fetched, and a null lines_ means that the input is over
 * until setInput is called again. Both writers take the text that setLine left in line_ and indent
 * it by the nesting depth.
 */
#include "scene/io/StringListStream.h"

#include <cstring>
#include <string>

namespace qx {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Cuts the token to size - 1 characters so that the ending null fits: "begin" with size 4 gives
// "beg". The callers move cursor_ past the whole token, so the part cut off is not seen by the
// next read.
void copyToken(const char* from, size_t n, char* buffer, int32_t size) {
    if (size < 1) return;
    if (n > static_cast<size_t>(size - 1)) n = static_cast<size_t>(size - 1);
    std::memcpy(buffer, from, n);
    buffer[n] = '\0';
}

} // namespace

StringListStream::StringListStream(Serializable* top) : SceneStream(top) {
    current_[0] = '\0';
}

StringListStream::~StringListStream() {
    closeOutputs();
}

void StringListStream::closeOutputs() {
    if (first_ && first_ != stdout && first_ != stderr) std::fclose(first_);
    // When both outputs are one file it was closed by the line above, and closing it twice is
    // undefined.
    if (second_ && second_ != stdout && second_ != stderr && second_ != first_) std::fclose(second_);
    first_ = second_ = nullptr;
}

// The array is not copied, so it must outlive the reading. An array whose first line is empty is
// accepted here, and the first readToken then reports the end.
int32_t StringListStream::setInput(const char* const* lines) {
    index_ = 0;
    cursor_ = nullptr;
    if (!lines || !lines[0]) {
        lines_ = nullptr;
        return -1;
    }
    lines_ = lines;
    return 0;
}

void StringListStream::setOutputs(FILE* first, FILE* second) {
    closeOutputs();
    first_ = first;
    second_ = second;
}

int32_t StringListStream::canRead() {
    return lines_ && lines_[index_] ? 1 : 0;
}

// Counts characters from the start of the current line, not of the whole text, and is 0 between
// lines.
int32_t StringListStream::position() {
    return cursor_ ? static_cast<int32_t>(cursor_ - current_) : 0;
}

bool StringListStream::fetchLine() {
    const char* line = lines_ ? lines_[index_] : nullptr;
    if (!line || line[0] == '\0') {
        lines_ = nullptr;
        cursor_ = nullptr;
        return false;
    }
    ++index_;
    // Built-in lines are ours and short; a longer one is cut rather than overrun the copy.
    size_t n = std::strlen(line);
    if (n > static_cast<size_t>(kLineBufferSize - 1)) n = kLineBufferSize - 1;
    std::memcpy(current_, line, n);
    current_[n] = '\0';
    cursor_ = current_;
    return true;
}

int32_t StringListStream::readToken(char* buffer, int32_t size) {
    if (!lines_) return -3;
    for (;;) {
        if (!cursor_ && !fetchLine()) return -3;
        while (isBlank(*cursor_)) ++cursor_;
        // A # starts a comment only where a token would begin; in a#b it is part of the token.
        if (*cursor_ == '\0' || *cursor_ == '#') {
            cursor_ = nullptr;
            continue;
        }
        if (*cursor_ == '"') {
            char* close = std::strchr(cursor_ + 1, '"');
            // An opening quote without a partner on the same line drops the rest of that line, and
            // reading goes on with the next one.
            if (!close) {
                cursor_ = nullptr;
                continue;
            }
            // Two quotes in a row give an empty token that still counts as read.
            copyToken(cursor_ + 1, static_cast<size_t>(close - cursor_ - 1), buffer, size);
            cursor_ = close + 1;
            return 0;
        }
        char* start = cursor_;
        while (*cursor_ && !isBlank(*cursor_)) ++cursor_;
        copyToken(start, static_cast<size_t>(cursor_ - start), buffer, size);
        // At the end of the line the cursor stays on the null, so that the next call sees it there
        // and fetches a new line.
        if (*cursor_) ++cursor_; // the blank that ends the token
        return 0;
    }
}

int32_t StringListStream::writeLine() {
    if (!first_) return noteWrite(false);
    std::string out(static_cast<size_t>(depth()), ' ');
    out += '"';
    const char* text = line_;
    size_t n = std::strcspn(text, "\n");
    // A backslash inside a quoted part of the line is doubled so that the C literal gives it back unchanged.
    size_t quotesBefore = 0;
    // The last quote is found first because text after it is not quoted, even when the count of
    // quotes before it is odd.
    const char* lastQuote = nullptr;
    for (size_t i = 0; i < n; ++i)
        if (text[i] == '"') lastQuote = text + i;
    for (size_t i = 0; i < n; ++i) {
        char c = text[i];
        if (c == '"') {
            out += "\\\"";
            ++quotesBefore;
        } else if (c == '\\' && (quotesBefore % 2) == 1 && lastQuote && text + i < lastQuote) {
            out += "\\\\";
        } else {
            out += c;
        }
    }
    out += "\",\n";
    return noteWrite(std::fwrite(out.data(), 1, out.size(), first_) == out.size());
}

// Writes the line plainly, with no quoting and with its own newline kept.
int32_t StringListStream::writeLine2() {
    if (!second_) return noteWrite(false);
    std::string out(static_cast<size_t>(depth()), ' ');
    out += line_;
    return noteWrite(std::fwrite(out.data(), 1, out.size(), second_) == out.size());
}

int32_t StringListStream::writeBytes(const void*, int32_t) {
    return -1;
}

int32_t StringListStream::readBytes(void*, int32_t) {
    return -1;
}

} // namespace qx
