/*
 * Makes 24-bit swatch pictures in two ways: by rendering a view's scene in software, and by
 * resampling an existing picture. The render borrows the caller's view, so the settings it changes
 * are restored on both the normal and the throwing path. The result is then blended over the
 * view's background before the view's result image is freed.
 */
#include "bins/StylePictures.h"

#include "render/control/RenderControl.h"
#include "render/frontend/RenderView.h"
#include "render/image/ImageBuffer.h"
#include "scene/ports/ktPicture.h"

namespace qx {

namespace {
// The anti-aliasing level of the style pictures: a 3 x 3 grid without blur.
constexpr int32_t kPictureLevel = 6;

uint8_t channel(double v) {
    // Written as a negated test so that NaN also becomes 0; casting NaN to an integer would be
    // undefined.
    if (!(v > 0.0)) return 0;
    return v >= 255.0 ? 255 : static_cast<uint8_t>(v);
}
} // namespace

std::unique_ptr<ktPicture> renderStylePicture(RenderView& view, int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) return nullptr;
    auto picture = std::make_unique<ktPicture>(width, height, 24);
    // Only the size and the sampling change for the picture; everything the view had comes back afterwards.
    const RenderSettings saved = view.settings;
    view.settings.width = width;
    view.settings.height = height;
    view.setAntiAliasLevel(kPictureLevel);
    ImageBuffer* image = nullptr;
    try {
        RenderControl control(windowKeyState());
        image = view.renderSoftware(control, true, false, true, true);
        // A rendered image has its pixels; a row store that fails leaves the picture as it holds it.
        if (image != nullptr) (void)image->flipVertical();
    } catch (...) {
        view.settings = saved;
        throw;
    }
    view.settings = saved;
    const ColorRGBA& bg = view.drawState.background;
    const double back[3] = {bg.r, bg.g, bg.b};
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            uint8_t px[4] = {0, 0, 0, 0};
            const bool have =
                image != nullptr && x < image->width() && y < image->height() && image->getRGBA(x, y, px) == 0;
            double out[3];
            for (int32_t k = 0; k < 3; ++k) {
                if (!have || px[3] == 0) {
                    out[k] = back[k] * 255.0;
                } else {
                    const double a = px[3] / 255.0;
                    // A channel of 200 with alpha 128 over a background of 0.5 gives 100.4 + 63.5,
                    // which channel() cuts to 163.
                    out[k] = px[k] * a + back[k] * (1.0 - a) * 255.0;
                }
            }
            uint8_t* o = picture->pixel(x, y);
            // The picture stores blue first, while px and out hold red first.
            o[0] = channel(out[2]);
            o[1] = channel(out[1]);
            o[2] = channel(out[0]);
        }
    }
    // The image belongs to the view, so it is freed only after the last getRGBA.
    view.freeResultImage();
    return picture;
}

std::unique_ptr<ktPicture> resizedPicture(const ktPicture& picture, int32_t width, int32_t height) {
    if (width <= 0 || height <= 0 || !picture.isValid()) return nullptr;
    auto out = std::make_unique<ktPicture>(width, height, 24);
    const int32_t bytes = picture.bytesPerPixel() < 3 ? picture.bytesPerPixel() : 3;
    for (int32_t y = 0; y < height; ++y) {
        const int32_t sy = static_cast<int32_t>(static_cast<int64_t>(y) * picture.height() / height);
        for (int32_t x = 0; x < width; ++x) {
            // The 64-bit product avoids overflow, and rounding down keeps the index below the
            // source width: from 110 to 55 columns, x = 54 reads column 108.
            const int32_t sx = static_cast<int32_t>(static_cast<int64_t>(x) * picture.width() / width);
            const uint8_t* in = picture.pixel(sx, sy);
            uint8_t* o = out->pixel(x, y);
            // A source with one byte per pixel has that byte repeated in all three channels.
            for (int32_t k = 0; k < 3; ++k) o[k] = in[k < bytes ? k : 0];
        }
    }
    return out;
}

} // namespace qx
