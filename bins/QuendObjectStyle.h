// QuendObjectStyle: the swatch of the object-style bin. It names an ObjectXStyle of its owner scene (the edges,
// depth, offsets and six material slots of extruded objects) and adds a one-line description and an out-of-date
// mark, set when the style was edited after its picture was taken. Its picture is a small software render of the
// current scene.
//
//     QuendObjectStyle saved(scene, style, 1);     // a bin swatch of that style name goes first; picture made
//     saved.setNeedsUpdate(true);                  // the object commands' edit of the style
//     saved.writeObject(stream);                   // Name, BinPosition, picture, Description, NeedsUpdate
//
// While the swatch names a style, that style's defaultObject flag is set, so purging keeps it. The swatch owns its
// picture; the scene owns the style; the bin that lists the swatch owns it.
#pragma once

#include "bins/QuendBinItem.h"

#include <cstdint>
#include <string>

namespace qx {

class ObjectXStyle;
class Registry;

class QuendObjectStyle : public QuendBinItem {
public:
    static constexpr const char* kDefaultName = "New Object Style.";

    // A reader's swatch: a free "New Object Style.<n>" naming nothing until its "Name" line.
    explicit QuendObjectStyle(SceneX* owner);
    // A copy of source's style into owner under name ("New Object Style." when empty) with copyMode, with source's
    // description and picture and without its mark. Raises the standard allocation exception when source names no
    // style.
    QuendObjectStyle(SceneX* owner, QuendObjectStyle& source, const char* name, CopyMode copyMode);
    // "Save Object Style": the current bin's swatch of the style's name goes first; the style itself when owner is
    // its scene, else a copy in copyMode; the picture is made.
    QuendObjectStyle(SceneX* owner, ObjectXStyle* style, CopyMode copyMode);
    ~QuendObjectStyle() override;

    // No line and -1 without a style; else the bin-item lines, the description and the mark.
    int32_t write(SceneStream& stream) override;
    Registry& keywordTable() override { return classKeywords(); }
    const char* className() const override { return "QuendObjectStyle"; }
    static Registry& classKeywords();
    bool writesBlock() const override { return style() != nullptr; }
    // A new render of the current scene; a clean stored picture of another size is redrawn at the size asked for
    // instead. Null without a style.
    ktPicture* renderThumbnail(int32_t width, int32_t height) override;
    // Always a new render (the marker's click).
    ktPicture* renderAnew(int32_t width, int32_t height);

    // The named style, or null.
    ObjectXStyle* style() const;
    const std::string& description() const { return description_; }
    void setDescription(const std::string& text);
    bool needsUpdate() const { return needsUpdate_ != 0; }
    void setNeedsUpdate(bool on) { needsUpdate_ = on ? 1 : 0; }

    static int32_t onName(SceneStream& stream, Serializable& object);
    static int32_t onDescription(SceneStream& stream, Serializable& object);
    static int32_t onNeedsUpdate(SceneStream& stream, Serializable& object);

private:
    std::string description_;
    uint8_t needsUpdate_ = 0;
};

} // namespace qx
