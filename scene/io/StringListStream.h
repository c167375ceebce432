// StringListStream: reads scene text built into the module as an array of lines (the edge-profile library, the
// preset objects), ended by a null pointer; an empty line also ends it. Quoted strings have no escapes here: a
// string ends at the first double quote.
//
// Its writer produces such arrays: each line becomes a C string literal followed by a comma, for pasting into a
// source file.
#pragma once

#include "scene/io/SceneStream.h"

#include <cstdio>

namespace qx {

class StringListStream : public SceneStream {
public:
    explicit StringListStream(Serializable* top);
    ~StringListStream() override;

    // 0, or -1 (and no input) when the array holds no line at all.
    [[nodiscard]] int32_t setInput(const char* const* lines);
    // The stream takes both files and closes those that are not the standard output and error.
    void setOutputs(FILE* first, FILE* second);

    int32_t writeLine() override;
    int32_t writeBytes(const void* data, int32_t n) override;
    int32_t writeLine2() override;
    int32_t canRead() override;
    int32_t position() override;
    [[nodiscard]] int32_t readToken(char* buffer, int32_t size) override;
    [[nodiscard]] int32_t readBytes(void* buffer, int32_t n) override;

private:
    bool fetchLine();
    void closeOutputs();

    const char* const* lines_ = nullptr;
    int32_t index_ = 0;
    char current_[kLineBufferSize];
    char* cursor_ = nullptr;
    FILE* first_ = stdout;
    FILE* second_ = stderr;
};

} // namespace qx
