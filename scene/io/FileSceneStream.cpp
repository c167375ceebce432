/*
 * Reads scene text and raw bytes from one attached DiskFile and writes indented lines or raw bytes
 * to another. readToken and readBytes draw on the same chunk, cursor and counter, so raw data can
 * directly follow a token. When the chunk is used up, nextChunk refills it, or detaches the input
 * if nothing more comes. Output is not buffered here: it goes straight to the file, and its
 * success or failure is passed to noteWrite.
 */
#include "scene/io/FileSceneStream.h"

#include "scene/io/DiskFile.h"

#include <cstring>
#include <string>

namespace qx {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

} // namespace

FileSceneStream::FileSceneStream(Serializable* top) : SceneStream(top) {
    chunk_[0] = '\0';
    token_[0] = '\0';
}

FileSceneStream::~FileSceneStream() = default;

int32_t FileSceneStream::setInput(DiskFile* file) {
    in_ = file;
    // Drops what was still buffered from the previous input, so the next read fetches a chunk from
    // the new file.
    cursor_ = -1;
    return file ? 0 : -1;
}

int32_t FileSceneStream::setOutput(DiskFile* file) {
    out_ = file;
    cursor_ = -1;
    return file ? 0 : -1;
}

int32_t FileSceneStream::canRead() {
    return in_ ? 1 : 0;
}

int32_t FileSceneStream::position() {
    return counter_;
}

void FileSceneStream::detachInput() {
    in_ = nullptr;
    cursor_ = -1;
    fill_ = 0;
}

bool FileSceneStream::nextChunk() {
    // A 5000-byte file arrives as 4095 and then 905 bytes. Only the following call finds the end
    // and detaches, so canRead can still give 1 when no bytes are left.
    int32_t n = in_ ? in_->read(chunk_, kChunkSize) : 0;
    if (n <= 0) {
        detachInput();
        return false;
    }
    fill_ = n;
    chunk_[n] = '\0';
    cursor_ = 0;
    return true;
}

int32_t FileSceneStream::readToken(char* buffer, int32_t size) {
    if (!in_) return -3;
    int32_t length = 0;
    state_ = 0;
    bool started = false;
    bool pendingBackslash = false; // a backslash inside quotes whose meaning the next byte decides
    auto keep = [&](char c) {
        // Longer tokens are cut to the token buffer; their remaining bytes are still consumed.
        if (length < kTokenBufferSize - 1) token_[length++] = c;
    };
    for (;;) {
        if (cursor_ < 0 || cursor_ >= fill_) {
            if (!nextChunk()) return -3; // a token or string cut by the end of the input is dropped
            if (started) state_ |= kContinues;
        }
        char c = chunk_[cursor_++];
        ++counter_;
        if (state_ & kInComment) {
            if (c == '\n' || c == '\r') state_ &= ~static_cast<uint32_t>(kInComment);
            continue;
        }
        if (!started) {
            if (isBlank(c)) continue;
            // A comment can start only between tokens: in a#b the sign is an ordinary character.
            if (c == '#') {
                state_ |= kInComment;
                continue;
            }
            // Tracked apart from length, because an empty quoted string is a valid token with no
            // characters.
            started = true;
            tokenStart_ = counter_ - 1;
            if (c == '"') {
                state_ |= kInQuotes;
                tokenStart_ = counter_;
                continue;
            }
            keep(c);
            continue;
        }
        if (state_ & kInQuotes) {
            // The decision waits for the next byte, which may lie in the next chunk. Before a
            // quote the backslash is dropped; otherwise it is kept, so \n stays two characters.
            if (pendingBackslash) {
                pendingBackslash = false;
                if (c == '"') {
                    keep('"');
                    continue;
                }
                keep('\\');
            }
            if (c == '\\') {
                pendingBackslash = true;
                continue;
            }
            if (c == '"') break;
            keep(c);
            continue;
        }
        // The blank that ends a word is consumed with it, so a following readBytes starts at the
        // byte after that blank.
        if (isBlank(c)) break;
        keep(c);
    }
    token_[length] = '\0';
    if (size >= 1) {
        // The caller's buffer may cut the token further: with size 4, "camera" becomes "cam". The
        // whole token is consumed either way.
        int32_t n = length < size - 1 ? length : size - 1;
        std::memcpy(buffer, token_, static_cast<size_t>(n));
        buffer[n] = '\0';
    }
    return 0;
}

int32_t FileSceneStream::readBytes(void* buffer, int32_t n) {
    if (n < 1) return 0;
    if (!in_) return -1;
    char* out = static_cast<char*>(buffer);
    int32_t done = 0;
    while (done < n) {
        if (cursor_ < 0 || cursor_ >= fill_) {
            if (!nextChunk()) return -1;
        }
        // Takes what the chunk still holds, up to what is missing. For 5000 bytes from cursor 4000
        // in a full chunk, the copies are 95, 4095 and 810.
        int32_t take = fill_ - cursor_;
        if (take > n - done) take = n - done;
        std::memcpy(out + done, chunk_ + cursor_, static_cast<size_t>(take));
        cursor_ += take;
        counter_ += take;
        done += take;
    }
    return 0;
}

int32_t FileSceneStream::writeIndented(DiskFile* file) {
    if (!file) return noteWrite(false);
    // One space per level of depth. The line goes out in a single write, and a short count is
    // noted as a failure.
    std::string text(static_cast<size_t>(depth()), ' ');
    text += line_;
    text += '\n';
    int32_t n = static_cast<int32_t>(text.size());
    return noteWrite(file->write(text.data(), n) == n);
}

int32_t FileSceneStream::writeLine() {
    return writeIndented(out_);
}

int32_t FileSceneStream::writeLine2() {
    return writeIndented(out2_);
}

int32_t FileSceneStream::writeBytes(const void* data, int32_t n) {
    if (n < 1) return 0;
    if (!out_) return noteWrite(false);
    return noteWrite(out_->write(data, n) == n);
}

} // namespace qx
