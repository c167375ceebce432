// The Win32 file calls of the window layer, over POSIX: CreateFileA and its four dispositions, ReadFile, WriteFile,
// CloseHandle, GetFileSize, GetFileAttributesA, FindFirstFileA / FindNextFileA / FindClose, GetModuleFileNameA and
// _stricmp. Errors are reported through GetLastError with the Win32 codes.
//
//     HANDLE h = win32::CreateFileA("D:\\lib\\a.ktm", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
//     if (h == win32::INVALID_HANDLE_VALUE) ... GetLastError() is ERROR_FILE_NOT_FOUND ...
//     DWORD got = 0;
//     win32::ReadFile(h, buffer, sizeof buffer, &got, nullptr);
//     win32::CloseHandle(h);
//
// Paths: the window library joins paths with backslashes, as Windows does. The layer takes both '\\' and '/' as
// separators (isPathSeparator) and turns every backslash into a slash before it asks the system, so a Linux path that
// the library extended with "\\name" names the file it means. A drive prefix is not special.
//
// Where the layer differs from Windows:
// - CreateFileA opens regular files only: a directory, device or pipe fails with ERROR_ACCESS_DENIED (a bad path in a
//   dialog must never block on a pipe or read a device). Share modes, security attributes, flags and templates are
//   accepted and not enforced.
// - FindFirstFileA takes one pattern of '*' and '?' (case-insensitive; "*.*" matches every name, with or without a
//   dot). It reads the whole directory at once and hands the names out in byte order, so a test sees the same order
//   on every file system; "." and ".." are left out.
// - Handles are numbers of the layer's own file table (openFileCount lets tests check that nothing leaks); they are
//   not desktop handles and survive resetDesktop().
#pragma once

#include "platform/win32/Constants.h"
#include "platform/win32/Types.h"
#include "platform/win32/User.h" // GetLastError

namespace win32 {

inline const HANDLE INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(~uintptr_t{0});
inline constexpr DWORD INVALID_FILE_SIZE = 0xFFFFFFFF;
inline constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;
inline constexpr DWORD MAX_PATH = 260;

// Access rights.
inline constexpr DWORD GENERIC_READ = 0x80000000;
inline constexpr DWORD GENERIC_WRITE = 0x40000000;
// Share modes.
inline constexpr DWORD FILE_SHARE_READ = 0x00000001;
inline constexpr DWORD FILE_SHARE_WRITE = 0x00000002;
// Dispositions.
inline constexpr DWORD CREATE_NEW = 1;
inline constexpr DWORD CREATE_ALWAYS = 2;
inline constexpr DWORD OPEN_EXISTING = 3;
inline constexpr DWORD OPEN_ALWAYS = 4;
inline constexpr DWORD TRUNCATE_EXISTING = 5;
// Attributes.
inline constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x00000001;
inline constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x00000010;
inline constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x00000080;

// File error codes.
inline constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
inline constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
inline constexpr DWORD ERROR_TOO_MANY_OPEN_FILES = 4;
inline constexpr DWORD ERROR_ACCESS_DENIED = 5;
inline constexpr DWORD ERROR_NO_MORE_FILES = 18;
inline constexpr DWORD ERROR_WRITE_FAULT = 29;
inline constexpr DWORD ERROR_READ_FAULT = 30;
inline constexpr DWORD ERROR_HANDLE_DISK_FULL = 39;
inline constexpr DWORD ERROR_FILE_EXISTS = 80;
inline constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
inline constexpr DWORD ERROR_INVALID_NAME = 123;
inline constexpr DWORD ERROR_ALREADY_EXISTS = 183;
inline constexpr DWORD ERROR_FILENAME_EXCED_RANGE = 206;

struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};

struct SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
};

struct WIN32_FIND_DATAA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    CHAR cFileName[MAX_PATH];
    CHAR cAlternateFileName[14];
};

HANDLE CreateFileA(LPCSTR fileName, DWORD access, DWORD shareMode, SECURITY_ATTRIBUTES* security, DWORD disposition,
                   DWORD flagsAndAttributes, HANDLE templateFile);
// One call transfers the whole count unless the end of the file (reading) or an error comes first. A read at the end
// succeeds with 0 bytes, as on Windows. The overlapped record must be null.
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD count, DWORD* transferred, LPVOID overlapped);
BOOL WriteFile(HANDLE file, const void* buffer, DWORD count, DWORD* transferred, LPVOID overlapped);
BOOL CloseHandle(HANDLE handle);
DWORD GetFileSize(HANDLE file, DWORD* sizeHigh);
DWORD GetFileAttributesA(LPCSTR fileName);
HANDLE FindFirstFileA(LPCSTR pattern, WIN32_FIND_DATAA* out);
BOOL FindNextFileA(HANDLE find, WIN32_FIND_DATAA* out);
BOOL FindClose(HANDLE find);
// The full path of the object holding the window layer (the module, or the program it is linked into). A size too
// small for it gives the first size - 1 characters, answers size and sets ERROR_INSUFFICIENT_BUFFER.
DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size);

int _stricmp(const char* a, const char* b);

inline constexpr bool isPathSeparator(char c) {
    return c == '\\' || c == '/';
}

// Whether a name matches a Find pattern ('*', '?', case-insensitive; "*.*" matches everything).
bool matchesFindPattern(const char* pattern, const char* name);

// Open file and search handles of the file table (tests check that every handle was released).
int openFileCount();

} // namespace win32
