/*
 * Ties a bin swatch to one light through the member it names: the light is looked up through that
 * name on each use, so a null answer has to be handled everywhere. Constructors name an existing
 * light or a copy, while the stream constructor waits for onName to find one in the owner scene.
 * Applying assigns the light's settings to another swatch's light, and the picture is rendered in
 * scratch scenes.
 */
#include "bins/QuendLightStyle.h"

#include "host/PushedLights.h"
#include "render/control/RenderControl.h"
#include "render/frontend/RenderView.h"
#include "render/image/ImageBuffer.h"
#include "scene/camera/LightX.h"
#include "scene/core/Registry.h"
#include "scene/doc/DefaultScene.h"
#include "scene/doc/SceneX.h"
#include "scene/doc/UndoHistory.h"
#include "scene/io/SceneStream.h"
#include "scene/member/SceneCopy.h"
#include "scene/ports/ktPicture.h"

#include <memory>
#include <new>

namespace qx {

namespace {

LightX* lightOf(const QuendBinItem& swatch) {
    SceneMember* member = swatch.namedMember();
    return member != nullptr && member->kind() == SceneMember::kLight ? dynamic_cast<LightX*>(member) : nullptr;
}

} // namespace

Registry& QuendLightStyle::classKeywords() {
    return namedBlockKeywords<QuendLightStyle>(onName);
}

QuendLightStyle::QuendLightStyle(SceneX* owner) : QuendBinItem(owner) {
    classKeywords();
    takeFreeName(owner, kDefaultName, "New Light.1");
}

QuendLightStyle::QuendLightStyle(SceneX* owner, LightX* light, CopyMode copyMode) : QuendBinItem(owner) {
    classKeywords();
    // Checked before light is dereferenced. A throw here skips ~QuendLightStyle, so no light's
    // default flag is touched.
    if (light == nullptr || owner == nullptr) throw std::bad_alloc();
    nameMemberOf(owner, *light, copyMode);
}

QuendLightStyle::QuendLightStyle(SceneX* owner, QuendLightStyle& source, const char* newName, CopyMode copyMode)
    : QuendBinItem(owner) {
    classKeywords();
    LightX* from = source.light();
    if (from == nullptr || owner == nullptr) throw std::bad_alloc();
    nameCopyOf(owner, source, *from, newName, kDefaultName, copyMode);
}

QuendLightStyle::~QuendLightStyle() {
    // The flag is not counted: this clears it even while another swatch names the same light, so
    // the survivor must set it again, as QuendLightManager::addLight does by placing the twin.
    if (LightX* l = light()) l->setDefaultFlag(false);
}

LightX* QuendLightStyle::light() const {
    return lightOf(*this);
}

int32_t QuendLightStyle::write(SceneStream& stream) {
    // Tested before the base writes, so a swatch without a light leaves no partial block.
    if (light() == nullptr) return -1;
    return QuendBinItem::write(stream);
}

void QuendLightStyle::applyTo(QuendBinItem& target) {
    LightX* to = lightOf(target);
    if (to == nullptr) return;
    saveUndoObject(to, false);
    // Read before assign overwrites the target's settings, then put back after it.
    const bool on = isLightOn(*to);
    if (LightX* from = light(); from != nullptr && from != to) {
        to->assign(*from);
        setLightOn(*to, on);
    }
    ktPicture* picture = thumbnail(-1, -1);
    target.setThumbnail(picture != nullptr ? std::make_unique<ktPicture>(*picture) : nullptr);
}

ktPicture* QuendLightStyle::renderThumbnail(int32_t width, int32_t height) {
    // Dropped first, so an early return leaves no stale picture behind.
    setThumbnail(nullptr);
    LightX* l = light();
    if (l == nullptr || width <= 0 || height <= 0) return nullptr;
    auto picture = std::make_unique<ktPicture>(width, height, 24);
    SceneX lightScene("tempLightScene");
    // The copy lands in the scratch scene the preview is made from; a light not copied is simply not shown.
    (void)copyObjectIntoScene(lightScene, *l, CopyMode::kCopyAnew, "renderlight");
    std::unique_ptr<SceneX> preview(createLightingPreviewScene("renderBalls", &lightScene));
    RenderView view;
    view.setScene(preview.get(), 2);
    RenderControl control(windowKeyState());
    ImageBuffer* image = view.renderSoftware(control, true, false, true, true);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            uint8_t* out = picture->pixel(x, y);
            uint8_t px[4] = {kOutsideGrey, kOutsideGrey, kOutsideGrey, 255};
            // The icon covers its 50 x 50; a larger picture is grey beyond it, never undefined memory.
            if (image != nullptr && x < kIconSize && y < kIconSize && x < image->width() && y < image->height() &&
                image->getRGBA(x, y, px) != 0) {
                // A failed read may have left px half written, so grey is set again. In a 64 x 64
                // picture, pixel (55, 10) never reaches the image and keeps its initial 128.
                px[0] = px[1] = px[2] = kOutsideGrey;
            }
            // The picture stores blue first, the image red first.
            out[0] = px[2];
            out[1] = px[1];
            out[2] = px[0];
        }
    }
    // Ends the use of image, so it must follow the pixel loop.
    view.freeResultImage();
    view.setScene(nullptr, 0);
    return storeThumbnail(std::move(picture));
}

int32_t QuendLightStyle::onName(SceneStream& stream, Serializable& object) {
    auto& swatch = static_cast<QuendLightStyle&>(object);
    char name[SceneStream::kTokenSize + 1];
    if (stream.readToken(name, sizeof name) != 0) return -1;
    SceneX* owner = swatch.owner();
    LightX* light = owner != nullptr ? owner->findLight(name) : nullptr;
    // The light must already be in the owner scene; failing here keeps an unmatched swatch from
    // being filed.
    if (light == nullptr) return -1;
    swatch.setName(light->nameRef(), nullptr);
    swatch.fileWithReader();
    return 0;
}

} // namespace qx
