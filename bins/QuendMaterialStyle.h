// QuendMaterialStyle: the material swatch. It stands for one MaterialX of its owner scene (normally the current
// scene) and is the editing model of the material editor: the editor's sliders, colour box and map slots read and
// write the material through it, in the editor's units, each change recorded as an undo level first and the
// thumbnail marked dirty. Its thumbnail is a lit ball in the material, rendered in the preferences' preview scene.
//
//     QuendMaterialStyle swatch(scene, material, 1);     // names the material itself (same scene)
//     swatch.setTransparency(25);                        // material transparency 0.25, with an undo level
//     swatch.setColorMap("/maps/wood.tga", &picture);    // a new "ImageMap<n>" of that file, map switched on
//
// Every operation on a swatch whose material is gone only marks it dirty; the getters then answer the defaults.
#pragma once

#include "bins/QuendBinItem.h"

#include <cstdint>

namespace qx {

class ImageMap;
class MaterialX;
class ktColor;
class ktPicture;

class QuendMaterialStyle : public QuendBinItem {
public:
    static constexpr const char* kDefaultName = "New Material.";
    static constexpr const char* kImageMapBase = "ImageMap";
    enum MapSlot : int32_t { kColorMapSlot = 0, kReflectionMapSlot, kTransparencyMapSlot, kBumpMapSlot };
    // Defaults answered for a swatch whose material is gone.
    static constexpr double kDefaultSharpness = 20.0;
    static constexpr double kDefaultBrightness = 0.5;
    static constexpr int32_t kMissingColor = 17;

    // The stream constructor: a free "New Material.<n>" of owner, naming nothing until its "Name" line.
    explicit QuendMaterialStyle(SceneX* owner);
    // A copy of source's material into owner under name ("New Material." when empty) with the copy mode, and of
    // its thumbnail. Raises the standard allocation exception when source names no material.
    QuendMaterialStyle(SceneX* owner, QuendMaterialStyle& source, const char* name, CopyMode copyMode);
    // A swatch for material: a bin swatch of its name is removed first; names the material itself when owner is
    // its scene, else a copy made with the copy mode.
    QuendMaterialStyle(SceneX* owner, MaterialX* material, CopyMode copyMode);
    ~QuendMaterialStyle() override;

    int32_t write(SceneStream& stream) override;
    Registry& keywordTable() override { return classKeywords(); }
    const char* className() const override { return "QuendMaterialStyle"; }
    static Registry& classKeywords();
    ktPicture* renderThumbnail(int32_t width, int32_t height) override;

    // The named material, or null.
    MaterialX* material() const;

    void setColor(const ktColor& colour);
    // The value setters record an undo level unless told not to: the later steps of one slider drag share the
    // level its first step recorded.
    void getColor(ktColor& out) const;
    void setHighlightSharpness(double value, bool recordUndo = true);
    double getHighlightSharpness() const;
    void setHighlightBrightness(double value, bool recordUndo = true);
    double getHighlightBrightness() const;
    void setBumpiness(double value, bool recordUndo = true);
    double getBumpiness() const;
    void setTransparency(double value, bool recordUndo = true);
    double getTransparency() const;
    void setReflectivity(double value, bool recordUndo = true);
    double getReflectivity() const;

    // Map slots. Set: a path ("|ExtMap<n>" for a host layer) and the picture shown for it (copied), or a null path
    // to clear the map; answers false when the path names a member that is not an image map (the map is then
    // cleared). Image: the image file's path, or null. Thumbnail: the picture kept with the image file, or null.
    bool setMap(MapSlot slot, const char* path, const ktPicture* picture);
    const char* mapImage(MapSlot slot) const;
    ktPicture* mapThumbnail(MapSlot slot) const;
    void setMapEnabled(MapSlot slot, bool on);
    bool mapEnabled(MapSlot slot) const;

    bool setColorMap(const char* path, const ktPicture* picture) { return setMap(kColorMapSlot, path, picture); }
    const char* colorMapImage() const { return mapImage(kColorMapSlot); }
    ktPicture* colorMapThumbnail() const { return mapThumbnail(kColorMapSlot); }
    void setColorMapEnabled(bool on) { setMapEnabled(kColorMapSlot, on); }
    bool colorMapEnabled() const { return mapEnabled(kColorMapSlot); }
    bool setReflectionMap(const char* path, const ktPicture* picture) {
        return setMap(kReflectionMapSlot, path, picture);
    }
    const char* reflectionMapImage() const { return mapImage(kReflectionMapSlot); }
    bool reflectionMapEnabled() const { return mapEnabled(kReflectionMapSlot); }
    bool setTransparencyMap(const char* path, const ktPicture* picture) {
        return setMap(kTransparencyMapSlot, path, picture);
    }
    const char* transparencyMapImage() const { return mapImage(kTransparencyMapSlot); }
    bool setBumpMap(const char* path, const ktPicture* picture) { return setMap(kBumpMapSlot, path, picture); }
    const char* bumpMapImage() const { return mapImage(kBumpMapSlot); }
    void setBumpMapEnabled(bool on) { setMapEnabled(kBumpMapSlot, on); }
    bool bumpMapEnabled() const { return mapEnabled(kBumpMapSlot); }

    // The target's material takes this one's values and maps (with an undo level), the target a copy of this
    // thumbnail (or none).
    void applyTo(QuendMaterialStyle* target);

    // The "Name" handler: points the swatch at the owner's material of that name and files it into the current
    // material bin; -1 when the owner has no such material.
    static int32_t onName(SceneStream& stream, Serializable& object);

private:
    ImageMap* slotMap(MapSlot slot) const;
};

// The swatch's material's values, the four component bits and its maps (copied into the target's scene) into
// target; a map the swatch's scene does not hold clears the target's map and leaves its bit.
void copyMaterialInto(QuendMaterialStyle& swatch, MaterialX& target);

} // namespace qx
