// FileReplacement: writes a file beside the one it replaces and puts it in that one's place only once it is whole,
// so a write that fails half-way (a full disk, a quota, a crash) leaves the old file as it was and nothing else.
//
//   FileReplacement out(path);
//   if (out.open() != 0) return -1;                  // the target's folder cannot take a new file
//   if (out.write(data, n) != 0) return -1;          // the destructor removes the new file
//   return out.commit();                              // 0: the target now holds what was written
//
//   if (replaceFileWith(path, bytes.data(), bytes.size()) != 0) ...   // the same in one call
//
//   int32_t writeScene(FILE* file);                  // a writer of its own, through the new file
//   FileReplacement out(path);
//   if (out.open() != 0 || writeScene(out.file()) != 0) return -1;
//   return out.commit();
//
// The new file is made in the target's folder (a rename never crosses file systems) under a name of its own that
// no other file has, with the old file's permissions when there was one. A link is followed, so the file it names
// is replaced and the link stays. A target that exists but is no regular file (a device, a pipe) cannot be swapped:
// it is written in place.
#pragma once

#include "scene/io/DiskFile.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace qx {

class FileReplacement {
public:
    explicit FileReplacement(const char* target);
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // Creates the new file: 0, or -1.
    [[nodiscard]] int32_t open();
    // Appends n bytes to the new file: 0, or -1 when any of them could not be written.
    [[nodiscard]] int32_t write(const void* data, size_t n);
    // Closes the new file, makes sure its bytes reached the disk, and renames it over the target: 0, or -1 with the
    // new file removed and the target untouched.
    [[nodiscard]] int32_t commit();
    // Closes and removes the new file; the target stays as it was.
    void abandon();

    // The new file while it is open, for writers that write through a DiskFile (scene streams); commit closes it.
    DiskFile& file() { return *file_; }

    // Where the bytes go until commit: the new file's name, or the target when it is written in place.
    const std::string& writtenPath() const { return written_; }

private:
    std::string target_;
    std::string targetResolved_;
    std::string written_;
    std::unique_ptr<DiskFile> file_;
    bool inPlace_ = false;
    bool open_ = false;
};

// Writes the bytes into a new file that then replaces path: 0, or -1 with path as it was and nothing left behind.
[[nodiscard]] int32_t replaceFileWith(const char* path, const void* data, size_t n);

} // namespace qx
