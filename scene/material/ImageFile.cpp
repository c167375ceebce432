#include "scene/material/ImageFile.h"

#include "scene/io/DiskFile.h"
#include "scene/io/PathName.h"
#include "scene/io/SceneStream.h"
#include "scene/material/ThumbnailModes.h"
#include "scene/member/KeywordRows.h"
#include "scene/member/SceneInterface.h"
#include "scene/ports/ktPicture.h"

#include <cstdio>
#include <cstring>

namespace qx {

namespace {

ImageFile& imageFile(Serializable& object) {
    return static_cast<ImageFile&>(object);
}

int32_t readImage(SceneStream& stream, Serializable& object) {
    char token[ImageFile::kPathSize];
    if (stream.readToken(token, sizeof token) != 0) return 0;
    imageFile(object).setPath(PathName(token, true).c_str());
    return 0;
}

int32_t readThumbnailSizeLine(SceneStream& stream, Serializable& object) {
    imageFile(object).setThumbnail(ImageFile::readThumbnailSize(stream));
    return 0;
}

int32_t readThumbnailRows(SceneStream& stream, ImageFile& file, bool binary) {
    ktPicture* picture = file.thumbnail();
    if (picture == nullptr) return 0;
    if (picture->ReadThumbnail(stream, binary, macFileFlag()) != 0) file.setThumbnail(nullptr);
    return 0;
}

int32_t readThumbnail(SceneStream& stream, Serializable& object) {
    return readThumbnailRows(stream, imageFile(object), false);
}

int32_t readBinaryThumbnail(SceneStream& stream, Serializable& object) {
    return readThumbnailRows(stream, imageFile(object), true);
}

} // namespace

Registry& ImageFile::classKeywordTable() {
    static Registry table(Registry::kDefaultBuckets);
    return table;
}

std::unique_ptr<ktPicture> ImageFile::readThumbnailSize(SceneStream& stream) {
    int32_t width = 0;
    int32_t height = 0;
    // A number not read leaves 0, which the size check refuses.
    (void)stream.readBool(width);
    (void)stream.readBool(height);
    // The size is checked before anything is allocated: a size line from outside may ask for anything.
    if (!isReadableThumbnailSize(width, height)) return nullptr;
    return std::make_unique<ktPicture>(width, height, 24);
}

void ImageFile::declareKeywords() {
    declareMemberKeywords(*this, {{"image", readImage},
                                  {"ThumbnailSize", readThumbnailSizeLine},
                                  {"Thumbnail", readThumbnail},
                                  {"BinaryThumbnail", readBinaryThumbnail},
                                  {"end", Serializable::endHandler}});
}

ImageFile::ImageFile(SceneInterface* owner, const char* name) : SceneMember(owner, kImageFile, name) {
    declareKeywords();
}

ImageFile::ImageFile(SceneInterface* owner, const char* name, const ImageFile& source)
    : SceneMember(owner, kImageFile, name) {
    declareKeywords();
    copyFrom(source);
}

ImageFile::ImageFile(SceneInterface* owner, const ImageFile& source, CopyMode mode) : SceneMember(owner, source, mode) {
    declareKeywords();
    copyFrom(source);
}

ImageFile::~ImageFile() = default;

void ImageFile::copyFrom(const ImageFile& source) {
    setPath(source.path_);
    if (source.thumbnail_ != nullptr) thumbnail_ = std::make_unique<ktPicture>(*source.thumbnail_);
}

void ImageFile::assign(const ImageFile& source) {
    if (&source == this) return;
    setPath(source.path_);
    copyThumbnail(source.thumbnail_.get());
}

void ImageFile::setPath(const char* path) {
    std::snprintf(path_, sizeof path_, "%s", path ? path : "");
}

namespace {

bool usableThumbnail(const ktPicture* picture) {
    return picture != nullptr && picture->width() > 0 && picture->height() > 0 && picture->isValid();
}

} // namespace

void ImageFile::setThumbnail(std::unique_ptr<ktPicture> picture) {
    if (!usableThumbnail(picture.get())) picture.reset();
    thumbnail_ = std::move(picture);
}

void ImageFile::copyThumbnail(const ktPicture* picture) {
    // The copy is made before the old picture goes, so that a file can be handed its own thumbnail.
    thumbnail_ = usableThumbnail(picture) ? std::make_unique<ktPicture>(*picture) : nullptr;
}

void ImageFile::relink(ImageFileSearch* search) {
    if (path_[0] == '|') return;
    DiskFile file(path_);
    if (file.openRead() == 0) return;
    char fileName[kPathSize];
    PathName(path_).fileName(fileName, sizeof fileName);
    setThumbnail(nullptr);
    std::optional<std::unique_ptr<ktPicture>> found;
    if (search != nullptr) found = search->find(fileName, path_);
    if (found) {
        path_[kPathSize - 1] = '\0';
        setThumbnail(std::move(*found));
        return;
    }
    path_[0] = '\0';
}

ImageFile* ImageFile::resolve(const NameRef& name) {
    auto* member = static_cast<SceneMember*>(name.object());
    // Names are shared by every kind of member: only an image file may be used as one.
    if (member == nullptr || member->kind() != kImageFile) return nullptr;
    if (std::strcmp(member->className(), "ImageFile") != 0) return nullptr;
    return static_cast<ImageFile*>(member);
}

int32_t ImageFile::write(SceneStream& stream) {
    if (int32_t r = SceneMember::write(stream)) return r;
    // A quote inside a path would end the string early; it is escaped as in names. A trailing backslash would
    // escape the closing quote, and no image path ends in one, so it is left out.
    char text[2 * kPathSize];
    size_t n = 0;
    for (const char* p = path_; *p; ++p) {
        if (*p == '"') text[n++] = '\\';
        text[n++] = *p;
    }
    while (n > 0 && text[n - 1] == '\\') --n;
    text[n] = '\0';
    stream.setLine("image \"%s\"\n", text);
    if (int32_t r = stream.writeLine()) return r;
    if (thumbnail_ != nullptr) thumbnail_->WriteThumbnail(stream, thumbnailSaveMode() == 0);
    return 0;
}

} // namespace qx
