// The interface text catalogue: every id's text, the ids without text, the texts' exact bytes, and a provider that
// serves the texts while any application holds it and never a freed table.
#include "setup/strings/UIStrings.h"

#include "tests/setup/kit/KitApplication.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace qx::test {
namespace {

// Fixture for a catalogue that is shared by the whole process: a table exists only while someone
// holds the handle from installUIStrings() or an application that installed it, so each test must
// let go of its holders before it ends.
class UIStringsTest : public ::testing::Test {
protected:
    // Id 0 has a text whenever a table is live, so null here means the previous test released
    // everything. A fatal failure in SetUp also keeps the test body from running on a leftover
    // table.
    void SetUp() override { ASSERT_EQ(uiString(0), nullptr) << "a share of the catalogue outlived its test"; }
};

TEST_F(UIStringsTest, NothingIsServedBeforeTheFirstInstallation) {
    EXPECT_EQ(uiString(45), nullptr);
    EXPECT_EQ(uiStringCount(), 0);
    // The handle needs a name: it keeps the table alive to the end of the test, where a discarded
    // temporary would release it before the next line.
    std::shared_ptr<void> texts = installUIStrings();
    EXPECT_STREQ(uiString(45), "Views...");
}

TEST_F(UIStringsTest, OneTableHoldsEveryIdFrom0To173But148) {
    std::shared_ptr<void> texts = installUIStrings();
    // Ids 0 to 173 make 174, less the unused 148 gives 173, so the count is of texts and not the
    // highest id plus one.
    EXPECT_EQ(uiStringCount(), 173);
    for (int32_t id = 0; id <= 173; ++id) {
        if (id == 148) continue;
        const char* text = uiString(id);
        ASSERT_NE(text, nullptr) << id;
        EXPECT_GT(std::strlen(text), 0u) << id;
        EXPECT_LT(std::strlen(text), 150u) << id;
    }
    // The gap, the first id past the end, and negative and extreme values must all answer null
    // instead of reading outside the table.
    for (int32_t id : {148, 174, 200, -1, INT32_MIN, INT32_MAX}) EXPECT_EQ(uiString(id), nullptr) << id;
}

TEST_F(UIStringsTest, TextsAreServedByteForByte) {
    std::shared_ptr<void> texts = installUIStrings();
    // The rows pin details that are easily lost in an edit: trailing double spaces (15 to 17),
    // \r\n in 26 and 29, a lone \r in 159, 172 and 173, and the %s and %d placeholders.
    const struct {
        int32_t id;
        const char* text;
    } cases[] = {
        {0, "Quendrix"},
        {2, "3D Quendrix Set-Up Window"},
        {3, "Ok"},
        {15, "Edge Offset:  "},
        {16, "Edge Scale:  "},
        {17, "Edge Scale:  "},
        {26, "Maintain edge propor-\r\ntions as depth changes"},
        {29, "Use Same Material\r\nfor Hole Edges"},
        {45, "Views..."},
        {63, "Wildlife (1000mm)"},
        {93, "Swatch/Library..."},
        {147, "Export 3D Object"},
        {149, "Alpha Channel"},
        {159, "Would you like to save the material\r (%s) you are replacing? If not, it will be permanently removed."},
        {160, "A swatch of this material (%s) is already in the bin.  Would you like to make a copy?"},
        {162, "Replace the material in dock number %d for all selected objects?"},
        {172, "No valid objects were found in this file.\rPerhaps the wrong format was selected,\ror the file is of an "
              "unsupported version."},
        {173, "This %s file was unable to be imported.\rPerhaps the wrong format was selected,\ror the file is of an "
              "unsupported version."},
    };
    for (const auto& c : cases) EXPECT_STREQ(uiString(c.id), c.text) << c.id;
}

TEST_F(UIStringsTest, IdsWithEqualTextsEachAnswerIt) {
    std::shared_ptr<void> texts = installUIStrings();
    const struct {
        const char* text;
        std::vector<int32_t> ids;
    } cases[] = {
        {"Fit All", {36, 54}},
        {"Duplicate Material", {39, 136}},
        {"Delete Selected Materials", {38, 96}},
        {"Send...", {40, 97, 109, 118, 129}},
        {"Swatch/Library...", {93, 102, 114, 123}},
        {"Select All Unused", {95, 107, 127}},
        {"Save Bin", {100, 112, 121, 132}},
        {"Clear Bin", {101, 113, 122, 133}},
    };
    for (const auto& c : cases) {
        for (int32_t id : c.ids) EXPECT_STREQ(uiString(id), c.text) << id;
    }
    // Each id keeps an entry of its own.
    EXPECT_NE(uiString(16), uiString(17));
}

TEST_F(UIStringsTest, AnotherInstallationSharesTheLiveTable) {
    std::shared_ptr<void> first = installUIStrings();
    const char* views = uiString(45);
    std::shared_ptr<void> second = installUIStrings();
    // On const char* this compares addresses, not characters, so it proves that the second
    // installation reused the table instead of building an equal one.
    EXPECT_EQ(uiString(45), views);
    EXPECT_EQ(uiStringCount(), 173);
}

TEST_F(UIStringsTest, TextsOutliveTheInstallingApplicationWhileAnotherLives) {
    auto first = std::make_unique<kit::KitApplication>(kit::KitOptions::noScene());
    // Copied into a string so that the comparison does not depend on the table staying alive.
    const std::string fromFirst = uiString(97);
    auto second = std::make_unique<kit::KitApplication>(kit::KitOptions::noScene());
    EXPECT_EQ(uiString(97), fromFirst);
    // The application that created the table goes first; the second one's share alone must keep
    // the texts served.
    first.reset();
    ASSERT_NE(uiString(97), nullptr);
    EXPECT_EQ(std::string(uiString(97)), "Send...");
    second.reset();
    // With the last holder gone the lookup must return null, not a pointer into the freed table.
    EXPECT_EQ(uiString(97), nullptr);
}

} // namespace
} // namespace qx::test
