// The pushed light states: the Set-Up window and the effect-controls panel each keep their own lights in a pushed-state
// scene of the instance ("## SetupWin Pushed stuff ##", "## ECW Pushed stuff ##"). pushLights saves the first seven
// lights of the edited scene into one; popLights brings them back, paired by position.
//
//     pushLights(scene, application.ecwPushed());   // before the Set-Up window opens
//     ... the window edits the scene's lights ...
//     popLights(scene, application.ecwPushed());    // the panel's lights again
//
// popLights never deletes a light: a scene with more lights than are pushed keeps the rest as they are, so scene text
// with many lights keeps all of them through Set-Up runs and flattening.
#pragma once

#include <cstdint>

namespace qx {

class LightX;
class SceneX;

// How many of a scene's lights a pushed state keeps (the effect has seven light slots in its parameters).
inline constexpr int32_t kPushedLightCount = 7;

// Each of the first seven lights of scene is assigned to the pushed scene's light of its name (a copy made when there
// is none), on/off state included. The pushed scene keeps any older lights. Nothing when either scene is null.
void pushLights(SceneX* scene, SceneX* pushed);
// Light i (0 to 6) of scene takes the settings and the on/off state of light i of the pushed scene, where both
// exist. Nothing when either scene is null.
void popLights(SceneX* scene, SceneX* pushed);

// A light's on/off state: the node's disabled bit.
bool isLightOn(const LightX& light);
void setLightOn(LightX& light, bool on);

} // namespace qx
