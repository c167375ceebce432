// ByteCursor: the one way readers of outside bytes (fonts, models, images) look at them.
//
//   ByteCursor c(data, size);
//   uint16_t n = c.u16();          // big-endian; 0 and failed() once a read would leave the data
//   ByteCursor t = c.slice(off, len);
//   c.pass(4);                     // a field not kept; failed() if the data ends inside it
//
// A read or seek that would leave the data never touches memory outside it: it answers 0, leaves the position at
// the end and sets the sticky failed flag, so a reader can finish its loop and then turn the flag into an error.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qx {

class ByteCursor {
public:
    ByteCursor() = default;
    ByteCursor(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    size_t size() const { return size_; }
    size_t position() const { return pos_; }
    size_t remaining() const { return size_ - pos_; }
    bool atEnd() const { return pos_ >= size_; }
    bool failed() const { return failed_; }
    // Not at the end and nothing has failed: the condition every read loop runs under.
    bool good() const { return !failed_ && pos_ < size_; }
    const uint8_t* data() const { return data_; }

    // Moves to pos; a position beyond the end fails.
    bool seek(size_t pos) {
        if (pos > size_) return fail();
        pos_ = pos;
        return true;
    }
    bool skip(size_t n) {
        if (n > remaining()) return fail();
        pos_ += n;
        return true;
    }
    // Passes over n bytes of a field the reader does not keep. A field cut short fails the cursor as reading it
    // would, so the reader's one check of failed() after the record still refuses a damaged file.
    void pass(size_t n) {
        if (n > remaining()) {
            fail();
            return;
        }
        pos_ += n;
    }
    // Steps back one byte (the put-back of a peeked character).
    void unread() {
        if (pos_ > 0) --pos_;
    }

    // The next byte, or -1 at the end (which is no failure).
    int peek() const { return pos_ < size_ ? data_[pos_] : -1; }
    // The next byte, or -1 at the end; for text scanners that stop at the end instead of failing.
    int get() { return pos_ < size_ ? data_[pos_++] : -1; }

    uint8_t u8() { return has(1) ? data_[pos_++] : 0; }
    int8_t i8() { return static_cast<int8_t>(u8()); }
    uint16_t u16() {
        if (!has(2)) return 0;
        uint16_t v = static_cast<uint16_t>((data_[pos_] << 8) | data_[pos_ + 1]);
        pos_ += 2;
        return v;
    }
    int16_t i16() { return static_cast<int16_t>(u16()); }
    uint32_t u32() {
        if (!has(4)) return 0;
        uint32_t v = (static_cast<uint32_t>(data_[pos_]) << 24) | (static_cast<uint32_t>(data_[pos_ + 1]) << 16) |
                     (static_cast<uint32_t>(data_[pos_ + 2]) << 8) | data_[pos_ + 3];
        pos_ += 4;
        return v;
    }
    int32_t i32() { return static_cast<int32_t>(u32()); }
    // Four bytes, least significant first (the segment lengths of binary Type 1 files).
    uint32_t u32LE() {
        if (!has(4)) return 0;
        uint32_t v = data_[pos_] | (static_cast<uint32_t>(data_[pos_ + 1]) << 8) |
                     (static_cast<uint32_t>(data_[pos_ + 2]) << 16) | (static_cast<uint32_t>(data_[pos_ + 3]) << 24);
        pos_ += 4;
        return v;
    }
    // Two bytes, least significant first (the fields of Targa headers).
    uint16_t u16LE() {
        if (!has(2)) return 0;
        uint16_t v = static_cast<uint16_t>(data_[pos_] | (data_[pos_ + 1] << 8));
        pos_ += 2;
        return v;
    }
    // The next n bytes in place, the position moved past them; nullptr (and failed) when fewer remain. A block read
    // this way is checked once for its whole length instead of byte by byte.
    const uint8_t* bytes(size_t n) {
        if (!has(n)) return nullptr;
        const uint8_t* p = data_ + pos_;
        pos_ += n;
        return p;
    }

    // The bytes [offset, offset + length) as a cursor of their own; a range outside the data fails this cursor and
    // answers an empty, failed one.
    ByteCursor slice(size_t offset, size_t length) {
        if (offset > size_ || length > size_ - offset) {
            fail();
            ByteCursor empty;
            empty.failed_ = true;
            return empty;
        }
        return ByteCursor(data_ + offset, length);
    }

    bool fail() {
        failed_ = true;
        pos_ = size_;
        return false;
    }

private:
    bool has(size_t n) {
        if (n > remaining()) {
            fail();
            return false;
        }
        return true;
    }

    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    size_t pos_ = 0;
    bool failed_ = false;
};

} // namespace qx
