// QuendStatsWindow: the modal window "Object Stats" that the file panel's "Stats" button opens. It shows the first
// selected object's name and lets the user type exact values for the selected objects: the pivot's position in
// world coordinates, the rotation and the scale; for an extruded object also its meshing (on or off, and for draft
// and best quality the tile resolution in X and Y and the edge meshing length); and the hard-shading angle.
//
//     QuendStatsWindow window(ktRect(0, 0, 356, 217), "Object Stats", &services);   // reads the selection, shows
//     if (window.handle()) runModal(window.handle());   // itself; "OK" and "Cancel" end the run
//
// "Apply" writes what the user changed to every selected object through the selection's commands (each records its
// own undo level), "OK" applies and closes, "Cancel" closes and, after an "Apply", gives every selected object back
// the values it had when the window opened. A field left as it was shown writes nothing: the window shows meshing
// values and the angle with "%g", but an unchanged field stands for the exact value it was made from, so no rounding
// of the display ever reaches an object. Position, rotation and scale show as many decimals (up to six, trailing zeros
// dropped) as their narrow fields show whole. The window owns every control it makes.
#pragma once

#include "kt/window/ktWindow.h"
#include "scene/math/Point2.h"
#include "scene/math/Transform.h"
#include "setup/subpanels/ObjectPanelServices.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qx {

class ktButton;
class ktCaption;
class ktCheckbox;
class ktEditField;

class QuendStatsWindow : public ktWindow {
public:
    // The window's own show stays in reach beside the private show of one field below.
    using ktWindow::show;
    enum Id : int32_t {
        kOk = 1,
        kCancel = 2,
        kApply = 3,
        kPositionX = 10,
        kRotationX = 13,
        kScaleX = 16,
        kResetPosition = 19,
        kResetRotation = 20,
        kResetScale = 21,
        kDraftX = 22,
        kBestX = 25,
        kMeshing = 28,
        kHardShading = 29,
    };
    // The extruded object's window is this much wider, for the meshing columns.
    static constexpr int32_t kMeshingColumnsWidth = 104;
    // The hard-shading field's text for an angle below 0: the angles stored with the model file.
    static constexpr const char* kFileAngle = "FILE";
    static constexpr double kFileAngleValue = -1.0;

    // services: not owned; null uses the window's own plain instance, which answers no selection.
    QuendStatsWindow(const ktRect& rect, const char* title, ObjectPanelServices* services = nullptr);
    ~QuendStatsWindow() override;

    void typeName(char* buffer) const override;
    bool onCommand(ktEvent& e) override;
    // Return (13) and 3 act as "OK", Escape (27) as "Cancel"; the fields hand these keys on to the window.
    bool onKeyDown(ktEvent& e) override;

    void apply();

    bool isObjectX() const { return isObjectX_; }
    bool applied() const { return applied_; }
    // The edit field of an id (10 to 18, 22 to 27, 29), or null.
    ktEditField* field(int32_t id) const;
    ktButton* button(int32_t id) const;
    ktCheckbox* meshingBox() const { return meshingBox_; }
    ktCaption* nameCaption() const { return nameCaption_; }

private:
    // The services handed in, else the window's own.
    ObjectPanelServices& services() { return services_ != nullptr ? *services_ : ownServices_; }

    ObjectPanelServices* services_;
    ObjectPanelServices ownServices_;
    // What one selected object held at opening, for "Cancel" after "Apply".
    struct Opening {
        std::string name;
        Transform transform;
        bool extruded = false;
        Point2 draftTile, bestTile;
        double draftEdge = 0, bestEdge = 0;
        bool meshingOn = false;
        double angle = 0;
    };
    // A field as last shown: its text and the exact value the text stands for.
    struct Shown {
        std::string text;
        double value = 0;
    };

    ktCaption* caption(const ktRect& rect, const char* text, int32_t style, int32_t alignment);
    ktEditField* numberField(int32_t id, int32_t left, int32_t top, int32_t width, int32_t height);
    ktButton* pushButton(int32_t id, const ktRect& rect, const char* title);
    void show(int32_t id, const std::string& text, double value);
    // The value of a field: the exact value shown when the text is unchanged, else the text read; changed tells
    // which.
    double valueOf(int32_t id, bool& changed);
    void remember(int32_t id);
    void restoreOpening();

    bool isObjectX_ = false;
    bool applied_ = false;
    Transform openingTransform_;
    Point2 draftTile_, bestTile_;
    double draftEdge_ = 0, bestEdge_ = 0;
    bool meshingOn_ = false;
    double angle_ = 0;
    bool shownMeshingOn_ = false;

    std::vector<std::unique_ptr<ktWindow>> controls_;
    std::array<ktEditField*, 30> fields_{};
    std::array<Shown, 30> shown_{};
    std::array<ktButton*, 22> buttons_{};
    ktCheckbox* meshingBox_ = nullptr;
    ktCaption* nameCaption_ = nullptr;
    std::vector<Opening> openings_;
};

} // namespace qx
