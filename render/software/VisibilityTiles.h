// VisibilityTiles: the hidden-surface stage of the software renderer. The faces of every enabled object become
// screen triangles on the supersampled screen (aaGrid x aaGrid subpixels per pixel), binned into square tiles; one
// tile at a time they are scan-converted into per-subpixel fragment lists ordered front to back, and each output
// pixel resolves into a small tree of surface records (which triangle, over what share of the pixel, where inside
// the triangle, with which texture footprint).
//
//   VisibilityTiles vis(scene, settings, nullptr);          // null camera: the scene's "dflt_cam"
//   for (int32_t i = 0; i < vis.tileCount(); ++i) {
//       VisibilityTile* tile = vis.getTile(i);
//       for (py = tile->py0 .. tile->py1) for (px = ...) shade(tile->pixelSurfaces(px, py));
//       vis.releaseTile(i);
//   }
//
// Screen coordinates are subpixels, X to the right and Y upwards; subpixel (x, y) is sampled at (x + 0.5, y + 0.5).
// Faces of any corner count are cut into fans with buffers sized per polygon; faces under three corners and corners
// naming missing vertices are dropped. Only one tile's fragments exist at a time.
//
// The binned triangles are stored once for the whole screen, each as the few numbers that name it; a tile lists the
// ones it reaches and makes their screen corners and planes when it is first prepared, in working memory the tiles
// being prepared at a time share out, so a frame of millions of triangles holds a few dozen bytes of each. A caller
// that makes many frames passes the same VisibilityMemory to each: its blocks keep their capacity, so a frame does
// not ask the system for fresh pages (which costs more than the binning itself).
#pragma once

#include "render/software/TileTriangleList.h"
#include "scene/math/Matrix4.h"
#include "scene/math/Vector3.h"

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace qx {

class CameraX;
class MappedObject;
class SceneX;
struct RenderSettings;

struct TriangleRef {
    MappedObject* object = nullptr;
    int32_t polygon = 0;
    int32_t fan = 0;
    int32_t flags = 0; // bit 0 opaque, bit 1 faces the camera
    static constexpr int32_t kOpaque = 1;
    static constexpr int32_t kFacesCamera = 2;
    bool isOpaque() const { return (flags & kOpaque) != 0; }
    bool facesCamera() const { return (flags & kFacesCamera) != 0; }
};

// A linear function of the screen: ax X + ay Y + a0.
struct ScreenPlane {
    double ax = 0, ay = 0, a0 = 0;
    double at(double x, double y) const { return ax * x + ay * y + a0; }
};

// A binned triangle set up for scan conversion.
struct BinnedTriangle {
    double screen[3][2];
    TriangleRef ref;
    // The triangle's number among those binned on the whole screen (binning order), shared by every tile it reaches.
    int32_t screenIndex = 0;
    // Depth D (orthographic) or 1 / D (perspective); u and v (times 1 / D for perspective cameras).
    ScreenPlane depthPlane, uPlane, vPlane;
};

// Plain data without initialisers: the tiles' pools hand out fragments by the thousand, and every field is written
// when one is made.
struct Fragment {
    int32_t triangle;
    float depth;
    int32_t opaque;
    Fragment* next;
};

struct SurfaceRecord {
    int32_t triangle = 0;
    float coverage = 0;
    float u = 0, v = 0;
    float cornerU[4] = {0, 0, 0, 0};
    float cornerV[4] = {0, 0, 0, 0};
    SurfaceRecord* other = nullptr;
    SurfaceRecord* behind = nullptr;
};

// A binned triangle as the frame keeps it: its object (by its place among the frame's objects), polygon and fan and,
// for a triangle the near plane cut into two, which of the two it is; its block keeps the corners' vertex numbers
// where the mesh cannot give them at once. The same numbers give the same screen corners and planes each time it is
// set up. The object's place and the flags share one number: a frame bins millions of these.
struct BinnedRef {
    int32_t objectAndFlags; // the object's place times kObjectStep, plus TriangleRef's flags and kSecondPiece
    int32_t polygon;
    int32_t fan;
    static constexpr int32_t kSecondPiece = 4;
    static constexpr int32_t kObjectStep = 8;
    // Objects a frame can bin: the place of each must leave room for the flags.
    static constexpr int32_t kMaxObjects = INT32_MAX / kObjectStep;
    int32_t object() const { return objectAndFlags / kObjectStep; }
    int32_t flags() const { return objectAndFlags % kObjectStep; }
    static int32_t pack(int32_t object, int32_t flags) { return object * kObjectStep + flags; }
};

// The triangles of a run of polygons in binning order.
struct TriangleBlock {
    std::vector<BinnedRef> triangles;
    // The corners' vertex numbers of each triangle; none when every face of the run has three corners, which its
    // mesh gives as the polygon's own list (the model meshes of a large scene are such).
    std::vector<std::array<int32_t, 3>> corners;
    int32_t first = 0; // the screenIndex of triangles[0]
    int32_t tried = 0; // triangles that came to binning, off the screen or not
};

// A binned triangle's box of subpixels: first and last column, first and last row.
using SubpixelBox = std::array<int32_t, 4>;

// Runs of polygons cut into triangles before the tiles take them in: the boxes that say which tiles a triangle
// reaches are kept for this many runs at a time, not for the whole screen.
constexpr int32_t kRunsBinned = 256;

// A tile keeps about this many set-up triangles (152 bytes each) while it scan converts: a tile that lists more sets
// up again those it needs again rather than holding them all.
constexpr int32_t kSetupsKept = 8192;

// A tile's triangle while the tile is prepared: the subpixel rows its box spans, found again from its screen corners
// when the tile is first prepared, so that a band of rows passes over the triangles it does not reach.
struct VisibilityTileEntry {
    int32_t row0, row1;
};

// The working memory of a tile while it is prepared: fragment blocks, fragment lists, spans, surface records. A tile
// borrows one when it is prepared and gives it back when it is released, so the next tile (and the next frame)
// reuses the memory instead of asking the system for it again.
struct TileWork {
    std::vector<std::unique_ptr<Fragment[]>> blocks;
    std::vector<Fragment*> heads, lists;
    std::deque<SurfaceRecord> surfaces;
    std::vector<double> spanMin, spanMax;
    std::vector<VisibilityTileEntry> entries;
    std::vector<int32_t> slots, held;
    std::vector<std::unique_ptr<BinnedTriangle[]>> setup;
};

// What a VisibilityTiles fills, kept by the caller from one frame to the next (see above). Its contents belong to
// the VisibilityTiles made with it while that lives.
struct VisibilityMemory {
    std::vector<TriangleBlock> blocks;
    // The runs binned at a time (at least 1), and the boxes of their triangles.
    int32_t runsBinned = kRunsBinned;
    std::vector<std::vector<SubpixelBox>> boxes;
    // The set-up triangles a tile keeps while it scan converts before it starts its scratch afresh (at least 1).
    int32_t setupsKept = kSetupsKept;
    // The fragments a subpixel's list keeps, nearest first; 0 keeps them all. A caller that reads only the nearest
    // few (the shadow map reads two) keeps its tiles' fragments bounded by their subpixels, not by the scene: those
    // kept are the ones the whole list would begin with.
    int32_t fragmentsKept = 0;
    // Tiles are prepared on several threads: each takes a spare under the lock, at most one per thread at a time.
    std::mutex spareLock;
    std::vector<std::unique_ptr<TileWork>> spareWork;
};

class VisibilityTiles;

class VisibilityTile {
public:
    static constexpr int32_t kFragmentBlock = 1024;
    // Set-up triangles are kept in blocks of this many, which stay where they are until the scratch starts afresh:
    // once the memory's setupsKept are held, the next triangle to scan convert does that.
    static constexpr int32_t kSetupBlock = 1024;

    VisibilityTile(VisibilityTiles* owner, int32_t x0, int32_t x1, int32_t y0, int32_t y1, int32_t grid);
    ~VisibilityTile();
    VisibilityTile(const VisibilityTile&) = delete;
    VisibilityTile& operator=(const VisibilityTile&) = delete;

    // The surface tree of output pixel (px, py), or null when no subpixel of it holds a fragment. Valid until the
    // next call.
    SurfaceRecord* pixelSurfaces(int32_t px, int32_t py);
    // Scan-converts the tile's triangles into the subpixel rows of output pixel rows pyFirst..pyLast only (held to the
    // tile), dropping the fragments of rows prepared before. A tile made a band of rows at a time keeps the fragments
    // of a few rows in the processor's caches; each subpixel's list is the one a whole-tile prepare makes.
    void prepareRows(int32_t pyFirst, int32_t pyLast);
    // The fragment list of subpixel (x, y) in absolute subpixel coordinates, or null (also outside the prepared rows).
    Fragment* fragmentListAt(int32_t x, int32_t y) const;
    // The heads of subpixel row y (a prepared row), from x0 on.
    const Fragment* const* fragmentRow(int32_t y) const {
        return &heads_[static_cast<size_t>(y - rowsY0_) * static_cast<size_t>(x1 - x0 + 1)];
    }
    // The tile's triangles in binning order; fragments and surface records name them by their place here, set up
    // for the asker.
    int32_t triangleCount() const { return static_cast<int32_t>(triangles_.size()); }
    BinnedTriangle triangle(int32_t k) const;
    // Triangles set up since the tile was last prepared from its start: a measure of the scratch's work.
    int64_t setupCount() const { return setups_; }

    int32_t px0, px1, py0, py1; // output pixels, inclusive
    int32_t x0, x1, y0, y1;     // subpixels, inclusive
    int32_t grid;

private:
    friend class VisibilityTiles;
    void prepare();
    void prepareSubpixelRows(int32_t first, int32_t last);
    void listEntries();
    // Tile triangle k set up, from the scratch or made into it; the reference holds until the scratch starts afresh,
    // which only a scan conversion's next triangle does.
    const BinnedTriangle& setUpTriangle(int32_t k);
    void forgetSetups();
    void rasterize(int32_t k);
    // Most subpixels of a scene of opaque surfaces are empty or take a nearer opaque fragment: that much is done here,
    // in the scan-conversion loop, and the rest (see-through surfaces, a fragment behind) in insertBehind.
    void insert(Fragment*& head, const Fragment& fragment) {
        if (head == nullptr) {
            head = newFragment();
            *head = fragment;
            head->next = nullptr;
            return;
        }
        insertBehind(head, fragment);
    }
    void insertBehind(Fragment*& head, const Fragment& fragment);
    // insertBehind for lists held to fragmentsKept_ fragments: a fragment that would lie behind them is dropped, and
    // one that goes before the last of a full list takes the last one's place in memory.
    void insertKept(Fragment*& head, const Fragment& fragment);
    Fragment* newFragment() {
        if (freeInBlock_ == 0) addBlock();
        return &blocks_[blocksUsed_ - 1][static_cast<size_t>(kFragmentBlock - freeInBlock_--)];
    }
    void addBlock();
    // Resolves the grid x grid fragment lists at scratch_[at...]; the lists of the surfaces beside and behind are
    // pushed above them and popped when done.
    SurfaceRecord* resolve(int32_t X0, int32_t Y0, size_t at);

    VisibilityTiles* owner_;
    // From the first prepare on, the working memory below goes back to the owner's spares when the tile goes.
    bool borrowed_ = false;
    std::vector<std::unique_ptr<Fragment[]>> blocks_;
    size_t blocksUsed_ = 0;
    int32_t freeInBlock_ = 0;
    // The memory's fragmentsKept, read when the tile is prepared.
    int32_t fragmentsKept_ = 0;
    // The subpixel rows the fragment lists hold (none before the first prepare).
    int32_t rowsY0_ = 0, rowsY1_ = -1;
    std::vector<Fragment*> heads_;
    std::vector<Fragment*> scratch_;
    std::deque<SurfaceRecord> surfaces_;
    std::vector<double> spanMin_, spanMax_;
    TileTriangleList triangles_; // screen indices, in binning order
    // From the first prepare on: each triangle's entry, its place in the set-up scratch (-1 when not there), the
    // triangle each scratch place holds, and the scratch.
    std::vector<VisibilityTileEntry> entries_;
    std::vector<int32_t> slots_, held_;
    std::vector<std::unique_ptr<BinnedTriangle[]>> setup_;
    bool listed_ = false;
    int64_t setups_ = 0;
    // The block of binned triangles the last set-up triangle was found in.
    size_t refBlock_ = 0;
};

class VisibilityTiles {
public:
    // Projects and bins every enabled object; camera null means the scene's "dflt_cam". A scene without that camera
    // gives no tiles (and a diagnostic). Raises the allocation failure when memory runs out. memory, when given, holds
    // the binned triangles (what it held before is dropped, its capacity kept); otherwise the tiles keep their own.
    VisibilityTiles(SceneX& scene, const RenderSettings& settings, CameraX* camera, VisibilityMemory* memory = nullptr);
    ~VisibilityTiles();
    VisibilityTiles(const VisibilityTiles&) = delete;
    VisibilityTiles& operator=(const VisibilityTiles&) = delete;

    int32_t tileCount() const { return static_cast<int32_t>(nonEmptyTiles_.size()); }
    VisibilityTile* getTile(int32_t i);
    // getTile without its diagnostic: tiles may be prepared on several threads at once, each tile on one.
    VisibilityTile* prepareTile(int32_t i);
    // Non-empty tile i as it is, for a caller that prepares it a band of rows at a time (prepareRows); null past the
    // end. Each tile on one thread at a time.
    VisibilityTile* tileToPrepare(int32_t i);
    // The triangles binned into non-empty tile i (0 for a tile given back): a measure of its work.
    int32_t tileTriangleCount(int32_t i) const;
    void releaseTile(int32_t i);
    void freeAllTiles();

    int32_t width() const { return W_; }
    int32_t height() const { return H_; }
    int32_t tileSide() const { return tileSide_; }
    int32_t allTileCount() const { return static_cast<int32_t>(tiles_.size()); }
    const VisibilityTile* tileAt(int32_t index) const { return tiles_[static_cast<size_t>(index)].get(); }
    int32_t triangleCount() const { return triangleCount_; }
    // The triangles binned on the whole screen (those whose box reaches a tile); screenIndex runs below it.
    int32_t binnedCount() const { return binnedCount_; }
    // Calls f(ref) with the TriangleRef of every binned triangle in binning order (screenIndex 0, 1, ...).
    template <typename F>
    void forEachBinned(F&& f) const {
        for (size_t b = 0; b < usedBlocks_; ++b)
            for (const BinnedRef& r : memory_->blocks[b].triangles) f(refOf(r));
    }
    // What each binned triangle is, by its screenIndex (a list made for the asker).
    std::vector<TriangleRef> binnedTriangles() const;
    bool perspective() const { return perspective_ != 0; }
    CameraX* camera() const { return camera_; }
    bool hasCamera() const { return camera_ != nullptr; }
    // Camera-space point to screen (X, Y) with the depth D = -z as the third coordinate.
    Vector3 project(const Vector3& p) const;
    // The subpixel scale of the screen: subpixels per camera-space unit.
    double scaleX() const { return sx_; }
    double scaleY() const { return sy_; }
    double lens() const { return lens_; }

private:
    friend class VisibilityTile;
    struct ObjectInput;
    // Swaps a spare working memory into the tile's, or the tile's back into a spare.
    void lendWork(VisibilityTile& tile);
    void takeBackWork(VisibilityTile& tile);
    void addObjects();
    void addPolygons(int32_t object, int32_t first, int32_t end, TriangleBlock& out,
                     std::vector<SubpixelBox>& boxes) const;
    // Bins ref, whose corners are the vertices corners, in camera space p; its block keeps the corners when asked.
    void addTriangle(const BinnedRef& ref, const std::array<int32_t, 3>& corners, bool keepCorners, const Vector3 p[3],
                     TriangleBlock& out, std::vector<SubpixelBox>& boxes) const;
    // The planes of ref, whose corners in camera space are p, its TriangleRef's flags and its corners cut by the near
    // plane (0, 3 or 4: pieces q0 q1 q2 and q0 q2 q3); false when it has no planes.
    bool startTriangle(const BinnedRef& ref, const Vector3 p[3], BinnedTriangle& t, Vector3 q[4], int32_t& count) const;
    bool makePlanes(const Vector3 corners[3], const Vector3 screen[3], BinnedTriangle& t, double plane[4]) const;
    // The corners p cut by the near plane, as startTriangle gives them; their count.
    int32_t clipToNear(const Vector3 p[3], Vector3 q[4]) const;
    // The screen corners of piece (0 or 1) of the cut corners q; false when one is not finite.
    bool pieceCorners(const Vector3 q[4], int32_t piece, double screen[3][2]) const;
    // The subpixels the screen corners span, held to the screen; false when they span none.
    bool boxOf(const double screen[3][2], SubpixelBox& box) const;
    // The rows of the box binning found for the block's triangle at.
    void rowsOf(const TriangleBlock& block, size_t at, int32_t& row0, int32_t& row1) const;
    // The corners of the block's triangle at in camera space.
    void cornersOf(const TriangleBlock& block, size_t at, Vector3 p[3]) const;
    TriangleRef refOf(const BinnedRef& r) const;
    // The block of binned triangle screenIndex; block is where to look first, and is set to where it was found.
    const TriangleBlock& blockOf(int32_t screenIndex, size_t& block) const;
    // Binned triangle screenIndex, of the given block, set up.
    void setUp(int32_t screenIndex, const TriangleBlock& block, BinnedTriangle& t) const;

    double pixelAspect_ = 1;
    // Before the tiles: they give their working memory back to it when they go.
    std::unique_ptr<VisibilityMemory> ownMemory_;
    VisibilityMemory* memory_ = nullptr;
    // The enabled objects with meshes and their matrices to camera space, for the tiles to set their triangles up.
    std::vector<ObjectInput> objects_;
    std::vector<std::unique_ptr<VisibilityTile>> tiles_;
    std::vector<int32_t> nonEmptyTiles_;
    double sx_ = 1, sy_ = 1;
    int32_t W_ = 0, H_ = 0;
    int32_t perspective_ = 1;
    double lens_ = 1, nearClip_ = 0;
    CameraX* camera_ = nullptr;
    int32_t cutBehindOpaque_ = 1;
    int32_t triangleCount_ = 0;
    int32_t binnedCount_ = 0;
    size_t usedBlocks_ = 0; // the memory's blocks that hold this frame's triangles
    int32_t tileSide_ = 1;
    int32_t tilesDown_ = 1;
};

} // namespace qx
