// StylePictures: the pictures of the style swatches. A style's picture is a small software render (of the current
// scene for an object style, of the preview ball under the style's own lights for a lighting style) laid over the
// view's background colour; a clean picture kept at one size is redrawn, never rendered again, when a dock of
// another size asks for it.
//
//     std::unique_ptr<ktPicture> p = renderStylePicture(view, 110, 73);   // view's scene, 3 x 3 samples
#pragma once

#include <cstdint>
#include <memory>

namespace qx {

class RenderView;
class ktPicture;

// Renders the view's scene in software at width x height (anti-aliasing level 6, no blur) and answers a 24-bit picture
// of it over the view's background, rows top to bottom; the view's size and level are put back afterwards. A render
// that gives nothing leaves the background.
std::unique_ptr<ktPicture> renderStylePicture(RenderView& view, int32_t width, int32_t height);
// The picture drawn at width x height (nearest pixels).
std::unique_ptr<ktPicture> resizedPicture(const ktPicture& picture, int32_t width, int32_t height);

} // namespace qx
