// WindowLibraryUi: the project document's message box and file dialogs (UiServices) answered by the window library:
// the window layer's message box and the file dialogs of ktFileSpec with the file-type row asked for. The Set-Up run
// installs one while it runs when nothing else answers, so that a person at the window sees the bins' library
// dialogs and their messages instead of a dialog that counts as cancelled and a message on standard error.
//
//     qx::WindowLibraryUi ui;
//     qx::setUiServices(&ui);
//     ... uiServices().saveDialog(5, "Save Material Library", nullptr, path) shows the save dialog ...
//     qx::setUiServices(nullptr);
//
// Pictures from image files stay the stand-in's answer (none).
#pragma once

#include "scene/ports/UiServices.h"

namespace qx {

class WindowLibraryUi : public UiServices {
public:
    void showMessageBox(const char* text) override;
    bool openDialog(int32_t fileType, const char* title, char* path) override;
    bool saveDialog(int32_t fileType, const char* title, const char* defaultName, char* path) override;
};

} // namespace qx
