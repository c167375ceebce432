// SelectionPages: what the selection state refreshes and asks outside the scene model, so that it can live before the
// pages that follow the current object exist. Each operation is named after the page it reaches; the stand-in
// (every operation left at its default) does nothing, keeps "Material Set-Up" in a field, has no profile editor,
// and answers the alert's question with "Yes".
//
//   class SetupPages : public SelectionPages { ... };   // the Set-Up window fills what it has
//   SelectionState state;
//   state.setPages(&pages);                              // not owned; null restores the stand-in
#pragma once

#include <cstdint>

namespace qx {

class ProfileEditor;
class SceneMember;
class SceneX;

class SelectionPages {
public:
    virtual ~SelectionPages() = default;

    // The object page enables its object controls when there is a current object and shows its set.
    virtual void objectTabShowCurrent(SceneMember* currentObject, int32_t set) {
        (void)currentObject;
        (void)set;
    }
    // The object page refills its selection popup from the scene's objects.
    virtual void objectTabFillSelectionMenu() {}
    // The shape page (or the imported object page) shows the current object's settings.
    virtual void shapeTabLoadFromObject(SceneMember* currentObject) { (void)currentObject; }
    virtual void materialPaletteRefresh() {}

    // The main window's "Material Set-Up" check box: whether it is enabled now, and enabling or disabling it.
    virtual bool materialSetupEnabled() const { return materialSetupEnabled_; }
    virtual void setMaterialSetupEnabled(bool on) { materialSetupEnabled_ = on; }

    // The profile editor of the current viewer (the Set-Up viewer during a run, the panel's otherwise), or null.
    virtual ProfileEditor* currentProfileEditor() { return nullptr; }

    // The scene of the custom edge profiles (the preferences' "UserEdgeStyles"), or null.
    virtual SceneX* userEdgeStyles() { return nullptr; }

    // The object-style bin: the swatch of the named style needs a new thumbnail.
    virtual void objectStyleManagerMarkNeedsUpdate(const char* styleName) { (void)styleName; }

    // The effect-controls panel shows set n ("None selected" for 0); false when the application has no panel.
    virtual bool effectControlsPanelSelectSet(int32_t n) {
        (void)n;
        return false;
    }

    // The alert with the buttons "Yes" and "No": true for "Yes".
    virtual bool alertYesNo(const char* message) {
        (void)message;
        return true;
    }

private:
    bool materialSetupEnabled_ = false;
};

} // namespace qx
