/*
 * Renders a scene by the software or the Hi-Quality OpenGL path and delivers it as a picture. The
 * software path leaves its image in result_, which getPixel reads and renderSoftwareToPicture
 * blends and centres into the picture; the OpenGL path is handed the picture itself. Both take
 * their options from the view's settings. The software path changes some of these for the length
 * of a render and puts them back afterwards, also when an exception passes through.
 */
#include "render/frontend/RenderView.h"

#include "render/control/RenderControl.h"
#include "render/gl/GLViewTargets.h"
#include "render/gl/HiQualityRender.h"
#include "render/image/PictureFiles.h"
#include "render/software/FrameRender.h"
#include "render/software/ImageBlur.h"
#include "render/texture/TextureImageCache.h"
#include "scene/core/Diagnostics.h"
#include "scene/ports/ktPicture.h"
#include "shapes/build/PreviewDrawing.h"

#include <algorithm>
#include <cmath>

namespace qx {

namespace {

// Indexed by level - 1. From level 2 on, each grid has four entries in a row: no blur, then radii
// 0.6, 1.0 and 1.5. antiAliasLevelFromSettings computes levels from this order and repeats the
// radii, so a change here must be made there too.
constexpr AntiAliasLevel kLevels[17] = {
    {1, 1, 0, 0.0f, "No AntiAliasing"}, {2, 2, 0, 0.0f, "2x2"},
    {3, 2, 1, 0.6f, "2x2 +0.6"},        {4, 2, 1, 1.0f, "2x2 +1.0"},
    {5, 2, 1, 1.5f, "2x2 +1.5"},        {6, 3, 0, 0.0f, "3x3"},
    {7, 3, 1, 0.6f, "3x3 +0.6"},        {8, 3, 1, 1.0f, "3x3 +1.0"},
    {9, 3, 1, 1.5f, "3x3 +1.5"},        {10, 4, 0, 0.0f, "4x4"},
    {11, 4, 1, 0.6f, "4x4 +0.6"},       {12, 4, 1, 1.0f, "4x4 +1.0"},
    {13, 4, 1, 1.5f, "4x4 +1.5"},       {14, 5, 0, 0.0f, "5x5"},
    {15, 5, 1, 0.6f, "5x5 +0.6"},       {16, 5, 1, 1.0f, "5x5 +1.0"},
    {17, 5, 1, 1.5f, "5x5 +1.5"},
};
// A stored blur radius matches a level's radius within this much (strictly), so radii read back from project text
// with rounding still find their level.
constexpr double kRadiusTolerance = 0.01;

std::unique_ptr<RenderViewPort> makeRenderViewForDocument() {
    auto view = std::make_unique<RenderView>();
    // Project text does not store the lighting mode: a document read from text (a reopened host project among them)
    // draws its OpenGL frames lit and smooth, as a new scene does, not as wireframes.
    view->drawState.lightingMode = 2;
    return view;
}

// Truncates, so 0.5 gives 127, not 128. The clamp comes before the cast because converting an
// out-of-range double to a byte is undefined; 1.2 gives 255.
uint8_t backgroundByte(float channel) {
    const double v = std::trunc(double(channel) * 255.0);
    return static_cast<uint8_t>(std::clamp(v, 0.0, 255.0));
}

void blurPictureRows(bool selective, float radius, float parameter, int32_t width, int32_t height, int32_t stride,
                     uint8_t* rows) {
    // -1 only for rows with no pixels, which need no blur
    (void)blurRows(selective, radius, parameter, BgraRows{width, height, stride, rows}, 0);
}

// The Hi-Quality render as the view asks for it: the view's own anti-aliasing and blur, stopped by Escape or Caps
// Lock or by the control's progress callback (the host's, during a host frame).
int32_t renderHiQualityOfView(RenderView& view, ktPicture& picture, bool hostFrame, bool showWindow,
                              RenderControl& control) {
    const RenderSettings& s = view.settings;
    HiQualitySettings hq;
    // Only the copy is limited: a grid of 0 renders as 1 and one of 9 as 5, while the view's
    // setting keeps its value.
    hq.aaGrid = std::clamp<int32_t>(s.aaGrid, 1, 5);
    hq.blurMode = s.blurMode;
    hq.blurRadius = s.blurRadius;
    hq.blurParameter = s.blurParameter;
    hq.blur = &blurPictureRows;
    return renderHiQualityGL(view.glTargets(), view, hq, picture, hostFrame, showWindow, control);
}

} // namespace

const AntiAliasLevel& antiAliasLevelEntry(int32_t level) {
    return level >= 1 && level <= 17 ? kLevels[level - 1] : kLevels[0];
}

void installRenderPorts() {
    installImageCache();
    installPictureFileReader();
    setRenderViewMaker(&makeRenderViewForDocument);
}

GLViewTargets& RenderView::glTargets() {
    // Made on demand, so a view that renders only in software creates no OpenGL targets.
    if (!gl_) gl_ = std::make_unique<GLViewTargets>();
    return *gl_;
}

int32_t RenderView::renderHiQuality(RenderControl& control, ktPicture& picture, bool hostFrame, bool showWindow) {
    return renderHiQualityOfView(*this, picture, hostFrame, showWindow, control);
}

RenderView::RenderView() {
    method = kSoftware;
}

// Defined here and not in the header because unique_ptr needs the complete GLViewTargets to delete
// it.
RenderView::~RenderView() = default;

void RenderView::setScene(SceneX* scene, int32_t subMode) {
    RenderViewPort::setScene(scene, subMode);
    // The image shows the previous scene. Pointers obtained earlier from result() or
    // renderSoftware() dangle after this.
    result_.reset();
}

void RenderView::setAntiAliasLevel(int32_t level) {
    // The level arrives as a byte, as it always has.
    const AntiAliasLevel& entry = antiAliasLevelEntry(static_cast<uint8_t>(level));
    // The cast to a byte wraps before the lookup, so 258 selects level 2, while 0, 18 and 255 fall
    // back to level 1.
    settings.aaGrid = entry.grid;
    settings.blurMode = entry.blurMode;
    settings.blurRadius = entry.blurRadius;
    settings.blurParameter = 0.0f;
    settings.antiAliasLevel = entry.level;
}

int32_t RenderView::antiAliasLevelFromSettings() const {
    const int32_t grid = settings.aaGrid;
    if (grid < 2 || grid > 5) return 1;
    // The first of the grid's four levels: grid 2 starts at 2, 3 at 6, 4 at 10 and 5 at 14. Grid 3
    // with blur radius 1.0 matches k = 1 and gives 6 + 1 + 1 = 8.
    const int32_t base = 2 + (grid - 2) * 4;
    if (settings.blurMode == 0) return base;
    const double radii[3] = {0.6, 1.0, 1.5};
    for (int32_t k = 0; k < 3; ++k)
        if (std::fabs(settings.blurRadius - radii[k]) < kRadiusTolerance) return base + 1 + k;
    return 1;
}

// The view owns the returned image; it lasts until the next software render, setScene or
// freeResultImage. Only the full frame, not the swatch or the light icon, uses the quick and
// clearImages options.
ImageBuffer* RenderView::renderSoftware(RenderControl& control, bool clearImages, bool quick, bool interactive,
                                       bool abortable) {
    // The keys stop only this render: the control goes back to the caller as it came.
    struct StopKeysScope {
        RenderControl& control;
        RenderControl::StopKeys saved;
        ~StopKeysScope() { control.setStopKeys(saved); }
    } keysScope{control, control.stopKeys()};
    // When the render is not abortable, stop keys the caller has set on the control stay in force.
    if (abortable)
        control.setStopKeys(quick || interactive ? RenderControl::StopKeys::kEscape
                                                 : RenderControl::StopKeys::kEscapeOrCapsLock);
    // Dropped before rendering, so an abort or an exception cannot leave the previous image behind
    // as if it were the new one.
    result_.reset();
    setPreviewDrawing(false);
    SceneX* s = scene();
    if (s != nullptr) {
        if (subMode() == 1) {
            result_ = renderSwatchPreview(*s, control);
        } else if (subMode() == 2) {
            result_ = renderLightIcon(*s, control);
        } else {
            const uint8_t grid = settings.aaGrid;
            const bool shadows = settings.testFlags(RenderSettings::kRenderShadows);
            const uint8_t quality = settings.meshQuality;
            // The frame renderer reads the view's own settings, so the cheaper values are written
            // into them and must be undone on both the normal and the throwing path. A new quick
            // override needs a saved copy and a line in both restores.
            if (quick) {
                settings.aaGrid = 3;
                settings.setFlags(RenderSettings::kRenderShadows, false);
                settings.meshQuality = 0;
            }
            if (clearImages) textureImageCache().clearFileImages();
            try {
                result_ = renderSoftwareFrame(*s, settings, quick || interactive, control);
            } catch (...) {
                // Only the settings need undoing by hand; keysScope resets the stop keys as the
                // exception unwinds.
                if (quick) {
                    settings.aaGrid = grid;
                    settings.setFlags(RenderSettings::kRenderShadows, shadows);
                    settings.meshQuality = quality;
                }
                throw;
            }
            if (clearImages) textureImageCache().clearFileImages();
            if (quick) {
                settings.aaGrid = grid;
                settings.setFlags(RenderSettings::kRenderShadows, shadows);
                settings.meshQuality = quality;
            }
        }
    }
    return result_.get();
}

// The outputs are zeroed only when there is no result; on the other failures they keep their old
// values, so callers must test the answer. The limits come from the current settings, which
// therefore have to be still those of the render.
bool RenderView::getPixel(int32_t x, int32_t y, uint8_t& r, uint8_t& g, uint8_t& b, uint8_t& a) {
    if (result_ == nullptr) {
        r = g = b = a = 0;
        return false;
    }
    if (x < 0 || y < 0 || x >= static_cast<int32_t>(settings.width) || y >= static_cast<int32_t>(settings.height))
        return false;
    uint8_t px[4] = {0, 0, 0, 0};
    if (result_->getRGBA(x, y, px) != 0) return false;
    r = px[0];
    g = px[1];
    b = px[2];
    a = px[3];
    return true;
}

// Renders, copies into the picture, then restores the settings and drops the image, so getPixel
// has nothing to read afterwards. With fit, the scene is scaled to the largest size of its own
// aspect that the picture holds; without it, the view's size is used and centred or cut.
void RenderView::renderSoftwareToPicture(RenderControl& control, ktPicture& picture, bool fit) {
    textureImageCache().clearFileImages();
    const double savedWidth = settings.width, savedHeight = settings.height;
    const int32_t savedLevel = settings.antiAliasLevel;
    const RenderSettings savedAA = settings;
    const uint8_t savedAlpha = settings.alphaMode;
    if (fit) {
        setAntiAliasLevel(6);
        settings.alphaMode = 4;
    }
    const double pictureAspect = double(picture.width()) / double(picture.height());
    const double renderAspect = settings.width / settings.height;
    if (fit) {
        // The wider side decides. For a 320 x 240 picture, a 640 x 320 view becomes 320 x 160, and
        // a 300 x 300 view becomes 240 x 240.
        if (renderAspect >= pictureAspect) {
            settings.width = picture.width();
            settings.height = std::trunc(picture.width() / renderAspect);
        } else {
            settings.height = picture.height();
            settings.width = std::trunc(picture.height() * renderAspect);
        }
        settings.targetAspect = pictureAspect;
    } else {
        settings.targetAspect = 0.0;
    }
    // Must run after the copy loop: getPixel's limits, the offsets and the alpha choice all read
    // the temporary settings. The image goes too, as its size may no longer match them.
    auto restore = [&] {
        settings.targetAspect = 0.0;
        settings.width = savedWidth;
        settings.height = savedHeight;
        if (fit) {
            settings.aaGrid = savedAA.aaGrid;
            settings.blurMode = savedAA.blurMode;
            settings.blurRadius = savedAA.blurRadius;
            settings.blurParameter = savedAA.blurParameter;
            settings.antiAliasLevel = savedLevel;
            settings.alphaMode = savedAlpha;
        }
        result_.reset();
    };
    try {
        // Interactive but not quick: only Escape is added as a stop key, and the grid, shadows and
        // mesh quality stay as set. The file images were already cleared above.
        renderSoftware(control, false, false, true, true);
    } catch (...) {
        restore();
        throw;
    }
    // A stopped render has no result, and the picture then stays untouched.
    if (result_ != nullptr && picture.isValid()) {
        (void)result_->flipVertical(); // a result with pixels, which is all a flip can fail on
        const ColorRGBA& back = drawState.background;
        const uint8_t bc[3] = {backgroundByte(back.r), backgroundByte(back.g), backgroundByte(back.b)};
        const int32_t renderWidth = static_cast<int32_t>(settings.width);
        const int32_t renderHeight = static_cast<int32_t>(settings.height);
        // Centres a smaller render: 160 rows in a picture of 240 start at row 40. A larger one
        // starts at 0.
        const int32_t offsetX = renderWidth < picture.width() ? (picture.width() - renderWidth) / 2 : 0;
        const int32_t offsetY = renderHeight < picture.height() ? (picture.height() - renderHeight) / 2 : 0;
        // Only an unfitted render in alpha mode 4 keeps its own alpha. A fitted one also runs in
        // mode 4, but is blended over the background and made opaque.
        const bool asRendered = settings.alphaMode == 4 && !fit;
        const int32_t bytes = picture.bytesPerPixel();
        for (int32_t y = 0; y < renderHeight; ++y)
            for (int32_t x = 0; x < renderWidth; ++x) {
                uint8_t r, g, b, a;
                if (!getPixel(x, y, r, g, b, a)) continue;
                // Pixels that fall outside the picture are left out: a render larger than the picture is cut.
                const int32_t px = offsetX + x, py = offsetY + y;
                if (px >= picture.width() || py >= picture.height()) continue;
                uint8_t* out = picture.pixel(px, py);
                uint8_t rgb[3] = {r, g, b};
                uint8_t alpha = a;
                if (!asRendered) {
                    alpha = 255;
                    // Alpha 128 over a background of 100 turns a channel of 200 into 200 * 0.502 +
                    // 100 * 0.498, truncated to 150.
                    const double f = a / 255.0;
                    for (int k = 0; k < 3; ++k)
                        rgb[k] = a == 0 ? bc[k] : static_cast<uint8_t>(std::trunc(rgb[k] * f + bc[k] * (1.0 - f)));
                }
                // The picture stores blue first; the fourth byte exists only at 32 bits.
                out[0] = rgb[2];
                out[1] = rgb[1];
                out[2] = rgb[0];
                if (bytes == 4) out[3] = alpha;
            }
    }
    restore();
}

std::unique_ptr<ktPicture> RenderView::renderToPicture(RenderControl& control, int32_t width, int32_t height, bool fit,
                                                      bool showWindow) {
    auto picture = std::make_unique<ktPicture>(width, height, 32);
    // A stopped software render still returns a picture, so the caller must ask the control
    // whether it was aborted.
    if (method == kSoftware) {
        renderSoftwareToPicture(control, *picture, fit);
    } else if (renderHiQualityOfView(*this, *picture, false, showWindow, control) != kHiQualityDone) {
        // A stopped or failed Hi-Quality render holds no whole frame: showing it would pass a part for the result.
        return nullptr;
    }
    return picture;
}

// Width and height come in as fromUnit and leave as toUnit; the pixel sizes are worked out from
// the incoming values. At 96 dpi, 2 inches to millimetres gives 50.8 and 192 pixels.
void RenderView::convertRenderSizeUnits(int32_t fromUnit, int32_t toUnit, double dpi, double& width, double& height,
                                        double& pixelWidth, double& pixelHeight) {
    pixelWidth = width;
    pixelHeight = height;
    if (fromUnit == toUnit) return;
    // Stored as the constants they have always been, so sizes round as users have seen them.
    constexpr double kInvPoints = 0.013888888888888888; // 1 / 72
    constexpr double kMmPerPoint = 0.35277777777777777; // 25.4 / 72
    constexpr double kInchPerMm = 0.03937007874015748;  // 1 / 25.4
    constexpr double kPointsPerMm = 2.834645669291339;  // 72 / 25.4
    // An unknown unit keeps both factors at 1, so the numbers pass through, apart from the minimum
    // below.
    double f = 1.0, p = 1.0;
    bool known = fromUnit >= 0 && fromUnit <= 3 && toUnit >= 0 && toUnit <= 3;
    if (known) {
        // Row is the unit converted from, column the unit converted to.
        const double factors[4][4] = {
            {1.0, 72.0 / dpi, 1.0 / dpi, 25.4 / dpi},
            {dpi / 72.0, 1.0, kInvPoints, kMmPerPoint},
            {dpi, 72.0, 1.0, 25.4},
            {dpi / 25.4, kPointsPerMm, kInchPerMm, 1.0},
        };
        const double pixels[4] = {1.0, dpi / 72.0, dpi, dpi / 25.4};
        f = factors[fromUnit][toUnit];
        p = pixels[fromUnit];
    }
    width *= f;
    height *= f;
    // The minimum is one target unit and does not touch the pixel sizes: 36 pixels at 72 dpi are
    // half an inch, returned as 1 inch with 36 pixels.
    if (width < 1.0) width = 1.0;
    if (height < 1.0) height = 1.0;
    pixelWidth *= p;
    pixelHeight *= p;
}

} // namespace qx
