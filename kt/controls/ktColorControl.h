// ktColorControl: a colour swatch with a one-pixel black frame. A click runs the system's colour chooser with the
// swatch colour preselected and the 16 custom colours every swatch of the process shares; a confirmed colour is
// taken, painted and told to the parent (control id, the click's value, type 0x13), which reads color(). A disabled
// swatch still opens the chooser and takes the colour, but tells nobody.
//
//     ktColorControl* swatch = new ktColorControl(ktRect(10, 10, 40, 30), page, "", 21, ktColor(0xFFFF, 0, 0));
//     swatch->setColorQuiet(material.diffuse);    // no repaint
#pragma once

#include "kt/draw/ktColor.h"
#include "kt/window/ktControl.h"
#include "platform/win32/Types.h"

namespace qx {

class ktColorControl : public ktControl {
public:
    ktColorControl(const ktRect& rect, ktWindow* parent, const char* title, int32_t id, ktColor colour);
    ~ktColorControl() override = default;

    bool onDraw(ktEvent& e) override;
    void notify(int32_t value, int32_t type) override;

    virtual const ktColor& color() const;
    virtual void setColor(const ktColor& colour);
    virtual void setColorQuiet(ktColor colour);

    // The custom colours of the chooser, shared by every swatch for the life of the process (black at start).
    static win32::COLORREF* customColors();
    static void resetCustomColors();

private:
    ktColor color_{6};
};

} // namespace qx
