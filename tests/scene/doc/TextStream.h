// A scene stream over a string, for tests: it writes lines the way file streams do (one space per stack level, the
// line, a line feed) and reads tokens by the file rules (quoted strings with \" escapes, "#" comments).
#pragma once

#include "scene/io/SceneStream.h"

#include <string>

namespace qx::test {

class TextStream : public SceneStream {
public:
    // Starts with an empty object stack, so a top-level block is written without indentation.
    explicit TextStream(std::string input = {}, bool hasOutput = true)
        : SceneStream(nullptr), in_(std::move(input)), hasOutput_(hasOutput) {
        pop();
    }

    int32_t writeLine() override {
        if (!hasOutput_) return noteWrite(false);
        out_.append(static_cast<size_t>(depth()), ' ');
        out_ += line_;
        out_ += '\n';
        return 0;
    }
    int32_t writeBytes(const void*, int32_t) override { return -1; }
    int32_t canRead() override { return ended_ ? 0 : 1; }
    int32_t position() override { return static_cast<int32_t>(pos_); }
    int32_t readBytes(void*, int32_t) override { return -1; }

    int32_t readToken(char* buffer, int32_t size) override {
        std::string token;
        for (;;) {
            while (pos_ < in_.size() && isBlank(in_[pos_])) ++pos_;
            if (pos_ >= in_.size()) {
                ended_ = true;
                return -3;
            }
            if (in_[pos_] != '#') break;
            while (pos_ < in_.size() && in_[pos_] != '\n') ++pos_;
        }
        if (in_[pos_] == '"') {
            ++pos_;
            while (pos_ < in_.size() && in_[pos_] != '"') {
                if (in_[pos_] == '\\' && pos_ + 1 < in_.size() && in_[pos_ + 1] == '"') ++pos_;
                token += in_[pos_++];
            }
            if (pos_ >= in_.size()) {
                ended_ = true;
                return -3;
            }
            ++pos_;
        } else {
            while (pos_ < in_.size() && !isBlank(in_[pos_])) token += in_[pos_++];
        }
        token.resize(std::min(token.size(), static_cast<size_t>(size - 1)));
        token.copy(buffer, token.size());
        buffer[token.size()] = '\0';
        return 0;
    }

    const std::string& text() const { return out_; }

private:
    static bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

    std::string in_;
    size_t pos_ = 0;
    bool ended_ = false;
    bool hasOutput_;
    std::string out_;
};

} // namespace qx::test
