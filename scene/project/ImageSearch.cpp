// The search for images that scene text names but that are no longer where it says: the folder where the user
// found the last one, the two image folders beside the module, then the user.
#include "scene/io/DiskFile.h"
#include "scene/io/PathName.h"
#include "scene/material/ThumbnailModes.h"
#include "scene/ports/UiServices.h"
#include "scene/ports/ktPicture.h"
#include "scene/project/QuendSceneManager.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace qx {

namespace {

constexpr int32_t kThumbnailWidth = 37;
constexpr int32_t kThumbnailHeight = 32;

bool opens(const char* path) {
    DiskFile file(path);
    if (file.openRead() != 0) return false;
    file.close();
    return true;
}

bool sameIgnoringCase(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i] != '\0'; ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return i == a.size() && b[i] == '\0';
}

// Scenes written elsewhere name "Stone.TGA" where this file system holds "stone.tga": an entry of the candidate's
// folder whose name differs only in case is taken (the first in byte order when there are several).
bool findIgnoringCase(const char* candidate, std::string& found) {
    // The candidate is divided into its folder, which is listed, and its last name, which is
    // compared with each entry.
    PathName folder(candidate);
    char name[PathName::kSize];
    folder.fileName(name, sizeof name);
    folder.toParentFolder();
    if (name[0] == '\0' || folder.isEmpty()) return false;
    std::vector<std::string> matches;
    std::error_code ec;
    // The error_code forms are used so that a missing or unreadable folder ends the loop instead
    // of throwing.
    for (std::filesystem::directory_iterator it(folder.c_str(), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        if (sameIgnoringCase(entry, name)) matches.push_back(it->path().string());
    }
    // Directory order is unspecified; sorting makes the choice among several matches repeatable.
    std::sort(matches.begin(), matches.end());
    for (const std::string& m : matches) {
        if (m.size() <= static_cast<size_t>(PathName::kMaxLength) && opens(m.c_str())) {
            found = m;
            return true;
        }
    }
    return false;
}

// The caller owns the picture; both callers put it straight into a unique_ptr.
ktPicture* thumbnailOf(const char* path) {
    return uiServices().pictureFromFile(path, kThumbnailWidth, kThumbnailHeight);
}

bool tryBesidePlugin(const char* folderName, const char* fileName, char* outPath,
                     std::unique_ptr<ktPicture>& outPicture) {
    PathName folder;
    if (pathBesidePlugin(folder, folderName) != 0) return false;
    folder.appendFileName(fileName);
    return QuendSceneManager::tryImagePath(folder.c_str(), outPath, outPicture);
}

} // namespace

// One path shared by all searches: relinkImage reads and changes it through this reference, and
// resetProjectState empties it.
PathName& lastLocatedImagePath() {
    static PathName path;
    return path;
}

void resetProjectState() {
    resetThumbnailModes();
    lastLocatedImagePath().set("");
}

// Success means that the file opens, whatever becomes of the thumbnail. outPath needs room for
// PathName::kSize characters and gets the name as found on disk, which may differ in case from the
// candidate. On false both outputs are untouched.
bool QuendSceneManager::tryImagePath(const char* candidate, char* outPath, std::unique_ptr<ktPicture>& outPicture) {
    std::string found = candidate;
    if (!opens(candidate) && !findIgnoringCase(candidate, found)) return false;
    PathName::copyString(outPath, PathName::kSize, found.c_str());
    outPicture.reset(thumbnailOf(found.c_str()));
    return true;
}

// An empty optional means that no image was found; a found image whose thumbnail is null still
// gives an optional holding a null pointer.
std::optional<std::unique_ptr<ktPicture>> ProjectImageSearch::find(const char* fileName, char* path) {
    std::unique_ptr<ktPicture> thumbnail;
    if (QuendSceneManager::relinkImage(fileName, path, thumbnail) != 0) return std::nullopt;
    return thumbnail;
}

// Goes from the silent places to the dialog and stops at the first hit. Returns 0 with outPath
// filled, or -1 after telling the user, with outPath as it was.
int32_t QuendSceneManager::relinkImage(const char* missingPath, char* outPath, std::unique_ptr<ktPicture>& outPicture) {
    char fileName[PathName::kSize];
    PathName(missingPath != nullptr ? missingPath : "").fileName(fileName, sizeof fileName);
    PathName& last = lastLocatedImagePath();
    if (!last.isEmpty()) {
        // Puts the missing file's name into the last folder: with "D:/img/a.png" remembered and
        // "b.png" missing, "D:/img/b.png" is tried. The remembered path is changed in place and
        // stays so even when the try fails; later searches need only its folder.
        last.toParentFolder();
        last.appendFileName(fileName);
        if (tryImagePath(last.c_str(), outPath, outPicture)) return 0;
    }
    if (tryBesidePlugin("Brinmoor Environments", fileName, outPath, outPicture)) return 0;
    if (tryBesidePlugin("Brinmoor Maps", fileName, outPath, outPicture)) return 0;

    char text[PathName::kSize + 64];
    std::snprintf(text, sizeof text, "Please locate image: %s", fileName);
    char picked[UiServices::kPathSize] = {};
    if (uiServices().openDialog(UiServices::kImageFiles, text, picked)) {
        picked[UiServices::kPathSize - 1] = '\0';
        PathName::copyString(outPath, PathName::kSize, picked);
        // Remembered so that the next missing image is looked for beside this one before the user
        // is asked again.
        last.set(picked);
        outPicture.reset(thumbnailOf(picked));
        return 0;
    }
    std::snprintf(text, sizeof text, "Unable to open image: %s", fileName);
    uiServices().showMessageBox(text);
    return -1;
}

} // namespace qx
