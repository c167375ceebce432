// What the project text and the document operations share inside scene/project: the undo settings of a scene and
// the clamping of header values that size memory.
#pragma once

#include <cstdint>

namespace qx {

class SceneX;

void setSceneUndoDepth(SceneX& scene, int32_t levels);
void clearSceneUndo(SceneX& scene);
int32_t clampUndoLevels(int32_t levels);
int32_t clampShadowQuality(int32_t size);

} // namespace qx
