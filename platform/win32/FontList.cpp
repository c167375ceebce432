// The installed fonts through fontconfig, and EnumFontFamiliesExA over them.
#include "platform/win32/DesktopState.h"
#include "platform/win32/Fonts.h"
#include "platform/win32/Gdi.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <tuple>

namespace win32 {

namespace {

// A character set is reported for a font when the font has this letter of it.
struct CharSetProbe {
    DWORD charSet;
    FcChar32 letter;
    const char* script;
};
// Western must stay first: a font without a coverage record takes the first entry and stops there.
constexpr CharSetProbe kProbes[] = {
    {ANSI_CHARSET, 'A', "Western"},
    {EASTEUROPE_CHARSET, 0x0150, "Central European"}, // O with double acute
    {GREEK_CHARSET, 0x0391, "Greek"},                 // capital alpha
    {RUSSIAN_CHARSET, 0x0414, "Cyrillic"},            // capital de
};

const char* scriptName(DWORD charSet) {
    for (const CharSetProbe& p : kProbes)
        if (p.charSet == charSet) return p.script;
    // A fixed list may carry a set outside kProbes; its script field is then left empty.
    return "";
}

std::string stringOf(FcPattern* font, const char* object) {
    FcChar8* value = nullptr;
    if (FcPatternGetString(font, object, 0, &value) != FcResultMatch || value == nullptr) return {};
    // The bytes belong to the pattern, so they are copied into the returned string before the font
    // set is freed.
    return reinterpret_cast<const char*>(value);
}

// The English full name when the font names several languages, else its first.
std::string fullNameOf(FcPattern* font) {
    for (int i = 0;; ++i) {
        FcChar8* lang = nullptr;
        // The two properties run in parallel: the language at index i belongs to the full name at
        // index i. The loop ends at the first index without a language.
        if (FcPatternGetString(font, FC_FULLNAMELANG, i, &lang) != FcResultMatch) break;
        if (lang != nullptr && std::strcmp(reinterpret_cast<const char*>(lang), "en") == 0) {
            FcChar8* name = nullptr;
            if (FcPatternGetString(font, FC_FULLNAME, i, &name) == FcResultMatch && name != nullptr)
                return reinterpret_cast<const char*>(name);
        }
    }
    return stringOf(font, FC_FULLNAME);
}

// fontconfig's configuration is loaded once and released when the process ends.
bool fontconfigReady() {
    static const bool ready = [] {
        if (!FcInit()) return false;
        // Registered inside the one-time initialiser and after FcInit has succeeded, so FcFini is
        // registered once at most.
        std::atexit(FcFini);
        return true;
    }();
    return ready;
}

std::vector<InstalledFont> fontconfigFonts() {
    std::vector<InstalledFont> out;
    if (!fontconfigReady()) return out;
    // An empty pattern matches every installed font; the object set names the properties to
    // return, and one left out of it would be missing from the results.
    std::unique_ptr<FcPattern, void (*)(FcPattern*)> pattern(FcPatternCreate(), FcPatternDestroy);
    std::unique_ptr<FcObjectSet, void (*)(FcObjectSet*)> objects(
        FcObjectSetBuild(FC_FAMILY, FC_STYLE, FC_FULLNAME, FC_FULLNAMELANG, FC_FONTFORMAT, FC_CHARSET, nullptr),
        FcObjectSetDestroy);
    if (!pattern || !objects) return out;
    std::unique_ptr<FcFontSet, void (*)(FcFontSet*)> set(FcFontList(nullptr, pattern.get(), objects.get()),
                                                         FcFontSetDestroy);
    if (!set) return out;
    for (int i = 0; i < set->nfont; ++i) {
        FcPattern* font = set->fonts[i];
        InstalledFont f;
        f.family = stringOf(font, FC_FAMILY);
        f.style = stringOf(font, FC_STYLE);
        f.fullName = fullNameOf(font);
        // Without a full name, family "DejaVu Sans" and style "Bold" give "DejaVu Sans Bold"; with
        // neither name the font is skipped.
        if (f.fullName.empty()) f.fullName = f.style.empty() ? f.family : f.family + " " + f.style;
        if (f.fullName.empty()) continue;
        f.fontType = stringOf(font, FC_FONTFORMAT) == "TrueType" ? TRUETYPE_FONTTYPE : 0;
        FcCharSet* coverage = nullptr;
        const bool known = FcPatternGetCharSet(font, FC_CHARSET, 0, &coverage) == FcResultMatch && coverage;
        for (const CharSetProbe& p : kProbes) {
            if (known && !FcCharSetHasChar(coverage, p.letter)) continue;
            f.charSet = p.charSet;
            // One copy goes in for each covered set: a font with the Western and Greek letters but
            // not the others gives two records that differ in charSet.
            out.push_back(f);
            if (!known) break; // without a coverage record only the Western set is claimed
        }
    }
    std::sort(out.begin(), out.end(), [](const InstalledFont& a, const InstalledFont& b) {
        return std::tie(a.fullName, a.charSet, a.family, a.style) < std::tie(b.fullName, b.charSet, b.family, b.style);
    });
    return out;
}

// Copies at most size - 1 bytes and always ends the field.
void copyField(void* field, size_t size, const std::string& text) {
    // size must be at least 1, or size - 1 wraps. A 40-byte family in the 32-byte face field keeps
    // its first 31 bytes.
    const size_t n = std::min(text.size(), size - 1);
    std::memcpy(field, text.data(), n);
    static_cast<char*>(field)[n] = '\0';
}

} // namespace

void setInstalledFonts(std::vector<InstalledFont> fonts) {
    detail::Desktop& d = detail::desktop();
    // The flag, not the list's length, selects the fixed fonts, so an empty list means a machine
    // with no fonts.
    d.fixedFonts = true;
    d.fonts = std::move(fonts);
}

std::vector<InstalledFont> installedFonts() {
    const detail::Desktop& d = detail::desktop();
    return d.fixedFonts ? d.fonts : fontconfigFonts();
}

int EnumFontFamiliesExA(HDC, LOGFONTA* logfont, FONTENUMPROCA proc, LPARAM lParam, DWORD) {
    if (proc == nullptr) return 0;
    const DWORD wanted = logfont != nullptr ? logfont->lfCharSet : DEFAULT_CHARSET;
    std::string family;
    // strnlen stops at the field's end, since a name may fill all LF_FACESIZE bytes without a
    // terminator.
    if (logfont != nullptr) family.assign(logfont->lfFaceName, strnlen(logfont->lfFaceName, LF_FACESIZE));
    // Stays 1 when no font matches; otherwise it is the callback's last answer, and 0 ends the
    // walk early.
    int answer = 1;
    // The loop walks a list returned by value, so a callback that installs other fonts does not
    // disturb it.
    for (const InstalledFont& f : installedFonts()) {
        if (wanted != DEFAULT_CHARSET && f.charSet != wanted) continue;
        if (!family.empty() && strcasecmp(family.c_str(), f.family.c_str()) != 0) continue;
        ENUMLOGFONTEXA record{};
        record.elfLogFont.lfCharSet = static_cast<BYTE>(f.charSet);
        // Weight and slant come from words in the style name, matched by case: "Bold Italic" sets
        // both, "Book" neither.
        record.elfLogFont.lfWeight = f.style.find("Bold") != std::string::npos ? FW_BOLD : FW_NORMAL;
        record.elfLogFont.lfItalic =
            f.style.find("Italic") != std::string::npos || f.style.find("Oblique") != std::string::npos;
        copyField(record.elfLogFont.lfFaceName, LF_FACESIZE, f.family);
        copyField(record.elfFullName, LF_FULLFACESIZE, f.fullName);
        copyField(record.elfStyle, LF_FACESIZE, f.style);
        copyField(record.elfScript, LF_FACESIZE, scriptName(f.charSet));
        TEXTMETRICA metrics{};
        metrics.tmWeight = record.elfLogFont.lfWeight;
        metrics.tmItalic = record.elfLogFont.lfItalic;
        metrics.tmCharSet = static_cast<BYTE>(f.charSet);
        answer = proc(&record.elfLogFont, &metrics, f.fontType, lParam);
        if (answer == 0) break;
    }
    return answer;
}

} // namespace win32
