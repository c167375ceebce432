// ktPictureChooser: shows a texture map as a thumbnail of the control's size and lets the user choose another image
// file by double-clicking it. It keeps the chosen file's path, draws a selection frame when its owner marks it
// selected, and tells its parent of a newly chosen file with command 9000 carrying the chooser's own id as value,
// so that one handler serves several choosers. A single click is the ordinary control click.
//
//     ktPictureChooser colourMap(ktRect(10, 10, 74, 74), editor, 1);
//     colourMap.setMap(path, thumbnail);   // the material's map (null: none); a null thumbnail is read from the file
//     ... on command 9000 with value 1: the material takes colourMap.mapPath() as its map
//
// The chooser owns its path and its thumbnail. Thumbnails of files are read at the control's size by
// pictureFromFile, through the reader the renderer installs at start-up; names beginning with "|" stand for layers of
// the host and have no file.
#pragma once

#include "kt/window/ktControl.h"
#include "scene/io/PathName.h"
#include "scene/ports/ktPicture.h"

#include <memory>

namespace qx {

class ktPictureChooser : public ktControl {
public:
    // The command a newly chosen file sends the parent, and the file-type row of its open dialog.
    static constexpr int32_t kMapChosenCommand = 9000;
    static constexpr int32_t kImageFileType = 1;
    static constexpr const char* kPrompt = "Texture Map Selected: ";

    ktPictureChooser(const ktRect& rect, ktWindow* parent, int32_t id);
    ~ktPictureChooser() override;

    bool onDraw(ktEvent& e) override;
    bool onDoubleClick(ktEvent& e) override;
    void init() override;

    // Clearing always works; setting only while there is a thumbnail.
    virtual void setSelected(bool selected);
    virtual bool isSelected();
    virtual ktPicture* thumbnail();
    // The map of the current material: the path (or none) and a picture to copy (or none: read from the file).
    virtual void setMap(const char* path, const ktPicture* picture);
    virtual PathName* mapPath();

private:
    std::unique_ptr<ktPicture> pictureOfFile(const char* path);

    std::unique_ptr<PathName> mapPath_;
    std::unique_ptr<ktPicture> thumbnail_;
    bool selected_ = false;
};

} // namespace qx
