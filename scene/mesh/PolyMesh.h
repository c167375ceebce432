// PolyMesh: the indexed 3D mesh behind MeshSink, with its index lists cut from a pool of large blocks.
//
//   PolyMesh mesh;
//   int32_t v[3] = {mesh.addVertex(a), mesh.addVertex(b), mesh.addVertex(c)};
//   mesh.addPolygon(kPolygonFace, -1, 3, v, 0, nullptr, 0, nullptr);
//   mesh.computeNormals(30.0);   // corner normals merged across faces closer than 30 degrees
//
// Indices are never validated: whoever adds a polygon passes indices of existing elements.
#pragma once

#include "scene/core/Array.h"
#include "scene/math/Plane.h"
#include "scene/math/Vector3.h"
#include "scene/mesh/MeshSink.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace qx {

// Owns every index list of one mesh. Lists are never freed one by one: they are cut from blocks and the blocks go
// all together, so a mesh of many small polygons costs a handful of allocations. A clear keeps the blocks for the
// next lists, which fill them just as they would fresh ones.
class IndexPool {
public:
    explicit IndexPool(int32_t blockSize = 1024);
    ~IndexPool();
    IndexPool(const IndexPool&) = delete;
    IndexPool& operator=(const IndexPool&) = delete;

    // Stores a copy of n entries and returns where it went. A list longer than a block gets a block of its own
    // length, so no list ever runs past the end of its block. Inline for the lists that fit the current block: a
    // mesh build stores three lists for each of tens of thousands of polygons.
    int32_t* allocate(const int32_t* list, int32_t n) {
        if (n <= 0 || remaining_ < n) return allocateInNewBlock(list, n);
        int32_t* out = next_;
        copyList(out, list, n);
        next_ += n;
        remaining_ -= n;
        return out;
    }
    // A polygon's lists as one piece: the vertex list a, then b and c where they are given (null when not), n
    // entries each; the start of the piece. One test of the room left when the piece fits the current block.
    int32_t* allocateThree(const int32_t* a, const int32_t* b, const int32_t* c, int32_t n) {
        const int32_t total = n * (1 + (b ? 1 : 0) + (c ? 1 : 0));
        if (n <= 0 || remaining_ < total) return allocatePieceInNewBlock(a, b, c, n, total);
        int32_t* at = next_;
        copyList(at, a, n);
        int32_t* to = at + n;
        if (b) {
            copyList(to, b, n);
            to += n;
        }
        if (c) copyList(to, c, n);
        next_ += total;
        remaining_ -= total;
        return at;
    }
    // Room for n entries in the current block for the caller to write, or null, with nothing taken, when the block
    // has fewer left: the caller then stores its lists through allocate, which opens the new block.
    int32_t* takeInBlock(int32_t n) {
        if (n <= 0 || remaining_ < n) return nullptr;
        int32_t* out = next_;
        next_ += n;
        remaining_ -= n;
        return out;
    }
    // About this many more entries are to come (an upper bound does): the next blocks are sized by what is still
    // expected (half of it, up to a large block each), instead of growing from small ones by a share of what the
    // pool holds. A builder that knows its lists' size ahead so fills few blocks, the large ones backed by large
    // pages, and leaves little unused at the end of the last one.
    void expect(int64_t entries);
    void clear();
    // Exchanges everything two pools hold; the lists cut from them stay where they are.
    void swap(IndexPool& other) noexcept;

    int32_t blockSize() const { return blockSize_; }
    void setBlockSize(int32_t n) { blockSize_ = n; }
    // Blocks holding lists; blocks kept from before a clear wait for reuse and are not counted.
    int32_t blockCount() const { return used_; }
    int32_t remaining() const { return remaining_; }
    const int32_t* next() const { return next_; }
    // Where the next entries taken from the current block go, for a caller that writes them before taking them.
    int32_t* cursor() { return next_; }

private:
    // Most lists are triangles and quads: copied element by element, they cost less than a copy of any length.
    static void copyList(int32_t* out, const int32_t* list, int32_t n) {
        switch (n) {
        case 4:
            out[3] = list[3];
            [[fallthrough]];
        case 3:
            out[2] = list[2];
            out[1] = list[1];
            out[0] = list[0];
            break;
        default:
            std::memcpy(out, list, static_cast<size_t>(n) * sizeof(int32_t));
        }
    }
    int32_t* allocateInNewBlock(const int32_t* list, int32_t n);
    int32_t* allocatePieceInNewBlock(const int32_t* a, const int32_t* b, const int32_t* c, int32_t n, int32_t total);
    // Makes the next kept or a fresh block of at least size entries the current one.
    void openBlock(int32_t size);
    // Opens the block the next n entries go into, sized by what is expected or held.
    void openBlockFor(int32_t n);
    // Blocks of a stored block's size or more come from the large-block store.
    struct BlockFree {
        size_t largeBytes = 0; // 0 for a block of the ordinary heap
        void operator()(int32_t* entries) const noexcept {
            if (largeBytes > 0)
                freeLargeBlock(entries, largeBytes);
            else
                delete[] entries;
        }
    };
    struct Block {
        std::unique_ptr<int32_t[], BlockFree> entries;
        int32_t size;
    };
    // The first used_ hold lists; the rest are kept from before the last clear, to be used again in order: a mesh
    // rebuilt in place asks for the same blocks again.
    std::vector<Block> blocks_;
    int32_t used_ = 0;
    int64_t held_ = 0;        // entries of the blocks in use
    int64_t expectedEnd_ = 0; // the entries in lists expected when the builder is done (0: no expectation)
    int32_t blockSize_;
    int32_t* next_ = nullptr;
    int32_t remaining_ = 0;
};

class PolyMesh final : public MeshSink {
public:
    // A polygon's three index lists are one piece of the pool: the vertex list, then the texture list when the
    // polygon has one, then the normal list when it has one, count() entries each. The record says where the piece
    // starts and packs the corner count, the kind and which lists follow into one word: a scene of many models
    // holds millions of records, and one piece needs one pointer where three lists needed three.
    struct Polygon {
        static constexpr int32_t kCountBits = 26;
        // A longer polygon is refused (std::bad_alloc): its lists alone would take gigabytes.
        static constexpr int32_t kMaxCount = (1 << kCountBits) - 1;

        int32_t* lists;
        int32_t section;
        uint32_t shape; // count in the low bits, then the kind (a PolygonKind), kHasUV and kHasNormals

        int32_t count() const { return static_cast<int32_t>(shape & static_cast<uint32_t>(kMaxCount)); }
        int32_t kind() const { return static_cast<int32_t>((shape >> kCountBits) & kKindMask); }
        bool hasUVs() const { return (shape & kHasUV) != 0; }
        bool hasNormals() const { return (shape & kHasNormals) != 0; }
        // How many lists the piece holds (1 to 3).
        int32_t listCount() const { return 1 + (hasUVs() ? 1 : 0) + (hasNormals() ? 1 : 0); }
        int32_t* vertexList() const { return lists; }
        // Null when the polygon has no texture list.
        int32_t* uvList() const { return hasUVs() ? lists + count() : nullptr; }
        // Null when the polygon has no normal list.
        int32_t* normalList() const { return hasNormals() ? lists + (hasUVs() ? 2 : 1) * count() : nullptr; }

        void set(int32_t k, int32_t s, int32_t n, int32_t* piece, bool uvs, bool normals) {
            lists = piece;
            section = s;
            shape = static_cast<uint32_t>(n) | (static_cast<uint32_t>(k) & kKindMask) << kCountBits |
                    (uvs ? kHasUV : 0u) | (normals ? kHasNormals : 0u);
        }

    private:
        static constexpr uint32_t kKindMask = 0xF;
        static constexpr uint32_t kHasUV = 1u << 30;
        static constexpr uint32_t kHasNormals = 1u << 31;
    };
    static_assert(sizeof(Polygon) == 16, "a polygon record is a pointer and two words");

    PolyMesh();
    ~PolyMesh() override = default;
    // Records point into this mesh's own pool: copy with copyFrom.
    PolyMesh(const PolyMesh&) = delete;
    PolyMesh& operator=(const PolyMesh&) = delete;

    // Inline, as the builders call them for every vertex and polygon of a mesh; the class is final, so calls through
    // a PolyMesh are direct.
    int32_t addVertex(const Vector3& position) override { return vertices_.append(position); }
    int32_t addNormal(const Vector3& normal) override { return normals_.append(normal); }
    int32_t addUV(const Vector3& uv) override { return uvs_.append(uv); }
    // n more vertices, normals or texture coordinates for the caller to write in place, as a builder that makes a
    // whole ring at once does: the first of them. The pointer holds until that table grows again.
    Vector3* appendVertices(int32_t n) { return appendTo(vertices_, n); }
    Vector3* appendNormals(int32_t n) { return appendTo(normals_, n); }
    Vector3* appendUVs(int32_t n) { return appendTo(uvs_, n); }
    // A texture or normal list is kept only when it is as long as the vertex list.
    int32_t addPolygon(int32_t kind, int32_t section, int32_t nV, const int32_t* vertices, int32_t nUV,
                       const int32_t* uvs, int32_t nN, const int32_t* normals) override {
        if (nV < 0) nV = 0;
        if (nV > Polygon::kMaxCount) throw std::bad_alloc();
        const bool withUVs = nUV == nV && uvs;
        const bool withNormals = nN == nV && normals;
        int32_t* piece = pool_.allocateThree(vertices, withUVs ? uvs : nullptr, withNormals ? normals : nullptr, nV);
        // The record is written where it goes, once its lists are stored: an append copies it in through a test of
        // whether it lies inside the table.
        const int32_t i = polygons_.appendNew();
        polygons_[i].set(kind, section, nV, piece, withUVs, withNormals);
        return i;
    }
    // The polygon addPolygon(kind, section, n, v, n, uv, n, normals) would add, its lists written by the caller: the
    // record is appended and the vertex, texture and normal lists start at the returned entry, n and 2n after it.
    // Null, with nothing added, when the pool's current block has no room for all three or the polygon table none
    // for the record; addPolygon then stores them where it always would and grows the table. A mesh build adds tens
    // of thousands of side quads, each worth only a few stores.
    int32_t* addPolygonInPlace(int32_t kind, int32_t section, int32_t n) {
        const int32_t i = polygons_.count();
        if (i >= polygons_.capacity()) return nullptr;
        int32_t* at = pool_.takeInBlock(3 * n);
        if (at == nullptr) return nullptr;
        polygons_.setCount(i + 1);
        polygons_[i].set(kind, section, n, at, true, true);
        return at;
    }
    // A run of polygons of one corner count, each as addPolygonInPlace adds it, for a builder adding many in a row:
    // the run is held by the caller, so that writing a polygon touches nothing of the mesh but the entries it fills.
    // room says how many more fit before the polygon table or the pool's block would have to grow; nothing is added
    // until closeRun, and nothing else may be added to the mesh while a run is open.
    struct PolygonRun {
        Polygon* polygon; // where the next record goes
        int32_t* lists;   // where its vertex, texture and normal lists go
        int32_t corners;
        int32_t room;
        int32_t written;

        // The next polygon's record written; its three lists, corners entries each, are the caller's to fill from the
        // returned entry. Only while room > 0.
        int32_t* add(int32_t kind, int32_t section) {
            int32_t* at = lists;
            (polygon++)->set(kind, section, corners, at, true, true);
            lists += 3 * corners;
            --room;
            ++written;
            return at;
        }
    };
    PolygonRun openRun(int32_t corners) {
        const int32_t each = 3 * corners, tableRoom = polygons_.capacity() - polygons_.count();
        const int32_t poolRoom = each > 0 ? pool_.remaining() / each : 0;
        return PolygonRun{polygons_.data() + polygons_.count(), pool_.cursor(), corners,
                          tableRoom < poolRoom ? tableRoom : poolRoom, 0};
    }
    void closeRun(const PolygonRun& run) {
        if (run.written <= 0) return;
        polygons_.setCount(polygons_.count() + run.written);
        static_cast<void>(pool_.takeInBlock(3 * run.corners * run.written));
    }
    int32_t vertexCount() const override { return vertices_.count(); }
    int32_t uvCount() const override { return uvs_.count(); }
    int32_t normalCount() const override { return normals_.count(); }
    int32_t polygonCount() const override { return polygons_.count(); }
    const Vector3& getVertex(int32_t i) const override { return vertices_[i]; }
    const Vector3& getUV(int32_t i) const override { return uvs_[i]; }
    const Vector3& getNormal(int32_t i) const override { return normals_[i]; }
    void getPolygon(int32_t i, int32_t* kind, int32_t* section, int32_t* nV, int32_t* vertices, int32_t* nUV,
                    int32_t* uvs, int32_t* nN, int32_t* normals) const override;

    void clear();
    // Room for this many more vertices, normals and texture coordinates and polygons, for builders that know their
    // size ahead: each table then grows once instead of being copied at every step of its growth.
    void reserveMore(int32_t vertices, int32_t normals, int32_t uvs, int32_t polygons);
    // About this many more index entries are to come (a polygon of n corners with texture and normal lists takes
    // 3n): see IndexPool::expect.
    void expectIndexEntries(int64_t entries) { pool_.expect(entries); }
    // Cuts each table's room to what it holds, for a finished mesh that is kept: its tables grew step by step.
    void fitTables() {
        vertices_.shrink();
        normals_.shrink();
        uvs_.shrink();
        polygons_.shrink();
    }
    void copyFrom(const PolyMesh& other);
    // Exchanges everything two meshes hold, the blocks their lists are cut from included: a mesh built aside is
    // handed over without a copy.
    void swap(PolyMesh& other) noexcept;
    // Keeps only the vertices, texture vertices and normals some polygon uses, numbered in the order of their first
    // use over the polygons (each polygon's vertices, then its texture vertices, then its normals): what copying
    // every polygon into an empty mesh element by element gives, without a second mesh.
    void keepUsedInOrderOfUse();
    const Polygon& polygon(int32_t i) const { return polygons_[i]; }
    // Newell's plane of the polygon's positions; the zero plane for fewer than three corners or no area.
    Plane polygonPlane(int32_t i) const;
    // The plane's normal as the plane holds it (zero for a degenerate polygon).
    Vector3 polygonNormal(int32_t i) const;
    // Whether no corner's cross product of its two edges has a squared length above threshold (inline: the tangent
    // frames ask it of every polygon of a mesh).
    bool isPolygonDegenerate(int32_t i, double threshold) const {
        const Polygon& p = polygons_[i];
        const int32_t n = p.count();
        const int32_t* list = p.vertexList();
        for (int32_t k = 0; k < n; ++k) {
            const Vector3& cur = vertices_[list[k]];
            const Vector3& prev = vertices_[list[k == 0 ? n - 1 : k - 1]];
            const Vector3& next = vertices_[list[k + 1 == n ? 0 : k + 1]];
            if ((cur - prev).cross(cur - next).lengthSquared() > threshold) return false;
        }
        return true;
    }
    int32_t computeNormals(double creaseDegrees);

    const IndexPool& pool() const { return pool_; }
    const Array<Polygon>& polygons() const { return polygons_; }

private:
    // Gives every polygon of corners that has no normal list one (its entries to be written).
    void addNormalLists();
    static Vector3* appendTo(Array<Vector3>& table, int32_t n) {
        const int32_t at = table.count();
        if (n > 0) table.setCount(at + n);
        return table.data() + at;
    }

    IndexPool pool_;
    Array<Vector3> vertices_;
    Array<Vector3> normals_;
    Array<Vector3> uvs_;
    Array<Polygon> polygons_;
};

} // namespace qx
