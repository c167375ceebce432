#include "setup/app/DisplayUi.h"

#include "platform/win32/Presenter.h"

namespace qx {

// The display may go while the module runs (an X error, a lost server): each call asks again.
void DisplayUi::showMessageBox(const char* text) {
    if (win32::presenterRunning()) {
        WindowLibraryUi::showMessageBox(text);
    } else {
        UiServices::showMessageBox(text);
    }
}

bool DisplayUi::openDialog(int32_t fileType, const char* title, char* path) {
    return win32::presenterRunning() ? WindowLibraryUi::openDialog(fileType, title, path)
                                     : UiServices::openDialog(fileType, title, path);
}

bool DisplayUi::saveDialog(int32_t fileType, const char* title, const char* defaultName, char* path) {
    return win32::presenterRunning() ? WindowLibraryUi::saveDialog(fileType, title, defaultName, path)
                                     : UiServices::saveDialog(fileType, title, defaultName, path);
}

} // namespace qx
