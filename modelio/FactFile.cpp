/*
 * Converts between scene meshes and files of nested FORM chunks. Import first checks that the
 * chunks fit the file, then FactReader walks them as one flat run: a GRUP form starts a new
 * object, and the chunks after it fill that object until the next group. Export reduces the
 * corners of a section to distinct triples of vertex, texture and normal index, whose numbering
 * the coordinate, normal, texture and element chunks share. The reader finds fields by byte
 * offsets that follow from the writer's order of calls, so both have to change together.
 */
#include "modelio/FactFile.h"

#include "modelio/IffCursor.h"
#include "modelio/ModelIoCommon.h"
#include "scene/core/Diagnostics.h"
#include "scene/material/MaterialX.h"
#include "scene/math/Box3.h"
#include "scene/math/CornerTable.h"
#include "scene/member/FrameValues.h"
#include "scene/member/MappedObject.h"
#include "scene/member/SceneInterface.h"
#include "scene/member/TransformNode.h"
#include "scene/mesh/PolyMesh.h"
#include "scene/object/ObjectP.h"
#include "scene/platform/WaitCursor.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace qx {

namespace {

// Twelve extended numbers of twelve bytes each.
constexpr size_t kGroupTransformSize = 144;
// The size of the GATR record as writeFactGroup puts it out: a 16-bit word, eight colours of four
// bytes and six floats, 2 + 32 + 24.
constexpr size_t kGroupAttributesSize = 58;
constexpr size_t kExtendedSize = 12;
// In GINF the name takes 32 bytes, a length byte and 31 characters, whatever its real length.
constexpr int32_t kLongestGroupName = 31;
// A name the reader gives keeps one character fewer than the scene holds.
constexpr size_t kLongestMemberName = SceneInterface::kNameBufferSize - 2;
constexpr uint32_t kGroupInfoFlags = 0x24600007;
constexpr uint32_t kLinkFlags = 0xC0000001;
const ColorRGBA kGrey(0.5f, 0.5f, 0.5f, 1.0f);

double extendedAt(IffCursor& c) {
    uint8_t bytes[kExtendedSize] = {};
    for (uint8_t& b : bytes) b = c.u8();
    return ExtendedToDouble(bytes);
}

// The file's z axis points the other way: S M S with S = diag(1, 1, -1, 1), the fourth column made affine.
Matrix4 mirrorMatrix(const Matrix4& m) {
    // Entries with exactly one index equal to 2 change sign: m[3][2], the z of the translation, is
    // turned, while m[2][2] stays. Done twice it gives an affine matrix back, so the reader and
    // the writer can share it.
    Matrix4 out = m;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if ((i == 2) != (j == 2)) out.m[i][j] = -m.m[i][j];
    out.m[0][3] = out.m[1][3] = out.m[2][3] = 0.0;
    out.m[3][3] = 1.0;
    return out;
}

// Guards the object's transform: ExtendedToDouble gives HUGE_VAL for the largest exponent, and a
// matrix holding one is not used.
bool isFinite(const Matrix4& m) {
    for (const auto& row : m.m)
        for (double v : row)
            if (!std::isfinite(v)) return false;
    return true;
}

// Carries the state of one import. The last record of groups_ is the group that chunks are read
// into, and a default object at the bottom takes those that come before any group. Child counts
// decide how long a record stays on the stack, not whose child the object becomes: newObject puts
// each one under root_.
class FactReader {
public:
    // The body calls newObject, which uses the members set in the initialiser list. The root must
    // be non-null and have an owner, which readFactBytes checks beforehand.
    FactReader(const char* path, TransformNode* root, PtrArrayOf<ObjectP>& created)
        : path_(path), root_(root), scene_(root->owner()), created_(created) {
        ObjectP* object = newObject("FACT default");
        groups_.push_back({object, INT32_MAX});
    }

    void run(IffCursor file);

private:
    struct GroupRecord {
        ObjectP* object;
        int64_t remainingChildren;
    };

    ObjectP* newObject(const char* name);
    ObjectP& current() { return *groups_.back().object; }
    void newGroup();
    void readChunk(uint32_t id, IffCursor data);
    void readGroupInfo(IffCursor data);
    void readGroupTransform(IffCursor data);
    void readGroupAttributes(IffCursor data);
    void readCoordinates(IffCursor data, size_t elementSize);
    void readNormals(IffCursor data);
    void readElements(IffCursor data);

    const char* path_;
    TransformNode* root_;
    SceneInterface* scene_;
    PtrArrayOf<ObjectP>& created_;
    // Holds at least the default record from the constructor on, because newGroup does not pop the
    // first one; current() and the end of run rely on that.
    std::vector<GroupRecord> groups_;
    int32_t groupCounter_ = 1;
    WaitCursor cursor_{true};
};

// The object may get a variant of the name when the scene already has it, while setOrigName keeps
// the name as given. The new object is appended to the caller's list at once, so that list is in
// file order.
ObjectP* FactReader::newObject(const char* name) {
    char unique[SceneInterface::kNameBufferSize] = {};
    std::snprintf(unique, sizeof unique, "%s", name);
    if (scene_->isLiveName(unique)) scene_->uniqueName(unique);
    auto* object = new ObjectP(scene_, unique);
    object->setOrigName(name);
    // The root is a member of the scene read into, and a new object is nobody's ancestor: the move is
    // never refused.
    (void)object->setParentByName(root_->name());
    object->setFileName(path_);
    created_.push(object);
    return object;
}

// Opening a form means no more than reading its type: the next header read is then that of its
// first inner chunk. Nesting is flattened this way, and a chunk belongs to the group begun last.
void FactReader::run(IffCursor file) {
    int64_t chunkCount = 0;
    while (file.remaining() >= 8) {
        if (++chunkCount % 1000 == 0) cursor_.step(1);
        const uint32_t id = file.u32();
        uint32_t size = file.u32();
        if (id == iffId("FORM")) {
            if (file.remaining() < 4) break;
            const uint32_t type = file.u32();
            // The stated size includes the type word just read. Without taking its four bytes off,
            // passing over a form would swallow the start of the chunk behind it.
            size = size >= 4 ? size - 4 : 0;
            // The forms the reader knows are opened: their chunks are read as if they followed at the top level.
            if (type == iffId("3DFL") || type == iffId("GHDR")) continue;
            if (type == iffId("GRUP")) {
                newGroup();
                continue;
            }
            (void)file.take(size); // a form the reader does not know is passed over whole
            continue;
        }
        // Sizes were checked against the file before: a size beyond it is never met here.
        IffCursor data = file.take(size);
        if (size != 0) readChunk(id, data);
    }

    // The default object stays only if chunks outside the groups gave it both vertices and faces.
    // Otherwise it is taken out of the caller's list, with the later entries moved up, before it
    // is deleted, so the list keeps no dangling pointer.
    ObjectP* fallback = groups_.front().object;
    if (fallback->mesh().polygonCount() == 0 || fallback->mesh().vertexCount() == 0) {
        for (int32_t i = 0; i < created_.count(); ++i)
            if (created_.at(i) == fallback) {
                for (int32_t k = i + 1; k < created_.count(); ++k) created_[k - 1] = created_[k];
                created_.pop();
                break;
            }
        delete fallback;
    }
    for (int32_t i = 0; i < created_.count(); ++i) {
        ObjectP* object = created_.at(i);
        const PolyMesh& mesh = object->mesh();
        // The file's normals are kept only when every face names them; otherwise they are computed.
        bool withNormals = mesh.normalCount() > 0;
        for (int32_t p = 0; withNormals && p < mesh.polygonCount(); ++p)
            withNormals = mesh.polygon(p).normalList() != nullptr;
        object->setHardShadingAngle(withNormals ? -1.0 : MappedObject::defaultHardShadingAngle(), true);
        object->updateMesh(1);
    }
}

// Records whose children have all been met are popped before the new one is pushed. If A states
// two children, B takes its count to 1; C pops B and takes it to 0; a further group D pops C and A
// and is counted against the default record.
void FactReader::newGroup() {
    char name[64];
    std::snprintf(name, sizeof name, "FACT group%d", groupCounter_++);
    ObjectP* object = newObject(name);
    // The default group's record stays at the bottom whatever its count: a group information chunk before the first
    // group gives the default group a count of its own, which can run out.
    while (groups_.size() > 1 && groups_.back().remainingChildren == 0) groups_.pop_back();
    // The new group uses up one child of the record now on top. Its own count is 0 until its GINF
    // chunk states another, so a group without one is popped by the next.
    --groups_.back().remainingChildren;
    groups_.push_back({object, 0});
}

void FactReader::readChunk(uint32_t id, IffCursor data) {
    if (id == iffId("GINF"))
        readGroupInfo(data);
    else if (id == iffId("GSTR"))
        readGroupTransform(data);
    else if (id == iffId("GATR"))
        readGroupAttributes(data);
    else if (id == iffId("CORD"))
        readCoordinates(data, 12);
    else if (id == iffId("DCOR"))
        readCoordinates(data, 24);
    else if (id == iffId("XCOR"))
        readCoordinates(data, 36);
    else if (id == iffId("NVRT"))
        readNormals(data);
    else if (id == iffId("ELEM"))
        readElements(data);
    // GLNK holds nothing the import uses; TVRT and every other chunk are passed over.
}

// The offsets follow from what writeFactGroup writes: 36 bytes of counts and box, 4 of flags, the
// 32-byte name field at 40, 6 more bytes, four matrices of 192 bytes from 78 on, and the child
// count at 78 + 768 = 846.
void FactReader::readGroupInfo(IffCursor data) {
    // Each part of the record is taken only when the chunk holds it.
    // The vertex and polygon counts come first; the chunks that follow say what they hold themselves.
    data.pass(8);
    if (data.size() >= 72) {
        (void)data.seek(40); // inside the 72 bytes just checked
        // The length byte could say up to 255; the limit keeps the read inside the name field.
        const int32_t length = std::min<int32_t>(data.u8(), kLongestGroupName);
        std::string name;
        for (int32_t i = 0; i < length; ++i) name.push_back(static_cast<char>(data.u8()));
        // A NUL would cut the name short of what the file says: the name ends there.
        name.resize(std::strlen(name.c_str()));
        if (!name.empty()) {
            // In the writer's order this comes before the GATR chunk, so the material made there
            // is named after the group's final name.
            const std::string unique = uniqueReadName(*scene_, name, kLongestMemberName, true);
            current().rename(unique.c_str());
            current().setOrigName(unique.c_str());
        }
    }
    if (data.size() >= 78 + 16 * kExtendedSize) {
        (void)data.seek(78); // inside the bytes just checked
        Matrix4 m;
        for (auto& row : m.m)
            for (double& v : row) v = extendedAt(data);
        if (isFinite(m)) {
            // The first matrix of the record is the world placement. That is why a group lands in
            // the right place even though its object hangs under the root and not under the group
            // that counted it as a child.
            const Matrix4 world = mirrorMatrix(m);
            TransformNode* parent = current().parent();
            const Matrix4 parentWorld = parent != nullptr ? parent->worldMatrix() : Matrix4();
            // Row vectors: world = local . parent, so local = world . inverse(parent).
            current().transform().setMatrix(Matrix4::multiply(world, parentWorld.inverse()));
        }
    }
    if (data.size() >= 850) {
        (void)data.seek(846); // inside the 850 bytes just checked
        // An unsigned 32-bit number always fits the 64-bit count, so a large one does not turn
        // negative.
        groups_.back().remainingChildren = data.u32();
    }
}

// Takes only the pivot from values 3 to 5 and the rotation from 6 to 8, with z turned. The other
// six are merely checked, and one number that is not finite makes the whole record ignored.
void FactReader::readGroupTransform(IffCursor data) {
    if (data.size() < kGroupTransformSize) return;
    double e[12];
    for (double& v : e) v = extendedAt(data);
    for (double v : e)
        if (!std::isfinite(v)) return;
    Transform& transform = current().transform();
    // Saved here and put back last, so that setting pivot and rotation does not move the object
    // from where readGroupInfo placed it.
    const Matrix4 matrix = transform.matrix();
    transform.setOrigin(Vector3(e[3], e[4], -e[5]));
    transform.setRotate(Vector3(e[6], e[7], -e[8]));
    transform.setMatrix(matrix);
}

// Makes a new material for the group and assigns it to slot 0. A record that is too short is
// ignored and leaves the object without one.
void FactReader::readGroupAttributes(IffCursor data) {
    if (data.size() < kGroupAttributesSize) return;
    auto color = [&](size_t at) {
        (void)data.seek(at); // at most 46, inside the attribute record whose size was checked above
        // The bytes are stored alpha first. Declarators of one declaration are evaluated from left
        // to right, which fixes the order of the four reads; as arguments of one constructor call
        // they would have no set order.
        const float a = data.u8() / 255.0f, r = data.u8() / 255.0f, g = data.u8() / 255.0f, b = data.u8() / 255.0f;
        return ColorRGBA(r, g, b, a);
    };
    const uint16_t flags = data.u16();
    // The writer stores 10 in the flags, and 10 & 7 is 2, so its own files give the diffuse colour
    // from offset 2, where the writer put it.
    const ColorRGBA diffuse = (flags & 7) != 0 ? color(2) : color(46);
    const ColorRGBA ambient = color(6);
    // The alpha byte counts as opacity: 255 gives a transparency of 0, and 51 gives 0.8.
    const float transparency = 1.0f - color(10).a;
    const std::string name =
        uniqueReadName(*scene_, std::string(current().name()) + " Material", kLongestMemberName, true);
    auto* material = new MaterialX(scene_, name.c_str());
    material->setDiffuse(diffuse);
    material->setAmbient(ambient);
    material->setTransparency(transparency);
    current().setMaterial(0, name.c_str());
}

// The size of a vertex selects the number form: 12 bytes for three floats, 24 for three doubles,
// 36 for three extended numbers. Bytes left over at the end that do not make a whole vertex are
// ignored.
void FactReader::readCoordinates(IffCursor data, size_t elementSize) {
    PolyMesh& mesh = current().mesh();
    const size_t count = data.size() / elementSize;
    for (size_t i = 0; i < count; ++i) {
        double v[3];
        for (double& x : v) {
            if (elementSize == 12) {
                x = data.f32();
            } else if (elementSize == 24) {
                // The high word comes first in the file, and the left-to-right order of the
                // declarators makes hi take the earlier four bytes. The joined bits are then
                // copied into the double unchanged.
                const uint64_t hi = data.u32(), lo = data.u32();
                const uint64_t bits = (hi << 32) | lo;
                std::memcpy(&x, &bits, sizeof x);
            } else {
                x = extendedAt(data);
            }
        }
        // Every coordinate form is mirrored alike, so the same numbers give the same object.
        mesh.addVertex(Vector3(v[0], v[1], -v[2]));
    }
}

// Normals get the same turn of z as the vertices and are brought to unit length. An incomplete one
// at the end of the chunk is left out.
void FactReader::readNormals(IffCursor data) {
    PolyMesh& mesh = current().mesh();
    const size_t count = data.size() / 12;
    for (size_t i = 0; i < count; ++i) {
        const float x = data.f32(), y = data.f32(), z = data.f32();
        mesh.addNormal(Vector3(x, y, -z).normalized());
    }
}

// Has to run after the group's coordinates, because the vertex count decides how many bytes an
// index takes. With 300 vertices an index has 2 bytes, and a face record has 2 + 4 + 4 * 2 = 14.
void FactReader::readElements(IffCursor data) {
    PolyMesh& mesh = current().mesh();
    const int64_t vertexCount = mesh.vertexCount();
    const int32_t width = factIndexWidth(vertexCount);
    const bool withUV = mesh.uvCount() == vertexCount;
    // A corner has a single index for vertex, texture and normal, which makes sense only if the
    // lists are equally long. Otherwise the polygon is added with a count of 0 for that list.
    const bool withNormals = mesh.normalCount() == vertexCount;
    std::vector<int32_t> corners;
    while (data.remaining() >= 2) {
        data.pass(1); // the element's flags
        const uint8_t type = data.u8();
        // Only type 0 is read as a face. Other elements state their length and are passed over;
        // one that claims more than the chunk still holds ends the reading.
        if (type != 0) {
            const uint32_t length = data.u32();
            if (data.failed() || length > data.remaining()) break;
            data.pass(length);
            continue;
        }
        if (data.remaining() < 4 + 4 * static_cast<size_t>(width)) break; // a record cut off ends the chunk
        data.pass(4);                                                     // the element's colour
        corners.clear();
        bool inRange = true;
        for (int32_t k = 0; k < 4; ++k) {
            uint32_t index = 0;
            for (int32_t b = 0; b < width; ++b) index = (index << 8) | data.u8();
            // Indices count from 1 and 0 marks an unused place, so a triangle has three that are
            // not zero.
            if (index == 0) continue;
            // An index out of range does not end the loop: all four have to be read, or the next
            // record would start at the wrong byte.
            inRange = inRange && index <= vertexCount;
            corners.push_back(static_cast<int32_t>(index - 1));
        }
        // An element naming a corner the group does not have, or with no area to have, is dropped.
        if (!inRange || corners.size() < 3) continue;
        const int32_t n = static_cast<int32_t>(corners.size());
        mesh.addPolygon(kPolygonFace, 0, n, corners.data(), withUV ? n : 0, corners.data(), withNormals ? n : 0,
                        corners.data());
    }
}

// ---- export

// A corner keyed by its vertex, texture and normal indices (-1 for none), in signed order.
class CornerKey : public CornerTable::Record {
public:
    CornerKey(int32_t v_, int32_t t_, int32_t n_) : v(v_), t(t_), n(n_) {}
    // Two corners are equal only when all three indices agree, and only such corners share a place
    // in the table. The cast requires that the table holds nothing but CornerKey records, as the
    // one in writeFactGroup does.
    int32_t compare(const CornerTable::Record& other) const override {
        const auto& o = static_cast<const CornerKey&>(other);
        if (v != o.v) return v < o.v ? -1 : 1;
        if (t != o.t) return t < o.t ? -1 : 1;
        if (n != o.n) return n < o.n ? -1 : 1;
        return 0;
    }
    int32_t v, t, n;
};

void writeExtended(IffWriter& out, double v) {
    uint8_t bytes[kExtendedSize];
    DoubleToExtended(v, bytes);
    out.raw(bytes, sizeof bytes);
}

// Goes row by row and takes 16 * 12 = 192 bytes, the order and size readGroupInfo counts on.
void writeMatrix(IffWriter& out, const Matrix4& m) {
    for (const auto& row : m.m)
        for (double v : row) writeExtended(out, v);
}

// Alpha goes first, as readGroupAttributes expects. A component of 0.5 becomes 127 and 1 becomes
// 255.
void writeColor(IffWriter& out, const ColorRGBA& c) {
    // Each component times 255.99, truncated; components outside 0..1 are held to it first.
    for (float v : {c.a, c.r, c.g, c.b})
        out.u8(static_cast<uint8_t>(static_cast<int32_t>(std::clamp(static_cast<double>(v), 0.0, 1.0) * 255.99)));
}

} // namespace

// Indices run from 1 to the count, with 0 kept for an unused place: 255 corners still fit one
// byte, 256 need two. The width is not stored in the file, so writer and reader both work it out
// here from the number of vertices in the group.
int32_t factIndexWidth(int64_t cornerCount) {
    if (cornerCount <= 0xFF) return 1;
    if (cornerCount <= 0xFFFF) return 2;
    return 4;
}

// Reads sign and 15-bit exponent from the first two bytes, skips the next two, and takes 64 bits
// of mantissa whose leading bit is stored. For 1.0 the exponent is 16383 and hi is 0x80000000, so
// the result is 2^31 * 2^(16383 - 16414) = 1.
double ExtendedToDouble(const uint8_t bytes[12]) {
    const uint16_t signExponent = static_cast<uint16_t>((bytes[0] << 8) | bytes[1]);
    const bool negative = (signExponent & 0x8000) != 0;
    const int32_t exponent = signExponent & 0x7FFF;
    uint32_t hi = 0, lo = 0;
    for (int i = 0; i < 4; ++i) {
        hi = (hi << 8) | bytes[4 + i];
        lo = (lo << 8) | bytes[8 + i];
    }
    double value;
    if (exponent == 0 && hi == 0 && lo == 0)
        value = 0.0;
    else if (exponent == 0x7FFF)
        value = HUGE_VAL;
    else
        value = std::ldexp(static_cast<double>(hi), exponent - 16414) +
                std::ldexp(static_cast<double>(lo), exponent - 16446);
    return negative ? -value : value;
}

// The inverse of ExtendedToDouble for finite values. For 1.5 frexp gives 0.75 and e = 1, so the
// exponent field is 16383, or 0x3FFF, and hi is 0.75 * 2^32 = 0xC0000000 with lo at 0. Bytes 2 and
// 3 stay zero.
void DoubleToExtended(double value, uint8_t bytes[12]) {
    std::memset(bytes, 0, 12);
    uint16_t sign = std::signbit(value) ? 0x8000 : 0;
    if (value == 0.0) {
        // Negative zero keeps its sign bit, so it reads back as negative zero.
        bytes[0] = static_cast<uint8_t>(sign >> 8);
        return;
    }
    uint16_t exponentField;
    uint32_t hi = 0, lo = 0;
    if (std::isnan(value)) {
        exponentField = 0x7FFF;
        hi = 0xC0000000u;
    } else {
        // Infinity is kept away from frexp, which leaves the exponent unspecified for it. It gets
        // the largest exponent field and a zero mantissa.
        int e = 0;
        double f = std::isinf(value) ? 0.0 : std::frexp(std::fabs(value), &e);
        if (std::isinf(value) || e > 16384) {
            exponentField = 0x7FFF;
        } else {
            int stored = e + 16382;
            if (stored < 0) {
                f = std::ldexp(f, stored);
                stored = 0;
            }
            exponentField = static_cast<uint16_t>(stored);
            const double scaled = std::ldexp(f, 32);
            const double high = std::floor(scaled);
            hi = static_cast<uint32_t>(high);
            // A double has 53 significant bits: 32 go into hi and the remaining 21 at most into
            // lo, so rounding down loses nothing.
            lo = static_cast<uint32_t>(std::floor(std::ldexp(scaled - high, 32)));
        }
    }
    exponentField = static_cast<uint16_t>(exponentField | sign);
    bytes[0] = static_cast<uint8_t>(exponentField >> 8);
    bytes[1] = static_cast<uint8_t>(exponentField);
    for (int i = 0; i < 4; ++i) {
        bytes[4 + i] = static_cast<uint8_t>(hi >> (24 - 8 * i));
        bytes[8 + i] = static_cast<uint8_t>(lo >> (24 - 8 * i));
    }
}

ReadError readFactBytes(const uint8_t* data, size_t size, const char* path, TransformNode* root,
                        PtrArrayOf<ObjectP>& created) {
    if (root == nullptr || root->owner() == nullptr) return noSceneToReadInto(path);
    // A file cut short would pass for a smaller model: it is refused before anything of it is made.
    if (size < kChunkHeaderBytes) return shorterThanAChunk(path);
    // Must name the same forms that FactReader::run goes into. The check looks inside a form only
    // if it is named here, and run relies on the sizes of the inner chunks having been checked.
    auto opens = [](uint32_t type) { return type == iffId("3DFL") || type == iffId("GHDR") || type == iffId("GRUP"); };
    if (!chunksFitFile(IffCursor(data, size), opens)) return chunkPastTheEnd(path);
    {
        // The block ends the life of the reader, and with it that of its wait cursor, before the
        // arrow is restored.
        FactReader reader(path != nullptr ? path : "", root, created);
        reader.run(IffCursor(data, size));
    }
    WaitCursor::restoreArrowCursor();
    return ReadError();
}

ReadError read_fact(const char* path, TransformNode* root, PtrArrayOf<ObjectP>& created) {
    std::vector<uint8_t> bytes;
    if (ReadError e = loadBinaryFile(path, bytes); !e.ok()) return e;
    return readFactBytes(bytes.data(), bytes.size(), path, root, created);
}

// Writes one GRUP form for the faces of one section: the header form with GINF, GLNK, GSTR and
// possibly GATR, then the coordinate, normal, texture and element chunks. Child groups are not
// nested inside; the caller writes them afterwards, and childCount tells how many of the following
// groups belong here.
void writeFactGroup(IffWriter& out, const MeshSink& mesh, int32_t section, std::string_view name, int32_t childCount,
                    const Matrix4& worldMatrix, const Matrix4& localMatrix, Transform transform, ColorRGBA color,
                    const MaterialX* material) {
    // The group's faces as runs of corner keys.
    std::vector<CornerKey> keys;
    std::vector<size_t> faceStarts;
    Box3 box;
    std::vector<int32_t> v, t, n;
    const int32_t nV = mesh.vertexCount(), nT = mesh.uvCount(), nN = mesh.normalCount();
    for (int32_t i = 0; i < mesh.polygonCount(); ++i) {
        int32_t kind = 0, s = 0, cv = 0, ct = 0, cn = 0;
        // Asks for the counts alone, so that the three index lists can be sized before the second
        // call fills them.
        mesh.getPolygon(i, &kind, &s, &cv, nullptr, &ct, nullptr, &cn, nullptr);
        if (kind != kPolygonFace || s != section || cv <= 0) continue;
        v.resize(static_cast<size_t>(cv));
        t.resize(static_cast<size_t>(std::max(ct, 0)));
        n.resize(static_cast<size_t>(std::max(cn, 0)));
        mesh.getPolygon(i, &kind, &s, &cv, v.data(), &ct, t.data(), &cn, n.data());
        bool inRange = true;
        for (int32_t k : v) inRange = inRange && k >= 0 && k < nV;
        if (!inRange) continue;
        // Comes after the range check, so a face with a bad vertex leaves neither a start nor any
        // keys behind.
        faceStarts.push_back(keys.size());
        for (int32_t k = 0; k < cv; ++k) {
            // A missing or out-of-range texture or normal index becomes -1 and is written as zeros
            // later on. Only a bad vertex index costs the whole face.
            const int32_t tk = k < ct && t[static_cast<size_t>(k)] >= 0 && t[static_cast<size_t>(k)] < nT
                                   ? t[static_cast<size_t>(k)]
                                   : -1;
            const int32_t nk = k < cn && n[static_cast<size_t>(k)] >= 0 && n[static_cast<size_t>(k)] < nN
                                   ? n[static_cast<size_t>(k)]
                                   : -1;
            keys.emplace_back(v[static_cast<size_t>(k)], tk, nk);
            box.extend(mesh.getVertex(v[static_cast<size_t>(k)]));
        }
    }
    // The closing entry gives the last face an end as well: the corners of face f run from
    // faceStarts[f] up to faceStarts[f + 1].
    faceStarts.push_back(keys.size());
    PtrArrayOf<CornerTable::Record> records(static_cast<int32_t>(keys.size()), 20);
    // The records point into keys, so that vector must not grow or go away while the table is in
    // use.
    for (CornerKey& key : keys) records.push(&key);
    CornerTable table(records);
    // A cube with a normal per side and no texture has 24 face corners on 8 vertices, and all 24
    // are distinct. Without normals only 8 remain.
    const int32_t distinct = table.uniqueCount();
    const int32_t faceCount = static_cast<int32_t>(faceStarts.size()) - 1;
    const bool firstSection = section == 0;

    const size_t group = out.beginChunk("FORM");
    out.id("GRUP");
    const size_t header = out.beginChunk("FORM");
    out.id("GHDR");

    size_t at = out.beginChunk("GINF");
    out.u32(static_cast<uint32_t>(distinct));
    out.u32(static_cast<uint32_t>(faceCount));
    out.u32(0);
    const bool empty = keys.empty();
    // Turning z swaps its limits: a box from 2 to 5 in the scene runs from -5 to -2 in the file.
    // With no corners the box was never extended, so zeros are written in its place.
    for (double value : {box.x.min, box.y.min, -box.z.max, box.x.max, box.y.max, -box.z.min})
        out.f32(empty ? 0.0f : static_cast<float>(value));
    out.u32(kGroupInfoFlags);
    // A longer name loses its end and a shorter one is filled up with zeros, which keeps the
    // fields behind it at fixed offsets.
    const size_t nameLength = std::min<size_t>(name.size(), kLongestGroupName);
    out.u8(static_cast<uint8_t>(nameLength));
    for (size_t i = 0; i < kLongestGroupName; ++i) out.u8(i < nameLength ? static_cast<uint8_t>(name[i]) : 0);
    out.u32(0);
    out.u16(0);
    const Matrix4 world = mirrorMatrix(worldMatrix);
    const Matrix4 local = mirrorMatrix(localMatrix);
    writeMatrix(out, world);
    writeMatrix(out, mirrorMatrix(world.inverse().transpose()));
    writeMatrix(out, local);
    writeMatrix(out, mirrorMatrix(local.inverse().transpose()));
    out.u32(static_cast<uint32_t>(childCount));
    out.u32(static_cast<uint32_t>(childCount));
    out.u32(0);
    out.endChunk(at);

    const Vector3 pivot = transform.origin();
    const Vector3 scale = transform.scale();
    at = out.beginChunk("GLNK");
    out.u16(firstSection ? 0 : 9);
    for (int i = 0; i < 12; ++i) writeExtended(out, 0.0);
    for (double value : {pivot.x, pivot.y, -pivot.z}) writeExtended(out, value);
    for (double value : {-pivot.x, -pivot.y, pivot.z}) writeExtended(out, firstSection ? value : 0.0);
    for (int i = 0; i < 6; ++i) writeExtended(out, 0.0);
    writeMatrix(out, Matrix4::identity());
    out.u32(kLinkFlags);
    // The link's scale is the other way round from the transform values below: 1 for the first section's group,
    // the object's scale for the groups of the further sections.
    for (double value : {scale.x, scale.y, scale.z}) writeExtended(out, firstSection ? 1.0 : value);
    out.endChunk(at);

    at = out.beginChunk("GSTR");
    const Vector3 translate = transform.translate();
    // The angles depend on the order in which a transform is put together. They are therefore
    // taken from a scratch transform set up for this record, which gets the same pivot first and
    // then the same matrix.
    Transform scratch("rst", "yxz");
    scratch.setOrigin(pivot);
    scratch.setMatrix(transform.matrix());
    const Vector3 rotation = scratch.rotate();
    const double values[12] = {translate.x + pivot.x,
                               translate.y + pivot.y,
                               -(translate.z + pivot.z),
                               0,
                               0,
                               0,
                               -rotation.x,
                               -rotation.y,
                               rotation.z,
                               scale.x,
                               scale.y,
                               scale.z};
    const double otherSection[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1};
    for (int i = 0; i < 12; ++i) writeExtended(out, firstSection ? values[i] : otherSection[i]);
    out.endChunk(at);

    // Without a material there is no GATR chunk, and the import then makes none for this group.
    if (material != nullptr) {
        at = out.beginChunk("GATR");
        const ColorRGBA& d = material->diffuse();
        double exponent = 0, strength = 0;
        material->specular(exponent, strength);
        const float k = static_cast<float>(strength), a = static_cast<float>(material->transparency());
        const ColorRGBA white(1, 1, 1, 1);
        // These fields must add up to kGroupAttributesSize, and the reader picks colours by
        // offset: the diffuse colour has to stay at 2, the next at 6 and the one after it at 10.
        out.u16(10);
        writeColor(out, ColorRGBA(d.r, d.g, d.b, 1));
        writeColor(out, white);
        writeColor(out, ColorRGBA(k, k, k, 1));
        out.f32(static_cast<float>(exponent));
        writeColor(out, ColorRGBA(a, a, a, 1));
        out.f32(0);
        writeColor(out, ColorRGBA(k, k, k, 1));
        writeColor(out, ColorRGBA(0, 0, 0, 0));
        out.f32(0);
        out.f32(0);
        writeColor(out, ColorRGBA(a, a, a, 1));
        writeColor(out, white);
        out.f32(1);
        out.f32(1);
        out.endChunk(at);
    }
    out.endChunk(header);

    auto triple = [&](const Vector3& p, bool mirror) {
        out.f32(static_cast<float>(p.x));
        out.f32(static_cast<float>(p.y));
        out.f32(static_cast<float>(mirror ? -p.z : p.z));
    };
    // The three lists run over the distinct corners in the same order and have the same length, so
    // one index serves them all. A vertex that occurs with several normals or texture points is
    // written once for each combination.
    at = out.beginChunk("CORD");
    for (int32_t i = 0; i < distinct; ++i) triple(mesh.getVertex(static_cast<CornerKey*>(table.unique(i))->v), true);
    out.endChunk(at);
    at = out.beginChunk("NVRT");
    for (int32_t i = 0; i < distinct; ++i) {
        const int32_t k = static_cast<CornerKey*>(table.unique(i))->n;
        // A corner without a normal is three zero numbers; mirrored, its z would be written as negative zero.
        triple(k >= 0 ? mesh.getNormal(k) : Vector3(0, 0, 0), k >= 0);
    }
    out.endChunk(at);
    at = out.beginChunk("TVRT");
    for (int32_t i = 0; i < distinct; ++i) {
        const int32_t k = static_cast<CornerKey*>(table.unique(i))->t;
        triple(k >= 0 ? mesh.getUV(k) : Vector3(0, 0, 0), false);
    }
    out.endChunk(at);

    at = out.beginChunk("ELEM");
    // Taken from the number of vertices just written, from which the reader works out the same
    // width.
    const int32_t width = factIndexWidth(distinct);
    // Writes one record of four places. With a width of 2, corner 299 becomes index 300, the bytes
    // 0x01 and 0x2C. Places left over by a triangle are filled with index 0, which the reader
    // skips.
    auto element = [&](std::initializer_list<int32_t> corners) {
        out.u8(0);
        out.u8(0);
        writeColor(out, ColorRGBA(color.r, color.g, color.b, 1));
        int32_t written = 0;
        for (int32_t c : corners) {
            const uint32_t index = static_cast<uint32_t>(c + 1);
            for (int32_t b = width - 1; b >= 0; --b) out.u8(static_cast<uint8_t>(index >> (8 * b)));
            ++written;
        }
        for (; written < 4; ++written)
            for (int32_t b = 0; b < width; ++b) out.u8(0);
    };
    for (int32_t f = 0; f < faceCount; ++f) {
        const int32_t first = static_cast<int32_t>(faceStarts[static_cast<size_t>(f)]);
        const int32_t k = static_cast<int32_t>(faceStarts[static_cast<size_t>(f) + 1]) - first;
        if (k < 3) continue;
        auto c = [&](int32_t i) { return table.indexOf(first + i); };
        // Cuts the face into a fan around its first corner, two triangles at a time as one
        // quadrilateral. Six corners give (0, 1, 2, 3) and (0, 3, 4, 5); five give (0, 1, 2, 3)
        // and, from the odd case below, the triangle (0, 3, 4).
        for (int32_t i = 0; i < (k - 2) / 2; ++i) element({c(0), c(2 * i + 1), c(2 * i + 2), c(2 * i + 3)});
        if (k % 2 == 1) element({c(0), c(k - 2), c(k - 1)});
    }
    out.endChunk(at);
    out.endChunk(group);
}

// Builds the whole file in the IffWriter and hands it the path only in saveTo. An object or frame
// without faces ends the export before that, so nothing has been written under the path by then.
int32_t write_fact(const char* path, PtrArrayOf<MappedObject> list, bool best) {
    if (path == nullptr || *path == '\0') return -1;
    WaitCursor cursor(true);
    ArrowCursorOnExit arrow;
    const int32_t quality = best ? 1 : 0;

    IffWriter out;
    const size_t file = out.beginChunk("FORM");
    out.id("3DFL");
    const size_t header = out.beginChunk("FORM");
    out.id("FHDR");
    out.id("TVER");
    // The size of the TVER chunk, put out by hand: the zero word and the four bytes after it. Its
    // FHDR form is not one of those the import opens, so reading passes over it whole.
    out.u32(8);
    out.u32(0);
    for (uint8_t b : {0xB6, 0x63, 0xF2, 0x2F}) out.u8(b);
    out.endChunk(header);

    int64_t polygonsSeen = 0;
    for (int32_t i = 0; i < list.count(); ++i) {
        MappedObject* object = list.at(i);
        const bool cycling = isLayerCyclingObject(object);
        CurrentFrameGuard restore;
        const int32_t frames = cycling ? std::max(frameCount(), 1) : 1;
        for (int32_t f = 0; f < frames; ++f) {
            if (cycling) setCurrentFrame(f);
            MeshSink* mesh = object->getMesh(quality, nullptr);
            const SectionFaceCounts counts = mesh != nullptr ? countSectionFaces(*mesh) : SectionFaceCounts();
            for (int32_t p = 0; mesh != nullptr && p < mesh->polygonCount(); ++p)
                if (++polygonsSeen % 5000 == 0) cursor.step(1);
            int32_t first = -1, further = 0;
            for (int32_t s = 0; s < kSectionCount; ++s)
                if (counts.inSection[s] > 0) (first < 0 ? first = s : ++further);
            if (first < 0 && counts.unsectioned == 0) {
                diagOut("write_fact: no geometry to export!\n");
                return -1;
            }
            // Taken inside the frame loop, after setCurrentFrame, so that the placement belongs to
            // the same frame as the mesh.
            const Matrix4 world = object->worldMatrix();
            const Transform transform = object->transform();
            const Matrix4 local = object->transform().matrix();
            char frameText[32] = "";
            if (cycling) std::snprintf(frameText, sizeof frameText, "-Frm%d", f + 1);
            if (first < 0) {
                writeFactGroup(out, *mesh, -1, std::string("Quend Export") + frameText, 0, world, local, transform,
                               kGrey, nullptr);
                continue;
            }
            for (int32_t s = first; s < kSectionCount; ++s) {
                if (counts.inSection[s] == 0) continue;
                char sectionText[32];
                std::snprintf(sectionText, sizeof sectionText, "-Section %d", s + 1);
                const std::string name = std::string(object->name()) + frameText + sectionText;
                // The section's own material, for imported objects as for extruded ones.
                const MaterialX* material = object->material(s);
                const ColorRGBA color = material != nullptr ? material->diffuse() : kGrey;
                // The leading group carries the object's local matrix and the child count; those
                // after it have no children and an identity matrix, as they sit at the same place.
                // All of them get the same world matrix, which is the one the import goes by.
                writeFactGroup(out, *mesh, s, name, s == first ? further : 0, world,
                               s == first ? local : Matrix4::identity(), transform, color, material);
            }
        }
    }
    // The outermost form is closed last, after the groups it contains, and before the bytes are
    // saved.
    out.endChunk(file);
    if (out.saveTo(path) != 0) {
        diagOut("write_fact: unable to write '%s'.\n", path);
        return -1;
    }
    return 0;
}

} // namespace qx
