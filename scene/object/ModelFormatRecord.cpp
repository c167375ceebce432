/*
 * Finds a model format's place in the record list from its stored type name or its file extension.
 * Both lookups scan from the front, and a compile-time check of the list keeps stored names
 * distinct, so a name matches one record at most.
 */
#include "scene/object/ModelFormatRecord.h"

namespace qx {

namespace {

char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool sameWithoutCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    return true;
}

// Every readable format has an extension, a dialog row of its own and a stored name, and no two share one.
constexpr bool recordsAreWhole() {
    for (size_t i = 0; i < kModelFormatRecords.size(); ++i) {
        const ModelFormatRecord& r = kModelFormatRecords[i];
        if (std::string_view(r.storedTypeName).empty()) return false;
        // Five readable records allow rows 1 to 5; since no two may share a row, they fill that
        // range without gaps.
        if (r.readable &&
            (std::string_view(r.extension).empty() || r.dialogRow < 1 || r.dialogRow > readableModelFormatCount()))
            return false;
        for (size_t j = 0; j < i; ++j) {
            const ModelFormatRecord& s = kModelFormatRecords[j];
            if (std::string_view(r.storedTypeName) == s.storedTypeName) return false;
            // Records that are only stored are exempt, so several could have row 0 and an empty
            // extension.
            if (r.readable && s.readable &&
                (r.dialogRow == s.dialogRow || std::string_view(r.extension) == s.extension))
                return false;
        }
    }
    return true;
}
static_assert(recordsAreWhole(), "a model format record lacks a field or shares one with another");

} // namespace

int32_t modelFormatOfStoredName(std::string_view text) {
    for (size_t i = 0; i < kModelFormatRecords.size(); ++i)
        if (text == kModelFormatRecords[i].storedTypeName) return static_cast<int32_t>(i);
    return -1;
}

int32_t modelFormatOfFileExtension(std::string_view ext) {
    for (size_t i = 0; i < kModelFormatRecords.size(); ++i) {
        const ModelFormatRecord& r = kModelFormatRecords[i];
        // Without the readable test, an empty ext would match the "3DS" record, whose extension is
        // empty.
        if (r.readable && sameWithoutCase(ext, r.extension)) return static_cast<int32_t>(i);
    }
    return -1;
}

} // namespace qx
