// GLLightTable: the OpenGL lights handed out during one scene drawing. Each drawing (drawScene, the lighting
// preview) starts an empty table, fills it as it places the scene's lights and hands it to the material passes,
// which enable the plain lights and project the textured spots from it.
//
//   GLLightTable lights;                     // one per drawing
//   setupGLLight(light, state, lights);      // lights.lightCount lights placed, lights.plainLights[0 .. plainCount)
#pragma once

#include "scene/math/Matrix4.h"

#include <cstdint>

namespace qx {

struct GLLightTable {
    // OpenGL offers at least eight lights; lights beyond them in the scene are not drawn.
    static constexpr int32_t kMaxLights = 8;

    int32_t lightCount = 0;
    int32_t plainLights[kMaxLights] = {};
    int32_t plainCount = 0;
    int32_t spotLights[kMaxLights] = {};
    // The cone angle in radians that each spot's projected texture covers.
    float spotTextureAngles[kMaxLights] = {};
    // Eye space to light space of each spot: the inverse of the model-view matrix in force when it was placed.
    Matrix4 spotMatrices[kMaxLights];
    int32_t spotCount = 0;
};

} // namespace qx
