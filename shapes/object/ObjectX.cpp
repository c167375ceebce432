/*
 * Keeps a scene object's polygon mesh together with what is derived from it: world-space arrays,
 * tangents, bounds, cached cuts and per-hit triangle data. Setters mostly store a value and
 * request a rebuild; the work waits until getMesh, localBounds or worldVertexArray finds the mesh
 * out of date. World vertices and normals are refreshed after the mesh, tangents after those, and
 * setupTriangle reads them all for one hit. A prepared hit refreshes nothing, so prepareShading
 * has to run before such hits are set up. Materials belong to the style and are reached through
 * the function pointers of styleLink().
 */
#include "shapes/object/ObjectX.h"

#include "scene/core/ChangeStamp.h"
#include "scene/core/Diagnostics.h"
#include "scene/io/SceneStream.h"
#include "scene/io/Serializable.h"
#include "scene/material/MaterialX.h"
#include "scene/math/Matrix4.h"
#include "scene/member/ObjectPlacement.h"
#include "scene/member/SceneInterface.h"
#include "scene/profile/Profile.h"
#include "shapes/object/StyleLink.h"

#include <cstdio>
#include <cstring>

namespace qx {

namespace {

// What materialNames answers for an object without a style.
const Array<NameRef>& emptyMaterialNames() {
    // Static because materialNames returns a reference, which has to outlive the call.
    static const Array<NameRef> names(0, 10);
    return names;
}

// The cast is unchecked: the handlers using it are registered in ObjectX's own keyword declaration
// and must not be given another kind of object.
ObjectX& self(Serializable& object) {
    return static_cast<ObjectX&>(object);
}

// The handlers report success whatever they meet; a value that cannot be read leaves the setting as it was.
int32_t readFace(SceneStream& stream, Serializable& object) {
    char token[SceneStream::kTokenSize];
    if (stream.readToken(token, sizeof token) == 0) self(object).setFace(token);
    return 0;
}

int32_t readStyle(SceneStream& stream, Serializable& object) {
    char token[SceneStream::kTokenSize];
    if (stream.readToken(token, sizeof token) == 0) self(object).setStyle(token);
    return 0;
}

// The setter is a template argument rather than a captured value, so each instantiation is a plain
// function that registerKeyword can take as a handler.
template <void (ObjectX::*setter)(double)>
int32_t readDoubleSetting(SceneStream& stream, Serializable& object) {
    double value = 0;
    if (stream.readDouble(value) == 0) (self(object).*setter)(value);
    return 0;
}

template <void (ObjectX::*setter)(const Point2&)>
int32_t readPointSetting(SceneStream& stream, Serializable& object) {
    Point2 value;
    if (stream.readPoint2(value) == 0) (self(object).*setter)(value);
    return 0;
}

int32_t readMeshingOn(SceneStream& stream, Serializable& object) {
    int32_t value = 0;
    if (stream.readBool(value) == 0) self(object).setMeshingOn(value != 0);
    return 0;
}

// Works on a local copy because escapeQuotes edits the text in place and the name held by the
// reference must stay as it is. A name longer than Registry::kMaxNameLength is cut to that length.
int32_t writeNameLine(SceneStream& stream, const char* keyword, const NameRef& ref) {
    char name[Registry::kMaxNameLength + 1];
    std::snprintf(name, sizeof name, "%s", ref.name());
    escapeQuotes(name);
    stream.setLine("%s \"%s\"\n", keyword, name);
    return stream.writeLine();
}

// Difference of corners 0 and 1 to corner 2, and corner 2 itself.
void setGroup(Vector3 group[3], const Vector3& a, const Vector3& b, const Vector3& c) {
    // This form makes interpolation cheap: with weights u and v for corners 0 and 1, group[0]*u +
    // group[1]*v + group[2] is the blended value. For u = 1, v = 0 it gives (a - c) + c = a.
    group[0] = a - c;
    group[1] = b - c;
    group[2] = c;
}

void zeroGroup(Vector3 group[3]) {
    group[0] = group[1] = group[2] = Vector3::zero();
}

} // namespace

// Answers 1 when the mesh was built at the other quality: 0 asked but kBuiltAtBest set, or 1 asked
// but the flag clear. Any other quality value answers 0, so it never counts as a difference.
int32_t qualityDiffers(int32_t quality, uint32_t flags) {
    const bool best = (flags & ObjectX::kBuiltAtBest) != 0;
    return (quality == 0 && best) || (quality == 1 && !best) ? 1 : 0;
}

ObjectX::ObjectX(SceneInterface* owner, const char* name) : MappedObject(owner, name) {
    declareClassKeywords();
}

ObjectX::~ObjectX() = default;

// One table serves all objects of the class; as a function-local static it exists from its first
// use, whatever the order in which other statics are initialised.
Registry& ObjectX::classKeywordTable() {
    static Registry table;
    return table;
}

// Runs its body for the first object constructed and returns at once for later ones, since the
// keywords belong to the class and not to the object.
void ObjectX::declareClassKeywords() {
    static bool declared = false;
    if (declared) return;
    declared = true;
    declareKeywords();
    registerKeyword("hardShadingAngle", readHardShadingAngle);
    registerKeyword("face", readFace);
    registerKeyword("style", readStyle);
    registerKeyword("flatPreview", readDoubleSetting<&ObjectX::setFlatPreview>);
    registerKeyword("flatRender", readDoubleSetting<&ObjectX::setFlatRender>);
    registerKeyword("selected", readSelected);
    registerKeyword("meshingOn", readMeshingOn);
    registerKeyword("draftTileResolution", readPointSetting<&ObjectX::setDraftTileResolution>);
    registerKeyword("bestTileResolution", readPointSetting<&ObjectX::setBestTileResolution>);
    registerKeyword("draftEdgeMeshing", readDoubleSetting<&ObjectX::setDraftEdgeMeshing>);
    registerKeyword("bestEdgeMeshing", readDoubleSetting<&ObjectX::setBestEdgeMeshing>);
    // The "Cmd" forms and the mapping lines the writer puts are read and dropped alike.
    declareMappingKeywords();
    registerKeyword("end", Serializable::endHandler);
}

// Stops at the first line that fails and passes that error code on, so a nonzero result can leave
// a partly written object in the stream. The keywords must stay the same as those registered in
// declareClassKeywords, or the values will not be read back.
int32_t ObjectX::write(SceneStream& stream) {
    int32_t r = MappedObject::write(stream);
    if (r != 0) return r;
    if ((r = writeNameLine(stream, "face", face_)) != 0) return r;
    if ((r = writeNameLine(stream, "style", style_)) != 0) return r;
    if ((r = stream.writeNumbersLine("flatPreview", {flatPreview_})) != 0) return r;
    if ((r = stream.writeNumbersLine("flatRender", {flatRender_})) != 0) return r;
    stream.setLine("selected %d\n", isSelected() ? 1 : 0);
    if ((r = stream.writeLine()) != 0) return r;
    stream.setLine("meshingOn %d\n", meshingOn_ != 0 ? 1 : 0);
    if ((r = stream.writeLine()) != 0) return r;
    if ((r = stream.writeNumbersLine("draftTileResolution", {draftTileResolution_.x, draftTileResolution_.y})) != 0)
        return r;
    if ((r = stream.writeNumbersLine("bestTileResolution", {bestTileResolution_.x, bestTileResolution_.y})) != 0)
        return r;
    if ((r = stream.writeNumbersLine("draftEdgeMeshing", {draftEdgeMeshing_})) != 0) return r;
    return stream.writeNumbersLine("bestEdgeMeshing", {bestEdgeMeshing_});
}

// Passes the flag on to the face and style this object refers to, so that they are marked along
// with it; default objects are left out. The cast on face() gives both list elements the same
// pointer type.
void ObjectX::setWriteFlag(bool on) {
    MappedObject::setWriteFlag(on);
    for (SceneMember* m : {static_cast<SceneMember*>(face()), style()})
        if (m != nullptr && !m->isDefaultObject()) m->setWriteFlag(on);
}

void ObjectX::markChanged() {
    setChanged(true);
    if (Profile* f = face()) f->markChanged();
    if (SceneMember* s = style()) s->markChanged();
}

// The kind is checked before the downcast, because a name can resolve to a member of another sort.
// Such a name, like an unresolved one, reads as no face.
Profile* ObjectX::face() const {
    auto* m = face_.objectAs<SceneMember>();
    return m != nullptr && m->kind() == kProfile ? static_cast<Profile*>(m) : nullptr;
}

SceneMember* ObjectX::style() const {
    auto* m = style_.objectAs<SceneMember>();
    return m != nullptr && m->kind() == kObjectStyle ? m : nullptr;
}

// Looks the name up in the owner's registry when there is an owner. There is no test for an
// unchanged name: setting the same face again still forces a rebuild. Bumping meshStamp_ tells
// holders of the old stamp that their copy is out of date.
void ObjectX::setFace(const char* name) {
    face_ = owner() != nullptr ? NameRef(owner()->nameRegistry(), name) : NameRef(name);
    flags_ |= kRebuildForced;
    builtFaceStamp_ = 0;
    meshStamp_ = bumpStamp(meshStamp_);
}

// Zeroes the four records of what the mesh was last built from, besides forcing the rebuild.
// Unlike setFace, it leaves meshStamp_ as it is.
void ObjectX::setStyle(const char* name) {
    style_ = owner() != nullptr ? NameRef(owner()->nameRegistry(), name) : NameRef(name);
    flags_ |= kRebuildForced;
    builtCapsCounter_ = builtEdgeCounter_ = builtPerimStamp_ = builtHoleStamp_ = 0;
}

// An unchanged step returns early and so costs no rebuild; the meshing setters below have no such
// test.
void ObjectX::setFlatPreview(double step) {
    if (step == flatPreview_) return;
    flatPreview_ = step;
    flags_ |= kRebuildForced;
}

void ObjectX::setFlatRender(double step) {
    // Takes effect at the next build at best quality.
    if (step != flatRender_) flatRender_ = step;
}

void ObjectX::setMeshingOn(bool on) {
    meshingOn_ = on ? 1 : 0;
    setFlags(kRebuildForced);
}

void ObjectX::setDraftTileResolution(const Point2& size) {
    draftTileResolution_ = size;
    setFlags(kRebuildForced);
}

void ObjectX::setBestTileResolution(const Point2& size) {
    bestTileResolution_ = size;
    setFlags(kRebuildForced);
}

void ObjectX::setDraftEdgeMeshing(double length) {
    draftEdgeMeshing_ = length;
    setFlags(kRebuildForced);
}

void ObjectX::setBestEdgeMeshing(double length) {
    bestEdgeMeshing_ = length;
    setFlags(kRebuildForced);
}

// Answers 0 when there is no parent or when the parent's name is not a group name.
int32_t ObjectX::groupIndex() const {
    TransformNode* p = parent();
    return p != nullptr && isGroupName(p->name()) ? groupNumberFromName(p->name()) : 0;
}

// With notify false, or with a negative angle, the value is stored and nothing else happens.
// Otherwise the profile is invalidated too, so that the rebuild does not reuse what it had
// computed for the old angle.
void ObjectX::setHardShadingAngle(double angle, bool notify) {
    hardShadingAngle_ = angle;
    if (!notify || angle < 0) return;
    flags_ |= kRebuildForced;
    if (Profile* f = face()) f->invalidate();
    meshStamp_ = bumpStamp(meshStamp_);
}

// Answers null when the inputs do not resolve or the build fails, and then leaves *stamp
// untouched. The pointer is to the object's own mesh, so a later rebuild changes what the caller
// sees through it; the stamp is there to notice that.
PolyMesh* ObjectX::getMesh(int32_t quality, uint32_t* stamp) {
    if (!inputsResolve()) {
        diagOut("ObjectX: bad profile input.\n");
        return nullptr;
    }
    if (needsRebuild(quality) && buildMesh(quality) != 0) return nullptr;
    if (stamp != nullptr) *stamp = meshStamp_;
    return &mesh_;
}

// When the inputs do not resolve, nothing is built and the bounds last held are answered. A stale
// bounds flag leads to ensureBuilt even if the mesh itself needs no rebuild.
void ObjectX::localBounds(Box3& out, int32_t quality) {
    if (inputsResolve() && (needsRebuild(quality) || (flags_ & kBoundsStale) != 0)) ensureBuilt(quality);
    out = bounds_;
}

Array<Vector3>& ObjectX::worldVertexArray() {
    // Asks for the quality the mesh already has, so that reading the world arrays does not switch
    // a best mesh to draft or the reverse.
    const int32_t quality = (flags_ & kBuiltAtBest) != 0 ? 1 : 0;
    // A build that fails leaves the mesh empty, which is what the caller then gets.
    if (inputsResolve() && needsRebuild(quality)) (void)buildMesh(quality);
    // This flag alone decides whether the arrays are recomputed: whatever changes the mesh or the
    // world matrix must raise it, or old positions are returned.
    if ((flags_ & kWorldCachesStale) == 0) return worldVertices_;
    const Matrix4 M = worldMatrix();
    worldVertices_.setCount(mesh_.vertexCount());
    for (int32_t i = 0; i < mesh_.vertexCount(); ++i)
        worldVertices_[i] = Matrix4::transformPoint(M, mesh_.getVertex(i));
    // Normals go through the inverse transpose, so that they stay perpendicular under non-uniform scales.
    const Matrix4 inverse = M.inverse();
    worldNormals_.setCount(mesh_.normalCount());
    for (int32_t i = 0; i < mesh_.normalCount(); ++i)
        worldNormals_[i] = Matrix4::rotateVector(inverse, mesh_.getNormal(i));
    // Cleared once both arrays are filled, since the one flag covers vertices and normals
    // together.
    flags_ &= ~kWorldCachesStale;
    return worldVertices_;
}

// Called for its side effect: the same pass fills worldNormals_.
Array<Vector3>& ObjectX::worldNormalArray() {
    worldVertexArray();
    return worldNormals_;
}

// The world arrays are settled first, so any rebuild happens before tangentsStale_ is read.
// bitangentArray follows the same order, and one computeTangents call serves both.
Array<Vector3>& ObjectX::tangentArray() {
    worldVertexArray();
    if (tangentsStale_) computeTangents();
    return tangents_;
}

Array<Vector3>& ObjectX::bitangentArray() {
    worldVertexArray();
    if (tangentsStale_) computeTangents();
    return bitangents_;
}

// Does ahead of time the refreshing that setupTriangle skips for prepared hits. Pass tangents as
// true if any of those hits will need them, because a prepared hit takes the tangent arrays as
// they stand.
void ObjectX::prepareShading(bool tangents) {
    worldVertexArray();
    if (tangents && tangentsStale_) computeTangents();
}

// Fills the record for one triangle of the hit polygon and answers 0 in all cases. The groups are
// zeroed first, so whatever is absent or not asked for reads as zero. Without a material, the
// needs the caller put in the hit stay in force.
int32_t ObjectX::setupTriangle(SurfaceHit& hit, TriangleSetup& out) {
    for (Vector3* group : {out.position, out.normal, out.uv, out.tangentU, out.tangentV}) zeroGroup(group);
    // A prepared request comes with its material and finds the caches settled: it only reads.
    out.material = hit.prepared ? hit.material : polygonMaterial(hit.polygon);
    // The material says what shading will read: texture coordinates, tangents, the pixel's corners.
    if (out.material != nullptr) hit.needs = out.material->shadingNeeds();
    out.needs = hit.needs;
    // Comes before the range check below because a rebuild here can change the number of polygons.
    if (!hit.prepared) worldVertexArray();

    // A hit that names no triangle of the mesh gets the empty record.
    if (hit.polygon < 0 || hit.polygon >= mesh_.polygonCount()) return 0;
    const PolyMesh::Polygon& p = mesh_.polygon(hit.polygon);
    // Polygons are split as a fan around corner 0. With 5 corners, fan 2 is the triangle 0, 3, 4,
    // while fan 3 would need corner 5 and is turned away by the next test.
    const int32_t c[3] = {0, hit.fan + 1, hit.fan + 2};
    if (hit.fan < 0 || c[2] >= p.count()) return 0;
    // An index outside the array reads as a zero vector instead of reaching past its end.
    auto at = [](const Array<Vector3>& a, int32_t i) { return i >= 0 && i < a.count() ? a[i] : Vector3::zero(); };

    const Vector3 P[3] = {at(worldVertices_, p.vertexList()[c[0]]), at(worldVertices_, p.vertexList()[c[1]]),
                          at(worldVertices_, p.vertexList()[c[2]])};
    setGroup(out.position, P[0], P[1], P[2]);
    if (p.normalList() != nullptr) {
        setGroup(out.normal, at(worldNormals_, p.normalList()[c[0]]), at(worldNormals_, p.normalList()[c[1]]),
                 at(worldNormals_, p.normalList()[c[2]]));
    } else {
        // Without stored normals the triangle's own is used. Corners (0,0,0), (1,0,0), (0,1,0)
        // give (0,-1,0) x (1,-1,0) = (0,0,1), so counter-clockwise corners face the viewer.
        const Vector3 n = (P[0] - P[2]).cross(P[1] - P[2]).normalized();
        out.normal[0] = out.normal[1] = out.normal[2] = n;
    }
    // Negating the two differences as well as corner 2 turns the interpolated normal around at
    // every point, not just at one corner.
    if (hit.backFacing != 0)
        for (Vector3& n : out.normal) n = -n;

    if ((hit.needs & 1) != 0 && p.uvList() != nullptr)
        setGroup(out.uv, mesh_.getUV(p.uvList()[c[0]]), mesh_.getUV(p.uvList()[c[1]]), mesh_.getUV(p.uvList()[c[2]]));
    if ((hit.needs & 2) != 0 && p.uvList() != nullptr) {
        if (tangentsStale_ && !hit.prepared) computeTangents();
        // Tangents and bitangents are stored per texture vertex, so they are looked up by texture
        // index and not by position index.
        const int32_t t[3] = {p.uvList()[c[0]], p.uvList()[c[1]], p.uvList()[c[2]]};
        setGroup(out.tangentU, at(tangents_, t[0]), at(tangents_, t[1]), at(tangents_, t[2]));
        setGroup(out.tangentV, at(bitangents_, t[0]), at(bitangents_, t[1]), at(bitangents_, t[2]));
    }
    return 0;
}

// The style is known here only as a SceneMember; its material functions come from styleLink(),
// where a pointer may be null. This method and those below therefore test both the style and the
// pointer, and fall back to an empty answer or do nothing.
const Array<NameRef>& ObjectX::materialNames() {
    SceneMember* s = style();
    const Array<NameRef>* names = s != nullptr && styleLink().materialNames ? styleLink().materialNames(*s) : nullptr;
    return names != nullptr ? *names : emptyMaterialNames();
}

void ObjectX::setMaterial(int32_t slot, const char* name) {
    if (SceneMember* s = style(); s != nullptr && styleLink().setMaterial) styleLink().setMaterial(*s, slot, name);
}

void ObjectX::resolveMaterials() {
    if (SceneMember* s = style(); s != nullptr && styleLink().resolveMaterials) styleLink().resolveMaterials(*s);
}

int32_t ObjectX::materialCount() {
    SceneMember* s = style();
    return s != nullptr && styleLink().materialCount ? styleLink().materialCount(*s) : 0;
}

const NameRef* ObjectX::materialRef(int32_t i) {
    SceneMember* s = style();
    return s != nullptr && styleLink().materialRef ? styleLink().materialRef(*s, i) : nullptr;
}

MaterialX* ObjectX::material(int32_t i) {
    SceneMember* s = style();
    return s != nullptr && styleLink().material ? styleLink().material(*s, i) : nullptr;
}

int32_t ObjectX::polygonSection(int32_t polygon) {
    return polygon >= 0 && polygon < mesh_.polygonCount() ? mesh_.polygon(polygon).section : -1;
}

// The polygon's section number is the material slot. An empty slot falls back to the owner's
// "defaultMtl", but an object with no style, or a style with no materials, gets null and not the
// default.
MaterialX* ObjectX::polygonMaterial(int32_t polygon) {
    if (style() == nullptr || materialCount() <= 0) return nullptr;
    if (MaterialX* m = material(polygonSection(polygon))) return m;
    return owner() != nullptr ? owner()->findMaterial("defaultMtl") : nullptr;
}

// A part mask other than 15 answers true before checkMaterials is looked at, so passing false
// skips just the walk over the materials. In that walk a transparency map counts even if the
// transparency value is 0.
bool ObjectX::isOpenOrTransparent(bool checkMaterials) {
    SceneMember* s = style();
    if (s == nullptr) return false;
    if (styleLink().partMask != nullptr && styleLink().partMask(*s) != 15) return true;
    if (!checkMaterials) return false;
    for (int32_t i = 0; i < materialCount(); ++i) {
        MaterialX* m = material(i);
        if (m != nullptr && (m->transparency() > 0 || m->transparencyMap() != nullptr)) return true;
    }
    return false;
}

// The class names must match before the cast to ObjectX, which is not checked in itself.
bool ObjectX::sameMaterials(int32_t aspect, MappedObject& other) {
    if (std::strcmp(other.className(), className()) != 0) return false;
    return sameAs(aspect, static_cast<const ObjectX&>(other));
}

// Aspect 0 compares the faces by registry entry, not by shape: two equal profiles under different
// names differ. Aspect 1 compares styles, where two missing styles count as the same and one
// missing style does not. Other aspects answer false.
bool ObjectX::sameAs(int32_t aspect, const ObjectX& other) const {
    if (aspect == 0) return face_.sameEntry(other.face_);
    if (aspect != 1) return false;
    SceneMember *mine = style(), *theirs = other.style();
    if (mine == theirs) return true;
    if (mine == nullptr || theirs == nullptr) return false;
    return styleLink().sameMaterials != nullptr && styleLink().sameMaterials(*mine, *theirs);
}

MeshBuildRecord* ObjectX::renderCache(int32_t* key, uint32_t* stamp) {
    if (key != nullptr) *key = sliceTag_;
    if (stamp != nullptr) *stamp = sliceStamp_;
    return &renderCache_;
}

// Hands out the cached cut with the tag and stamp last recorded by setSliceTag. Nothing is checked
// or rebuilt here: the caller compares them to decide whether the cut still fits.
VertexArrayMesh* ObjectX::sliceCache(int32_t* tag, uint32_t* stamp) {
    if (tag != nullptr) *tag = sliceTag_;
    if (stamp != nullptr) *stamp = sliceStamp_;
    return &sliceCache_;
}

// Records the mesh stamp of the moment along with the tag, so call it when the cache matches the
// current mesh. If meshStamp_ goes from 7 to 8 later, sliceStamp_ stays at 7 and the mismatch
// shows the cut is old.
int32_t ObjectX::setSliceTag(int32_t tag) {
    sliceTag_ = tag;
    sliceStamp_ = meshStamp_;
    return tag;
}

} // namespace qx
