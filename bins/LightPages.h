// LightPages: how the two light pages of a Set-Up window find each other. Each page registers itself in the page
// record of the application that is current when it is built and leaves when it goes, so the lights tab reaches the
// light editor of its own window (and the light manager reaches both) without the window handing pointers around.
//
//     currentLightPages().lightEditor->loadLight(light);   // when there is one
//
// The light editor is reached through LightEditorPage, the part of it the lights tab and the manager use; the lights
// tab through LightsTabPage, the part of it the editor, the managers and the document's requests use.
#pragma once

#include <cstdint>

namespace qx {

class ApplicationPort;
class LightX;
class QuendLightStyle;
class QuendLightingViewer;
class SwatchDock;

class LightEditorPage {
public:
    virtual ~LightEditorPage() = default;
    // The light becomes the edited one (null: none; the controls are disabled).
    virtual void loadLight(LightX* light) = 0;
    // Lays the light bin out on the docks.
    virtual void refreshBin(bool redraw) = 0;
    // The edited light's swatch takes a new picture at its next paint, and its dock is painted; nothing without one.
    virtual void refreshCurrentSwatch() = 0;
    // Forgets the edited light's swatch (its dock shows nothing).
    virtual void dropCurrentSwatch() = 0;
    // The edited light's swatch (owner: the current scene), or null.
    virtual QuendLightStyle* editedSwatch() { return nullptr; }
    // Whether the dock is the editor's large dock of the edited light.
    virtual bool isLargeDock(const SwatchDock* dock) const {
        (void)dock;
        return false;
    }
    // The bin row the editor's first row of docks shows.
    virtual int32_t binScrollRow() const { return 0; }
    // Paints the bin docks at once.
    virtual void redrawBinDocks() {}
};

class LightsTabPage {
public:
    virtual ~LightsTabPage() = default;
    // Rebuilds the pop-up from the current scene's lights and picks the first light after "Ambient" (or the only one).
    virtual void fillLightMenu() = 0;
    // The light at position index becomes the picked one (clamped to the list).
    virtual void selectLight(int32_t index) = 0;
    virtual void refreshPreview() = 0;
    // The styles of the pop-up's items from the lights again.
    virtual void restyleItems() = 0;
    // The pop-up item of the picked light shows the light's name again.
    virtual void renameCurrentItem(const char* name) = 0;
    virtual LightX* currentLight() const = 0;
    // The lighting preview (owner: the tab).
    virtual QuendLightingViewer* preview() const = 0;
};

struct LightPages {
    LightsTabPage* lightsTab = nullptr;
    LightEditorPage* lightEditor = nullptr;
};

// The pages of the current application's window (both null while it has none).
const LightPages& currentLightPages();
// The pages registered under an application (both null when it keeps no page record).
const LightPages& lightPagesOf(const ApplicationPort* application);
// Where a page registers under an application: its page record's slots, or null when it keeps no record.
LightPages* lightPageSlots(const ApplicationPort* application);

} // namespace qx
