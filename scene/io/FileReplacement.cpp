#include "scene/io/FileReplacement.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qx {

namespace {

// Names tried before giving up: each clash means another writer holds that name right now, so a few suffice.
constexpr int kNameAttempts = 100;

std::atomic<uint32_t> nameCounter{0};

// The file a path ends at after its links; the path itself when it names nothing yet.
std::string resolvedTarget(const std::string& path) {
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) != nullptr) return resolved;
    return path;
}

} // namespace

FileReplacement::FileReplacement(const char* target) : target_(target != nullptr ? target : "") {}

FileReplacement::~FileReplacement() {
    abandon();
}

int32_t FileReplacement::open() {
    abandon();
    if (target_.empty()) return -1;
    const std::string target = resolvedTarget(target_);
    struct stat old;
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode)) return -1;
    if (exists && !S_ISREG(old.st_mode)) {
        inPlace_ = true;
        written_ = target;
    } else {
        inPlace_ = false;
        // The new file is created exclusively, so that no other writer's file, and nothing a link points to, is
        // ever opened in its place.
        const mode_t mode = exists ? (old.st_mode & 07777) : 0666;
        int fd = -1;
        for (int attempt = 0; attempt < kNameAttempts && fd < 0; ++attempt) {
            char suffix[48];
            std::snprintf(suffix, sizeof suffix, ".%ld-%u.part", static_cast<long>(::getpid()),
                          nameCounter.fetch_add(1));
            written_ = target + suffix;
            fd = ::open(written_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
            if (fd < 0 && errno != EEXIST) break;
        }
        if (fd < 0) {
            written_.clear();
            return -1;
        }
        // The old file's permissions survive the swap (the creation mode went through the umask).
        if (exists) (void)::fchmod(fd, mode);
        ::close(fd);
    }
    file_ = std::make_unique<DiskFile>(written_.c_str());
    if (file_->create() != 0) {
        // cleanup on a path that already failed; the target is untouched
        if (!inPlace_) (void)deleteFile(written_.c_str());
        written_.clear();
        return -1;
    }
    open_ = true;
    targetResolved_ = target;
    return 0;
}

int32_t FileReplacement::write(const void* data, size_t n) {
    if (!open_) return -1;
    // DiskFile writes at most 2 GB a call; larger blocks go out in slices.
    constexpr size_t kSlice = size_t{1} << 24;
    const auto* bytes = static_cast<const char*>(data);
    for (size_t at = 0; at < n; at += kSlice) {
        const int32_t part = static_cast<int32_t>(std::min(kSlice, n - at));
        if (file_->write(bytes + at, part) != part) return -1;
    }
    return 0;
}

int32_t FileReplacement::commit() {
    if (!open_) return -1;
    file_->close();
    open_ = false;
    // Bytes a file system only reports failing when they are flushed (a full disk over the network) show here,
    // before the old file is given up.
    bool ok = true;
    const int fd = ::open(written_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        ok = inPlace_;
    } else {
        if (!inPlace_ && ::fsync(fd) != 0) ok = false;
        ::close(fd);
    }
    if (inPlace_) return 0;
    if (ok && std::rename(written_.c_str(), targetResolved_.c_str()) == 0) return 0;
    (void)deleteFile(written_.c_str()); // the failure reported is the write's; the old file is what matters
    return -1;
}

void FileReplacement::abandon() {
    if (!open_) return;
    file_->close();
    open_ = false; // cleanup on a path that already failed; the target is untouched
    if (!inPlace_) (void)deleteFile(written_.c_str()); // cleanup on a path that already failed; the target is untouched
}

int32_t replaceFileWith(const char* path, const void* data, size_t n) {
    FileReplacement out(path);
    if (out.open() != 0 || out.write(data, n) != 0) return -1;
    return out.commit();
}

} // namespace qx
