// ShadeContext: the software renderer's record of one visible surface point, handed to MaterialX::shade. Every
// vector is in world space. The renderer fills only what the material's shadingNeeds asks for: texture
// coordinates for colour, transparency and bump maps, tangents for bump maps, the footprint corners for reflection
// maps. Shading may bend the normals.
#pragma once

#include "scene/math/Vector3.h"

namespace qx {

struct ShadeContext {
    Vector3 eye;      // the camera position
    Vector3 position; // the shaded point
    Vector3 normal;   // its unit normal
    // Smallest and largest texture coordinates (u, v, 0) over the pixel's footprint.
    Vector3 uvMin;
    Vector3 uvMax;
    // Directions in which u and v grow, interpolated and not normalised: their length scales the bump.
    Vector3 tangentU;
    Vector3 tangentV;
    // The surface points and unit normals under the footprint's four corners.
    Vector3 cornerPositions[4];
    Vector3 cornerNormals[4];
};

} // namespace qx
