// ktFileSpec: the window library's name of one file on disk (full path, file name, directory, each fixed text of
// 259 characters), with a search of its directory, and the two tables the file dialogs build their filters from.
//
//     qx::ktFileSpec spec("D:\\lib\\stone.ktm");   // directory "D:\lib\", name "stone.ktm"
//     spec.setName("marble.ktm");                   // path "D:\lib\marble.ktm"
//     if (spec.FindFirst(0)) while (spec.FindNext()) ... spec.path() names each "*.ai" of the directory ...
//
// The dialogs (ktFileDialogs.cpp) ask the user through the window layer's common dialogs with the module's child
// templates (FileDialogTemplates.h): on true the chosen file is in path, name and directory; on false the ktFileSpec is
// cleared. Scripts answer them as FileDialog modal entries.
//
//     qx::ktFileSpec spec(false);
//     const int32_t libraries[] = {5};
//     if (spec.openDialog(1, libraries, "Select Material Library")) ... spec.path() ...
//
// Paths split and join at both "\" and "/", so the backslash paths stored by other systems and the Linux paths of
// this one both work; a directory given its trailing separator gets the kind it already uses ("\" when it has none).
// A directory search keeps a handle of the window layer, released when the search ends (FindNext running out,
// endSearch, a new FindFirst, the destructor or an assignment), never handed to a copy.
//
// Texts longer than a field keep their last 259 characters (as PathName does). A join whose result does not fit
// leaves the path empty, so that a cut path can never name another file.
#pragma once

#include "platform/win32/Files.h"
#include "scene/object/ModelFormatRecord.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace qx {

class PathName;

struct ktFileType {
    const char* name;    // up to 255 characters
    const char* pattern; // up to 31 characters (79 in the model table)
};

inline constexpr int32_t kFileTypeCount = 18;
// "All formats" and one row per readable model format (scene/object/ModelFormatRecord.h).
inline constexpr int32_t kModelTypeCount = 1 + readableModelFormatCount();
extern const ktFileType ktFileTypeTable[kFileTypeCount];
extern const std::array<ktFileType, kModelTypeCount> ktModelTypeTable;

class ktFileSpec {
public:
    static constexpr int32_t kFieldSize = 260;

    explicit ktFileSpec(bool moduleDirectory = false);
    explicit ktFileSpec(const char* fullPath);
    ktFileSpec(const ktFileSpec& other);
    ktFileSpec& operator=(const ktFileSpec& other);
    virtual ~ktFileSpec();

    // The file dialogs (ktFileDialogs.cpp): true when the user confirmed a file, false (and this ktFileSpec
    // cleared) when the dialog was cancelled or failed.
    virtual bool openIllustratorDialog(const char* prompt, bool optionsDisabled, bool layerCycleOffered,
                                       bool* openAsLayers, bool* layerCycle, bool* useIllustratorColors,
                                       bool* dismantleGroups, bool* moveToCenter, int32_t reserved);
    virtual bool openDialog(int32_t typeCount, const int32_t* types, const char* prompt);
    virtual bool saveDialog(int32_t typeCount, const int32_t* types, const char* prompt, const char* defaultName,
                            int32_t* chosenType);
    virtual void enterSubdirectory(const char* sub);
    virtual void setName(const char* name);
    virtual bool exists();
    virtual char* path() { return path_; }
    virtual char* name() { return name_; }
    virtual char* directory() { return directory_; }
    virtual bool FindFirst(int32_t fileType);
    virtual bool FindNext();
    virtual void clear();
    virtual void endSearch();
    virtual void splitPath();
    virtual void joinPath();
    virtual void ensureTrailingBackslash();
    virtual void defaultExtension(int32_t fileType, char* out);

    void getPath(PathName& out) const;
    bool openModelDialog(const char* prompt, const int32_t* formatCount, float* scale, bool* moveToCenter);
    bool saveModelDialog(const char* prompt, int32_t* scope, int32_t* quality, bool* bakeTransforms, float* scale);
    bool searching() const { return findHandle_ != nullptr; }

private:
    void copyNames(const ktFileSpec& other);
    // Takes the confirmed file of a dialog: path, name and the directory before the name.
    void takeChosen(const char* file, const char* title, size_t nameOffset);

    char path_[kFieldSize];
    char name_[kFieldSize];
    char directory_[kFieldSize];
    win32::HANDLE findHandle_ = nullptr;
    win32::WIN32_FIND_DATAA findData_{};
    bool firstDelivered_ = false;
};

} // namespace qx
