// RenderViewPort: the frame renderer's front end as the project document sees it: the render settings and OpenGL
// drawing state that project text stores, and the scene to render. The document makes one through the installed
// maker (the renderer installs its own); until then a plain holder of the values stands in.
#pragma once

#include "scene/math/ColorRGBA.h"

#include <cstdint>
#include <memory>

namespace qx {

class SceneX;

// The software renderer's settings, with their defaults; project text stores the first ones.
struct RenderSettings {
    static constexpr int32_t kRenderShadows = 1;

    // Bit 0: render shadows; bit 3 is set by default and means nothing here.
    int32_t flags = 8;
    double width = 320.0;
    double height = 240.0;
    // The unit of the render size shown to the user (0 pixels).
    int32_t resolution = 0;
    double dotsPerInch = 72.0;
    // 4 renders an alpha channel, 3 does not.
    uint8_t alphaMode = 4;
    // One of the 17 anti-aliasing levels; 6 is a 3 x 3 grid without blur. The renderer keeps it in step with the
    // grid and blur below, which are what it renders with.
    int32_t antiAliasLevel = 6;
    int32_t shadowMapSize = 512;
    uint8_t bitsPerChannel = 8;
    // N x N samples per pixel.
    uint8_t aaGrid = 3;
    // The largest tile of the software renderer, in pixels of the output (its square root is the tile side).
    int32_t maxTileArea = 10000;
    int32_t visibilityOption = 1;
    // 1 best meshes, 0 draft.
    uint8_t meshQuality = 1;
    // 0 no blur after supersampling, 1 blur, 2 edge-selective blur.
    int32_t blurMode = 0;
    float blurRadius = 2.5f;
    float blurParameter = 1.0f;
    float pixelAspect = 1.0f;
    // 1: a nearer opaque surface hides what lies behind it; 0: every surface stays (shadow-map renders).
    int32_t cutBehindOpaque = 1;
    // 1: colours are divided by alpha before they are stored.
    int32_t unpremultiply = 1;
    // 0: the camera's aspect frames the image; otherwise this aspect.
    double targetAspect = 0.0;

    void setFlags(int32_t mask, bool on) { flags = on ? (flags | mask) : (flags & ~mask); }
    bool testFlags(int32_t mask) const { return (flags & mask) != 0; }
};

// How the OpenGL drawing draws a scene: one record per render view, handed to every scene drawing.
struct GLDrawState {
    // 0 wireframe (no lighting, no filled faces), 1 lit with flat shading, 2 lit with smooth shading.
    uint8_t lightingMode = 0;
    // Bit 0 colour maps, bit 1 reflection maps, bit 2 advanced lighting (textured spot lights).
    uint8_t textureFlags = 0;
    uint8_t groundPlane = 0;
    // Bounding boxes and tinted wireframes of selected objects.
    uint8_t showSelection = 1;
    ColorRGBA background = ColorRGBA(0.9f, 0.9f, 0.9f, 1.0f);
    ColorRGBA wireColor = ColorRGBA(0.0f, 0.0f, 0.0f, 1.0f);
    ColorRGBA selectedColor = ColorRGBA(0.0f, 1.0f, 0.0f, 1.0f);
    ColorRGBA firstSelectedColor = ColorRGBA(1.0f, 0.0f, 0.0f, 1.0f);
    ColorRGBA childSelectedColor = ColorRGBA(0.278f, 0.22f, 0.843f, 1.0f);
    float groundHeight = 0.0f;
    float groundExtent = 1200.0f;
    float gridSpacing = 30.0f;
    // Mesh quality asked of objects: 1 best (host frames), 0 draft (viewer, previews).
    int32_t meshQuality = 0;
    float pixelAspect = 1.0f;
    // 0: the camera's own aspect; otherwise the projection's aspect.
    float aspectOverride = 0.0f;
    // The render frame the overlay marks, in window pixels; both 0 = no overlay.
    int32_t frameWidth = 0;
    int32_t frameHeight = 0;
    // The size the sub-pixel jitter is measured against, and the jitter in pixels.
    double viewportWidth = 300.0;
    double viewportHeight = 200.0;
    double jitterX = 0.5;
    double jitterY = 0.5;
};

class RenderViewPort {
public:
    enum Method : uint8_t { kSoftware = 1, kHiQualityGL = 2 };

    virtual ~RenderViewPort() = default;

    void getRenderSize(double& width, double& height) const {
        width = settings.width;
        height = settings.height;
    }
    virtual void setRenderSize(double width, double height) {
        settings.width = width;
        settings.height = height;
    }
    virtual void setRenderResolution(int32_t resolution) { settings.resolution = resolution; }
    virtual void setRenderDPI(double dpi) { settings.dotsPerInch = dpi; }
    int32_t getAntiAliasLevel() const { return settings.antiAliasLevel; }
    virtual void setAntiAliasLevel(int32_t level) { settings.antiAliasLevel = level >= 1 && level <= 17 ? level : 1; }
    virtual void setUseAlphaMask(bool on) { settings.alphaMode = on ? 4 : 3; }
    void setBackgroundColour(const ColorRGBA& colour) { drawState.background = colour; }
    // A window-library colour of 16-bit channels, fully opaque.
    void setBackgroundColor(uint16_t red, uint16_t green, uint16_t blue) {
        drawState.background = ColorRGBA(red / 65535.0f, green / 65535.0f, blue / 65535.0f, 1.0f);
    }
    // The scene to render and the sub-mode (0 frame); the last rendered image is dropped.
    virtual void setScene(SceneX* scene, int32_t subMode) {
        scene_ = scene;
        subMode_ = subMode;
    }
    SceneX* scene() const { return scene_; }
    int32_t subMode() const { return subMode_; }

    uint8_t method = kSoftware;
    RenderSettings settings;
    GLDrawState drawState;

private:
    SceneX* scene_ = nullptr;
    int32_t subMode_ = 0;
};

// Makes the render view of a new project document; the renderer installs its own maker. Null restores the plain
// holder.
using RenderViewMaker = std::unique_ptr<RenderViewPort> (*)();
void setRenderViewMaker(RenderViewMaker maker);
std::unique_ptr<RenderViewPort> makeRenderView();

} // namespace qx
