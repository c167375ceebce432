// QuendLightStyle: the swatch of the light bin. It stands for one light: in the bin, a copy held in the project's
// light-bin scene ("##Quendrix Light Bin Scene##"), never a light of the edited scene; in the light editor, the
// edited scene light itself. Applying a swatch copies its light's settings onto another light and keeps that
// light's on/off state. Its picture is the preview ball lit by the light alone (a light that is off leaves the ball
// unlit).
//
//     QuendLightStyle saved(lightBinScene, sceneLight, 2);    // a copy under a free name in the light-bin scene
//     QuendLightStyle edited(scene, sceneLight, 1);           // names the scene light itself
//     saved.applyTo(edited);                                  // undo level, settings, on/off kept, picture copied
//
// While a swatch names a light, that light's defaultObject flag is set, so purging keeps it. The swatch owns its
// picture; the scene owns the light.
#pragma once

#include "bins/QuendBinItem.h"

#include <cstdint>

namespace qx {

class LightX;
class Registry;

class QuendLightStyle : public QuendBinItem {
public:
    static constexpr const char* kDefaultName = "New Light.";
    // The one size the light icon is rendered at; a larger picture is grey beyond it.
    static constexpr int32_t kIconSize = 50;
    static constexpr uint8_t kOutsideGrey = 128;

    // For a reader: names nothing (a free "New Light." name) until its "Name" line is read.
    explicit QuendLightStyle(SceneX* owner);
    // Stands for light, copied into owner with copyMode when it lives in another scene. Raises the allocation failure
    // when no copy can be made.
    QuendLightStyle(SceneX* owner, LightX* light, CopyMode copyMode);
    // A copy of source's light into owner under newName ("New Light." when empty) with copyMode, and of its stored
    // picture. Raises the allocation failure when source names no light.
    QuendLightStyle(SceneX* owner, QuendLightStyle& source, const char* newName, CopyMode copyMode);
    ~QuendLightStyle() override;

    // The swatch's lines, or nothing and -1 when its light is gone.
    int32_t write(SceneStream& stream) override;
    Registry& keywordTable() override { return classKeywords(); }
    const char* className() const override { return "QuendLightStyle"; }
    static Registry& classKeywords();

    // The light the swatch names, or null.
    LightX* light() const;
    // Copies this swatch's light onto the light target names (see the header comment); nothing when target names no
    // light.
    void applyTo(QuendBinItem& target);
    ktPicture* renderThumbnail(int32_t width, int32_t height) override;

    static int32_t onName(SceneStream& stream, Serializable& object);
};

} // namespace qx
