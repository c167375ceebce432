// ApplicationServices: what the application object and the sequence records need of the Set-Up window, the
// start-up dialog, the bins and the effect-controls panel, which are built above the host glue. Those subsystems
// install their own; until they do, the stand-in below answers:
//   - the start-up dialog makes a new scene (its first choice) without showing anything;
//   - the Set-Up run raises kErrorSetupUnavailable, which the application's run reports like any internal error;
//   - the lights are saved into and restored from the pushed-state scenes (PushedLights), which needs no window;
//   - saving and restoring the viewer camera, choosing a set and refreshing pages do nothing (there is no viewer
//     or page to act on yet).
#pragma once

#include <cstdint>

namespace qx {

class EffectApplication;
class SceneX;

class ApplicationServices {
public:
    virtual ~ApplicationServices() = default;

    // Runs the start-up dialog of a new instance; afterwards the project document holds a scene or not.
    virtual void runStartupDialog(EffectApplication& application);
    // The Set-Up run in three steps around the camera and light swaps of the application object:
    //   beginSetupRun  backs the project up for Cancel, makes the Set-Up viewer current, restores the selection of
    //                  the last run and attaches the scene;
    //   runSetupWindow shows the window and runs it modally; its result (1 for Ok, 0 for Cancel). May raise;
    //   endSetupRun    reads the backup back unless accepted, releases it and makes the panel's viewer current.
    // An exception from the first two is followed by endSetupRun(false): the project is restored as Cancel does.
    virtual void beginSetupRun(EffectApplication&) {}
    virtual int32_t runSetupWindow(EffectApplication& application);
    virtual void endSetupRun(EffectApplication&, bool accepted) { (void)accepted; }
    // Copies the current viewer's camera / the first seven scene lights into the pushed-state scene, or back.
    virtual void pushViewerCamera(EffectApplication&, SceneX* pushed) { (void)pushed; }
    virtual void popViewerCamera(EffectApplication&, SceneX* pushed) { (void)pushed; }
    virtual void pushLights(EffectApplication& application, SceneX* pushed);
    virtual void popLights(EffectApplication& application, SceneX* pushed);
    // Chooses the transform set shown in the panel and the Set-Up window (0 none).
    virtual void selectSet(EffectApplication&, int32_t set) { (void)set; }
    virtual void refreshLightsTab(EffectApplication&) {}
    // Brings the effect-controls panel (when there is one) up to date with the scene.
    virtual void refreshPanel(EffectApplication&) {}
    // The layer maps whose layers hold pixels at this render (numbers 1..10, in order): the material editor's
    // layer-map menu lists them and the material being edited follows.
    virtual void setConnectedLayerMaps(EffectApplication&, const int32_t* maps, int32_t count) {
        (void)maps;
        (void)count;
    }
    // Allows or forbids moving the camera / the lights in the panel (when there is one).
    virtual void enablePanelCameraControls(EffectApplication&, bool on) { (void)on; }
    virtual void enablePanelLightControls(EffectApplication&, bool on) { (void)on; }
};

// The installed services, else the stand-in.
ApplicationServices& applicationServices();
// Null restores the stand-in.
void setApplicationServices(ApplicationServices* services);

} // namespace qx
