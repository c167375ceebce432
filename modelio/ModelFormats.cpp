#include "modelio/ModelFormats.h"

#include "modelio/C4dFile.h"
#include "modelio/DxfModelFile.h"
#include "modelio/FactFile.h"
#include "modelio/LightWaveFile.h"
#include "modelio/ObjModelFile.h"
#include "scene/member/MappedObject.h"
#include "scene/object/ModelFormatRecord.h"
#include "scene/ports/ApplicationPort.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <unistd.h>

namespace qx {

namespace {

// The text formats end their lines as the systems that read them expect.
constexpr const char* kLineEnd = "\r\n";

// The reader and writer of each format record, in the records' order (scene/object/ModelFormatRecord.h); a record
// the system only stores has neither.
struct FormatIo {
    ReadError (*read)(const char* path, TransformNode* root, PtrArrayOf<ObjectP>& created, const float* angle);
    int32_t (*write)(const char* path, const PtrArrayOf<MappedObject>& list, bool best, bool bake, float angle);
};

// The position of an entry is its format index, so entries can only be reordered together with
// kModelFormatRecords. The lambdas capture nothing and therefore convert to plain function
// pointers, which keeps the table a compile-time constant.
constexpr FormatIo kFormatIo[] = {
    {[](const char* path, TransformNode* root, PtrArrayOf<ObjectP>& created, const float*) {
         return read_fact(path, root, created);
     },
     [](const char* path, const PtrArrayOf<MappedObject>& list, bool best, bool, float) {
         return write_fact(path, list, best);
     }},
    {[](const char* path, TransformNode* root, PtrArrayOf<ObjectP>& created, const float*) {
         return read_c4d(path, root, created);
     },
     [](const char* path, const PtrArrayOf<MappedObject>& list, bool best, bool, float angle) {
         return write_c4d(path, list, angle, best);
     }},
    {[](const char* path, TransformNode* root, PtrArrayOf<ObjectP>& created, const float*) {
         return read_obj(path, root, created);
     },
     [](const char* path, const PtrArrayOf<MappedObject>& list, bool best, bool bake, float) {
         return write_obj(path, list, best ? 1 : 0, bake, kLineEnd);
     }},
    {[](const char* path, TransformNode* root, PtrArrayOf<ObjectP>& created, const float*) {
         return read_dxf(path, root, created);
     },
     [](const char* path, const PtrArrayOf<MappedObject>& list, bool best, bool bake, float) {
         // Bake comes before quality here, while write_obj takes quality first; bool and integer
         // convert into each other, so a swapped pair can slip past the compiler.
         return write_dxf(path, list, bake, best ? 1 : 0, kLineEnd);
     }},
    {[](const char* path, TransformNode* root, PtrArrayOf<ObjectP>& created, const float* angle) {
         return read_lwo(path, root, created, angle);
     },
     [](const char* path, const PtrArrayOf<MappedObject>& list, bool best, bool bake, float angle) {
         return write_lwo(path, list, angle, bake, best);
     }},
    {nullptr, nullptr},
};

// Runs at compile time. The sizes are compared first so that the loop cannot index past the
// shorter table. With kModelFormatCount at 5, records 0 to 4 must be readable and have both
// functions, and the record at 5 must be unreadable with both null.
constexpr bool ioMatchesRecords() {
    if (std::size(kFormatIo) != kModelFormatRecords.size()) return false;
    for (size_t i = 0; i < kModelFormatRecords.size(); ++i) {
        const bool readable = kModelFormatRecords[i].readable;
        if ((kFormatIo[i].read != nullptr) != readable || (kFormatIo[i].write != nullptr) != readable) return false;
        // The formats the commands offer are the first records.
        if (readable != (static_cast<int32_t>(i) < kModelFormatCount)) return false;
    }
    return true;
}
static_assert(ioMatchesRecords(), "every readable format record needs its reader and writer here, and only those");
static_assert(kModelFormatCount == readableModelFormatCount());
// The check above cannot tell one readable format from another, so these names pin two of the
// positions.
static_assert(std::string_view(kModelFormatRecords[kModelFormatObj].name) == "OBJ" &&
              std::string_view(kModelFormatRecords[kModelFormatLwo].name) == "LWO");

// The module-wide state of the model commands: the dialogs' options and the stand-ins tests install.
struct ModelCommandState {
    ModelImportOptions import;
    ModelExportOptions exportOptions;
    ModelReaderOverride readers[kModelFormatCount] = {};
    ModelWriterOverride writers[kModelFormatCount] = {};
};

// Built on the first call, so code that runs during static initialisation can use it without
// depending on the order of source files.
ModelCommandState& state() {
    static ModelCommandState s;
    return s;
}

// The table holds one entry more than kModelFormatCount, so index 5 exists there but is refused
// here, and its null functions are never called.
bool validFormat(int32_t format) {
    return format >= 0 && format < kModelFormatCount;
}

} // namespace

const char* modelFormatName(int32_t format) {
    return validFormat(format) ? kModelFormatRecords[static_cast<size_t>(format)].name : "Unknown";
}

const char* modelFormatExtension(int32_t format) {
    return validFormat(format) ? kModelFormatRecords[static_cast<size_t>(format)].extension : "";
}

int32_t modelFormatOfExtension(const char* ext) {
    return ext != nullptr ? modelFormatOfFileExtension(ext) : -1;
}

ModelImportOptions& modelImportOptions() {
    return state().import;
}

ModelExportOptions& modelExportOptions() {
    return state().exportOptions;
}

// Assigns into the existing object, so references handed out earlier by modelImportOptions and
// modelExportOptions stay valid and show the defaults.
void resetModelOptions() {
    state() = ModelCommandState{};
}

void setModelReaderOverride(int32_t format, ModelReaderOverride reader) {
    if (validFormat(format)) state().readers[format] = reader;
}

void setModelWriterOverride(int32_t format, ModelWriterOverride writer) {
    if (validFormat(format)) state().writers[format] = writer;
}

// The fraction is dropped, not rounded: 44.9 gives 44 and -44.9 gives -44. NaN, infinities and
// sizes above 1.0e6 give 0.
int32_t wholeHardShadingAngle(const PreferenceValues& preferences) {
    const double angle = preferences.hardShadingAngle;
    // A value from a damaged preferences block must not overflow the conversion.
    if (!std::isfinite(angle) || std::fabs(angle) > 1.0e6) return 0;
    return static_cast<int32_t>(std::trunc(angle));
}

ReadError importByFormat(int32_t format, char* nameOut, const char* path, TransformNode* root,
                         PtrArrayOf<ObjectP>* created) {
    if (nameOut != nullptr) std::snprintf(nameOut, kModelFormatNameSize, "%s", modelFormatName(format));
    if (!validFormat(format)) {
        // An index past the readable formats can still have a record, and then the message names
        // it; nameOut holds "Unknown" either way.
        const ModelFormatRecord* record = modelFormatRecord(format);
        if (record != nullptr)
            return ReadError::format(ReadCode::kUnknownFormat, "%s models cannot be read.", record->name);
        return ReadError::format(ReadCode::kUnknownFormat, "No model format %d.", format);
    }
    if (created == nullptr) return ReadError(ReadCode::kCannotOpen, "There is no list for the objects read.");
    // The reader gets the address of this local, so the pointer is good only until the reader
    // returns.
    const float angle = static_cast<float>(MappedObject::defaultHardShadingAngle());
    if (ModelReaderOverride reader = state().readers[format]) return reader(path, root, *created, &angle);
    return kFormatIo[format].read(path, root, *created, &angle);
}

int32_t exportByFormat(int32_t format, const char* path, const PtrArrayOf<MappedObject>& list,
                       const ModelExportOptions& options, float angle) {
    if (!validFormat(format)) return -1;
    // Every value other than kDraft counts as best quality, including one outside the enum. Scope
    // and scale are not applied here.
    const bool best = options.exportQuality != ModelExportOptions::kDraft;
    const bool bake = options.bakeTransforms;
    if (ModelWriterOverride writer = state().writers[format]) return writer(format, path, list, best, bake, angle);
    return kFormatIo[format].write(path, list, best, bake, angle);
}

bool folderTakesNewFile(const char* path) {
    if (path == nullptr) return false;
    std::string folder(path);
    const size_t slash = folder.find_last_of('/');
    // "/a/b.obj" gives "/a", "b.obj" gives "." and "/b.obj" keeps the slash and gives "/".
    folder = slash == std::string::npos ? std::string(".") : folder.substr(0, slash == 0 ? 1 : slash);
    // Several tries, in case a file of the chosen name is there already.
    constexpr int kTries = 8;
    for (int attempt = 0; attempt < kTries; ++attempt) {
        char name[64];
        std::snprintf(name, sizeof name, "/.qx-probe-%ld-%d", static_cast<long>(::getpid()), attempt);
        const std::string probe = folder + name;
        // O_EXCL makes the open fail when the name exists, so the unlink below removes only a file
        // created here.
        const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            (void)::unlink(probe.c_str()); // an empty probe left behind harms nothing; the answer is the open
            return true;
        }
        // Only a taken name is worth another try; any other error would meet the next name as
        // well. Eight taken names in a row also answer false.
        if (errno != EEXIST) return false;
    }
    return false;
}

} // namespace qx
