#include "modelio/ModelFormats.h"

#include "modelio/C4dFile.h"
#include "modelio/DxfModelFile.h"
#include "modelio/FactFile.h"
#include "modelio/LightWaveFile.h"
#include "modelio/ObjModelFile.h"
#include "scene/member/MappedObject.h"
#include "scene/ports/ApplicationPort.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace qx {

namespace {

struct FormatRow {
    const char* name;
    const char* extension;
};

constexpr FormatRow kFormats[kModelFormatCount] = {
    {"FACT", ".fac"}, {"C4D", ".c4d"}, {"OBJ", ".obj"}, {"DXF", ".dxf"}, {"LWO", ".lwo"},
};

// The extension test runs in this order, so that the commonest format is found first.
constexpr int32_t kExtensionOrder[kModelFormatCount] = {kModelFormatObj, kModelFormatFact, kModelFormatC4d,
                                                        kModelFormatDxf, kModelFormatLwo};

// The text formats end their lines as the systems that read them expect.
constexpr const char* kLineEnd = "\r\n";

// The module-wide state of the model commands: the dialogs' options and the stand-ins tests install.
struct ModelCommandState {
    ModelImportOptions import;
    ModelExportOptions exportOptions;
    ModelReaderOverride readers[kModelFormatCount] = {};
    ModelWriterOverride writers[kModelFormatCount] = {};
};

ModelCommandState& state() {
    static ModelCommandState s;
    return s;
}

bool validFormat(int32_t format) {
    return format >= 0 && format < kModelFormatCount;
}

} // namespace

const char* modelFormatName(int32_t format) {
    return validFormat(format) ? kFormats[format].name : "Unknown";
}

const char* modelFormatExtension(int32_t format) {
    return validFormat(format) ? kFormats[format].extension : "";
}

int32_t modelFormatOfExtension(const char* ext) {
    if (ext == nullptr) return -1;
    for (int32_t format : kExtensionOrder) {
        if (std::strcmp(ext, kFormats[format].extension) == 0) return format;
    }
    return -1;
}

ModelImportOptions& modelImportOptions() {
    return state().import;
}

ModelExportOptions& modelExportOptions() {
    return state().exportOptions;
}

void resetModelOptions() {
    state() = ModelCommandState{};
}

void setModelReaderOverride(int32_t format, ModelReaderOverride reader) {
    if (validFormat(format)) state().readers[format] = reader;
}

void setModelWriterOverride(int32_t format, ModelWriterOverride writer) {
    if (validFormat(format)) state().writers[format] = writer;
}

int32_t wholeHardShadingAngle(const PreferenceValues& preferences) {
    const double angle = preferences.hardShadingAngle;
    // A value from a damaged preferences block must not overflow the conversion.
    if (!std::isfinite(angle) || std::fabs(angle) > 1.0e6) return 0;
    return static_cast<int32_t>(std::trunc(angle));
}

ReadError importByFormat(int32_t format, char* nameOut, const char* path, TransformNode* root,
                         PtrArrayOf<ObjectP>* created) {
    if (nameOut != nullptr) std::snprintf(nameOut, kModelFormatNameSize, "%s", modelFormatName(format));
    if (!validFormat(format)) return ReadError::format(ReadCode::kUnknownFormat, "No model format %d.", format);
    if (created == nullptr) return ReadError(ReadCode::kCannotOpen, "There is no list for the objects read.");
    const float angle = static_cast<float>(MappedObject::defaultHardShadingAngle());
    if (ModelReaderOverride reader = state().readers[format]) return reader(path, root, *created, &angle);
    switch (format) {
    case kModelFormatFact:
        return read_fact(path, root, *created);
    case kModelFormatC4d:
        return read_c4d(path, root, *created);
    case kModelFormatObj:
        return read_obj(path, root, *created);
    case kModelFormatDxf:
        return read_dxf(path, root, *created);
    default:
        return read_lwo(path, root, *created, &angle);
    }
}

int32_t exportByFormat(int32_t format, const char* path, const PtrArrayOf<MappedObject>& list,
                       const ModelExportOptions& options, float angle) {
    if (!validFormat(format)) return -1;
    const bool best = options.exportQuality != ModelExportOptions::kDraft;
    const bool bake = options.bakeTransforms;
    if (ModelWriterOverride writer = state().writers[format]) return writer(format, path, list, best, bake, angle);
    switch (format) {
    case kModelFormatFact:
        return write_fact(path, list, best);
    case kModelFormatC4d:
        return write_c4d(path, list, angle, best);
    case kModelFormatObj:
        return write_obj(path, list, best ? 1 : 0, bake, kLineEnd);
    case kModelFormatDxf:
        return write_dxf(path, list, bake, best ? 1 : 0, kLineEnd);
    default:
        return write_lwo(path, list, angle, bake, best);
    }
}

} // namespace qx
