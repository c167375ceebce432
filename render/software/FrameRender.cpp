#include "render/software/FrameRender.h"

#include "render/control/RenderControl.h"
#include "render/software/ImageBlur.h"
#include "render/software/ShadowMapImage.h"
#include "render/software/TileWorkers.h"
#include "render/software/VisibilityTiles.h"
#include "render/texture/TextureImageCache.h"
#include "scene/camera/CameraX.h"
#include "scene/camera/LightX.h"
#include "scene/core/Diagnostics.h"
#include "scene/doc/DefaultScene.h"
#include "scene/doc/SceneX.h"
#include "scene/material/ImageMap.h"
#include "scene/material/MaterialX.h"
#include "scene/member/MappedObject.h"
#include "scene/platform/WaitCursor.h"
#include "scene/ports/RenderViewPort.h"
#include "scene/ports/ShadeContext.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>

namespace qx {

namespace {

Vector3 at(const Vector3 attribute[3], double s, double t) {
    return attribute[0].scaled(s) + attribute[1].scaled(t) + attribute[2];
}

Vector3 unit(const Vector3& v) {
    const double length = v.length();
    return length > 0.0 ? v.scaled(1.0 / length) : v;
}

// Ends the wait cursor on every way out of the render.
struct CursorGuard {
    WaitCursor cursor;
    bool interactive;
    explicit CursorGuard(bool on) : cursor(on), interactive(on) {}
    void step() {
        if (interactive) cursor.step(1);
    }
    ~CursorGuard() {
        if (interactive) WaitCursor::restoreArrowCursor();
    }
};

// The frame's shadow maps: the lights refer to them only while the render runs, and lose them on every way out,
// with the positions pinned for the frame's shading.
// The maps go back to the store for the next frame of the run, which uses those whose inputs did not change.
struct ShadowMaps {
    SceneX& scene;
    std::vector<KeptShadowMap> maps;
    explicit ShadowMaps(SceneX& s) : scene(s) {}
    ~ShadowMaps() {
        for (int32_t i = 0; i < scene.lightCount(); ++i)
            if (LightX* light = scene.light(i)) {
                if (light->shadowMap() != nullptr) light->setShadowMap(nullptr);
                if (light->isPositionPinned()) light->pinPosition(false);
            }
        keepShadowMaps(std::move(maps));
    }
};

// The memory a frame fills and the next frame of the run fills again: the binned triangles, the runs of their
// materials and the tiles' shading records. Pages the system hands out fresh cost more to fault in than the work that fills them, so
// the vectors keep their capacity. A frame borrows the memory for its whole length and gives it back on every way
// out; a second frame made at the same time gets memory of its own.
struct FrameMemory {
    VisibilityMemory visibility;
    std::vector<MaterialRun> materials;
    // One for each tile being shaded at a time: a tile takes one under the lock and gives it back when done.
    std::mutex spareLock;
    std::vector<std::unique_ptr<TileShadingRecords>> spareRecords;
    std::vector<uint8_t> blurSnapshot;
};

std::mutex& keptFrameMemoryLock() {
    static std::mutex lock;
    return lock;
}

std::unique_ptr<FrameMemory>& keptFrameMemory() {
    static std::unique_ptr<FrameMemory> memory;
    return memory;
}

// More than this is given back to the system after a frame rather than kept: a huge scene's records would otherwise
// stay with a host long after its last frame.
constexpr size_t kMaxKeptFrameBytes = size_t{512} << 20;

size_t keptBytes(const FrameMemory& m) {
    size_t bytes = m.materials.capacity() * sizeof(MaterialRun) + m.blurSnapshot.capacity();
    for (const auto& records : m.spareRecords) bytes += records->keptBytes();
    for (const TriangleBlock& block : m.visibility.blocks)
        bytes += block.triangles.capacity() * sizeof(BinnedRef) + block.corners.capacity() * sizeof(block.corners[0]);
    for (const std::vector<SubpixelBox>& boxes : m.visibility.boxes) bytes += boxes.capacity() * sizeof(SubpixelBox);
    for (const auto& work : m.visibility.spareWork)
        bytes += work->blocks.size() * VisibilityTile::kFragmentBlock * sizeof(Fragment) +
                 (work->heads.capacity() + work->lists.capacity()) * sizeof(Fragment*) +
                 (work->spanMin.capacity() + work->spanMax.capacity()) * sizeof(double) +
                 work->setup.size() * VisibilityTile::kSetupBlock * sizeof(BinnedTriangle) +
                 work->entries.capacity() * sizeof(VisibilityTileEntry) +
                 (work->slots.capacity() + work->held.capacity()) * sizeof(int32_t);
    return bytes;
}

struct FrameMemoryLoan {
    std::unique_ptr<FrameMemory> memory;
    FrameMemoryLoan() {
        {
            const std::lock_guard<std::mutex> hold(keptFrameMemoryLock());
            memory = std::move(keptFrameMemory());
        }
        if (memory == nullptr) memory = std::make_unique<FrameMemory>();
    }
    ~FrameMemoryLoan() {
        if (keptBytes(*memory) > kMaxKeptFrameBytes) return; // freed here
        const std::lock_guard<std::mutex> hold(keptFrameMemoryLock());
        keptFrameMemory() = std::move(memory);
    }
    FrameMemoryLoan(const FrameMemoryLoan&) = delete;
    FrameMemoryLoan& operator=(const FrameMemoryLoan&) = delete;
};

// A tile's shading records, borrowed from the frame's spares for as long as the tile is shaded.
struct RecordsLoan {
    FrameMemory& memory;
    std::unique_ptr<TileShadingRecords> records;
    explicit RecordsLoan(FrameMemory& m) : memory(m) {
        {
            const std::lock_guard<std::mutex> hold(memory.spareLock);
            if (!memory.spareRecords.empty()) {
                records = std::move(memory.spareRecords.back());
                memory.spareRecords.pop_back();
            }
        }
        if (records == nullptr) records = std::make_unique<TileShadingRecords>();
    }
    ~RecordsLoan() {
        const std::lock_guard<std::mutex> hold(memory.spareLock);
        memory.spareRecords.push_back(std::move(records));
    }
    RecordsLoan(const RecordsLoan&) = delete;
    RecordsLoan& operator=(const RecordsLoan&) = delete;
};

// Loads the images the material's shading will read (the same tests as the shading's), so that the image cache is
// settled before the tiles are shaded on several threads.
void loadShadingImages(MaterialX& material) {
    int32_t taken = 0;
    ColorRGBA colour;
    auto touch = [&](ImageMap* map) {
        if (map != nullptr) (void)map->sample(0, 0, 0, 0, taken, colour); // only the load matters
    };
    if (material.hasComponent(MaterialX::kBumpMap)) touch(material.bumpMap());
    if (material.hasComponent(MaterialX::kAmbient | MaterialX::kDiffuse) && material.hasComponent(MaterialX::kColorMap))
        touch(material.colorMap());
    if (material.hasComponent(MaterialX::kTransparencyMap)) touch(material.transparencyMap());
    if (material.hasComponent(MaterialX::kReflectionMap)) touch(material.reflectionMap());
}

// Where the tiles' colours go: straight into the rows of an image in memory (tiles never share a pixel), one
// writer at a time into a paged one.
class FrameWriter {
public:
    explicit FrameWriter(ImageBuffer& image) : image_(image), direct_(image.pixelAddressRGBA(0, 0) != nullptr) {}
    void write(int32_t x, int32_t y, const ColorRGBA& c) {
        if (direct_) {
            uint8_t* p = image_.pixelAddressRGBA(x, y);
            p[0] = ImageBuffer::channelToByte(c.r);
            p[1] = ImageBuffer::channelToByte(c.g);
            p[2] = ImageBuffer::channelToByte(c.b);
            p[3] = ImageBuffer::channelToByte(c.a);
            return;
        }
        const std::lock_guard<std::mutex> hold(lock_);
        image_.setPixelColor(x, y, c);
    }

private:
    ImageBuffer& image_;
    bool direct_;
    std::mutex lock_;
};

// A backdrop as an RGB image whose row 0 is the backdrop's bottom row, to lie under a frame before it is flipped.
std::unique_ptr<ImageBuffer> backdropImage(const Backdrop* backdrop) {
    if (backdrop == nullptr) return nullptr;
    auto image = std::make_unique<ImageBuffer>(Backdrop::kSize, Backdrop::kSize, ImageBuffer::kRGB, nullptr, 0);
    for (int32_t y = 0; y < Backdrop::kSize; ++y)
        for (int32_t x = 0; x < Backdrop::kSize; ++x)
            image->setPixelRGB(x, Backdrop::kSize - 1 - y, &backdrop->rgb[size_t(y * Backdrop::kSize + x) * 3]);
    return image;
}

std::unique_ptr<ImageBuffer> renderThumbnail(SceneX& scene, bool swatch, RenderControl& control) {
    RenderSettings settings;
    settings.alphaMode = 4;
    settings.width = settings.height = Backdrop::kSize;
    settings.bitsPerChannel = 8;
    settings.aaGrid = 3;
    settings.maxTileArea = 10000;
    settings.setFlags(8, true);
    settings.setFlags(RenderSettings::kRenderShadows, false);
    settings.blurMode = 0;
    if (swatch) settings.unpremultiply = 0;
    textureImageCache().reset(0);
    std::unique_ptr<ImageBuffer> image = renderSoftwareFrame(scene, settings, false, control);
    textureImageCache().clearFileImages();
    if (image == nullptr) return nullptr;
    std::unique_ptr<ImageBuffer> back = backdropImage(swatch ? swatchBackdrop() : lightIconBackdrop());
    if (image->compositeOver(back.get()) != 0 || image->flipVertical() != 0) return nullptr;
    return image;
}

} // namespace

int64_t renderMemoryBudget(uint64_t freeBytes, bool blur) {
    if (freeBytes == 0) return 0;
    const uint64_t capped =
        std::min<uint64_t>(freeBytes, uint64_t(kMaxRenderBudget) + uint64_t(ImageBuffer::kPagingReserve));
    int64_t budget = static_cast<int64_t>(capped) - ImageBuffer::kPagingReserve;
    if (blur) budget /= 2;
    return budget;
}

void evaluateTriangleShading(const FrameShading& r, ShadeContext& c, float u, float v, const float cornerU[4],
                             const float cornerV[4]) {
    c.position = at(r.position, u, v);
    c.normal = unit(at(r.normal, u, v));
    const Vector3* uv = r.mapping;
    if ((r.needs & 1) && uv != nullptr) {
        Vector3 lo = at(uv, u, v), hi = lo;
        for (int32_t k = 0; k < 4; ++k) {
            const Vector3 p = at(uv, cornerU[k], cornerV[k]);
            lo = Vector3(std::min(lo.x, p.x), std::min(lo.y, p.y), 0.0);
            hi = Vector3(std::max(hi.x, p.x), std::max(hi.y, p.y), 0.0);
        }
        c.uvMin = Vector3(lo.x, lo.y, 0.0);
        c.uvMax = Vector3(hi.x, hi.y, 0.0);
    }
    if ((r.needs & 2) && uv != nullptr) {
        c.tangentU = at(uv + 3, u, v);
        c.tangentV = at(uv + 6, u, v);
    }
    if (r.needs & 4)
        for (int32_t k = 0; k < 4; ++k) {
            c.cornerPositions[k] = at(r.position, cornerU[k], cornerV[k]);
            c.cornerNormals[k] = unit(at(r.normal, cornerU[k], cornerV[k]));
        }
}

ColorRGBA shadeSurfaces(const SurfaceRecord* surface, const ShadeContext& context, TileShadingRecords& records) {
    ColorRGBA acc(0, 0, 0, 0);
    for (const SurfaceRecord* s = surface; s != nullptr; s = s->other) {
        const FrameShading& record = records.record(s->triangle);
        ShadeContext ctx = context;
        evaluateTriangleShading(record, ctx, s->u, s->v, s->cornerU, s->cornerV);
        // A surface without any material is shaded as opaque white by no light: it still hides what is behind it.
        ColorRGBA c(0, 0, 0, 1);
        if (record.material != nullptr) record.material->shade(c, ctx, true);
        if (s->behind != nullptr && c.a < 1.0f && s->coverage > 0.0f) {
            const ColorRGBA b = shadeSurfaces(s->behind, context, records).scaled(1.0f / s->coverage);
            c.blendUnder(b);
        }
        acc = acc.added(c.scaled(s->coverage));
    }
    return acc;
}

std::unique_ptr<ImageBuffer> renderSoftwareFrame(SceneX& scene, RenderSettings& settings, bool interactive,
                                                 RenderControl& control) {
    CursorGuard cursor(interactive);
    control.clearAbort();
    cursor.step();
    std::unique_ptr<ImageBuffer> image;
    if (control.poll(0, 0)) return nullptr;

    ShadowMaps shadowMaps(scene);
    const bool shadows = settings.testFlags(RenderSettings::kRenderShadows);
    for (int32_t i = 0; i < scene.lightCount(); ++i) {
        cursor.step();
        LightX* light = scene.light(i);
        if (light != nullptr && light->isEnabled()) {
            light->updateDirection();
            light->pinPosition(true);
            if (shadows && light->castsShadow()) {
                RenderSettings copy = settings;
                copy.pixelAspect = 1.0f;
                KeptShadowMap kept = takeKeptShadowMap(scene, *light, copy);
                if (kept.map == nullptr) kept.map = buildShadowMap(scene, *light, copy, control);
                light->setShadowMap(kept.map.get());
                if (kept.map != nullptr) shadowMaps.maps.push_back(std::move(kept));
            } else {
                light->setShadowMap(nullptr);
            }
        }
        if (control.poll(0, 0)) return nullptr;
    }

    cursor.step();
    FrameMemoryLoan memory; // outlives the tiles, which hold their triangles in it
    VisibilityTiles tiles(scene, settings, nullptr, &memory.memory->visibility);
    const int64_t budget = renderMemoryBudget(freeMemoryProbe(), settings.blurMode != 0);
    const int32_t width = static_cast<int32_t>(std::clamp(settings.width, 0.0, 1.0e6));
    const int32_t height = static_cast<int32_t>(std::clamp(settings.height, 0.0, 1.0e6));
    image = std::make_unique<ImageBuffer>(width, height, 4, settings.bitsPerChannel, nullptr, budget);

    ShadeContext context;
    // The eye is that of the camera the visibility stage looked through.
    if (CameraX* camera = tiles.camera()) context.eye = camera->worldMatrix().translation();

    // The binned triangles' materials, looked up here once a section of each object, and each object's caches
    // settled here: the tiles then make the shading records of the triangles they show on every thread, each record
    // only read from its object, the same whichever thread makes it.
    std::vector<MaterialRun>& triangleMaterials = memory.memory->materials;
    triangleMaterials.clear();
    std::vector<MaterialX*> materials;
    {
        struct Prepared {
            MappedObject* object;
            bool tangents;
        };
        std::vector<Prepared> objects;
        MappedObject* lastObject = nullptr;
        int32_t lastSection = 0;
        MaterialX* lastMaterial = nullptr;
        int32_t k = 0;
        tiles.forEachBinned([&](const TriangleRef& ref) {
            const int32_t section = ref.object->polygonSection(ref.polygon);
            if (ref.object != lastObject || section != lastSection) {
                if (ref.object != lastObject &&
                    std::none_of(objects.begin(), objects.end(), [&](const Prepared& p) { return p.object == ref.object; }))
                    objects.push_back(Prepared{ref.object, false});
                lastObject = ref.object;
                lastSection = section;
                lastMaterial = ref.object->materialOrDefault(ref.polygon);
                if (lastMaterial != nullptr && (lastMaterial->shadingNeeds() & MaterialX::kNeedsTangents) != 0)
                    for (Prepared& p : objects)
                        if (p.object == ref.object) p.tangents = true;
                // The images each material reads, loaded in triangle order before the tiles share the cache.
                if (lastMaterial != nullptr && (materials.empty() || materials.back() != lastMaterial) &&
                    std::find(materials.begin(), materials.end(), lastMaterial) == materials.end())
                    materials.push_back(lastMaterial);
            }
            if (triangleMaterials.empty() || triangleMaterials.back().material != lastMaterial)
                triangleMaterials.push_back(MaterialRun{k, lastMaterial});
            ++k;
        });
        for (const Prepared& p : objects) p.object->prepareShading(p.tangents);
    }
    for (MaterialX* material : materials) loadShadingImages(*material);

    const int32_t count = tiles.tileCount();
    // The busiest tiles first, so that no thread is left with a heavy one at the end; a tile's pixels do not depend
    // on when it is made.
    std::vector<int32_t> order(static_cast<size_t>(count));
    for (int32_t t = 0; t < count; ++t) order[size_t(t)] = t;
    std::stable_sort(order.begin(), order.end(),
                     [&](int32_t a, int32_t b) { return tiles.tileTriangleCount(a) > tiles.tileTriangleCount(b); });
    FrameWriter writer(*image);
    // Pixel rows scan-converted at a time in a tile: a band of a tile 100 pixels wide at 4 x 4 holds some 13,000
    // subpixels, whose lists and fragments fit a core's own cache, where a whole tile's would not.
    constexpr int32_t kBandRows = 8;
    TileWorkers workers(renderThreadCount());
    std::atomic<int32_t> finished{0};
    int32_t reported = 0;
    auto report = [&] {
        for (const int32_t out = workers.handedOut(); reported < out; ++reported)
            diagOut("getting tile %d\n", order[size_t(reported)]);
    };
    const bool complete = workers.run(
        count,
        [&](int32_t k, bool onCaller) {
            const int32_t t = order[size_t(k)];
            auto stop = [&] { return onCaller ? control.poll(finished.load(), count) : workers.stopped(); };
            if (onCaller) {
                cursor.step();
                report();
            }
            VisibilityTile* tile = tiles.tileToPrepare(t);
            if (tile == nullptr) return true;
            RecordsLoan records(*memory.memory);
            records.records->begin(*tile, triangleMaterials);
            // A band of pixel rows at a time: its fragments stay in the processor's caches until they are shaded.
            for (int32_t band = tile->py0; band <= tile->py1; band += kBandRows) {
                const int32_t last = std::min(tile->py1, band + kBandRows - 1);
                tile->prepareRows(band, last);
                for (int32_t py = band; py <= last; ++py) {
                    if (stop()) return false;
                    for (int32_t px = tile->px0; px <= tile->px1; ++px) {
                        const SurfaceRecord* surface = tile->pixelSurfaces(px, py);
                        if (surface == nullptr) continue;
                        ColorRGBA colour = shadeSurfaces(surface, context, *records.records);
                        if (settings.unpremultiply != 0 && colour.a != 0.0f) {
                            const float inv = 1.0f / colour.a;
                            colour = ColorRGBA(colour.r * inv, colour.g * inv, colour.b * inv, colour.a);
                        }
                        writer.write(px, py, colour);
                    }
                }
            }
            tiles.releaseTile(t);
            finished.fetch_add(1);
            return !stop();
        },
        [&] {
            report();
            return !control.poll(finished.load(), count);
        });
    report();
    // The other threads may have taken every tile: the control is asked once more when the frame is done.
    if (!complete || (count > 0 && control.poll(count, count))) return nullptr;
    tiles.freeAllTiles();
    // The frame is always RGB or RGBA, the only kinds a blur refuses to take.
    if (settings.blurMode != 0)
        (void)blurImage(*image, settings.blurMode == 2, settings.blurRadius, settings.blurParameter, budget,
                        memory.memory->blurSnapshot);
    return image;
}

void clearKeptFrameMemory() {
    const std::lock_guard<std::mutex> hold(keptFrameMemoryLock());
    keptFrameMemory().reset();
}

std::unique_ptr<ImageBuffer> renderSwatchPreview(SceneX& scene, RenderControl& control) {
    return renderThumbnail(scene, true, control);
}

std::unique_ptr<ImageBuffer> renderLightIcon(SceneX& scene, RenderControl& control) {
    return renderThumbnail(scene, false, control);
}

} // namespace qx
