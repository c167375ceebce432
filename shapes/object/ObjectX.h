// ObjectX: the extruded object. A face profile, swept along the edge profiles of an object style, becomes a closed
// 3D mesh. Face and style are other members of the scene, named here by handle so that several objects can share
// them; the object keeps the built mesh, its box, the world-space and tangent caches the software renderer reads,
// and the vertex-array form the OpenGL drawing keeps with it.
//
//   ObjectX* o = new ObjectX(&scene, "object1");   // adds itself to the scene
//   o->setFace("profile1");
//   o->setStyle("defaultObjXStyle");
//   uint32_t stamp = 0;
//   PolyMesh* mesh = o->getMesh(1, &stamp);         // built when an input changed; null without face or style
//
// Changes reach the mesh two ways: the object's own setters force a rebuild (flags bit 0) and forget the input
// stamps they affect; changes to the profile or the style raise their own stamps, which the rebuild test compares
// with the ones recorded by the last build.
#pragma once

#include "scene/core/Array.h"
#include "scene/core/Registry.h"
#include "scene/math/Box3.h"
#include "scene/math/Point2.h"
#include "scene/math/Vector3.h"
#include "scene/member/MappedObject.h"
#include "scene/mesh/PolyMesh.h"
#include "shapes/mesh/VertexArrayMesh.h"

#include <cstdint>

namespace qx {

class PolyShape2;
class Profile;
class SceneStream;
struct BuildSettings;

// The software renderer's record of the triangle being shaded, and the set-up record the object fills for it.
using SurfaceHit = ShadeRequest;
using TriangleSetup = TriangleShading;

// 1 when quality 0 is asked and the last build was at best quality, or quality 1 and it was not.
int32_t qualityDiffers(int32_t quality, uint32_t flags);

class ObjectX : public MappedObject {
public:
    static constexpr uint32_t kRebuildForced = 1;
    static constexpr uint32_t kBoundsStale = 2;
    static constexpr uint32_t kWorldCachesStale = 8;
    static constexpr uint32_t kBuiltAtBest = 16;

    ObjectX(SceneInterface* owner, const char* name);
    // Copies. Under a name: the face and style handles, settings and built mesh come along. Into a scene by copy
    // mode 0 .. 5: the face profile and style are shared, copied or assigned as the mode says, and the copy builds
    // its own mesh on first use.
    ObjectX(SceneInterface* owner, const char* name, const ObjectX& source);
    ObjectX(SceneInterface* owner, const ObjectX& source, CopyMode mode);
    ~ObjectX() override;
    // Take the source's content in place (the name stays): mode 0 assigns or copies the face and style it names,
    // the undo restore (mode 4) reuses members of their names and copies only missing ones.
    void assignFrom(const ObjectX& source);
    void assignRestore(const ObjectX& source);

    // Scene text.
    int32_t write(SceneStream& stream) override;
    Registry& keywordTable() override { return classKeywordTable(); }
    const char* className() const override { return "ObjectX"; }
    static Registry& classKeywordTable();
    void setWriteFlag(bool on) override;
    void markChanged() override;
    void localBounds(Box3& out, int32_t quality) override;
    void addStateFlags(int32_t bits) override { setFlags(static_cast<uint32_t>(bits)); }

    // Settings.
    void setFace(const char* name);
    void setStyle(const char* name);
    void setFlatPreview(double step);
    void setFlatRender(double step);
    void setMeshingOn(bool on);
    void setDraftTileResolution(const Point2& size);
    void setBestTileResolution(const Point2& size);
    void setDraftEdgeMeshing(double length);
    void setBestEdgeMeshing(double length);
    uint32_t setFlags(uint32_t bits) {
        flags_ |= bits;
        return bits;
    }

    // The face profile, or null when the name resolves to nothing or to a member that is not a profile.
    Profile* face() const;
    // The object style, or null when the name resolves to nothing or to a member that is not a style.
    SceneMember* style() const;
    const NameRef& faceRef() const { return face_; }
    const NameRef& styleRef() const { return style_; }
    // The number of the group the object is in ("|QUEND_GROUP" and the number), 0 under the root or any other
    // parent.
    int32_t groupIndex() const;

    bool meshingOn() const { return meshingOn_ != 0; }
    const Point2& draftTileResolution() const { return draftTileResolution_; }
    const Point2& bestTileResolution() const { return bestTileResolution_; }
    double draftEdgeMeshing() const { return draftEdgeMeshing_; }
    double bestEdgeMeshing() const { return bestEdgeMeshing_; }
    double flatPreview() const { return flatPreview_; }
    double flatRender() const { return flatRender_; }
    uint32_t flags() const { return flags_; }
    uint32_t meshStamp() const { return meshStamp_; }

    // World-space copies of the mesh's vertices and normals, brought up to date first; tangents and bitangents stay
    // in object space, and are worked out on first use after a build: only bump-mapped shading reads them.
    Array<Vector3>& worldVertexArray();
    Array<Vector3>& worldNormalArray();
    Array<Vector3>& tangentArray();
    Array<Vector3>& bitangentArray();

    // Mapped-object interface.
    void setHardShadingAngle(double angle, bool notify) override;
    uint32_t changeStamp() override { return meshStamp_; }
    PolyMesh* getMesh(int32_t quality, uint32_t* stamp) override;
    const Array<NameRef>& materialNames() override;
    bool sameMaterials(int32_t aspect, MappedObject& other) override;
    bool sameAs(int32_t aspect, const ObjectX& other) const;
    int32_t preparePolygon(ShadeRequest& hit, TriangleShading& out) override { return setupTriangle(hit, out); }
    void prepareShading(bool tangents) override;
    int32_t setupTriangle(SurfaceHit& hit, TriangleSetup& out);
    void setMaterial(int32_t slot, const char* name) override;
    void resolveMaterials() override;
    int32_t materialCount() override;
    const NameRef* materialRef(int32_t i) override;
    MaterialX* material(int32_t i) override;
    MaterialX* materialOrDefault(int32_t polygon) override { return polygonMaterial(polygon); }
    MaterialX* polygonMaterial(int32_t polygon);
    int32_t polygonSection(int32_t polygon) override;
    bool isOpenOrTransparent(bool checkMaterials) override;
    MeshBuildRecord* renderCache(int32_t* key, uint32_t* stamp) override;
    void setRenderCacheKey(int32_t key) override { setSliceTag(key); }
    // The vertex-array form of the mesh that the OpenGL drawing builds and draws, with the tag of the drawing mode
    // it was built for and the mesh stamp at the time the tag was stored.
    VertexArrayMesh* sliceCache(int32_t* tag, uint32_t* stamp);
    int32_t setSliceTag(int32_t tag);

    // The mesh build.
    bool needsRebuild(int32_t quality);
    [[nodiscard]] int32_t buildMesh(int32_t quality);
    int32_t ensureBuilt(int32_t quality);
    // How one build samples the face and the edge profiles (a round bevel's arcs: how finely they are flattened and
    // how long a segment may stay), cuts the caps into tiles and creases the sides: best quality (1) flattens at
    // flatRender, any other at flatPreview; an OpenGL preview (preview) takes the draft tile size and edge meshing
    // length, anything else the best ones. Made once at the start of a build and handed to each of its steps.
    BuildSettings buildSettings(int32_t quality, bool preview) const;
    // The face loops the build starts from: -1 when the face gives none.
    [[nodiscard]] int32_t faceOutlines(const BuildSettings& how, PolyShape2& shape);
    void computeTangents();
    const PolyMesh& capMesh() const { return capMesh_; }
    // Raised each time the caps are cut again (a build that reuses them leaves it), so a caller can tell a kept cap
    // mesh from a new one.
    uint32_t capsStamp() const { return capsStamp_; }
    const Box3& bounds() const { return bounds_; }

protected:
    uint8_t meshingOn_ = 0;
    Point2 draftTileResolution_{25, 25};
    Point2 bestTileResolution_{15, 15};
    double draftEdgeMeshing_ = 10.0;
    double bestEdgeMeshing_ = 5.0;
    uint32_t flags_ = 0;
    NameRef face_;
    NameRef style_;
    double flatPreview_ = 3.0;
    double flatRender_ = 0.5;
    PolyMesh capMesh_;
    PolyMesh mesh_;
    Box3 bounds_;
    VertexArrayMesh sliceCache_;
    int32_t sliceTag_ = 0;
    uint32_t sliceStamp_ = 0;
    Array<Vector3> worldVertices_{0, 10};
    Array<Vector3> worldNormals_{0, 10};
    Array<Vector3> tangents_{0, 10};
    Array<Vector3> bitangents_{0, 10};
    bool tangentsStale_ = true;
    uint32_t meshStamp_ = 1;
    uint32_t capsStamp_ = 1;
    uint32_t builtFaceStamp_ = 0;
    uint32_t builtCapsCounter_ = 0;
    uint32_t builtEdgeCounter_ = 0;
    uint32_t builtPerimStamp_ = 0;
    uint32_t builtHoleStamp_ = 0;
    MeshBuildRecord renderCache_;

private:
    void declareClassKeywords();
    void copySettings(const ObjectX& source);
    void assignWithMode(const ObjectX& source, CopyMode mode);
    bool inputsResolve() const { return face() != nullptr && style() != nullptr; }
};

} // namespace qx
