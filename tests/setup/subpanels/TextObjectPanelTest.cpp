// The text panel: the installed font list (sorted byte-wise, each name once, values from 32000), what it shows of a
// text profile, loading TrueType and Type 1 font files through "Select Font File" and reporting one that cannot be
// read (the open dialog shows the prompt "Select Font File"), leading and letter spacing with their ranges, alignment,
// and the text written only on commit.
#include "setup/subpanels/TextObjectPanel.h"

#include "kt/controls/ktMenu.h"
#include "kt/controls/ktPictureButton.h"
#include "shapes/text/ProfileT.h"
#include "tests/setup/subpanels/PanelFixture.h"
#include "tests/support/EachCase.h"

namespace qx::test {
namespace {

namespace driver = win32::driver;

// Fonts as a system reports them: several character sets of one face, names differing only in case, and full names
// of a family's faces.
std::vector<win32::InstalledFont> fixedFonts() {
    using win32::InstalledFont;
    const win32::DWORD tt = win32::TRUETYPE_FONTTYPE;
    return {
        {"Zapf Dingbats", "Zapf Dingbats", "Regular", win32::ANSI_CHARSET, 0},
        {"DejaVu Sans", "DejaVu Sans", "Book", win32::ANSI_CHARSET, tt},
        {"DejaVu Sans", "DejaVu Sans", "Book", win32::RUSSIAN_CHARSET, tt},
        {"DejaVu Sans", "DejaVu Sans", "Book", win32::GREEK_CHARSET, tt},
        {"DejaVu Sans Bold", "DejaVu Sans", "Bold", win32::ANSI_CHARSET, tt},
        {"arial", "arial", "Regular", win32::ANSI_CHARSET, tt},
        {"Arial", "Arial", "Regular", win32::ANSI_CHARSET, tt},
        {"Arial", "Arial", "Regular", win32::EASTEUROPE_CHARSET, tt},
        {"Nimbus Sans", "Nimbus Sans", "Regular", win32::ANSI_CHARSET, 0},
        {"Nimbus Roman", "Nimbus Roman", "Regular", win32::ANSI_CHARSET, 0},
        {"Liberation Mono", "Liberation Mono", "Regular", win32::ANSI_CHARSET, tt},
        {"C059 Roman", "C059", "Roman", win32::ANSI_CHARSET, 0},
        {"Bitstream Charter", "Bitstream Charter", "Regular", win32::ANSI_CHARSET, tt},
    };
}

// Fixture with one panel bound to a selected text object. The selection matters as much as the
// loaded profile: commands change the profile while the text is selected and are ignored once
// something else is.
class TextPanelTest : public PanelTest {
protected:
    TextPanelTest() {
        // The fonts must be in place before the panel is built, because a panel reads them during
        // construction and keeps its list when the system's set changes later.
        win32::setInstalledFonts(fixedFonts());
        object = text("title", "Quend");
        if (object != nullptr) {
            profile = static_cast<ProfileT*>(object->face());
            selectOnly(object);
        }
        panel = std::make_unique<TextObjectPanel>(&tab, &services);
        panel->loadFromProfile(profile);
    }
    ~TextPanelTest() override {
        panel.reset();
    }

    // Reads the menu's title: a label set on the menu wins, and an empty label falls back to the
    // text of the current item.
    std::string title() {
        char text[256] = {};
        panel->fontMenu()->selectionText(text, panel->fontMenu()->currentIndex(), -1);
        return panel->fontMenu()->label()[0] != '\0' ? panel->fontMenu()->label() : text;
    }
    // The user will pick the font item of value from the menu.
    void expectMenuChoice(int32_t value) {
        // The answer is queued here and used when a later click opens the menu, so value is
        // captured by copy; a reference would outlive the parameter.
        driver::expectModal(driver::ModalKind::Menu, [value](const driver::ModalEntry&) { return value; });
    }

    TabWindow tab;
    ObjectX* object = nullptr;
    ProfileT* profile = nullptr;
    std::unique_ptr<TextObjectPanel> panel;
};

TEST_F(TextPanelTest, TheFontListIsSortedByteWiseWithEachNameOnce) {
    // Thirteen fonts are installed, but DejaVu Sans comes three times and Arial twice, which
    // leaves ten names. Upper-case bytes sort below lower-case ones, so "arial" stands after "Zapf
    // Dingbats" and counts as a name apart from "Arial".
    const std::vector<std::string> expected = {
        "Arial",           "Bitstream Charter", "C059 Roman",  "DejaVu Sans",   "DejaVu Sans Bold",
        "Liberation Mono", "Nimbus Roman",      "Nimbus Sans", "Zapf Dingbats", "arial"};
    const Array<FontNameEntry>& names = panel->fontNames();
    ASSERT_EQ(names.count(), static_cast<int32_t>(expected.size()));
    EXPECT_EQ(names.capacity(), names.count());
    ktMenu* menu = panel->fontMenu();
    ASSERT_EQ(menu->itemCount(), static_cast<int32_t>(expected.size()));
    // Menu items and fontNames() run in step: item i carries name i and the value 32000 + i, so a
    // chosen value leads back to its name, as 32003 does to entry 3, "DejaVu Sans".
    for (int32_t i = 0; i < menu->itemCount(); ++i) {
        char text[256] = {};
        menu->itemText(i, text);
        EXPECT_EQ(text, expected[static_cast<size_t>(i)]) << i;
        EXPECT_STREQ(names[i].name, expected[static_cast<size_t>(i)].c_str());
        EXPECT_EQ(menu->valueAt(i), 32000 + i);
    }
    EXPECT_EQ(menu->valueAt(0), 32000);
    EXPECT_EQ(menu->valueAt(9), 32009);
    // A new panel fills the list afresh.
    win32::setInstalledFonts({{"Only", "Only", "Regular", win32::ANSI_CHARSET, 0}});
    TextObjectPanel second(&tab);
    EXPECT_EQ(second.fontNames().count(), 1);
    EXPECT_EQ(panel->fontMenu()->itemCount(), 10);
}

TEST_F(TextPanelTest, ShowsTheProfilesTextLayoutAndAlignment) {
    ASSERT_NE(profile, nullptr);
    // The profile stores fractions and the fields show percent: 1.2 appears as 120 and -0.05 as
    // -5.
    profile->setLayout(1.2, -0.05);
    profile->setJustify(ProfileT::kJustifyRight);
    panel->loadFromProfile(profile);
    EXPECT_EQ(textOf(panel->textField()), "Quend");
    EXPECT_EQ(textOf(panel->leadingField()), "120");
    EXPECT_EQ(textOf(panel->spacingField()), "-5");
    EXPECT_TRUE(panel->alignButton(ProfileT::kJustifyRight)->isOn());
    EXPECT_FALSE(panel->alignButton(ProfileT::kJustifyLeft)->isOn());
    EXPECT_FALSE(panel->alignButton(ProfileT::kJustifyCenter)->isOn());
    // The font's file name stands as the menu's title, without a folder.
    EXPECT_EQ(title(), "DejaVuSansMono.ttf");
    profile->setFontName("C:\\WINDOWS\\FONTS\\ARIALBD.TTF");
    panel->loadFromProfile(profile);
    EXPECT_EQ(title(), "ARIALBD.TTF");
    panel->loadFromProfile(nullptr);
    EXPECT_FALSE(enabled(panel->textField()));
    EXPECT_FALSE(enabled(panel->fontMenu()));
    EXPECT_FALSE(enabled(panel->alignButton(0)));
    EXPECT_FALSE(enabled(panel->leadingIcon()));
}

TEST_F(TextPanelTest, SelectFontFileLoadsTrueTypeAndType1AndReportsABrokenFile) {
    ASSERT_NE(profile, nullptr);
    app.plugin().write("broken.ttf", "this is not a font");
    app.plugin().copyInto("NimbusSans-Regular.pfb", kType1Font);
    app.plugin().copyInto("DejaVuSansMono.ttf", kMonoFont);
    // The rows run in order on one profile. font and title are therefore what must stand after the
    // row: the cancelled and the broken row still expect the Nimbus file that the first row
    // loaded.
    struct Case {
        const char* file; // null: cancelled
        bool loads;
        const char* font;
        const char* title;
    };
    const Case cases[] = {
        {"NimbusSans-Regular.pfb", true, "NimbusSans-Regular.pfb", "NimbusSans-Regular.pfb"},
        {nullptr, false, "NimbusSans-Regular.pfb", "NimbusSans-Regular.pfb"},
        {"broken.ttf", false, "NimbusSans-Regular.pfb", "NimbusSans-Regular.pfb"},
        {"DejaVuSansMono.ttf", true, "DejaVuSansMono.ttf", "DejaVuSansMono.ttf"},
    };
    eachCase(cases, [&](const Case& c) {
        const uint32_t stamp = profile->stamp();
        // The answers to the menu, the file dialog and the message are queued before the click,
        // which runs through all of them. 32003 is the item "DejaVu Sans", yet the font that ends
        // up in the profile is the file chosen in the dialog.
        expectMenuChoice(32003);
        if (c.file == nullptr)
            script.cancelFileDialog("Open", "Font files");
        else
            script.fileDialog("Open", "Font files", app.plugin().path(c.file));
        shown.clear();
        // The font reader's reason follows the file's name.
        if (c.file != nullptr && !c.loads)
            expectMessage(std::string("The font file could not be read: ") + c.file +
                          "\rFont data is truncated or damaged.");
        click(panel->fontMenu());
        EXPECT_STREQ(profile->fontName(), c.font);
        EXPECT_EQ(title(), c.title);
        EXPECT_EQ(profile->stamp() != stamp, c.loads);
        // Cancelling is silent; the message belongs to a file that was chosen and could not be
        // read. Empty leftovers also show that the dialog was opened, even in the cancelled row.
        EXPECT_EQ(shown.size(), c.file != nullptr && !c.loads ? 1u : 0u);
        EXPECT_TRUE(script.leftovers().empty());
    });
}

TEST_F(TextPanelTest, LeadingAndSpacingFollowEveryCharacterWithinTheirRanges) {
    ASSERT_NE(profile, nullptr);
    std::vector<double> seen;
    win32::SetFocus(panel->leadingField()->handle());
    driver::pumpMessages();
    // Selects the whole field, so the first typed character replaces the old text instead of being
    // added to it.
    win32::SendMessageA(panel->leadingField()->handle(), win32::EM_SETSEL, 0, -1);
    for (char c : std::string("150")) {
        driver::typeText(std::string(1, c));
        driver::pumpMessages();
        seen.push_back(profile->leading());
    }
    // Each keystroke is taken at once as a percentage: "1" gives 0.01, "15" gives 0.15 and "150"
    // gives 1.5.
    EXPECT_EQ(seen, (std::vector<double>{0.01, 0.15, 1.5}));
    expectMessage("Text leading must be between 0 and 2000%.");
    enter(panel->leadingField(), "2500");
    EXPECT_EQ(profile->leading(), 1.5);
    EXPECT_EQ(textOf(panel->leadingField()), "2500");
    // The same refused text committed (Return, the focus leaving) is not told again.
    enter(panel->leadingField(), "2500", 1);
    EXPECT_EQ(shown.size(), 1u);
    expectMessage("Letter spacing must be between -100% and 1000%.");
    enter(panel->spacingField(), "-150");
    // -150 lies below -100, so the tracking stays at its starting 0. The accepted -25 becomes
    // -0.25 and must leave the leading at 1.5, even though ProfileT::setLayout takes both values
    // together.
    EXPECT_EQ(profile->tracking(), 0.0);
    enter(panel->spacingField(), "-25");
    EXPECT_EQ(profile->tracking(), -0.25);
    EXPECT_EQ(profile->leading(), 1.5);
}

TEST_F(TextPanelTest, AnAlignmentButtonSetsTheJustificationAndIsTheOnlyOneOn) {
    ASSERT_NE(profile, nullptr);
    for (int32_t justify : {ProfileT::kJustifyCenter, ProfileT::kJustifyLeft, ProfileT::kJustifyRight}) {
        // Button commands follow kAlignLeft in the order of the justify values, so the sum names
        // the button. The text starts centred, which makes the first round press a button that is
        // already on; it must stay on.
        panel->sendCommand(TextObjectPanel::kAlignLeft + justify, 0, 0x13);
        EXPECT_EQ(profile->justify(), justify);
        for (int32_t other = 0; other < 3; ++other)
            EXPECT_EQ(panel->alignButton(other)->isOn(), other == justify) << justify << " " << other;
    }
}

TEST_F(TextPanelTest, TheTextIsWrittenOnCommitOnlyAndALongTextSurvivesAnUnchangedCommit) {
    ASSERT_NE(profile, nullptr);
    const uint32_t stamp = profile->stamp();
    typeInto(panel->textField(), "Hi");
    EXPECT_STREQ(profile->text(), "Quend");
    panel->sendCommand(TextObjectPanel::kTextField, 1, 0x13);
    EXPECT_STREQ(profile->text(), "Hi");
    EXPECT_NE(profile->stamp(), stamp);
    const std::string longText(90, 'w');
    profile->setText(longText.c_str());
    panel->loadFromProfile(profile);
    // The stamp is read after setText, so that only the commit can change it. Committing a field
    // nobody edited must not write back: all 90 characters and the stamp stay.
    const uint32_t before = profile->stamp();
    panel->sendCommand(TextObjectPanel::kTextField, 1, 0x13);
    EXPECT_EQ(std::string(profile->text()), longText);
    EXPECT_EQ(profile->stamp(), before);
}

TEST_F(TextPanelTest, CommandsWithoutATextObjectAreIgnored) {
    ASSERT_NE(profile, nullptr);
    // The panel still has the text's profile loaded, but the selection is now a cube. Left
    // alignment and a leading of 300% would show as changes from the starting centred text and
    // 1.2.
    selectOnly(model("cube"));
    panel->sendCommand(TextObjectPanel::kAlignLeft, 0, 0x13);
    enter(panel->leadingField(), "300");
    EXPECT_EQ(profile->justify(), ProfileT::kJustifyCenter);
    EXPECT_EQ(profile->leading(), 1.2);
}

} // namespace
} // namespace qx::test
