// RenderView: the one object through which the system renders a scene. It holds the scene, the render method, the
// software renderer's settings, the OpenGL drawing state and the image of the last software render.
//
//   RenderView view;
//   view.setScene(&scene, 0);
//   view.setAntiAliasLevel(7);                        // 3 x 3 grid, blur 0.6
//   RenderControl control(windowKeyState());
//   std::unique_ptr<ktPicture> p = view.renderToPicture(control, 320, 240, true, false);
//
// The project document makes its view through the maker that installRenderPorts() installs. The OpenGL paths
// (contexts, the Hi-Quality render) live with the OpenGL side, below this one: renderToPicture and renderHiQuality
// call the Hi-Quality render with the view's own settings.
#pragma once

#include "render/image/ImageBuffer.h"
#include "scene/ports/RenderViewPort.h"

#include <cstdint>
#include <memory>

namespace qx {

class GLViewTargets;
class RenderControl;
class ktPicture;

// One of the 17 anti-aliasing levels: grid, blur mode and radius, and the menu text.
struct AntiAliasLevel {
    int32_t level;
    uint8_t grid;
    int32_t blurMode;
    float blurRadius;
    const char* menuText;
};
// Levels 1 to 17; any other level answers level 1's entry.
const AntiAliasLevel& antiAliasLevelEntry(int32_t level);

class RenderView : public RenderViewPort {
public:
    RenderView();
    ~RenderView() override;
    RenderView(const RenderView&) = delete;
    RenderView& operator=(const RenderView&) = delete;

    void setScene(SceneX* scene, int32_t subMode) override;
    void freeResultImage() { result_.reset(); }
    ImageBuffer* result() const { return result_.get(); }

    void setPixelAspect(float aspect) { settings.pixelAspect = aspect; }
    // Levels 2 to 17 as in the table; any other value gives level 1. Every level sets the blur parameter to 0.
    void setAntiAliasLevel(int32_t level) override;
    // The level the grid and blur settings amount to (1 when they match none).
    int32_t antiAliasLevelFromSettings() const;

    // The software render: the frame, the swatch (sub-mode 1) or the light icon (sub-mode 2). Null without a
    // scene or after an abort. An abortable render is also stopped by Escape (quick or interactive) or by Escape or
    // Caps Lock (otherwise) held at a poll; the control's stop keys are as before afterwards.
    ImageBuffer* renderSoftware(RenderControl& control, bool clearImages, bool quick, bool interactive, bool abortable);
    // The render in a new 32-bit picture of that size; the caller owns it. None when a Hi-Quality render was stopped
    // or failed.
    std::unique_ptr<ktPicture> renderToPicture(RenderControl& control, int32_t width, int32_t height, bool fit,
                                               bool showWindow);
    void renderSoftwareToPicture(RenderControl& control, ktPicture& picture, bool fit);
    // The 8-bit channels of pixel (x, y) of the last software render: false outside the render size, and false
    // with all four 0 when there is no result.
    virtual bool getPixel(int32_t x, int32_t y, uint8_t& r, uint8_t& g, uint8_t& b, uint8_t& a);

    // The OpenGL contexts and pictures of this view (made on first use).
    GLViewTargets& glTargets();
    // The Hi-Quality OpenGL render into the 32-bit picture: 0, kHiQualityFailed
    // (-1: nothing to show, or no OpenGL renderer) or kHiQualityCancelled (-2: stopped by an abort). An abort
    // between passes raises the standard allocation exception; the control's stoppedEarly() then answers true.
    [[nodiscard]] int32_t renderHiQuality(RenderControl& control, ktPicture& picture, bool hostFrame, bool showWindow);

    // Units: 0 pixels, 1 points, 2 inches, 3 millimetres.
    static void convertRenderSizeUnits(int32_t fromUnit, int32_t toUnit, double dpi, double& width, double& height,
                                       double& pixelWidth, double& pixelHeight);

private:
    std::unique_ptr<ImageBuffer> result_;
    std::unique_ptr<GLViewTargets> gl_;
};

// Installs what the renderer fills of the scene model and the window library: the image cache, the maker of render
// views and the reader of pictures from image files. Call once at start-up, after the shape classes are registered.
void installRenderPorts();

} // namespace qx
