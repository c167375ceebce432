// QuendPaneBase: the base of the two outer windows that hold a viewer, the modal Set-Up main window (a top-level
// window) and the effect-controls panel (a windowless child of the host's window). Like the tab pages it owns the
// labels and backing panels it makes. The viewer's tool palette asks its pane to show the pages of a viewer mode.
//
//     class SetupMainWindow : public QuendPaneBase {
//         SetupMainWindow(const ktRect& r) : QuendPaneBase(r, "3D Quendrix Set-Up Window", true) { ... }
//         void showObjectMode() override { ... }
//     };
//
// The pane answers the window's own type name "ktWindow".
#pragma once

#include "kt/window/ktPtrArray.h"
#include "kt/window/ktWindow.h"

namespace qx {

class ktCaption;
class ktColor;
class ktFill;

class QuendPaneBase : public ktWindow {
public:
    static constexpr int32_t kListStep = 10;

    // A top-level window with this title, hidden, with a modal dialog frame when asked; created at once.
    QuendPaneBase(const ktRect& rect, const char* title, bool dialogFrame);
    // A windowless child of parent, no title, hidden; created at once.
    QuendPaneBase(const ktRect& rect, ktWindow* parent);
    ~QuendPaneBase() override;

    // Invalidates the window.
    virtual void repaint();
    virtual void showObjectMode() = 0;
    virtual void showLightMode() = 0;
    virtual void showCameraMode() = 0;

    // A label with exactly these arguments (font style 0 "Arial" 14, 1 "System" 10 bold; a null colour keeps the
    // label's default text colour), owned by the page. Raises the allocation failure, the list left as it was.
    ktCaption* addCaption(const ktRect& rect, ktWindow* parent, const char* title, int32_t fontStyle, int32_t alignment,
                          const ktColor* colour, bool flag);
    // A window filled with one colour, owned by the page.
    ktFill* addFill(const ktRect& rect, ktWindow* parent, const ktColor& colour);
    ktWindow* adoptCaption(ktWindow* caption);
    ktWindow* adoptFill(ktWindow* fill);

    const ktPtrArray& captions() const { return captions_; }
    const ktPtrArray& fills() const { return fills_; }

private:
    ktPtrArray captions_{0, kListStep};
    ktPtrArray fills_{0, kListStep};
};

} // namespace qx
