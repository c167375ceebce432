/*
 * Passes the viewer window's mouse, paint and drop events to the manipulator, profile editor or
 * profile manipulator, whichever the controller names as drag target. A press sets pressed_ and
 * captures the mouse, moves are forwarded while it lasts, and the release ends the gesture, passes
 * on its result and frees the mouse. A drop begins in dragEnter, which stores dropKind_ and
 * wellIndex_ for dragOver and for the final drop or dragLeave; a material slot is played to the
 * profile editor as press, drag and release. Painting is left to the services, with the rubber
 * band added on top.
 */
#include "setup/viewer/QuendViewerWindow.h"

#include "kt/draw/ktDevice.h"
#include "platform/win32/Constants.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/User.h"
#include "scene/doc/SceneX.h"
#include "scene/member/SceneMember.h"
#include "scene/ports/ApplicationPort.h"
#include "scene/ports/RenderViewPort.h"
#include "scene/project/QuendSceneManager.h"
#include "setup/viewer/Manipulator.h"
#include "setup/viewer/ProfileEditor.h"
#include "setup/viewer/ViewerCommandPalette.h"
#include "setup/viewer/ViewerController.h"
#include "setup/viewer/ViewerToolPalette.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace qx {

namespace {

// The window library's standard colour 0, the light grey of a fresh viewer, in 16-bit channels.
constexpr uint16_t kStandardGrey = 0xE500;
// Standard colour 14, red, as a COLORREF.
constexpr win32::COLORREF kBandColour = 0x0000FF;
constexpr const char* kGroupPrefix = "|QUEND_GROUP";

// The top bit tells whether the key is down at this moment; the other bits are ignored. The cast
// to unsigned keeps a negative result from confusing the test.
bool keyDown(int vk) {
    return (static_cast<uint16_t>(win32::GetAsyncKeyState(vk)) & 0x8000u) != 0;
}

// The number of a set group's name ("|QUEND_GROUP" and digits), else 0.
int32_t groupNumber(const char* name) {
    const size_t n = std::strlen(kGroupPrefix);
    if (name == nullptr || std::strncmp(name, kGroupPrefix, n) != 0) return 0;
    const char* digits = name + n;
    while (*digits == ' ') ++digits;
    // "|QUEND_GROUP 12" gives 12, while the bare prefix or one followed by a letter gives 0, which
    // the caller takes as no group.
    if (*digits < '0' || *digits > '9') return 0;
    return static_cast<int32_t>(std::strtol(digits, nullptr, 10));
}

} // namespace

// Looked up on each call, so a change of document is noticed. Null while there is no document,
// which callers have to test for.
RenderViewPort* ViewerWindowServices::renderView() {
    QuendSceneManager* doc = currentApplication().document();
    return doc != nullptr ? &doc->renderView() : nullptr;
}

// The window is windowless exactly when it has a windowless parent. controller_ is bound before
// create() runs, since the event handlers depend on it.
QuendViewerWindow::QuendViewerWindow(const ktRect& rect, ktWindow* parent, ViewerController& controller)
    : ktWindow(rect, parent, "", true, false, parent != nullptr && parent->isWindowless()), controller_(controller) {
    create();
}

QuendViewerWindow::~QuendViewerWindow() = default;

// The caller's buffer needs room for at least 18 characters, the 17 letters and the closing zero.
void QuendViewerWindow::typeName(char* buffer) const {
    std::strcpy(buffer, "QuendViewerWindow");
}

int32_t QuendViewerWindow::clientWidth() const {
    ktRect r;
    clientRect(r);
    return r.width();
}

int32_t QuendViewerWindow::clientHeight() const {
    ktRect r;
    clientRect(r);
    return r.height();
}

void QuendViewerWindow::setVisible(bool visible) {
    if (visible)
        show();
    else
        hide();
}

// The texture flags are cleared along with the colour. The window is invalidated even when there
// is no render view to change.
void QuendViewerWindow::resetBackground() {
    if (RenderViewPort* view = controller_.services().renderView()) {
        view->drawState.textureFlags = 0;
        view->setBackgroundColor(kStandardGrey, kStandardGrey, kStandardGrey);
    }
    invalidate();
}

// Events of a windowless window carry points of the top window, so its own place there is
// subtracted: with the window at (100, 40), an event at (130, 60) becomes (30, 20). For other
// windows the point is used as it comes.
ktPoint QuendViewerWindow::localPoint(const ktEvent& e) {
    ktPoint p(e.point.x(), e.point.y());
    if (isWindowless()) {
        ktRect inTop;
        getRectInTop(inTop);
        p.offset(-inTop.left(), -inTop.top());
    }
    return p;
}

// Swaps in a temporary tool when the space key is held at the press; onMouseUp puts the saved one
// back. In the scene view space alone tracks, with Ctrl it dollies, with Alt it tumbles and with
// both it rolls.
void QuendViewerWindow::applySpaceKeyTool() {
    const bool space = keyDown(win32::VK_SPACE);
    const bool ctrl = keyDown(win32::VK_CONTROL);
    const bool alt = keyDown(win32::VK_MENU);
    // Cleared first, so that a press without the space key leaves nothing for onMouseUp to
    // restore.
    spaceToolActive_ = false;
    if (!space) return;
    if (controller_.viewKind() != ViewerController::kSceneView) {
        // The same field holds a palette tool here and a mode in the scene view. onMouseUp tells
        // them apart by the view kind, which must therefore stay the same during the gesture.
        savedModeOrPaletteTool_ = controller_.currentPaletteTool();
        controller_.setPaletteTool(ctrl ? 3 : 4);
    } else {
        // Both values are read before either is changed, and onMouseUp restores them in the same
        // order, mode and then tool.
        savedModeOrPaletteTool_ = controller_.mode();
        savedTool_ = controller_.tool();
        controller_.setMode(ViewerController::kCameraMode);
        int32_t tool = ViewerController::kTrack;
        if (alt && ctrl)
            tool = ViewerController::kRoll;
        else if (alt)
            tool = ViewerController::kTumble;
        else if (ctrl)
            tool = ViewerController::kDolly;
        controller_.setTool(tool);
    }
    spaceToolActive_ = true;
}

bool QuendViewerWindow::onMouseDown(ktEvent& e) {
    ViewerWindowServices& services = controller_.services();
    // Tested before the space key can switch to camera mode, so it judges the mode that was set. A
    // refused press does not set pressed_, and the moves after it are ignored.
    if ((controller_.mode() == ViewerController::kCameraMode && !services.cameraAllowed()) ||
        (controller_.mode() == ViewerController::kLightMode && !services.lightsAllowed()))
        return false;
    applySpaceKeyTool();
    const ktPoint p = localPoint(e);
    const int32_t shift = e.shift ? 1 : 0;
    // With the space key, Ctrl and Alt have already served to choose the tool, so they are hidden
    // from the target and do not act twice.
    const int32_t ctrl = e.ctrl && !spaceToolActive_ ? 1 : 0;
    const int32_t alt = e.alt && !spaceToolActive_ ? 1 : 0;
    pressed_ = true;
    // Asked after applySpaceKeyTool, so the press goes to the target that belongs to the
    // swapped-in tool.
    switch (controller_.dragTarget()) {
    case ViewerController::kToManipulator:
        if (Manipulator* m = controller_.manipulator())
            m->mouseDown(p.x(), p.y(), shift, ctrl, alt, alt, controller_.inPanel() ? 1 : 0);
        // The fixed corner of a possible rubber band; onMouseMove supplies the other one.
        bandStart_ = p;
        break;
    case ViewerController::kToProfileEditor:
        if (ProfileEditor* editor = controller_.profileEditor()) editor->mouseDown(p.x(), p.y(), shift);
        break;
    case ViewerController::kToProfileManipulator:
        if (Manipulator* m = controller_.profileManipulator()) m->mouseDown(p.x(), p.y(), shift, ctrl, alt, alt, 0);
        break;
    default:
        break;
    }
    redraw();
    // Capture keeps moves and the release coming when the pointer leaves the window; onMouseUp
    // gives it back.
    captureMouse();
    moved_ = false;
    pressPoint_ = p;
    return false;
}

bool QuendViewerWindow::onMouseMove(ktEvent& e) {
    // Moves count just between an accepted press and its release, and while a tool is active.
    if (!pressed_ || !controller_.toolActive()) return false;
    const ktPoint p = localPoint(e);
    const int32_t shift = e.shift ? 1 : 0;
    const int32_t ctrl = e.ctrl && !spaceToolActive_ ? 1 : 0;
    const int32_t alt = e.alt && !spaceToolActive_ ? 1 : 0;
    switch (controller_.dragTarget()) {
    case ViewerController::kToManipulator:
        if (Manipulator* m = controller_.manipulator()) {
            const int32_t band = m->drag(p.x(), p.y(), shift, ctrl, alt, alt, controller_.inPanel() ? 1 : 0, 0);
            // A non-zero answer asks for a rubber band, which is not shown in a panel. Nothing is
            // drawn here: the corner and the flag are stored, and the redraw below leads to
            // paintPreview, which draws the frame.
            if (band != 0 && !controller_.inPanel()) {
                bandEnd_ = p;
                rubberBandPending_ = true;
            }
        }
        break;
    case ViewerController::kToProfileEditor:
        if (ProfileEditor* editor = controller_.profileEditor()) editor->drag(p.x(), p.y());
        break;
    case ViewerController::kToProfileManipulator:
        // The answer is whether the drag moved anything, shown by the redraw.
        if (Manipulator* m = controller_.profileManipulator()) (void)m->drag(p.x(), p.y(), shift, ctrl, alt, alt, 0, 0);
        break;
    default:
        break;
    }
    redraw();
    // Both offsets must pass: a drag straight along one axis still counts as a click.
    if (!moved_ && std::abs(p.x() - pressPoint_.x()) > kMoveThreshold &&
        std::abs(p.y() - pressPoint_.y()) > kMoveThreshold)
        moved_ = true;
    return false;
}

bool QuendViewerWindow::onMouseUp(ktEvent&) {
    ViewerWindowServices& services = controller_.services();
    // The saved tool returns before anything else, so the drag target and the test for the pick
    // tool below go by it and not by the temporary one.
    if (spaceToolActive_) {
        if (controller_.viewKind() != ViewerController::kSceneView) {
            controller_.setPaletteTool(savedModeOrPaletteTool_);
        } else {
            controller_.setMode(savedModeOrPaletteTool_);
            controller_.setTool(savedTool_);
        }
        spaceToolActive_ = false;
    }
    pressed_ = false;
    const int32_t target = controller_.dragTarget();
    if (target == ViewerController::kToProfileManipulator) {
        if (Manipulator* m = controller_.profileManipulator()) m->mouseUp(0, nullptr);
        redraw();
    } else if (target == ViewerController::kToProfileEditor) {
        if (ProfileEditor* editor = controller_.profileEditor()) {
            editor->mouseUp();
            int32_t index = 0, kind = 0;
            // Read after mouseUp, which records the change. The services are called even when
            // nothing changed, and then receive index -1 and kind 0.
            editor->hitResult(index, kind);
            services.spreadProfileAssignment(index, kind);
        }
        redraw();
    } else if (target == ViewerController::kToManipulator) {
        Manipulator* m = controller_.manipulator();
        if (controller_.inPanel()) {
            // In a panel the release asks the manipulator for a set number, which stays 0 if there
            // is no manipulator.
            int32_t set = 0;
            if (m != nullptr) m->mouseUp(1, &set);
            controller_.setSetNumber(set);
            if (services.hasPanel()) {
                SceneX* scene = controller_.scene();
                if (set > 0) {
                    // A set that was hit is selected directly. Otherwise the name of the first
                    // selected member may give one: "|QUEND_GROUP 3" selects set 3. A selection
                    // without such a name leaves the panel's set as it is, and just an empty
                    // selection or a missing scene selects 0.
                    services.panelSelectSet(set);
                } else if (scene != nullptr && scene->selectionCount() > 0) {
                    SceneMember* first = scene->selected(0);
                    const int32_t group = first != nullptr ? groupNumber(first->name()) : 0;
                    if (group > 0) {
                        services.panelSelectSet(group);
                        controller_.setSetNumber(group);
                    }
                } else {
                    services.panelSelectSet(0);
                }
            }
        } else if (m != nullptr) {
            m->mouseUp(0, nullptr);
        }
        controller_.requestRedraw();
        services.refreshLightingPreview(m != nullptr ? m->camera() : nullptr);
    }
    releaseMouse();
    // A click updates the selection with any tool, a longer drag just with the pick tool. The
    // manipulator has already had its mouseUp by then.
    if (target == ViewerController::kToManipulator && (!moved_ || controller_.tool() == ViewerController::kPick))
        services.updateSelection();
    services.saveCurrentCamera();
    return false;
}

// Sorts the two corners, as the drag may run in any direction, and clips them to the client area.
// From (50, 80) to (-10, 20) in a window of 200 by 100 the result is left 0, top 20, right 50,
// bottom 80.
ktRect QuendViewerWindow::bandRect() const {
    const int32_t left = std::max(0, std::min(bandStart_.x(), bandEnd_.x()));
    const int32_t top = std::max(0, std::min(bandStart_.y(), bandEnd_.y()));
    const int32_t right = std::min(clientWidth(), std::max(bandStart_.x(), bandEnd_.x()));
    const int32_t bottom = std::min(clientHeight(), std::max(bandStart_.y(), bandEnd_.y()));
    return ktRect(left, top, right, bottom);
}

void QuendViewerWindow::paintPreview() {
    ViewerWindowServices& services = controller_.services();
    RenderViewPort* view = services.renderView();
    if (view != nullptr) view->drawState.meshQuality = 0;
    if (controller_.viewKind() != ViewerController::kSceneView) {
        // The edge-profile view is drawn on white with a clear alpha; the project's own colour comes back after.
        const ColorRGBA kept = view != nullptr ? view->drawState.background : ColorRGBA();
        if (view != nullptr) view->drawState.background = ColorRGBA(1.0f, 1.0f, 1.0f, 0.0f);
        services.drawPreview(*this, 3);
        if (view != nullptr) view->drawState.background = kept;
        return;
    }
    // The preview comes first, so the band's frame ends up on top of it.
    services.drawPreview(*this, 0);
    if (rubberBandPending_) {
        // Cleared as soon as it is used: each move that wants a band asks again, so the first
        // paint without such a request shows none.
        rubberBandPending_ = false;
        ++bandsDrawn_;
        if (win32::HDC dc = paintDC()) {
            const ktRect r = bandRect();
            const win32::RECT rect{r.left(), r.top(), r.right(), r.bottom()};
            // FrameRect draws just the border and leaves the preview inside visible. The brush
            // belongs to this code and has to be deleted, or each move would leak one.
            win32::HBRUSH brush = win32::CreateSolidBrush(kBandColour);
            win32::FrameRect(dc, &rect, brush);
            win32::DeleteObject(brush);
        }
    }
}

bool QuendViewerWindow::onDraw(ktEvent&) {
    // The preview is drawn through a device of its own, not the paint's: the paint is begun and ended first, so that
    // its erasing (the window's grey background) comes before the preview and not over it.
    if (!isWindowless()) {
        ktPaintDevice paint(this);
    }
    paintPreview();
    return false;
}

// Plays a slot drag to the profile editor as a press; dragOver and drop then supply the drag and
// the release. wellIndex_ must be set before the call.
void QuendViewerWindow::startSlotDrag(const ktPoint& p) {
    // The palette tool is switched before the press, because a press with the editor's split tool
    // would overwrite the slot with -2.
    controller_.setPaletteTool(1);
    if (ProfileEditor* editor = controller_.profileEditor()) {
        editor->setCurrentSlot(wellIndex_);
        editor->mouseDown(p.x(), p.y(), 0);
    }
    redraw();
}

// Decides whether this window takes the drag and remembers its kind, since the later calls go by
// dropKind_ and do not ask the services again. A refusal stores nothing.
bool QuendViewerWindow::dragEnter(ktWindow* dragged, ktEvent& e) {
    ViewerWindowServices& services = controller_.services();
    const int32_t kind = services.dragKindOf(dragged);
    const int32_t target = controller_.dragTarget();
    const bool setupView = controller_.viewKind() != ViewerController::kSceneView;
    const ktPoint p = localPoint(e);
    switch (kind) {
    case ViewerWindowServices::kMaterialSwatch:
        // In the scene view a swatch is just noted here; what it lands on is settled at the drop.
        if (!setupView && target == ViewerController::kToManipulator && services.showsSwatch(dragged)) {
            dropKind_ = kind;
            redraw();
            return true;
        }
        if (setupView) {
            const int32_t well = services.paletteWellOf(dragged);
            if (well < 0 || well > 5) return false;
            // In the set-up view a swatch from one of the palette's wells 0 to 5 is treated as a
            // slot drag from here on, so it follows the same path as a real slot.
            dropKind_ = ViewerWindowServices::kMaterialSlot;
            wellIndex_ = well;
            startSlotDrag(p);
            return true;
        }
        return false;
    case ViewerWindowServices::kMaterialSlot: {
        if (!setupView ||
            (target != ViewerController::kToProfileEditor && target != ViewerController::kToProfileManipulator))
            return false;
        // The slot number is read from the control's id, counted from kFirstSlotHandle: an id two
        // above it is well 2. Values outside 0 to 5 are refused.
        const int32_t well = (dragged != nullptr ? dragged->id() : 0) - kFirstSlotHandle;
        if (well < 0 || well > 5) return false;
        dropKind_ = kind;
        wellIndex_ = well;
        startSlotDrag(p);
        return true;
    }
    case ViewerWindowServices::kObjectStyle:
    case ViewerWindowServices::kLightingStyle:
        // Styles are taken just while the manipulator is the target, and just from a control that
        // shows its swatch.
        if (target != ViewerController::kToManipulator || !services.showsSwatch(dragged)) return false;
        dropKind_ = kind;
        redraw();
        return true;
    default:
        return false;
    }
}

// For a slot drag this does the work of onMouseMove: the editor follows the pointer and the drag
// outline is switched off. For the other kinds the outline stays on and nothing is tracked. The
// outline answer is written even when the drag is not taken.
bool QuendViewerWindow::dragOver(ktWindow*, ktEvent& e, bool* outline) {
    bool show = true;
    bool taken = false;
    if (dropKind_ == ViewerWindowServices::kMaterialSlot && wellIndex_ >= 0 && wellIndex_ <= 5) {
        const ktPoint p = localPoint(e);
        if (ProfileEditor* editor = controller_.profileEditor()) editor->drag(p.x(), p.y());
        redraw();
        show = false;
        taken = true;
    } else if (dropKind_ == ViewerWindowServices::kMaterialSwatch || dropKind_ == ViewerWindowServices::kObjectStyle ||
               dropKind_ == ViewerWindowServices::kLightingStyle) {
        taken = true;
    }
    if (outline != nullptr) *outline = show;
    return taken;
}

// Kind 0 and well -1 mean that no drag is in progress, so a stray dragOver or drop finds nothing
// to act on.
void QuendViewerWindow::endDrop() {
    dropKind_ = 0;
    wellIndex_ = -1;
}

// A slot drag has an open gesture in the editor, which has to be ended here as well. paletteTool()
// is then set again in place of the tool 1 that startSlotDrag chose.
bool QuendViewerWindow::dragLeave(ktWindow*, ktEvent&) {
    if (dropKind_ == ViewerWindowServices::kMaterialSlot) {
        if (ProfileEditor* editor = controller_.profileEditor()) editor->mouseUp();
        controller_.setPaletteTool(controller_.paletteTool());
    }
    endDrop();
    redraw();
    return false;
}

bool QuendViewerWindow::drop(ktWindow* dragged, ktEvent& e) {
    ViewerWindowServices& services = controller_.services();
    // Copied before endDrop wipes it, so the drag state is reset on each way out of this method.
    const int32_t kind = dropKind_;
    endDrop();
    // The drop comes with the point in the dragged control's coordinates (the drag ends in the source): it is moved
    // into this window's through the two windows' places in the top window, or a swatch dropped on an object would
    // be picked at the place it started from.
    ktPoint p(e.point.x(), e.point.y());
    // With the source at (300, 60) and this window at (100, 40) in the top window, the offset is
    // (200, 20), and the point (5, 5) becomes (205, 25).
    if (dragged != nullptr) {
        ktRect from, to;
        dragged->getRectInTop(from);
        getRectInTop(to);
        p.offset(from.left() - to.left(), from.top() - to.top());
    }
    ktRect client;
    clientRect(client);
    switch (kind) {
    case ViewerWindowServices::kMaterialSlot:
        if (ProfileEditor* editor = controller_.profileEditor()) {
            editor->mouseUp();
            int32_t index = 0, hit = 0;
            // Read before the palette tool is set again, because the editor's setTool clears the
            // changed outline and the edge that this answer is made from.
            editor->hitResult(index, hit);
            services.spreadProfileAssignment(index, hit);
        }
        controller_.setPaletteTool(controller_.paletteTool());
        break;
    case ViewerWindowServices::kMaterialSwatch:
        services.dropMaterial(dragged, client, p);
        break;
    case ViewerWindowServices::kObjectStyle:
        services.dropObjectStyle(dragged, client, p);
        break;
    case ViewerWindowServices::kLightingStyle:
        // No point is passed, so the place of the drop makes no difference to a lighting style.
        services.dropLightingStyle(dragged);
        break;
    default:
        return false;
    }
    redraw();
    return false;
}

// The caller owns the new window and sees it just through its part interface, as with the two
// palettes below.
std::unique_ptr<ViewerWindowPart> ViewerWindowFactory::makeWindow(const ktRect& rect, ktWindow* parent,
                                                                  ViewerController& controller) {
    return std::make_unique<QuendViewerWindow>(rect, parent, controller);
}

std::unique_ptr<ViewerToolPalettePart> ViewerWindowFactory::makeToolPalette(const ktRect& rect, ktWindow* parent,
                                                                            ViewerController& controller) {
    // Whether the viewer sits in a panel is read from the controller at this moment, so that has
    // to be settled before the palette is made.
    return std::make_unique<ViewerToolPalette>(rect, parent, controller, controller.inPanel());
}

std::unique_ptr<ViewerCommandPalettePart> ViewerWindowFactory::makeCommandPalette(const ktRect& rect, ktWindow* parent,
                                                                                  ViewerController& controller) {
    return std::make_unique<ViewerCommandPalette>(rect, parent, controller);
}

} // namespace qx
