// Shading figures: one surface sample of a material with colour, bump and reflection maps under three directional
// lights, beside a plain loop of the same light terms (Lambert diffuse and a Schlick highlight, no maps) as the
// peer that shows what the maps and the material's bookkeeping cost.
#include "scene/camera/LightX.h"
#include "scene/doc/SceneX.h"
#include "scene/material/ImageMap.h"
#include "scene/material/MaterialX.h"
#include "scene/ports/FloatImage.h"
#include "scene/ports/ImageCache.h"
#include "scene/ports/ShadeContext.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

namespace {

using namespace qx;

// A checker image that answers an area by the pixel under its centre, so the figure is the shading's own cost and
// not that of an area filter (the renderer's images bring their own).
class CheckerImage : public FloatImage {
public:
    int32_t size(int32_t& w, int32_t& h) const override {
        w = h = 64;
        return 0;
    }
    bool hasAlpha() const override { return false; }
    int32_t sampleArea(double x0, double y0, double x1, double y1, ColorRGBA& out) const override {
        const int32_t x = static_cast<int32_t>(std::clamp((x0 + x1) / 2, 0.0, 63.0));
        const int32_t y = static_cast<int32_t>(std::clamp((y0 + y1) / 2, 0.0, 63.0));
        const float v = ((x / 8 + y / 8) & 1) ? 0.8f : 0.2f;
        out = ColorRGBA(v, v * 0.5f, 1 - v, 1);
        return 0;
    }
};

class OneImageCache : public ImageCache {
public:
    OneImageCache() { previous_ = setImageCache(this); }
    ~OneImageCache() override { setImageCache(previous_); }
    FloatImage* findOrLoad(const char*) override { return &image_; }
    void clearFileImages() override {}
    void clearNamedImages() override {}

private:
    CheckerImage image_;
    ImageCache* previous_ = nullptr;
};

ShadeContext sampleRecord() {
    ShadeContext c;
    c.eye = Vector3(0, 0, 100);
    c.position = Vector3(1, 2, 0);
    c.normal = Vector3(0, 0, 1);
    c.uvMin = Vector3(0.30, 0.40, 0);
    c.uvMax = Vector3(0.31, 0.41, 0);
    c.tangentU = Vector3(1, 0, 0);
    c.tangentV = Vector3(0, 1, 0);
    for (int32_t i = 0; i < 4; ++i) {
        c.cornerPositions[i] = Vector3(1 + 0.1 * (i & 1), 2 + 0.1 * (i >> 1), 0);
        c.cornerNormals[i] = Vector3(0.01 * i, 0, 1).normalized();
    }
    return c;
}

void BM_ShadeMappedMaterial(benchmark::State& state) {
    OneImageCache cache;
    SceneX scene("bench");
    for (const char* name : {"colour", "bump", "sky"}) {
        auto* map = new ImageMap(&scene, name);
        map->setImageFile("checker.tga");
    }
    auto* m = new MaterialX(&scene, "mat");
    m->setColorMap("colour");
    m->setBumpMap("bump");
    m->setBumpAmount(0.5);
    m->setReflectionMap("sky");
    m->setReflectivity(0.3);
    m->setFieldBits(MaterialX::kColorMap | MaterialX::kBumpMap | MaterialX::kReflectionMap, true);
    for (int32_t i = 0; i < 3; ++i) {
        auto* l = new LightX(&scene, i == 0 ? "key" : i == 1 ? "fill" : "rim");
        l->setType(LightX::kDirectional);
        l->transform().setRotate(Vector3(20.0 * i, -30.0 * i, 0));
        l->updateDirection();
    }
    const ShadeContext record = sampleRecord();
    for (auto _ : state) {
        ShadeContext c = record;
        ColorRGBA out;
        m->shade(out, c, true);
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ShadeMappedMaterial);

// The peer: the same three light terms written as one plain loop.
void BM_PlainLightLoop(benchmark::State& state) {
    const Vector3 lights[3] = {Vector3(0, 0, 1), Vector3(0.3, -0.4, 0.87).normalized(),
                               Vector3(-0.5, 0.2, 0.84).normalized()};
    const ShadeContext record = sampleRecord();
    for (auto _ : state) {
        const Vector3 v = (record.eye - record.position).normalized();
        double r = 0.15, g = 0.15, b = 0.15;
        for (const Vector3& l : lights) {
            const double d = std::max(0.0, l.dot(record.normal));
            const double c = (l + v).normalized().dot(record.normal);
            const double s = c > 0 ? c / (80 - 80 * c + c) : 0;
            r += 0.9 * d + 0.2 * s, g += 0.9 * d + 0.2 * s, b += 0.9 * d + 0.2 * s;
        }
        benchmark::DoNotOptimize(r + g + b);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlainLightLoop);

} // namespace
