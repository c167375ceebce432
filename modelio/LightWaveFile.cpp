#include "modelio/LightWaveFile.h"

#include "modelio/IffCursor.h"
#include "modelio/ModelIoCommon.h"
#include "scene/core/Diagnostics.h"
#include "scene/material/MaterialX.h"
#include "scene/math/Box3.h"
#include "scene/member/FrameValues.h"
#include "scene/member/MappedObject.h"
#include "scene/member/SceneInterface.h"
#include "scene/member/TransformNode.h"
#include "scene/mesh/PolyMesh.h"
#include "scene/object/ObjectP.h"
#include "scene/platform/WaitCursor.h"
#include "shapes/mesh/ExtractPolygon3D.h"
#include "shapes/mesh/MeshConversions.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>

namespace qx {

namespace {

// Names longer than a scene name can be are cut to it; the rest of the string is passed over.
constexpr size_t kLongestName = SceneInterface::kNameBufferSize - 1;
// The low ten bits of an LWO2 polygon's first field are its corner count; the rest are flags.
constexpr uint16_t kCornerCountMask = 0x03FF;
constexpr int32_t kMostCorners = 1023;
// Degrees per radian as the system has always converted a surface's smoothing angle.
constexpr double kDegreesPerRadian = 57.2957763671875;
constexpr const char* kDefaultMaterial = "defaultMtl";

struct LwoPolygon {
    uint32_t first = 0; // into the layer's index list
    int32_t count = 0;
    int32_t section = 0;
    bool valid = false; // false: an index named a missing point, or the polygon was cut off by the chunk's end
};

struct LwoLayer {
    std::string name = "LWO group";
    std::vector<Vector3> points;
    std::vector<int32_t> indices;
    // Every polygon in file order, dropped ones included, so tag pairs find theirs by its number.
    std::vector<LwoPolygon> polygons;
};

struct LwoSurface {
    float red = 200.0f / 255.0f, green = 200.0f / 255.0f, blue = 200.0f / 255.0f;
    float diffuse = 1.0f, specular = 1.0f, gloss = 50.0f, reflection = 0.0f, transparency = 0.0f;
    float smoothingDegrees = -1.0f;
};

class LwoReader {
public:
    LwoReader(const char* path, TransformNode* root, PtrArrayOf<ObjectP>& created, float defaultAngle)
        : path_(path), root_(root), scene_(root->owner()), created_(created), defaultAngle_(defaultAngle) {}

    void read(IffCursor file);
    void buildObjects();

private:
    void readChunk(uint32_t id, IffCursor data);
    LwoLayer& currentLayer();
    void readLayer(IffCursor data);
    void readPoints(IffCursor data, bool newLayer);
    void readPolygons(IffCursor data);
    void readTags(IffCursor data);
    void readSurface(IffCursor data);

    const char* path_;
    TransformNode* root_;
    SceneInterface* scene_;
    PtrArrayOf<ObjectP>& created_;
    float defaultAngle_;
    std::vector<std::unique_ptr<LwoLayer>> layers_;
    std::vector<std::string> tagNames_;
    // Smoothing angles by surface name: a surface's SMAN reaches the objects of that surface, wherever in the file
    // its SURF chunk stands.
    std::map<std::string, float> smoothing_;
    bool isLwo2_ = false;
    int32_t unnamedCounter_ = 1;
    WaitCursor cursor_{true};
};

void LwoReader::read(IffCursor file) {
    int32_t chunkCount = 0;
    while (file.remaining() >= 8) {
        if (++chunkCount % 200 == 0) cursor_.step(1);
        const uint32_t id = file.u32();
        uint32_t size = file.u32();
        if (id == iffId("FORM")) {
            if (file.remaining() < 4) break;
            const uint32_t type = file.u32();
            size = size >= 4 ? size - 4 : 0;
            if (type == iffId("LWOB") || type == iffId("LWO2")) {
                // The form's content is the chunks that follow.
                isLwo2_ = type == iffId("LWO2");
                continue;
            }
            (void)file.take(size); // a form the reader does not know is passed over whole
            continue;
        }
        // Sizes were checked against the file before: a size beyond it is never met here.
        IffCursor data = file.take(size);
        if (size != 0) readChunk(id, data);
    }
}

LwoLayer& LwoReader::currentLayer() {
    // Geometry before any layer starts one of its own rather than being lost.
    if (layers_.empty()) layers_.push_back(std::make_unique<LwoLayer>());
    return *layers_.back();
}

void LwoReader::readChunk(uint32_t id, IffCursor data) {
    if (id == iffId("LAYR"))
        readLayer(data);
    else if (id == iffId("PNTS"))
        readPoints(data, !isLwo2_);
    else if (id == iffId("POLS"))
        readPolygons(data);
    else if (id == iffId("PTAG")) {
        if (data.u32() != iffId("SURF")) return;
        LwoLayer& layer = currentLayer();
        while (data.good()) {
            const uint32_t polygon = data.vx();
            const uint16_t tag = data.u16();
            if (data.failed()) break;
            // A pair naming a polygon the layer does not have is dropped.
            if (polygon < layer.polygons.size()) layer.polygons[polygon].section = tag;
        }
    } else if (id == iffId("TAGS") || id == iffId("SRFS"))
        readTags(data);
    else if (id == iffId("SURF"))
        readSurface(data);
    // BBOX, VMAP and everything else carry nothing the import keeps.
}

void LwoReader::readLayer(IffCursor data) {
    data.pass(2 + 2 + 12); // number, flags and pivot
    std::string name = data.s0(kLongestName);
    layers_.push_back(std::make_unique<LwoLayer>());
    layers_.back()->name = uniqueReadName(*scene_, name, kLongestName, true);
}

void LwoReader::readPoints(IffCursor data, bool newLayer) {
    if (newLayer) layers_.push_back(std::make_unique<LwoLayer>());
    LwoLayer& layer = currentLayer();
    const size_t count = data.size() / 12;
    layer.points.reserve(layer.points.size() + count);
    for (size_t i = 0; i < count; ++i) {
        const float x = data.f32(), y = data.f32(), z = data.f32();
        layer.points.emplace_back(x, y, -z);
    }
}

void LwoReader::readPolygons(IffCursor data) {
    LwoLayer& layer = currentLayer();
    if (isLwo2_) data.pass(4); // the polygon type: every type is read as faces
    const size_t pointCount = layer.points.size();
    // LWOB detail polygons (announced by a negative surface number) are read and passed over.
    int64_t detailsToSkip = 0;
    while (data.good()) {
        const bool isDetail = detailsToSkip > 0;
        if (isDetail) --detailsToSkip;
        LwoPolygon polygon;
        polygon.first = static_cast<uint32_t>(layer.indices.size());
        int32_t count = isLwo2_ ? (data.u16() & kCornerCountMask) : data.u16();
        bool inRange = true;
        for (int32_t k = 0; k < count && !data.failed(); ++k) {
            const uint32_t index = isLwo2_ ? data.vx() : data.u16();
            inRange = inRange && index < pointCount;
            layer.indices.push_back(static_cast<int32_t>(index));
        }
        int32_t section = 0;
        if (!isLwo2_) {
            int32_t surface = data.i16();
            if (surface < 0) {
                surface = -surface;
                detailsToSkip += data.u16();
            }
            section = surface - 1;
        }
        if (data.failed() || isDetail || !inRange || count == 0) {
            // Cut off, a detail, or naming a missing point: no face, but a number of its own unless a detail.
            layer.indices.resize(polygon.first);
            if (data.failed() || isDetail) continue;
        } else {
            // The file's corners run clockwise seen from outside in a left-handed space; with z negated they are
            // turned round, so that faces and the normals made from them point outward.
            std::reverse(layer.indices.begin() + polygon.first, layer.indices.end());
            polygon.valid = true;
        }
        polygon.count = count;
        polygon.section = section;
        layer.polygons.push_back(polygon);
    }
}

void LwoReader::readTags(IffCursor data) {
    while (data.good()) {
        std::string name = data.s0(kLongestName);
        if (data.failed()) break;
        tagNames_.push_back(std::move(name));
    }
}

void LwoReader::readSurface(IffCursor data) {
    const std::string name = data.s0(kLongestName);
    if (isLwo2_) (void)data.s0(0); // the source surface, passed over
    if (data.failed()) return;
    LwoSurface s;
    auto level = [&](IffCursor& sub) { return isLwo2_ ? sub.f32() : static_cast<float>(sub.u16()) / 256.0f; };
    while (data.remaining() >= 6) {
        const uint32_t id = data.u32();
        // Each sub-chunk is read from its own bytes, so the next one starts where its size says whatever the
        // known fields took.
        IffCursor sub = data.take(data.u16());
        float value;
        if (id == iffId("COLR")) {
            float r, g, b;
            if (isLwo2_) {
                r = sub.f32(), g = sub.f32(), b = sub.f32();
            } else {
                r = sub.u8() / 255.0f, g = sub.u8() / 255.0f, b = sub.u8() / 255.0f;
            }
            if (!sub.failed()) s.red = r, s.green = g, s.blue = b;
            continue;
        }
        if (id == iffId("SMAN")) {
            value = sub.f32();
            if (!sub.failed()) s.smoothingDegrees = static_cast<float>(value * kDegreesPerRadian);
            continue;
        }
        float* target = id == iffId("DIFF")   ? &s.diffuse
                        : id == iffId("SPEC") ? &s.specular
                        : id == iffId("GLOS") ? &s.gloss
                        : id == iffId("REFL") ? &s.reflection
                        : id == iffId("TRAN") ? &s.transparency
                                              : nullptr;
        if (target == nullptr) continue;
        value = level(sub);
        if (sub.failed()) continue;
        *target = id == iffId("GLOS") ? value * 198.0f + 2.0f : value;
    }
    if (name.empty()) return; // no polygon can name it
    smoothing_[name] = s.smoothingDegrees;
    auto* material = new MaterialX(scene_, uniqueReadName(*scene_, name, kLongestName, true).c_str());
    material->setDiffuse(ColorRGBA(s.red * s.diffuse, s.green * s.diffuse, s.blue * s.diffuse, 1.0f));
    material->setReflectivity(s.reflection);
    material->setTransparency(s.transparency);
    material->setSpecular(s.gloss, s.specular);
}

void LwoReader::buildObjects() {
    for (const auto& layerPtr : layers_) {
        const LwoLayer& layer = *layerPtr;
        PolyMesh layerMesh;
        for (const Vector3& p : layer.points) layerMesh.addVertex(p);
        std::vector<bool> used(tagNames_.size(), false);
        for (const LwoPolygon& p : layer.polygons) {
            if (!p.valid) continue;
            layerMesh.addPolygon(kPolygonFace, p.section, p.count, layer.indices.data() + p.first, 0, nullptr, 0,
                                 nullptr);
            if (p.section >= 0 && static_cast<size_t>(p.section) < used.size())
                used[static_cast<size_t>(p.section)] = true;
        }
        for (size_t j = 0; j < tagNames_.size(); ++j) {
            if (!used[j]) continue;
            char label[SceneInterface::kNameBufferSize];
            if (layer.name.empty())
                std::snprintf(label, sizeof label, "Object %d", unnamedCounter_);
            else
                std::snprintf(label, sizeof label, "%s", layer.name.c_str());
            ++unnamedCounter_;
            const std::string name = uniqueReadName(*scene_, label, kLongestName, false);
            auto* object = new ObjectP(scene_, name.c_str());
            object->setOrigName(label);
            // The root is a member of the scene read into, and a new object is nobody's ancestor: the move is
            // never refused.
            (void)object->setParentByName(root_->name());
            object->setFileName(path_);
            created_.push(object);

            PolyMesh section;
            copyMesh(layerMesh, section, static_cast<int32_t>(j));
            extractPolygon3D(section, object->mesh());
            if (!tagNames_[j].empty()) object->setMaterial(0, tagNames_[j].c_str());
            if (object->mesh().polygonCount() == 0 || object->mesh().vertexCount() == 0) {
                created_.pop();
                delete object;
                continue;
            }
            auto found = smoothing_.find(tagNames_[j]);
            const double angle = found != smoothing_.end() && found->second >= 0.0f ? found->second : defaultAngle_;
            object->mesh().computeNormals(angle);
            object->setHardShadingAngle(angle, false);
            object->updateMesh(1);
            const Box3 box = object->worldBoundsAt(1);
            Transform& transform = object->transform();
            const Matrix4 matrix = transform.matrix();
            transform.setOrigin(
                Vector3((box.x.min + box.x.max) * 0.5, (box.y.min + box.y.max) * 0.5, (box.z.min + box.z.max) * 0.5));
            transform.setMatrix(matrix);
        }
    }
}

// ---- export

void writeSurface(IffWriter& out, const std::string& name, const MaterialX& m, float angle) {
    const size_t at = out.beginChunk("SURF");
    out.s0(name);
    out.s0(""); // no source surface
    auto level = [&](const char* id, double value) {
        out.id(id);
        out.u16(6);
        out.f32(static_cast<float>(value));
        out.u16(0);
    };
    out.id("COLR");
    out.u16(14);
    out.f32(m.diffuse().r);
    out.f32(m.diffuse().g);
    out.f32(m.diffuse().b);
    out.u16(0);
    level("DIFF", 1.0);
    level("TRAN", m.transparency());
    level("REFL", m.reflectivity());
    double exponent = 0, strength = 0;
    m.specular(exponent, strength);
    level("SPEC", strength);
    level("GLOS", exponent * 0.005);
    // The smoothing angle in radians, as every reader of the format takes it.
    out.id("SMAN");
    out.u16(4);
    out.f32(static_cast<float>(angle * M_PI / 180.0));
    out.endChunk(at);
}

} // namespace

ReadError readLwoBytes(const uint8_t* data, size_t size, const char* path, TransformNode* root,
                       PtrArrayOf<ObjectP>& created, float defaultAngle) {
    if (root == nullptr || root->owner() == nullptr) return noSceneToReadInto(path);
    // A file cut short would pass for a smaller model: it is refused (the import command says the file could not
    // be imported) before anything of it is made.
    if (size < kChunkHeaderBytes) return shorterThanAChunk(path);
    auto opens = [](uint32_t type) { return type == iffId("LWOB") || type == iffId("LWO2"); };
    if (!chunksFitFile(IffCursor(data, size), opens)) return chunkPastTheEnd(path);
    LwoReader reader(path != nullptr ? path : "", root, created, defaultAngle);
    reader.read(IffCursor(data, size));
    reader.buildObjects();
    WaitCursor::restoreArrowCursor();
    return ReadError();
}

ReadError read_lwo(const char* path, TransformNode* root, PtrArrayOf<ObjectP>& created, const float* defaultAngle) {
    std::vector<uint8_t> bytes;
    if (ReadError e = loadBinaryFile(path, bytes); !e.ok()) return e;
    const float angle =
        defaultAngle != nullptr ? *defaultAngle : static_cast<float>(MappedObject::defaultHardShadingAngle());
    return readLwoBytes(bytes.data(), bytes.size(), path, root, created, angle);
}

int32_t IndexOfName(const char* table, const char* name) {
    if (table == nullptr || name == nullptr) return -1;
    const size_t length = std::strlen(name);
    for (int32_t i = 0; table[static_cast<size_t>(i) * 32] != '\0'; ++i) {
        const char* entry = table + static_cast<size_t>(i) * 32;
        const size_t entryLength = strnlen(entry, 32);
        if (entryLength == length && std::memcmp(entry, name, length) == 0) return i;
    }
    return -1;
}

int32_t LwoNameTable::indexOf(std::string_view name) const {
    for (size_t i = 0; i < names_.size(); ++i)
        if (names_[i] == name) return static_cast<int32_t>(i);
    return -1;
}

int32_t LwoNameTable::add(std::string_view name) {
    int32_t i = indexOf(name);
    if (i >= 0) return i;
    names_.emplace_back(name);
    return count() - 1;
}

void writeLwoLayer(IffWriter& out, const MeshSink& mesh, int32_t section, int32_t layerNumber, std::string_view name,
                   const Matrix4& worldMatrix, Transform transform, std::string_view materialName, bool bake,
                   const LwoNameTable& table) {
    PolyMesh copy, expanded;
    copyMesh(mesh, copy, section);
    expandMeshCorners(copy, expanded);

    // The corner count has ten bits: longer faces go out as fans of at most 1,023 corners around their first.
    std::vector<std::vector<int32_t>> faces;
    std::vector<int32_t> corners;
    for (int32_t i = 0; i < expanded.polygonCount(); ++i) {
        const PolyMesh::Polygon& p = expanded.polygon(i);
        if (p.count() <= kMostCorners) {
            faces.emplace_back(p.vertexList(), p.vertexList() + p.count());
            continue;
        }
        for (int32_t s = 0; s + 2 < p.count(); s += kMostCorners - 2) {
            corners.assign(1, p.vertexList()[0]);
            for (int32_t k = s + 1; k < std::min(p.count(), s + kMostCorners); ++k)
                corners.push_back(p.vertexList()[k]);
            if (corners.size() >= 3) faces.push_back(corners);
        }
    }

    const std::string layerName(name);
    size_t at = out.beginChunk("LAYR");
    out.u16(static_cast<uint16_t>(layerNumber));
    out.u16(0);
    const Vector3 pivot = Matrix4::transformPoint(worldMatrix, transform.origin());
    out.f32(static_cast<float>(pivot.x));
    out.f32(static_cast<float>(pivot.y));
    out.f32(static_cast<float>(-pivot.z));
    out.s0(layerName);
    out.u16(0xFFFF);
    out.endChunk(at);

    at = out.beginChunk("PNTS");
    Box3 box;
    for (int32_t i = 0; i < expanded.vertexCount(); ++i) {
        Vector3 p = expanded.getVertex(i);
        if (bake) p = Matrix4::transformPoint(worldMatrix, p);
        box.extend(p);
        out.f32(static_cast<float>(p.x));
        out.f32(static_cast<float>(p.y));
        out.f32(static_cast<float>(-p.z));
    }
    out.endChunk(at);

    at = out.beginChunk("BBOX");
    const bool empty = expanded.vertexCount() == 0;
    out.f32(empty ? 0.0f : static_cast<float>(box.x.min));
    out.f32(empty ? 0.0f : static_cast<float>(box.y.min));
    out.f32(empty ? 0.0f : static_cast<float>(-box.z.max));
    out.f32(empty ? 0.0f : static_cast<float>(box.x.max));
    out.f32(empty ? 0.0f : static_cast<float>(box.y.max));
    out.f32(empty ? 0.0f : static_cast<float>(-box.z.min));
    out.endChunk(at);

    at = out.beginChunk("POLS");
    out.id("FACE");
    for (const auto& face : faces) {
        out.u16(static_cast<uint16_t>(face.size()));
        for (auto k = face.rbegin(); k != face.rend(); ++k) out.vx(static_cast<uint32_t>(*k));
    }
    out.endChunk(at);

    at = out.beginChunk("PTAG");
    out.id("SURF");
    const int32_t tagIndex = table.indexOf(materialName);
    const uint16_t tag = tagIndex >= 0 && tagIndex < 0xFFFF ? static_cast<uint16_t>(tagIndex) : 0xFFFF;
    for (size_t i = 0; i < faces.size(); ++i) {
        out.vx(static_cast<uint32_t>(i));
        out.u16(tag);
    }
    out.endChunk(at);

    at = out.beginChunk("VMAP");
    out.id("TXUV");
    out.u16(2);
    out.s0(layerName + ".UVs");
    for (int32_t i = 0; i < expanded.uvCount(); ++i) {
        out.vx(static_cast<uint32_t>(i));
        out.f32(static_cast<float>(expanded.getUV(i).x));
        out.f32(static_cast<float>(expanded.getUV(i).y));
    }
    out.endChunk(at);
}

int32_t write_lwo(const char* path, PtrArrayOf<MappedObject> list, float angle, bool bake, bool best) {
    if (path == nullptr || *path == '\0') return -1;
    WaitCursor cursor(true);
    ArrowCursorOnExit arrow;
    const int32_t quality = best ? 1 : 0;
    SceneInterface* scene = list.count() > 0 ? list.at(0)->owner() : nullptr;
    auto materialName = [](MaterialX* m) { return m != nullptr ? std::string(m->name()) : std::string(); };

    // Name pass: the materials of every object's sections, "defaultMtl" only where faces use it.
    LwoNameTable table;
    for (int32_t i = 0; i < list.count(); ++i) {
        MappedObject* object = list.at(i);
        MeshSink* mesh = object->getMesh(quality, nullptr);
        const SectionFaceCounts counts = mesh != nullptr ? countSectionFaces(*mesh) : SectionFaceCounts();
        for (int32_t s = 0; s < kSectionCount; ++s) {
            const std::string name = materialName(object->material(s));
            if (name.empty() || table.indexOf(name) >= 0) continue;
            if (name == kDefaultMaterial && counts.inSection[s] == 0) continue;
            table.add(name);
        }
    }

    // Layer pass, into a buffer of its own: a layer without a material tags its faces with "defaultMtl", which
    // may join the table only now.
    IffWriter layers;
    int32_t layerNumber = 0;
    int64_t facesSeen = 0;
    for (int32_t i = 0; i < list.count(); ++i) {
        MappedObject* object = list.at(i);
        const bool cycling = isLayerCyclingObject(object);
        CurrentFrameGuard restore;
        const int32_t frames = cycling ? std::max(frameCount(), 1) : 1;
        for (int32_t f = 0; f < frames; ++f) {
            if (cycling) setCurrentFrame(f);
            MeshSink* mesh = object->getMesh(quality, nullptr);
            const SectionFaceCounts counts = mesh != nullptr ? countSectionFaces(*mesh) : SectionFaceCounts();
            for (int64_t k = 0; k < counts.total; ++k)
                if (++facesSeen % 5000 == 0) cursor.step(1);
            if (counts.total == 0) {
                diagOut("LightWave export: object '%s' has no faces to write.\n", object->name());
                return -1;
            }
            const Matrix4 world = object->worldMatrix();
            const Transform transform = object->transform();
            char frameText[32] = "";
            if (cycling) std::snprintf(frameText, sizeof frameText, "-Frm%d", f + 1);
            bool wrote = false;
            for (int32_t t = 0; t < kSectionCount; ++t) {
                if (counts.inSection[t] == 0) continue;
                std::string material = materialName(object->material(t));
                if (material.empty()) material = kDefaultMaterial;
                table.add(material);
                char section[32];
                std::snprintf(section, sizeof section, "-Section %d", t + 1);
                const std::string name = std::string(object->name()) + frameText + section;
                writeLwoLayer(layers, *mesh, t, layerNumber++, name, world, transform, material, bake, table);
                wrote = true;
            }
            if (!wrote) {
                table.add(kDefaultMaterial);
                const std::string name = std::string("Quend Export") + frameText;
                writeLwoLayer(layers, *mesh, -1, layerNumber++, name, world, transform, kDefaultMaterial, bake, table);
            }
        }
    }

    IffWriter out;
    const size_t form = out.beginChunk("FORM");
    out.id("LWO2");
    const size_t tags = out.beginChunk("TAGS");
    for (int32_t i = 0; i < table.count(); ++i) out.s0(table.name(i));
    out.endChunk(tags);
    out.raw(layers.bytes().data(), layers.size());
    for (int32_t i = 0; i < table.count(); ++i) {
        MaterialX* m = scene != nullptr ? scene->findMaterial(table.name(i).c_str()) : nullptr;
        if (m == nullptr) continue; // readers give a surface without a chunk their default look
        writeSurface(out, table.name(i), *m, angle);
    }
    out.endChunk(form);
    if (out.saveTo(path) != 0) {
        diagOut("LightWave export: unable to write '%s'.\n", path);
        return -1;
    }
    return 0;
}

} // namespace qx
