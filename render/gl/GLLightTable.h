// GLLightTable: the OpenGL lights handed out during one scene drawing. The scene drawing fills it as it places the
// scene's lights; the material passes read it to enable the plain lights and to project the textured spots.
//
//   resetGLLightTable();                     // at the start of every scene or lighting-preview drawing
//   GLLightTable& t = glLightTable();        // t.lightCount lights placed, t.plainLights[0 .. plainCount)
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

// The process's one table (host thread only).
GLLightTable& glLightTable();
void resetGLLightTable();

} // namespace qx
