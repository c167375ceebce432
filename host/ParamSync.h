// Parameter and scene sync: the parameters at the current time are read into the scene before every render and
// before panel events; one changed parameter is applied on its own; the scene's camera, lights and sets are written
// back into the parameters after the user moved them in the panel. Parameters are named by their position in the
// newest hosts' list (ParamPos) and found in the host's own list through ParamLayout.
//
// Values are 16.16 fixed point: read as value x (float)1/65536 widened to double, written as trunc(v x 65536), and
// written back only when they differ from the parameter by more than 1e-5.
#pragma once

#include "platform/effectsdk/EffectSdk.h"
#include "scene/math/ColorRGBA.h"

#include <cstdint>

namespace qx {

class CameraBase;
struct Matrix4;
class TransformNode;

// A scene value changes its parameter only beyond this: the 16.16 round trip of a value the scene took from its
// parameter must not write it back.
constexpr double kParamWriteTolerance = 1e-5;

double readFixed(PF_Fixed value);
PF_Fixed toFixed(double value);

// Writes value into the fixed slider at host index `index` when it differs by more than the tolerance, with the
// changed-value flag: true when written. False for a missing parameter.
bool setFixedParamIfChanged(PF_ParamDef* params[], int32_t index, double value);
// Writes the colour's bytes (toBytes) when red, green or blue differ; the parameter's alpha byte stays.
bool setColorParamIfChanged(PF_ParamDef* params[], int32_t index, const ColorRGBA& colour);

// Camera popup codes: 1 Orbit, 2 Look At, 3 Hand Held. -1 for a code or mode without a counterpart.
int32_t cameraModeFromPopup(int32_t popup);
int32_t popupFromCameraMode(int32_t mode);

// Frame count and current frame from the host's times; false (and nothing set) when time_step is not above 0.
bool syncFrameTiming(const PF_InData* inData);

// The composition's placement of a camera or light: width / 2 and height / 2 taken from the translation, the Y and
// Z axes reversed; the node's transform matrix becomes the result (TRANSFORM mode, perspective, for cameras).
void cameraFromCompMatrix(TransformNode& node, int32_t width, int32_t height, const Matrix4& matrix);
// Field of view in degrees of a composition camera of that zoom: 2 atan2(width / 2, zoom).
double compCameraFieldOfView(int32_t width, double zoom);

void paramsToScene(PF_InData* inData, PF_OutData* outData, PF_ParamDef* params[], PF_LayerDef* output, bool render);
// changedPosition: the changed parameter's position in the newest list.
PF_Err updateParamsUI(PF_InData* inData, PF_OutData* outData, PF_ParamDef* params[], PF_LayerDef* output,
                      int32_t changedPosition);
// mode 0 camera, 1 lights, 2 sets, 3 all three.
void sceneToParams(PF_InData* inData, PF_ParamDef* params[], int32_t mode);
void updateCameraParamUI(PF_InData* inData, PF_ParamDef* params[]);
void updateLightParamUI(PF_InData* inData, PF_ParamDef* params[]);

} // namespace qx
