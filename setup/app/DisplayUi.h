// DisplayUi: the document's message box and file dialogs (UiServices) shown to the person at the display while the
// window layer shows its windows there, from the project's opening on (a missing image's search, the files a
// project names that are gone); with no display they are the stand-in's answers (a line on standard error, a
// dialog that counts as cancelled), so a command without a display goes on as before.
//
//     qx::setUiServices(&services.displayUi()); // by installSetupSide, while the window layer shows on a display
#pragma once

#include "kt/files/WindowLibraryUi.h"

namespace qx {

class DisplayUi : public WindowLibraryUi {
public:
    void showMessageBox(const char* text) override;
    bool openDialog(int32_t fileType, const char* title, char* path) override;
    bool saveDialog(int32_t fileType, const char* title, const char* defaultName, char* path) override;
};

} // namespace qx
