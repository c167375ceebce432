// ShadowMapImage: a light's depth image for one frame, the scene's ShadowMap as the software renderer makes it. Per
// map pixel it keeps the depth halfway between the first two surfaces the light sees (0.0 where fewer than two
// were seen), and answers the lit fraction of a point by a soft test over an n x n window, n = 2 softness - 1.
//
//   std::unique_ptr<ShadowMapImage> map = buildShadowMap(scene, light, settings, control);   // null after an abort
//   light.setShadowMap(map.get());                                                  // the light only refers to it
//
// Softness is held to 1..LightX::kMaxShadowSoftness: 0 or less has no kernel, and a huge one would cost n^2 memory and
// work per lookup. The lit fraction is held to 0..1 (the window's samples outside the map could push it below 0).
#pragma once

#include "render/image/ImageBuffer.h"
#include "scene/camera/LightX.h"
#include "scene/camera/ShadowMap.h"
#include "scene/math/Matrix4.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace qx {

class LightX;
class RenderControl;
class SceneX;
struct RenderSettings;

int32_t clampShadowSoftness(int32_t softness);

class ShadowMapImage final : public ImageBuffer, public ShadowMap {
public:
    ShadowMapImage(bool orthographic, const Matrix4& cameraWorld, int32_t width, int32_t height, int32_t softness);

    Matrix4 lightTransform() const override { return lightTransform_; }
    void bounds(double out[6]) const override;
    int32_t width() const override { return hasPixels() ? ImageBuffer::width() : -1; }
    double projectionScale() const override { return lens_; }
    double shadowFactor(int32_t ix, int32_t iy, double depth) const override;

    void setBounds(double xmin, double ymin, double zmin, double xmax, double ymax, double zmax);
    void setLens(double lens) { lens_ = lens; }
    double lens() const { return lens_; }
    bool orthographic() const { return orthographic_; }
    int32_t kernelSize() const { return kernelSize_; }
    const std::vector<float>& kernel() const { return kernel_; }
    // The stored depth: 0, or -1 outside the image.
    [[nodiscard]] int32_t depthAt(int32_t x, int32_t y, double& depth) const;
    // Setting a depth drops the summary below.
    void setDepth(int32_t x, int32_t y, double depth);
    // Once the depths are final: the nearest stored depth of each block of kSummaryBlock x kSummaryBlock pixels, so
    // that a soft test whose window lies in blocks with nothing in front of the point answers fully lit without
    // reading the window. The answers are the same to the bit. Blocks run on `threads` threads.
    static constexpr int32_t kSummaryBlock = 8;
    void summarizeDepths(int32_t threads);
    // The same summary from a caller that noted the nearest depths as it stored them (the map build, which so never
    // reads pages it did not write): per block, row after row, infinity where nothing is stored. A list of another
    // size is refused.
    void setNearestDepths(std::vector<double> perBlock);
    const std::vector<double>& nearestDepths() const { return nearest_; }

private:
    // The depths, row after row: the map is always in memory (no budget), and its soft test reads it directly.
    const uint8_t* depths_ = nullptr;
    int32_t side_ = 0;

    bool orthographic_;
    double lens_ = 1.0;
    Matrix4 lightTransform_;
    double bounds_[6] = {0, 0, 0, 0, 0, 0};
    int32_t kernelSize_ = 1;
    std::vector<float> kernel_;
    // Per block, row after row: the least stored depth (infinity where nothing is stored); empty without a summary.
    std::vector<double> nearest_;
    int32_t blocksAcross_ = 0;
};

// Polls the caller's control per pixel row and per tile.
std::unique_ptr<ShadowMapImage> buildShadowMap(SceneX& scene, LightX& light, const RenderSettings& settings,
                                               RenderControl& control);

// Everything a light's map is made from, as a 128-bit digest of its numbers: the light's placement, kind, cone and
// softness, the map's size and mesh quality, and every enabled object's placement and mesh (vertices and faces), in
// one fixed order. Two equal lists give equal digests, whatever objects or lights they came from (0 and -0 count as
// one number); a list with a NaN in it is equal to none, as its map would be to none. A digest, not the list, is kept
// between frames: the list is as large as every mesh in the scene, and a project of a thousand models would carry it
// beside the meshes it was read from. An accidental match of two different lists is a chance of 2^-128 a frame.
struct ShadowMapInputs {
    uint64_t low = 0, high = 0;
    // False when a NaN was among the numbers: such inputs match nothing, themselves included.
    bool comparable = false;
    bool operator==(const ShadowMapInputs& o) const {
        return comparable && o.comparable && low == o.low && high == o.high;
    }
};
ShadowMapInputs shadowMapInputs(SceneX& scene, LightX& light, const RenderSettings& settings);

// The maps of the last frame, kept for the next frames of a run: one is handed out again only for equal inputs. The
// store is process-wide and holds one frame's maps at a time; the frame render takes from it and gives back.
struct KeptShadowMap {
    ShadowMapInputs inputs;
    std::unique_ptr<ShadowMapImage> map;
};
// The kept map whose inputs are what the light's map is made from now, taken out of the store with them; or a null
// map with the inputs of the map to make.
KeptShadowMap takeKeptShadowMap(SceneX& scene, LightX& light, const RenderSettings& settings);
// Replaces what the store holds.
void keepShadowMaps(std::vector<KeptShadowMap> maps);
// Empties the store (tests, and a host that wants the memory back).
void clearKeptShadowMaps();

} // namespace qx
