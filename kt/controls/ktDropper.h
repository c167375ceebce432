// ktDropper: a picture button that picks a colour from anywhere on the screen. A click released on it starts the
// pick in place of the click's notification: the button shows its "on" picture and the dropper cursor, waits until
// a mouse button is pressed, then samples the screen pixel under the cursor at least once and for as long as a
// button is held, giving every sample to its colour target at once (so the swatch follows the pointer). Then the
// mouse messages that queued up meanwhile are dropped and the parent hears the click.
//
//     ktDropper dropper(ktRect(130, 8, 150, 28), editor, 21, &swatch);   // swatch: a ktColorControl
//
// The target, the colour control beside the dropper, is not owned. It receives colours with 16-bit channels: the
// screen's 8-bit red, green and blue shifted left by 8.
#pragma once

#include "kt/controls/ktPictureButton.h"

#include <cstdint>

namespace qx {

class ktColorControl;

class ktDropper : public ktPictureButton {
public:
    static constexpr int32_t kPicture = 323;
    static constexpr int32_t kOnPicture = 324;
    static constexpr int32_t kCursor = 208;

    ktDropper(const ktRect& rect, ktWindow* parent, int32_t id, ktColorControl* target);
    ~ktDropper() override = default;

    void init() override;
    // The pick, run instead of the notification.
    void notify(int32_t value, int32_t type) override;
    virtual void TrackPick(int32_t value, int32_t type);

    ktColorControl* colorTarget() const { return colorTarget_; }

private:
    ktColorControl* colorTarget_ = nullptr;
};

} // namespace qx
