// The installed fonts that EnumFontFamiliesExA reports: fontconfig's fonts, or a fixed list a test installs so that
// what a font menu shows does not depend on the machine. resetDesktop() goes back to fontconfig's.
//
//     win32::setInstalledFonts({{"Arial", "Arial", "Regular", win32::ANSI_CHARSET, win32::TRUETYPE_FONTTYPE}});
#pragma once

#include "platform/win32/Types.h"

#include <string>
#include <vector>

namespace win32 {

struct InstalledFont {
    std::string fullName; // "DejaVu Sans Bold"
    std::string family;   // "DejaVu Sans"
    std::string style;    // "Bold"
    DWORD charSet = 0;    // ANSI_CHARSET, GREEK_CHARSET, ...
    DWORD fontType = 0;   // TRUETYPE_FONTTYPE, or 0 for PostScript outlines
};

// A fixed list, reported in this order, until the next resetDesktop().
void setInstalledFonts(std::vector<InstalledFont> fonts);
// The fonts reported now: the fixed list, else fontconfig's (one record per font and covered character set, sorted
// by full name and character set).
std::vector<InstalledFont> installedFonts();

} // namespace win32
