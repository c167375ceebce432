// ImageMap: places an image on texture space for a material. It names its image through an ImageFile member (so
// maps of one image share one loaded image and one thumbnail), says which rectangle of texture space (u, v) the
// image covers, and carries a transform that turns the surroundings when the map serves as a reflection map.
//
// The domain's u min falls on the centre of the image's first pixel column and u max on the centre of the last,
// likewise for v and the rows; coordinates outside the domain repeat the edge pixels.
//
// Maps named "|ExtMap" and a number stand for a layer of the host composition; their image file's path is that same
// text, which the image cache answers with the layer's pixels.
#pragma once

#include "scene/core/Registry.h"
#include "scene/math/Box2.h"
#include "scene/math/ColorRGBA.h"
#include "scene/math/Point2.h"
#include "scene/math/Transform.h"
#include "scene/member/SceneMember.h"

#include <cstdint>
#include <memory>

namespace qx {

class ImageFile;
class ktPicture;

class ImageMap : public SceneMember {
public:
    ImageMap(SceneInterface* owner, const char* name);
    // Both maps name the same image file, in the source's name table even when the owner is another scene.
    ImageMap(SceneInterface* owner, const char* name, const ImageMap& source);
    // The copy into another scene with a copy mode; mode 5 keeps naming the source scene's image file, the others
    // bring it over (see assign).
    ImageMap(SceneInterface* owner, const ImageMap& source, CopyMode mode);
    ~ImageMap() override = default;

    int32_t write(SceneStream& stream) override;
    Registry& keywordTable() override { return classKeywordTable(); }
    const char* className() const override { return "ImageMap"; }
    int32_t kindId() const override { return kImageMap; }
    void markChanged() override;

    // Null names nothing; any other name is taken in the owner's name table (the image file may come later).
    void setImageFileName(const char* name);
    // Finds the scene's image file of that path, or makes one named "ImageFile" and a free number, and names it.
    void setImageFile(const char* path);
    ImageFile* imageFile() const;
    // The image file's path, or null when the map names no image file.
    const char* imageFileSpec() const;
    ktPicture* thumbnail() const;
    // As the image file's: the picture is dropped when the map names no image file.
    void setThumbnail(std::unique_ptr<ktPicture> picture);
    void copyThumbnail(const ktPicture* picture);

    const Box2& domain() const { return domain_; }
    const Point2& inverseSpan() const { return inverseSpan_; }
    void setDomain(const Box2& box);
    Transform& transform() { return transform_; }

    // The average colour of the image over the footprint [uLow, uHigh] x [vLow, vHigh] of texture space. sampled
    // comes back 1 once the image was found with pixels, whatever the area sampling then returns. 0, or -1.
    int32_t sample(double uLow, double vLow, double uHigh, double vHigh, int32_t& sampled, ColorRGBA& out) const;
    // One channel of that average (3: alpha, or brightness for images without alpha); value is written only when
    // 0 is returned.
    int32_t sampleChannel(double uLow, double vLow, double uHigh, double vHigh, int32_t channel, int32_t& sampled,
                          float& value) const;

    // Overwrite this map from another map: domain and transform, then the image file, overwritten or copied
    // (assign) or referred to by name and copied only when the name is missing (assignByName).
    void assign(const ImageMap& source);
    void assignByName(const ImageMap& source);

    // The image map that a handle names, or null when it names nothing or a member of another class.
    static ImageMap* resolve(const NameRef& name);
    static Registry& classKeywordTable();

private:
    void declareKeywords();
    void copyPlacement(const ImageMap& source);

    NameRef imageFile_;
    Box2 domain_{0, 0, 1, 1};
    Point2 inverseSpan_{1, 1};
    Transform transform_{"rst", "xyz"};
};

} // namespace qx
