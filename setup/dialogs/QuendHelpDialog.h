// QuendHelpDialog: a window that shows one help picture (a bitmap resource) until the user clicks it. It has no
// buttons; a release of the left mouse button inside it ends the modal loop, keys do nothing.
//
//     QuendHelpDialog* help = new QuendHelpDialog(ktRect(0, 0, 633, 376), "Quendrix Help", 1024);   // shown
//     runModal(help->handle());
//     delete help;
#pragma once

#include "kt/window/ktWindow.h"

#include <cstdint>

namespace qx {

class QuendHelpDialog : public ktWindow {
public:
    // The help pictures of the Set-Up window and of the effect controls.
    static constexpr int32_t kSetupHelpPicture = 1024, kPanelHelpPicture = 1025;

    QuendHelpDialog(const ktRect& rect, const char* title, int32_t pictureId);
    ~QuendHelpDialog() override = default;

    void typeName(char* buffer) const override;
    bool onDraw(ktEvent& e) override;
    bool onMouseUp(ktEvent& e) override;
};

} // namespace qx
