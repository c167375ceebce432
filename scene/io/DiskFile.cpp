/*
 * Keeps one POSIX descriptor in fd_, where a negative value means nothing is open. The open
 * methods pass through openWith, which hands its flags to openFile and stores the result. Fields
 * are built on read and write, whose loops repeat partial transfers, so a field call succeeds only
 * when its full byte count went through. Numbers are split and joined with shifts, which gives the
 * same file bytes whatever the machine's byte order.
 */
#include "scene/io/DiskFile.h"

#include "scene/core/FileLoad.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qx {

DiskFile::~DiskFile() {
    close();
}

void DiskFile::reset() {
    name_ = nullptr;
    fd_ = -1;
}

int32_t DiskFile::openWith(int flags, bool regularOnly) {
    if (!name_) return -1;
    // Closing first releases the earlier descriptor, and a failed open then leaves the object
    // closed instead of still on the former file.
    close();
    const int fd = openFile(name_, flags, regularOnly);
    if (fd < 0) return -1;
    fd_ = fd;
    return 0;
}

int32_t DiskFile::openRead() {
    return openWith(O_RDONLY, true) == 0 ? 0 : 1;
}

int32_t DiskFile::openAppend() {
    if (openWith(O_WRONLY, false) != 0) return -1;
    // The end is sought once, without O_APPEND, so a later seekFromMark moves where the next write
    // lands.
    if (::lseek(fd_, 0, SEEK_END) < 0) {
        close();
        return -1;
    }
    return 0;
}

int32_t DiskFile::create() {
    // Other kinds of file are accepted because FileReplacement writes devices and pipes in place
    // through this method.
    return openWith(O_WRONLY | O_CREAT | O_TRUNC, false) == 0 ? 0 : 1;
}

int32_t DiskFile::openReadWrite() {
    return openWith(O_RDWR | O_CREAT, true) == 0 ? 0 : 1;
}

void DiskFile::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

uint32_t DiskFile::size() {
    if (fd_ < 0) return 0;
    struct stat st;
    if (::fstat(fd_, &st) != 0) return 0;
    // Only the low half is kept: a file of 5368709120 bytes (5 GiB) reports 1073741824.
    return static_cast<uint32_t>(static_cast<uint64_t>(st.st_size));
}

int32_t DiskFile::mark() {
    if (fd_ < 0) return -1;
    off_t at = ::lseek(fd_, 0, SEEK_CUR);
    if (at < 0) return -1;
    mark_ = static_cast<int32_t>(at);
    return 0;
}

int32_t DiskFile::seekFromMark(int32_t offset) {
    if (fd_ < 0) return -1;
    // Widened before adding, so the sum is not formed in 32 bits where off_t is larger. The mark
    // stays after the move and can be used again; until mark() succeeds it is 0, the start of the
    // file.
    off_t to = static_cast<off_t>(mark_) + offset;
    if (to < 0 || ::lseek(fd_, to, SEEK_SET) < 0) return -1;
    return 0;
}

int32_t DiskFile::write(const void* data, int32_t n) {
    if (fd_ < 0 || n < 0) return 0;
    const char* p = static_cast<const char*>(data);
    int32_t done = 0;
    // The system may take fewer bytes than asked: if 6 of 10 go out, the next round offers the
    // last 4. A signal only repeats the call. A real error returns 0 even when earlier rounds
    // wrote something.
    while (done < n) {
        ssize_t w = ::write(fd_, p + done, static_cast<size_t>(n - done));
        if (w < 0) {
            if (errno == EINTR) continue;
            return 0;
        }
        if (w == 0) break;
        done += static_cast<int32_t>(w);
    }
    return done;
}

int32_t DiskFile::read(void* buffer, int32_t n) {
    if (fd_ < 0 || n <= 0) return 0;
    char* p = static_cast<char*>(buffer);
    int32_t done = 0;
    while (done < n) {
        ssize_t r = ::read(fd_, p + done, static_cast<size_t>(n - done));
        if (r < 0) {
            if (errno == EINTR) continue;
            // Unlike write, an error here still reports the bytes already read, so callers compare
            // the result with n.
            return done;
        }
        if (r == 0) break;
        done += static_cast<int32_t>(r);
    }
    return done;
}

int32_t DiskFile::readLine(char* buffer, int32_t n) {
    int32_t count = 0;
    while (count < n) {
        char c;
        // Reading single bytes leaves the file position right after the last byte used. With n =
        // 3, "abcdef" comes back as "abc" and then "def".
        if (read(&c, 1) != 1) break;
        if (c == '\n' || c == '\r') {
            if (count > 0) break;
            continue;
        }
        buffer[count++] = c;
    }
    buffer[count < 0 ? 0 : count] = '\0';
    return count;
}

int32_t DiskFile::writeU8(uint8_t value) {
    return write(&value, 1) == 1 ? 0 : -1;
}

int32_t DiskFile::writeU16BE(uint16_t value) {
    uint8_t b[2] = {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
    return write(b, 2) == 2 ? 0 : -1;
}

int32_t DiskFile::writeU32BE(uint32_t value) {
    uint8_t b[4] = {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
                    static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
    return write(b, 4) == 4 ? 0 : -1;
}

int32_t DiskFile::writeFloatBE(float value) {
    uint32_t bits;
    // Copies the bit pattern without converting the number: 1.0f is written as 3F 80 00 00.
    std::memcpy(&bits, &value, 4);
    return writeU32BE(bits);
}

int32_t DiskFile::readU8(uint8_t& out) {
    uint8_t b;
    if (read(&b, 1) != 1) return -1;
    out = b;
    return 0;
}

int32_t DiskFile::readBool(uint8_t& out) {
    uint8_t b;
    if (readU8(b) != 0) return -1;
    out = b != 0 ? 1 : 0;
    return 0;
}

int32_t DiskFile::readU16BE(uint16_t& out) {
    uint8_t b[2];
    if (read(b, 2) != 2) return -1;
    out = static_cast<uint16_t>((b[0] << 8) | b[1]);
    return 0;
}

int32_t DiskFile::readU32BE(uint32_t& out) {
    uint8_t b[4];
    if (read(b, 4) != 4) return -1;
    // Each high byte is widened to unsigned before its shift; as a promoted int, 0x80 << 24 would
    // not fit.
    out = (static_cast<uint32_t>(b[0]) << 24) | (static_cast<uint32_t>(b[1]) << 16) |
          (static_cast<uint32_t>(b[2]) << 8) | b[3];
    return 0;
}

int32_t DiskFile::readFloatBE(float& out) {
    uint32_t bits;
    if (readU32BE(bits) != 0) return -1;
    std::memcpy(&out, &bits, 4);
    return 0;
}

uint16_t swapShortIfNeeded(int32_t machineOrder, int32_t fileOrder, uint16_t& value) {
    // The codes are only compared with each other. When they differ, 0x1234 becomes 0x3412.
    if (machineOrder != fileOrder) value = static_cast<uint16_t>((value >> 8) | (value << 8));
    return value;
}

uint32_t swapLongIfNeeded(int32_t machineOrder, int32_t fileOrder, uint32_t& value) {
    // Moves each byte to its mirrored place: 0x11223344 becomes 0x44332211.
    if (machineOrder != fileOrder)
        value = (value >> 24) | ((value >> 8) & 0xFF00u) | ((value << 8) & 0xFF0000u) | (value << 24);
    return value;
}

int32_t deleteFile(const char* path) {
    return path && ::unlink(path) == 0 ? 0 : -1;
}

} // namespace qx
