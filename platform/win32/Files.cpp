/*
 * Carries out the Win32 file calls on POSIX descriptors and directory reads. Opening a file or
 * starting a search stores a FileEntry in one shared table and returns a made-up handle; later
 * calls look that handle up and refuse an entry of the wrong kind. A file entry ends with
 * CloseHandle, a search entry with FindClose. Paths are converted to forward slashes before they
 * reach the system, and failures are translated from errno into the last error, which callers read
 * after a FALSE, INVALID_HANDLE_VALUE or similar result.
 */
#include "platform/win32/Files.h"

#include "platform/win32/User.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace win32 {

namespace {

// File handles live in their own range, far from windows (0x00010100 up) and GDI objects (0x00F00000 up), and below
// the 0x07FFFFFF mask the window library applies to handle values.
constexpr uintptr_t kFirstFileHandle = 0x00700000;
constexpr uintptr_t kFileHandleStep = 4;

// One table entry is either a file or a search, told apart by the search flag. For a search fd
// stays -1, so code that uses fd must check the flag first.
struct FileEntry {
    int fd = -1;                    // an open file
    bool search = false;            // or a directory search
    std::string directory;          // of the search, with its trailing slash (empty: the current directory)
    std::vector<std::string> names; // matches still to hand out, in order
    // Index into names of the match that the next FindNextFileA call hands out.
    size_t next = 0;
};

// Handle values only grow and are not reused after a close, so a stale handle finds nothing
// instead of reaching a newer file.
struct FileTable {
    std::map<uintptr_t, FileEntry> entries;
    uintptr_t nextHandle = kFirstFileHandle;
};

// Built on first use, so it is ready even when a static initializer elsewhere opens a file.
FileTable& table() {
    static FileTable t;
    return t;
}

// Takes over the entry, including its descriptor. The first handle is 0x00700000, the next
// 0x00700004.
HANDLE addEntry(FileEntry entry) {
    FileTable& t = table();
    uintptr_t h = t.nextHandle;
    t.nextHandle += kFileHandleStep;
    t.entries.emplace(h, std::move(entry));
    return handleFromValue<HANDLE>(h);
}

// The pointer stays valid while other entries are added or removed, since map nodes do not move,
// but dies when its own entry is erased.
FileEntry* findEntry(HANDLE h) {
    auto it = table().entries.find(handleValue(h));
    return it == table().entries.end() ? nullptr : &it->second;
}

// Changes only the separators: a drive letter would stay part of the name. The name must not be
// null, so callers check that first.
std::string nativePath(LPCSTR name) {
    std::string p(name);
    std::replace(p.begin(), p.end(), '\\', '/');
    return p;
}

// ENOENT always becomes "file not found" here; a caller that means a missing folder has to map it
// itself, as FindFirstFileA does. Unlisted codes fall back to access denied.
DWORD errorFromErrno(int e) {
    switch (e) {
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case EEXIST:
        return ERROR_FILE_EXISTS;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case ENXIO:
    case ELOOP:
        return ERROR_ACCESS_DENIED;
    case ENAMETOOLONG:
        return ERROR_FILENAME_EXCED_RANGE;
    case EMFILE:
    case ENFILE:
        return ERROR_TOO_MANY_OPEN_FILES;
    case ENOSPC:
    case EDQUOT:
        return ERROR_HANDLE_DISK_FULL;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    default:
        return ERROR_ACCESS_DENIED;
    }
}

void failWith(DWORD code) {
    SetLastError(code);
}

// Windows counts 100-nanosecond steps from 1601; the system's seconds start in 1970.
FILETIME fileTimeOf(const struct timespec& t) {
    // Seconds between the two epochs. Second 0 of 1970 gives 116444736000000000 steps, split into
    // high 0x019DB1DE and low 0xD53E8000. Times before 1970 come out as zero.
    constexpr uint64_t kEpochDifference = 11644473600ull;
    uint64_t v = 0;
    if (t.tv_sec >= 0) v = (static_cast<uint64_t>(t.tv_sec) + kEpochDifference) * 10000000ull + t.tv_nsec / 100;
    return FILETIME{static_cast<DWORD>(v & 0xFFFFFFFF), static_cast<DWORD>(v >> 32)};
}

// Read-only reflects the owner's write bit alone, not whether this process may write.
// FILE_ATTRIBUTE_NORMAL stands alone, so it is used only when no other attribute applies.
DWORD attributesOf(const struct stat& st) {
    DWORD a = 0;
    if (S_ISDIR(st.st_mode)) a |= FILE_ATTRIBUTE_DIRECTORY;
    if (!(st.st_mode & S_IWUSR)) a |= FILE_ATTRIBUTE_READONLY;
    return a ? a : FILE_ATTRIBUTE_NORMAL;
}

// A null out is accepted and skipped, which lets a search run just to see whether something
// matches.
bool fillFindData(const std::string& directory, const std::string& name, WIN32_FIND_DATAA* out) {
    if (!out) return true;
    std::memset(out, 0, sizeof *out);
    struct stat st {};
    std::string full = (directory.empty() ? std::string("./") : directory) + name;
    if (::stat(full.c_str(), &st) == 0) {
        out->dwFileAttributes = attributesOf(st);
        out->ftCreationTime = fileTimeOf(st.st_ctim);
        out->ftLastAccessTime = fileTimeOf(st.st_atim);
        out->ftLastWriteTime = fileTimeOf(st.st_mtim);
        // Only regular files report a size. 5 GiB (0x140000000) is split into high 1 and low
        // 0x40000000.
        uint64_t size = S_ISREG(st.st_mode) ? static_cast<uint64_t>(st.st_size) : 0;
        out->nFileSizeHigh = static_cast<DWORD>(size >> 32);
        out->nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFF);
    } else {
        // A dangling link or a file removed since the directory was read: reported as a plain file.
        out->dwFileAttributes = FILE_ATTRIBUTE_NORMAL;
    }
    size_t n = std::min(name.size(), static_cast<size_t>(MAX_PATH - 1));
    std::memcpy(out->cFileName, name.data(), n);
    out->cFileName[n] = '\0';
    return true;
}

char lower(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// On a mismatch the last '*' swallows one more character and matching restarts behind it. With
// "*.obj" and "a.b.obj", the first dot matches but 'b' is not 'o', so the star grows until it
// covers "a.b" and ".obj" fits the rest. Earlier stars need no retry, because the latest one can
// absorb whatever they could.
bool globMatch(const char* p, const char* s) {
    // Iterative matching with one backtrack point: linear in practice and never recursive, whatever the pattern.
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*s) {
        if (*p == '*') {
            star = p++;
            resume = s;
        } else if (*p && (*p == '?' || lower(*p) == lower(*s))) {
            ++p;
            ++s;
        } else if (star) {
            p = star + 1;
            s = ++resume;
        } else {
            return false;
        }
    }
    while (*p == '*') ++p;
    // The name is used up, so the pattern matches only if nothing but stars was left of it.
    return *p == '\0';
}

} // namespace

// "*.*" means every name, as on Windows; passed to globMatch it would demand a dot and miss
// "Makefile".
bool matchesFindPattern(const char* pattern, const char* name) {
    if (!pattern || !name) return false;
    if (std::strcmp(pattern, "*.*") == 0 || std::strcmp(pattern, "*") == 0) return true;
    return globMatch(pattern, name);
}

// Share mode, security, flags and template are ignored. The checks run in a fixed order:
// arguments, kind of file, open, kind again, truncation, and only then is a handle made, so each
// failure before that closes what it opened.
HANDLE CreateFileA(LPCSTR fileName, DWORD access, DWORD, SECURITY_ATTRIBUTES*, DWORD disposition, DWORD, HANDLE) {
    if (!fileName || !*fileName) {
        failWith(fileName ? ERROR_PATH_NOT_FOUND : ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    int flags = O_CLOEXEC | O_NONBLOCK; // never wait on a pipe; cleared once the file is known to be regular
    bool read = (access & GENERIC_READ) != 0;
    bool write = (access & GENERIC_WRITE) != 0;
    flags |= (read && write) ? O_RDWR : (write ? O_WRONLY : O_RDONLY);
    switch (disposition) {
    case CREATE_NEW:
        // O_EXCL makes the open itself fail with EEXIST when the file is there, so checking and
        // creating are one step.
        flags |= O_CREAT | O_EXCL;
        break;
    case CREATE_ALWAYS:
        flags |= O_CREAT;
        break;
    case OPEN_EXISTING:
        break;
    case OPEN_ALWAYS:
        flags |= O_CREAT;
        break;
    case TRUNCATE_EXISTING:
        if (!write) {
            failWith(ERROR_INVALID_PARAMETER);
            return INVALID_HANDLE_VALUE;
        }
        break;
    default:
        failWith(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::string path = nativePath(fileName);
    struct stat before {};
    bool existed = ::stat(path.c_str(), &before) == 0;
    // Checked before opening because merely opening a device or pipe can have effects. A missing
    // file passes, and open then decides by disposition.
    if (existed && !S_ISREG(before.st_mode)) {
        failWith(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    int fd = ::open(path.c_str(), flags, 0666);
    if (fd < 0) {
        failWith(errorFromErrno(errno));
        return INVALID_HANDLE_VALUE;
    }
    struct stat st {};
    // Checked again on the descriptor, since the path may have come to name something else after
    // the first look.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        failWith(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // Truncation waits until the file is known to be a regular file, so a failed open never empties anything.
    // A handle opened for reading only is still emptied, as Windows does for CREATE_ALWAYS.
    bool truncate = disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING;
    // ftruncate needs a writable descriptor, so a read-only handle is emptied through its path
    // instead.
    if (truncate && (write ? ::ftruncate(fd, 0) : ::truncate(path.c_str(), 0)) != 0) {
        // Saved first, because close may overwrite errno.
        int e = errno;
        ::close(fd);
        failWith(errorFromErrno(e));
        return INVALID_HANDLE_VALUE;
    }
    FileEntry entry;
    entry.fd = fd;
    HANDLE h = addEntry(std::move(entry));
    // Windows reports an existing file that was opened or overwritten by these two dispositions.
    bool reportExisting = existed && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS);
    // Set on success too: it is how a caller of CREATE_ALWAYS or OPEN_ALWAYS learns whether the
    // file was already there.
    SetLastError(reportExisting ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return h;
}

// Keeps reading until count bytes arrive or the file ends. End of file is a success with fewer
// bytes, possibly zero, so callers must look at transferred. On an error, transferred still tells
// how much was read.
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD count, DWORD* transferred, LPVOID overlapped) {
    if (transferred) *transferred = 0;
    FileEntry* e = findEntry(file);
    if (!e || e->search) {
        failWith(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (overlapped || (!buffer && count > 0)) {
        failWith(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DWORD done = 0;
    auto* p = static_cast<char*>(buffer);
    while (done < count) {
        ssize_t n = ::read(e->fd, p + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (transferred) *transferred = done;
            // EBADF here means the descriptor was opened for writing only.
            failWith(errno == EBADF ? ERROR_ACCESS_DENIED : ERROR_READ_FAULT);
            return FALSE;
        }
        if (n == 0) break;
        done += static_cast<DWORD>(n);
    }
    if (transferred) *transferred = done;
    return TRUE;
}

BOOL WriteFile(HANDLE file, const void* buffer, DWORD count, DWORD* transferred, LPVOID overlapped) {
    if (transferred) *transferred = 0;
    FileEntry* e = findEntry(file);
    if (!e || e->search) {
        failWith(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (overlapped || (!buffer && count > 0)) {
        failWith(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DWORD done = 0;
    auto* p = static_cast<const char*>(buffer);
    while (done < count) {
        ssize_t n = ::write(e->fd, p + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            if (transferred) *transferred = done;
            failWith(err == EBADF ? ERROR_ACCESS_DENIED
                                  : (err == ENOSPC || err == EDQUOT ? ERROR_HANDLE_DISK_FULL : ERROR_WRITE_FAULT));
            return FALSE;
        }
        // No progress without an error counts as a fault; retrying could loop forever.
        if (n == 0) {
            if (transferred) *transferred = done;
            failWith(ERROR_WRITE_FAULT);
            return FALSE;
        }
        done += static_cast<DWORD>(n);
    }
    if (transferred) *transferred = done;
    return TRUE;
}

// Refuses search handles, which have no descriptor to close. A second close of the same handle
// fails, since the entry is gone.
BOOL CloseHandle(HANDLE handle) {
    auto& entries = table().entries;
    auto it = entries.find(handleValue(handle));
    if (it == entries.end() || it->second.search) {
        failWith(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    ::close(it->second.fd);
    entries.erase(it);
    return TRUE;
}

DWORD GetFileSize(HANDLE file, DWORD* sizeHigh) {
    FileEntry* e = findEntry(file);
    struct stat st {};
    if (!e || e->search || ::fstat(e->fd, &st) != 0) {
        failWith(ERROR_INVALID_HANDLE);
        return INVALID_FILE_SIZE;
    }
    uint64_t size = static_cast<uint64_t>(st.st_size);
    if (sizeHigh) *sizeHigh = static_cast<DWORD>(size >> 32);
    // A file of 0xFFFFFFFF bytes has a low half equal to INVALID_FILE_SIZE; the cleared last error
    // tells that apart from a failure.
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(size & 0xFFFFFFFF);
}

DWORD GetFileAttributesA(LPCSTR fileName) {
    if (!fileName || !*fileName) {
        failWith(ERROR_PATH_NOT_FOUND);
        return INVALID_FILE_ATTRIBUTES;
    }
    std::string path = nativePath(fileName);
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        failWith(errorFromErrno(errno));
        return INVALID_FILE_ATTRIBUTES;
    }
    return attributesOf(st);
}

// Takes a snapshot of all matching names at once, so files created later do not appear in the
// search. Wildcards work only in the last path part: "data\*.obj" searches "data/" for "*.obj".
HANDLE FindFirstFileA(LPCSTR pattern, WIN32_FIND_DATAA* out) {
    if (!pattern || !*pattern) {
        failWith(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    std::string p = nativePath(pattern);
    size_t slash = p.rfind('/');
    FileEntry entry;
    entry.search = true;
    std::string namePattern = p;
    if (slash != std::string::npos) {
        entry.directory = p.substr(0, slash + 1);
        namePattern = p.substr(slash + 1);
    }
    if (namePattern.empty()) {
        failWith(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    DIR* dir = ::opendir(entry.directory.empty() ? "." : entry.directory.c_str());
    if (!dir) {
        failWith(errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : errorFromErrno(errno));
        return INVALID_HANDLE_VALUE;
    }
    while (const struct dirent* d = ::readdir(dir)) {
        // Both dot entries are left out, so searching an empty folder fails with
        // ERROR_FILE_NOT_FOUND.
        if (std::strcmp(d->d_name, ".") == 0 || std::strcmp(d->d_name, "..") == 0) continue;
        if (std::strlen(d->d_name) >= MAX_PATH) continue; // cannot be handed out whole
        if (matchesFindPattern(namePattern.c_str(), d->d_name)) entry.names.emplace_back(d->d_name);
    }
    ::closedir(dir);
    if (entry.names.empty()) {
        failWith(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    // readdir promises no order; sorting by bytes makes results repeatable, with "B" before "a".
    std::sort(entry.names.begin(), entry.names.end());
    fillFindData(entry.directory, entry.names[0], out);
    // Name 0 has just been handed out, so FindNextFileA continues with name 1.
    entry.next = 1;
    SetLastError(ERROR_SUCCESS);
    return addEntry(std::move(entry));
}

BOOL FindNextFileA(HANDLE find, WIN32_FIND_DATAA* out) {
    FileEntry* e = findEntry(find);
    if (!e || !e->search) {
        failWith(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (e->next >= e->names.size()) {
        failWith(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    // Size and times are read now, not when the search began, so they may be newer than the name
    // list.
    fillFindData(e->directory, e->names[e->next++], out);
    return TRUE;
}

BOOL FindClose(HANDLE find) {
    auto& entries = table().entries;
    auto it = entries.find(handleValue(find));
    if (it == entries.end() || !it->second.search) {
        failWith(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    entries.erase(it);
    return TRUE;
}

// The module argument is ignored: the answer is the file holding this very function, found by its
// address and made absolute. If that fails, the running executable's path is used.
DWORD GetModuleFileNameA(HMODULE, LPSTR buffer, DWORD size) {
    std::string path;
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&GetModuleFileNameA), &info) && info.dli_fname && *info.dli_fname) {
        char resolved[PATH_MAX];
        if (::realpath(info.dli_fname, resolved)) path = resolved;
    }
    if (path.empty()) {
        char self[PATH_MAX];
        ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
        // readlink adds no terminator, so the length it returns sets the string's end.
        if (n > 0) path.assign(self, static_cast<size_t>(n));
    }
    if (path.empty()) {
        failWith(ERROR_FILE_NOT_FOUND);
        return 0;
    }
    if (!buffer || size == 0) {
        failWith(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    // An exact fit is also too small, as the terminator needs a byte. "/bin/x" into 4 bytes leaves
    // "/bi" and returns 4.
    if (path.size() >= size) {
        std::memcpy(buffer, path.data(), size - 1);
        buffer[size - 1] = '\0';
        failWith(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(path.size());
}

// Stops at the first difference or the shared end; "abc" against "ABD" gives -1. The unsigned
// casts matter because tolower is undefined for negative char values.
int _stricmp(const char* a, const char* b) {
    for (;; ++a, ++b) {
        int ca = std::tolower(static_cast<unsigned char>(*a));
        int cb = std::tolower(static_cast<unsigned char>(*b));
        if (ca != cb || ca == 0) return ca - cb;
    }
}

// Counts open searches as well as files, so a forgotten FindClose shows up here too.
int openFileCount() {
    return static_cast<int>(table().entries.size());
}

} // namespace win32
