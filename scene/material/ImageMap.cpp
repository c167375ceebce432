/*
 * Ties an area of an image to a rectangular domain and samples the image through it. A map holds
 * no path or picture itself: it keeps a name reference to an ImageFile, which is resolved at each
 * use and may be shared with other maps. Scene text reaches the map through the keyword handlers,
 * and write puts out the lines they read back. setDomain prepares the inverse spans that sample
 * uses to turn domain coordinates into pixel positions, while the pixels come from the image cache
 * under the file's path.
 */
#include "scene/material/ImageMap.h"

#include "scene/io/PathName.h"
#include "scene/io/SceneStream.h"
#include "scene/material/ImageFile.h"
#include "scene/material/ReferenceCarry.h"
#include "scene/material/ThumbnailModes.h"
#include "scene/member/KeywordRows.h"
#include "scene/member/SceneCopy.h"
#include "scene/member/SceneInterface.h"
#include "scene/ports/FloatImage.h"
#include "scene/ports/ImageCache.h"
#include "scene/ports/ktPicture.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace qx {

namespace {

// The cast is unchecked. It holds because the handlers are registered in this class's table, and
// processCommand passes the object whose table it searched.
ImageMap& imageMap(Serializable& object) {
    return static_cast<ImageMap&>(object);
}

// 1 / span, or 0 for a span of no length (or one that is not a finite number): every coordinate then falls on the
// domain's first pixel column or row instead of dividing by zero.
double inverseOf(double span) {
    if (span == 0.0 || !std::isfinite(span)) return 0.0;
    double inv = 1.0 / span;
    // A tiny span can still overflow: 1 / 1e-310 is beyond the largest double and becomes
    // infinite, so it too counts as no length.
    return std::isfinite(inv) ? inv : 0.0;
}

// Copies a full kPathSize bytes whatever the length of the string, so path must point to a buffer
// of that size, as ImageFile::path() does, and not to a short literal.
FloatImage* findImage(const char* path) {
    ImageCache* cache = imageCache();
    if (cache == nullptr) return nullptr;
    char name[ImageFile::kPathSize];
    std::memcpy(name, path, sizeof name);
    name[sizeof name - 1] = '\0';
    return cache->findOrLoad(name);
}

int32_t writeTriple(SceneStream& stream, const char* keyword, const Vector3& v) {
    return stream.writeNumbersLine(keyword, {v.x, v.y, v.z});
}

// Like the other handlers here, answers 0 even when the value cannot be read, so processCommand
// does not report the command as damaged and the map keeps what it had.
int32_t readImageFileName(SceneStream& stream, Serializable& object) {
    char token[Registry::kMaxNameLength + 1];
    if (stream.readToken(token, sizeof token) == 0) imageMap(object).setImageFileName(token);
    return 0;
}

// A domain line whose four numbers cannot all be read leaves the domain as it was.
int32_t readDomain(SceneStream& stream, Serializable& object) {
    // The numbers come in the order write uses: low x, low y, high x, high y.
    double v[4];
    for (double& d : v)
        if (stream.readDouble(d) != 0) return 0;
    imageMap(object).setDomain(Box2(v[0], v[1], v[2], v[3]));
    return 0;
}

// One reader serves the three parts of the transform; the caller names the setter. A vector that
// cannot be read leaves that part unchanged.
int32_t readComponent(SceneStream& stream, Serializable& object, void (Transform::*setter)(const Vector3&)) {
    Vector3 v;
    if (stream.readVector3(v) == 0) (imageMap(object).transform().*setter)(v);
    return 0;
}

int32_t readTranslate(SceneStream& stream, Serializable& object) {
    return readComponent(stream, object, &Transform::setTranslate);
}
int32_t readRotate(SceneStream& stream, Serializable& object) {
    return readComponent(stream, object, &Transform::setRotate);
}
int32_t readScale(SceneStream& stream, Serializable& object) {
    return readComponent(stream, object, &Transform::setScale);
}

// The older form, in which a map held its image path and thumbnail itself.
int32_t readImage(SceneStream& stream, Serializable& object) {
    // This line has to come before the map's ThumbnailSize and Thumbnail lines, which work on
    // whatever image file the map refers to by then.
    char token[ImageFile::kPathSize];
    if (stream.readToken(token, sizeof token) != 0) return 0;
    imageMap(object).setImageFile(PathName(token, true).c_str());
    return 0;
}

int32_t readThumbnailSize(SceneStream& stream, Serializable& object) {
    // The size is read before the image file is looked up, so the two numbers are taken from the
    // line even when there is no file to receive the picture. A refused size gives null, which
    // removes the file's thumbnail.
    std::unique_ptr<ktPicture> picture = ImageFile::readThumbnailSize(stream);
    if (ImageFile* file = imageMap(object).imageFile()) file->setThumbnail(std::move(picture));
    return 0;
}

int32_t readThumbnail(SceneStream& stream, Serializable& object) {
    ImageFile* file = imageMap(object).imageFile();
    // The rows go into the picture that the ThumbnailSize line created.
    if (file == nullptr || file->thumbnail() == nullptr) return 0;
    // A picture whose rows cannot be read is dropped rather than kept half filled.
    if (file->thumbnail()->ReadThumbnail(stream, false, macFileFlag()) != 0) file->setThumbnail(nullptr);
    return 0;
}

} // namespace

// One table serves all maps; it is created at the first call, and each constructor registers the
// handlers in it.
Registry& ImageMap::classKeywordTable() {
    static Registry table(Registry::kDefaultBuckets);
    return table;
}

void ImageMap::declareKeywords() {
    declareMemberKeywords(*this, {{"imageFile", readImageFileName},
                                  {"domain", readDomain},
                                  {"translate", readTranslate},
                                  {"rotate", readRotate},
                                  {"scale", readScale},
                                  {"image", readImage},
                                  {"ThumbnailSize", readThumbnailSize},
                                  {"Thumbnail", readThumbnail},
                                  {"end", Serializable::endHandler}});
}

ImageMap::ImageMap(SceneInterface* owner, const char* name) : SceneMember(owner, kImageMap, name) {
    declareKeywords();
    if (owner != nullptr) imageFile_ = NameRef(owner->nameRegistry(), "unnamed");
}

// The copy refers to the same image file as the source; no second ImageFile is made.
ImageMap::ImageMap(SceneInterface* owner, const char* name, const ImageMap& source)
    : SceneMember(owner, kImageMap, name) {
    declareKeywords();
    imageFile_ = source.imageFile_;
    copyPlacement(source);
}

ImageMap::ImageMap(SceneInterface* owner, const ImageMap& source, CopyMode mode) : SceneMember(owner, source, mode) {
    declareKeywords();
    copyPlacement(source);
    // Here the reference is taken over unchanged, so the copy names the very image file of the
    // source.
    if (mode == CopyMode::kSnapshot || owner == nullptr) {
        imageFile_ = source.imageFile_;
        return;
    }
    // The image file follows the assign rule in every other mode: an image file is only a path and a thumbnail.
    NameRef none(owner->nameRegistry(), "unnamed");
    imageFile_ = carry::overwriteOrCopy<ImageFile>(*owner, source.imageFile_, owner == source.owner(), none);
}

void ImageMap::copyPlacement(const ImageMap& source) {
    domain_ = source.domain_;
    // The inverse spans belong to the domain and must travel with it, or sample would scale by the
    // old one.
    inverseSpan_ = source.inverseSpan_;
    transform_ = source.transform_;
}

// Does nothing for a map without an owner, since the image file has to be placed in the owner's
// scene.
void ImageMap::assign(const ImageMap& source) {
    if (&source == this || owner() == nullptr) return;
    copyPlacement(source);
    NameRef none(owner()->nameRegistry(), "unnamed");
    imageFile_ = carry::overwriteOrCopy<ImageFile>(*owner(), source.imageFile_, owner() == source.owner(), none);
}

// Differs from assign only in how the image file is carried over; domain and transform are copied
// alike.
void ImageMap::assignByName(const ImageMap& source) {
    if (&source == this || owner() == nullptr) return;
    copyPlacement(source);
    NameRef none(owner()->nameRegistry(), "unnamed");
    imageFile_ = carry::referByName<ImageFile>(*owner(), source.imageFile_, CopyMode::kReuse, none);
}

// The image file is marked along with the map, but other maps that share the file are not visited.
void ImageMap::markChanged() {
    setChanged(true);
    if (ImageFile* file = imageFile()) file->markChanged();
}

ImageMap* ImageMap::resolve(const NameRef& name) {
    auto* member = static_cast<SceneMember*>(name.object());
    // Names are shared by every kind of member: only an image map may be used as one.
    if (member == nullptr || member->kind() != kImageMap) return nullptr;
    // The downcast needs the exact class, so the class name must match as well as the kind.
    if (std::strcmp(member->className(), "ImageMap") != 0) return nullptr;
    return static_cast<ImageMap*>(member);
}

// The name is not checked here. Whether it leads to an image file shows when imageFile() resolves
// it.
void ImageMap::setImageFileName(const char* name) {
    if (name == nullptr || owner() == nullptr)
        imageFile_ = NameRef(globalNameRegistry(), "unnamed");
    else
        imageFile_ = NameRef(owner()->nameRegistry(), name);
}

// Points the map at an image file with this path: the current one if it matches, else the first in
// the scene that does, else a new one. The current file's own path is left alone, because other
// maps may share that file.
void ImageMap::setImageFile(const char* path) {
    if (owner() == nullptr) return;
    char wanted[ImageFile::kPathSize];
    // Cut to the length setPath allows, so that it compares equal to stored paths: a path of 300
    // characters is cut to 259 both here and in the file, and is found again. Null becomes an
    // empty path.
    std::snprintf(wanted, sizeof wanted, "%s", path ? path : "");
    if (ImageFile* current = imageFile())
        if (std::strcmp(current->path(), wanted) == 0) return;
    SceneInterface& scene = *owner();
    for (int32_t i = 0; i < scene.imageFileCount(); ++i) {
        ImageFile* file = scene.imageFile(i);
        if (file != nullptr && std::strcmp(file->path(), wanted) == 0) {
            imageFile_ = file->nameRef();
            return;
        }
    }
    char name[SceneInterface::kNameBufferSize];
    makeFreeName(scene, "ImageFile", name);
    // The map keeps a reference to the new file, not the pointer, and does not delete it.
    auto* file = new ImageFile(&scene, name);
    file->setPath(wanted);
    imageFile_ = file->nameRef();
}

// Resolved afresh at each call, and null when the name leads to no image file, so callers must
// test the result.
ImageFile* ImageMap::imageFile() const {
    return ImageFile::resolve(imageFile_);
}

// The text lies in the image file's own buffer and changes when that file's path is set.
const char* ImageMap::imageFileSpec() const {
    ImageFile* file = imageFile();
    return file != nullptr ? file->path() : nullptr;
}

ktPicture* ImageMap::thumbnail() const {
    ImageFile* file = imageFile();
    return file != nullptr ? file->thumbnail() : nullptr;
}

// Changes the image file, so the new thumbnail shows in all maps that share it. Without an image
// file the picture is deleted.
void ImageMap::setThumbnail(std::unique_ptr<ktPicture> picture) {
    if (ImageFile* file = imageFile()) file->setThumbnail(std::move(picture));
}

void ImageMap::copyThumbnail(const ktPicture* picture) {
    if (ImageFile* file = imageFile()) file->copyThumbnail(picture);
}

// Domain and inverse spans must be set together. For x from 2 to 6 the inverse span is 0.25, so
// sample places u = 3 at (3 - 2) * 0.25 = 0.25 of the width.
void ImageMap::setDomain(const Box2& box) {
    domain_ = box;
    inverseSpan_ = Point2(inverseOf(box.x.max - box.x.min), inverseOf(box.y.max - box.y.min));
}

// Sampled becomes 1 once the image and its size are at hand, even if sampleArea then fails; before
// that a failure returns -1 with sampled at 0. The map's transform is not applied here.
int32_t ImageMap::sample(double uLow, double vLow, double uHigh, double vHigh, int32_t& sampled, ColorRGBA& out) const {
    sampled = 0;
    ImageFile* file = imageFile();
    if (file == nullptr) return -1;
    FloatImage* image = findImage(file->path());
    if (image == nullptr) return -1;
    // Nothing is clamped: a coordinate outside the domain gives a fraction below 0 or above 1, and
    // sampleArea receives a position outside the image.
    double a = (uLow - domain_.x.min) * inverseSpan_.x;
    double b = (vLow - domain_.y.min) * inverseSpan_.y;
    double c = (uHigh - domain_.x.min) * inverseSpan_.x;
    double d = (vHigh - domain_.y.min) * inverseSpan_.y;
    int32_t w = 0;
    int32_t h = 0;
    if (image->size(w, h) != 0) return -1;
    sampled = 1;
    // Scaling by the size less one puts the domain's high edge on the last pixel: with w = 101,
    // fraction 0.25 gives 25 and fraction 1 gives 100.
    return image->sampleArea((w - 1) * a, (h - 1) * b, (w - 1) * c, (h - 1) * d, out);
}

int32_t ImageMap::sampleChannel(double uLow, double vLow, double uHigh, double vHigh, int32_t channel, int32_t& sampled,
                                float& value) const {
    ColorRGBA colour(0, 0, 0, 0);
    ImageFile* file = imageFile();
    if (file == nullptr) return -1;
    // A failure code from the sampling is not passed on; it becomes -1.
    if (sample(uLow, vLow, uHigh, vHigh, sampled, colour) != 0) return -1;
    // The image is looked up again because sample hands back just the colour, and taking a channel
    // from it is left to the image.
    FloatImage* image = findImage(file->path());
    if (image == nullptr) return -1;
    return image->channel(colour, channel, value);
}

// Stops at the first line that fails and returns its code. The older image and thumbnail keywords
// are read but not written, since the image file writes its own path and thumbnail.
int32_t ImageMap::write(SceneStream& stream) {
    if (int32_t r = SceneMember::write(stream)) return r;
    // A map without an image file gets no imageFile line.
    if (ImageFile* file = imageFile()) {
        // escapeQuotes changes its text in place, so it works on a copy and the file keeps its
        // name: a"b is written as a\"b.
        char text[SceneInterface::kNameBufferSize];
        std::snprintf(text, sizeof text, "%s", file->name());
        escapeQuotes(text);
        stream.setLine("imageFile \"%s\"\n", text);
        if (int32_t r = stream.writeLine()) return r;
    }
    if (int32_t r = stream.writeNumbersLine("domain", {domain_.x.min, domain_.y.min, domain_.x.max, domain_.y.max}))
        return r;
    if (int32_t r = writeTriple(stream, "translate", transform_.translate())) return r;
    if (int32_t r = writeTriple(stream, "rotate", transform_.rotate())) return r;
    return writeTriple(stream, "scale", transform_.scale());
}

} // namespace qx
