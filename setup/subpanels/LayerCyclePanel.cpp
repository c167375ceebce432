/*
 * Builds the controls that edit a layer-cycling profile and turns their notifications into writes
 * to that profile and to the frame values. loadFromProfile fills the controls from the profile;
 * onCommand looks up the current face again for each notification and passes it to command, which
 * checks the input, writes it and asks for a redraw. Frames are stored counted from 0 and shown
 * counted from 1, so values shift by one on the way in and out. refuse reports a bad text, and
 * accept ends that refusal so that the next is told anew.
 */
#include "setup/subpanels/LayerCyclePanel.h"

#include "kt/controls/TextNumbers.h"
#include "kt/controls/ktCheckbox.h"
#include "kt/controls/ktEditField.h"
#include "kt/controls/ktInputDialog.h"
#include "kt/controls/ktMenu.h"
#include "kt/controls/ktPictureButton.h"
#include "scene/member/FrameValues.h"
#include "scene/profile/ProfileM.h"
#include "setup/viewer/ViewerController.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace qx {

namespace {

constexpr const char* kCurrentFrameRange = "Current frame must be between 1 and Total number of frames.";
constexpr const char* kStartFrameRange = "Start frame must be between 1 and Total number of frames.";
constexpr const char* kSeedRange = "Random seed must be greater than 0.";
// The profile divides by its change counter, and a frame count below 1 leaves no frame to show.
constexpr const char* kCounterRange = "Change every must be at least 1 frame.";
constexpr const char* kTotalFramesRange = "Total number of frames must be greater than 0.";

constexpr int32_t kChangeValues[] = {1, 2, 3, 4, 5, 7, 10, 12, 15, 20, 24, 25, 30};

struct SequenceItem {
    const char* text;
    int32_t value;
};
// The values come back as e.value and go to setCycleOption; command ignores a value outside
// kPlayOnce to kReverseLoop, so a new entry has to lie within that range.
constexpr SequenceItem kSequenceItems[] = {
    {"Play Once", ProfileM::kPlayOnce},
    {"Play Once, Hold", ProfileM::kPlayThenHold},
    {"Loop", ProfileM::kLoop},
    {"Ping Pong", ProfileM::kPingPong},
    {"Randomize", ProfileM::kRandomize},
    {"Reverse Once", ProfileM::kReversePlayOnce},
    {"Reverse, Hold", ProfileM::kReversePlayThenHold},
    {"Reverse Loop", ProfileM::kReverseLoop},
};
// Zero-based position of "Ping Pong" in the table above; it must follow when entries are moved or
// inserted before it.
constexpr int32_t kPingPongIndex = 3;

ktRect box(int32_t left, int32_t top, int32_t width, int32_t height) {
    return ktRect(left, top, left + width, top + height);
}

// The decimal number at the start of the text (blanks and a sign allowed), 0 when there is none.
int32_t leadingNumber(const std::string& text) {
    int32_t value = 0;
    return leadingInt(text.c_str(), value) ? value : 0;
}

std::string decimal(int32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return text;
}

// Tries ktEditField before ktControl, so an edit field gets the enable and disable of its own
// class; a null pointer or another window fails both casts and is left alone.
void setEnabled(ktWindow* control, bool on) {
    if (auto* field = dynamic_cast<ktEditField*>(control)) {
        on ? field->enable() : field->disable();
    } else if (auto* other = dynamic_cast<ktControl*>(control)) {
        on ? other->enable() : other->disable();
    }
}

} // namespace

LayerCyclePanel::LayerCyclePanel(ktWindow* parent, ObjectPanelServices* services)
    : LayerCyclePanel(ktRect(kLowerLeft, kLowerTop, kLowerLeft + kLowerWidth, kLowerTop + kLowerHeight), parent,
                      services) {}

LayerCyclePanel::LayerCyclePanel(const ktRect& rect, ktWindow* parent, ObjectPanelServices* services)
    : ObjectSubPanel(rect, parent, services) {
    create();
    addCaption(box(10, 6, 35, 16), this, "Frames", 0, 2, nullptr, false);
    previous_ = std::make_unique<ktPictureButton>(box(52, 12, 7, 13), this, kPreviousFrame, 0);
    previous_->setNormalPicture(351);
    previous_->setPressedPicture(352);
    currentFrame_ =
        std::make_unique<ktEditField>(box(61, 10, 35, 16), this, kCurrentFrame, false, false, false, false, 0);
    next_ = std::make_unique<ktPictureButton>(box(98, 10, 7, 13), this, kNextFrame, 0);
    next_->setNormalPicture(349);
    next_->setPressedPicture(350);
    totalFrames_ =
        std::make_unique<ktEditField>(box(116, 8, 35, 16), this, kTotalFrames, false, false, false, false, 0);
    addCaption(box(10, 30, 80, 16), this, "Start Frame", 0, 2, nullptr, false);
    startFrame_ = std::make_unique<ktEditField>(box(117, 32, 35, 16), this, kStartFrame, false, false, false, false, 0);
    showBeforeStart_ =
        std::make_unique<ktCheckbox>(box(10, 50, 144, 16), this, "Show before Start", kShowBeforeStart, false, false);
    addCaption(box(10, 67, 63, 16), this, "Change every", 0, 2, nullptr, false);
    changeEvery_ = std::make_unique<ktMenu>(box(81, 70, 72, 17), this, kChangeEvery, false, false, false);
    for (int32_t value : kChangeValues) changeEvery_->appendItem(decimal(value).c_str(), value);
    changeEvery_->appendSeparator();
    changeEvery_->appendItem("Custom...", kCustomValue);
    changeEvery_->selectIndex(0);
    addCaption(box(10, 87, 45, 16), this, "Sequence", 0, 2, nullptr, false);
    sequence_ = std::make_unique<ktMenu>(box(57, 90, 96, 17), this, kSequence, false, false, false);
    for (const SequenceItem& item : kSequenceItems) sequence_->appendItem(item.text, item.value);
    sequence_->selectIndex(kPingPongIndex);
    addCaption(box(10, 108, 70, 16), this, "Random seed", 0, 2, nullptr, false);
    randomSeed_ =
        std::make_unique<ktEditField>(box(117, 110, 35, 16), this, kRandomSeed, false, false, false, false, 0);
}

// Frees the controls in this order; without the resets they would go in reverse order of
// declaration once the body has ended.
LayerCyclePanel::~LayerCyclePanel() {
    totalFrames_.reset();
    currentFrame_.reset();
    previous_.reset();
    next_.reset();
    startFrame_.reset();
    randomSeed_.reset();
    sequence_.reset();
    changeEvery_.reset();
    showBeforeStart_.reset();
}

void LayerCyclePanel::showObject(SceneMember*) {}

// The class name is compared before the static_cast, which is valid for a ProfileM only; null or
// another class disables the controls and leaves their texts as they were.
void LayerCyclePanel::loadFromProfile(Profile* profile) {
    if (profile == nullptr || std::strcmp(profile->className(), "ProfileM") != 0) {
        enableControls(false);
        return;
    }
    auto* cycle = static_cast<ProfileM*>(profile);
    enableControls(true);
    // Fresh values are about to replace whatever was refused in these fields, so a later bad entry
    // must bring its message again.
    accept(kStartFrame);
    accept(kRandomSeed);
    accept(kTotalFrames);
    showCurrentFrame();
    setFieldText(totalFrames_.get(), decimal(frameCount()));
    setFieldText(startFrame_.get(), decimal(cycle->startFrame() + 1));
    setFieldText(randomSeed_.get(), decimal(cycle->randomSeed()));
    if (cycle->showBeforeStart() != 0)
        showBeforeStart_->check();
    else
        showBeforeStart_->uncheck();
    sequence_->selectValue(cycle->cycleOption());
    // Found by its text, so that a counter equal to the separator's value never selects the separator.
    const int32_t index = changeEvery_->indexOfText(decimal(cycle->changeCounter()).c_str());
    // A counter of 7 finds the item "7"; a counter of 8 is not in the list, gives a negative index
    // and selects "Custom...".
    changeEvery_->selectIndex(index >= 0 ? index : changeEvery_->indexOfValue(kCustomValue));
}

void LayerCyclePanel::enableControls(bool on) {
    ktWindow* controls[] = {totalFrames_.get(), currentFrame_.get(), previous_.get(),
                            next_.get(),        startFrame_.get(),   randomSeed_.get(),
                            sequence_.get(),    changeEvery_.get(),  showBeforeStart_.get()};
    for (ktWindow* control : controls) setEnabled(control, on);
}

void LayerCyclePanel::showCurrentFrame() {
    setFieldText(currentFrame_.get(), decimal(currentFrame() + 1));
}

bool LayerCyclePanel::onCommand(ktEvent& e) {
    // A message of this panel is up: what arrives now is the focus leaving a field, not the user.
    if (isBusy()) return false;
    auto* cycle = static_cast<ProfileM*>(currentFace("ProfileM"));
    if (cycle == nullptr) return false;
    command(*cycle, e);
    return false;
}

// A case that ends in break reaches the redraw at the bottom; one that returns has changed neither
// the profile nor the frame values.
void LayerCyclePanel::command(ProfileM& cycle, const ktEvent& e) {
    switch (e.id) {
    case kCurrentFrame: {
        const std::string text = fieldText(currentFrame_.get());
        // The rest of the edit's notifications find the text the refusal put back: the frame stays until the user
        // commits that text or types another.
        if (e.value == 0 && text == correctedFrame_) return;
        correctedFrame_.clear();
        const int32_t n = leadingNumber(text);
        if (n < 1 || n > frameCount()) {
            refuse(kCurrentFrame, text, kCurrentFrameRange);
            // The nearest valid frame is offered: with 10 frames, "12" becomes "10", while "0" or
            // a text without a number becomes "1".
            correctedFrame_ = decimal(n < 1 ? 1 : frameCount());
            setFieldText(currentFrame_.get(), correctedFrame_);
            // The field holds a value in range again: the next refusal is a new one.
            accept(kCurrentFrame);
            return;
        }
        setCurrentFrame(n - 1);
        break;
    }
    case kNextFrame:
    case kPreviousFrame:
        if (e.value != 0) return;
        setCurrentFrame(currentFrame() + (e.id == kNextFrame ? 1 : -1));
        // Read back from the frame values after the step, so the field shows the frame really set.
        showCurrentFrame();
        break;
    case kTotalFrames: {
        // Only a finished entry counts: an emptied field on the way to a new number must not leave no frames.
        if (e.value != 1) return;
        const std::string text = fieldText(totalFrames_.get());
        const int32_t n = leadingNumber(text);
        if (n < 1) {
            refuse(kTotalFrames, text, kTotalFramesRange);
            setFieldText(totalFrames_.get(), decimal(frameCount()));
            accept(kTotalFrames);
            return;
        }
        setFrameCount(n);
        // Keeps the current frame inside a shortened range: at stored frame 9 a new count of 5
        // moves it to 4, shown as "5".
        if (currentFrame() > n - 1) setCurrentFrame(n - 1);
        showCurrentFrame();
        break;
    }
    case kStartFrame: {
        const std::string text = fieldText(startFrame_.get());
        const int32_t n = leadingNumber(text);
        if (n < 1 || n > frameCount()) {
            // The bad text stays in the field and the refusal stays open, so the same text is not
            // reported twice; accept below ends it with the first valid number.
            refuse(kStartFrame, text, kStartFrameRange);
            return;
        }
        accept(kStartFrame);
        (void)cycle.setStartFrame(n - 1); // n was checked against the frame count just above
        break;
    }
    case kShowBeforeStart:
        cycle.setShowBeforeStart(showBeforeStart_->isChecked() ? 1 : 0);
        break;
    case kChangeEvery:
        if (e.value == kCustomValue) {
            int32_t value = 0;
            if (!editCustomValue(value)) return;
            if (value < 1) {
                refuse(kChangeEvery, decimal(value), kCounterRange);
                // The number came from a dialog, not from a field that keeps it, so the refusal
                // ends at once and the same number is reported again next time.
                accept(kChangeEvery);
                return;
            }
            // Typing 12 moves the menu to its own item "12"; 8 has no item and leaves the menu's
            // selection alone.
            if (changeEvery_->indexOfText(decimal(value).c_str()) >= 0) changeEvery_->selectValue(value);
            cycle.setChangeCounter(value);
        } else if (e.value >= 1 && e.value != ktMenu::kSeparatorValue) {
            // Reached by the listed counters; the separator's value is shut out even if it is a
            // valid number.
            cycle.setChangeCounter(e.value);
        }
        break;
    case kSequence:
        if (e.value < ProfileM::kPlayOnce || e.value > ProfileM::kReverseLoop) return;
        cycle.setCycleOption(e.value);
        break;
    case kRandomSeed: {
        const std::string text = fieldText(randomSeed_.get());
        const int32_t n = leadingNumber(text);
        // A text without a number reads as 0 and is refused here too; as with the start frame, it
        // stays in the field.
        if (n < 1) {
            refuse(kRandomSeed, text, kSeedRange);
            return;
        }
        accept(kRandomSeed);
        cycle.setRandomSeed(n);
        break;
    }
    default:
        return;
    }
    if (ViewerController* controller = currentViewerController()) controller->requestRedraw();
}

// False leaves value untouched. A text such as "abc" still returns true with 0, which command then
// refuses as below 1.
bool LayerCyclePanel::editCustomValue(int32_t& value) {
    auto* cycle = static_cast<ProfileM*>(currentFace("ProfileM"));
    if (cycle == nullptr) return false;
    // A named string, so the pointer given to the dialog stays valid until runText has returned.
    const std::string offered = decimal(cycle->changeCounter());
    ktInputDialog ask(kInputTemplate, topWindow(), "Set value:", kInputPrompt, kInputField, offered.c_str(), "");
    char text[ktInputDialog::kTextSize] = {};
    if (ask.runText(text, sizeof text) != 0 || text[0] == '\0') return false;
    value = leadingNumber(text);
    return true;
}

} // namespace qx
