// QuendLightingViewer: the lights page's small preview. It draws the current scene's lights as icons around a shaded
// sphere through the scene camera "lighting_cam" with OpenGL (into memory, then onto the window), and turns the
// picked light with a light trackball while the user drags in it.
//
//     QuendLightingViewer* preview = new QuendLightingViewer(ktRect(12, 14, 120, 124), lightsTab);
//     preview->attachScene();            // after every change of scene: camera aspect and a new trackball
//     preview->setLight(light, true);    // the light a drag turns (null or not allowed: presses do nothing)
//
// The viewer owns its trackball and its render view; the light and the camera belong to the scene.
#pragma once

#include "kt/window/ktWindow.h"

#include <cstdint>
#include <memory>

namespace qx {

class LightTrackball;
class LightX;
class RenderView;

class QuendLightingViewer : public ktWindow {
public:
    static constexpr const char* kCameraName = "lighting_cam";

    QuendLightingViewer(const ktRect& rect, ktWindow* parent);
    ~QuendLightingViewer() override;

    void typeName(char* buffer) const override;
    bool onDraw(ktEvent& e) override;
    bool onMouseDown(ktEvent& e) override;
    bool onMouseUp(ktEvent& e) override;
    bool onMouseMove(ktEvent& e) override;

    // Gives "lighting_cam" of the current scene this window's aspect and makes a new trackball on it (none when the
    // scene holds no such camera even after the fixed cameras are made again); redraws.
    void attachScene();
    // The light the trackball turns; allowed false (the ambient light) makes presses do nothing.
    void setLight(LightX* light, bool allowed);

    // The scene it looked at is gone (read anew): the trackball and its camera and light go with it, until the
    // next attachScene. Changes nothing in the project.
    void forgetScene();
    LightTrackball* trackball() const { return trackball_.get(); }
    bool dragAllowed() const { return dragAllowed_ != 0; }
    bool dragging() const { return dragging_ != 0; }
    RenderView& renderView() const { return *renderView_; }
    // Draws the preview into pixels (width x height, rows top first, blue green red alpha); false when OpenGL gives
    // nothing.
    bool drawInto(uint8_t* pixels, int32_t width, int32_t height);

private:
    std::unique_ptr<LightTrackball> trackball_;
    uint8_t dragAllowed_ = 0;
    std::unique_ptr<RenderView> renderView_;
    uint8_t dragging_ = 0;
};

} // namespace qx
