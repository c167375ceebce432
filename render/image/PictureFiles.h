// The window library's reader of pictures from image files, over this subsystem's SGI and Targa readers; installed
// by installRenderPorts.
#pragma once

namespace qx {

class ktPicture;

// Reads the file (reader by extension), resamples it into the picture's size and stores it top row first (the
// readers give rows in file order, which both formats store from the bottom). An unreadable file leaves the
// picture black; the reader has said why.
void readPictureFile(const char* path, ktPicture& picture);
void installPictureFileReader();

} // namespace qx
