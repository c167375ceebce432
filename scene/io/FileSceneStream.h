// FileSceneStream: scene text in files (projects, the start-up file, bin libraries), read in 4095-byte chunks.
//
//   DiskFile file(path);
//   if (file.openRead() != 0) return -1;
//   FileSceneStream s(&document);
//   s.setInput(&file);                  // attached files stay the caller's
//   s.runCommandLoop(document);
//
// Quoted strings may hold a double quote as backslash-quote; position() is the offset of the last byte consumed,
// counted across the inputs attached one after another. Tokens and strings longer than 1023 characters are cut.
#pragma once

#include "scene/io/SceneStream.h"

namespace qx {

class DiskFile;

class FileSceneStream : public SceneStream {
public:
    static constexpr int32_t kChunkSize = 4095;
    static constexpr int32_t kTokenBufferSize = 1024;

    explicit FileSceneStream(Serializable* top);
    ~FileSceneStream() override;

    // 0, or -1 when file is null (the stream then has no input / output).
    [[nodiscard]] int32_t setInput(DiskFile* file);
    [[nodiscard]] int32_t setOutput(DiskFile* file);

    int32_t writeLine() override;
    int32_t writeBytes(const void* data, int32_t n) override;
    int32_t writeLine2() override;
    int32_t canRead() override;
    int32_t position() override;
    [[nodiscard]] int32_t readToken(char* buffer, int32_t size) override;
    // 0 when all n bytes were copied; -1 when there is no input or it ends first (the input is then detached).
    [[nodiscard]] int32_t readBytes(void* buffer, int32_t n) override;

private:
    enum State : uint32_t { kInQuotes = 1, kContinues = 2, kInComment = 4 };

    bool nextChunk();
    void detachInput();
    int32_t writeIndented(DiskFile* file);

    // The attached files are the caller's: the stream never closes or deletes them.
    DiskFile* in_ = nullptr;
    char chunk_[kChunkSize + 1];
    char token_[kTokenBufferSize];
    uint32_t state_ = 0;
    int32_t cursor_ = -1; // into chunk_; -1 when a chunk must be read
    int32_t fill_ = 0;
    DiskFile* out_ = nullptr;
    DiskFile* out2_ = nullptr;
    int32_t counter_ = -1;
};

} // namespace qx
