#include "render/software/FrameRender.h"

#include "render/frontend/RenderProgress.h"
#include "render/software/ImageBlur.h"
#include "render/software/ShadowMapImage.h"
#include "render/software/VisibilityTiles.h"
#include "render/texture/TextureImageCache.h"
#include "scene/camera/CameraX.h"
#include "scene/camera/LightX.h"
#include "scene/doc/DefaultScene.h"
#include "scene/doc/SceneX.h"
#include "scene/material/MaterialX.h"
#include "scene/member/MappedObject.h"
#include "scene/platform/WaitCursor.h"
#include "scene/ports/RenderViewPort.h"
#include "scene/ports/ShadeContext.h"

#include <algorithm>
#include <cmath>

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

// The frame's shadow maps: the lights refer to them only while the render runs, and lose them on every way out.
struct ShadowMaps {
    SceneX& scene;
    std::vector<std::unique_ptr<ShadowMapImage>> maps;
    explicit ShadowMaps(SceneX& s) : scene(s) {}
    ~ShadowMaps() {
        for (int32_t i = 0; i < scene.lightCount(); ++i)
            if (LightX* light = scene.light(i))
                if (light->shadowMap() != nullptr) light->setShadowMap(nullptr);
    }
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

std::unique_ptr<ImageBuffer> renderThumbnail(SceneX& scene, bool swatch) {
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
    std::unique_ptr<ImageBuffer> image = renderSoftwareFrame(scene, settings, false);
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

void evaluateTriangleShading(const TriangleShading& r, ShadeContext& c, float u, float v, const float cornerU[4],
                             const float cornerV[4]) {
    c.position = at(r.position, u, v);
    c.normal = unit(at(r.normal, u, v));
    if (r.needs & 1) {
        Vector3 lo = at(r.uv, u, v), hi = lo;
        for (int32_t k = 0; k < 4; ++k) {
            const Vector3 p = at(r.uv, cornerU[k], cornerV[k]);
            lo = Vector3(std::min(lo.x, p.x), std::min(lo.y, p.y), 0.0);
            hi = Vector3(std::max(hi.x, p.x), std::max(hi.y, p.y), 0.0);
        }
        c.uvMin = Vector3(lo.x, lo.y, 0.0);
        c.uvMax = Vector3(hi.x, hi.y, 0.0);
    }
    if (r.needs & 2) {
        c.tangentU = at(r.tangentU, u, v);
        c.tangentV = at(r.tangentV, u, v);
    }
    if (r.needs & 4)
        for (int32_t k = 0; k < 4; ++k) {
            c.cornerPositions[k] = at(r.position, cornerU[k], cornerV[k]);
            c.cornerNormals[k] = unit(at(r.normal, cornerU[k], cornerV[k]));
        }
}

ColorRGBA shadeSurfaces(const SurfaceRecord* surface, const ShadeContext& context,
                        std::vector<TriangleShading>& shadings) {
    ColorRGBA acc(0, 0, 0, 0);
    for (const SurfaceRecord* s = surface; s != nullptr; s = s->other) {
        TriangleShading& record = shadings[static_cast<size_t>(s->triangle)];
        ShadeContext ctx = context;
        evaluateTriangleShading(record, ctx, s->u, s->v, s->cornerU, s->cornerV);
        // A surface without any material is shaded as opaque white by no light: it still hides what is behind it.
        ColorRGBA c(0, 0, 0, 1);
        if (record.material != nullptr) record.material->shade(c, ctx, true);
        if (s->behind != nullptr && c.a < 1.0f && s->coverage > 0.0f) {
            const ColorRGBA b = shadeSurfaces(s->behind, context, shadings).scaled(1.0f / s->coverage);
            c.blendUnder(b);
        }
        acc = acc.added(c.scaled(s->coverage));
    }
    return acc;
}

std::unique_ptr<ImageBuffer> renderSoftwareFrame(SceneX& scene, RenderSettings& settings, bool interactive) {
    CursorGuard cursor(interactive);
    setAbortState(false, 0);
    cursor.step();
    std::unique_ptr<ImageBuffer> image;
    if (pollProgress(0, 0)) return nullptr;

    ShadowMaps shadowMaps(scene);
    const bool shadows = settings.testFlags(RenderSettings::kRenderShadows);
    for (int32_t i = 0; i < scene.lightCount(); ++i) {
        cursor.step();
        LightX* light = scene.light(i);
        if (light != nullptr && light->isEnabled()) {
            light->updateDirection();
            if (shadows && light->castsShadow()) {
                RenderSettings copy = settings;
                copy.pixelAspect = 1.0f;
                std::unique_ptr<ShadowMapImage> map = buildShadowMap(scene, *light, copy);
                light->setShadowMap(map.get());
                if (map != nullptr) shadowMaps.maps.push_back(std::move(map));
            } else {
                light->setShadowMap(nullptr);
            }
        }
        if (pollProgress(0, 0)) return nullptr;
    }

    cursor.step();
    VisibilityTiles tiles(scene, settings, nullptr);
    const int64_t budget = renderMemoryBudget(freeMemoryProbe(), settings.blurMode != 0);
    const int32_t width = static_cast<int32_t>(std::clamp(settings.width, 0.0, 1.0e6));
    const int32_t height = static_cast<int32_t>(std::clamp(settings.height, 0.0, 1.0e6));
    image = std::make_unique<ImageBuffer>(width, height, 4, settings.bitsPerChannel, nullptr, budget);

    ShadeContext context;
    // The eye is that of the camera the visibility stage looked through.
    if (CameraX* camera = tiles.camera()) context.eye = camera->worldMatrix().translation();
    const int32_t count = tiles.tileCount();
    std::vector<TriangleShading> shadings;
    for (int32_t t = 0; t < count; ++t) {
        cursor.step();
        VisibilityTile* tile = tiles.getTile(t);
        if (tile == nullptr) continue;
        const auto& triangles = tile->triangles();
        shadings.assign(triangles.size(), TriangleShading());
        for (size_t k = 0; k < triangles.size(); ++k) {
            const TriangleRef& ref = triangles[k].ref;
            ShadeRequest request;
            request.polygon = ref.polygon;
            request.fan = ref.fan;
            request.backFacing = ref.facesCamera() ? 0 : 1;
            if (MaterialX* material = ref.object->materialOrDefault(ref.polygon))
                request.needs = material->shadingNeeds();
            (void)ref.object->preparePolygon(request, shadings[k]);
        }
        for (int32_t py = tile->py0; py <= tile->py1; ++py) {
            if (pollProgress(t, count)) return nullptr;
            for (int32_t px = tile->px0; px <= tile->px1; ++px) {
                const SurfaceRecord* surface = tile->pixelSurfaces(px, py);
                if (surface == nullptr) continue;
                ColorRGBA colour = shadeSurfaces(surface, context, shadings);
                if (settings.unpremultiply != 0 && colour.a != 0.0f) {
                    const float inv = 1.0f / colour.a;
                    colour = ColorRGBA(colour.r * inv, colour.g * inv, colour.b * inv, colour.a);
                }
                image->setPixelColor(px, py, colour);
            }
        }
        tiles.releaseTile(t);
        if (pollProgress(t, count)) return nullptr;
    }
    tiles.freeAllTiles();
    // The frame is always RGB or RGBA, the only kinds a blur refuses to take.
    if (settings.blurMode != 0)
        (void)blurImage(*image, settings.blurMode == 2, settings.blurRadius, settings.blurParameter, budget);
    return image;
}

std::unique_ptr<ImageBuffer> renderSwatchPreview(SceneX& scene) {
    return renderThumbnail(scene, true);
}

std::unique_ptr<ImageBuffer> renderLightIcon(SceneX& scene) {
    return renderThumbnail(scene, false);
}

} // namespace qx
