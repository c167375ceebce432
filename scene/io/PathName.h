// PathName: a fixed 260-byte path. A longer text keeps its last 259 characters, so the file name survives.
//
// Stored scene text holds paths written on other systems ("C:\maps\stone.tga"), so the path parts split at both
// "\" and "/"; paths this system composes use "/".
#pragma once

#include <cstdint>
#include <memory>

namespace qx {

class PluginLocation;

class PathName {
public:
    static constexpr int32_t kSize = 260;
    static constexpr int32_t kMaxLength = kSize - 1;
    static constexpr char kSeparator = '/';

    PathName() { text_[0] = '\0'; }
    explicit PathName(const char* text);
    // With stripSuffix, a trailing ",%d,%d" is removed first (setStrippingPointSuffix).
    PathName(const char* text, bool stripSuffix);

    const char* c_str() const { return text_; }
    char* data() { return text_; }
    bool isEmpty() const { return text_[0] == '\0'; }

    void set(const char* text);
    // Drops a suffix of two comma-separated integers: "art.ai,2,0" keeps "art.ai"; ",0,0" becomes empty.
    void setStrippingPointSuffix(const char* text);
    // Appends a separator and the file-name part (no drive, no folder) of path.
    void appendFileName(const char* path);
    // Keeps drive and folder, without the folder's trailing separator; a bare file name gives the empty path.
    void toParentFolder();
    // The part after the last separator (all of it when there is none), cut to size - 1 characters.
    void fileName(char* buffer, int32_t size) const;

    // out (which holds n + 1) receives the last n characters of text, all of it when shorter; n < 1 gives "".
    static void takeRightmostChars(const char* text, char* out, int32_t n);
    // Copies source into destination, cut to size - 1 characters; returns destination.
    static char* copyString(char* destination, int32_t size, const char* source);

private:
    char text_[kSize];
};

bool isPathSeparator(char c);

// The full path of the n-th entry (from 1; n < 1 counts as 1) of a folder, "." and ".." first, then the others in
// byte order of their names; null when the folder cannot be listed or has fewer than n entries.
std::unique_ptr<PathName> nthFolderEntry(const char* folder, int32_t n);

// The path of a file named name in the plug-in module's folder: 0, or -1 when the module's path is unknown or has no
// folder, or when the result would not fit a PathName.
[[nodiscard]] int32_t pathBesidePlugin(PathName& out, const char* name);

} // namespace qx
