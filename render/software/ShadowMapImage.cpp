#include "render/software/ShadowMapImage.h"

#include "render/control/RenderControl.h"
#include "render/software/TileWorkers.h"
#include "render/software/VisibilityTiles.h"
#include "scene/camera/CameraX.h"
#include "scene/camera/LightX.h"
#include "scene/core/Diagnostics.h"
#include "scene/doc/SceneX.h"
#include "scene/member/MappedObject.h"
#include "scene/mesh/MeshSink.h"
#include "scene/ports/RenderViewPort.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <new>

#include <xxhash.h>

namespace qx {

namespace {

// A stored depth must lie this far in front of the point to shadow it: surfaces do not shadow themselves.
constexpr double kDepthBias = 0.001;
// Depths at or below this were never stored.
constexpr double kStoredDepthFloor = 1e-5;
// The largest side of a shadow map: the largest shadow quality the preferences offer. The project text may hold
// "ShadowQuality" up to 8,192, whose maps cost four times the memory and time for no shadow a frame shows.
constexpr int32_t kMaxShadowMapSize = 4096;

} // namespace

int32_t clampShadowSoftness(int32_t softness) {
    return std::clamp(softness, 1, LightX::kMaxShadowSoftness);
}

ShadowMapImage::ShadowMapImage(bool orthographic, const Matrix4& cameraWorld, int32_t width, int32_t height,
                               int32_t softness)
    : ImageBuffer(width, height, 1, 32, nullptr, 0), orthographic_(orthographic),
      lightTransform_(cameraWorld.inverse()) {
    kernelSize_ = 2 * clampShadowSoftness(softness) - 1;
    const int32_t n = kernelSize_;
    const int32_t half = n / 2;
    kernel_.assign(static_cast<size_t>(n) * static_cast<size_t>(n), 0.0f);
    double total = 0;
    for (int32_t i = 0; i < n; ++i)
        for (int32_t j = 0; j < n; ++j) {
            const double x = n == 1 ? 0.0 : double(i) / half - 1.0;
            const double y = n == 1 ? 0.0 : double(j) / half - 1.0;
            const double w = std::pow(2.0, -2.0 * (x * x + y * y));
            kernel_[size_t(i) * size_t(n) + size_t(j)] = static_cast<float>(w);
            total += w;
        }
    for (float& w : kernel_) w = static_cast<float>(w / total);
    if (width > 0 && height == width && pixelBuffer() != nullptr && !isPaged()) {
        depths_ = pixelBuffer()->data();
        side_ = width;
    }
}

void ShadowMapImage::bounds(double out[6]) const {
    std::memcpy(out, bounds_, sizeof bounds_);
}

void ShadowMapImage::setBounds(double xmin, double ymin, double zmin, double xmax, double ymax, double zmax) {
    const double b[6] = {xmin, ymin, zmin, xmax, ymax, zmax};
    std::memcpy(bounds_, b, sizeof bounds_);
}

int32_t ShadowMapImage::depthAt(int32_t x, int32_t y, double& depth) const {
    uint8_t raw[8];
    if (const_cast<ShadowMapImage*>(this)->getRaw64(x, y, raw) != 0) return -1;
    std::memcpy(&depth, raw, sizeof depth);
    return 0;
}

void ShadowMapImage::summarizeDepths(int32_t threads) {
    nearest_.clear();
    blocksAcross_ = 0;
    if (depths_ == nullptr || side_ <= 0) return;
    const int32_t across = (side_ + kSummaryBlock - 1) / kSummaryBlock;
    std::vector<double> nearest(size_t(across) * size_t(across), std::numeric_limits<double>::infinity());
    // Each block row is one job, writing only its own entries.
    (void)TileWorkers(threads).run(across, [&](int32_t by, bool) {
        const int32_t y1 = std::min(side_, (by + 1) * kSummaryBlock);
        for (int32_t y = by * kSummaryBlock; y < y1; ++y) {
            const uint8_t* row = depths_ + size_t(y) * size_t(side_) * sizeof(double);
            for (int32_t x = 0; x < side_; ++x) {
                double stored;
                std::memcpy(&stored, row + size_t(x) * sizeof(double), sizeof stored);
                // Only what the soft test counts: depths above the floor (never NaN).
                if (stored > kStoredDepthFloor) {
                    double& n = nearest[size_t(by) * size_t(across) + size_t(x / kSummaryBlock)];
                    n = std::min(n, stored);
                }
            }
        }
        return true;
    });
    nearest_ = std::move(nearest);
    blocksAcross_ = across;
}

void ShadowMapImage::setNearestDepths(std::vector<double> perBlock) {
    const int32_t across = side_ > 0 ? (side_ + kSummaryBlock - 1) / kSummaryBlock : 0;
    if (depths_ == nullptr || perBlock.size() != size_t(across) * size_t(across)) return;
    nearest_ = std::move(perBlock);
    blocksAcross_ = across;
}

void ShadowMapImage::setDepth(int32_t x, int32_t y, double depth) {
    nearest_.clear();
    blocksAcross_ = 0;
    uint8_t raw[8];
    std::memcpy(raw, &depth, sizeof depth);
    setRaw64(x, y, raw);
}

double ShadowMapImage::shadowFactor(int32_t ix, int32_t iy, double depth) const {
    const int32_t n = kernelSize_;
    const int32_t half = n / 2;
    const double outsideWeight = 1.0 / (double(n) * n);
    double sum = 0;
    const int32_t left = ix - half, bottom = iy - half;
    if (depths_ != nullptr && left >= 0 && bottom >= 0 && left + n <= side_ && bottom + n <= side_) {
        // Nothing in the blocks under the window lies in front of the point: no sample counts, and the sum stays 0.
        // Rounding keeps the order of the depths, so the least one decides for all of them.
        if (!nearest_.empty()) {
            double least = std::numeric_limits<double>::infinity();
            for (int32_t by = bottom / kSummaryBlock; by <= (bottom + n - 1) / kSummaryBlock; ++by)
                for (int32_t bx = left / kSummaryBlock; bx <= (left + n - 1) / kSummaryBlock; ++bx)
                    least = std::min(least, nearest_[size_t(by) * size_t(blocksAcross_) + size_t(bx)]);
            if (!(least + kDepthBias < depth)) return 1.0;
        }
        // The whole window inside the map: the same sums in the same order, read straight from the rows.
        const size_t stride = static_cast<size_t>(side_) * sizeof(double);
        const uint8_t* column = depths_ + (size_t(bottom) * size_t(side_) + size_t(left)) * sizeof(double);
        const float* weights = kernel_.data();
        for (int32_t i = 0; i < n; ++i, column += sizeof(double)) {
            const uint8_t* p = column;
            for (int32_t j = 0; j < n; ++j, p += stride) {
                double stored;
                std::memcpy(&stored, p, sizeof stored);
                if (stored > kStoredDepthFloor && stored + kDepthBias < depth)
                    sum += weights[size_t(j) * size_t(n) + size_t(i)];
            }
        }
        return std::clamp(1.0 - sum, 0.0, 1.0);
    }
    for (int32_t i = 0; i < n; ++i)
        for (int32_t j = 0; j < n; ++j) {
            double stored = 0;
            if (depthAt(ix - half + i, iy - half + j, stored) != 0) {
                sum += outsideWeight;
            } else if (stored > kStoredDepthFloor && stored + kDepthBias < depth) {
                sum += kernel_[size_t(j) * size_t(n) + size_t(i)];
            }
        }
    return std::clamp(1.0 - sum, 0.0, 1.0);
}

std::unique_ptr<ShadowMapImage> buildShadowMap(SceneX& scene, LightX& light, const RenderSettings& settings,
                                               RenderControl& control) {
    const int32_t size = std::clamp(settings.shadowMapSize, 1, kMaxShadowMapSize);
    if (settings.shadowMapSize > kMaxShadowMapSize)
        diagErr("Shadow quality %d is beyond the largest shadow map; shadow maps are %d pixels on a side.\n",
                settings.shadowMapSize, kMaxShadowMapSize);
    const Matrix4 L = light.worldMatrix();
    const bool directional = light.type() == LightX::kDirectional;
    Matrix4 V = L;
    double hx = 0, hy = 0, depthRange = 0, dx = 1, dy = 1;
    if (directional) {
        Matrix4 Linv = L.inverse();
        Box3 box;
        box.reset();
        for (int32_t i = 0; i < scene.objectCount(); ++i) {
            MappedObject* object = scene.object(i);
            if (object == nullptr || !object->isEnabled()) continue;
            const Box3 world = object->worldBoundsAt(settings.meshQuality != 0 ? 1 : 0);
            if (world.x.isEmpty() || world.y.isEmpty() || world.z.isEmpty()) continue;
            Vector3 corners[8];
            world.corners(corners);
            for (const Vector3& c : corners) box.extend(Matrix4::transformPoint(Linv, c));
        }
        if (box.x.isEmpty()) box.set(Vector3(-1, -1, -1), Vector3(1, 1, 1));
        dx = std::max(box.x.max - box.x.min, 1e-6);
        dy = std::max(box.y.max - box.y.min, 1e-6);
        const double dz = box.z.max - box.z.min;
        const double margin = 0.05 * dz;
        depthRange = dz + margin;
        hx = dx / 2;
        hy = dy / 2;
        // The box was measured with the light's own translation; the shadow camera moves from the light to above
        // the box's centre, so the offsets are added to that translation (replacing it would place the camera
        // wrongly for any light not at the origin).
        Linv.m[3][0] -= box.x.min + hx;
        Linv.m[3][1] -= box.y.min + hy;
        Linv.m[3][2] -= box.z.max + margin;
        V = Linv.inverse();
    }
    // The temporary camera leaves the scene when it goes, on every path out.
    auto camera = std::make_unique<CameraX>(&scene, "shadowmapLight");
    camera->setMode(CameraBase::kLookAt);
    camera->setEye(Matrix4::transformPoint(V, Vector3(0, 0, 0)));
    camera->setTarget(Matrix4::transformPoint(V, Vector3(0, 0, -1)));
    if (directional) {
        camera->setProjection(CameraBase::kOrthographic);
        camera->setOrthoWidth(dx);
        camera->setAspect(dx / dy);
        camera->setScaleVertically(true);
    } else {
        double inner = 0, outer = 30;
        light.angles(inner, outer);
        camera->setProjection(CameraBase::kPerspective);
        camera->setAspect(1.0);
        camera->setScaleVertically(false);
        (void)camera->setAperture(1.0);            // a positive aperture is always taken
        (void)camera->setFieldOfView(2.0 * outer); // a cone of a positive angle is always taken
    }
    auto map = std::make_unique<ShadowMapImage>(directional, camera->worldMatrix(), size, size, light.shadowSoftness());
    if (!directional) map->setLens(camera->lens());
    map->setBounds(-hx, -hy, 0, hx, hy, depthRange);

    RenderSettings shadow;
    shadow.width = shadow.height = size;
    shadow.aaGrid = 1;
    shadow.cutBehindOpaque = 0;
    shadow.meshQuality = settings.meshQuality;
    // A map pixel is made from the nearest two surfaces over it alone: the tiles keep no more, so that their
    // fragments stay bounded by the map's size however many surfaces lie behind.
    VisibilityMemory memory;
    memory.fragmentsKept = 2;
    VisibilityTiles tiles(scene, shadow, camera.get(), &memory);
    const int32_t count = tiles.tileCount();
    // Each tile writes only its own map pixels, so the tiles run on every thread and the map is the same for any
    // number of them. The caller's thread alone polls and prints, in hand-out order. The busiest tiles go first: a
    // map much wider than the objects has its triangles in a few tiles, which must not be left to one thread last.
    std::vector<int32_t> order(static_cast<size_t>(count));
    for (int32_t t = 0; t < count; ++t) order[size_t(t)] = t;
    std::stable_sort(order.begin(), order.end(),
                     [&](int32_t a, int32_t b) { return tiles.tileTriangleCount(a) > tiles.tileTriangleCount(b); });
    uint8_t* depths = map->hasPixels() && !map->isPaged() ? map->pixelBuffer()->data() : nullptr;
    // Each tile notes the nearest depth it stored in each summary block it reaches; they are merged after the tiles,
    // so that the summary never reads the map's pages that no tile wrote.
    constexpr int32_t kBlock = ShadowMapImage::kSummaryBlock;
    const int32_t across = (size + kBlock - 1) / kBlock;
    std::vector<std::vector<std::pair<int32_t, double>>> tileNearest(static_cast<size_t>(count));
    TileWorkers workers(renderThreadCount());
    int32_t reported = 0;
    auto report = [&] {
        for (const int32_t out = workers.handedOut(); reported < out; ++reported)
            diagOut("getting tile %d\n", order[size_t(reported)]);
    };
    const bool finished = workers.run(
        count,
        [&](int32_t k, bool onCaller) {
            const int32_t t = order[size_t(k)];
            if (onCaller) report();
            VisibilityTile* tile = tiles.prepareTile(t);
            if (tile == nullptr) return true;
            const int32_t bx0 = tile->x0 / kBlock, by0 = tile->y0 / kBlock;
            const int32_t bxCount = tile->x1 / kBlock - bx0 + 1;
            std::vector<double> nearest(size_t(bxCount) * size_t(tile->y1 / kBlock - by0 + 1),
                                        std::numeric_limits<double>::infinity());
            for (int32_t y = tile->y0; y <= tile->y1; ++y) {
                if (onCaller ? control.poll(k, count) : workers.stopped()) return false;
                const Fragment* const* row = tile->fragmentRow(y);
                double* nearestRow = &nearest[size_t(y / kBlock - by0) * size_t(bxCount)];
                for (int32_t x = tile->x0; x <= tile->x1; ++x) {
                    const Fragment* head = row[x - tile->x0];
                    if (head == nullptr || head->next == nullptr) continue;
                    const double depth = (double(head->depth) + double(head->next->depth)) * 0.5;
                    if (depths != nullptr)
                        std::memcpy(depths + (size_t(y) * size_t(size) + size_t(x)) * sizeof depth, &depth,
                                    sizeof depth);
                    else
                        map->setDepth(x, y, depth);
                    // Only what the soft test counts, as summarizeDepths.
                    if (depth > kStoredDepthFloor) {
                        double& n = nearestRow[x / kBlock - bx0];
                        n = std::min(n, depth);
                    }
                }
            }
            for (size_t b = 0; b < nearest.size(); ++b)
                if (nearest[b] != std::numeric_limits<double>::infinity())
                    tileNearest[size_t(t)].emplace_back(
                        (by0 + int32_t(b) / bxCount) * across + bx0 + int32_t(b) % bxCount, nearest[b]);
            tiles.releaseTile(t);
            return !(onCaller && control.poll(0, 0));
        },
        [&] {
            report();
            return !control.poll(0, 0);
        });
    report();
    // The other threads may have taken every tile: the control is asked once more when the map is done.
    if (!finished || (count > 0 && control.poll(0, 0))) return nullptr;
    if (depths != nullptr) {
        std::vector<double> nearest(size_t(across) * size_t(across), std::numeric_limits<double>::infinity());
        for (const auto& noted : tileNearest)
            for (const auto& [block, depth] : noted) nearest[size_t(block)] = std::min(nearest[size_t(block)], depth);
        map->setNearestDepths(std::move(nearest));
    }
    return map;
}

namespace {

// Hands every number a light's map is made from to out, in one fixed order, in blocks: a number at a time would cost
// a call each.
template <class Out>
void visitShadowMapInputs(SceneX& scene, LightX& light, const RenderSettings& settings, Out& out) {
    auto matrix = [&out](const Matrix4& m) {
        for (const auto& row : m.m) out.put(row, std::size(row));
    };
    auto one = [&out](double v) { out.put(&v, 1); };
    const double head[] = {double(light.type()),
                           light.cosInner(),
                           light.cosOuter(),
                           double(light.shadowSoftness()),
                           double(std::clamp(settings.shadowMapSize, 1, kMaxShadowMapSize)),
                           double(settings.meshQuality != 0 ? 1 : 0)};
    matrix(light.worldMatrix());
    out.put(head, std::size(head));
    const int32_t quality = settings.meshQuality != 0 ? 1 : 0;
    std::vector<int32_t> corners;
    std::vector<double> block;
    constexpr size_t kBlock = 3 * 1024;
    for (int32_t i = 0; i < scene.objectCount(); ++i) {
        MappedObject* object = scene.object(i);
        MeshSink* mesh = object != nullptr && object->isEnabled() ? object->getMesh(quality, nullptr) : nullptr;
        if (mesh == nullptr) {
            one(-1);
            continue;
        }
        matrix(object->worldMatrix());
        const int32_t vertices = mesh->vertexCount(), polygons = mesh->polygonCount();
        one(vertices);
        block.clear();
        for (int32_t v = 0; v < vertices; ++v) {
            const Vector3 p = mesh->getVertex(v);
            block.insert(block.end(), {p.x, p.y, p.z});
            if (block.size() >= kBlock) {
                out.put(block.data(), block.size());
                block.clear();
            }
        }
        block.push_back(polygons);
        for (int32_t k = 0; k < polygons; ++k) {
            int32_t kind = -1, n = 0;
            mesh->getPolygon(k, &kind, nullptr, &n, nullptr, nullptr, nullptr, nullptr, nullptr);
            block.push_back(kind);
            block.push_back(n);
            if (kind == kPolygonFace && n > 0) {
                corners.assign(static_cast<size_t>(n), 0);
                mesh->getPolygon(k, nullptr, nullptr, nullptr, corners.data(), nullptr, nullptr, nullptr, nullptr);
                block.insert(block.end(), corners.begin(), corners.end());
            }
            if (block.size() >= kBlock) {
                out.put(block.data(), block.size());
                block.clear();
            }
        }
        out.put(block.data(), block.size());
    }
}

// Digests the numbers as they come. -0 is written as 0 so that the digest answers as the numbers' own ==; a NaN makes
// the inputs comparable to nothing.
class DigestInputs {
public:
    DigestInputs() : state_(XXH3_createState()) {
        if (state_ == nullptr) throw std::bad_alloc();
        XXH3_128bits_reset(state_);
    }
    DigestInputs(const DigestInputs&) = delete;
    DigestInputs& operator=(const DigestInputs&) = delete;
    ~DigestInputs() { XXH3_freeState(state_); }

    void put(const double* v, size_t n) {
        for (size_t k = 0; k < n; ++k) {
            if (std::isnan(v[k])) nan_ = true;
            // Adding 0.0 turns -0 into +0 and leaves every other number as it is.
            const double value = v[k] + 0.0;
            uint64_t bits;
            std::memcpy(&bits, &value, sizeof bits);
            buffer_[used_++] = bits;
            if (used_ == std::size(buffer_)) flush();
        }
    }
    ShadowMapInputs finish() {
        flush();
        const XXH128_hash_t hash = XXH3_128bits_digest(state_);
        return ShadowMapInputs{hash.low64, hash.high64, !nan_};
    }

private:
    void flush() {
        if (used_ > 0) XXH3_128bits_update(state_, buffer_, used_ * sizeof buffer_[0]);
        used_ = 0;
    }
    XXH3_state_t* state_;
    uint64_t buffer_[1024];
    size_t used_ = 0;
    bool nan_ = false;
};

} // namespace

ShadowMapInputs shadowMapInputs(SceneX& scene, LightX& light, const RenderSettings& settings) {
    DigestInputs out;
    visitShadowMapInputs(scene, light, settings, out);
    return out.finish();
}

namespace {

std::vector<KeptShadowMap>& keptMaps() {
    static std::vector<KeptShadowMap> maps;
    return maps;
}

} // namespace

KeptShadowMap takeKeptShadowMap(SceneX& scene, LightX& light, const RenderSettings& settings) {
    const ShadowMapInputs inputs = shadowMapInputs(scene, light, settings);
    for (KeptShadowMap& kept : keptMaps())
        if (kept.map != nullptr && kept.inputs == inputs) return std::move(kept);
    return KeptShadowMap{inputs, nullptr};
}

void keepShadowMaps(std::vector<KeptShadowMap> maps) {
    keptMaps() = std::move(maps);
}

void clearKeptShadowMaps() {
    keptMaps().clear();
}

} // namespace qx
