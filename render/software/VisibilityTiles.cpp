/*
 * Cuts the meshes of a scene's enabled objects into triangles, bins them to screen tiles and
 * resolves each tile's pixels into surface records. The constructor does the whole binning and
 * keeps only a compact reference per triangle; planes and screen corners are worked out again from
 * the mesh when a tile needs them, so meshes must not change while tiles are in use. A tile is
 * first prepared, which scan-converts its triangles into depth-sorted fragment lists, one per
 * subpixel; pixelSurfaces() then peels those lists into a tree of records. Tiles borrow their
 * working buffers from a VisibilityMemory and give them back when destroyed, so that memory has to
 * outlive them.
 */
#include "render/software/VisibilityTiles.h"

#include "render/software/TileWorkers.h"

#include "scene/camera/CameraX.h"
#include "scene/core/Diagnostics.h"
#include "scene/doc/SceneX.h"
#include "scene/material/MaterialX.h"
#include "scene/member/MappedObject.h"
#include "scene/mesh/MeshSink.h"
#include "scene/ports/RenderViewPort.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <new>

namespace qx {

namespace {

// Screen coordinates are held inside this range before they become integers: a corner projected from near the
// eye lands arbitrarily far away, and a conversion of such a value would be undefined.
constexpr double kCoordinateLimit = 1.0e9;
// A screen cut into more tiles than this (a tiny tile area from project text on a huge frame) gets wider tiles.
constexpr int64_t kMaxTiles = 1 << 20;
// The largest supersampled side; the render size is held to 30,000 pixels and the grid to 5 by its readers.
constexpr double kMaxSubpixels = 1.0e6;
// Start values of a row's span: the minimum begins at +1e20 and the maximum at -1e20, so a row
// that no edge reaches keeps lo > hi and is skipped.
constexpr double kEmptySpan = 1.0e20;

// Rounds toward zero, not down: 2.8 gives 2 and -0.3 gives 0. A NaN gives 0, since clamp would
// pass it on to the conversion.
int32_t truncTo(double v) {
    if (!(v == v)) return 0;
    return static_cast<int32_t>(std::clamp(v, -kCoordinateLimit, kCoordinateLimit));
}

// The smallest and largest of a coordinate (0 for x, 1 for y) of a triangle's screen corners, held to the
// coordinate limit.
void rangeOf(const double screen[3][2], int32_t axis, double& lo, double& hi) {
    lo = kCoordinateLimit;
    hi = -kCoordinateLimit;
    for (int32_t k = 0; k < 3; ++k) {
        lo = std::min(lo, screen[k][axis]);
        hi = std::max(hi, screen[k][axis]);
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Set-up

// An enabled object's mesh, the matrix that takes its vertices to camera space and whether each polygon is opaque.
// A vertex is carried to camera space where a triangle is set up, not kept so for the frame: a frame of a large
// scene would hold as much again as the vertices themselves.
struct VisibilityTiles::ObjectInput {
    MappedObject* object;
    MeshSink* mesh;
    Matrix4 toCamera;
    int32_t vertexCount;
    // One byte per polygon, read only while binning. addObjects() frees it at the end, when each
    // triangle carries its opacity in its flags.
    std::vector<uint8_t> opaque;
    // Binning, rowsOf() and setUp() all take their points from here, so the same vertex gives the
    // same numbers each time and a triangle set up later matches the tiles it was binned to.
    Vector3 cameraPoint(int32_t v) const { return Matrix4::transformPoint(toCamera, mesh->getVertex(v)); }
};

// Works in a fixed order: reset the memory, find the scales, cut the screen into tiles, gather the
// objects, bin them. A memory passed in is only referred to and must outlive this object; with
// null, one is made and owned here. Without a camera, or with a screen side of 0, there are no
// tiles and nothing is binned.
VisibilityTiles::VisibilityTiles(SceneX& scene, const RenderSettings& settings, CameraX* camera,
                                 VisibilityMemory* memory) {
    if (memory == nullptr) {
        ownMemory_ = std::make_unique<VisibilityMemory>();
        memory = ownMemory_.get();
    }
    memory_ = memory;
    // Clearing keeps the capacity for this frame. The corners must be emptied too, because an
    // empty list is how a block says that its faces all have three corners.
    for (TriangleBlock& block : memory_->blocks) {
        block.triangles.clear();
        block.corners.clear();
        block.first = 0;
        block.tried = 0;
    }
    diagOut("creating visibility tiles...\n");
    const int32_t grid = std::max<int32_t>(settings.aaGrid, 1);
    const double w = grid * settings.width, h = grid * settings.height;
    // Sizes are in subpixels from here on: 640 pixels with a grid of 3 make W_ = 1920. The product
    // is made in double so that it cannot overflow, and a size that is not finite counts as 0.
    W_ = std::isfinite(w) ? static_cast<int32_t>(std::clamp(w, 0.0, kMaxSubpixels)) : 0;
    H_ = std::isfinite(h) ? static_cast<int32_t>(std::clamp(h, 0.0, kMaxSubpixels)) : 0;
    pixelAspect_ = settings.pixelAspect;
    camera_ = camera != nullptr ? camera : scene.findCamera("dflt_cam");
    if (camera_ == nullptr) {
        diagOut("The scene has no camera \"dflt_cam\": nothing is rendered.\n");
        return;
    }
    lens_ = camera_->lens();
    nearClip_ = camera_->nearClip();
    const double a = H_ > 0 ? double(W_) / H_ : 1.0;
    if (camera_->projection() == CameraBase::kPerspective) {
        // The vertical scale comes from the width as well, so the frame's height decides how much
        // is seen, not how large it appears. The lens is not part of these scales: project()
        // multiplies by it.
        sx_ = W_ / camera_->aperture();
        sy_ = W_ * pixelAspect_ / camera_->aperture();
    } else {
        const double c = settings.targetAspect != 0.0 ? settings.targetAspect : camera_->aspect();
        const double ow = camera_->orthoWidth();
        if (camera_->scaleVertically()) {
            sx_ = W_ / ow;
            sy_ = H_ * c / ow;
        } else {
            // Takes the larger of the two scales. With W_ = 200, H_ = 100, c = 1 and ow = 10 the
            // choice is between 20 and 10; a = 2 is above c, so 20 is used and the screen spans 10
            // units by 5.
            sx_ = sy_ = c < a ? W_ / ow : H_ * c / ow;
        }
    }
    perspective_ = camera_->projection() == CameraBase::kPerspective ? 1 : 0;
    cutBehindOpaque_ = settings.cutBehindOpaque;

    diagOut("Maximum Tile Area set to %d subpixels.\n", settings.maxTileArea);
    // The root is cut to whole pixels before the grid multiplies it: an area of 1,000 with a grid
    // of 3 gives 31 * 3 = 93 subpixels. Tile edges thus fall between pixels, which pixelSurfaces()
    // needs to find all of a pixel's subpixels in one tile; doubling the side keeps this true.
    int64_t side = int64_t(std::sqrt(double(std::max(settings.maxTileArea, 1)))) * grid;
    // Counts a part-filled last tile as a whole one: W_ = 1920 and a side of 93 give 1919 / 93 + 1
    // = 21 columns.
    auto countFor = [&](int64_t s) { return ((W_ - 1) / s + 1) * ((H_ - 1) / s + 1); };
    while (W_ > 0 && H_ > 0 && countFor(side) > kMaxTiles) side *= 2;
    tileSide_ = static_cast<int32_t>(std::min<int64_t>(side, INT32_MAX));
    const int32_t across = W_ > 0 ? (W_ - 1) / tileSide_ + 1 : 0;
    tilesDown_ = H_ > 0 ? (H_ - 1) / tileSide_ + 1 : 0;
    diagOut("Screen tiled to %d sections.\n", across * tilesDown_);
    tiles_.reserve(static_cast<size_t>(across) * static_cast<size_t>(tilesDown_));
    // Column after column: tile (i, j) is stored at i * tilesDown_ + j. addObjects() finds tiles
    // by that formula, so the two loops may not be exchanged.
    for (int32_t i = 0; i < across; ++i)
        for (int32_t j = 0; j < tilesDown_; ++j) {
            const int32_t x0 = i * tileSide_, y0 = j * tileSide_;
            // The last column and row end at the screen's edge. The end is worked out in 64 bits,
            // as a full tile could reach past the int32_t range before it is cut.
            const int32_t x1 = static_cast<int32_t>(std::min<int64_t>(int64_t(i + 1) * tileSide_ - 1, W_ - 1));
            const int32_t y1 = static_cast<int32_t>(std::min<int64_t>(int64_t(y0) + tileSide_ - 1, H_ - 1));
            tiles_.push_back(std::make_unique<VisibilityTile>(this, x0, x1, y0, y1, grid));
        }

    triangleCount_ = 0;
    if (!tiles_.empty()) {
        const Matrix4 viewInverse = camera_->worldMatrix().inverse();
        std::vector<ObjectInput>& objects = objects_;
        for (int32_t i = 0; i < scene.objectCount(); ++i) {
            MappedObject* object = scene.object(i);
            if (object == nullptr || !object->isEnabled()) continue;
            // A triangle's object number shares one packed word with its flags, so it must stay
            // below kMaxObjects. The number counts the entries of objects_, not the scene's
            // objects: disabled ones and those without a mesh take none.
            if (objects.size() >= size_t(BinnedRef::kMaxObjects)) {
                diagOut("Only the first %d objects are drawn.\n", BinnedRef::kMaxObjects);
                break;
            }
            MeshSink* mesh = object->getMesh(settings.meshQuality != 0 ? 1 : 0, nullptr);
            if (mesh == nullptr) continue;
            objects.push_back(ObjectInput{object, mesh, Matrix4::multiply(object->worldMatrix(), viewInverse),
                                          std::max(mesh->vertexCount(), 0), {}});
            ObjectInput& in = objects.back();
            in.opaque.assign(static_cast<size_t>(std::max(mesh->polygonCount(), 0)), 0);
            // Without the cut the bytes stay 0: no fragment then counts as opaque, and the lists
            // keep what lies behind solid surfaces too.
            if (cutBehindOpaque_ != 0) {
                // Looked up once a section, here: material names are not read on several threads.
                // A polygon without any material (not even the scene's "defaultMtl") is drawn as an opaque surface.
                int32_t section = 0;
                uint8_t opaque = 0;
                for (int32_t p = 0; p < static_cast<int32_t>(in.opaque.size()); ++p) {
                    const int32_t s = object->polygonSection(p);
                    // The first polygon is looked up whatever its section, because section starts
                    // at 0 and could match by chance. After that, neighbours of the same section
                    // share one answer.
                    if (p == 0 || s != section) {
                        const MaterialX* material = object->materialOrDefault(p);
                        opaque = material == nullptr || (material->transparency() == 0.0 &&
                                                         !material->hasComponent(MaterialX::kTransparencyMap));
                        section = s;
                    }
                    in.opaque[size_t(p)] = opaque;
                }
            }
        }
        addObjects();
    }
    diagOut("Scene contains %d triangles.\n", triangleCount_);
    // Outside callers number tiles by their place in this list, so tile 0 is the first one that
    // has any triangle. The list is built only now because binning has to be finished first.
    for (size_t t = 0; t < tiles_.size(); ++t)
        if (!tiles_[t]->triangles_.empty()) nonEmptyTiles_.push_back(static_cast<int32_t>(t));
    diagOut("setup done...\n");
}

// The tiles go first, explicitly: their destructors call takeBackWork(), which still needs the
// memory, be it owned or lent.
VisibilityTiles::~VisibilityTiles() {
    freeAllTiles();
}

// Puts the camera's axis at the screen's centre and returns the depth, positive in front of the
// eye, as z. With W_ = 800, sx_ = 20 and a lens of 50, a point at x = 1 and depth 10 lands at 400
// + 20 * 5 = 500. At depth 0 the division is left out, so x and y stay unscaled by the lens.
Vector3 VisibilityTiles::project(const Vector3& p) const {
    const double depth = -p.z;
    double x = p.x, y = p.y;
    if (perspective_ != 0 && depth != 0.0) {
        x *= lens_ / depth;
        y *= lens_ / depth;
    }
    return Vector3(W_ / 2.0 + sx_ * x, H_ / 2.0 + sy_ * y, depth);
}

void VisibilityTiles::addObjects() {
    // Runs of polygons are cut into triangles on every thread, then the tiles take them in binning order, each tile
    // filled by one thread: the lists come out the same for any thread count. A triangle's box, which says the tiles
    // it reaches, is kept only until the tiles have taken its run: a batch of runs at a time.
    constexpr int32_t kPolygonsPerBlock = 512;
    struct Run {
        int32_t object;
        int32_t first, end;
    };
    std::vector<Run> runs;
    for (size_t o = 0; o < objects_.size(); ++o) {
        const int32_t count = objects_[o].mesh->polygonCount();
        // An object of 1,200 polygons gives the runs 0..511, 512..1023 and 1024..1199. A run never
        // spans two objects, so a block's triangles all come from one mesh.
        for (int32_t first = 0; first < count; first += kPolygonsPerBlock)
            runs.push_back(Run{static_cast<int32_t>(o), first, std::min(count, first + kPolygonsPerBlock)});
    }
    // Blocks beyond this frame's runs keep their capacity for a later frame with more polygons.
    std::vector<TriangleBlock>& blocks = memory_->blocks;
    if (blocks.size() < runs.size()) blocks.resize(runs.size());
    // At least 1, or the loop below would not advance; with no runs it is 0, but then the loop is
    // not entered.
    const size_t batch = std::min(static_cast<size_t>(std::max(memory_->runsBinned, 1)), runs.size());
    std::vector<std::vector<SubpixelBox>>& boxes = memory_->boxes;
    if (boxes.size() < batch) boxes.resize(batch);
    TileWorkers workers(renderThreadCount());
    // Each group of tile columns goes to one thread, which looks through every triangle of the batch in order.
    const int32_t across = tilesDown_ > 0 ? static_cast<int32_t>(tiles_.size()) / tilesDown_ : 0;
    // About four groups per thread, so that a thread done with sparse columns can take another
    // group; there are never more groups than columns.
    const int32_t groups = std::min(across, std::max(1, 4 * workers.threads()));
    for (size_t from = 0; from < runs.size(); from += batch) {
        const size_t to = std::min(runs.size(), from + batch);
        // every job runs to its end: nothing stops the run
        (void)workers.run(static_cast<int32_t>(to - from), [&](int32_t k, bool) {
            const Run& run = runs[from + size_t(k)];
            std::vector<SubpixelBox>& box = boxes[size_t(k)];
            box.clear();
            addPolygons(run.object, run.first, run.end, blocks[from + size_t(k)], box);
            return true;
        });
        // Numbers the triangles on one thread, between the two parallel passes: the first pass
        // fixes how many each block has, and the second reads block.first. Blocks of 300, 0 and
        // 450 triangles start at 0, 300 and 300, whichever thread filled them.
        for (size_t b = from; b < to; ++b) {
            TriangleBlock& block = blocks[b];
            triangleCount_ += block.tried;
            block.first = binnedCount_;
            binnedCount_ += static_cast<int32_t>(block.triangles.size());
        }
        // every job runs to its end: nothing stops the run
        (void)workers.run(groups, [&](int32_t g, bool) {
            // Splits the columns without gap or overlap: 10 columns in 4 groups are 0-1, 2-4, 5-6
            // and 7-9. A tile therefore belongs to one group, and its list can be appended to
            // without a lock.
            const int32_t c0 = static_cast<int32_t>(int64_t(across) * g / groups);
            const int32_t c1 = static_cast<int32_t>(int64_t(across) * (g + 1) / groups) - 1;
            for (size_t b = from; b < to; ++b) {
                const TriangleBlock& block = blocks[b];
                const std::vector<SubpixelBox>& boxesOfBlock = boxes[b - from];
                for (size_t k = 0; k < block.triangles.size(); ++k) {
                    const SubpixelBox& box = boxesOfBlock[k];
                    // The box was held to the screen, so these divisions give valid tiles; the
                    // columns are then cut to this group's own. Box k belongs to triangle k
                    // because addTriangle() appends to both lists together.
                    const int32_t i0 = std::max(box[0] / tileSide_, c0), i1 = std::min(box[1] / tileSide_, c1);
                    if (i1 < i0) continue;
                    const int32_t j0 = box[2] / tileSide_, j1 = box[3] / tileSide_;
                    const int32_t index = block.first + static_cast<int32_t>(k);
                    for (int32_t i = i0; i <= i1; ++i)
                        for (int32_t j = j0; j <= j1; ++j)
                            tiles_[static_cast<size_t>(i) * static_cast<size_t>(tilesDown_) + static_cast<size_t>(j)]
                                ->triangles_.push_back(index);
                }
            }
            return true;
        });
    }
    // The triangles name their opacity themselves now.
    for (ObjectInput& in : objects_) std::vector<uint8_t>().swap(in.opaque);
    // The memory may hold more blocks than this frame filled. Those are reset to first = 0 and
    // would spoil the rising order that blockOf() searches, so lookups stop here.
    usedBlocks_ = runs.size();
}

// Runs on several threads at once: it reads the shared objects and writes only out and boxes,
// which belong to one job. Each face is cut into a fan from its first corner, and the triangles
// that survive are appended in polygon order, then fan order.
void VisibilityTiles::addPolygons(int32_t object, int32_t first, int32_t end, TriangleBlock& out,
                                  std::vector<SubpixelBox>& boxes) const {
    const ObjectInput& in = objects_[size_t(object)];
    MeshSink* mesh = in.mesh;
    const int32_t vertexCount = in.vertexCount;
    std::vector<int32_t> corners;
    std::vector<Vector3> points;
    for (int32_t i = first; i < end; ++i) {
        // getPolygon() is asked twice: first for the corner count, then, once corners has that
        // size, for the corner list itself.
        int32_t kind = -1, section = 0, n = 0;
        mesh->getPolygon(i, &kind, &section, &n, nullptr, nullptr, nullptr, nullptr, nullptr);
        // Faces only; a face needs three corners to cover anything.
        if (kind != kPolygonFace || n < 3) continue;
        corners.assign(static_cast<size_t>(n), 0);
        mesh->getPolygon(i, nullptr, nullptr, nullptr, corners.data(), nullptr, nullptr, nullptr, nullptr);
        if (std::any_of(corners.begin(), corners.end(), [&](int32_t c) { return c < 0 || c >= vertexCount; })) continue;
        const bool opaque = in.opaque[size_t(i)] != 0;
        // cornersOf() reads corners by the triangle's own place, so the list must be empty or
        // exactly as long as triangles. If a larger face leaves no triangle on screen, the list
        // stays empty, which still holds: only three-corner faces are in the block then.
        if (n != 3 && out.corners.empty()) {
            // The block keeps every triangle's corners from here on, and those of the three-corner faces before.
            out.corners.reserve(out.triangles.capacity());
            for (const BinnedRef& r : out.triangles) {
                std::array<int32_t, 3> c;
                mesh->getPolygon(r.polygon, nullptr, nullptr, nullptr, c.data(), nullptr, nullptr, nullptr, nullptr);
                out.corners.push_back(c);
            }
        }
        // A block keeps no corners while all its faces have three; once it keeps them, it keeps every triangle's.
        const bool keepCorners = n != 3 || !out.corners.empty();
        points.resize(static_cast<size_t>(n));
        for (size_t c = 0; c < size_t(n); ++c) points[c] = in.cameraPoint(corners[c]);
        // A face of five corners gives (0, 1, 2), (0, 2, 3) and (0, 3, 4); j is kept in the
        // reference as the fan number.
        for (int32_t j = 0; j + 2 < n; ++j) {
            const BinnedRef ref{BinnedRef::pack(object, opaque ? TriangleRef::kOpaque : 0), i, j};
            const Vector3 p[3] = {points[0], points[size_t(j) + 1], points[size_t(j) + 2]};
            // Drops a triangle only when it lies wholly before the near plane. One that crosses
            // the plane goes on and is cut in startTriangle().
            if (-p[0].z < nearClip_ && -p[1].z < nearClip_ && -p[2].z < nearClip_) continue;
            addTriangle(ref, {corners[0], corners[size_t(j) + 1], corners[size_t(j) + 2]}, keepCorners, p, out, boxes);
        }
    }
}

// Finds the triangle's plane in camera space, then three functions that are linear across the
// screen: depth (or 1 / depth in perspective) and the weights of corners 0 and 1. They come from
// the uncut corners, so the weights still refer to the polygon's own corners after a near cut.
// False means that the triangle has no area, is not finite or is seen edge-on.
bool VisibilityTiles::makePlanes(const Vector3 p[3], const Vector3 s[3], BinnedTriangle& t, double plane[4]) const {
    Vector3 n = (p[1] - p[0]).cross(p[2] - p[0]);
    const double length = n.length();
    if (!(length > 0.0) || !std::isfinite(length)) return false;
    n = n.scaled(1.0 / length);
    const double a = n.x, b = n.y, c = n.z, d = -n.dot(p[0]);
    plane[0] = a;
    plane[1] = b;
    plane[2] = c;
    plane[3] = d;
    if (perspective_ == 0) {
        if (c == 0.0) return false;
        // The plane equation solved for depth = -z, with x and y replaced by screen position over
        // scale. It cannot be solved when c is 0, where the plane runs along the view direction.
        t.depthPlane = {a / (c * sx_), b / (c * sy_), (d - a * (W_ / 2.0) / sx_ - b * (H_ / 2.0) / sy_) / c};
    } else {
        if (d == 0.0) return false;
        // In perspective 1 / depth, not depth, is linear over the screen, so the plane holds the
        // reciprocal. With d = 0 the plane passes through the eye and shows no surface.
        t.depthPlane = {-a / (d * lens_ * sx_), -b / (d * lens_ * sy_),
                        (a * (W_ / 2.0) / (lens_ * sx_) + b * (H_ / 2.0) / (lens_ * sy_) + c) / d};
    }
    // A linear function that is 1 at corner `one` and 0 on the line through the other two.
    auto unitAt = [&](int32_t one, int32_t o1, int32_t o2, ScreenPlane& out) {
        // (nx, ny) is perpendicular to the edge from o2 to o1, so the function is 0 along that
        // edge; dividing by its value at the third corner makes it 1 there. A den of 0 means that
        // the corners lie on one line on the screen.
        const double ex = s[o1].x - s[o2].x, ey = s[o1].y - s[o2].y;
        const double nx = -ey, ny = ex;
        const double den = nx * (s[one].x - s[o2].x) + ny * (s[one].y - s[o2].y);
        if (den == 0.0 || !std::isfinite(den)) return false;
        out = {nx / den, ny / den, -(nx * s[o2].x + ny * s[o2].y) / den};
        if (perspective_ != 0) {
            // A weight is not linear on the screen in perspective, but weight / depth is. The
            // function is therefore scaled to 1 / depth at its corner, and resolve() divides by
            // the depth plane to get the weight back.
            double inv = t.depthPlane.at(s[one].x, s[one].y);
            if (inv == 0.0) inv = 1.0;
            out = {out.ax * inv, out.ay * inv, out.a0 * inv};
        }
        return true;
    };
    return unitAt(0, 1, 2, t.uPlane) && unitAt(1, 0, 2, t.vPlane);
}

// Gives the uncut camera-space corners of a binned triangle, in the order addPolygons() used: fan
// centre first.
void VisibilityTiles::cornersOf(const TriangleBlock& block, size_t at, Vector3 p[3]) const {
    const BinnedRef& ref = block.triangles[at];
    const ObjectInput& in = objects_[size_t(ref.object())];
    std::array<int32_t, 3> c;
    if (block.corners.empty()) // a three-corner face: its own list
        in.mesh->getPolygon(ref.polygon, nullptr, nullptr, nullptr, c.data(), nullptr, nullptr, nullptr, nullptr);
    else
        c = block.corners[at];
    for (int32_t k = 0; k < 3; ++k) p[k] = in.cameraPoint(c[size_t(k)]);
}

// The part that binning and setUp() share, so that both get the same planes and the same cut.
// count is the number of corners left in q after the near cut, and is set only when the result is
// true.
bool VisibilityTiles::startTriangle(const BinnedRef& ref, const Vector3 p[3], BinnedTriangle& t, Vector3 q[4],
                                    int32_t& count) const {
    const Vector3 s[3] = {project(p[0]), project(p[1]), project(p[2])};
    t.ref = refOf(ref);
    t.ref.flags &= TriangleRef::kOpaque;
    double plane[4];
    if (!makePlanes(p, s, t, plane)) return false;
    // The camera looks along -z. In perspective the eye is the origin, where the plane equation's
    // value is plane[3]: above 0 it is on the normal's side. A normal of (0, 0, 1) at z = -5 gives
    // 5, facing. Parallel rays need only the sign of the normal's z.
    if (perspective_ != 0 ? plane[3] > 0.0 : plane[2] > 0.0) t.ref.flags |= TriangleRef::kFacesCamera;
    count = clipToNear(p, q);
    return true;
}

// Walks the edges starting with the one from the last corner to the first. One corner behind the
// plane leaves four, two leave three, none leaves the triangle as it was. A corner exactly at the
// near distance is kept.
int32_t VisibilityTiles::clipToNear(const Vector3 p[3], Vector3 q[4]) const {
    // One plane of Sutherland-Hodgman: 0, 3 or 4 corners.
    int32_t count = 0;
    auto outside = [&](const Vector3& v) { return -v.z < nearClip_; };
    const Vector3* prev = &p[2];
    for (int32_t k = 0; k < 3; ++k) {
        const Vector3& cur = p[k];
        if (outside(*prev) != outside(cur)) {
            // The two ends lie on different sides, so the divisor is not 0. With nearClip_ = 1,
            // cur.z = -3 and prev->z = -0.5, u = -2 / -2.5 = 0.8, and the new z is -3 * 0.2 - 0.5
            // * 0.8 = -1.
            const double u = (cur.z + nearClip_) / (cur.z - prev->z);
            q[count++] = cur.scaled(1.0 - u) + prev->scaled(u);
        }
        if (!outside(cur)) q[count++] = cur;
        prev = &cur;
    }
    return count;
}

// A cut that leaves four corners is drawn as two pieces that share the diagonal from q[0] to q[2].
// q must hold four corners when piece is 1.
bool VisibilityTiles::pieceCorners(const Vector3 q[4], int32_t piece, double screen[3][2]) const {
    static constexpr int32_t kPieces[2][3] = {{0, 1, 2}, {0, 2, 3}};
    for (int32_t k = 0; k < 3; ++k) {
        const Vector3 s = project(q[kPieces[piece][k]]);
        if (!std::isfinite(s.x) || !std::isfinite(s.y)) return false;
        screen[k][0] = s.x;
        screen[k][1] = s.y;
    }
    return true;
}

// A subpixel counts by its centre, at i + 0.5. Corners from 2.3 to 5.7 give columns 2 to 5; a
// sliver from 2.6 to 3.4 gives 3 to 2, an empty range, so a triangle that passes between centres
// is dropped here.
bool VisibilityTiles::boxOf(const double screen[3][2], SubpixelBox& box) const {
    double xMin, xMax, yMin, yMax;
    rangeOf(screen, 0, xMin, xMax);
    rangeOf(screen, 1, yMin, yMax);
    box = {std::max(truncTo(xMin + 0.5), 0), std::min(truncTo(xMax - 0.5), W_ - 1), std::max(truncTo(yMin + 0.5), 0),
           std::min(truncTo(yMax - 0.5), H_ - 1)};
    return box[0] <= box[1] && box[2] <= box[3];
}

void VisibilityTiles::addTriangle(const BinnedRef& ref, const std::array<int32_t, 3>& corners, bool keepCorners,
                                  const Vector3 p[3], TriangleBlock& out, std::vector<SubpixelBox>& boxes) const {
    BinnedTriangle t;
    Vector3 q[4];
    int32_t count = 0;
    if (!startTriangle(ref, p, t, q, count)) return;
    for (int32_t piece = 0; piece < (count == 4 ? 2 : count == 3 ? 1 : 0); ++piece) {
        // Counted before the box test, so the reported number of triangles includes pieces that
        // fall outside the screen or between subpixel centres.
        ++out.tried;
        SubpixelBox box;
        if (!pieceCorners(q, piece, t.screen) || !boxOf(t.screen, box)) continue;
        // Only the tiles the box reaches; each tile's list keeps the triangles in binning order.
        BinnedRef kept = ref;
        // The piece is recorded because either one may be dropped alone: setUp() could not tell
        // from the reference's place which half was kept.
        kept.objectAndFlags = BinnedRef::pack(ref.object(), t.ref.flags | (piece == 1 ? BinnedRef::kSecondPiece : 0));
        out.triangles.push_back(kept);
        if (keepCorners) out.corners.push_back(corners);
        boxes.push_back(box);
    }
}

void VisibilityTiles::rowsOf(const TriangleBlock& block, size_t at, int32_t& row0, int32_t& row1) const {
    // The same corners, cut and projected as binning did: the same rows.
    const BinnedRef& ref = block.triangles[at];
    Vector3 p[3];
    cornersOf(block, at, p);
    double screen[3][2] = {};
    // The planes are not needed for rows, so startTriangle() is bypassed. Its cut and projection
    // must be matched exactly, or a triangle could miss rows that it covers.
    auto outside = [&](const Vector3& v) { return -v.z < nearClip_; };
    if (!outside(p[0]) && !outside(p[1]) && !outside(p[2])) {
        // Nothing to cut: the corners themselves, of which only the rows are wanted.
        for (int32_t k = 0; k < 3; ++k) {
            const double depth = -p[k].z;
            double y = p[k].y;
            if (perspective_ != 0 && depth != 0.0) y *= lens_ / depth;
            screen[k][1] = H_ / 2.0 + sy_ * y; // as project() makes it
        }
    } else {
        Vector3 q[4];
        const int32_t count = clipToNear(p, q);
        const int32_t piece = (ref.flags() & BinnedRef::kSecondPiece) != 0 ? 1 : 0;
        if (count < 3 + piece || !pieceCorners(q, piece, screen)) { // not when it was binned
            // An empty range: row1 = -1 lies above the screen's first row, so
            // prepareSubpixelRows() passes the entry by.
            row0 = 0;
            row1 = -1;
            return;
        }
    }
    double yMin, yMax;
    rangeOf(screen, 1, yMin, yMax);
    row0 = std::max(truncTo(yMin + 0.5), 0);
    row1 = std::min(truncTo(yMax - 0.5), H_ - 1);
}

// The object's number becomes its pointer again. The second-piece flag is left out, as it only
// matters for setting the triangle up.
TriangleRef VisibilityTiles::refOf(const BinnedRef& r) const {
    TriangleRef ref;
    ref.object = objects_[size_t(r.object())].object;
    ref.polygon = r.polygon;
    ref.fan = r.fan;
    ref.flags = r.flags() & (TriangleRef::kOpaque | TriangleRef::kFacesCamera);
    return ref;
}

// block is both a hint and a result: the caller keeps it between calls, so that a walk in binning
// order rarely needs the search. The index must be one that binning gave out.
const TriangleBlock& VisibilityTiles::blockOf(int32_t screenIndex, size_t& block) const {
    // A tile asks for its triangles mostly in binning order: the block of the last answer or the next one.
    for (const size_t b : {block, block + 1})
        if (b < usedBlocks_) {
            const TriangleBlock& at = memory_->blocks[b];
            if (screenIndex >= at.first && screenIndex - at.first < static_cast<int32_t>(at.triangles.size())) {
                block = b;
                return at;
            }
        }
    const auto begin = memory_->blocks.begin(), end = begin + static_cast<std::ptrdiff_t>(usedBlocks_);
    // The last block starting at or before the index that holds any triangle: empty blocks start where the next does.
    auto at = std::upper_bound(begin, end, screenIndex,
                               [](int32_t index, const TriangleBlock& b) { return index < b.first; });
    // With blocks starting at 0, 300 and 300, the second empty, index 300 takes the search past
    // all three, and one step back lands on the block that holds it.
    while (at != begin) {
        --at;
        if (screenIndex - at->first < static_cast<int32_t>(at->triangles.size())) break;
    }
    block = static_cast<size_t>(at - begin);
    return *at;
}

// Rebuilds in full what binning threw away: planes, flags and the screen corners of the one piece
// kept. It only reads shared data, so several threads can set up triangles at once, each into its
// own t.
void VisibilityTiles::setUp(int32_t screenIndex, const TriangleBlock& block, BinnedTriangle& t) const {
    // The numbers binning took it from give the planes and corners it was kept for.
    const size_t at = static_cast<size_t>(screenIndex - block.first);
    const BinnedRef& ref = block.triangles[at];
    Vector3 p[3], q[4];
    cornersOf(block, at, p);
    int32_t count = 0;
    (void)startTriangle(ref, p, t, q, count); // it had planes when it was binned
    (void)pieceCorners(q, (ref.flags() & BinnedRef::kSecondPiece) != 0 ? 1 : 0, t.screen); // finite when it was binned
    t.screenIndex = screenIndex;
}

std::vector<TriangleRef> VisibilityTiles::binnedTriangles() const {
    std::vector<TriangleRef> out;
    out.reserve(static_cast<size_t>(binnedCount_));
    forEachBinned([&](const TriangleRef& ref) { out.push_back(ref); });
    return out;
}

// Writes a diagnostic line and then does what prepareTile() does silently. The result is null for
// a number out of range or a tile already released.
VisibilityTile* VisibilityTiles::getTile(int32_t i) {
    diagOut("getting tile %d\n", i);
    return prepareTile(i);
}

VisibilityTile* VisibilityTiles::prepareTile(int32_t i) {
    if (i < 0 || i >= tileCount()) return nullptr;
    VisibilityTile* tile = tiles_[static_cast<size_t>(nonEmptyTiles_[static_cast<size_t>(i)])].get();
    if (tile != nullptr) tile->prepare();
    return tile;
}

// Hands the tile out unprepared, for a caller that wants prepareRows() to work through it in bands
// instead of holding fragments for all its rows.
VisibilityTile* VisibilityTiles::tileToPrepare(int32_t i) {
    if (i < 0 || i >= tileCount()) return nullptr;
    return tiles_[static_cast<size_t>(nonEmptyTiles_[static_cast<size_t>(i)])].get();
}

int32_t VisibilityTiles::tileTriangleCount(int32_t i) const {
    if (i < 0 || i >= tileCount()) return 0;
    const VisibilityTile* tile = tiles_[static_cast<size_t>(nonEmptyTiles_[static_cast<size_t>(i)])].get();
    return tile != nullptr ? static_cast<int32_t>(tile->triangles_.size()) : 0;
}

// Destroys the tile, which returns its buffers, and so ends the use of pointers to it, its
// fragments and its surfaces. The entry itself stays as null, so the numbers of the other tiles do
// not shift.
void VisibilityTiles::releaseTile(int32_t i) {
    if (i < 0 || i >= tileCount()) return;
    tiles_[static_cast<size_t>(nonEmptyTiles_[static_cast<size_t>(i)])].reset();
}

void VisibilityTiles::lendWork(VisibilityTile& tile) {
    tile.borrowed_ = true; // what the tile holds goes to the spares when it is released, lent or not
    std::unique_ptr<TileWork> work;
    {
        // Several threads may borrow at once, so the spare is taken under the lock; the swaps
        // below work on what is then this thread's alone.
        const std::lock_guard<std::mutex> hold(memory_->spareLock);
        if (!memory_->spareWork.empty()) {
            work = std::move(memory_->spareWork.back());
            memory_->spareWork.pop_back();
        }
    }
    if (work == nullptr) return; // the tile's own empty members serve
    // The buffers arrive with the contents of an earlier tile. Their capacity is what is wanted:
    // prepareSubpixelRows() and listEntries() reset them before they are read.
    tile.blocks_.swap(work->blocks);
    tile.heads_.swap(work->heads);
    tile.scratch_.swap(work->lists);
    tile.surfaces_.swap(work->surfaces);
    tile.spanMin_.swap(work->spanMin);
    tile.spanMax_.swap(work->spanMax);
    tile.entries_.swap(work->entries);
    tile.slots_.swap(work->slots);
    tile.held_.swap(work->held);
    tile.setup_.swap(work->setup);
}

void VisibilityTiles::takeBackWork(VisibilityTile& tile) {
    auto work = std::make_unique<TileWork>();
    work->blocks.swap(tile.blocks_);
    work->heads.swap(tile.heads_);
    work->lists.swap(tile.scratch_);
    work->surfaces.swap(tile.surfaces_);
    work->spanMin.swap(tile.spanMin_);
    work->spanMax.swap(tile.spanMax_);
    work->entries.swap(tile.entries_);
    work->slots.swap(tile.slots_);
    work->held.swap(tile.held_);
    work->setup.swap(tile.setup_);
    tile.borrowed_ = false;
    // slots_ and entries_ have gone with the buffers, so the tile must no longer claim to have
    // them: triangle() would look into an empty list.
    tile.listed_ = false;
    const std::lock_guard<std::mutex> hold(memory_->spareLock);
    memory_->spareWork.push_back(std::move(work));
}

void VisibilityTiles::freeAllTiles() {
    tiles_.clear();
    nonEmptyTiles_.clear();
}

// ---------------------------------------------------------------------------------------------------------------
// One tile

VisibilityTile::VisibilityTile(VisibilityTiles* owner, int32_t x0_, int32_t x1_, int32_t y0_, int32_t y1_,
                               int32_t grid_)
    : px0(x0_ / grid_), px1(x1_ / grid_), py0(y0_ / grid_), py1(y1_ / grid_), x0(x0_), x1(x1_), y0(y0_), y1(y1_),
      grid(grid_), owner_(owner) {}

// Reaches into the owner, so a tile may not outlive it.
VisibilityTile::~VisibilityTile() {
    if (borrowed_) owner_->takeBackWork(*this);
}

// blocksUsed_ counts the blocks in use by the present preparation. It returns to 0 with the next
// one while blocks_ keeps its memory.
void VisibilityTile::addBlock() {
    // Not value-initialised: each fragment is written whole when it is handed out. Blocks of an earlier tile are
    // used again first.
    if (blocksUsed_ == blocks_.size()) blocks_.push_back(std::unique_ptr<Fragment[]>(new Fragment[kFragmentBlock]));
    ++blocksUsed_;
    freeInBlock_ = kFragmentBlock;
}

// Takes screen subpixels, not offsets in the tile. Null stands alike for an empty subpixel, one
// outside the tile or the prepared rows, and a tile not prepared yet.
Fragment* VisibilityTile::fragmentListAt(int32_t x, int32_t y) const {
    if (x < x0 || x > x1 || y < rowsY0_ || y > rowsY1_ || heads_.empty()) return nullptr;
    return heads_[static_cast<size_t>(y - rowsY0_) * static_cast<size_t>(x1 - x0 + 1) + static_cast<size_t>(x - x0)];
}

void VisibilityTile::prepare() {
    prepareSubpixelRows(y0, y1);
}

// Takes pixel rows, both ends included: with a grid of 3, rows 4 to 5 are subpixel rows 12 to 17,
// held to the tile. A band that misses the tile ends before it begins and leaves no rows prepared.
void VisibilityTile::prepareRows(int32_t pyFirst, int32_t pyLast) {
    const int64_t first = std::max<int64_t>(int64_t(pyFirst) * grid, y0);
    const int64_t last = std::min<int64_t>((int64_t(pyLast) + 1) * grid - 1, y1);
    prepareSubpixelRows(static_cast<int32_t>(first), static_cast<int32_t>(last));
}

// Returns a copy, because a set-up held by the tile may be overwritten later. A triangle not held
// is set up on the side, leaving the tile's own store as it is.
BinnedTriangle VisibilityTile::triangle(int32_t k) const {
    if (listed_) {
        const int32_t at = slots_[static_cast<size_t>(k)];
        if (at >= 0) return setup_[static_cast<size_t>(at / kSetupBlock)][at % kSetupBlock];
    }
    BinnedTriangle t;
    const int32_t index = triangles_[static_cast<size_t>(k)];
    size_t block = 0;
    owner_->setUp(index, owner_->blockOf(index, block), t);
    return t;
}

// Notes each triangle's rows once per tile, so that preparing it band by band can pass over
// triangles outside the band without setting them up again.
void VisibilityTile::listEntries() {
    entries_.resize(triangles_.size());
    // The list is in binning order: the blocks are walked once.
    const std::vector<TriangleBlock>& blocks = owner_->memory_->blocks;
    size_t b = 0;
    for (size_t k = 0; k < triangles_.size(); ++k) {
        const int32_t index = triangles_[k];
        while (index - blocks[b].first >= static_cast<int32_t>(blocks[b].triangles.size())) ++b;
        const size_t at = static_cast<size_t>(index - blocks[b].first);
        owner_->rowsOf(blocks[b], at, entries_[k].row0, entries_[k].row1);
    }
    // Filled with -1 throughout, since borrowed slots still hold another tile's numbers.
    slots_.assign(triangles_.size(), -1);
    held_.clear();
    setups_ = 0;
    listed_ = true;
}

// Sets triangle k up on first use and keeps it. The store grows by whole blocks that do not move,
// so a reference stays good while others are added, but not past forgetSetups().
const BinnedTriangle& VisibilityTile::setUpTriangle(int32_t k) {
    int32_t& slot = slots_[static_cast<size_t>(k)];
    if (slot < 0) {
        const size_t at = held_.size();
        if (at / kSetupBlock == setup_.size()) setup_.push_back(std::make_unique<BinnedTriangle[]>(kSetupBlock));
        slot = static_cast<int32_t>(at);
        held_.push_back(k);
        const int32_t index = triangles_[static_cast<size_t>(k)];
        owner_->setUp(index, owner_->blockOf(index, refBlock_), setup_[at / kSetupBlock][at % kSetupBlock]);
        ++setups_;
    }
    return setup_[static_cast<size_t>(slot / kSetupBlock)][slot % kSetupBlock];
}

// Resets only the slots that are in use, not one for each of the tile's triangles. The set-up
// memory stays and is written over from its start.
void VisibilityTile::forgetSetups() {
    for (const int32_t k : held_) slots_[static_cast<size_t>(k)] = -1;
    held_.clear();
}

// Borrowing comes before listing, because the swap would otherwise replace the fresh lists. Each
// call starts anew: the fragments of the rows prepared before are given up, and pointers to them
// must no longer be used.
void VisibilityTile::prepareSubpixelRows(int32_t first, int32_t last) {
    if (!borrowed_) owner_->lendWork(*this);
    if (!listed_) listEntries();
    blocksUsed_ = 0;
    freeInBlock_ = 0;
    fragmentsKept_ = std::max(owner_->memory_->fragmentsKept, 0);
    rowsY0_ = first;
    rowsY1_ = last;
    const size_t rows = last >= first ? static_cast<size_t>(last - first + 1) : 0;
    heads_.assign(static_cast<size_t>(x1 - x0 + 1) * rows, nullptr);
    spanMin_.assign(rows, kEmptySpan);
    spanMax_.assign(rows, -kEmptySpan);
    if (rows == 0) return;
    // Limits how many set-ups scan conversion holds. Only this loop checks it: resolve() may add
    // more, and there nothing is dropped while a pixel is being resolved.
    const size_t kept = static_cast<size_t>(std::max(owner_->memory_->setupsKept, 1));
    for (int32_t k = 0; k < static_cast<int32_t>(triangles_.size()); ++k) {
        const VisibilityTileEntry& e = entries_[static_cast<size_t>(k)];
        if (e.row1 < rowsY0_ || e.row0 > rowsY1_) continue;
        if (slots_[static_cast<size_t>(k)] < 0 && held_.size() >= kept)
            forgetSetups(); // no set-up triangle is in use between two scan conversions
        rasterize(k);
    }
}

// Finds for each row the span between the triangle's edges, then drops one fragment into the list
// of each subpixel whose centre lies in it.
void VisibilityTile::rasterize(int32_t k) {
    const VisibilityTileEntry& e = entries_[static_cast<size_t>(k)];
    // The box's rows are those of the screen corners (as binning found them), held to the screen.
    const int32_t rowFirst = std::max(e.row0, rowsY0_);
    const int32_t rowLast = std::min(e.row1, rowsY1_);
    if (rowLast < rowFirst) return;
    const BinnedTriangle& t = setUpTriangle(k);
    // Resets just the rows this triangle can touch; the edge rows below are rounded in the same
    // way and stay inside them.
    for (int32_t y = rowFirst; y <= rowLast; ++y) {
        spanMin_[size_t(y - rowsY0_)] = kEmptySpan;
        spanMax_[size_t(y - rowsY0_)] = -kEmptySpan;
    }
    static constexpr int32_t kEdges[3][2] = {{0, 1}, {0, 2}, {1, 2}};
    for (const auto& e : kEdges) {
        const double* a = t.screen[e[0]];
        const double* b = t.screen[e[1]];
        const double* lo = b[1] < a[1] ? b : a;
        const double* hi = lo == a ? b : a;
        // A level edge gives no slope, and the other two edges already end at its corners.
        if (lo[1] == hi[1]) continue;
        const double slope = (hi[0] - lo[0]) / (hi[1] - lo[1]);
        const double offset = lo[0] - slope * lo[1];
        const int32_t r0 = std::max(truncTo(lo[1] + 0.5), rowsY0_), r1 = std::min(truncTo(hi[1] - 0.5), rowsY1_);
        for (int32_t row = r0; row <= r1; ++row) {
            // Crosses the edge at the row's centre. From (2, 1) to (6, 5) the slope is 1 and the
            // offset 1, so row 1 gives x = 1.5 + 1 = 2.5.
            const double x = (row + 0.5) * slope + offset;
            spanMin_[size_t(row - rowsY0_)] = std::min(spanMin_[size_t(row - rowsY0_)], x);
            spanMax_[size_t(row - rowsY0_)] = std::max(spanMax_[size_t(row - rowsY0_)], x);
        }
    }
    const bool perspective = owner_->perspective_ != 0;
    for (int32_t y = rowFirst; y <= rowLast; ++y) {
        const double lo = spanMin_[size_t(y - rowsY0_)], hi = spanMax_[size_t(y - rowsY0_)];
        if (lo > hi) continue;
        const int32_t c0 = std::max(truncTo(lo + 0.5), x0), c1 = std::min(truncTo(hi - 0.5), x1);
        if (c1 < c0) continue;
        Fragment f;
        // The triangle's number within this tile, which setUpTriangle() and triangle() take, not
        // its screen index.
        f.triangle = k;
        f.depth = 0;
        f.opaque = t.ref.isOpaque() ? 1 : 0;
        f.next = nullptr;
        Fragment** row = &heads_[static_cast<size_t>(y - rowsY0_) * static_cast<size_t>(x1 - x0 + 1)] - x0;
        // Holds 1 / depth in perspective and the depth itself otherwise, at the centre of the
        // first subpixel; each step to the right adds the plane's x slope.
        double w = t.depthPlane.at(c0 + 0.5, y + 0.5);
        if (perspective) {
            for (int32_t x = c0; x <= c1; ++x, w += t.depthPlane.ax) {
                // A reciprocal of 0 has no finite depth; the subpixel gets no fragment, but w
                // still advances.
                if (w == 0.0) continue;
                f.depth = static_cast<float>(1.0 / w);
                insert(row[x], f);
            }
        } else {
            float depth = static_cast<float>(w);
            const float step = static_cast<float>(t.depthPlane.ax);
            for (int32_t x = c0; x <= c1; ++x, depth += step) {
                f.depth = depth;
                insert(row[x], f);
            }
        }
    }
}

// Keeps at most the fragmentsKept_ nearest fragments of a subpixel, which bounds the memory
// however many layers overlap. A fragment as deep as one already there goes behind it, so ties
// keep the order of arrival.
void VisibilityTile::insertKept(Fragment*& head, const Fragment& fragment) {
    // The same walk as insertBehind's over the kept fragments: where the fragment goes among them depends on them
    // alone, so the kept ones are always the first of the whole list.
    const int32_t kept = fragmentsKept_;
    Fragment** link = &head;
    int32_t at = 0;
    for (; at < kept && *link != nullptr; ++at, link = &(*link)->next) {
        if (fragment.depth < (*link)->depth) break;
        if ((*link)->opaque != 0) return;
    }
    // Enough fragments are nearer already, so this one could not be kept.
    if (at == kept) return;
    if (*link != nullptr && fragment.opaque != 0) {
        // Everything behind an opaque surface is cut.
        **link = fragment;
        (*link)->next = nullptr;
        return;
    }
    Fragment** lastLink = nullptr;
    int32_t length = at;
    for (Fragment** l = link; *l != nullptr; l = &(*l)->next, ++length) lastLink = l;
    Fragment* f = nullptr;
    if (length < kept) {
        f = newFragment();
    } else {
        // The list is full, so its last fragment makes room and its memory is used again. With 3
        // kept at depths 1, 4 and 7, a new 2 takes over the node of 7 and gives 1, 2, 4.
        f = *lastLink;
        *lastLink = nullptr;
    }
    *f = fragment;
    // Must be read after the last node was unlinked: when the new fragment goes just before that
    // node, link and lastLink are the same, and *link is now null, which ends the list properly.
    f->next = *link;
    *link = f;
}

// Without a limit on fragments, head must not be null, as its depth is read at once. Lists run
// from near to far, and an opaque fragment can only be the last of one.
void VisibilityTile::insertBehind(Fragment*& head, const Fragment& fragment) {
    if (fragmentsKept_ > 0) {
        insertKept(head, fragment);
        return;
    }
    if (fragment.depth < head->depth) {
        if (fragment.opaque != 0) {
            // Everything behind an opaque surface is cut.
            *head = fragment;
            head->next = nullptr;
        } else {
            Fragment* f = newFragment();
            *f = fragment;
            f->next = head;
            head = f;
        }
        return;
    }
    // The nearest surface is opaque and not behind the new fragment, so the new one cannot be
    // seen. The loop makes the same test at each further fragment.
    if (head->opaque != 0) return;
    // before trails p by one, since a new fragment is linked in through its predecessor.
    Fragment* before = head;
    for (Fragment* p = head->next; p != nullptr; before = p, p = p->next) {
        if (fragment.depth < p->depth) {
            if (fragment.opaque != 0) {
                *p = fragment;
                p->next = nullptr;
            } else {
                Fragment* f = newFragment();
                *f = fragment;
                f->next = p;
                before->next = f;
            }
            return;
        }
        if (p->opaque != 0) return;
    }
    Fragment* f = newFragment();
    *f = fragment;
    f->next = nullptr;
    before->next = f;
}

// Gives the root of the pixel's tree of surfaces, or null when nothing covers it. The tree lives
// in surfaces_, which the next call clears, so a caller has to be done with one pixel before
// asking for another.
SurfaceRecord* VisibilityTile::pixelSurfaces(int32_t px, int32_t py) {
    if (heads_.empty()) return nullptr;
    const size_t n = static_cast<size_t>(grid) * static_cast<size_t>(grid);
    scratch_.resize(n);
    const int32_t X0 = grid * px, Y0 = grid * py;
    // A pixel wholly inside the prepared rows is copied row by row; otherwise each subpixel is
    // checked, and those outside count as empty.
    if (X0 >= x0 && Y0 >= rowsY0_ && X0 + grid - 1 <= x1 && Y0 + grid - 1 <= rowsY1_) {
        const size_t stride = static_cast<size_t>(x1 - x0 + 1);
        const Fragment* const* row = &heads_[static_cast<size_t>(Y0 - rowsY0_) * stride + static_cast<size_t>(X0 - x0)];
        Fragment** out = scratch_.data();
        for (int32_t j = 0; j < grid; ++j, row += stride)
            for (int32_t i = 0; i < grid; ++i) *out++ = const_cast<Fragment*>(row[i]);
    } else {
        for (int32_t j = 0; j < grid; ++j)
            for (int32_t i = 0; i < grid; ++i)
                scratch_[size_t(j) * size_t(grid) + size_t(i)] = fragmentListAt(X0 + i, Y0 + j);
    }
    surfaces_.clear();
    return resolve(X0, Y0, 0);
}

SurfaceRecord* VisibilityTile::resolve(int32_t X0, int32_t Y0, size_t at) {
    const size_t n = static_cast<size_t>(grid) * static_cast<size_t>(grid);
    int32_t T = -1;
    for (size_t e = 0; e < n; ++e)
        if (const Fragment* f = scratch_[at + e]) {
            T = f->triangle;
            break;
        }
    if (T < 0) return nullptr;
    // The lists behind and beside this surface, above the ones being resolved.
    const size_t behindAt = scratch_.size(), otherAt = behindAt + n;
    scratch_.resize(behindAt + 2 * n, nullptr);
    // scratch_ serves as a stack addressed by offset. These pointers hold only until the calls to
    // resolve() below, whose resize may move it.
    Fragment** list = scratch_.data() + at;
    Fragment** behind = scratch_.data() + behindAt;
    Fragment** other = scratch_.data() + otherAt;
    int32_t count = 0, otherCount = 0;
    double sumI = 0, sumJ = 0;
    // Subpixel e is column e % grid of row e / grid: walked row by row, with no division per subpixel.
    for (size_t e = 0, j = 0; j < size_t(grid); ++j)
        for (size_t i = 0; i < size_t(grid); ++i, ++e) {
            Fragment* f = list[e];
            if (f == nullptr) continue;
            if (f->triangle == T) {
                ++count;
                sumI += double(i);
                sumJ += double(j);
                behind[e] = f->next;
            } else {
                other[e] = f;
                ++otherCount;
            }
        }
    const BinnedTriangle& t = setUpTriangle(T);
    const bool perspective = owner_->perspective_ != 0;
    auto uvAt = [&](double X, double Y, float& u, float& v) {
        double du = t.uPlane.at(X, Y), dv = t.vPlane.at(X, Y);
        // Undoes the division by depth that makePlanes() built into the weights; at w = 0 they are
        // left as they are.
        if (perspective) {
            const double w = t.depthPlane.at(X, Y);
            if (w != 0.0) {
                du /= w;
                dv /= w;
            }
        }
        u = static_cast<float>(du);
        v = static_cast<float>(dv);
    };
    SurfaceRecord record;
    record.triangle = T;
    record.coverage = static_cast<float>(double(count) / (double(grid) * grid));
    // Measured at the middle of the subpixels this surface fronts, not of the pixel. If it fronts
    // the left column of a 2 x 2 grid at X0 = 10, X is 10.5, while Y is Y0 + 1.
    uvAt(X0 + sumI / count + 0.5, Y0 + sumJ / count + 0.5, record.u, record.v);
    const double g = grid;
    const double corners[4][2] = {{0, 0}, {0, g}, {g, g}, {g, 0}};
    // The weights at the pixel's four corners, going round it. A corner may lie outside the
    // triangle, so these values can fall below 0 or rise above 1.
    for (int32_t c = 0; c < 4; ++c) uvAt(X0 + corners[c][0], Y0 + corners[c][1], record.cornerU[c], record.cornerV[c]);
    record.other = otherCount != 0 ? resolve(X0, Y0, otherAt) : nullptr;
    record.behind = resolve(X0, Y0, behindAt);
    // Pops this level's two lists, so that the caller's offsets remain the top of the stack.
    scratch_.resize(behindAt);
    surfaces_.push_back(record);
    // Records point to one another while more are added, so surfaces_ has to be a container that
    // leaves its elements in place when it grows at the end.
    return &surfaces_.back();
}

} // namespace qx
