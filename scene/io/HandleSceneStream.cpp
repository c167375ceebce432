#include "scene/io/HandleSceneStream.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace qx {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

constexpr char kEndMarker[] = "**EndOfStream**";

} // namespace

HandleSceneStream::HandleSceneStream(Serializable* top, HostHandles& handles) : SceneStream(top), host_(handles) {}

HandleSceneStream::~HandleSceneStream() {
    unlockInput();
    unlockOutput();
}

void HandleSceneStream::unlockInput() {
    if (inBase_) host_.unlock(in_);
    inBase_ = nullptr;
}

void HandleSceneStream::unlockOutput() {
    if (outBase_) host_.unlock(out_);
    outBase_ = nullptr;
}

int32_t HandleSceneStream::setInput(HostHandle handle, int32_t offset) {
    unlockInput();
    in_ = handle;
    cursor_ = -1;
    inPos_ = inSize_ = inStart_ = 0;
    if (!handle || offset < 0) return -1;
    inBase_ = static_cast<const char*>(host_.lock(handle));
    if (!inBase_) return -1;
    inSize_ = host_.size(handle);
    if (inSize_ < 0) inSize_ = 0;
    // Zero bytes that end the handle (a C string's terminator, the spare byte of a record) are no text to read.
    while (inSize_ > offset && inBase_[inSize_ - 1] == '\0') --inSize_;
    inPos_ = inStart_ = offset;
    return 0;
}

int32_t HandleSceneStream::setOutput(HostHandle handle, int32_t offset) {
    unlockOutput();
    out_ = handle;
    outPos_ = growth_ = free_ = 0;
    if (!handle) return -1;
    int32_t size = host_.size(handle);
    if (offset < 0 || offset > size) return -1;
    outBase_ = static_cast<char*>(host_.lock(handle));
    if (!outBase_) return -1;
    outPos_ = offset;
    growth_ = free_ = size - offset;
    return 0;
}

int32_t HandleSceneStream::growOutput() {
    if (!out_ || growth_ <= 0) return 100;
    unlockOutput();
    const int64_t size = host_.size(out_);
    // The host may fail a resize and leave the old block: believing the step had been added would write past it.
    auto grownBy = [&](int64_t step) {
        const int64_t wanted = size + step;
        return wanted <= INT32_MAX && host_.resize(static_cast<int32_t>(wanted), &out_) == 0 &&
               host_.size(out_) >= wanted;
    };
    // Each resize moves every byte written so far: in steps of the first size alone, a scene holding a large model
    // (a million triangles are some sixty megabytes of text) took minutes to write. The step grows with the text, so
    // the moves add up to about the text's own size; where the host cannot give that much, half as much is asked,
    // down to the first step.
    int64_t added = 0;
    for (int64_t step = std::max<int64_t>(growth_, size);; step = std::max<int64_t>(growth_, step / 2)) {
        if (grownBy(step)) {
            added = step;
            break;
        }
        if (step == growth_) break;
    }
    outBase_ = static_cast<char*>(host_.lock(out_));
    if (!outBase_ || added == 0) return 100;
    free_ += static_cast<int32_t>(added);
    return 0;
}

void HandleSceneStream::ensureFree(int64_t needed) {
    while (needed > free_ || !outBase_) {
        if (growOutput() != 0) throw std::bad_alloc();
    }
}

int32_t HandleSceneStream::writeLine() {
    int32_t d = depth();
    size_t length = std::strlen(line_);
    ensureFree(static_cast<int64_t>(d) + static_cast<int64_t>(length) + 1);
    char* at = outBase_ + outPos_;
    std::memset(at, ' ', static_cast<size_t>(d));
    std::memcpy(at + d, line_, length);
    at[d + static_cast<int32_t>(length)] = '\n';
    int32_t n = d + static_cast<int32_t>(length) + 1;
    outPos_ += n;
    free_ -= n;
    return 0;
}

int32_t HandleSceneStream::writeBytes(const void* data, int32_t n) {
    if (n < 1) return 0;
    // One byte always stays free after raw data.
    ensureFree(static_cast<int64_t>(n) + 1);
    std::memcpy(outBase_ + outPos_, data, static_cast<size_t>(n));
    outPos_ += n;
    free_ -= n;
    return 0;
}

void HandleSceneStream::finish() {
    setLine("%s", kEndMarker);
    writeLine();
    unlockOutput();
    (void)host_.resize(outPos_ + 1, &out_); // a failed shrink keeps the bigger handle, whose size is read back below
    outBase_ = static_cast<char*>(host_.lock(out_));
    int32_t size = host_.size(out_);
    free_ = size > outPos_ ? size - outPos_ : 0;
}

int32_t HandleSceneStream::canRead() {
    return inBase_ && inPos_ < inSize_ ? 1 : 0;
}

int32_t HandleSceneStream::position() {
    return inPos_ - inStart_;
}

bool HandleSceneStream::fetchLine() {
    // Empty lines are passed over; the line feed is consumed with its line.
    while (canRead()) {
        int32_t start = inPos_;
        const void* lf = std::memchr(inBase_ + start, '\n', static_cast<size_t>(inSize_ - start));
        int32_t end = lf ? static_cast<int32_t>(static_cast<const char*>(lf) - inBase_) : inSize_;
        inPos_ = lf ? end + 1 : end;
        if (end > start) {
            cursor_ = start;
            lineEnd_ = end;
            return true;
        }
    }
    cursor_ = -1;
    return false;
}

int32_t HandleSceneStream::readToken(char* buffer, int32_t size) {
    int32_t length = 0;
    auto keep = [&](char c) {
        if (length < size - 1) buffer[length++] = c;
    };
    for (;;) {
        if (cursor_ < 0 && !fetchLine()) return -3;
        while (cursor_ < lineEnd_ && isBlank(inBase_[cursor_])) ++cursor_;
        if (cursor_ >= lineEnd_ || inBase_[cursor_] == '#') {
            cursor_ = -1;
            continue;
        }
        break;
    }
    tokenStart_ = cursor_ - inStart_;
    if (inBase_[cursor_] == '"') {
        ++cursor_;
        ++tokenStart_;
        while (cursor_ < lineEnd_) {
            char c = inBase_[cursor_];
            if (c == '"') {
                ++cursor_;
                break;
            }
            if (c == '\\' && cursor_ + 1 < lineEnd_ && inBase_[cursor_ + 1] == '"') {
                keep('"');
                cursor_ += 2;
                continue;
            }
            keep(c);
            ++cursor_;
        }
    } else {
        // Found first and copied whole: a large project's text is tens of millions of short tokens.
        const int32_t start = cursor_;
        while (cursor_ < lineEnd_ && !isBlank(inBase_[cursor_])) ++cursor_;
        length = std::max(0, std::min(cursor_ - start, size - 1));
        if (length > 0) std::memcpy(buffer, inBase_ + start, static_cast<size_t>(length));
    }
    if (size >= 1) buffer[length] = '\0';
    if (cursor_ >= lineEnd_) cursor_ = -1;
    if (size >= 1 && buffer[0] == kEndMarker[0] && std::strcmp(buffer, kEndMarker) == 0) {
        inPos_ = inSize_;
        cursor_ = -1;
        return -3;
    }
    return 0;
}

int32_t HandleSceneStream::readBytes(void* buffer, int32_t n) {
    if (!canRead() || n > inSize_ - inPos_) return -3;
    if (n < 1) return 0;
    std::memcpy(buffer, inBase_ + inPos_, static_cast<size_t>(n));
    inPos_ += n;
    return 0;
}

} // namespace qx
