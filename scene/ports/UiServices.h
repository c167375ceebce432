// UiServices: the window library's message box, file dialogs and pictures made from image files, as the project
// document and the image search use them. The window library installs its own; until then no dialog is shown (every
// dialog counts as cancelled), message boxes go to standard error and no picture can be made.
#pragma once

#include <cstdint>

namespace qx {

class ktPicture;

class UiServices {
public:
    // File-type rows of the file dialogs.
    static constexpr int32_t kImageFiles = 1;   // "Images (*.tga)", "*.tga"
    static constexpr int32_t kProjectFiles = 9; // "Brinmoor Project (*.ktp)", "*.ktp"
    static constexpr int32_t kPathSize = 260;

    virtual ~UiServices() = default;
    // The plain message box with an OK button and no title; returns when closed.
    virtual void showMessageBox(const char* text);
    // The open and save dialogs: true with the chosen full path in path (kPathSize bytes), false when cancelled.
    virtual bool openDialog(int32_t fileType, const char* title, char* path);
    virtual bool saveDialog(int32_t fileType, const char* title, const char* defaultName, char* path);
    // A 24-bit picture of the image file resampled to width x height, owned by the caller; null when the file gives
    // no picture.
    virtual ktPicture* pictureFromFile(const char* path, int32_t width, int32_t height);
};

// The installed services, else the stand-in.
UiServices& uiServices();
// Null restores the stand-in.
void setUiServices(UiServices* services);
// The services installed, null while the stand-in answers.
UiServices* installedUiServices();

} // namespace qx
