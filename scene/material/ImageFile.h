// ImageFile: the scene member that stands for one image on disk, or for one image the host supplies (a path that
// begins with "|", never looked for on disk). It holds the path and, optionally, a small thumbnail picture that
// travels with the scene text, so a scene shows its map thumbnails even where the image itself cannot be found.
// Image maps name their image file, so maps that show one image share one image file.
#pragma once

#include "scene/member/SceneMember.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace qx {

class ktPicture;

// The search for a missing image handed to ImageFile::relink. find gets the file-name part of the missing path and
// the image file's 260-byte path buffer; when it finds the image it writes the new full path into the buffer and
// answers the picture it made of it (null when it could make none), which the image file takes; nullopt when the
// image is not found.
class ImageFileSearch {
public:
    virtual ~ImageFileSearch() = default;
    virtual std::optional<std::unique_ptr<ktPicture>> find(const char* fileName, char* path) = 0;
};

class ImageFile : public SceneMember {
public:
    static constexpr int32_t kPathSize = 260;

    ImageFile(SceneInterface* owner, const char* name);
    ImageFile(SceneInterface* owner, const char* name, const ImageFile& source);
    // The copy into another scene; the mode decides only the name.
    ImageFile(SceneInterface* owner, const ImageFile& source, CopyMode mode);
    ~ImageFile() override;

    int32_t write(SceneStream& stream) override;
    Registry& keywordTable() override { return classKeywordTable(); }
    const char* className() const override { return "ImageFile"; }
    int32_t kindId() const override { return kImageFile; }
    void markChanged() override { setChanged(true); }

    // Path and thumbnail from source; the thumbnail a copy, or none when source has none.
    void assign(const ImageFile& source);
    const char* path() const { return path_; }
    // Paths longer than 259 characters are cut.
    void setPath(const char* path);
    ktPicture* thumbnail() const { return thumbnail_.get(); }
    // Drops the current thumbnail, then takes picture when it has a size and pixels; one that is refused is deleted.
    // Null removes the thumbnail.
    void setThumbnail(std::unique_ptr<ktPicture> picture);
    // The same with a copy of picture, which may be this file's own thumbnail.
    void copyThumbnail(const ktPicture* picture);
    // Repairs the path of an image that cannot be opened: the search finds it again or the path and thumbnail are
    // cleared. Host images ("|...") are left alone.
    void relink(ImageFileSearch* search);

    // The image file that a handle names, or null when it names nothing or a member of another class.
    static ImageFile* resolve(const NameRef& name);
    static Registry& classKeywordTable();

    // The reader of a "ThumbnailSize" line (width, height), shared with the older image-map form: a new empty
    // picture when the size is one a thumbnail may have, else null.
    static std::unique_ptr<ktPicture> readThumbnailSize(SceneStream& stream);

private:
    void declareKeywords();
    void copyFrom(const ImageFile& source);

    char path_[kPathSize] = {};
    std::unique_ptr<ktPicture> thumbnail_;
};

} // namespace qx
