// The layer-cycling panel: what it shows of a profile, the frame fields and arrows with their ranges, the total
// frame count on commit with the current frame kept inside it, the change counter's "Custom..." value, the play
// sequence and the seed; a refused value is told once, however the focus moves.
#include "setup/subpanels/LayerCyclePanel.h"

#include "kt/controls/ktCheckbox.h"
#include "kt/controls/ktMenu.h"
#include "kt/controls/ktPictureButton.h"
#include "scene/member/FrameValues.h"
#include "tests/setup/subpanels/PanelFixture.h"
#include "tests/support/EachCase.h"

namespace qx::test {
namespace {

namespace driver = win32::driver;

// Builds a panel over one selected layer-cycling object and drives it through its fields, menus
// and commands. Results are read back from the profile and from the global frame values, which are
// reset before and after each test so that none inherits another's frames.
class LayerCycleTest : public PanelTest {
protected:
    LayerCycleTest() {
        resetFrameValues();
        object = layerCycle("cycle");
        // A constructor cannot use ASSERT macros, so a failed creation just leaves cycle null here
        // and each test asserts on it first.
        if (object != nullptr) {
            cycle = static_cast<ProfileM*>(object->face());
            selectOnly(object);
        }
        panel = std::make_unique<LayerCyclePanel>(&tab, &services);
        panel->loadFromProfile(cycle);
    }
    ~LayerCycleTest() override {
        // The panel goes while the tab and services it was given still exist, and before the frame
        // values are reset under it.
        panel.reset();
        resetFrameValues();
    }

    // The user opens a menu and picks the item of value.
    void choose(ktMenu* menu, int32_t value) {
        // The answer must be registered before the click, because the click opens the menu and
        // does not return until an item is picked.
        driver::expectModal(driver::ModalKind::Menu, [value](const driver::ModalEntry&) { return value; });
        click(menu);
    }
    std::string menuText(ktMenu* menu) {
        char text[256] = {};
        menu->itemText(menu->currentIndex(), text);
        return text;
    }

    // Declared before the panel, which keeps its address, so the tab is built earlier and
    // destroyed later.
    TabWindow tab;
    ObjectX* object = nullptr;
    ProfileM* cycle = nullptr;
    std::unique_ptr<LayerCyclePanel> panel;
};

TEST_F(LayerCycleTest, ShowsTheProfileWithFramesCountedFromOne) {
    ASSERT_NE(cycle, nullptr);
    ktRect r;
    panel->getRect(r);
    EXPECT_EQ((std::vector<int32_t>{r.left(), r.top(), r.width(), r.height()}),
              (std::vector<int32_t>{1, 88, 156, 132}));
    // Frames are stored from zero and shown from one: current 4 reads "5" and start 2 reads "3".
    // The total, the seed and the change counter are shown unshifted.
    setCurrentFrame(4);
    (void)cycle->setStartFrame(2);
    cycle->setRandomSeed(7);
    cycle->setShowBeforeStart(0);
    cycle->setCycleOption(ProfileM::kReverseLoop);
    cycle->setChangeCounter(12);
    panel->loadFromProfile(cycle);
    EXPECT_EQ(textOf(panel->currentFrameField()), "5");
    EXPECT_EQ(textOf(panel->totalFramesField()), "30");
    EXPECT_EQ(textOf(panel->startFrameField()), "3");
    EXPECT_EQ(textOf(panel->randomSeedField()), "7");
    EXPECT_FALSE(panel->showBeforeStartBox()->isChecked());
    EXPECT_EQ(menuText(panel->sequenceMenu()), "Reverse Loop");
    EXPECT_EQ(menuText(panel->changeEveryMenu()), "12");
    // 12 has a menu item of its own, 6 has none, so the menu falls back to "Custom...".
    cycle->setChangeCounter(6);
    panel->loadFromProfile(cycle);
    EXPECT_EQ(menuText(panel->changeEveryMenu()), "Custom...");
    EXPECT_TRUE(enabled(panel->startFrameField()));
    panel->loadFromProfile(nullptr);
    for (ktWindow* c :
         {static_cast<ktWindow*>(panel->currentFrameField()), static_cast<ktWindow*>(panel->sequenceMenu()),
          static_cast<ktWindow*>(panel->nextFrameButton()), static_cast<ktWindow*>(panel->showBeforeStartBox())})
        EXPECT_FALSE(enabled(c));
}

TEST_F(LayerCycleTest, ACurrentFrameOutsideTheFramesIsToldAndTheFieldSetBackIntoRange) {
    ASSERT_NE(cycle, nullptr);
    setCurrentFrame(9);
    expectMessage("Current frame must be between 1 and Total number of frames.");
    // 31 is one past the 30 frames. The field is set back to the nearest valid number, but the
    // stored frame stays at 9, so after a refusal the field and the stored value differ.
    enter(panel->currentFrameField(), "31");
    EXPECT_EQ(textOf(panel->currentFrameField()), "30");
    EXPECT_EQ(currentFrame(), 9);
    expectMessage("Current frame must be between 1 and Total number of frames.");
    enter(panel->currentFrameField(), "0");
    EXPECT_EQ(textOf(panel->currentFrameField()), "1");
    EXPECT_EQ(currentFrame(), 9);
    // An accepted entry stores one less than typed, 12 giving 11, and adds no message to the two
    // already shown.
    typeInto(panel->currentFrameField(), "12\r");
    EXPECT_EQ(currentFrame(), 11);
    EXPECT_EQ(shown.size(), 2u);
}

TEST_F(LayerCycleTest, TheArrowsStopAtTheFirstAndTheLastFrame) {
    ASSERT_NE(cycle, nullptr);
    // 29 is the last of 30 frames counted from zero; the next arrow must stay there and not wrap
    // to 0.
    setCurrentFrame(29);
    panel->sendCommand(LayerCyclePanel::kNextFrame, 0, 0x13);
    EXPECT_EQ(currentFrame(), 29);
    EXPECT_EQ(textOf(panel->currentFrameField()), "30");
    panel->sendCommand(LayerCyclePanel::kPreviousFrame, 0, 0x13);
    EXPECT_EQ(currentFrame(), 28);
    EXPECT_EQ(textOf(panel->currentFrameField()), "29");
    // A double click is no second step.
    panel->sendCommand(LayerCyclePanel::kPreviousFrame, 1, 0x13);
    EXPECT_EQ(currentFrame(), 28);
    setCurrentFrame(0);
    panel->sendCommand(LayerCyclePanel::kPreviousFrame, 0, 0x13);
    EXPECT_EQ(currentFrame(), 0);
    EXPECT_EQ(textOf(panel->currentFrameField()), "1");
}

TEST_F(LayerCycleTest, TotalFramesTakesOnlyAFinishedCountOfOneOrMoreAndKeepsTheCurrentFrameInside) {
    ASSERT_NE(cycle, nullptr);
    // Frame 25 is valid among 30 but not among 10, so the new total must pull it to 9, the last
    // index, shown as "10".
    setCurrentFrame(25);
    // Emptying the field on the way to a new count changes nothing.
    typeInto(panel->totalFramesField(), "\b");
    EXPECT_EQ(frameCount(), 30);
    typeInto(panel->totalFramesField(), "10\r");
    EXPECT_EQ(frameCount(), 10);
    EXPECT_EQ(currentFrame(), 9);
    EXPECT_EQ(textOf(panel->currentFrameField()), "10");
    // Unlike a refused start frame, a refused total is replaced in the field by the count still in
    // force.
    for (const char* typed : {"0\r", "-4\r"}) {
        expectMessage("Total number of frames must be greater than 0.");
        typeInto(panel->totalFramesField(), typed);
        EXPECT_EQ(frameCount(), 10) << typed;
        EXPECT_EQ(textOf(panel->totalFramesField()), "10") << typed;
    }
    EXPECT_EQ(shown.size(), 2u);
}

TEST_F(LayerCycleTest, ARefusedStartFrameIsToldOnceThroughReturnAndTheFocusLeaving) {
    ASSERT_NE(cycle, nullptr);
    (void)cycle->setStartFrame(4);
    expectMessage("Start frame must be between 1 and Total number of frames.");
    // "4", "40" (refused), then Return commits it twice and moves the focus: one message in all.
    typeInto(panel->startFrameField(), "40\r");
    // The field commits as it is typed: "4" was accepted and stored as 3, then "40" exceeded 30
    // and was refused, so 3 remains and not the 4 set above.
    EXPECT_EQ(cycle->startFrame(), 3);
    EXPECT_EQ(textOf(panel->startFrameField()), "40");
    // Entering and leaving the field again with the refused "40" still in it must not repeat the
    // message; pumping handles anything the focus changes posted before the count is checked.
    win32::SetFocus(panel->startFrameField()->handle());
    win32::SetFocus(tab.handle());
    driver::pumpMessages();
    EXPECT_EQ(shown.size(), 1u);
    // A valid entry between the two refusals: 7 is stored as 6, and the next bad value is told
    // anew.
    typeInto(panel->startFrameField(), "7\r");
    EXPECT_EQ(cycle->startFrame(), 6);
    // Emptying the field is told at once: the empty text reads as 0.
    expectMessage("Start frame must be between 1 and Total number of frames.");
    typeInto(panel->startFrameField(), "\b");
    EXPECT_EQ(cycle->startFrame(), 6);
    EXPECT_EQ(shown.size(), 2u);
}

TEST_F(LayerCycleTest, CustomChangeCountersOfferTheCurrentOneAndSelectANumberedItem) {
    ASSERT_NE(cycle, nullptr);
    cycle->setChangeCounter(6);
    panel->loadFromProfile(cycle);
    // One visit to the "Custom..." dialog. The rows run in order and each starts from the counter
    // the previous one left: 6, then 12, then 9, which the cancelled and refused rows must keep.
    struct Case {
        const char* typed; // null: cancelled
        int32_t counter;
        const char* item;
        bool refused;
    };
    // 12 typed by hand selects the numbered item "12", while 9 has no item and stays on
    // "Custom...". "many" is refused just like 0.
    const Case cases[] = {
        {"12", 12, "12", false},     {"9", 9, "Custom...", false},   {nullptr, 9, "Custom...", false},
        {"0", 9, "Custom...", true}, {"many", 9, "Custom...", true},
    };
    std::string offered;
    eachCase(cases, [&](const Case& c) {
        const std::string before = std::to_string(cycle->changeCounter());
        // Runs while the dialog is open, so it reads the prompt and the offered number before
        // overwriting them. Both returns are cast to one type because the lambda's return type is
        // deduced.
        driver::expectModal(driver::ModalKind::Dialog, [&offered, c](const driver::ModalEntry& entry) {
            char text[64] = {}, prompt[64] = {};
            win32::GetDlgItemTextA(entry.window, LayerCyclePanel::kInputField, text, sizeof text);
            win32::GetDlgItemTextA(entry.window, LayerCyclePanel::kInputPrompt, prompt, sizeof prompt);
            offered = std::string(prompt) + " " + text;
            if (c.typed == nullptr) return static_cast<win32::LONG_PTR>(win32::IDCANCEL);
            win32::SetDlgItemTextA(entry.window, LayerCyclePanel::kInputField, c.typed);
            return static_cast<win32::LONG_PTR>(win32::IDOK);
        });
        if (c.refused) expectMessage("Change every must be at least 1 frame.");
        // Cleared for each row, so the count below covers this visit alone.
        shown.clear();
        // "Custom..." is chosen (the menu's value -1 cannot be a scripted answer: it runs the menu's own loop).
        panel->changeEveryMenu()->selectValue(LayerCyclePanel::kCustomValue);
        panel->sendCommand(LayerCyclePanel::kChangeEvery, LayerCyclePanel::kCustomValue, 0x13);
        // The dialog opens with the counter in force, so the first row must read "Set value: 6".
        EXPECT_EQ(offered, "Set value: " + before) << (c.typed ? c.typed : "cancel");
        EXPECT_EQ(cycle->changeCounter(), c.counter);
        EXPECT_EQ(menuText(panel->changeEveryMenu()), c.item);
        EXPECT_EQ(shown.size(), c.refused ? 1u : 0u);
    });
    // A numbered item sets the counter directly, with no dialog in between.
    choose(panel->changeEveryMenu(), 24);
    EXPECT_EQ(cycle->changeCounter(), 24);
}

TEST_F(LayerCycleTest, SequenceShowBeforeStartAndSeed) {
    ASSERT_NE(cycle, nullptr);
    choose(panel->sequenceMenu(), 5);
    EXPECT_EQ(cycle->cycleOption(), ProfileM::kRandomize);
    EXPECT_STREQ(ProfileM::cycleOptionName(cycle->cycleOption()), "RANDOMIZE");
    EXPECT_EQ(menuText(panel->sequenceMenu()), "Randomize");
    click(panel->showBeforeStartBox());
    // Compared with the box itself, so the check holds whichever way the click switched it.
    EXPECT_EQ(cycle->showBeforeStart(), panel->showBeforeStartBox()->isChecked() ? 1 : 0);
    const int32_t seed = cycle->randomSeed();
    // Both values lie below the smallest allowed seed, 1; each is told and leaves the profile's
    // seed as it was.
    for (const char* typed : {"0", "-1"}) {
        expectMessage("Random seed must be greater than 0.");
        enter(panel->randomSeedField(), typed);
        EXPECT_EQ(cycle->randomSeed(), seed) << typed;
    }
    typeInto(panel->randomSeedField(), "42\r");
    EXPECT_EQ(cycle->randomSeed(), 42);
}

TEST_F(LayerCycleTest, CommandsWithoutALayerCyclingObjectAreIgnored) {
    ASSERT_NE(cycle, nullptr);
    ObjectX* logo = artwork("logo");
    // The panel was loaded from the cycling profile, but the selection now holds another kind of
    // object, and that must be enough to stop its commands.
    selectOnly(logo);
    const int32_t seed = cycle->randomSeed();
    // A seed of 0 would be refused with a message if the cycling object were selected; here no
    // message is expected and the seed stays.
    enter(panel->randomSeedField(), "0", 1);
    panel->sendCommand(LayerCyclePanel::kNextFrame, 0, 0x13);
    EXPECT_EQ(cycle->randomSeed(), seed);
    // The next-frame command would have moved the frame from 0 to 1 had it been carried out.
    EXPECT_EQ(currentFrame(), 0);
}

} // namespace
} // namespace qx::test
