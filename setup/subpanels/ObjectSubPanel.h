// ObjectSubPanel: the common base of the small pages about the current object that the shape tab and the imported
// object tab carry: the file panel (ObjectStatsPanel), the layer-cycling panel and the text panel. Its owner calls
// three operations: showObject with the current object (or null), loadFromProfile with the current object's face
// (or null), and each panel calls its own enableControls. No panel keeps a pointer to the object it shows: every
// operation reads the selection state of the ObjectPanelServices its maker handed in (null: a plain instance the panel
// owns, which answers no selection).
//
//     auto* file = new ObjectStatsPanel(shapeTab, &services);   // at its standard place, 1, 30, 156 x 60
//     auto* text = new TextObjectPanel(shapeTab);           // at 1, 88, 156 x 132
//     text->hide();
//     file->showObject(current);                            // on every refresh of the tab
//     text->loadFromProfile(face);                          // when the face is a ProfileT
//
// A panel owns its controls and deletes them with itself; the tab base owns its labels and rules.
#pragma once

#include "setup/bases/QuendTabBase.h"
#include "setup/subpanels/ObjectPanelServices.h"

#include <cstdint>
#include <string>

namespace qx {

class ktEditField;
class Profile;
class SceneMember;

class ObjectSubPanel : public QuendTabBase {
public:
    // Where the shape tab places the layer-cycling and the text panel (one at a time shows).
    static constexpr int32_t kLowerLeft = 1, kLowerTop = 88, kLowerWidth = 156, kLowerHeight = 132;

    // services: not owned; null uses the panel's own plain instance.
    ObjectSubPanel(const ktRect& rect, ktWindow* parent, ObjectPanelServices* services = nullptr);
    ~ObjectSubPanel() override = default;

    // Each panel replaces it; the base handles nothing.
    bool onCommand(ktEvent& e) override;
    // Fills the panel with the window background.
    bool onDraw(ktEvent& e) override;

    virtual void showObject(SceneMember* object) = 0;
    virtual void loadFromProfile(Profile* profile) = 0;
    virtual void enableControls(bool on) = 0;

    // The whole text of a field: the window library hands out at most 63 characters, but names and texts that come
    // from scene text can be longer and must survive a commit that did not change them.
    static std::string fieldText(ktEditField* field);

protected:
    // The services handed in, else the panel's own.
    ObjectPanelServices& services() { return services_ != nullptr ? *services_ : ownServices_; }
    // The services handed in, or null.
    ObjectPanelServices* givenServices() const { return services_; }
    // The current object of the services' selection state, or null.
    SceneMember* currentObject();
    // The current object's face profile when the object is an extruded object and the face's class is className.
    Profile* currentFace(const char* className);

    // A refused value of a field: shows message in a plain message box unless the same text of the same field was
    // refused last (Return commits twice, once from the focus leaving the field) or a message is showing now (the box
    // takes the focus, and the field reports that as a commit). So a refusal is told once and never loops.
    void refuse(int32_t fieldId, const std::string& text, const char* message);
    // An accepted value of a field: a later refusal of any text is told again.
    void accept(int32_t fieldId);
    // A message of the panel is showing, or the panel is writing a field: notifications that arrive meanwhile are
    // the focus moving or the field telling of the panel's own text, not the user.
    bool isBusy() const { return reporting_ || writing_; }
    // Shows text in a field without hearing it back as an edit.
    void setFieldText(ktEditField* field, const std::string& text);

private:
    ObjectPanelServices* services_;
    ObjectPanelServices ownServices_;
    bool reporting_ = false;
    bool writing_ = false;
    int32_t refusedField_ = 0;
    std::string refusedText_;
};

} // namespace qx
