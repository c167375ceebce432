// DiskFile: the one file object every reader and writer of the system goes through, with big-endian field readers
// and writers for the model and image formats that store numbers most significant byte first.
//
//   DiskFile f(path);                 // the path text is not copied: keep it alive while the file is used
//   if (f.openRead() != 0) return -1;
//   uint32_t magic;
//   if (f.readU32BE(magic) != 0) return -1;
//
// Reading opens only regular files: a path that text or a user chose may name a device or a pipe, which would block
// or never end.
#pragma once

#include <cstdint>

namespace qx {

class DiskFile {
public:
    explicit DiskFile(const char* name = nullptr) : name_(name) {}
    virtual ~DiskFile();
    DiskFile(const DiskFile&) = delete;
    DiskFile& operator=(const DiskFile&) = delete;

    // Forgets name and handle without closing.
    virtual void reset();
    // 0, or 1 when the file cannot be opened (for reading: also when it is no regular file).
    [[nodiscard]] virtual int32_t openRead();
    // Opens the existing file for writing at its end: 0, or -1.
    [[nodiscard]] virtual int32_t openAppend();
    // Creates or replaces the file for writing: 0 or 1.
    [[nodiscard]] virtual int32_t create();
    // Reading and writing, created when missing: 0 or 1.
    [[nodiscard]] virtual int32_t openReadWrite();
    virtual void close();
    // The size in bytes (low 32 bits); 0 when nothing is open.
    virtual uint32_t size();
    // Remembers the current position: 0, or -1.
    [[nodiscard]] virtual int32_t mark();
    // Moves to the remembered position plus offset: 0 or -1.
    [[nodiscard]] virtual int32_t seekFromMark(int32_t offset);
    // Bytes written (n unless the write failed), or 0 on failure.
    virtual int32_t write(const void* data, int32_t n);
    // Bytes read (fewer at the end of the file), or 0 on failure.
    virtual int32_t read(void* buffer, int32_t n);
    // Up to n bytes of the next line into buffer (which holds n + 1), without its line break; a line break met
    // before any character is skipped, so blank lines and the second half of CR LF are passed over. Returns the
    // count kept (0 at the end of the file).
    virtual int32_t readLine(char* buffer, int32_t n);

    const char* name() const { return name_; }
    bool isOpen() const { return fd_ >= 0; }
    int32_t position() const { return mark_; }

    // Fields; 0, or -1 when the write was short or the read ran out (the value is then left as it was).
    int32_t writeU8(uint8_t value);
    int32_t writeU16BE(uint16_t value);
    int32_t writeU32BE(uint32_t value);
    int32_t writeFloatBE(float value);
    [[nodiscard]] int32_t readU8(uint8_t& out);
    [[nodiscard]] int32_t readBool(uint8_t& out);
    [[nodiscard]] int32_t readU16BE(uint16_t& out);
    [[nodiscard]] int32_t readU32BE(uint32_t& out);
    [[nodiscard]] int32_t readFloatBE(float& out);

private:
    [[nodiscard]] int32_t openWith(int flags, bool regularOnly);

    const char* name_;
    int fd_ = -1;
    int32_t mark_ = 0;
};

// Byte order of image files: the value is swapped in place when the two order codes differ, and returned.
uint16_t swapShortIfNeeded(int32_t machineOrder, int32_t fileOrder, uint16_t& value);
uint32_t swapLongIfNeeded(int32_t machineOrder, int32_t fileOrder, uint32_t& value);

// Removes the file: 0, or a negative value when it cannot be removed.
[[nodiscard]] int32_t deleteFile(const char* path);

} // namespace qx
