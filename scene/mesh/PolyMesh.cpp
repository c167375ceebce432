#include "scene/mesh/PolyMesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <utility>
#include <vector>

namespace qx {

namespace {

// A fresh block holds at least this share of what the pool's blocks hold already, up to a large block's size: a
// large mesh's lists go into few blocks the system can back with large pages, instead of thousands of small ones
// each touched page by page, while the room left unused in the last block stays a small share of the whole.
constexpr int32_t kGrowthDivisor = 8;
constexpr auto kLargeBlockEntries = static_cast<int32_t>(kLargeBlockAlignment / sizeof(int32_t));

} // namespace

IndexPool::IndexPool(int32_t blockSize) : blockSize_(blockSize) {
    blocks_.reserve(256);
}

IndexPool::~IndexPool() = default;

void IndexPool::openBlock(int32_t size) {
    // A kept block serves when it is large enough; only the first size entries are cut from it, so the lists lie as
    // they would in a fresh block. One too small is replaced by a fresh block.
    const auto at = static_cast<size_t>(used_);
    if (at == blocks_.size() || blocks_[at].size < size) {
        // Left uninitialised: every entry is written before it is read.
        const size_t bytes = static_cast<size_t>(size) * sizeof(int32_t);
        Block fresh{isStoredBlock(bytes)
                        ? std::unique_ptr<int32_t[], BlockFree>(static_cast<int32_t*>(allocateLargeBlock(bytes)),
                                                                BlockFree{bytes})
                        : std::unique_ptr<int32_t[], BlockFree>(new int32_t[static_cast<size_t>(size)], BlockFree{0}),
                    size};
        if (at == blocks_.size())
            blocks_.push_back(std::move(fresh));
        else
            blocks_[at] = std::move(fresh);
    }
    next_ = blocks_[at].entries.get();
    remaining_ = size;
    ++used_;
    held_ += size;
}

void IndexPool::expect(int64_t entries) {
    expectedEnd_ = held_ - remaining_ + std::max<int64_t>(entries, 0);
}

void IndexPool::openBlockFor(int32_t n) {
    int32_t size = n > blockSize_ ? n : blockSize_;
    // Half the entries still expected, up to a large block's size: an expectation that is an upper bound leaves
    // its excess in the last block, and halving keeps that block small. Without an expectation, a share of what
    // is held.
    const int64_t expectedLeft = expectedEnd_ - (held_ - remaining_);
    const int64_t share =
        std::min<int64_t>(expectedLeft > 0 ? (expectedLeft + 1) / 2 : held_ / kGrowthDivisor, kLargeBlockEntries);
    if (share > size) size = static_cast<int32_t>(share);
    openBlock(size);
}

int32_t* IndexPool::allocateInNewBlock(const int32_t* list, int32_t n) {
    if (n <= 0) return next_;
    if (remaining_ < n) openBlockFor(n);
    int32_t* out = next_;
    std::memcpy(out, list, static_cast<size_t>(n) * sizeof(int32_t));
    next_ += n;
    remaining_ -= n;
    return out;
}

int32_t* IndexPool::allocatePieceInNewBlock(const int32_t* a, const int32_t* b, const int32_t* c, int32_t n,
                                            int32_t total) {
    if (n <= 0) return next_;
    openBlockFor(total);
    return allocateThree(a, b, c, n);
}

void IndexPool::swap(IndexPool& other) noexcept {
    std::swap(blocks_, other.blocks_);
    std::swap(used_, other.used_);
    std::swap(held_, other.held_);
    std::swap(expectedEnd_, other.expectedEnd_);
    std::swap(blockSize_, other.blockSize_);
    std::swap(next_, other.next_);
    std::swap(remaining_, other.remaining_);
}

void IndexPool::clear() {
    used_ = 0;
    held_ = 0;
    expectedEnd_ = 0;
    next_ = nullptr;
    remaining_ = 0;
}

PolyMesh::PolyMesh() : pool_(1024), vertices_(0, 100), normals_(0, 100), uvs_(0, 100), polygons_(0, 20) {
    pool_.setBlockSize(2048);
}

void PolyMesh::getPolygon(int32_t i, int32_t* kind, int32_t* section, int32_t* nV, int32_t* vertices, int32_t* nUV,
                          int32_t* uvs, int32_t* nN, int32_t* normals) const {
    const Polygon& p = polygons_[i];
    if (kind) *kind = p.kind();
    if (section) *section = p.section;
    const int32_t n = p.count();
    auto copyList = [n](const int32_t* list, int32_t* count, int32_t* out) {
        const int32_t kept = list ? n : 0;
        if (count) *count = kept;
        if (out && kept > 0) std::memcpy(out, list, static_cast<size_t>(kept) * sizeof(int32_t));
    };
    copyList(p.vertexList(), nV, vertices);
    copyList(p.uvList(), nUV, uvs);
    copyList(p.normalList(), nN, normals);
}

void PolyMesh::clear() {
    vertices_.setCount(0);
    normals_.setCount(0);
    uvs_.setCount(0);
    polygons_.setCount(0);
    pool_.clear();
    vertices_.setGrowStep(100);
    normals_.setGrowStep(100);
    uvs_.setGrowStep(100);
    polygons_.setGrowStep(20);
    pool_.setBlockSize(1024);
}

namespace {

template <class T>
void reserveMoreIn(Array<T>& table, int32_t more) {
    const int64_t wanted = static_cast<int64_t>(table.count()) + (more > 0 ? more : 0);
    // Only ever grows: a smaller capacity would cut the room already there. The room is not zeroed first: every
    // element is written as it is added.
    if (wanted > table.capacity() && wanted <= std::numeric_limits<int32_t>::max())
        table.setCapacityUnfilled(static_cast<int32_t>(wanted));
}

} // namespace

void PolyMesh::reserveMore(int32_t vertices, int32_t normals, int32_t uvs, int32_t polygons) {
    reserveMoreIn(vertices_, vertices);
    reserveMoreIn(normals_, normals);
    reserveMoreIn(uvs_, uvs);
    reserveMoreIn(polygons_, polygons);
}

void PolyMesh::copyFrom(const PolyMesh& other) {
    if (&other == this) return;
    clear();
    vertices_.appendAll(other.vertices_);
    uvs_.appendAll(other.uvs_);
    normals_.appendAll(other.normals_);
    if (other.polygons_.count() > 0) polygons_.setGrowStep(other.polygons_.count());
    for (const Polygon& p : other.polygons_) {
        const int32_t n = p.count();
        addPolygon(p.kind(), p.section, n, p.vertexList(), p.hasUVs() ? n : 0, p.uvList(), p.hasNormals() ? n : 0,
                   p.normalList());
    }
}

void PolyMesh::swap(PolyMesh& other) noexcept {
    pool_.swap(other.pool_);
    std::swap(vertices_, other.vertices_);
    std::swap(normals_, other.normals_);
    std::swap(uvs_, other.uvs_);
    std::swap(polygons_, other.polygons_);
}

namespace {

// Numbers the elements the lists use in the order of their first use, rewriting the lists: map[old] is the new
// number, -1 for an element no list uses. The count of used elements.
int32_t numberInOrderOfUse(const Array<PolyMesh::Polygon>& polygons, int32_t* (PolyMesh::Polygon::*list)() const,
                           std::vector<int32_t>& map) {
    int32_t next = 0;
    for (const PolyMesh::Polygon& p : polygons) {
        int32_t* entries = (p.*list)();
        if (entries == nullptr) continue;
        for (int32_t k = 0; k < p.count(); ++k) {
            int32_t& slot = map[static_cast<size_t>(entries[k])];
            if (slot < 0) slot = next++;
            entries[k] = slot;
        }
    }
    return next;
}

// Puts every used element of the table at its new number, in place, and cuts the table to the used ones: the
// unused take the numbers after them, so that the numbering is a permutation, which is followed cycle by cycle.
void permuteInPlace(Array<Vector3>& table, std::vector<int32_t>& map, int32_t used) {
    int32_t unused = used;
    for (int32_t& slot : map)
        if (slot < 0) slot = unused++;
    for (int32_t i = 0; i < table.count(); ++i) {
        while (map[static_cast<size_t>(i)] != i) {
            const int32_t to = map[static_cast<size_t>(i)];
            std::swap(table[i], table[to]);
            std::swap(map[static_cast<size_t>(i)], map[static_cast<size_t>(to)]);
        }
    }
    table.setCount(used);
}

} // namespace

void PolyMesh::keepUsedInOrderOfUse() {
    // Each table is renumbered where it is: a file of millions of elements is never held twice.
    struct Table {
        Array<Vector3>& elements;
        int32_t* (Polygon::*list)() const;
    };
    const Table tables[] = {
        {vertices_, &Polygon::vertexList}, {uvs_, &Polygon::uvList}, {normals_, &Polygon::normalList}};
    std::vector<int32_t> map;
    for (const Table& t : tables) {
        map.assign(static_cast<size_t>(t.elements.count()), -1);
        const int32_t used = numberInOrderOfUse(polygons_, t.list, map);
        permuteInPlace(t.elements, map, used);
    }
}

Plane PolyMesh::polygonPlane(int32_t i) const {
    const Polygon& p = polygons_[i];
    Plane plane;
    const int32_t count = p.count();
    if (count < 3) return plane;
    // Most polygons are small: their points are gathered on the stack, as the normals of millions are asked for.
    constexpr int32_t kOnStack = 16;
    Vector3 near[kOnStack];
    std::vector<Vector3> far;
    Vector3* points = near;
    if (count > kOnStack) {
        far.resize(static_cast<size_t>(count));
        points = far.data();
    }
    const int32_t* list = p.vertexList();
    for (int32_t k = 0; k < count; ++k) points[k] = vertices_[list[k]];
    plane.fromPolygon(points, count);
    return plane;
}

Vector3 PolyMesh::polygonNormal(int32_t i) const {
    return polygonPlane(i).normal;
}

namespace {

// Newell's normal of a polygon's corners, as Plane::fromPolygon gives it (zero for fewer than three corners or no
// area), without gathering the points or finding the plane's offset.
Vector3 newellNormal(const Array<Vector3>& vertices, const int32_t* list, int32_t count) {
    if (count < 3) return Vector3(0, 0, 0);
    Vector3 n(0, 0, 0);
    const Vector3* p = &vertices[list[count - 1]];
    for (int32_t i = 0; i < count; ++i) {
        const Vector3& c = vertices[list[i]];
        n.x += (p->y - c.y) * (p->z + c.z);
        n.y += (p->z - c.z) * (p->x + c.x);
        n.z += (p->x - c.x) * (p->y + c.y);
        p = &c;
    }
    const double len = n.length();
    return len == 0 ? Vector3(0, 0, 0) : n.scaled(1.0 / len);
}

} // namespace

void PolyMesh::addNormalLists() {
    int64_t entries = 0;
    bool missing = false;
    for (const Polygon& p : polygons_) {
        const bool adds = !p.hasNormals() && p.count() > 0;
        missing = missing || adds;
        entries += static_cast<int64_t>(p.count()) * (p.listCount() + (adds ? 1 : 0));
    }
    if (!missing) return;
    // A polygon's lists are one piece, so a list cannot be added behind them where they lie: every polygon's piece
    // is stored again, with room for its normals, in a pool sized for all of them.
    IndexPool grown(pool_.blockSize());
    grown.expect(entries);
    for (Polygon& p : polygons_) {
        const int32_t n = p.count();
        if (n <= 0) {
            // Its piece lay in the pool given up below; it names no entry.
            p.set(p.kind(), p.section, 0, nullptr, p.hasUVs(), p.hasNormals());
            continue;
        }
        // The normal slots take the vertex list as a stand-in: they are all written before they are read.
        int32_t* piece =
            grown.allocateThree(p.vertexList(), p.uvList(), p.hasNormals() ? p.normalList() : p.vertexList(), n);
        p.set(p.kind(), p.section, n, piece, p.hasUVs(), true);
    }
    pool_.swap(grown);
}

int32_t PolyMesh::computeNormals(double creaseDegrees) {
    const double limit = std::cos(creaseDegrees * 0.01745329278);

    size_t cornerCount = 0;
    for (const Polygon& p : polygons_) cornerCount += static_cast<size_t>(p.count());
    if (cornerCount > static_cast<size_t>(std::numeric_limits<int32_t>::max())) throw std::bad_alloc();
    addNormalLists();

    // The working tables are written whole before they are read: sized once, not cleared, and taken from the
    // large-block store when large, whose pages a former build has touched already.
    Array<Vector3> faceNormals(0, 100);
    faceNormals.setCapacityUnfilled(polygons_.count());
    faceNormals.setCount(polygons_.count());
    // Corners per vertex, counted one place on (bucket[v + 1]) so that the running sums below give each vertex's
    // first slot. Indices are those of existing vertices (the mesh's rule).
    const int32_t vertexCount = vertices_.count();
    Array<int32_t> bucket(0, 100);
    bucket.setCapacityUnfilled(vertexCount + 1);
    bucket.setCount(vertexCount + 1);
    std::fill(bucket.begin(), bucket.end(), 0);

    // One pass over the polygons: every corner's normal slot emptied, its vertex counted, and the face's normal.
    for (int32_t i = 0; i < polygons_.count(); ++i) {
        const Polygon& p = polygons_[i];
        const int32_t n = p.count();
        const int32_t* vertexList = p.vertexList();
        if (n > 0) {
            int32_t* normalList = p.normalList();
            for (int32_t k = 0; k < n; ++k) {
                normalList[k] = -1;
                ++bucket[vertexList[k] + 1];
            }
        }
        faceNormals[i] = newellNormal(vertices_, vertexList, n);
    }
    for (int32_t v = 1; v <= vertexCount; ++v) bucket[v] += bucket[v - 1];

    // A corner of a polygon; polygon is -1 once the corner has joined a normal. Which vertex it belongs to is
    // the bucket it lies in.
    struct Corner {
        int32_t polygon, position;
    };
    // The corners ordered by vertex, then by position in their polygon, equal pairs in polygon order, so the seed of
    // a vertex is always its first polygon. Counted into one bucket per vertex (polygon order is kept within each),
    // then each bucket is put in position order stably: what a stable sort of all corners gives, without sorting
    // millions of them. Placing a corner moves its vertex's start on, so that afterwards bucket[v] is where vertex
    // v's corners end.
    Array<Corner> corners(0, 100);
    corners.setCapacityUnfilled(static_cast<int32_t>(cornerCount));
    corners.setCount(static_cast<int32_t>(cornerCount));
    for (int32_t i = 0; i < polygons_.count(); ++i) {
        const Polygon& p = polygons_[i];
        const int32_t* vertexList = p.vertexList();
        for (int32_t k = 0; k < p.count(); ++k) corners[bucket[vertexList[k]]++] = {i, k};
    }

    normals_.setCount(0);
    // About a normal per vertex of a smooth mesh: the table grows past it only at creases.
    if (vertexCount > normals_.capacity()) normals_.setCapacityUnfilled(vertexCount);
    auto byPosition = [](const Corner& a, const Corner& b) { return a.position < b.position; };
    std::vector<int32_t*> members;
    int32_t begin = 0;
    for (int32_t v = 0; v < vertexCount; ++v) {
        const int32_t end = bucket[v];
        if (end == begin) continue; // a vertex no polygon uses (the table may be empty)
        Corner* const first = corners.data() + begin;
        Corner* const last = corners.data() + end;
        begin = end;
        if (last - first > 32) {
            // A vertex that many polygons share gets the library's stable sort.
            std::stable_sort(first, last, byPosition);
        } else {
            // Most vertices have a handful of corners: an insertion sort, stable, serves them.
            for (Corner* c = first + 1; c < last; ++c) {
                const Corner moving = *c;
                Corner* at = c;
                for (; at > first && moving.position < (at - 1)->position; --at) *at = *(at - 1);
                *at = moving;
            }
        }
        for (Corner* s = first; s < last; ++s) {
            if (s->polygon < 0) continue;
            const Vector3 seedFace = faceNormals[s->polygon];
            Vector3 sum = seedFace;
            members.clear();
            members.push_back(polygons_[s->polygon].normalList() + s->position);
            for (Corner* c = s + 1; c < last; ++c) {
                if (c->polygon < 0) continue;
                const Vector3& face = faceNormals[c->polygon];
                // Always against the seed's face, never the running sum, so a fan of gently turning faces cannot
                // drag one shared normal around a sharp edge.
                if (seedFace.dot(face) >= limit) {
                    sum += face;
                    members.push_back(polygons_[c->polygon].normalList() + c->position);
                    c->polygon = -1;
                }
            }
            const int32_t index = normals_.append(sum.normalized());
            for (int32_t* slot : members) *slot = index;
        }
    }
    return 0;
}

} // namespace qx
