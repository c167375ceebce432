// MappedObject: the base of the scene objects that carry geometry, the extruded object built from profiles and the
// object holding an imported mesh. It adds to the node the hard-shading angle that decides where normals split, the
// texture-mapping settings written with the object, picking against the object's mesh and the test against a
// selection volume, and the interface through which renderers, the viewer and the commands reach an object's mesh
// and materials without knowing its class.
//
// The mapping settings are only set at construction and by copies, and only the writer reads them: texture
// coordinates come from the mesh itself.
#pragma once

#include "scene/core/Array.h"
#include "scene/core/Registry.h"
#include "scene/math/Box3.h"
#include "scene/math/Vector3.h"
#include "scene/member/TransformNode.h"
#include "scene/mesh/MeshSink.h"

#include <cstdint>
#include <memory>

namespace qx {

class ConvexVolume;
class MaterialX;

enum MapType : int32_t {
    MAP_TYPE_UV = 0,
    MAP_TYPE_PLANAR = 1,
    MAP_TYPE_CYLINDRICAL = 2,
    MAP_TYPE_SPHERICAL = 3,
    MAP_TYPE_CUBIC = 4,
};

// What the software renderer asks of one fan triangle of a mesh polygon: corners 0, fan + 1 and fan + 2 of polygon
// `polygon`, whether its back side faces the camera, and what the material needs (bit 0 texture coordinates, bit 1
// tangents, bit 2 the corners of the pixel's footprint).
// A renderer that called prepareShading on the object first may mark its requests prepared and give the polygon's
// material itself (null for none): the object then neither looks names up nor checks its caches, only reads them, so
// that requests for different triangles can be served on several threads at once.
struct ShadeRequest {
    int32_t polygon = 0;
    int32_t fan = 0;
    int32_t backFacing = 0;
    int32_t needs = 0;
    bool prepared = false;
    MaterialX* material = nullptr;
};

// The shading record of one triangle. Each attribute is three values P, Q, R: corner 0's value minus corner 2's,
// corner 1's minus corner 2's, and corner 2's itself, so the attribute at weights (s, t) is s P + t Q + R.
struct TriangleShading {
    Vector3 position[3];
    Vector3 normal[3];
    Vector3 uv[3];
    Vector3 tangentU[3];
    Vector3 tangentV[3];
    int32_t needs = 0;
    MaterialX* material = nullptr;
};

// The mesh build's record of three arrays and a box, kept with an object for a renderer. Objects only keep, copy
// and hand it out.
struct MeshBuildRecord {
    Array<Vector3> arrays[3];
    Box3 box;
};

// What a renderer keeps with an object between drawings (the OpenGL vertex arrays). The scene only owns it.
class RendererData {
public:
    virtual ~RendererData() = default;
};

class MappedObject : public TransformNode {
public:
    MappedObject(SceneInterface* owner, const char* name);
    MappedObject(SceneInterface* owner, const char* name, const MappedObject& source);
    MappedObject(SceneInterface* owner, const MappedObject& source, CopyMode mode);

    int32_t write(SceneStream& stream) override;
    int32_t kindId() const override { return kObject; }
    // 1 when the segment hits a polygon of the mesh.
    int32_t pick(const Vector3& start, const Vector3& end) override;
    // The box of the mesh at that quality, rebuilding the mesh when needed.
    void localBounds(Box3& out, int32_t quality) override = 0;
    void addStateFlags(int32_t bits) override = 0;

    // Flags and transform (copyFrom), then the hard-shading angle and every mapping setting.
    virtual void copyMapping(const MappedObject& source);
    // Stores the angle; with rebuild and an angle of 0 or more the mesh normals are recomputed for it.
    virtual void setHardShadingAngle(double angle, bool rebuild) = 0;
    virtual uint32_t changeStamp() = 0;
    // The mesh at that quality, built or updated as needed; its change stamp goes to stamp when that is not null.
    virtual MeshSink* getMesh(int32_t quality, uint32_t* stamp) = 0;
    virtual const Array<NameRef>& materialNames() = 0;
    virtual bool sameMaterials(int32_t mode, MappedObject& other) = 0;
    // Fills the record for the polygon and fan triangle of the request; 0.
    virtual int32_t preparePolygon(ShadeRequest& request, TriangleShading& record) = 0;
    // Brings up to date what preparePolygon reads (the world placement; tangents too when asked), for prepared
    // requests that follow while the object does not change.
    virtual void prepareShading(bool tangents) { (void)tangents; }
    virtual void setMaterial(int32_t slot, const char* name) = 0;
    virtual void resolveMaterials() = 0;
    virtual int32_t materialCount() = 0;
    virtual const NameRef* materialRef(int32_t i) = 0;
    virtual MaterialX* material(int32_t i) = 0;
    // The material to draw polygon i with, falling back to the scene's "defaultMtl"; the same for every polygon of
    // one section, so that a renderer may look it up once a section.
    virtual MaterialX* materialOrDefault(int32_t polygon) = 0;
    virtual int32_t polygonSection(int32_t polygon) = 0;
    virtual bool isOpenOrTransparent(bool flag) = 0;
    // 1 when the mesh reaches into the world-space volume.
    virtual int32_t touchesVolume(const ConvexVolume& volume);
    virtual MeshBuildRecord* renderCache(int32_t* key, uint32_t* stamp) = 0;
    virtual void setRenderCacheKey(int32_t key) = 0;

    // The OpenGL drawing's cache of this object; copies of the object start without one.
    RendererData* glMeshCache() const { return glMeshCache_.get(); }
    void setGLMeshCache(std::unique_ptr<RendererData> cache) { glMeshCache_ = std::move(cache); }

    double hardShadingAngle() const { return hardShadingAngle_; }
    // Ray test of the world-space segment against the mesh: 1 with the nearest polygon along the segment and its
    // parameter t (0 at the start); a hit exactly at the end does not count.
    int32_t pickMesh(const Vector3& start, const Vector3& end, int32_t& polygon, double& t);
    // The box around the world images of the eight corners of localBounds(quality); empty for an empty mesh.
    Box3 worldBoundsAt(int32_t quality);

    // Mapping settings (read by the writer only).
    bool mapAutoFit() const { return mapAutoFit_ != 0; }
    int32_t mapType() const { return mapType_; }
    const Vector3& mapScale() const { return mapScale_; }
    const Vector3& mapPosition() const { return mapPosition_; }
    const Vector3& mapRotation() const { return mapRotation_; }

    // The angle new objects take, 20 degrees until set.
    static double defaultHardShadingAngle();
    static void setDefaultHardShadingAngle(double angle);

    // Keyword handlers that each object class registers in its own table.
    static int32_t readHardShadingAngle(SceneStream& stream, Serializable& object);
    static int32_t readSelected(SceneStream& stream, Serializable& object);
    static int32_t discardBool(SceneStream& stream, Serializable& object);
    static int32_t discardToken(SceneStream& stream, Serializable& object);
    static int32_t discardVector(SceneStream& stream, Serializable& object);
    // The ten mapping keywords ending in "Cmd", and the ten keys the writer puts for the same settings, whose values
    // are read and dropped alike: nothing uses them, and a stored object keeps the defaults.
    void declareMappingKeywords();

protected:
    void resetMapping();

    double hardShadingAngle_;
    uint8_t mapAutoFit_;
    int32_t mapType_;
    Vector3 mapScale_;
    Vector3 mapPosition_;
    Vector3 mapRotation_;
    uint8_t mapRepeatX_;
    uint8_t mapRepeatY_;
    uint8_t mapMirrorX_;
    uint8_t mapMirrorY_;
    uint8_t mapProportional_;

private:
    std::unique_ptr<RendererData> glMeshCache_;
};

} // namespace qx
