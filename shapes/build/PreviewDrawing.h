// Whether the last drawing was an OpenGL preview (the viewer or a draft frame) rather than a final render. The mesh
// build reads it to pick the draft or best cap tile size and edge meshing length; the drawing code sets it.
#pragma once

namespace qx {

bool previewDrawing();
void setPreviewDrawing(bool on);
// For tests: back to the state the module loads with (false).
void resetPreviewDrawing();

} // namespace qx
