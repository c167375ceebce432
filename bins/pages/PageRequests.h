// The document's requests that the camera and light pages answer (a scene loaded, cleared or emptied of objects).
// The Set-Up side's application hands each request here first from its ApplicationPort::request.
//
//     if (!answerPageRequest(what, argument)) ...the other pages...
#pragma once

#include "scene/ports/ApplicationPort.h"

#include <cstdint>

namespace qx {

// True when the request is one of the camera presets page, the camera views, the lights page, the light editor,
// the material editor or the two style tabs (answered when the current application's window has that page); false
// for any other request.
bool answerPageRequest(SetupRequest what, int32_t argument);

} // namespace qx
