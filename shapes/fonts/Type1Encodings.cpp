// The encodings built into the Type 1 reader and the StandardEncoding names of seac.
#include "shapes/fonts/Type1Reader.h"

namespace qx {

namespace {

// Codes 32 to 126 of the published standard encoding.
const char* const kAsciiNames[95] = {"space",       "exclam",
                                     "quotedbl",    "numbersign",
                                     "dollar",      "percent",
                                     "ampersand",   "quoteright",
                                     "parenleft",   "parenright",
                                     "asterisk",    "plus",
                                     "comma",       "hyphen",
                                     "period",      "slash",
                                     "zero",        "one",
                                     "two",         "three",
                                     "four",        "five",
                                     "six",         "seven",
                                     "eight",       "nine",
                                     "colon",       "semicolon",
                                     "less",        "equal",
                                     "greater",     "question",
                                     "at",          "A",
                                     "B",           "C",
                                     "D",           "E",
                                     "F",           "G",
                                     "H",           "I",
                                     "J",           "K",
                                     "L",           "M",
                                     "N",           "O",
                                     "P",           "Q",
                                     "R",           "S",
                                     "T",           "U",
                                     "V",           "W",
                                     "X",           "Y",
                                     "Z",           "bracketleft",
                                     "backslash",   "bracketright",
                                     "asciicircum", "underscore",
                                     "quoteleft",   "a",
                                     "b",           "c",
                                     "d",           "e",
                                     "f",           "g",
                                     "h",           "i",
                                     "j",           "k",
                                     "l",           "m",
                                     "n",           "o",
                                     "p",           "q",
                                     "r",           "s",
                                     "t",           "u",
                                     "v",           "w",
                                     "x",           "y",
                                     "z",           "braceleft",
                                     "bar",         "braceright",
                                     "asciitilde"};

// Codes 130 to 255, following the Windows ANSI code page; empty where it has no character.
const char* const kUpperNames[126] = {"quotesinglbase",
                                      "florin",
                                      "quotedblbase",
                                      "ellipsis",
                                      "dagger",
                                      "daggerdbl",
                                      "circumflex",
                                      "perthousand",
                                      "Scaron",
                                      "guilsinglleft",
                                      "OE",
                                      "",
                                      "",
                                      "",
                                      "",
                                      "quoteleft",
                                      "quoteright",
                                      "quotedblleft",
                                      "quotedblright",
                                      "bullet",
                                      "endash",
                                      "emdash",
                                      "tilde",
                                      "trademark",
                                      "scaron",
                                      "guilsinglright",
                                      "oe",
                                      "",
                                      "",
                                      "Ydieresis",
                                      "nbspace",
                                      "exclamdown",
                                      "cent",
                                      "sterling",
                                      "currency",
                                      "yen",
                                      "brokenbar",
                                      "section",
                                      "dieresis",
                                      "copyright",
                                      "ordfeminine",
                                      "guillemotleft",
                                      "logicalnot",
                                      "sfthyphen",
                                      "registered",
                                      "macron",
                                      "degree",
                                      "plusminus",
                                      "twosuperior",
                                      "threesuperior",
                                      "acute",
                                      "mu",
                                      "paragraph",
                                      "periodcentered",
                                      "cedilla",
                                      "onesuperior",
                                      "ordmasculine",
                                      "guillemotright",
                                      "onequarter",
                                      "onehalf",
                                      "threequarters",
                                      "questiondown",
                                      "Agrave",
                                      "Aacute",
                                      "Acircumflex",
                                      "Atilde",
                                      "Adieresis",
                                      "Aring",
                                      "AE",
                                      "Ccedilla",
                                      "Egrave",
                                      "Eacute",
                                      "Ecircumflex",
                                      "Edieresis",
                                      "Igrave",
                                      "Iacute",
                                      "Icircumflex",
                                      "Idieresis",
                                      "Eth",
                                      "Ntilde",
                                      "Ograve",
                                      "Oacute",
                                      "Ocircumflex",
                                      "Otilde",
                                      "Odieresis",
                                      "multiply",
                                      "Oslash",
                                      "Ugrave",
                                      "Uacute",
                                      "Ucircumflex",
                                      "Udieresis",
                                      "Yacute",
                                      "Thorn",
                                      "germandbls",
                                      "agrave",
                                      "aacute",
                                      "acircumflex",
                                      "atilde",
                                      "adieresis",
                                      "aring",
                                      "ae",
                                      "ccedilla",
                                      "egrave",
                                      "eacute",
                                      "ecircumflex",
                                      "edieresis",
                                      "igrave",
                                      "iacute",
                                      "icircumflex",
                                      "idieresis",
                                      "eth",
                                      "ntilde",
                                      "ograve",
                                      "oacute",
                                      "ocircumflex",
                                      "otilde",
                                      "odieresis",
                                      "divide",
                                      "oslash",
                                      "ugrave",
                                      "uacute",
                                      "ucircumflex",
                                      "udieresis",
                                      "yacute",
                                      "thorn",
                                      "ydieresis"};

// Pairs a code with its glyph name for a set of codes that has gaps. The 54 rows of kStandardUpper
// cover the 91 codes from 161 to 251, so a row's position says nothing about its code and each row
// has to carry its own, unlike the two plain name arrays, where the index plus a fixed offset
// gives the code.
struct StandardName {
    // Stands at most once in the table, so a search may stop at its first hit and the order of the
    // rows does not affect the result.
    int32_t code;
    // Points to a string literal, which lives as long as the program. It is spelled without the
    // leading slash, the same form under which keepCharString files a charstring, so it can serve
    // as a key for findCharString.
    const char* name;
};

// Codes 161 to 251 of Adobe's StandardEncoding, which seac's base and accent codes refer to whatever the font's
// own encoding says.
const StandardName kStandardUpper[54] = {
    {161, "exclamdown"},
    {162, "cent"},
    {163, "sterling"},
    {164, "fraction"},
    {165, "yen"},
    {166, "florin"},
    {167, "section"},
    {168, "currency"},
    {169, "quotesingle"},
    {170, "quotedblleft"},
    {171, "guillemotleft"},
    {172, "guilsinglleft"},
    {173, "guilsinglright"},
    {174, "fi"},
    {175, "fl"},
    {177, "endash"},
    {178, "dagger"},
    {179, "daggerdbl"},
    {180, "periodcentered"},
    {182, "paragraph"},
    {183, "bullet"},
    {184, "quotesinglbase"},
    {185, "quotedblbase"},
    {186, "quotedblright"},
    {187, "guillemotright"},
    {188, "ellipsis"},
    {189, "perthousand"},
    {191, "questiondown"},
    {193, "grave"},
    {194, "acute"},
    {195, "circumflex"},
    {196, "tilde"},
    {197, "macron"},
    {198, "breve"},
    {199, "dotaccent"},
    {200, "dieresis"},
    {202, "ring"},
    {203, "cedilla"},
    {205, "hungarumlaut"},
    {206, "ogonek"},
    {207, "caron"},
    {208, "emdash"},
    {225, "AE"},
    {227, "ordfeminine"},
    {232, "Lslash"},
    {233, "Oslash"},
    {234, "OE"},
    {235, "ordmasculine"},
    {241, "ae"},
    {245, "dotlessi"},
    {248, "lslash"},
    {249, "oslash"},
    {250, "oe"},
    {251, "germandbls"},
};

// Builds the list that lookupEncoding searches from front to back for a glyph name. Order matters,
// because the first match wins: "quoteright" stands at 39 and again at 146, "quoteleft" at 96 and
// again at 145, and as lower codes are added first the glyphs get 39 and 96. The position of an
// entry is not its code. The second entries at 39 and 96 shift what follows, so code 40 sits at
// index 41 and code 97 at index 99.
std::vector<EncodingEntry> buildStandard() {
    std::vector<EncodingEntry> t;
    // The exact final size: 32 control codes, 95 ASCII names, 2 second names, 3 unnamed codes and
    // 126 upper names make 258. Adding an entry below without changing this number costs only a
    // reallocation.
    t.reserve(258);
    // Control codes are present but have no name. lookupEncoding passes over empty names, so a
    // glyph whose name is a bare "/" gets -1 and not code 0.
    for (int32_t c = 0; c < 32; ++c) t.push_back({c, ""});
    for (int32_t c = 32; c <= 126; ++c) {
        // The array starts at the space, hence the offset: code 65 reads index 33, which is "A",
        // and code 126 reads the last one, index 94.
        t.push_back({c, kAsciiNames[c - 32]});
        // Two names stand at 39 and at 96: the typographic quote first, then the plain one.
        if (c == 39) t.push_back({c, "quotesingle"});
        // Neither "grave" nor the "quotesingle" added at 39 occurs in the two name arrays, so
        // these extra entries are the sole way lookupEncoding can find them. Without them such a
        // glyph would get -1, and readCharStrings would keep its charstring but append no outline
        // for it.
        if (c == 96) t.push_back({c, "grave"});
    }
    // Fills the gap between the two arrays, the first ending at 126 and the second beginning at
    // 130, so that each code from 0 to 255 has an entry.
    for (int32_t c = 127; c <= 129; ++c) t.push_back({c, ""});
    // Code 130 reads index 0 and code 255 reads index 125, the last one. The blanks in the array
    // carry over as unnamed entries at 141 to 144, 157 and 158.
    for (int32_t c = 130; c <= 255; ++c) t.push_back({c, kUpperNames[c - 130]});
    return t;
}

// Lists the 95 printable ASCII codes and nothing else. Each code occurs once here, so
// "quotesingle" and "grave" have no entry, while "quoteright" is found at 39 and "quoteleft" at
// 96. For a name that is not among the 95, lookupEncoding returns -1.
std::vector<EncodingEntry> buildLatin1() {
    std::vector<EncodingEntry> t;
    // With no entries for codes 0 to 31, an entry's index is its code minus 32, not the code
    // itself.
    for (int32_t c = 32; c <= 126; ++c) t.push_back({c, kAsciiNames[c - 32]});
    return t;
}

} // namespace

// Returns a reference to one shared table, not a copy, because Type1Reader stores its address in
// encodingTable_ and goes on reading through it. furtherCodes also compares that address with its
// own table's to tell a built-in encoding from one the font defines.
const std::vector<EncodingEntry>& standardEncodingTable() {
    // Built on the first call and kept until the program ends, so a stored pointer outlasts the
    // reader that holds it. The language makes this initialisation run once even if several
    // threads arrive together.
    static const std::vector<EncodingEntry> table = buildStandard();
    return table;
}

// Same contract as standardEncodingTable: parse stores the address when the font names
// ISOLatin1Encoding, so the object must stay in place and unchanged.
const std::vector<EncodingEntry>& isoLatin1EncodingTable() {
    static const std::vector<EncodingEntry> table = buildLatin1();
    return table;
}

const char* standardEncodingName(int32_t code) {
    // Below 127 StandardEncoding has the typographic quotes at 39 and 96, as the table above does first.
    if (code >= 32 && code <= 126) return kAsciiNames[code - 32];
    // A plain scan also copes with codes out of range: a negative one, or one above 251, matches
    // no row and falls through.
    for (const StandardName& n : kStandardUpper)
        if (n.code == code) return n.name;
    // Codes without a name, such as 10, 127, 176 or 255, end here. A caller has to test for null
    // before making a std::string of the result.
    return nullptr;
}

} // namespace qx
