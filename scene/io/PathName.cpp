/*
 * Keeps paths in a fixed buffer, splits them into folder and file name, and finds files by folder
 * position or beside the plug-in's module. The text of a PathName is written through keepTail, or
 * shortened in place by toParentFolder, so it stays NUL-terminated within kSize bytes. Splitting
 * rests on lastSeparator and hasDrive, which only look at characters and never ask the file
 * system. The two free functions at the end do consult the system, then build the full path in a
 * std::string before handing it to a PathName.
 */
#include "scene/io/PathName.h"

#include "scene/core/NumberText.h"
#include "scene/platform/PluginLocation.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <string>
#include <vector>

namespace qx {

namespace {

// Copies text[0 .. n) keeping only its last kMaxLength characters.
void keepTail(char* out, const char* text, size_t n) {
    // A 300-character text starts 41 characters in and keeps 259, which leaves the last byte of
    // the buffer for the terminator.
    if (n > static_cast<size_t>(PathName::kMaxLength)) {
        text += n - PathName::kMaxLength;
        n = PathName::kMaxLength;
    }
    // memmove, since text may point into out itself, as when a PathName is set from its own
    // c_str().
    std::memmove(out, text, n);
    out[n] = '\0';
}

const char* lastSeparator(const char* path) {
    const char* last = nullptr;
    for (const char* p = path; *p; ++p)
        if (isPathSeparator(*p)) last = p;
    return last;
}

bool hasDrive(const char* path) {
    return path[0] != '\0' && path[1] == ':' &&
           ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

// The name and extension of a path: after its last separator, else after its drive.
const char* fileNamePart(const char* path) {
    if (const char* sep = lastSeparator(path)) return sep + 1;
    return hasDrive(path) ? path + 2 : path;
}

// What follows the second comma from the end reads as "%d,%d" (blanks before each number allowed, anything after
// the second ignored).
bool readsAsTwoNumbers(const char* after, const char* lastComma) {
    int32_t v = 0;
    size_t used = parseInt(after, static_cast<size_t>(lastComma - after), v);
    // The first number must end exactly at the last comma: "2x,0" is refused, and its text stays
    // part of the path.
    if (used == 0 || after + used != lastComma) return false;
    return parseInt(lastComma + 1, std::strlen(lastComma + 1), v) > 0;
}

} // namespace

bool isPathSeparator(char c) {
    return c == '/' || c == '\\';
}

PathName::PathName(const char* text) {
    set(text);
}

PathName::PathName(const char* text, bool stripSuffix) {
    if (stripSuffix)
        setStrippingPointSuffix(text);
    else
        set(text);
}

void PathName::set(const char* text) {
    if (!text) text = "";
    keepTail(text_, text, std::strlen(text));
}

void PathName::setStrippingPointSuffix(const char* text) {
    if (!text) text = "";
    size_t n = std::strlen(text);
    size_t kept = n;
    // The second comma from the end, when what follows it reads as "%d,%d".
    const char* last = std::strrchr(text, ',');
    // For "art.ai,2,0" the last comma is at 8 and the second at 6, so six characters are kept.
    // Only one pair is removed: "a,1,2,3" becomes "a,1". The suffix goes before the cut to 259, so
    // it takes no room from the path.
    if (last) {
        const char* second = nullptr;
        for (const char* p = last; p > text;) {
            --p;
            if (*p == ',') {
                second = p;
                break;
            }
        }
        if (second && readsAsTwoNumbers(second + 1, last)) kept = static_cast<size_t>(second - text);
    }
    keepTail(text_, text, kept);
}

void PathName::appendFileName(const char* path) {
    // Joined outside text_, so path may point into this object, and the length cut falls once on
    // the whole result.
    std::string joined = text_;
    joined += kSeparator;
    joined += fileNamePart(path ? path : "");
    keepTail(text_, joined.c_str(), joined.size());
}

void PathName::toParentFolder() {
    // "maps/stone.tga" becomes "maps", "C:stone.tga" becomes "C:", and "maps/" loses just its
    // separator.
    if (char* sep = const_cast<char*>(lastSeparator(text_))) {
        *sep = '\0';
    } else if (hasDrive(text_)) {
        text_[2] = '\0';
    } else {
        text_[0] = '\0';
    }
}

void PathName::fileName(char* buffer, int32_t size) const {
    if (!buffer || size < 1) return;
    // Unlike fileNamePart, a drive is not skipped here: "C:stone.tga" is returned whole.
    const char* sep = lastSeparator(text_);
    copyString(buffer, size, sep ? sep + 1 : text_);
}

void PathName::takeRightmostChars(const char* text, char* out, int32_t n) {
    if (n < 1 || !text) {
        out[0] = '\0';
        return;
    }
    size_t len = std::strlen(text);
    size_t take = std::min(len, static_cast<size_t>(n));
    std::memmove(out, text + len - take, take);
    out[take] = '\0';
}

char* PathName::copyString(char* destination, int32_t size, const char* source) {
    // Without room even for the terminator, destination is left untouched.
    if (size < 1) return destination;
    size_t n = source ? std::strlen(source) : 0;
    n = std::min(n, static_cast<size_t>(size - 1));
    std::memmove(destination, source, n);
    destination[n] = '\0';
    return destination;
}

std::unique_ptr<PathName> nthFolderEntry(const char* folder, int32_t n) {
    if (!folder) return nullptr;
    if (n < 1) n = 1;
    DIR* dir = ::opendir(folder);
    if (!dir) return nullptr;
    std::vector<std::string> names;
    while (dirent* e = ::readdir(dir)) names.emplace_back(e->d_name);
    ::closedir(dir);
    // The directory's own order depends on the file system; a fixed order keeps scans repeatable.
    auto rank = [](const std::string& s) { return s == "." ? 0 : s == ".." ? 1 : 2; };
    // The rank is compared first because names starting with "!" or "-" sort before "." by bytes.
    // An ordinary folder's first real entry is therefore n = 3.
    std::sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) {
        if (rank(a) != rank(b)) return rank(a) < rank(b);
        return a < b;
    });
    // The folder is listed afresh on each call, so entries added or removed between calls shift
    // the numbering, and a scan ends at the first null.
    if (static_cast<size_t>(n) > names.size()) return nullptr;
    std::string full = folder;
    full += PathName::kSeparator;
    full += names[static_cast<size_t>(n - 1)];
    return std::make_unique<PathName>(full.c_str());
}

int32_t pathBesidePlugin(PathName& out, const char* name) {
    char module[4096];
    PluginLocation* where = pluginLocation();
    if (!where || where->modulePath(module, sizeof module) != 0) return -1;
    const char* sep = lastSeparator(module);
    // A separator at the very start leaves an empty folder part, which counts as no folder. Every
    // failure returns before out is touched.
    if (!sep || sep == module) return -1;
    size_t folder = static_cast<size_t>(sep - module);
    size_t nameLength = name ? std::strlen(name) : 0;
    // A longer result would lose its beginning to the 259-character cut and name another file.
    if (folder + 1 + nameLength > static_cast<size_t>(PathName::kMaxLength)) return -1;
    // A folder of 250 characters takes a name of up to 8: 250 + 1 + 8 = 259. A null name gives the
    // folder with a trailing separator.
    std::string joined(module, folder);
    joined += PathName::kSeparator;
    joined += name ? name : "";
    out.set(joined.c_str());
    return 0;
}

} // namespace qx
