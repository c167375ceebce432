// QuendLightingStyle: the swatch of the lighting-style bin, a saved set of lights. It owns a scene of its own that
// holds copies of every light of the scene it was made from, with a one-line description and a picture: the preview
// ball lit by the style's own lights. Its name stands in its owner scene's name table and names no member, so
// placing it protects nothing from the purge. Applying it (QuendLightingStyleManager::applyStyle) copies its lights
// onto the lights of a scene, one by one.
//
//     QuendLightingStyle style(scene, scene);      // "New Lighting Style.<n>": copies of the scene's lights
//     style.rename("Sunset");                      // the style's scene takes the name too
//     style.writeObject(stream);                   // Name, BinPosition, picture, Description, the SceneX block
//
// The swatch owns its scene and its picture; the bin that lists it owns the swatch.
#pragma once

#include "bins/QuendBinItem.h"

#include <cstdint>
#include <memory>
#include <string>

namespace qx {

class Registry;

class QuendLightingStyle : public QuendBinItem {
public:
    static constexpr const char* kDefaultName = "New Lighting Style.";

    // With a source: a new scene under a free "New Lighting Style.<n>" of owner, holding copies (mode 2) of every
    // light of source, each on or off as its original; the picture is made. Without one (a reader's swatch): no
    // scene and no picture until its block is read.
    QuendLightingStyle(SceneX* owner, SceneX* source);
    // A copy of source under name (made free in owner; empty: "New Lighting Style.<n>"): its description, its clean
    // picture, and a scene with copies of its lights in copyMode. A source without scene gives a copy without one.
    QuendLightingStyle(SceneX* owner, QuendLightingStyle& source, const char* name, CopyMode copyMode);
    ~QuendLightingStyle() override;

    // No line and -1 without a scene; else the bin-item lines, the description and the scene block.
    int32_t write(SceneStream& stream) override;
    Registry& keywordTable() override { return classKeywords(); }
    const char* className() const override { return "QuendLightingStyle"; }
    static Registry& classKeywords();
    bool writesBlock() const override { return lights_ != nullptr; }

    // Refuses (false) a name the owner's name table holds or a user may not type; renames the style's scene too.
    bool rename(const char* newName) override;
    // The preview ball lit by the style's own lights; a clean stored picture of another size is redrawn at the size
    // asked for instead of being rendered again. Null without a scene.
    ktPicture* renderThumbnail(int32_t width, int32_t height) override;

    SceneX* scene() const { return lights_.get(); }
    // Adopts scene as the style's lights (the style takes its name); null: none. A scene held before is deleted.
    void setScene(std::unique_ptr<SceneX> scene);
    const std::string& description() const { return description_; }
    // Stores the text as typedDescription makes it (StyleTexts.h).
    void setDescription(const std::string& text);

    static int32_t onBegin(SceneStream& stream, Serializable& object);
    static int32_t onName(SceneStream& stream, Serializable& object);
    static int32_t onDescription(SceneStream& stream, Serializable& object);

private:
    void setOwnName(const char* name);

    std::unique_ptr<SceneX> lights_;
    std::string description_;
};

} // namespace qx
