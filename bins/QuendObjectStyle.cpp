/*
 * Keeps a swatch tied by name to an object style in its owner scene, and reads and writes the
 * swatch's block in a scene stream. The style is looked up again at each use, so a swatch outlives
 * a deleted style and then writes nothing and has no picture. Keyword handlers fill a swatch made
 * by the stream constructor, while the other two constructors need a style at once. Pictures come
 * from the current document's view, whatever scene owns the style.
 */
#include "bins/QuendObjectStyle.h"

#include "bins/QuendObjectStyleManager.h"
#include "bins/StyleBin.h"
#include "bins/StylePictures.h"
#include "bins/StyleTexts.h"
#include "render/frontend/RenderView.h"
#include "scene/doc/SceneX.h"
#include "scene/io/SceneStream.h"
#include "scene/member/SceneCopy.h"
#include "scene/ports/ApplicationPort.h"
#include "scene/ports/ktPicture.h"
#include "scene/project/QuendSceneManager.h"
#include "scene/style/ObjectXStyle.h"

#include <cstring>
#include <new>

namespace qx {

namespace {

QuendObjectStyle& swatchOf(Serializable& object) {
    return static_cast<QuendObjectStyle&>(object);
}

} // namespace

Registry& QuendObjectStyle::classKeywords() {
    static Registry table(Registry::kDefaultBuckets);
    // The initialiser runs on the first call only, so each keyword is registered once however many
    // swatches call this from their constructors.
    static const bool made = [] {
        Serializable::registerKeyword(table, "Name", onName);
        Serializable::registerKeyword(table, "Description", onDescription);
        Serializable::registerKeyword(table, "NeedsUpdate", onNeedsUpdate);
        Serializable::registerKeyword(table, "end", Serializable::endHandler);
        QuendBinItem::defineCommands(table);
        return true;
    }();
    (void)made;
    return table;
}

QuendObjectStyle::QuendObjectStyle(SceneX* owner) : QuendBinItem(owner) {
    classKeywords();
    takeFreeName(owner, kDefaultName, "New Object Style.1");
}

QuendObjectStyle::QuendObjectStyle(SceneX* owner, QuendObjectStyle& source, const char* name, CopyMode copyMode)
    : QuendBinItem(owner) {
    classKeywords();
    ObjectXStyle* from = source.style();
    // A throw here skips this class's own destructor, since construction has not finished, so no
    // style loses its default flag.
    if (from == nullptr || owner == nullptr) throw std::bad_alloc();
    description_ = source.description_;
    nameCopyOf(owner, source, *from, name, kDefaultName, copyMode);
}

QuendObjectStyle::QuendObjectStyle(SceneX* owner, ObjectXStyle* style, CopyMode copyMode) : QuendBinItem(owner) {
    classKeywords();
    if (style == nullptr || owner == nullptr) throw std::bad_alloc();
    // The old swatch goes before this one takes the name. Its destructor clears the default flag
    // of the style it names, which could be this very style.
    if (QuendObjectStyleManager* manager = currentObjectStyleManager()) {
        StyleBin& bin = manager->bin();
        if (QuendBinItem* old = bin.findByName(style->name())) bin.removeItem(old);
    }
    nameMemberOf(owner, *style, copyMode);
    (void)renderAnew(styletext::kPictureWidth, styletext::kPictureHeight); // the style keeps the picture it made
}

QuendObjectStyle::~QuendObjectStyle() {
    // The style is found by name at this moment. A swatch dropped while another names the same
    // style must be renamed first, or the survivor's style loses its flag.
    if (ObjectXStyle* s = style()) s->setDefaultFlag(false);
}

ObjectXStyle* QuendObjectStyle::style() const {
    SceneMember* member = namedMember();
    if (member == nullptr || member->kind() != SceneMember::kObjectStyle) return nullptr;
    return dynamic_cast<ObjectXStyle*>(member);
}

void QuendObjectStyle::setDescription(const std::string& text) {
    description_ = typedDescription(text);
}

int32_t QuendObjectStyle::write(SceneStream& stream) {
    // A swatch whose style is gone gets no block at all, so the file stays well formed.
    if (style() == nullptr) return -1;
    // The first non-zero result ends the write and is handed on, so lines already written stay in
    // the stream.
    if (int32_t r = QuendBinItem::write(stream)) return r;
    if (int32_t r = writeQuotedLine(stream, "Description", description_)) return r;
    stream.setLine("NeedsUpdate %d\n", static_cast<int32_t>(needsUpdate_));
    return stream.writeLine();
}

ktPicture* QuendObjectStyle::renderThumbnail(int32_t width, int32_t height) {
    // With a clean 64 by 48 picture, a request for 32 by 24 scales it. A request for 64 by 48, or
    // any request on a dirty or missing picture, goes on to a new render.
    ktPicture* stored = thumbnail(-1, -1);
    if (stored != nullptr && !isThumbnailDirty() && (stored->width() != width || stored->height() != height)) {
        // A kept picture (read from a file, or made for another dock) is drawn, not made again from whatever scene
        // is current now.
        return storeThumbnail(resizedPicture(*stored, width, height));
    }
    return renderAnew(width, height);
}

ktPicture* QuendObjectStyle::renderAnew(int32_t width, int32_t height) {
    // Dropped before the checks, so each failure below leaves the swatch with no picture, not an
    // outdated one.
    setThumbnail(nullptr);
    if (style() == nullptr || width <= 0 || height <= 0) return nullptr;
    QuendSceneManager* document = currentApplication().document();
    auto* view = document != nullptr ? dynamic_cast<RenderView*>(&document->renderView()) : nullptr;
    if (view == nullptr) return nullptr;
    return storeThumbnail(renderStylePicture(*view, width, height));
}

int32_t QuendObjectStyle::onName(SceneStream& stream, Serializable& object) {
    auto& swatch = swatchOf(object);
    char token[SceneStream::kTokenSize + 1];
    if (stream.readToken(token, sizeof token) != 0) return -1;
    SceneX* owner = swatch.owner();
    SceneMember* style = owner != nullptr ? owner->findObjectStyle(token) : nullptr;
    if (style == nullptr) return -1;
    // Named before it is filed, so the bin receives a swatch that already has its style.
    swatch.setName(style->nameRef(), nullptr);
    swatch.fileWithReader();
    return 0;
}

int32_t QuendObjectStyle::onDescription(SceneStream& stream, Serializable& object) {
    char token[SceneStream::kTokenSize + 1];
    // An unreadable description is not an error, unlike an unreadable name: the swatch can do
    // without it.
    if (stream.readToken(token, sizeof token) != 0) return 0;
    // A description longer than any the system keeps is ignored; the old one stays.
    if (std::strlen(token) <= styletext::kMaxDescription) swatchOf(object).setDescription(token);
    return 0;
}

int32_t QuendObjectStyle::onNeedsUpdate(SceneStream& stream, Serializable& object) {
    int32_t value = 0;
    // A value that cannot be read stores 0: the picture is taken as current.
    if (stream.readBool(value) != 0) value = 0;
    swatchOf(object).setNeedsUpdate(value != 0);
    return 0;
}

} // namespace qx
