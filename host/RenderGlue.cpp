/*
 * Turns one host frame request into pixels in the output world. The scene, the size and, for
 * OpenGL frames, the driver are checked first. Draft quality then takes a short path of its own,
 * while full quality loads the layer maps into the shared texture cache, renders through OpenGL or
 * in software, and copies the result under the chosen pixel rules. The host's progress and abort
 * answers meet in one render control, which helps pick the code returned when a render ends by an
 * exception. Both paths put the drawing state's pixel aspect back after the render.
 */
#include "host/RenderGlue.h"

#include "host/Application.h"
#include "host/EffectParams.h"
#include "host/PixelCopy.h"
#include "platform/gl/Wgl.h"
#include "render/control/RenderControl.h"
#include "render/frontend/RenderView.h"
#include "render/gl/GLViewTargets.h"
#include "render/gl/HiQualityRender.h"
#include "render/gl/LayerMapPlaceholder.h"
#include "render/image/ImageBuffer.h"
#include "render/software/TileWorkers.h"
#include "render/texture/TextureImage.h"
#include "render/texture/TextureImageCache.h"
#include "scene/core/Diagnostics.h"
#include "scene/doc/SceneX.h"
#include "scene/ports/ktPicture.h"
#include "scene/project/QuendSceneManager.h"

#include <cstdio>
#include <new>
#include <vector>

namespace qx {

namespace {

constexpr int32_t kLayerMapCount = 10;
constexpr const char* kLayerMapPrefix = "|ExtMap";

// Thrown when the Hi-Quality render stopped inside its passes: the picture holds a partial frame and must not reach
// the host as a good one.
struct RenderStopped {};

// The position is translated to the index this host's layout gives it. A parameter that the
// layout, the host's count or the array does not hold reads as unchecked.
bool checkboxOn(const PF_InData* inData, PF_ParamDef* params[], int32_t position) {
    const int32_t index = ParamLayout::forHost(inData).index(position);
    if (index < 0 || index >= inData->num_params || params[index] == nullptr) return false;
    return params[index]->u.bd.value != 0;
}

float pixelAspectOf(const PF_InData* inData) {
    const PF_RationalScale& r = inData->pixel_aspect_ratio;
    // A ratio that cannot be used counts as square pixels. The division is done in double, so
    // 10/11 gives about 0.909 rather than an integer 0.
    if (r.num <= 0 || r.den == 0) return 1.0f;
    return static_cast<float>(static_cast<double>(r.num) / static_cast<double>(r.den));
}

// The code of a render that ended by an exception: the host's abort code, 517 for an abort without one, else 4. The
// recorded abort is read, not polled: asking for it must not call the host again.
PF_Err failedRenderCode(const RenderControl& control, bool stoppedInPasses) {
    // The host's own code comes first: a stop inside the passes is often the result of that same
    // abort, and the host should get back the answer it gave.
    if (control.aborted()) return control.abortResultCode();
    if (stoppedInPasses || control.stoppedEarly()) return PF_Interrupt_CANCEL;
    // Whatever else was thrown ends here, so a failure that has nothing to do with memory is
    // reported under this code too.
    return PF_Err_OUT_OF_MEMORY;
}

// The control of one host render: the host's progress and abort callbacks, and the window layer's keys.
class HostRenderControl {
public:
    explicit HostRenderControl(PF_InData* inData) : control_(windowKeyState()) {
        context_.inData = inData;
        context_.control = &control_;
        control_.setProgress(&renderProgress, &context_);
    }
    // Not copyable: the control holds the address of context_, and context_ the address of
    // control_, so a copy would report into the object it was copied from.
    HostRenderControl(const HostRenderControl&) = delete;
    HostRenderControl& operator=(const HostRenderControl&) = delete;
    RenderControl& control() { return control_; }

private:
    RenderControl control_;
    RenderProgressContext context_;
};

// A world without pixels, or whose rows cannot hold its width, takes no frame: the host hears so, rather than a
// success over an output nobody wrote.
PF_Err unwritableWorld() {
    diagErr("The input or output layer has no pixels, or rows shorter than its width; no frame is written.\n");
    return PF_Err_BAD_CALLBACK_PARAM;
}

// A picture's pixels as the copy reads them: its rows hold blue, green, red, alpha.
auto picturePixels(const ktPicture* picture) {
    // Only the pointer is captured, so the picture must outlive the returned reader. The reader
    // just reads, as copyFrame requires when it calls it from several threads.
    return [picture](int32_t x, int32_t row, uint8_t rgba[4]) {
        const uint8_t* p = picture->pixel(x, row);
        rgba[0] = p[2];
        rgba[1] = p[1];
        rgba[2] = p[0];
        rgba[3] = p[3];
    };
}

PF_Err renderDraftFrame(PF_InData* inData, PF_LayerDef* output, PF_ParamDef* params[], RenderView& view,
                        const PreferenceValues& prefs, int32_t width, int32_t height, const RenderControl& control) {
    const bool composite = checkboxOn(inData, params, ParamPos::kCompositeOnOriginal);
    // Compositing needs the drawn alpha whatever the alpha setting says; without it, only alpha
    // mode 4 keeps the alpha and other modes give an opaque frame.
    const bool keepAlpha = composite || view.settings.alphaMode == 4;
    GLDrawState& state = view.drawState;
    // The drawing state outlives this frame, so the aspect is noted here and put back whether the
    // draw returns or throws.
    const float notedAspect = state.pixelAspect;
    try {
        view.setRenderSize(width, height);
        state.pixelAspect = pixelAspectOf(inData);
        // Colour and reflection maps follow the preference for composition frames.
        state.textureFlags =
            static_cast<uint8_t>(prefs.showTexturesComp != 0 ? (state.textureFlags | 3) : (state.textureFlags & ~3));
        state.meshQuality = 1;
        ktPicture* picture = nullptr;
        try {
            picture = view.glTargets().renderDraftFrame(view, GLRect{0, 0, width, height}, 32, false, false, false);
        } catch (...) {
            // Put back before the rethrow, because the outer handler only turns the exception into
            // a host code and does not know the noted aspect.
            state.pixelAspect = notedAspect;
            throw;
        }
        state.pixelAspect = notedAspect;
        // A missing or invalid picture joins the other failures through the outer handler, so a
        // recorded host abort still takes precedence over the out-of-memory code.
        if (picture == nullptr || !picture->isValid()) throw std::bad_alloc();
        // An output not marked writeable is left alone, and the render still answers success.
        if ((output->world_flags & PF_WorldFlag_WRITEABLE) != 0) {
            PixelRules rules;
            rules.mode =
                composite ? PixelMode::kComposite : (keepAlpha ? PixelMode::kDraftKeepAlpha : PixelMode::kDraftOpaque);
            // The picture's memory row y is OpenGL's row y: the bottom row first, blue, green, red, alpha.
            const int32_t pw = picture->width(), ph = picture->height();
            // The picture's own size is passed, not the requested one, since the row flip counts
            // down from the height of the rendered frame.
            const bool copied =
                copyFrame(rules, picturePixels(picture), pw, ph, params[0]->u.ld, *output, renderThreadCount());
            if (!copied) return unwritableWorld();
        }
    } catch (...) {
        return failedRenderCode(control, false);
    }
    return PF_Err_NONE;
}

} // namespace

void renderProgress(void* context, int32_t current, int32_t total) {
    auto* c = static_cast<RenderProgressContext*>(context);
    if (c == nullptr || c->inData == nullptr || c->control == nullptr) return;
    PF_InteractCallbacks& inter = c->inData->inter;
    // A callback the host did not supply counts as the answer 0, so a host with neither callback
    // lets the render run to its end.
    PF_Err answer = inter.progress != nullptr ? inter.progress(c->inData->effect_ref, current, total) : PF_Err_NONE;
    if (answer == PF_Err_NONE && inter.abort != nullptr) answer = inter.abort(c->inData->effect_ref);
    // The answer is only recorded here; nothing is thrown through the host's callback.
    // failedRenderCode later reads this code back.
    if (answer != PF_Err_NONE) c->control->abort(answer);
}

std::unique_ptr<TextureImage> layerToImageMap(const PF_LayerDef& layer, const char* name) {
    const int32_t w = layer.width, h = layer.height;
    if (layer.data == nullptr || w <= 0 || h <= 0) return nullptr;
    // A layer whose rows cannot hold its width is not read at all.
    if (static_cast<int64_t>(layer.rowbytes & ~3) < static_cast<int64_t>(w) * 4) return nullptr;
    auto rowOf = [&layer](int32_t y) {
        return reinterpret_cast<const PF_Pixel*>(reinterpret_cast<const uint8_t*>(layer.data) +
                                                 static_cast<std::ptrdiff_t>(y) * (layer.rowbytes & ~3));
    };
    bool alpha = false;
    // One pixel below 255 settles the matter, so the scan ends there; only a fully opaque layer is
    // read through twice.
    for (int32_t y = 0; y < h && !alpha; ++y) {
        const PF_Pixel* row = rowOf(y);
        for (int32_t x = 0; x < w; ++x)
            if (row[x].alpha < 255) {
                alpha = true;
                break;
            }
    }
    const int32_t channels = alpha ? 4 : 3;
    ImageBuffer image(w, h, channels, 8, name, 0);
    std::vector<uint8_t> bytes(static_cast<size_t>(w) * static_cast<size_t>(channels));
    for (int32_t y = 0; y < h; ++y) {
        const PF_Pixel* row = rowOf(y);
        uint8_t* out = bytes.data();
        for (int32_t x = 0; x < w; ++x) {
            *out++ = row[x].red;
            *out++ = row[x].green;
            *out++ = row[x].blue;
            // Without alpha the pixels are packed three bytes apart, matching both the size of the
            // row buffer and the writeRowRGB call below.
            if (alpha) *out++ = row[x].alpha;
        }
        // Reverses the rows: with h = 3, layer rows 0, 1, 2 go to image rows 2, 1, 0.
        const int32_t target = h - 1 - y;
        if ((alpha ? image.writeRowRGBA(target, bytes.data()) : image.writeRowRGB(target, bytes.data())) != 0)
            throw std::bad_alloc();
    }
    return std::make_unique<TextureImage>(&image, name);
}

PF_Err loadLayerMaps(PF_InData* inData) {
    EffectApplication* application = currentEffectApplication();
    SceneX* scene = application != nullptr ? application->scene() : nullptr;
    PF_InteractCallbacks& inter = inData->inter;
    // Both callbacks are required before the first checkout, so that no layer is taken that could
    // not be given back.
    if (inter.checkout_param == nullptr || inter.checkin_param == nullptr) return PF_Err_INVALID_CALLBACK;
    const ParamLayout layout = ParamLayout::forHost(inData);
    for (int32_t i = 1; i <= kLayerMapCount; ++i) {
        const int32_t index = layout.index(ParamPos::kLayerMapsGroup + i);
        // A negative index means this host's layout has no such parameter; the remaining maps are
        // still tried.
        if (index < 0) continue;
        PF_ParamDef def{};
        const PF_Err out = inter.checkout_param(inData->effect_ref, index, inData->current_time, inData->time_step,
                                                inData->time_scale, &def);
        // Maps installed by earlier turns of the loop stay in the cache, so a failure at map 4
        // leaves those of 1 to 3 usable.
        if (out != PF_Err_NONE) return out;
        const PF_LayerDef& layer = def.u.ld;
        // Pixels are converted only for a map the scene uses, but the check-in below is outside
        // this test: a successful checkout must be matched even when its layer is empty or unused.
        if (layer.data != nullptr && layer.width > 0 && layer.height > 0 && scene != nullptr &&
            scene->usesExternalMap(i)) {
            (void)scene->externalImageMap(i); // made here; the image is found by its name below
            char name[32];
            // The name is the link to the materials: map 3 becomes "|ExtMap3", which has to match
            // the name the scene's external map looks for.
            std::snprintf(name, sizeof name, "%s%d", kLayerMapPrefix, static_cast<int>(i));
            std::unique_ptr<TextureImage> image = layerToImageMap(layer, name);
            if (image)
                textureImageCache().addNamedImage(std::move(image));
            else
                diagErr("Layer map %d has rows too short for its width; it is not used.\n", static_cast<int>(i));
        }
        (void)inter.checkin_param(inData->effect_ref, &def); // a refused check-in leaves nothing of ours to undo
    }
    return PF_Err_NONE;
}

namespace {

// The OpenGL frames need the driver; without one they would come out blank, or fail as if memory had run out. The
// host is told why in one line.
bool openGLStarts(PF_OutData* outData) {
    if (wgl::driverAvailable()) return true;
    if (outData != nullptr)
        std::snprintf(outData->return_msg, sizeof outData->return_msg, "OpenGL could not start: %s",
                      wgl::driverFailure());
    return false;
}

} // namespace

PF_Err RenderGlue::renderFrame(PF_InData* inData, PF_OutData* outData, PF_ParamDef* params[], PF_LayerDef* output) {
    if (inData == nullptr || params == nullptr || params[0] == nullptr || output == nullptr)
        return PF_Err_BAD_CALLBACK_PARAM;
    EffectApplication* application = currentEffectApplication();
    QuendSceneManager* document = application != nullptr ? application->sceneManager() : nullptr;
    auto* view = document != nullptr ? dynamic_cast<RenderView*>(&document->renderView()) : nullptr;
    if (view == nullptr || application->scene() == nullptr) {
        diagErr("The instance has no scene to render.\n");
        return PF_Err_INTERNAL_STRUCT_DAMAGED;
    }
    // The view may still point at another scene of this instance, so it is bound to the current
    // one before anything is drawn.
    if (view->scene() != application->scene()) view->setScene(application->scene(), 0);
    const PF_LayerDef& input = params[0]->u.ld;
    const int32_t width = input.width, height = input.height;
    if (width <= 0 || height <= 0) {
        diagErr("The input layer has no pixels; nothing is rendered.\n");
        return PF_Err_BAD_CALLBACK_PARAM;
    }
    HostRenderControl hostControl(inData);
    RenderControl& control = hostControl.control();
    // Draft quality uses OpenGL whatever method the view has chosen, so the driver matters for it
    // even when full frames are rendered in software. A software frame skips the driver check.
    const bool openGL = inData->quality == PF_Quality_LO || view->method == RenderViewPort::kHiQualityGL;
    if (openGL && !openGLStarts(outData)) return PF_Err_INTERNAL_STRUCT_DAMAGED;
    // Leaves before the cache is touched: a draft frame neither clears the texture cache nor
    // checks out layer maps.
    if (inData->quality == PF_Quality_LO)
        return renderDraftFrame(inData, output, params, *view, application->preferences(), width, height, control);

    TextureImageCache& cache = textureImageCache();
    // The cache is emptied before loadLayerMaps fills it; in the other order the maps just made
    // for this frame would be thrown away.
    cache.reset();
    cache.clearNamedImages();
    const bool composite = checkboxOn(inData, params, ParamPos::kCompositeOnOriginal);
    // maps after a failed checkout are missing, and the frame renders without them as without a layer
    (void)loadLayerMaps(inData);

    GLDrawState& state = view->drawState;
    const float notedAspect = state.pixelAspect;
    std::unique_ptr<ktPicture> picture;
    PF_Err result = PF_Err_NONE;
    try {
        const float aspect = pixelAspectOf(inData);
        view->setPixelAspect(aspect);
        state.pixelAspect = aspect;
        view->setRenderSize(width, height);
        ImageBuffer* image = nullptr;
        if (view->method == RenderViewPort::kHiQualityGL) {
            picture = std::make_unique<ktPicture>(width, height, 32);
            const int32_t r =
                view->renderHiQuality(control, *picture, true, application->preferences().hideGLRenderWindows == 0);
            // The throw skips the copy and reaches the handler that frees the result and answers
            // the host's code, or 517. The control is asked as well, so a stop counts even when
            // the return value does not say cancelled.
            if (r == kHiQualityCancelled || control.stoppedEarly()) throw RenderStopped{};
            // A failure that is not a stop keeps its code and carries on: the ordinary clean-up
            // runs, and the copy is skipped because result is no longer PF_Err_NONE.
            if (r != kHiQualityDone) result = PF_Err_INTERNAL_STRUCT_DAMAGED;
        } else {
            image = view->renderSoftware(control, false, false, false, false);
            // A null image also covers a stopped render; failedRenderCode tells the two apart by
            // asking the control.
            if (image == nullptr) throw std::bad_alloc();
        }
        state.pixelAspect = notedAspect;
        cache.clearFileImages();
        // The named images hold layer pixels of this frame's time, and the next full frame checks
        // its own out again.
        cache.clearNamedImages();

        PixelRules rules;
        rules.background[0] = state.background.r;
        rules.background[1] = state.background.g;
        rules.background[2] = state.background.b;
        rules.mode = composite ? PixelMode::kComposite
                               : (view->settings.alphaMode == 4 ? PixelMode::kAsRendered : PixelMode::kOverBackground);
        if (result == PF_Err_NONE && (output->world_flags & PF_WorldFlag_WRITEABLE) != 0) {
            if (picture) {
                if (!copyFrame(rules, picturePixels(picture.get()), width, height, input, *output, renderThreadCount()))
                    result = unwritableWorld();
            } else {
                // A result held in memory is read in place, a row at a time, from every thread; a paged one loads
                // its pages as it is read, a pixel at a time, on one.
                ImageBuffer* frame = view->result();
                // The address of the first pixel serves as the probe: null means the image cannot
                // be read in place.
                const bool inMemory = frame != nullptr && frame->pixelAddressRGBA(0, 0) != nullptr;
                bool copied = false;
                // copyFrameRows steps through raw row memory, so the frame must have exactly the
                // size passed to it. An in-memory frame of another size goes through getPixel
                // instead.
                if (inMemory && frame->width() == width && frame->height() == height)
                    copied = copyFrameRows(
                        rules, [frame](int32_t row) { return frame->pixelAddressRGBA(0, row); }, width, height, input,
                        *output, renderThreadCount());
                else
                    copied = copyFrame(
                        rules,
                        [view](int32_t x, int32_t row, uint8_t rgba[4]) {
                            // A pixel that cannot be read becomes transparent black; under
                            // kComposite, alpha 0 leaves the input pixel as it was.
                            if (!view->getPixel(x, row, rgba[0], rgba[1], rgba[2], rgba[3]))
                                rgba[0] = rgba[1] = rgba[2] = rgba[3] = 0;
                        },
                        width, height, input, *output, inMemory ? renderThreadCount() : 1);
                if (!copied) result = unwritableWorld();
            }
        }
    } catch (const RenderStopped&) {
        // The throw may come before or after the aspect was put back above; setting it a second
        // time does no harm.
        state.pixelAspect = notedAspect;
        view->freeResultImage();
        cache.clearNamedImages();
        return failedRenderCode(control, true);
    } catch (...) {
        state.pixelAspect = notedAspect;
        view->freeResultImage();
        cache.clearNamedImages();
        return failedRenderCode(control, false);
    }
    // Freed only now because the copy reads the frame in place through pointers into it.
    view->freeResultImage();
    return result;
}

void RenderGlue::installLayerMapPlaceholder() {
    TextureImageCache& cache = textureImageCache();
    // An image already set is kept, so calling this for each new instance does the work once at
    // most.
    if (cache.currentImage() != nullptr) return;
    const ktPicture bitmap = layerMapPlaceholderBitmap();
    std::vector<uint8_t> rgb;
    if (resourceImageRows(bitmap, rgb) != 0) return;
    const int32_t w = bitmap.width(), h = bitmap.height();
    ImageBuffer image(w, h, 3, 8, "|ExtMap0", 0);
    // Rows are taken in the order resourceImageRows left them, w * 3 bytes apart. A refused row
    // ends the work with no current image set, so a later call can try again.
    for (int32_t y = 0; y < h; ++y)
        if (image.writeRowRGB(y, rgb.data() + static_cast<size_t>(y) * static_cast<size_t>(w) * 3) != 0) return;
    cache.setCurrentImage(std::make_unique<TextureImage>(&image, "|ExtMap0"));
}

RenderGlue& renderGlue() {
    static RenderGlue glue;
    return glue;
}

} // namespace qx
