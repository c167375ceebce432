/*
 * Shows a picture as the background of a window that is created and shown by its constructor, then
 * waits for a mouse release inside the client area to end the modal loop.
 */
#include "setup/dialogs/QuendHelpDialog.h"

#include "kt/window/ModalLoop.h"

#include <cstring>

namespace qx {

QuendHelpDialog::QuendHelpDialog(const ktRect& rect, const char* title, int32_t pictureId)
    : ktWindow(rect, nullptr, title, false, true, false) {
    create();
    setBackgroundPicture(pictureId);
    show();
}

void QuendHelpDialog::typeName(char* buffer) const {
    std::strcpy(buffer, "QuendHelpDialog");
}

bool QuendHelpDialog::onDraw(ktEvent& e) {
    ktWindow::onDraw(e);
    return true;
}

bool QuendHelpDialog::onMouseUp(ktEvent& e) {
    ktRect client;
    clientRect(client);
    // A release outside the client area leaves the dialog open.
    if (client.Contains(e.point)) endModal();
    return false;
}

} // namespace qx
