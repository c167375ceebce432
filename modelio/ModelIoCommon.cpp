/*
 * Gives the model readers and writers their common steps: loading a text for a parser, writing
 * text through a buffer into a replacement file, splitting meshes by section, and making imported
 * objects. On import, polygonsBySection sorts the polygons, newImportedObject makes and lists an
 * object, PolygonCopier fills a mesh, dropEmptyImport takes back an object that stayed empty, and
 * finishImportedObject rebuilds bounds and moves the pivot. On export, a ModelTextWriter is
 * opened, fed and then finished or discarded; a failed write is remembered and reported by finish,
 * so single puts need no check.
 */
#include "modelio/ModelIoCommon.h"

#include "modelio/IffCursor.h"
#include "scene/core/NumberText.h"
#include "scene/core/Registry.h"
#include "scene/math/Box3.h"
#include "scene/math/Matrix4.h"
#include "scene/member/FrameValues.h"
#include "scene/member/MappedObject.h"
#include "scene/member/SceneInterface.h"
#include "scene/member/TransformNode.h"
#include "scene/mesh/PolyMesh.h"
#include "scene/object/ObjectP.h"
#include "scene/platform/WaitCursor.h"
#include "scene/profile/Profile.h"
#include "shapes/object/ObjectX.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace qx {

namespace {

// The buffer is written out whenever it holds this much.
constexpr size_t kWriteChunk = 1 << 16;

} // namespace

// The scene is checked before the file is touched. The view handed to read points into a local
// buffer, so the parser must copy whatever it keeps beyond its return.
ReadError readModelTextFile(const char* path, TransformNode* root, PtrArrayOf<ObjectP>& created, ModelTextReader read) {
    if (root == nullptr || root->owner() == nullptr) return noSceneToReadInto(path);
    FileBytes text;
    if (ReadError e = loadFile(path, text); !e.ok()) return e;
    return read(text.view(), path, root, created);
}

ReadError noSceneToReadInto(const char* path) {
    return ReadError::format(ReadCode::kCannotOpen, "There is no scene to read %s into.", path ? path : "");
}

ReadError chunkPastTheEnd(const char* path) {
    return ReadError::format(ReadCode::kTruncated, "%s: a chunk states more bytes than the file holds after it.",
                             path ? path : "");
}

ReadError shorterThanAChunk(const char* path) {
    return ReadError::format(ReadCode::kTruncated, "%s: the file is too short to hold a chunk.", path ? path : "");
}

ModelTextWriter::ModelTextWriter(const char* path) : out_(path) {}

// A writer left open on an early return is discarded here; after finish or discard open_ is false
// and nothing happens.
ModelTextWriter::~ModelTextWriter() {
    if (open_) discard();
}

int32_t ModelTextWriter::open() {
    if (out_.open() != 0) {
        failed_ = true;
        return -1;
    }
    open_ = true;
    // The buffer is flushed only after an append has reached the chunk size, so the extra 256
    // bytes let a short piece overshoot it without a reallocation.
    buffer_.reserve(kWriteChunk + 256);
    return 0;
}

void ModelTextWriter::put(std::string_view text) {
    buffer_.append(text);
    if (buffer_.size() >= kWriteChunk) flush();
}

// The longest value, -9223372036854775808, takes 20 characters, so the buffer always suffices.
void ModelTextWriter::putInt(int64_t value) {
    char text[32];
    int n = std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value));
    put(std::string_view(text, static_cast<size_t>(n)));
}

// The largest double has 309 digits before the point; with sign, point and six decimals that makes
// 317 characters. The cap keeps the view inside the buffer should a greater length be reported.
void ModelTextWriter::putFixed(double value) {
    char text[400];
    int32_t n = formatFixed(text, static_cast<int32_t>(sizeof text), value, 6);
    put(std::string_view(text, static_cast<size_t>(std::min<int32_t>(n, static_cast<int32_t>(sizeof text) - 1))));
}

void ModelTextWriter::flush() {
    if (!open_ || buffer_.empty()) return;
    // After the first failure later text is dropped without another write, and the buffer is still
    // cleared so that it does not grow.
    if (!failed_ && out_.write(buffer_.data(), buffer_.size()) != 0) failed_ = true;
    buffer_.clear();
}

int32_t ModelTextWriter::finish() {
    if (!open_) return -1;
    // Must run while open_ is still true, since flush does nothing on a closed writer. Its failure
    // shows in failed_, which decides below between abandon and commit.
    flush();
    open_ = false;
    if (failed_) {
        out_.abandon();
        return -1;
    }
    if (out_.commit() != 0) {
        failed_ = true;
        return -1;
    }
    return 0;
}

void ModelTextWriter::discard() {
    if (!open_) return;
    buffer_.clear();
    open_ = false;
    // Makes failed() true after a discard even when every write had succeeded.
    failed_ = true;
    out_.abandon();
}

// The class names are compared before the cast, which relies on "ObjectX" being reported only by
// objects of that type.
bool isLayerCyclingObject(MappedObject* object) {
    if (object == nullptr || std::strcmp(object->className(), "ObjectX") != 0) return false;
    Profile* face = static_cast<ObjectX*>(object)->face();
    return face != nullptr && std::strcmp(face->className(), "ProfileM") == 0;
}

// Records the frame at construction, so the guard has to exist before the first frame change.
CurrentFrameGuard::CurrentFrameGuard() : frame_(currentFrame()) {}

CurrentFrameGuard::~CurrentFrameGuard() {
    setCurrentFrame(frame_);
}

ArrowCursorOnExit::~ArrowCursorOnExit() {
    WaitCursor::restoreArrowCursor();
}

// Faces of sections 0, 0, -1 and 7 give inSection[0] = 2, unsectioned = 1 and total = 3; the last
// is skipped, and anySectioned is true because 3 > 1.
SectionFaceCounts countSectionFaces(const MeshSink& mesh) {
    SectionFaceCounts c;
    for (int32_t i = 0; i < mesh.polygonCount(); ++i) {
        int32_t kind = 0, section = 0, nV = 0, nT = 0, nN = 0;
        mesh.getPolygon(i, &kind, &section, &nV, nullptr, &nT, nullptr, &nN, nullptr);
        if (kind != kPolygonFace) continue;
        if (section >= 0 && section < kSectionCount)
            ++c.inSection[section];
        else if (section == -1)
            ++c.unsectioned;
        else
            continue;
        ++c.total;
    }
    return c;
}

// Negative counts are raised to 0, as the cast would otherwise turn them into enormous sizes.
PolygonCopier::PolygonCopier(const PolyMesh& src)
    : src_(src), vertexMap_(static_cast<size_t>(std::max(src.vertexCount(), 0)), -1),
      uvMap_(static_cast<size_t>(std::max(src.uvCount(), 0)), -1),
      normalMap_(static_cast<size_t>(std::max(src.normalCount(), 0)), -1) {}

// A null list passes, since a polygon may lack texture vertices or normals. Both passes of copy
// use this test, so they skip the same polygons and no unnumbered element is looked up.
bool PolygonCopier::copyable(const PolyMesh::Polygon& p) const {
    auto inRange = [&p](const int32_t* list, size_t count) {
        if (list == nullptr) return true;
        for (int32_t k = 0; k < p.count(); ++k)
            if (list[k] < 0 || static_cast<size_t>(list[k]) >= count) return false;
        return true;
    };
    // A polygon naming an element the source does not have is left out: there is nothing to copy for it.
    return inRange(p.vertexList(), vertexMap_.size()) && inRange(p.uvList(), uvMap_.size()) &&
           inRange(p.normalList(), normalMap_.size());
}

// Vertex lists 5,2,9 and 9,2,4 are noted as 5,2,9,4, which get the numbers 0 to 3. If dst already
// holds 10 vertices, the second polygon is written as 12,11,13.
void PolygonCopier::copy(const std::vector<int32_t>& polygons, PolyMesh& dst) {
    // The elements in the order of their first use over all listed polygons, then the polygons; the tables of dst
    // are sized once for what they will hold.
    auto note = [](const int32_t* list, int32_t n, std::vector<int32_t>& map, std::vector<int32_t>& touched) {
        if (list == nullptr) return;
        for (int32_t k = 0; k < n; ++k) {
            int32_t& slot = map[static_cast<size_t>(list[k])];
            if (slot < 0) {
                slot = static_cast<int32_t>(touched.size());
                touched.push_back(list[k]);
            }
        }
    };
    int32_t kept = 0;
    for (int32_t i : polygons) {
        const PolyMesh::Polygon& p = src_.polygon(i);
        if (!copyable(p)) continue;
        ++kept;
        note(p.vertexList(), p.count(), vertexMap_, touchedV_);
        note(p.uvList(), p.count(), uvMap_, touchedT_);
        note(p.normalList(), p.count(), normalMap_, touchedN_);
    }
    dst.reserveMore(static_cast<int32_t>(touchedV_.size()), static_cast<int32_t>(touchedN_.size()),
                    static_cast<int32_t>(touchedT_.size()), kept);
    // A mesh that already held elements numbers the copies after them, from these firsts: the indices each append
    // answers are known already.
    const int32_t firstV = dst.vertexCount(), firstT = dst.uvCount(), firstN = dst.normalCount();
    // Appending in touched order is what makes the numbers in the maps right: the element numbered
    // k lands at first + k.
    for (int32_t k : touchedV_) dst.addVertex(src_.getVertex(k));
    for (int32_t k : touchedT_) dst.addUV(src_.getUV(k));
    for (int32_t k : touchedN_) dst.addNormal(src_.getNormal(k));
    auto renumber = [](const int32_t* list, int32_t n, const std::vector<int32_t>& map, int32_t first,
                       std::vector<int32_t>& out) {
        out.resize(static_cast<size_t>(n));
        for (int32_t k = 0; k < n; ++k) out[static_cast<size_t>(k)] = map[static_cast<size_t>(list[k])] + first;
    };
    for (int32_t i : polygons) {
        const PolyMesh::Polygon& p = src_.polygon(i);
        if (!copyable(p)) continue;
        const int32_t n = std::max(p.count(), 0);
        renumber(p.vertexList(), n, vertexMap_, firstV, v_);
        if (p.uvList() != nullptr) renumber(p.uvList(), n, uvMap_, firstT, t_);
        if (p.normalList() != nullptr) renumber(p.normalList(), n, normalMap_, firstN, n_);
        // t_ and n_ can still hold an earlier polygon's numbers, so a missing list is told by its
        // count of 0, not by its pointer.
        dst.addPolygon(p.kind(), 0, n, v_.data(), p.uvList() != nullptr ? n : 0, t_.data(),
                       p.normalList() != nullptr ? n : 0, n_.data());
    }
    // Without this reset the next call would take these elements for already noted and never add
    // them to its own mesh.
    for (auto [map, touched] : {std::pair{&vertexMap_, &touchedV_}, {&uvMap_, &touchedT_}, {&normalMap_, &touchedN_}}) {
        for (int32_t k : *touched) (*map)[static_cast<size_t>(k)] = -1;
        touched->clear();
    }
}

// Each list keeps the polygons in ascending mesh order.
std::vector<std::vector<int32_t>> polygonsBySection(const PolyMesh& mesh, size_t groupCount) {
    std::vector<std::vector<int32_t>> lists(groupCount);
    for (int32_t i = 0; i < mesh.polygonCount(); ++i) {
        const int32_t section = mesh.polygon(i).section;
        if (section >= 0 && static_cast<size_t>(section) < lists.size())
            lists[static_cast<size_t>(section)].push_back(i);
    }
    return lists;
}

std::string importedMemberName(SceneInterface& scene, std::string_view name) {
    char buffer[SceneInterface::kNameBufferSize] = {};
    const size_t n = std::min(name.size(), sizeof buffer - 1);
    std::memcpy(buffer, name.data(), n);
    buffer[n] = '\0';
    if (scene.nameRegistry().contains(buffer)) scene.uniqueName(buffer);
    return buffer;
}

// When "Part7" is taken and dotAfterDigit is set, "Part7." goes to uniqueName. The dot is not
// counted against longest, but it needs a free byte before the terminator, which the zero-filled
// buffer supplies.
std::string uniqueReadName(SceneInterface& scene, std::string_view name, size_t longest, bool dotAfterDigit) {
    char buffer[SceneInterface::kNameBufferSize] = {};
    const size_t n = std::min({name.size(), longest, sizeof buffer - 1});
    std::memcpy(buffer, name.data(), n);
    if (scene.isLiveName(buffer)) {
        if (dotAfterDigit && n > 0 && n + 1 < sizeof buffer && buffer[n - 1] >= '0' && buffer[n - 1] <= '9')
            buffer[n] = '.';
        scene.uniqueName(buffer);
    }
    return buffer;
}

// The root must have an owner, which is used unchecked. The pointer returned and the one in
// created are the same object.
ObjectP* newImportedObject(TransformNode& root, std::string_view name, const char* path, PtrArrayOf<ObjectP>& created) {
    SceneInterface& scene = *root.owner();
    const std::string unique = importedMemberName(scene, name);
    auto* object = new ObjectP(&scene, unique.c_str());
    // The root is a member of the scene read into, and a new object is nobody's ancestor: the move is
    // never refused.
    (void)object->setParentByName(root.name());
    object->setFileName(path ? path : "");
    created.push(object);
    return object;
}

bool dropEmptyImport(ObjectP* object, PtrArrayOf<ObjectP>& created) {
    if (object->mesh().polygonCount() != 0 && object->mesh().vertexCount() != 0) return false;
    // Takes off the last entry without comparing it, so this must be called before another object
    // is added to created. Popping before the delete leaves no dangling pointer in the list.
    created.pop();
    delete object;
    return true;
}

void finishImportedObject(ObjectP& object) {
    // The mesh was filled in place: bounds and tangents are rebuilt from it.
    object.addStateFlags(ObjectP::kBoundsStale);
    object.updateMesh(1);
    Box3 box = object.worldBoundsAt(1);
    if (box.x.min > box.x.max) return; // an empty mesh has no centre to move to
    Vector3 centre((box.x.min + box.x.max) * 0.5, (box.y.min + box.y.max) * 0.5, (box.z.min + box.z.max) * 0.5);
    Transform& transform = object.transform();
    // Copied before setOrigin and put back afterwards, so the new pivot does not shift the object.
    // A box from 2 to 6 along x puts the pivot at x = 4.
    Matrix4 matrix = transform.matrix();
    transform.setOrigin(centre);
    transform.setMatrix(matrix);
}

} // namespace qx
