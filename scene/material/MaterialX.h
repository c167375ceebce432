// MaterialX: how a surface answers light. An ambient and a diffuse colour, a highlight (exponent and strength), a
// transparency, a reflectivity and up to four image maps (colour, reflection, transparency, bump), with eight
// component flags that say which of these the surface uses. Materials name their maps by name through the scene's
// name table; a map bit and its handle are independent (a set bit whose map is missing is skipped, a named map whose
// bit is clear is unused).
//
// Objects and object styles name their materials the same way; every scene holds "defaultMtl".
#pragma once

#include "scene/core/Registry.h"
#include "scene/math/ColorRGBA.h"
#include "scene/member/SceneMember.h"

#include <cstdint>

namespace qx {

class ImageMap;
struct ShadeContext;

// The material side of a scene member: kind 7.
class MaterialBase : public SceneMember {
public:
    using SceneMember::SceneMember;
    int32_t kindId() const override { return kMaterial; }
};

class MaterialX : public MaterialBase {
public:
    enum Component : int32_t {
        kAmbient = 0x01,
        kDiffuse = 0x02,
        kSpecular = 0x04,
        kTransparency = 0x08,
        kColorMap = 0x10,
        kReflectionMap = 0x20,
        kTransparencyMap = 0x40,
        kBumpMap = 0x80,
    };
    // What the surface record handed to shading must hold, as shadingNeeds answers it.
    enum Needs : int32_t { kNeedsTextureCoordinates = 1, kNeedsTangents = 2, kNeedsCorners = 4 };

    MaterialX(SceneInterface* owner, const char* name);
    // A copy under a new name; its map handles name the source's maps, in the source's scene.
    MaterialX(SceneInterface* owner, const char* name, const MaterialX& source);
    // The copy into another scene with a copy mode, bringing the image maps along (scene/member/SceneCopy.h).
    MaterialX(SceneInterface* owner, const MaterialX& source, CopyMode mode);
    ~MaterialX() override = default;

    int32_t write(SceneStream& stream) override;
    Registry& keywordTable() override { return classKeywordTable(); }
    const char* className() const override { return "MaterialX"; }
    void markChanged() override;

    // The texture-coordinate, tangent and corner bits (Needs) that shading will read.
    int32_t shadingNeeds() const;
    bool isOpaque() const { return (componentFlags_ & kTransparency) == 0; }
    // The colour and opacity of one visible surface point under the enabled lights of the material's scene, with
    // the bump, colour, transparency and reflection maps; premultiplied by alpha unless asked otherwise, each
    // channel at most 1. The record's normals may be bent by the bump map.
    void shade(ColorRGBA& out, ShadeContext& record, bool premultiplied);

    void resetDefaults();
    // Settings and maps from source: the maps overwritten or copied (assign), or referred to by name and copied
    // only where the name is missing (assignByName).
    void assign(const MaterialX& source);
    void assignByName(const MaterialX& source);

    int32_t componentFlags() const { return componentFlags_; }
    void setFieldBits(int32_t bits, bool on);
    bool hasComponent(int32_t bits) const { return (componentFlags_ & bits) != 0; }

    const ColorRGBA& ambient() const { return ambient_; }
    const ColorRGBA& diffuse() const { return diffuse_; }
    void setAmbient(const ColorRGBA& c) { ambient_ = c; }
    void setDiffuse(const ColorRGBA& c) { diffuse_ = c; }
    void specular(double& exponent, double& strength) const {
        exponent = specularExponent_;
        strength = specularStrength_;
    }
    void setSpecular(double exponent, double strength) {
        specularExponent_ = exponent;
        specularStrength_ = strength;
    }
    double transparency() const { return transparency_; }
    void setTransparency(double v) { transparency_ = v; }
    double reflectivity() const { return reflectivity_; }
    void setReflectivity(double v) { reflectivity_ = v; }
    double bumpAmount() const { return bumpAmount_; }
    void setBumpAmount(double v) { bumpAmount_ = v; }

    // The image map a handle names, or null (nothing, or a member that is not an image map).
    ImageMap* colorMap() const;
    ImageMap* reflectionMap() const;
    ImageMap* transparencyMap() const;
    ImageMap* bumpMap() const;
    const NameRef& colorMapRef() const { return colorMap_; }
    const NameRef& reflectionMapRef() const { return reflectionMap_; }
    const NameRef& transparencyMapRef() const { return transparencyMap_; }
    const NameRef& bumpMapRef() const { return bumpMap_; }
    // A null name names nothing and clears the map's bit; any other name leaves the bit as it is.
    void setColorMap(const char* name);
    void setReflectionMap(const char* name);
    void setTransparencyMap(const char* name);
    void setBumpMap(const char* name);

    // Whether one of the four handles names "|ExtMap" followed by n, the host layer used as map n (whether or not
    // such a map exists).
    bool usesExternalMap(int32_t n) const;

    // The material that a handle names, or null when it names nothing or a member of another class.
    static MaterialX* resolve(const NameRef& name);
    static Registry& classKeywordTable();

private:
    void declareKeywords();
    void copySettings(const MaterialX& source);
    void setMap(NameRef& handle, const char* name, int32_t bit);
    // The reflection map's colour for the record's footprint, looked up as a latitude-longitude environment.
    bool sampleEnvironment(const ImageMap& map, const ShadeContext& record, ColorRGBA& out) const;

    int32_t componentFlags_ = kDiffuse | kSpecular | kTransparency;
    ColorRGBA ambient_;
    ColorRGBA diffuse_;
    double specularExponent_ = 80.0;
    double specularStrength_ = 0.2;
    double transparency_ = 0;
    double bumpAmount_ = 0;
    double reflectivity_ = 0;
    NameRef colorMap_;
    NameRef reflectionMap_;
    NameRef transparencyMap_;
    NameRef bumpMap_;
};

} // namespace qx
