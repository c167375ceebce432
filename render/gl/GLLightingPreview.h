// GLLightingPreview: the lights page's preview: a sphere lit by the scene's lights, each enabled directional light
// shown as a small icon placed and turned as the light is, the light being edited outlined by a box. The sphere and
// the icon are the built-in library's objects "sphere" and "lightIcon", compiled into display lists once per
// context; the lists are the context's owner's (the view's preview targets).
//
//   PreviewDisplayLists lists;
//   buildPreviewDisplayLists(lists);                  // whenever the preview's context is new
//   drawLightingPreview(scene, camera, state, editedLight, lists);
//   deletePreviewDisplayLists(lists);                 // before the context goes
//
// Draws into the current context. Host thread only.
#pragma once

#include "scene/ports/RenderViewPort.h"

#include <cstdint>

namespace qx {

class CameraBase;
class LightX;
class SceneX;
struct GLLightTable;

struct PreviewDisplayLists {
    uint32_t lightIconList = 0;
    uint32_t sphereList = 0;
    uint32_t lightBoxList = 0;
    // The context that compiled them: list names mean nothing in another.
    uint64_t contextSerial = 0;
};

// Compiles the lists in the current context.
void buildPreviewDisplayLists(PreviewDisplayLists& lists);
// Deletes the lists when the current context is the one that built them (before that context goes); lists of
// another context are left alone.
void deletePreviewDisplayLists(PreviewDisplayLists& lists);
// The lights it placed are the drawing's own; lightsOut (when given) receives them.
void drawLightingPreview(SceneX& scene, CameraBase& camera, const GLDrawState& state, const LightX* editedLight,
                         const PreviewDisplayLists& lists, GLLightTable* lightsOut = nullptr);
// Pass 0 places the light in the drawing's table, pass 1 draws its icon (and the box of the edited light).
void drawPreviewLight(LightX& light, int32_t pass, const GLDrawState& state, bool edited,
                      const PreviewDisplayLists& lists, GLLightTable& lights);

} // namespace qx
