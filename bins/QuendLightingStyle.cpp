#include "bins/QuendLightingStyle.h"

#include "bins/QuendLightingStyleManager.h"
#include "bins/StylePictures.h"
#include "bins/StyleTexts.h"
#include "render/frontend/RenderView.h"
#include "scene/camera/LightX.h"
#include "scene/core/Registry.h"
#include "scene/doc/DefaultScene.h"
#include "scene/doc/SceneX.h"
#include "scene/io/SceneStream.h"
#include "scene/member/SceneCopy.h"
#include "scene/ports/ktPicture.h"
#include "setup/names/UserNames.h"

#include <cstring>
#include <new>

namespace qx {

namespace {

QuendLightingStyle& styleOf(Serializable& object) {
    return static_cast<QuendLightingStyle&>(object);
}

// Copies every light of from into to with the copy mode, each on or off as its original.
void copyLights(SceneX& to, SceneX& from, CopyMode copyMode) {
    for (int32_t i = 0; i < from.lightCount(); ++i) {
        LightX* light = from.light(i);
        if (light == nullptr) continue;
        SceneMember* copy = copyObjectIntoScene(to, *light, copyMode, nullptr);
        // The node's on/off bit, not the light's own flags (whose setter of the same name would turn on shadows).
        if (auto* copied = dynamic_cast<LightX*>(copy))
            copied->TransformNode::setFlags(!light->isEnabled(), TransformNode::kFlagDisabled);
    }
}

} // namespace

Registry& QuendLightingStyle::classKeywords() {
    static Registry table(Registry::kDefaultBuckets);
    static const bool made = [] {
        Serializable::registerKeyword(table, "begin", onBegin);
        Serializable::registerKeyword(table, "Name", onName);
        Serializable::registerKeyword(table, "Description", onDescription);
        Serializable::registerKeyword(table, "end", Serializable::endHandler);
        QuendBinItem::defineCommands(table);
        return true;
    }();
    (void)made;
    return table;
}

void QuendLightingStyle::setOwnName(const char* name) {
    if (owner() != nullptr)
        setName(NameRef(owner()->nameRegistry(), name, nullptr), nullptr);
    else
        setName(NameRef(globalNameRegistry(), name, nullptr), nullptr);
}

QuendLightingStyle::QuendLightingStyle(SceneX* owner, SceneX* source) : QuendBinItem(owner) {
    classKeywords();
    char name[SceneInterface::kNameBufferSize] = "New Lighting Style.1";
    if (owner != nullptr) makeFreeName(*owner, kDefaultName, name);
    setOwnName(name);
    if (source == nullptr) return;
    lights_ = std::make_unique<SceneX>(name);
    copyLights(*lights_, *source, CopyMode::kCopyAnew);
    (void)renderThumbnail(styletext::kPictureWidth, styletext::kPictureHeight); // the style keeps the picture it made
}

QuendLightingStyle::QuendLightingStyle(SceneX* owner, QuendLightingStyle& source, const char* name, CopyMode copyMode)
    : QuendBinItem(owner) {
    classKeywords();
    description_ = source.description_;
    if (!source.isThumbnailDirty()) {
        if (ktPicture* picture = source.thumbnail(-1, -1)) setThumbnail(std::make_unique<ktPicture>(*picture));
    }
    char free[SceneInterface::kNameBufferSize] = "New Lighting Style.1";
    if (name == nullptr || name[0] == '\0') {
        if (owner != nullptr) makeFreeName(*owner, kDefaultName, free);
    } else if (owner != nullptr && sceneHasName(*owner, name)) {
        makeFreeName(*owner, name, free);
    } else {
        std::strncpy(free, name, sizeof free - 1);
        free[sizeof free - 1] = '\0';
    }
    setOwnName(free);
    if (source.lights_ == nullptr) return;
    lights_ = std::make_unique<SceneX>(free);
    copyLights(*lights_, *source.lights_, copyMode);
    // The style keeps the picture it made.
    if (thumbnail(-1, -1) == nullptr) (void)renderThumbnail(styletext::kPictureWidth, styletext::kPictureHeight);
}

QuendLightingStyle::~QuendLightingStyle() = default;

void QuendLightingStyle::setScene(std::unique_ptr<SceneX> scene) {
    lights_ = std::move(scene);
    if (lights_ != nullptr) setOwnName(lights_->name());
}

void QuendLightingStyle::setDescription(const std::string& text) {
    description_ = typedDescription(text);
}

bool QuendLightingStyle::rename(const char* newName) {
    if (owner() == nullptr || newName == nullptr || newName[0] == '\0' || !isAllowedUserName(newName)) return false;
    if (std::strlen(newName) > static_cast<size_t>(Registry::kMaxNameLength)) return false;
    if (owner()->nameRegistry().find(newName) != nullptr) return false;
    if (lights_ != nullptr) lights_->setName(newName);
    setOwnName(newName);
    return true;
}

int32_t QuendLightingStyle::write(SceneStream& stream) {
    // A style read from a block without its scene has nothing to apply: its block is left out of every file.
    if (lights_ == nullptr) return -1;
    if (int32_t r = QuendBinItem::write(stream)) return r;
    if (int32_t r = writeQuotedLine(stream, "Description", description_)) return r;
    return lights_->writeObject(stream);
}

ktPicture* QuendLightingStyle::renderThumbnail(int32_t width, int32_t height) {
    ktPicture* stored = thumbnail(-1, -1);
    if (stored != nullptr && !isThumbnailDirty() && (stored->width() != width || stored->height() != height)) {
        // A kept picture (read from a file, or made for another dock) is drawn, not made again.
        return storeThumbnail(resizedPicture(*stored, width, height));
    }
    setThumbnail(nullptr);
    if (lights_ == nullptr || width <= 0 || height <= 0) return nullptr;
    // The ball under the style's own lights: the picture shows the style, whatever scene is current.
    std::unique_ptr<SceneX> preview(createLightingPreviewScene("renderBalls", lights_.get()));
    RenderView view;
    view.setScene(preview.get(), 0);
    std::unique_ptr<ktPicture> picture = renderStylePicture(view, width, height);
    view.setScene(nullptr, 0);
    return storeThumbnail(std::move(picture));
}

int32_t QuendLightingStyle::onBegin(SceneStream& stream, Serializable& object) {
    char token[SceneStream::kTokenSize + 1];
    if (stream.readToken(token, sizeof token) != 0) return -1;
    if (std::strcmp(token, "SceneX") != 0) return -1;
    std::unique_ptr<SceneX> read = readSceneFromStream(stream);
    if (read == nullptr) return -1;
    styleOf(object).setScene(std::move(read));
    return 0;
}

int32_t QuendLightingStyle::onName(SceneStream& stream, Serializable& object) {
    auto& style = styleOf(object);
    char token[SceneStream::kTokenSize + 1];
    if (stream.readToken(token, sizeof token) != 0) return -1;
    style.setOwnName(token);
    style.fileWithReader();
    return 0;
}

int32_t QuendLightingStyle::onDescription(SceneStream& stream, Serializable& object) {
    char token[SceneStream::kTokenSize + 1];
    if (stream.readToken(token, sizeof token) != 0) return 0;
    // A description longer than any the system keeps is ignored, the old one stays.
    if (std::strlen(token) <= styletext::kMaxDescription) styleOf(object).setDescription(token);
    return 0;
}

} // namespace qx
