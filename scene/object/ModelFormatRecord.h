// ModelFormatRecord: the one list of the model formats, each format one record: its name, file extension, the labels
// the file dialogs show, the type name an imported object stores, and whether the system reads and writes it. The
// format's number is its place in the list; it is also the file type code an imported object keeps, so records
// are only ever added at the end. Every table of formats (the import and export dispatch, the dialogs' filters, the
// stored type names) is built from this list; the reader and writer of each format sit in the model library, in a
// table that its compiler checks against this one.
//
//   const ModelFormatRecord* f = modelFormatRecord(code);        // null for a code outside the list
//   if (f != nullptr && f->readable) ... f->name ...
//   int32_t code = modelFormatOfStoredName("LWO");                // -1 for a name no record stores
//   int32_t code = modelFormatOfFileExtension(".Obj");            // readable formats only, case ignored
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qx {

struct ModelFormatRecord {
    const char* name;           // as messages name the format
    const char* extension;      // with its dot; "" for a format that is only stored
    const char* pattern;        // the extension as a dialog filter
    const char* shortLabel;     // the row of the general file-type table
    const char* dialogLabel;    // the row of the model open and save dialogs
    const char* storedTypeName; // what an imported object of this format writes as its file type
    int32_t dialogRow;          // its row in the model dialogs (after "All formats"); 0 when not offered
    bool readable;              // the model library reads and writes it
};

inline constexpr std::array<ModelFormatRecord, 6> kModelFormatRecords = {{
    {"FACT", ".fac", "*.fac", "FACT (*.fac)", "ElectricImage Models (*.fac)", "FACT", 1, true},
    {"C4D", ".c4d", "*.c4d", "C4D (*.c4d)", "Cinema 4D Models (*.c4d)", "C4D", 2, true},
    {"OBJ", ".obj", "*.obj", "OBJ (*.obj)", "Wavefront Models (*.obj)", "OBJ", 3, true},
    {"DXF", ".dxf", "*.dxf", "DXF (*.dxf)", "Autocad Models (*.dxf)", "DXF", 5, true},
    {"LWO", ".lwo", "*.lwo", "LWO (*.lwo)", "Lightwave Models (*.lwo)", "LWO", 4, true},
    // Stored by objects imported long ago; there is no reader for it.
    {"3DS", "", "", "", "", "3DS", 0, false},
}};

inline constexpr int32_t kModelFormatRecordCount = static_cast<int32_t>(kModelFormatRecords.size());

// The formats the model library reads and writes.
constexpr int32_t readableModelFormatCount() {
    int32_t n = 0;
    for (const ModelFormatRecord& r : kModelFormatRecords) n += r.readable ? 1 : 0;
    return n;
}

inline const ModelFormatRecord* modelFormatRecord(int32_t code) {
    return code >= 0 && code < kModelFormatRecordCount ? &kModelFormatRecords[static_cast<size_t>(code)] : nullptr;
}

// The record whose dialog row is row (1 .. readableModelFormatCount()); -1 for none.
constexpr int32_t modelFormatOfDialogRow(int32_t row) {
    for (size_t i = 0; i < kModelFormatRecords.size(); ++i)
        if (row > 0 && kModelFormatRecords[i].dialogRow == row) return static_cast<int32_t>(i);
    return -1;
}

// The dialogs' "All formats" filter: every readable format's pattern in dialog order, joined by ';'.
constexpr size_t allModelPatternsLength() {
    size_t n = 0;
    for (const ModelFormatRecord& r : kModelFormatRecords)
        if (r.readable) n += std::string_view(r.pattern).size() + 1;
    return n; // the last ';' is the room of the terminating NUL
}
inline constexpr std::array<char, allModelPatternsLength()> kAllModelPatterns = [] {
    std::array<char, allModelPatternsLength()> out{};
    size_t at = 0;
    for (int32_t row = 1; row <= readableModelFormatCount(); ++row) {
        const int32_t f = modelFormatOfDialogRow(row);
        if (f < 0) continue;
        if (at > 0) out[at++] = ';';
        for (char c : std::string_view(kModelFormatRecords[static_cast<size_t>(f)].pattern)) out[at++] = c;
    }
    out[at] = '\0';
    return out;
}();

// The format whose stored type name is text exactly; -1 for any other text.
int32_t modelFormatOfStoredName(std::string_view text);
// The readable format whose extension is ext (the dot included), compared without case at any length; -1 for none.
int32_t modelFormatOfFileExtension(std::string_view ext);

} // namespace qx
