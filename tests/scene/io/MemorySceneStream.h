// A scene stream over a std::string for tests: it writes lines the way the file and handle streams do (one space
// per stack level, the text, a line feed) and reads tokens with the file streams' rules for quoted strings.
#pragma once

#include "scene/io/SceneStream.h"

#include <cstring>
#include <string>

namespace qx::test {

class MemorySceneStream : public SceneStream {
public:
    explicit MemorySceneStream(Serializable* top, std::string input = {}) : SceneStream(top), in(std::move(input)) {}

    int32_t writeLine() override {
        out.append(static_cast<size_t>(depth()), ' ');
        out += line_;
        out += '\n';
        return 0;
    }
    int32_t writeBytes(const void* data, int32_t n) override {
        out.append(static_cast<const char*>(data), static_cast<size_t>(n));
        return 0;
    }
    int32_t canRead() override { return pos < in.size() ? 1 : 0; }
    int32_t position() override { return static_cast<int32_t>(pos) - 1; }
    int32_t readToken(char* buffer, int32_t size) override {
        auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
        for (;;) {
            while (pos < in.size() && blank(in[pos])) ++pos;
            if (pos >= in.size()) return -3;
            if (in[pos] != '#') break;
            while (pos < in.size() && in[pos] != '\n') ++pos;
        }
        std::string token;
        if (in[pos] == '"') {
            ++pos;
            while (pos < in.size() && in[pos] != '"') {
                if (in[pos] == '\\' && pos + 1 < in.size() && in[pos + 1] == '"') ++pos;
                token += in[pos++];
            }
            if (pos >= in.size()) return -3;
            ++pos;
        } else {
            while (pos < in.size() && !blank(in[pos])) token += in[pos++];
            if (pos < in.size()) ++pos;
        }
        size_t n = std::min(token.size(), static_cast<size_t>(size - 1));
        std::memcpy(buffer, token.data(), n);
        buffer[n] = '\0';
        return 0;
    }
    int32_t readBytes(void*, int32_t) override { return -1; }

    std::string in;
    size_t pos = 0;
    std::string out;
};

} // namespace qx::test
