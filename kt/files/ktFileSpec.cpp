/*
 * Keeps a file's place in three fields of at most 259 characters: the whole path, the name and the
 * directory. A path given at construction is split into the other two; setName, enterSubdirectory
 * and FindNext change a part and rebuild the path through joinPath, which empties it when the
 * result does not fit. A search starts with FindFirst and delivers its entries through FindNext;
 * its handle belongs to one object, is not copied with it, and is released by endSearch. The two
 * tables supply the rows of the file dialogs.
 */
#include "kt/files/ktFileSpec.h"

#include "scene/io/PathName.h"
#include "scene/platform/ModulePath.h"

#include <cstring>

namespace qx {

// A row's position is the file type number that callers pass, so rows must keep their places: 5 is
// the material library, 17 is "All files".
const ktFileType ktFileTypeTable[kFileTypeCount] = {
    {"Adobe Illustrator 8 (or earlier) Files (*.ai)", "*.ai"},
    {"Images (*.tga)", "*.tga"},
    {"PICT (*.pic)", "*.pic"},
    {"Targa (*.tga)", "*.tga"},
    {"Bitmap (*.bmp)", "*.bmp"},
    {"Brinmoor Material Library (*.ktm)", "*.ktm"},
    {"Brinmoor Object Style Library (*.kts)", "*.kts"},
    {"Brinmoor Light Library (*.ktl)", "*.ktl"},
    {"Brinmoor Lighting Styling Library (*.kti)", "*.kdi"}, // the name says *.kti, the search is for *.kdi, as always
    {"Brinmoor Project (*.ktp)", "*.ktp"},
    // Rows 10 .. 14: the model formats, in the order of their records.
    {kModelFormatRecords[0].shortLabel, kModelFormatRecords[0].pattern},
    {kModelFormatRecords[1].shortLabel, kModelFormatRecords[1].pattern},
    {kModelFormatRecords[2].shortLabel, kModelFormatRecords[2].pattern},
    {kModelFormatRecords[3].shortLabel, kModelFormatRecords[3].pattern},
    {kModelFormatRecords[4].shortLabel, kModelFormatRecords[4].pattern},
    {"Font files", "*.ttf;*.pfb;*.pfa"},
    {"Text files", "*.txt"},
    {"All files", "*.*"},
};

namespace {

// The model dialogs' rows: "All formats", then each readable format in its dialog row.
constexpr ktFileType modelRow(int32_t row) {
    if (row == 0) return {"All formats", kAllModelPatterns.data()};
    const ModelFormatRecord& r = kModelFormatRecords[static_cast<size_t>(modelFormatOfDialogRow(row))];
    return {r.dialogLabel, r.pattern};
}

// modelRow uses the format number as an index without a test, so a row without a format, shown by
// a negative number, has to stop the build here.
constexpr bool modelRowsAreWhole() {
    for (int32_t row = 1; row < kModelTypeCount; ++row)
        if (modelFormatOfDialogRow(row) < 0) return false;
    for (int32_t f = 0; f < 5; ++f)
        if (!kModelFormatRecords[static_cast<size_t>(f)].readable) return false;
    return true;
}
static_assert(modelRowsAreWhole(), "the file-type rows 10 .. 14 and the model dialog rows need their format records");

} // namespace

const std::array<ktFileType, kModelTypeCount> ktModelTypeTable = [] {
    std::array<ktFileType, kModelTypeCount> rows{};
    for (int32_t row = 0; row < kModelTypeCount; ++row) rows[static_cast<size_t>(row)] = modelRow(row);
    return rows;
}();

namespace {

constexpr size_t kMaxText = ktFileSpec::kFieldSize - 1;

// Copies text into a field, keeping its last 259 characters when longer.
void setField(char* field, const char* text) {
    if (!text) text = "";
    size_t n = std::strlen(text);
    if (n > kMaxText) {
        // A text of 300 characters loses its first 41 and keeps 259.
        text += n - kMaxText;
        n = kMaxText;
    }
    // memmove also copes with text that lies inside the field itself.
    std::memmove(field, text, n);
    field[n] = '\0';
}

// Appends text to a field; false (field unchanged) when the result would not fit.
bool appendField(char* field, const char* text) {
    size_t have = std::strlen(field);
    size_t add = std::strlen(text);
    if (have + add > kMaxText) return false;
    std::memcpy(field + have, text, add + 1);
    return true;
}

bool isSeparator(char c) {
    return win32::isPathSeparator(c);
}

} // namespace

ktFileSpec::ktFileSpec(bool moduleDirectory) {
    clear();
    if (moduleDirectory) {
        if (loadedModulePath(path_, kFieldSize) != 0) path_[0] = '\0';
        splitPath();
    }
}

ktFileSpec::ktFileSpec(const char* fullPath) {
    clear();
    setField(path_, fullPath);
    splitPath();
}

// The names are copied but not the search: FindNext on the copy answers false until its own
// FindFirst has succeeded.
ktFileSpec::ktFileSpec(const ktFileSpec& other) {
    clear();
    copyNames(other);
}

ktFileSpec& ktFileSpec::operator=(const ktFileSpec& other) {
    // Without this test, assigning a spec to itself would end its own search.
    if (this == &other) return *this;
    // The other's search handle stays the other's: two owners would release it twice.
    endSearch();
    copyNames(other);
    findData_ = other.findData_;
    firstDelivered_ = other.firstDelivered_;
    return *this;
}

ktFileSpec::~ktFileSpec() {
    endSearch();
}

void ktFileSpec::copyNames(const ktFileSpec& other) {
    std::memcpy(path_, other.path_, kFieldSize);
    std::memcpy(name_, other.name_, kFieldSize);
    std::memcpy(directory_, other.directory_, kFieldSize);
}

void ktFileSpec::clear() {
    path_[0] = '\0';
    name_[0] = '\0';
    directory_[0] = '\0';
    endSearch();
    firstDelivered_ = false;
}

void ktFileSpec::endSearch() {
    if (findHandle_) win32::FindClose(findHandle_);
    findHandle_ = nullptr;
}

void ktFileSpec::splitPath() {
    std::memcpy(directory_, path_, kFieldSize);
    for (size_t i = std::strlen(directory_); i-- > 0;) {
        if (isSeparator(directory_[i])) {
            // The name must be copied out first, because the terminator below overwrites its first
            // character. "/art/logo.ai" gives "logo.ai" and "/art/".
            setField(name_, directory_ + i + 1);
            directory_[i + 1] = '\0';
            return;
        }
    }
}

void ktFileSpec::ensureTrailingBackslash() {
    size_t n = std::strlen(directory_);
    if (n > 0 && isSeparator(directory_[n - 1])) return;
    // The separator the directory already uses; a backslash when it has none.
    char separator = '\\';
    for (size_t i = n; i-- > 0;) {
        if (isSeparator(directory_[i])) {
            separator = directory_[i];
            break;
        }
    }
    const char text[2] = {separator, '\0'};
    appendField(directory_, text);
}

void ktFileSpec::joinPath() {
    ensureTrailingBackslash();
    size_t d = std::strlen(directory_);
    size_t n = std::strlen(name_);
    if (d + n > kMaxText) {
        path_[0] = '\0';
        return;
    }
    std::memcpy(path_, directory_, d);
    std::memcpy(path_ + d, name_, n + 1);
}

void ktFileSpec::enterSubdirectory(const char* sub) {
    ensureTrailingBackslash();
    char separator = directory_[0] ? directory_[std::strlen(directory_) - 1] : '\\';
    char saved[kFieldSize];
    std::memcpy(saved, directory_, kFieldSize);
    const char text[2] = {separator, '\0'};
    // Both appends count or neither: if the second does not fit, the saved copy undoes the first.
    // "/art/" and "icons" give "/art/icons/", and joinPath then puts the current name into the new
    // directory.
    if (!appendField(directory_, sub ? sub : "") || !appendField(directory_, text)) {
        std::memcpy(directory_, saved, kFieldSize);
        path_[0] = '\0';
        return;
    }
    joinPath();
}

void ktFileSpec::setName(const char* name) {
    setField(name_, name);
    joinPath();
}

// True for a directory as well as for a file, since both have attributes.
bool ktFileSpec::exists() {
    return path_[0] != '\0' && win32::GetFileAttributesA(path_) != win32::INVALID_FILE_ATTRIBUTES;
}

// Types without a case leave out untouched, so the caller must set it beforehand; FindFirst passes
// an empty string and then searches for "*".
void ktFileSpec::defaultExtension(int32_t fileType, char* out) {
    if (!out) return;
    switch (fileType) {
    case 0:
        std::strcpy(out, ".ai");
        break;
    case 1:
        std::strcpy(out, ".bmp");
        break;
    case 17:
        std::strcpy(out, ".*");
        break;
    default:
        break;
    }
}

bool ktFileSpec::FindFirst(int32_t fileType) {
    endSearch();
    ensureTrailingBackslash();
    char extension[32] = "";
    defaultExtension(fileType, extension);
    char pattern[kFieldSize] = "";
    std::memcpy(pattern, directory_, kFieldSize);
    firstDelivered_ = false;
    if (!appendField(pattern, "*") || !appendField(pattern, extension)) return false;
    win32::HANDLE h = win32::FindFirstFileA(pattern, &findData_);
    // The invalid value must not reach findHandle_, where null alone means that no search is open.
    if (h == win32::INVALID_HANDLE_VALUE) return false;
    findHandle_ = h;
    return true;
}

// The first call hands out the entry FindFirst already fetched; later ones advance. Found names
// are joined to directory_, so the directory must not change while the search runs. At the end the
// handle is closed, and name and path keep the last entry.
bool ktFileSpec::FindNext() {
    if (!findHandle_) return false;
    if (firstDelivered_) {
        if (!win32::FindNextFileA(findHandle_, &findData_)) {
            endSearch();
            return false;
        }
    }
    firstDelivered_ = true;
    setField(name_, findData_.cFileName);
    joinPath();
    return true;
}

void ktFileSpec::getPath(PathName& out) const {
    out.set(path_);
}

} // namespace qx
