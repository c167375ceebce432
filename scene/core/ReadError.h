// ReadError: why a reader of outside bytes gave up, as a code a caller can act on and the text a person reads.
//
//   ReadError e = loadFile(path, bytes, kMaxBytes);
//   if (!e.ok()) {
//       if (e.code() == ReadCode::kTooLarge) ...;      // decide by the code,
//       diagErr("%s\n", e.text());                     // tell the person by the text
//   }
//   return ReadError::format(ReadCode::kTruncated, "Targa image: the pixel data are truncated.");
//
// The codes are few and coarse on purpose: they say what kind of trouble the bytes are in, not where. The text is the
// reader's own message, kept byte for byte as the reader has always worded it (commands print it, tests compare it);
// a reader whose messages are capped (the scene text's, at 255 characters) passes the cap to format.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

namespace qx {

enum class ReadCode : int32_t {
    kOk = 0,
    // No such file, no permission, a directory, a device or a pipe: only regular files are read.
    kCannotOpen,
    // More bytes than the reader takes.
    kTooLarge,
    // The file gave fewer bytes than it holds: a read error, or a file cut while it was read.
    kShortRead,
    // Bytes of some other kind than the reader reads.
    kUnknownFormat,
    // A file of the kind, in a variant the reader does not take.
    kUnsupported,
    // A count, offset or size reaches past the end of the bytes.
    kTruncated,
    // A value out of range: a bad index, number, keyword or structure.
    kDamaged,
};

class ReadError {
public:
    // Success.
    ReadError() = default;
    ReadError(ReadCode code, std::string text) : code_(code), text_(std::move(text)) {}

    // The text formatted as printf does, cut to maxLength characters when a limit is given.
    static ReadError format(ReadCode code, const char* format, ...) __attribute__((format(printf, 2, 3)));
    static ReadError formatCapped(ReadCode code, size_t maxLength, const char* format, ...)
        __attribute__((format(printf, 3, 4)));

    bool ok() const { return code_ == ReadCode::kOk; }
    ReadCode code() const { return code_; }
    // The reason; empty for success (and for a warning-free stretch of scene text).
    const char* text() const { return text_.c_str(); }
    const std::string& reason() const { return text_; }

private:
    ReadCode code_ = ReadCode::kOk;
    std::string text_;
};

// A short name of the code ("cannot open", "truncated"), for tests and traces.
const char* readCodeName(ReadCode code);

} // namespace qx
