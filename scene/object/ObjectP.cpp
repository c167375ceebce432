#include "scene/object/ObjectP.h"

#include "scene/core/ChangeStamp.h"
#include "scene/core/Diagnostics.h"
#include "scene/io/SceneStream.h"
#include "scene/material/MaterialX.h"
#include "scene/member/SceneInterface.h"
#include "scene/mesh/ObjFile.h"
#include "scene/object/GeometryCmd.h"
#include "scene/object/ModelFormatRecord.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace qx {

namespace {

const char* const kDefaultMaterial = "defaultMtl";

ObjectP& self(Serializable& object) {
    return static_cast<ObjectP&>(object);
}

// A text safe between double quotes: a backslash before every quote, trailing backslashes left out (one before the
// closing quote would escape it). Names and paths from model files and dialogs may hold quotes; unescaped, the rest
// of the text would be read as commands.
std::string quoted(const char* text) {
    std::string out;
    for (const char* p = text; *p; ++p) {
        if (*p == '"') out += '\\';
        out += *p;
    }
    while (!out.empty() && out.back() == '\\') out.pop_back();
    return out;
}

// A path token of at most size - 1 characters, without the ",%d,%d" suffix that qualifies Illustrator file names.
int32_t readPathToken(SceneStream& stream, PathName& out, int32_t size) {
    char text[PathName::kSize];
    if (stream.readToken(text, size < PathName::kSize ? size : PathName::kSize) != 0) return -1;
    out.setStrippingPointSuffix(text);
    return 0;
}

MaterialX* defaultMaterialOf(SceneInterface* owner) {
    if (owner == nullptr || owner->nameRegistry().find(kDefaultMaterial) == nullptr) return nullptr;
    return MaterialX::resolve(NameRef(owner->nameRegistry(), kDefaultMaterial));
}

} // namespace

ObjectP::ObjectP(SceneInterface* owner, const char* name) : MappedObject(owner, name) {
    transform().setOrder("trs");
    declareObjectKeywords();
    for (int32_t i = 0; i < kSlotCount; ++i)
        materials_.append(owner != nullptr ? NameRef(owner->nameRegistry(), kDefaultMaterial)
                                           : NameRef(kDefaultMaterial));
    setOrigName(name);
}

ObjectP::ObjectP(SceneInterface* owner, const char* name, const ObjectP& source) : MappedObject(owner, name, source) {
    transform().setOrder("trs");
    declareObjectKeywords();
    copyFileData(source);
    stateFlags_ = source.stateFlags_ | kBoundsStale;
    materials_ = source.materials_;
    copyMeshAndCaches(source);
    meshStamp_ = 1;
    renderCache_ = source.renderCache_;
    renderCacheKey_ = source.renderCacheKey_;
    renderCacheStamp_ = 1;
}

ObjectP::ObjectP(SceneInterface* owner, const ObjectP& source, CopyMode mode) : MappedObject(owner, source, mode) {
    transform().setOrder("trs");
    declareObjectKeywords();
    copyFileData(source);
    stateFlags_ = source.stateFlags_ | kBoundsStale;
    copyMeshAndCaches(source);
    meshStamp_ = 1;
    renderCacheKey_ = 0;
    copySlots(source, mode, false);
}

ObjectP::~ObjectP() = default;

void ObjectP::assign(const ObjectP& source) {
    copyMapping(source);
    copyFileData(source);
    stateFlags_ = source.stateFlags_ | kBoundsStale;
    copySlots(source, CopyMode::kOverwrite, false);
    copyMeshAndCaches(source);
    meshStamp_ = bumpStamp(meshStamp_);
    renderCache_ = source.renderCache_;
    renderCacheKey_ = source.renderCacheKey_;
    renderCacheStamp_ = meshStamp_;
}

void ObjectP::assignWithMode(const ObjectP& source) {
    copyMapping(source);
    copyFileData(source);
    stateFlags_ = source.stateFlags_ | kBoundsStale;
    copySlots(source, CopyMode::kReuse, true);
    copyMeshAndCaches(source);
    meshStamp_ = bumpStamp(meshStamp_);
}

void ObjectP::assignMesh(const ObjectP& source) {
    stateFlags_ = source.stateFlags_ | kBoundsStale;
    copyMeshAndCaches(source);
    renderCacheKey_ = 0;
    meshStamp_ = bumpStamp(meshStamp_);
    setHardShadingAngle(source.hardShadingAngle() == -1.0 ? -1.0 : hardShadingAngle(), true);
}

void ObjectP::copyFileData(const ObjectP& source) {
    if (this == &source) return;
    fileName_ = source.fileName_;
    fileType_ = source.fileType_;
    std::memcpy(origName_, source.origName_, sizeof origName_);
}

void ObjectP::copyMeshAndCaches(const ObjectP& source) {
    if (this == &source) return;
    mesh_.copyFrom(source.mesh_);
    worldVertexCache_ = source.worldVertexCache_;
    worldNormalCache_ = source.worldNormalCache_;
}

// The slot rules of the copies: a slot naming no material falls back to "defaultMtl"; a material the target scene
// has no entry for is copied along; otherwise the mode decides between naming the target's member and giving it the
// source material's values. nameExisting is the assign of the merge modes other than 0: an existing entry is only
// named, a missing material is copied with the given mode.
void ObjectP::copySlots(const ObjectP& source, CopyMode mode, bool nameExisting) {
    SceneInterface* scene = owner();
    Array<NameRef> slots(0, 10);
    for (const NameRef& from : source.materials_) {
        if (mode == CopyMode::kSnapshot && !nameExisting) {
            slots.append(from);
            continue;
        }
        MaterialX* material = MaterialX::resolve(from);
        if (material == nullptr || scene == nullptr) {
            slots.append(scene != nullptr ? NameRef(scene->nameRegistry(), kDefaultMaterial)
                                          : NameRef(kDefaultMaterial));
            continue;
        }
        Registry::Entry* entry = scene->nameRegistry().find(from.name());
        if (entry == nullptr || (mode == CopyMode::kCopyAnew && !nameExisting)) {
            auto* copy = new MaterialX(scene, *material, mode);
            slots.append(copy->nameRef());
            continue;
        }
        if (mode == CopyMode::kOverwrite && !nameExisting) {
            if (source.owner() == scene) {
                slots.append(from);
                continue;
            }
            NameRef target(scene->nameRegistry(), from.name());
            if (MaterialX* existing = MaterialX::resolve(target)) {
                existing->assign(*material);
                slots.append(target);
            } else {
                auto* copy = new MaterialX(scene, *material, CopyMode::kOverwrite);
                slots.append(copy->nameRef());
            }
            continue;
        }
        slots.append(NameRef(scene->nameRegistry(), from.name()));
    }
    materials_ = slots;
}

Registry& ObjectP::classKeywordTable() {
    static Registry table(Registry::kDefaultBuckets);
    return table;
}

void ObjectP::declareObjectKeywords() {
    // Once per process: every object shares the table.
    static bool declared = false;
    if (declared) return;
    declared = true;
    declareKeywords();
    registerKeyword("hardShadingAngle", readHardShadingAngle);
    registerKeyword("selected", readSelected);
    registerKeyword("material", readMaterial);
    registerKeyword("load", readLoad);
    registerKeyword("filename", readFileName);
    registerKeyword("fileType", readFileType);
    registerKeyword("origName", readOrigName);
    declareMappingKeywords();
    registerKeyword("begin", readBegin);
    registerKeyword("end", readEnd);
    registerKeyword("save", readSave);
}

void ObjectP::markChanged() {
    setChanged(true);
    for (const NameRef& slot : materials_)
        if (MaterialX* m = MaterialX::resolve(slot)) m->markChanged();
}

void ObjectP::localBounds(Box3& out, int32_t quality) {
    if (stateFlags_ & kBoundsStale) updateMesh(quality);
    out = meshBounds_;
}

void ObjectP::setHardShadingAngle(double angle, bool rebuild) {
    hardShadingAngle_ = angle;
    if (!rebuild || angle < 0.0) return;
    stateFlags_ |= kBoundsStale;
    renderCacheKey_ = 0;
    mesh_.computeNormals(angle);
    // The normal table grows past one a vertex at every crease, by doubling steps.
    mesh_.fitTables();
    updateMesh(0);
}

MeshSink* ObjectP::getMesh(int32_t quality, uint32_t* stamp) {
    updateMesh(quality);
    if (stamp != nullptr) *stamp = meshStamp_;
    return &mesh_;
}

void ObjectP::updateMesh(int32_t) {
    meshBounds_.reset();
    for (int32_t i = 0; i < mesh_.vertexCount(); ++i) meshBounds_.extend(mesh_.getVertex(i));
    if (stateFlags_ & kBoundsStale) tangentsStale_ = true;
    stateFlags_ &= ~kBoundsStale;
}

void ObjectP::ensureTangents() {
    if (!tangentsStale_) return;
    computeTangents();
    tangentsStale_ = false;
}

void ObjectP::computeTangents() {
    const int32_t uvCount = mesh_.uvCount();
    if (uvCount == 0) return;
    // Sized once and zeroed once: every entry is summed into below.
    tangentU_.setCount(0);
    tangentV_.setCount(0);
    tangentU_.setCapacityUnfilled(uvCount);
    tangentV_.setCapacityUnfilled(uvCount);
    tangentU_.setCount(uvCount);
    tangentV_.setCount(uvCount);
    for (int32_t i = 0; i < uvCount; ++i) tangentU_[i] = tangentV_[i] = Vector3(0, 0, 0);

    for (int32_t i = 0; i < mesh_.polygonCount(); ++i) {
        const PolyMesh::Polygon& p = mesh_.polygon(i);
        if (p.uvList() == nullptr || p.count() < 3 || mesh_.isPolygonDegenerate(i, 1e-5)) continue;
        for (int32_t k = 1; k + 1 < p.count(); ++k) {
            const int32_t corners[3] = {0, k, k + 1};
            const Vector3 p0 = mesh_.getVertex(p.vertexList()[0]);
            const Vector3 e1 = mesh_.getVertex(p.vertexList()[k]) - p0;
            const Vector3 e2 = mesh_.getVertex(p.vertexList()[k + 1]) - p0;
            const Vector3 n = e1.cross(e2);
            if (n.length() < 1e-5) continue;
            // U with e1 . U = du1, e2 . U = du2 and n . U = 0, by the inverse of the matrix of rows e1, e2, n written
            // out: its columns are (e2 x n, n x e1, e1 x e2) over the determinant e1 . (e2 x n), which is |n|^2 > 0.
            const Vector3 c1 = e2.cross(n);
            const Vector3 c2 = n.cross(e1);
            const double inverseDeterminant = 1.0 / e1.dot(c1);
            auto solve = [&](double a, double b) { return (c1.scaled(a) + c2.scaled(b)).scaled(inverseDeterminant); };
            const Vector3 t0 = mesh_.getUV(p.uvList()[0]);
            const Vector3 t1 = mesh_.getUV(p.uvList()[k]);
            const Vector3 t2 = mesh_.getUV(p.uvList()[k + 1]);
            const Vector3 u = solve(t1.x - t0.x, t2.x - t0.x);
            const Vector3 v = solve(t1.y - t0.y, t2.y - t0.y);
            for (int32_t c : corners) {
                tangentU_[p.uvList()[c]] += u;
                tangentV_[p.uvList()[c]] += v;
            }
        }
    }
    for (int32_t i = 0; i < uvCount; ++i) {
        tangentU_[i] = tangentU_[i].normalized();
        tangentV_[i] = tangentV_[i].normalized();
    }
}

void ObjectP::updateWorldCaches() {
    // A cache that does not match the mesh is rebuilt too, so that no index of the mesh ever reads past it.
    const bool mismatched =
        worldVertexCache_.count() != mesh_.vertexCount() || worldNormalCache_.count() != mesh_.normalCount();
    if (!(stateFlags_ & kWorldStale) && !mismatched) return;
    const Matrix4 W = worldMatrix();
    const Matrix4 inverse = W.inverse();
    worldVertexCache_.setCount(mesh_.vertexCount());
    for (int32_t i = 0; i < mesh_.vertexCount(); ++i)
        worldVertexCache_[i] = Matrix4::transformPoint(W, mesh_.getVertex(i));
    worldNormalCache_.setCount(mesh_.normalCount());
    for (int32_t i = 0; i < mesh_.normalCount(); ++i)
        worldNormalCache_[i] = Matrix4::rotateVector(inverse, mesh_.getNormal(i));
    stateFlags_ &= ~kWorldStale;
}

const Array<Vector3>& ObjectP::worldVertices() {
    updateWorldCaches();
    return worldVertexCache_;
}

const Array<Vector3>& ObjectP::worldNormals() {
    updateWorldCaches();
    return worldNormalCache_;
}

const Array<Vector3>& ObjectP::tangentsU() {
    updateWorldCaches();
    ensureTangents();
    return tangentU_;
}

const Array<Vector3>& ObjectP::tangentsV() {
    updateWorldCaches();
    ensureTangents();
    return tangentV_;
}

bool ObjectP::sameMaterials(int32_t mode, MappedObject& other) {
    if (mode != 1) return false;
    const Array<NameRef>& theirs = other.materialNames();
    if (theirs.count() != materials_.count()) return false;
    for (int32_t i = 0; i < materials_.count(); ++i)
        if (!materials_[i].sameEntry(theirs[i])) return false;
    return true;
}

void ObjectP::prepareShading(bool tangents) {
    if (tangents) ensureTangents();
    shadingWorld_ = worldMatrix();
    shadingInverse_ = shadingWorld_.inverse();
}

int32_t ObjectP::preparePolygon(ShadeRequest& request, TriangleShading& record) {
    // A prepared request comes with its material and finds the matrices pinned: it only reads.
    record.material = request.prepared ? request.material : materialOrDefault(request.polygon);
    if (record.material != nullptr) request.needs = record.material->shadingNeeds();
    record.needs = request.needs;
    if (!request.prepared) {
        updateWorldCaches();
        if ((record.needs & 2) != 0) ensureTangents();
    }

    const int32_t polygon = request.polygon, fan = request.fan;
    if (polygon < 0 || polygon >= mesh_.polygonCount()) return -1;
    const PolyMesh::Polygon& p = mesh_.polygon(polygon);
    if (fan < 0 || fan + 2 >= p.count()) return -1;
    const int32_t corners[3] = {0, fan + 1, fan + 2};
    // Each attribute as (corner 0 - corner 2, corner 1 - corner 2, corner 2).
    auto fill = [&corners](Vector3 out[3], const int32_t* list, auto value) {
        const Vector3 c2 = value(list[corners[2]]);
        out[0] = value(list[corners[0]]) - c2;
        out[1] = value(list[corners[1]]) - c2;
        out[2] = c2;
    };
    auto from = [](const Array<Vector3>& values) { return [&values](int32_t i) { return values[i]; }; };
    if (request.prepared) {
        // The same products the world caches are filled with.
        fill(record.position, p.vertexList(),
             [this](int32_t i) { return Matrix4::transformPoint(shadingWorld_, mesh_.getVertex(i)); });
    } else {
        fill(record.position, p.vertexList(), from(worldVertexCache_));
    }

    if (p.normalList() != nullptr) {
        if (request.prepared)
            fill(record.normal, p.normalList(),
                 [this](int32_t i) { return Matrix4::rotateVector(shadingInverse_, mesh_.getNormal(i)); });
        else
            fill(record.normal, p.normalList(), from(worldNormalCache_));
    } else {
        const Vector3 n = record.position[0].cross(record.position[1]).normalized();
        record.normal[0] = record.normal[1] = record.normal[2] = n;
    }
    if (request.backFacing)
        for (Vector3& n : record.normal) n = -n;

    const bool hasUV = p.uvList() != nullptr;
    if ((record.needs & 1) && hasUV) {
        fill(record.uv, p.uvList(), [this](int32_t i) { return mesh_.getUV(i); });
    } else {
        for (Vector3& v : record.uv) v = Vector3(0, 0, 0);
    }

    // Tangents exist only for meshes whose bounds and tangents were brought up to date.
    const bool hasTangents = hasUV && tangentU_.count() == mesh_.uvCount() && tangentV_.count() == mesh_.uvCount();
    if ((record.needs & 2) && hasTangents) {
        fill(record.tangentU, p.uvList(), from(tangentU_));
        fill(record.tangentV, p.uvList(), from(tangentV_));
    } else {
        for (int32_t k = 0; k < 3; ++k) record.tangentU[k] = record.tangentV[k] = Vector3(0, 0, 0);
    }
    return 0;
}

void ObjectP::setMaterial(int32_t slot, const char* name) {
    if (slot < 0 || slot >= materials_.count() || name == nullptr) return;
    materials_[slot] = owner() != nullptr ? NameRef(owner()->nameRegistry(), name) : NameRef(name);
}

void ObjectP::resolveMaterials() {
    for (NameRef& slot : materials_)
        slot = owner() != nullptr ? NameRef(owner()->nameRegistry(), kDefaultMaterial) : NameRef(kDefaultMaterial);
}

const NameRef* ObjectP::materialRef(int32_t i) {
    return i >= 0 && i < materials_.count() ? &materials_[i] : nullptr;
}

MaterialX* ObjectP::material(int32_t i) {
    return i >= 0 && i < materials_.count() ? MaterialX::resolve(materials_[i]) : nullptr;
}

MaterialX* ObjectP::materialOrDefault(int32_t polygon) {
    if (materials_.count() == 0) return nullptr;
    const int32_t section = polygonSection(polygon);
    if (section >= 0 && section < materials_.count()) return material(section);
    return defaultMaterialOf(owner());
}

int32_t ObjectP::polygonSection(int32_t polygon) {
    return polygon >= 0 && polygon < mesh_.polygonCount() ? mesh_.polygon(polygon).section : -1;
}

bool ObjectP::isOpenOrTransparent(bool flag) {
    if (!flag) return false;
    for (const NameRef& slot : materials_)
        if (MaterialX* m = MaterialX::resolve(slot))
            if (m->transparency() > 0.0 || m->transparencyMap() != nullptr) return true;
    return false;
}

MeshBuildRecord* ObjectP::renderCache(int32_t* key, uint32_t* stamp) {
    if (key != nullptr) *key = renderCacheKey_;
    if (stamp != nullptr) *stamp = renderCacheStamp_;
    return &renderCache_;
}

void ObjectP::setRenderCacheKey(int32_t key) {
    renderCacheKey_ = key;
    renderCacheStamp_ = meshStamp_;
}

void ObjectP::setFileName(const char* path) {
    fileName_.set(path != nullptr ? path : "");
    meshStamp_ = bumpStamp(meshStamp_);
}

// The type codes are the places of the format records; the code after the last is the unknown type.
static_assert(ObjectP::kUnknown == kModelFormatRecordCount);
static_assert(std::string_view(kModelFormatRecords[ObjectP::kObj].storedTypeName) == "OBJ");
static_assert(std::string_view(kModelFormatRecords[ObjectP::k3ds].storedTypeName) == "3DS");

void ObjectP::setFileTypeName(const char* text) {
    const int32_t code = modelFormatOfStoredName(text != nullptr ? text : "");
    if (code < 0 && text != nullptr && std::strcmp(text, "Unknown") == 0) {
        fileType_ = kUnknown; // what an object of no model file writes
        return;
    }
    if (code < 0) {
        // Never taken for another format: the object keeps its mesh, and a reload from its file is refused.
        diagErr("Object '%s': the model type \"%s\" is not known; its file cannot be read again.\n", name(),
                text != nullptr ? text : "");
        fileType_ = kUnknown;
        return;
    }
    fileType_ = code;
}

const char* ObjectP::fileTypeName() const {
    const ModelFormatRecord* record = modelFormatRecord(fileType_);
    return record != nullptr ? record->storedTypeName : "Unknown";
}

void ObjectP::setOrigName(const char* name) {
    std::snprintf(origName_, sizeof origName_, "%s", name != nullptr ? name : "");
}

void ObjectP::meshChanged() {
    stateFlags_ |= kBoundsStale;
    renderCacheKey_ = 0;
    meshStamp_ = bumpStamp(meshStamp_);
}

ReadError ObjectP::loadMeshFile(const char* path) {
    const int32_t before[4] = {mesh_.vertexCount(), mesh_.uvCount(), mesh_.normalCount(), mesh_.polygonCount()};
    ReadError r = readMeshObj(mesh_, path);
    mesh_.fitTables(); // the file's tables grew step by step
    // A file that fails part-way leaves what it added before the bad record: the caches must not miss it.
    const bool grew = before[0] != mesh_.vertexCount() || before[1] != mesh_.uvCount() ||
                      before[2] != mesh_.normalCount() || before[3] != mesh_.polygonCount();
    if (r.ok()) setFileName(path);
    if (r.ok() || grew) meshChanged();
    return r;
}

int32_t ObjectP::saveMeshFile(const char* path) {
    return writeMeshObj(mesh_, path);
}

int32_t ObjectP::write(SceneStream& stream) {
    int32_t r = MappedObject::write(stream);
    if (r != 0) return r;
    stream.setLine("filename \"%s\"\n", quoted(fileName_.c_str()).c_str());
    if ((r = stream.writeLine()) != 0) return r;
    stream.setLine("fileType \"%s\"\n", fileTypeName());
    if ((r = stream.writeLine()) != 0) return r;
    stream.setLine("origName \"%s\"\n", quoted(origName_).c_str());
    if ((r = stream.writeLine()) != 0) return r;
    stream.setLine("selected %d\n", isSelected() ? 1 : 0);
    if ((r = stream.writeLine()) != 0) return r;
    for (int32_t i = 0; i < materials_.count(); ++i) {
        stream.setLine("material %d \"%s\"\n", i, quoted(materials_[i].name()).c_str());
        if ((r = stream.writeLine()) != 0) return r;
    }
    GeometryCmd block(&mesh_);
    return block.writeObject(stream);
}

int32_t ObjectP::readMaterial(SceneStream& stream, Serializable& object) {
    int32_t slot = 0;
    char name[Registry::kMaxNameLength + 1];
    if (stream.readBool(slot) != 0 || stream.readToken(name, sizeof name) != 0) return -1;
    self(object).setMaterial(slot, name);
    return 0;
}

int32_t ObjectP::readFileName(SceneStream& stream, Serializable& object) {
    return readPathToken(stream, self(object).fileName_, PathName::kSize);
}

int32_t ObjectP::readFileType(SceneStream& stream, Serializable& object) {
    char text[PathName::kSize];
    if (stream.readToken(text, sizeof text) != 0) return -1;
    self(object).setFileTypeName(text);
    return 0;
}

int32_t ObjectP::readOrigName(SceneStream& stream, Serializable& object) {
    char text[kOrigNameSize];
    if (stream.readToken(text, sizeof text) != 0) return -1;
    self(object).setOrigName(text);
    return 0;
}

int32_t ObjectP::readLoad(SceneStream& stream, Serializable& object) {
    PathName path;
    if (readPathToken(stream, path, Registry::kMaxNameLength + 1) != 0) return -1;
    self(object).meshGiven_ = true; // a file that fails says so itself below
    // A model file that is missing or cannot be read leaves the object without its mesh, as a render farm leaves
    // out a missing file: the text itself is whole, and the rest of it is still read. The reader's reason follows,
    // so that a damaged file is told from a missing one.
    if (ReadError e = self(object).loadMeshFile(path.c_str()); !e.ok()) {
        diagErr("Model file %s named at byte %d cannot be read; its object is left empty. %s\n", path.c_str(),
                stream.position(), e.text());
    }
    return 0;
}

// Reading scene text must never write files: a project, a bin library or a host's saved data would otherwise
// replace any file it names. The path is read and dropped, with a warning.
int32_t ObjectP::readSave(SceneStream& stream, Serializable& object) {
    PathName path;
    if (readPathToken(stream, path, PathName::kSize) != 0) return -1;
    stream.setReaderMessage(ReadCode::kOk,
                            "Warning: scene command <<save>> for class <<%s>> at byte %d was not carried out.",
                            object.className(), stream.position());
    return 0;
}

int32_t ObjectP::readBegin(SceneStream& stream, Serializable& object) {
    char token[64];
    if (stream.readToken(token, sizeof token) != 0) return -1;
    if (std::strcmp(token, "GeometryCmd") != 0) return -1;
    ObjectP& o = self(object);
    o.meshGiven_ = true;
    o.pendingBlock_ = std::make_unique<GeometryCmd>(&o.mesh_);
    stream.push(o.pendingBlock_.get());
    return 0;
}

int32_t ObjectP::readEnd(SceneStream& stream, Serializable& object) {
    char token[64];
    if (stream.readToken(token, sizeof token) != 0) return -1;
    if (std::strcmp(token, "ObjectP") != 0) return -1;
    ObjectP& o = self(object);
    o.pendingBlock_.reset();
    // The tables grew by doubling steps while the block was read: a scene of many models would otherwise keep up to
    // half again their size as unused room for as long as the objects live.
    o.mesh_.fitTables();
    if (!o.meshGiven_ && o.mesh_.polygonCount() == 0)
        diagErr("Model object %s ending at byte %d holds no geometry (its file was %s); it is left out.\n", o.name(),
                stream.position(), o.fileName_.c_str()[0] != '\0' ? o.fileName_.c_str() : "not named");
    stream.pop();
    o.addStateFlags(kBoundsStale);
    return 0;
}

} // namespace qx
