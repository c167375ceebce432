// ObjectP: the scene object whose geometry is a polygon mesh read from a model file, as opposed to the extruded
// object built from profiles. Model importers, "begin ObjectP" blocks of scene text and the built-in preset objects
// make them.
//
// It keeps its mesh in memory and in scene text (a nested "GeometryCmd" block), six material slots that give the
// mesh's sections (0..5) their materials by name, where the mesh came from, and caches derived from the mesh:
// bounds, world-space vertices and normals, and tangent directions for bump mapping.
//
// State flags: 2 = bounds and tangents stale (cleared by updateMesh, which every getMesh runs; the tangents are then
// made when first asked for, as only bump mapping reads them); 8 = world caches stale (raised whenever the node's
// world matrix is recomputed, cleared by the world-cache rebuild).
#pragma once

#include "scene/core/Array.h"
#include "scene/core/ReadError.h"
#include "scene/core/Registry.h"
#include "scene/io/PathName.h"
#include "scene/math/Box3.h"
#include "scene/member/MappedObject.h"
#include "scene/mesh/PolyMesh.h"

#include <cstdint>
#include <memory>

namespace qx {

class GeometryCmd;

class ObjectP : public MappedObject {
public:
    enum FileType : int32_t { kFact = 0, kC4D = 1, kObj = 2, kDxf = 3, kLwo = 4, k3ds = 5, kUnknown = 6 };
    enum StateFlags : int32_t { kBoundsStale = 2, kWorldStale = 8 };
    static constexpr int32_t kSlotCount = 6;
    static constexpr int32_t kOrigNameSize = 256;

    ObjectP(SceneInterface* owner, const char* name);
    ObjectP(SceneInterface* owner, const char* name, const ObjectP& source);
    // The copy into another scene by a copy mode 0..5, which decides what becomes of the slots' materials.
    ObjectP(SceneInterface* owner, const ObjectP& source, CopyMode mode);
    ~ObjectP() override;

    // Merge mode 0 onto an existing object: a missing material is copied, a same-named one in another scene takes
    // the source's values.
    void assign(const ObjectP& source);
    // The other merge modes: a missing material is copied with mode 1, an existing one only named.
    void assignWithMode(const ObjectP& source);
    // A model read again: the mesh and caches of source, normals recomputed for this object's own angle unless the
    // source keeps the file's normals (angle -1).
    void assignMesh(const ObjectP& source);

    int32_t write(SceneStream& stream) override;
    Registry& keywordTable() override { return classKeywordTable(); }
    const char* className() const override { return "ObjectP"; }
    void markChanged() override;
    void localBounds(Box3& out, int32_t quality) override;
    void setHardShadingAngle(double angle, bool rebuild) override;
    uint32_t changeStamp() override { return meshStamp_; }
    void addStateFlags(int32_t bits) override { stateFlags_ |= bits; }
    MeshSink* getMesh(int32_t quality, uint32_t* stamp) override;
    const Array<NameRef>& materialNames() override { return materials_; }
    bool sameMaterials(int32_t mode, MappedObject& other) override;
    int32_t preparePolygon(ShadeRequest& request, TriangleShading& record) override;
    // Pins the world matrix (and its inverse for normals) that prepared requests place the mesh by: they then find
    // each corner's world position and normal from the mesh as the world caches would hold it, without the caches
    // (a copy of the mesh's vertices and normals that a scene of many models cannot spare while it renders). Makes
    // the tangents when asked and stale.
    void prepareShading(bool tangents) override;
    void setMaterial(int32_t slot, const char* name) override;
    void resolveMaterials() override;
    int32_t materialCount() override { return materials_.count(); }
    const NameRef* materialRef(int32_t i) override;
    MaterialX* material(int32_t i) override;
    MaterialX* materialOrDefault(int32_t polygon) override;
    int32_t polygonSection(int32_t polygon) override;
    bool isOpenOrTransparent(bool flag) override;
    MeshBuildRecord* renderCache(int32_t* key, uint32_t* stamp) override;
    void setRenderCacheKey(int32_t key) override;

    const char* fileName() const { return fileName_.c_str(); }
    // Keeps the last 259 characters of a longer path; a new mesh stamp.
    void setFileName(const char* path);
    int32_t fileType() const { return fileType_; }
    void setFileTypeCode(int32_t code) { fileType_ = code; }
    // The type whose format record stores text as its type name (ModelFormatRecord.h); any other text gives
    // kUnknown, with a diagnostic, never another format.
    void setFileTypeName(const char* text);
    // The type name its format record stores; "Unknown" for a code no record has.
    const char* fileTypeName() const;
    const char* origName() const { return origName_; }
    // At most 255 characters.
    void setOrigName(const char* name);

    PolyMesh& mesh() { return mesh_; }
    int32_t stateFlags() const { return stateFlags_; }

    // Reads the mesh from a Wavefront OBJ file, adding to what it holds; on success the file name, bit 2 and a new
    // stamp. The reader's answer.
    [[nodiscard]] ReadError loadMeshFile(const char* path);
    // Writes the mesh as a Wavefront OBJ file; the writer's result.
    [[nodiscard]] int32_t saveMeshFile(const char* path);
    // Bounds of the mesh vertices and, when bit 2 is set, the tangents; clears bit 2.
    void updateMesh(int32_t quality);
    void computeTangents();

    // The caches, brought up to date with the world matrix first.
    const Array<Vector3>& worldVertices();
    const Array<Vector3>& worldNormals();
    const Array<Vector3>& tangentsU();
    const Array<Vector3>& tangentsV();

    static Registry& classKeywordTable();

private:
    void declareObjectKeywords();
    void copyFileData(const ObjectP& source);
    void copyMeshAndCaches(const ObjectP& source);
    // The slots rebuilt from the source's for a copy mode (also the assigns' rule: mode 0, or 1 for assignWithMode
    // where an existing material is only named).
    void copySlots(const ObjectP& source, CopyMode mode, bool nameExisting);
    void updateWorldCaches();
    void ensureTangents();
    void meshChanged();

    static int32_t readMaterial(SceneStream& stream, Serializable& object);
    static int32_t readFileName(SceneStream& stream, Serializable& object);
    static int32_t readFileType(SceneStream& stream, Serializable& object);
    static int32_t readOrigName(SceneStream& stream, Serializable& object);
    static int32_t readLoad(SceneStream& stream, Serializable& object);
    static int32_t readSave(SceneStream& stream, Serializable& object);
    static int32_t readBegin(SceneStream& stream, Serializable& object);
    static int32_t readEnd(SceneStream& stream, Serializable& object);

    PathName fileName_;
    int32_t fileType_ = kUnknown;
    char origName_[kOrigNameSize] = {};
    PolyMesh mesh_;
    std::unique_ptr<GeometryCmd> pendingBlock_;
    // Whether the object's text gave its mesh (a geometry block or a model file to load): an object read without
    // either is told at its end, since it can only render empty.
    bool meshGiven_ = false;
    Box3 meshBounds_;
    MeshBuildRecord renderCache_;
    int32_t renderCacheKey_ = 0;
    uint32_t renderCacheStamp_ = 0;
    Array<NameRef> materials_{0, 10};
    Array<Vector3> worldVertexCache_{0, 10};
    Array<Vector3> worldNormalCache_{0, 10};
    Array<Vector3> tangentU_{0, 10};
    Array<Vector3> tangentV_{0, 10};
    Matrix4 shadingWorld_, shadingInverse_;
    bool tangentsStale_ = false; // since the last updateMesh, until the tangents are next made
    int32_t stateFlags_ = 0;
    uint32_t meshStamp_ = 1;
};

} // namespace qx
