// Font enumeration: a fixed list filtered by character set and family, stopping when the callback says so, and
// fontconfig's installed fonts with their full names and the character sets they cover.
#include "platform/win32/Win32.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace win32 {
namespace {

struct Seen {
    std::vector<std::string> names;
    // -1 never equals the number of names, so by default the enumeration runs to its end.
    int stopAfter = -1;
};

// Turns a font into one string, full name/character set/type/script, so that a whole enumeration
// compares as a list. Returning 0 ends the enumeration, and 1 asks for the next font.
int record(const LOGFONTA* font, const TEXTMETRICA* metrics, DWORD type, LPARAM lParam) {
    auto* seen = reinterpret_cast<Seen*>(lParam);
    // EnumFontFamiliesExA hands over the LOGFONTA that begins a larger ENUMLOGFONTEXA, which is
    // what makes this cast back valid.
    const auto* full = reinterpret_cast<const ENUMLOGFONTEXA*>(font);
    seen->names.push_back(std::string(reinterpret_cast<const char*>(full->elfFullName)) + "/" +
                          std::to_string(metrics->tmCharSet) + "/" + std::to_string(type) + "/" +
                          reinterpret_cast<const char*>(full->elfScript));
    return static_cast<int>(seen->names.size()) == seen->stopAfter ? 0 : 1;
}

std::vector<std::string> enumerate(DWORD charSet, const char* family, int stopAfter = -1, int* answer = nullptr) {
    LOGFONTA wanted{};
    wanted.lfCharSet = static_cast<BYTE>(charSet);
    std::snprintf(wanted.lfFaceName, sizeof wanted.lfFaceName, "%s", family);
    Seen seen;
    seen.stopAfter = stopAfter;
    HDC screen = GetDC(nullptr);
    // The address of a local can be passed because the callback runs before this call returns.
    const int result = EnumFontFamiliesExA(screen, &wanted, &record, reinterpret_cast<LPARAM>(&seen), 0);
    ReleaseDC(nullptr, screen);
    if (answer != nullptr) *answer = result;
    return seen.names;
}

class FontListTest : public ::testing::Test {
protected:
    // The fixed-list test ends with an empty list installed and the fontconfig test installs none,
    // so in one process the second depends on this reset to see the real fonts.
    void SetUp() override { resetDesktop(); }
    void TearDown() override { resetDesktop(); }
};

TEST_F(FontListTest, AFixedListIsFilteredByCharacterSetAndFamily) {
    // Longer than the 64 bytes of elfFullName, so 63 characters and the terminator are what
    // arrives.
    const std::string longName(80, 'L');
    setInstalledFonts({{"Zeta Bold", "Zeta", "Bold", ANSI_CHARSET, TRUETYPE_FONTTYPE},
                       {"Zeta Bold", "Zeta", "Bold", RUSSIAN_CHARSET, TRUETYPE_FONTTYPE},
                       {"Alpha", "Alpha", "Regular", ANSI_CHARSET, 0},
                       {longName, "Long", "Regular", GREEK_CHARSET, 0}});
    // Fonts come in the order of the list and not by name: Zeta stays ahead of Alpha.
    EXPECT_EQ(enumerate(DEFAULT_CHARSET, ""),
              (std::vector<std::string>{"Zeta Bold/0/4/Western", "Zeta Bold/204/4/Cyrillic", "Alpha/0/0/Western",
                                        std::string(63, 'L') + "/161/0/Greek"}));
    EXPECT_EQ(enumerate(RUSSIAN_CHARSET, ""), (std::vector<std::string>{"Zeta Bold/204/4/Cyrillic"}));
    EXPECT_EQ(enumerate(DEFAULT_CHARSET, "alpha"), (std::vector<std::string>{"Alpha/0/0/Western"}));
    int answer = -1;
    // Stops at the second of four entries; the 0 returned by the callback becomes the answer of
    // the whole call.
    EXPECT_EQ(enumerate(DEFAULT_CHARSET, "", 2, &answer).size(), 2u);
    EXPECT_EQ(answer, 0);
    setInstalledFonts({});
    // With no fonts the callback never runs and the answer is 1, so an empty result differs from a
    // stopped one.
    EXPECT_TRUE(enumerate(DEFAULT_CHARSET, "", -1, &answer).empty());
    EXPECT_EQ(answer, 1);
}

TEST_F(FontListTest, FontconfigReportsTheInstalledFontsByFullNameAndCharacterSet) {
    // The filter compares the family and not the full name, which is why "DejaVu Sans Bold" is
    // expected too. The fonts named here must be installed on the machine.
    const std::vector<std::string> names = enumerate(DEFAULT_CHARSET, "DejaVu Sans");
    auto has = [&](const std::string& n) { return std::find(names.begin(), names.end(), n) != names.end(); };
    EXPECT_TRUE(has("DejaVu Sans/0/4/Western")) << names.size();
    EXPECT_TRUE(has("DejaVu Sans/204/4/Cyrillic"));
    EXPECT_TRUE(has("DejaVu Sans Bold/0/4/Western"));
    // The Type 1 fonts of the URW set are PostScript outlines.
    const std::vector<std::string> nimbus = enumerate(ANSI_CHARSET, "Nimbus Sans");
    EXPECT_FALSE(nimbus.empty());
}

} // namespace
} // namespace win32
