// The memory stream of the stream tests, starting with an empty object stack (so a top-level block is written
// without indentation) and optionally without any output, as a stream that only reads.
#pragma once

#include "tests/scene/io/MemorySceneStream.h"

#include <string>

namespace qx::test {

class TextStream : public MemorySceneStream {
public:
    explicit TextStream(std::string input = {}, bool hasOutput = true)
        : MemorySceneStream(nullptr, std::move(input)), hasOutput_(hasOutput) {
        pop();
    }

    int32_t writeLine() override { return hasOutput_ ? MemorySceneStream::writeLine() : noteWrite(false); }
    const std::string& text() const { return out; }

private:
    bool hasOutput_;
};

} // namespace qx::test
