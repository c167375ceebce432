// LayerCyclePanel: the shape tab's page for a layer-cycling object, whose face (a ProfileM) shows one of its
// profiles at a time, changing with the composition's frame. It steps through the frames, sets the frame count, the
// start frame, whether an entry shows before the start, how many frames each entry holds, the play sequence and the
// random seed. Frames are shown counted from 1.
//
//     auto* cycle = new LayerCyclePanel(shapeTab);   // at 1, 88, 156 x 132; the tab hides it while not in use
//     cycle->loadFromProfile(face);                   // null disables the controls
//
// The panel keeps no copy of the profile's values: it writes each change at once into the profile and the
// process-wide frame values, records no undo level and asks the viewer to redraw. Values out of range are refused
// with a message, told once per refused text.
#pragma once

#include "setup/subpanels/ObjectSubPanel.h"

#include <memory>
#include <string>

namespace qx {

class ktCheckbox;
class ktEditField;
class ktMenu;
class ktPictureButton;
class ProfileM;

class LayerCyclePanel : public ObjectSubPanel {
public:
    static constexpr int32_t kPreviousFrame = 11160, kCurrentFrame = 11161, kNextFrame = 11162, kTotalFrames = 11163,
                             kStartFrame = 11165, kShowBeforeStart = 11166, kChangeEvery = 11167, kSequence = 11168,
                             kRandomSeed = 11169;
    // The "Custom..." item of the change menu.
    static constexpr int32_t kCustomValue = -1;
    // The text-input dialog of the custom change counter and its prompt and field.
    static constexpr int32_t kInputTemplate = 172, kInputPrompt = 1004, kInputField = 1003;

    // At the shape tab's place of the lower panels.
    // services: not owned; null uses the panel's own plain instance, which answers no selection.
    explicit LayerCyclePanel(ktWindow* parent, ObjectPanelServices* services = nullptr);
    LayerCyclePanel(const ktRect& rect, ktWindow* parent, ObjectPanelServices* services = nullptr);
    ~LayerCyclePanel() override;

    bool onCommand(ktEvent& e) override;
    void showObject(SceneMember* object) override;
    void loadFromProfile(Profile* profile) override;
    void enableControls(bool on) override;
    // Asks "Set value:" for a custom change counter, offering the profile's; true with the number when one was
    // entered (a text that is no number reads as 0).
    virtual bool editCustomValue(int32_t& value);

    ktEditField* totalFramesField() const { return totalFrames_.get(); }
    ktEditField* currentFrameField() const { return currentFrame_.get(); }
    ktPictureButton* nextFrameButton() const { return next_.get(); }
    ktEditField* startFrameField() const { return startFrame_.get(); }
    ktEditField* randomSeedField() const { return randomSeed_.get(); }
    ktMenu* sequenceMenu() const { return sequence_.get(); }
    ktMenu* changeEveryMenu() const { return changeEvery_.get(); }
    ktCheckbox* showBeforeStartBox() const { return showBeforeStart_.get(); }

private:
    void command(ProfileM& cycle, const ktEvent& e);
    void showCurrentFrame();

    std::unique_ptr<ktEditField> totalFrames_;
    std::unique_ptr<ktEditField> currentFrame_;
    std::unique_ptr<ktPictureButton> previous_;
    std::unique_ptr<ktPictureButton> next_;
    std::unique_ptr<ktEditField> startFrame_;
    std::unique_ptr<ktEditField> randomSeed_;
    std::unique_ptr<ktMenu> sequence_;
    std::unique_ptr<ktMenu> changeEvery_;
    std::unique_ptr<ktCheckbox> showBeforeStart_;
    // The current frame's text a refusal put back, until the user commits it or types another.
    std::string correctedFrame_;
};

} // namespace qx
