/*
 * Imports C4D scene files into a scene and exports mapped objects as such a file, both built from
 * nested chunks of an id word, a size word and content. On import, read_c4d hands the bytes to
 * readC4dBytes, which checks the header and the chain of top-level chunks before C4dReader makes
 * any scene member. The reader works in file order and collects material names as it goes, so an
 * object can name only a material whose chunk came earlier; write_c4d therefore puts materials
 * first, then objects, then two fixed chunks. Coordinates change the sign of Z in both directions.
 * Sizes are written ahead of the content, so each size formula must change together with the
 * writes it counts.
 */
#include "modelio/C4dFile.h"

#include "modelio/IffCursor.h"
#include "modelio/LightWaveFile.h"
#include "modelio/ModelIoCommon.h"
#include "scene/core/Diagnostics.h"
#include "scene/material/MaterialX.h"
#include "scene/member/FrameValues.h"
#include "scene/member/MappedObject.h"
#include "scene/member/SceneInterface.h"
#include "scene/member/TransformNode.h"
#include "scene/mesh/PolyMesh.h"
#include "scene/object/ObjectP.h"
#include "scene/platform/WaitCursor.h"
#include "shapes/mesh/MeshConversions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace qx {

namespace {

constexpr uint32_t kObjectChunk = 5020;
constexpr uint32_t kMaterialChunk = 5703;
constexpr uint32_t kVersion = 5190;
constexpr uint32_t kOldestVersion = 5000;
constexpr int32_t kWideIndices = 65536; // from this many points on, polygons name their points in four bytes
constexpr const char* kDefaultMaterial = "defaultMtl";
// The longest name that still leaves room for the final NUL in a buffer of kNameBufferSize bytes.
constexpr size_t kLongestName = SceneInterface::kNameBufferSize - 1;

void writeVector(IffWriter& out, double x, double y, double z) {
    out.f32(static_cast<float>(x));
    out.f32(static_cast<float>(y));
    out.f32(static_cast<float>(z));
}

// Writes a 16-bit length and then the characters without a NUL, cutting text beyond 65535
// characters. Callers that state a chunk size must count with the same cap, as writeC4dMaterial
// and writeC4dObject do for l.
void writeString(IffWriter& out, std::string_view text) {
    const size_t n = std::min<size_t>(text.size(), 0xFFFF);
    out.u16(static_cast<uint16_t>(n));
    out.raw(text.data(), n);
}

// The channel record shared by sub-chunks 5900 and 5908: colour, brightness, no texture, mixing and the fixed
// texture settings.
void writeChannel(IffWriter& out, double r, double g, double b) {
    // With the empty string these writes come to 66 bytes: 12 + 4 + 2 + 4 + 4 + 12 and seven words
    // of 4. The sizes stated in writeC4dMaterial and the channel lambda in readMaterial rely on
    // this layout.
    writeVector(out, r, g, b);
    out.f32(1.0f);
    writeString(out, "");
    out.f32(0.0f);
    out.u32(2);
    writeVector(out, 0.5, 0.5, 0.5);
    out.u32(0xFFFFFFFFu);
    for (int i = 0; i < 4; ++i) out.u32(0);
    out.u32(1);
    out.u32(0);
}

// Id 0 and size 0, the 8 bytes at which nextChunk stops. The size of the enclosing chunk counts
// them too.
void endChunk(IffWriter& out) {
    out.u32(0);
    out.u32(0);
}

// Every polygon as fans of at most four corners around its first: (c0, c1, c2, c3), (c0, c3, c4, c5), ..., and a
// last triangle for an odd count. Pieces keep the polygon's kind and section; fewer than three corners give none.
void cutToQuadrilaterals(const MeshSink& src, PolyMesh& dst) {
    // The lists are copied whole and in order into a dst that starts empty, so the polygons'
    // indices stay valid there.
    for (int32_t i = 0; i < src.vertexCount(); ++i) dst.addVertex(src.getVertex(i));
    for (int32_t i = 0; i < src.uvCount(); ++i) dst.addUV(src.getUV(i));
    for (int32_t i = 0; i < src.normalCount(); ++i) dst.addNormal(src.getNormal(i));
    std::vector<int32_t> v, t, n, pv, pt, pn;
    for (int32_t i = 0; i < src.polygonCount(); ++i) {
        int32_t kind = 0, section = 0, cv = 0, ct = 0, cn = 0;
        // This first call asks for the counts alone, so that the index arrays can be sized before
        // the second call fills them.
        src.getPolygon(i, &kind, &section, &cv, nullptr, &ct, nullptr, &cn, nullptr);
        if (cv < 3) continue;
        v.resize(static_cast<size_t>(cv));
        t.resize(static_cast<size_t>(std::max(ct, 0)));
        n.resize(static_cast<size_t>(std::max(cn, 0)));
        src.getPolygon(i, &kind, &section, &cv, v.data(), &ct, t.data(), &cn, n.data());
        // UV and normal indices are carried over only when there is one for each corner, since the
        // pieces pick them by corner number.
        const bool withUV = ct == cv, withNormals = cn == cv;
        // Each step uses up two more corners. Five corners give (0, 1, 2, 3) at s = 0 and, as the
        // break stops at k = 5, the triangle (0, 3, 4) at s = 2; six corners give two
        // quadrilaterals.
        for (int32_t s = 0; s + 2 < cv; s += 2) {
            pv.clear(), pt.clear(), pn.clear();
            for (int32_t k : {0, s + 1, s + 2, s + 3}) {
                if (k >= cv) break;
                pv.push_back(v[static_cast<size_t>(k)]);
                if (withUV) pt.push_back(t[static_cast<size_t>(k)]);
                if (withNormals) pn.push_back(n[static_cast<size_t>(k)]);
            }
            const int32_t count = static_cast<int32_t>(pv.size());
            dst.addPolygon(kind, section, count, pv.data(), withUV ? count : 0, pt.data(), withNormals ? count : 0,
                           pn.data());
        }
    }
}

// ---- import

struct C4dObjectRead {
    std::string name;
    bool named = false;
    Vector3 origin, axis0{1, 0, 0}, axis1{0, 1, 0}, axis2{0, 0, 1};
    Vector3 translation, scale{1, 1, 1}, rotation;
    // Set once a whole 5021 has been read; only then does makeObject build a matrix from origin
    // and the axes.
    bool placed = false;
    std::vector<Vector3> points, uvs;
    struct Face {
        int32_t count;
        // Indices into points and, when withUV is set, the same numbers into uvs. A triangle
        // leaves the fourth at 0, and -1 marks an index too large for int32_t.
        int32_t corners[4];
        // True if the object already held UVs when this face was read, so the order of the
        // sub-chunks matters here.
        bool withUV;
    };
    std::vector<Face> faces;
    uint32_t materialIndex = 0;
};

// The three reads are separate declarators because that fixes their order; as arguments of the
// constructor call they could run in any order.
Vector3 readVector(IffCursor& c) {
    const float x = c.f32(), y = c.f32(), z = c.f32();
    return Vector3(x, y, z);
}

// A string with its stated length; the text keeps at most maxKeep characters.
std::string readString(IffCursor& c, size_t maxKeep) {
    const uint16_t length = c.u16();
    std::string text;
    // All stated characters are read, also those beyond maxKeep, so the cursor ends right behind
    // the string. With a length of 40 and a maxKeep of 31, 40 bytes are consumed and 31 kept.
    for (uint16_t i = 0; i < length && !c.failed(); ++i) {
        const uint8_t ch = c.u8();
        if (text.size() < maxKeep) text.push_back(static_cast<char>(ch));
    }
    // A string cut off by the end of the data comes back empty; callers ask failed() to tell that
    // from a name that is really empty.
    if (c.failed()) return std::string();
    // A NUL would cut the name short of what the file says: the name ends there.
    text.resize(std::strlen(text.c_str()));
    return text;
}

// Passes over a string with its stated length, failing the cursor when the data ends inside it.
void passString(IffCursor& c) {
    const uint16_t length = c.u16();
    c.pass(length);
}

// Reads a chunk header from c: id and content; false at the end chunk or at the end of the bytes.
bool nextChunk(IffCursor& c, uint32_t& id, IffCursor& content) {
    // A header takes 8 bytes, so a shorter rest counts as the end of the list and not as an error.
    if (c.remaining() < 8) return false;
    const uint32_t word = c.u32();
    const uint32_t size = c.u32();
    // The top byte is the level that C4dWriteChunkHeader shifts in: 0x0100139C is chunk 5020 at
    // level 1.
    id = word & 0x00FFFFFFu;
    if (id == 0) return false;
    // The content gets a cursor of its own, so the walk goes on at the next header however much of
    // it a handler reads.
    content = c.take(size);
    return true;
}

// Whether the chunks after the header are whole and end in the end chunk: a file cut short, inside a chunk or
// between two, would otherwise pass for a smaller model.
bool chunksReachEndChunk(IffCursor c) {
    // The cursor is a copy, so the caller's own stays at the first chunk for C4dReader::run. Only
    // this one level is checked; sub-chunks that are too short are met by the failed() and count
    // checks of the read methods.
    while (c.remaining() >= 8) {
        const uint32_t word = c.u32();
        const uint32_t size = c.u32();
        if ((word & 0x00FFFFFFu) == 0) return true;
        if (size > c.remaining()) return false;
        c.pass(size);
    }
    return false;
}

// Walks the top-level chunks once, making an object or a material as each one is met. The root and
// its owner must not be null, since scene_ is taken from the root in the constructor. The path and
// the created array must outlive the reader, which holds only a pointer and a reference to them.
class C4dReader {
public:
    C4dReader(const char* path, TransformNode* root, PtrArrayOf<ObjectP>& created)
        : path_(path), root_(root), scene_(root->owner()), created_(created) {}

    void run(IffCursor file);

private:
    void readObject(IffCursor content);
    void readMaterial(IffCursor content);
    void makeObject(C4dObjectRead& read);

    const char* path_;
    TransformNode* root_;
    SceneInterface* scene_;
    PtrArrayOf<ObjectP>& created_;
    // Names of the materials made, in file order and as the scene holds them after any renaming.
    // Each 5703 chunk adds an entry, even one without usable sub-chunks, so that the material
    // numbers in the objects stay in step.
    std::vector<std::string> materialNames_;
    WaitCursor cursor_{true};
};

void C4dReader::run(IffCursor file) {
    int64_t count = 0;
    uint32_t id = 0;
    IffCursor content;
    while (nextChunk(file, id, content)) {
        if (++count % 20 == 0) cursor_.step(1);
        if (id == kObjectChunk)
            readObject(content);
        else if (id == kMaterialChunk)
            readMaterial(content);
    }
}

// Collects the sub-chunks first and makes the object at the end, when points, faces and placement
// are all known. Repeated lists of points, UVs or faces add up, while a repeated 5021 or 5616
// replaces the earlier values.
void C4dReader::readObject(IffCursor content) {
    C4dObjectRead read;
    uint32_t id = 0;
    IffCursor sub;
    while (nextChunk(content, id, sub)) {
        switch (id) {
        case 5021: {
            sub.pass(8); // two words before the placement vectors
            Vector3 v[7];
            for (Vector3& x : v) x = readVector(sub);
            std::string name = readString(sub, kLongestName);
            // Everything is read before anything is stored, so a chunk that is too short leaves
            // the defaults and placed at false. The break leaves the switch, and the walk goes on
            // with the next sub-chunk.
            if (sub.failed()) break;
            read.origin = Vector3(v[0].x, v[0].y, -v[0].z);
            read.axis0 = Vector3(v[1].x, v[1].y, -v[1].z);
            read.axis1 = Vector3(v[2].x, v[2].y, -v[2].z);
            // Mirroring Z affects both the coordinates and the third axis itself, so this row
            // keeps its Z and turns X and Y: (0.6, 0, 0.8) becomes (-0.6, 0, 0.8), while (0, 0, 1)
            // stays as it is.
            read.axis2 = Vector3(-v[3].x, -v[3].y, v[3].z);
            read.translation = Vector3(v[4].x, v[4].y, -v[4].z);
            read.scale = v[5];
            read.rotation = Vector3(v[6].x, v[6].y, -v[6].z);
            read.name = std::move(name);
            read.named = true;
            read.placed = true;
            break;
        }
        case 5600: {
            const uint32_t n = sub.u32();
            sub.pass(4);
            // The count is held to what the chunk holds: a false count allocates nothing.
            const size_t count = std::min<size_t>(n, sub.remaining() / 12);
            for (size_t i = 0; i < count; ++i) {
                const Vector3 p = readVector(sub);
                read.points.emplace_back(p.x, p.y, -p.z);
            }
            break;
        }
        case 5601:
        case 5602:
        case 5653:
        case 5654: {
            const int32_t corners = id == 5601 || id == 5653 ? 3 : 4;
            const bool wide = id == 5653 || id == 5654;
            const uint32_t n = sub.u32();
            sub.pass(4);
            const size_t bytes = static_cast<size_t>(corners) * (wide ? 4 : 2);
            // A triangle takes 6 or 12 bytes, a quadrilateral 8 or 16. With 20 bytes left in a
            // 5601, a stated count of 1000 is held to 20 / 6 = 3 faces.
            const size_t count = std::min<size_t>(n, sub.remaining() / bytes);
            for (size_t i = 0; i < count; ++i) {
                C4dObjectRead::Face f{corners, {0, 0, 0, 0}, !read.uvs.empty()};
                for (int32_t k = 0; k < corners; ++k) {
                    const uint32_t index = wide ? sub.u32() : sub.u16();
                    // An index that int32_t cannot hold becomes -1, so that the range check in
                    // makeObject drops its face.
                    f.corners[k] = index > INT32_MAX ? -1 : static_cast<int32_t>(index);
                }
                read.faces.push_back(f);
            }
            break;
        }
        case 5618: {
            const uint32_t n = sub.u32();
            // The zero word and the two single bytes that writeC4dObject puts between the count
            // and the UVs.
            sub.pass(4 + 1 + 1);
            const size_t count = std::min<size_t>(n, sub.remaining() / 8);
            for (size_t i = 0; i < count; ++i) {
                const float u = sub.f32(), v = sub.f32();
                read.uvs.emplace_back(u, v, 0);
            }
            break;
        }
        case 5616: {
            // The 67 bytes ahead of the material number: two words, three vectors, four floats,
            // three single bytes and one more word.
            sub.pass(8 + 36 + 16 + 3 + 4);
            const uint32_t index = sub.u32();
            if (!sub.failed()) read.materialIndex = index;
            break;
        }
        default:
            break; // 5100, 5612 and the rest carry nothing the import keeps
        }
    }
    makeObject(read);
}

// Makes the object under a free name, then fills in mesh, transform and material. The object is
// already in the scene and in created_ while this runs, so one that turns out empty has to be
// taken back at the end.
void C4dReader::makeObject(C4dObjectRead& read) {
    char name[SceneInterface::kNameBufferSize] = {};
    std::snprintf(name, sizeof name, "%s", read.named && !read.name.empty() ? read.name.c_str() : "C4D Object");
    // Keeps the name as it was before uniqueName may change it.
    const std::string original = name;
    if (scene_->isLiveName(name)) scene_->uniqueName(name);
    auto* object = new ObjectP(scene_, name);
    object->setOrigName(original.c_str());
    // The root is a member of the scene read into, and a new object is nobody's ancestor: the move is
    // never refused.
    (void)object->setParentByName(root_->name());
    object->setFileName(path_);
    created_.push(object);

    PolyMesh mesh;
    for (const Vector3& p : read.points) mesh.addVertex(p);
    for (const Vector3& t : read.uvs) mesh.addUV(t);
    const int32_t nV = mesh.vertexCount(), nT = mesh.uvCount();
    for (const C4dObjectRead::Face& f : read.faces) {
        bool inRange = true, uvInRange = f.withUV;
        for (int32_t k = 0; k < f.count; ++k) {
            inRange = inRange && f.corners[k] >= 0 && f.corners[k] < nV;
            // One corner number serves both point and UV. With 4 points and 3 UVs the triangle (0,
            // 1, 3) is kept but goes in without UVs, since 3 is not below nT.
            uvInRange = uvInRange && f.corners[k] >= 0 && f.corners[k] < nT;
        }
        // A face naming a point the object does not have is dropped.
        if (!inRange) continue;
        mesh.addPolygon(kPolygonFace, 0, f.count, f.corners, uvInRange ? f.count : 0, f.corners, 0, nullptr);
    }
    copyMesh(mesh, object->mesh(), 0);

    Transform& transform = object->transform();
    transform.setTranslate(read.translation);
    transform.setRotate(read.rotation);
    transform.setScale(read.scale);
    if (read.placed) transform.setMatrix(Matrix4::fromAxes(read.origin, read.axis0, read.axis1, read.axis2));
    // Material numbers count from 1 over the materials read so far; 0 or one past them names none.
    if (read.materialIndex >= 1 && read.materialIndex <= materialNames_.size())
        object->setMaterial(0, materialNames_[read.materialIndex - 1].c_str());

    // The test looks at the finished mesh, so an object whose faces were all dropped above goes
    // too. Its pointer was the last one pushed, which is why pop removes the right entry, and
    // created_ is left with no pointer to a deleted object.
    if (object->mesh().polygonCount() == 0 || object->mesh().vertexCount() == 0) {
        created_.pop();
        delete object;
        return;
    }
    object->mesh().computeNormals(MappedObject::defaultHardShadingAngle());
    object->updateMesh(1);
}

// Gathers the values in locals and makes the material whatever was found: a sub-chunk that is
// missing or too short leaves its value as initialised here.
void C4dReader::readMaterial(IffCursor content) {
    std::string name;
    Vector3 color;
    float transparency = 0, v = 0, strength = 0;
    uint32_t id = 0;
    IffCursor sub;
    // Reads the record writeChannel writes and returns its first vector. The string in the middle
    // is passed by its own stated length, so a record that does name a texture still leaves the
    // cursor at the values behind it.
    auto channel = [](IffCursor& c) {
        const Vector3 first = readVector(c);
        c.pass(4);
        passString(c);
        c.pass(4 + 4 + 12 + 7 * 4);
        return first;
    };
    while (nextChunk(content, id, sub)) {
        if (id == 5704) {
            std::string text = readString(sub, kLongestName);
            if (!sub.failed()) name = std::move(text);
        } else if (id == 5900) {
            const Vector3 c = channel(sub);
            if (!sub.failed()) color = c;
        } else if (id == 5902) {
            sub.pass(12); // a colour the import does not keep
            const float t = sub.f32();
            if (!sub.failed()) transparency = t;
        } else if (id == 5908) {
            channel(sub); // passed over: the value and strength follow it
            const float value = sub.f32(), s = sub.f32();
            if (!sub.failed()) v = value, strength = s;
        }
    }
    char buffer[SceneInterface::kNameBufferSize] = {};
    // The bound is one less than the buffer, so the dot added below still fits, and the last byte
    // of the zero-filled buffer remains as the NUL.
    std::snprintf(buffer, sizeof buffer - 1, "%s", name.empty() ? "C4D Material" : name.c_str());
    if (scene_->isLiveName(buffer)) {
        const size_t n = std::strlen(buffer);
        // A taken name ending in a digit gets a dot before uniqueName works on it, so Wall2 is
        // handed over with a dot behind the 2.
        if (n > 0 && buffer[n - 1] >= '0' && buffer[n - 1] <= '9') buffer[n] = '.';
        scene_->uniqueName(buffer);
    }
    auto* material = new MaterialX(scene_, buffer);
    material->setDiffuse(
        ColorRGBA(static_cast<float>(color.x), static_cast<float>(color.y), static_cast<float>(color.z), 1.0f));
    material->setTransparency(transparency);
    // Reverses the mapping in writeC4dMaterial: an exponent of 50 is written as 1 - 50 * 0.005 =
    // 0.75 and comes back as 0.25 * 200 = 50.
    material->setSpecular((1.0 - v) * 200.0, strength);
    materialNames_.emplace_back(material->name());
}

} // namespace

// The level shares a word with the id, so the id must stay below 2^24. The size is that of the
// content, without these 8 bytes.
void C4dWriteChunkHeader(IffWriter& out, uint32_t id, uint32_t level, uint32_t size) {
    out.u32((level << 24) + id);
    out.u32(size);
}

void writeC4dMaterial(IffWriter& out, const MaterialX& material) {
    const std::string_view name = material.name();
    const std::span<const uint8_t> preview = c4dPreviewJpeg();
    const size_t l = std::min<size_t>(name.size(), 0xFFFF), j = preview.size();
    // 195 is 8 + 19 for sub-chunk 5704, 8 + 66 for 5900, 8 + 78 for 5908 and 8 for the end chunk;
    // the name and the preview add l and j bytes.
    C4dWriteChunkHeader(out, kMaterialChunk, 0, static_cast<uint32_t>(l + 195 + j));
    // 19 is the 2-byte length of the name, the 13 single bytes and the 4-byte size of the preview.
    C4dWriteChunkHeader(out, 5704, 0, static_cast<uint32_t>(l + 19 + j));
    writeString(out, name);
    for (uint8_t b : {1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1}) out.u8(b);
    out.u32(static_cast<uint32_t>(j));
    out.raw(preview.data(), j);
    const ColorRGBA& d = material.diffuse();
    C4dWriteChunkHeader(out, 5900, 0, 66);
    writeChannel(out, d.r, d.g, d.b);
    double exponent = 0, strength = 0;
    material.specular(exponent, strength);
    // The 66 bytes of the channel record and the three words behind it.
    C4dWriteChunkHeader(out, 5908, 0, 78);
    writeChannel(out, 1.0, 1.0, 1.0);
    out.f32(static_cast<float>(1.0 - exponent * 0.005));
    out.f32(static_cast<float>(strength));
    out.u32(0);
    endChunk(out);
}

// Writes one section of the mesh, or with section -1 the faces without one, as a complete object
// chunk. The transform is taken by value because it is overwritten for all but section 0. The
// table must already hold the materials, since the chunk names its material by the index found
// there.
void writeC4dObject(IffWriter& out, const MeshSink& mesh, int32_t section, std::string_view name,
                    const Matrix4& worldMatrix, Transform transform, float angle, std::string_view materialName,
                    const LwoNameTable& table) {
    PolyMesh copy, expanded;
    copyMesh(mesh, copy, section);
    // Points and UVs go out as parallel lists that the faces address with a single number, so the
    // code below relies on the expanded mesh having a UV for each point under the same index.
    expandMeshCorners(copy, expanded);
    // Each kind goes into a chunk of its own. Polygons with any other corner count are not
    // written, so the caller cuts the mesh beforehand, as write_c4d does. The pointers lead into
    // expanded, which must not change until the indices are out.
    std::vector<const PolyMesh::Polygon*> quads, triangles;
    for (int32_t i = 0; i < expanded.polygonCount(); ++i) {
        const PolyMesh::Polygon& p = expanded.polygon(i);
        if (p.count() == 4)
            quads.push_back(&p);
        else if (p.count() == 3)
            triangles.push_back(&p);
    }
    const size_t n = static_cast<size_t>(expanded.vertexCount());
    const size_t q = quads.size(), t = triangles.size();
    const bool wide = n >= static_cast<size_t>(kWideIndices);
    const size_t indexSize = wide ? 4 : 2;
    // A list that is not empty costs 16 bytes for header, count and zero word, plus its indices:
    // two quadrilaterals with two-byte indices take 16 + 2 * 4 * 2 = 32.
    const size_t polygonBytes = (q > 0 ? 16 + q * 4 * indexSize : 0) + (t > 0 ? 16 + t * 3 * indexSize : 0);
    const size_t l = std::min<size_t>(name.size(), 0xFFFF);
    // Only the first section's chunk states the object's own transform; every other one, the faces without a
    // section too, states a neutral one beside the world matrix. Only sections after the first carry sub-chunk 5629.
    const bool ownTransform = section == 0;
    const bool laterSection = section > 0;
    // Must equal the bytes written below, as a reader finds the next chunk by it. Each point costs
    // 8 bytes for its UV and 12 for its position. 251 covers the headers and fixed parts of 5100,
    // 5021, 5618, 5600, 5612 and 5616 and the end chunk.
    const size_t size = l + 20 * n + 251 + polygonBytes + (laterSection ? 16 : 0);

    C4dWriteChunkHeader(out, kObjectChunk, 0, static_cast<uint32_t>(size));
    C4dWriteChunkHeader(out, 5100, 0, 0);
    C4dWriteChunkHeader(out, 5021, 0, static_cast<uint32_t>(l + 94));
    out.u32(ownTransform ? 0 : 1);
    out.u32(4);
    if (!ownTransform) {
        // The neutral transform's pivot is 0, so its points are written as they are and the world matrix alone
        // puts them in place (relative to the object's own pivot they would land off by the turned pivot).
        transform.setOrigin(Vector3(0, 0, 0));
        transform.setTranslate(Vector3(0, 0, 0));
        transform.setRotate(Vector3(0, 0, 0));
        transform.setScale(Vector3(1, 1, 1));
    }
    // The stated origin is where the pivot lies in the world. With a pivot at X = 1, a matrix that
    // only moves by 10 along X and a point at X = 3, the origin is 11 and the point is written as
    // 2: 11 + 2 gives the same 13 as 10 + 3.
    const Vector3 origin = Matrix4::transformPoint(worldMatrix, transform.origin());
    writeVector(out, origin.x, origin.y, -origin.z);
    const Vector3 r0 = worldMatrix.row(0), r1 = worldMatrix.row(1), r2 = worldMatrix.row(2);
    writeVector(out, r0.x, r0.y, -r0.z);
    writeVector(out, r1.x, r1.y, -r1.z);
    writeVector(out, -r2.x, -r2.y, r2.z);
    const Vector3 ownPivot = transform.origin(), scale = transform.scale(), rotation = transform.rotate();
    writeVector(out, ownPivot.x, ownPivot.y, -ownPivot.z);
    writeVector(out, scale.x, scale.y, scale.z);
    writeVector(out, rotation.x, rotation.y, -rotation.z);
    writeString(out, name);

    auto polygons = [&](const std::vector<const PolyMesh::Polygon*>& list, uint32_t narrowId, uint32_t wideId,
                        int32_t corners) {
        // An empty list writes not even a header, in line with the 0 it adds to polygonBytes.
        if (list.empty()) return;
        C4dWriteChunkHeader(out, wide ? wideId : narrowId, 0,
                            static_cast<uint32_t>(8 + list.size() * static_cast<size_t>(corners) * indexSize));
        out.u32(static_cast<uint32_t>(list.size()));
        out.u32(0);
        for (const PolyMesh::Polygon* p : list)
            for (int32_t k = 0; k < corners; ++k) {
                if (wide)
                    out.u32(static_cast<uint32_t>(p->vertexList()[k]));
                else
                    out.u16(static_cast<uint16_t>(p->vertexList()[k]));
            }
    };
    polygons(quads, 5602, 5654, 4);
    polygons(triangles, 5601, 5653, 3);

    C4dWriteChunkHeader(out, 5618, 0, static_cast<uint32_t>(8 * n + 10));
    out.u32(static_cast<uint32_t>(n));
    out.u32(0);
    out.u8(0);
    out.u8(0);
    for (size_t i = 0; i < n; ++i) {
        const Vector3& uv = expanded.getUV(static_cast<int32_t>(i));
        out.f32(static_cast<float>(uv.x));
        out.f32(static_cast<float>(uv.y));
    }
    C4dWriteChunkHeader(out, 5600, 0, static_cast<uint32_t>(12 * n + 8));
    out.u32(static_cast<uint32_t>(n));
    out.u32(0);
    // Points are relative to the pivot the chunk states, so that pivot times the matrix puts them back in place.
    for (size_t i = 0; i < n; ++i) {
        const Vector3 p = expanded.getVertex(static_cast<int32_t>(i)) - ownPivot;
        writeVector(out, p.x, p.y, -p.z);
    }
    if (laterSection) {
        C4dWriteChunkHeader(out, 5629, 0, 8);
        out.u32(0);
        out.u32(0);
    }
    C4dWriteChunkHeader(out, 5612, 0, 12);
    out.u32(0);
    out.u32(0);
    // The crease angle in radians, as readers of the format take it.
    out.f32(static_cast<float>(angle * M_PI / 180.0));
    C4dWriteChunkHeader(out, 5616, 0, 71);
    out.u32(0);
    out.u32(0);
    writeVector(out, 0, 0, 0);
    writeVector(out, 100, 100, 100);
    writeVector(out, 0, 0, 0);
    for (float f : {0.0f, 0.0f, 1.0f, 1.0f}) out.f32(f);
    out.u8(1);
    out.u8(0);
    out.u8(0);
    out.u32(2);
    const int32_t index = materialName.empty() ? -1 : table.indexOf(materialName);
    // A name that is not found and index 0 are both written as 0, which makeObject takes as no
    // material.
    out.u32(index > 0 ? static_cast<uint32_t>(index) : 0);
    endChunk(out);
}

// Writes the same content for each export. The values add up to the stated 132 bytes, so adding
// one or changing its width needs a new size.
void writeDefaultChunk2000(IffWriter& out) {
    C4dWriteChunkHeader(out, 2000, 0, 132);
    writeVector(out, 600.0, 400.0, -600.0);
    writeVector(out, 1.0, 1.0, 1.0);
    out.f32(0.7853982f);
    out.f32(-0.4363323f);
    out.f32(0.0f);
    out.f32(50.0f);
    for (uint32_t v : {0u, 0u, 3u}) out.u32(v);
    out.f32(1.0f);
    writeVector(out, 0, 0, 0);
    out.u32(5);
    for (uint8_t b : {0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 1, 1}) out.u8(b);
    out.u32(25);
    out.f32(0.0f);
    out.f32(1.0f);
    for (int i = 0; i < 3; ++i) out.u32(0);
    out.u32(5);
    for (int i = 0; i < 5; ++i)
        for (uint8_t b : {1, 1, 1, 0}) out.u8(b);
}

// Fixed content again. The 163 bytes are 60 for the first fifteen words, 4 for the two empty
// strings, 28 for the next seven words and 71 for the rest.
void writeDefaultChunk4000(IffWriter& out) {
    C4dWriteChunkHeader(out, 4000, 0, 163);
    for (uint32_t v : {3u, 320u, 240u, 3u, 1u, 6u, 2u, 2u, 2u, 0u, 6u, 6u, 0u, 0u, 25u}) out.u32(v);
    writeString(out, "");
    writeString(out, "");
    for (uint32_t v : {0u, 3u, 0u, 0u, 0u, 0u, 0u}) out.u32(v);
    out.u8(0);
    out.u8(1);
    out.u32(4);
    out.f32(1.0f);
    for (uint8_t b : {1, 1, 1, 1, 1, 0, 0, 0, 0}) out.u8(b);
    out.f32(4.0f);
    out.f32(3.0f);
    for (int i = 0; i < 3; ++i) out.f32(1.0f);
    for (float f : {0.15f, 0.0f, 1.0f, 0.0f, 1.0f}) out.f32(f);
    for (uint32_t v : {0u, 36u, 3u}) out.u32(v);
}

// Makes all its checks before the reader touches the scene, so an error return leaves no half-read
// model and created as it was. The path serves for messages and as the file name of the objects,
// and may be null.
ReadError readC4dBytes(const uint8_t* data, size_t size, const char* path, TransformNode* root,
                       PtrArrayOf<ObjectP>& created) {
    if (root == nullptr || root->owner() == nullptr) return noSceneToReadInto(path);
    const char* shown = path != nullptr ? path : "";
    IffCursor file(data, size);
    const uint32_t magic = file.u32();
    file.pass(4); // the length word: the chunk walk below checks what follows instead
    const uint32_t type = file.u32();
    const uint32_t version = file.u32();
    if (file.failed()) return ReadError::format(ReadCode::kTruncated, "%s: the file ends inside its header.", shown);
    if (magic != iffId("MC50") || type != iffId("DOK5"))
        return ReadError::format(ReadCode::kUnknownFormat, "%s is no C4D scene file.", shown);
    if (version < kOldestVersion)
        return ReadError::format(ReadCode::kUnsupported, "%s: C4D file version %u; version %u and later are read.",
                                 shown, version, kOldestVersion);
    if (!chunksReachEndChunk(file))
        return ReadError::format(ReadCode::kTruncated, "%s: the file ends before its end chunk.", shown);
    {
        // The inner block ends the reader, and with it its wait cursor, before the arrow cursor is
        // restored.
        C4dReader reader(shown, root, created);
        reader.run(file);
    }
    WaitCursor::restoreArrowCursor();
    return ReadError();
}

ReadError read_c4d(const char* path, TransformNode* root, PtrArrayOf<ObjectP>& created) {
    std::vector<uint8_t> bytes;
    if (ReadError e = loadBinaryFile(path, bytes); !e.ok()) return e;
    return readC4dBytes(bytes.data(), bytes.size(), path, root, created);
}

// Builds the whole file in memory and saves it last, so a return of -1 for missing geometry leaves
// the file at path untouched. Returns 0 once the file is saved. The list must hold no null
// entries, as its objects are used unchecked.
int32_t write_c4d(const char* path, PtrArrayOf<MappedObject> list, float angle, bool best) {
    if (path == nullptr || *path == '\0') return -1;
    WaitCursor cursor(true);
    ArrowCursorOnExit arrow;
    const int32_t quality = best ? 1 : 0;

    IffWriter out;
    // Holds the place of the four header words, which are patched at the end, when the length is
    // known.
    for (int i = 0; i < 4; ++i) out.u32(0);
    LwoNameTable table;
    // Goes in ahead of the real materials, so index 0 stays free to mean none. A material with
    // this very name counts as listed and gets no chunk.
    table.add(kDefaultMaterial);

    // Material pass: each material of a section, once, before the objects that use it.
    for (int32_t i = 0; i < list.count(); ++i) {
        MappedObject* object = list.at(i);
        for (int32_t s = 0; s < kSectionCount; ++s) {
            MaterialX* m = object->material(s);
            // Materials are told apart by name alone: a second one with a listed name is not
            // written, and objects using it refer to the first.
            if (m == nullptr || table.indexOf(m->name()) >= 0) continue;
            table.add(m->name());
            writeC4dMaterial(out, *m);
        }
    }

    int64_t facesSeen = 0;
    for (int32_t i = 0; i < list.count(); ++i) {
        MappedObject* object = list.at(i);
        const bool cycling = isLayerCyclingObject(object);
        // Declared inside the loop, so its scope spans the frame changes made for one object and
        // also ends on the early return below.
        CurrentFrameGuard restore;
        const int32_t frames = cycling ? std::max(frameCount(), 1) : 1;
        for (int32_t f = 0; f < frames; ++f) {
            // Must come before the mesh, matrix and transform are fetched, so that they belong to
            // frame f.
            if (cycling) setCurrentFrame(f);
            PolyMesh cut;
            // Without a mesh, cut stays empty and the export ends in the return below.
            if (MeshSink* mesh = object->getMesh(quality, nullptr)) cutToQuadrilaterals(*mesh, cut);
            const SectionFaceCounts counts = countSectionFaces(cut);
            for (int32_t p = 0; p < cut.polygonCount(); ++p)
                if (cut.polygon(p).kind() == kPolygonFace && ++facesSeen % 5000 == 0) cursor.step(1);
            const bool any = counts.anySectioned();
            // A single object or frame without faces ends the whole export, not just its own part.
            if (!any && counts.unsectioned == 0) {
                diagOut("write_c4d: no geometry to export!%s", "\r\n");
                return -1;
            }
            const Matrix4 world = object->worldMatrix();
            const Transform transform = object->transform();
            char frameText[32] = "";
            if (cycling) std::snprintf(frameText, sizeof frameText, "-Frm%d", f + 1);
            // Section -1 is used only when no face has a section; the one chunk written then names
            // no material.
            if (!any) {
                writeC4dObject(out, cut, -1, std::string("Quend Export") + frameText, world, transform, angle, "",
                               table);
                continue;
            }
            for (int32_t s = 0; s < kSectionCount; ++s) {
                if (counts.inSection[s] == 0) continue;
                char sectionText[32];
                // Sections and frames count from 1 in names: the second section of a cycling
                // object Wheel in its first frame is called Wheel-Frm1-Section 2.
                std::snprintf(sectionText, sizeof sectionText, "-Section %d", s + 1);
                MaterialX* m = object->material(s);
                writeC4dObject(out, cut, s, std::string(object->name()) + frameText + sectionText, world, transform,
                               angle, m != nullptr ? std::string_view(m->name()) : "", table);
            }
        }
    }
    writeDefaultChunk2000(out);
    writeDefaultChunk4000(out);
    endChunk(out);
    out.patchU32(0, iffId("MC50"));
    // Counts what follows the 16 header bytes, the end chunk included: a file of 1000 bytes states
    // 984.
    out.patchU32(4, static_cast<uint32_t>(out.size() - 16));
    out.patchU32(8, iffId("DOK5"));
    out.patchU32(12, kVersion);
    if (out.saveTo(path) != 0) {
        diagOut("write_c4d: unable to write '%s'.\n", path);
        return -1;
    }
    return 0;
}

} // namespace qx
