// Fonts and text through FreeType: Windows face names mapped to Liberation and DejaVu fonts, hinted advances (whole
// pixels, so widths are the same run to run), grey anti-aliased or one-bit glyphs blended in the text colour.
#include "platform/win32/GdiState.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SIZES_H

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <sys/stat.h>

namespace win32 {
namespace detail {

namespace {

struct Glyph {
    int advance = 0;
    int left = 0, top = 0, width = 0, rows = 0;
    std::vector<uint8_t> coverage;
};

// The glyphs rendered for one face at one size, kept by the library so that the next font of the same face and size
// finds them: windows make and delete their fonts on every paint, and rendering a glyph again is most of a text's cost.
using GlyphSet = std::map<unsigned char, Glyph>;

struct GlyphSetKey {
    std::string path;
    FT_UInt width = 0, height = 0;
    bool mono = false;
    bool operator<(const GlyphSetKey& o) const {
        return std::tie(path, width, height, mono) < std::tie(o.path, o.width, o.height, o.mono);
    }
};

struct Library {
    FT_Library ft = nullptr;
    // The faces stay open from one font to the next: windows make and delete fonts on every paint, and opening a
    // face parses its file again. Each font keeps its own size object, so fonts of one face never share a size. Only
    // the few files fontFile names are ever opened, so the map stays small.
    std::map<std::string, FT_Face> faces;
    Library() {
        if (FT_Init_FreeType(&ft)) ft = nullptr;
    }
    ~Library() {
        for (auto& entry : faces)
            if (entry.second) FT_Done_Face(entry.second);
        if (ft) FT_Done_FreeType(ft);
    }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
    // nullptr when the file cannot be opened (not remembered, so a font installed later is found).
    FT_Face face(const std::string& path) {
        auto it = faces.find(path);
        if (it != faces.end()) return it->second;
        FT_Face opened = nullptr;
        if (!ft || FT_New_Face(ft, path.c_str(), 0, &opened)) return nullptr;
        faces.emplace(path, opened);
        return opened;
    }
    // Past this many sizes the sets are forgotten (fonts still open keep theirs), so sizes from outside input cannot
    // grow the memory without end.
    static constexpr size_t kMostGlyphSets = 64;
    std::map<GlyphSetKey, std::shared_ptr<GlyphSet>> glyphSets;
    std::shared_ptr<GlyphSet> glyphSet(const GlyphSetKey& key) {
        auto it = glyphSets.find(key);
        if (it != glyphSets.end()) return it->second;
        if (glyphSets.size() >= kMostGlyphSets) glyphSets.clear();
        auto made = std::make_shared<GlyphSet>();
        glyphSets.emplace(key, made);
        return made;
    }
};

} // namespace

struct FontInstance {
    std::shared_ptr<Library> library;
    FT_Face face = nullptr; // the library's; this font's size is made active before each use
    FT_Size size = nullptr;
    bool mono = false;
    int ascent = 0, descent = 0;
    // The library's glyphs of this font's face and size (a set of its own for a font without a face).
    std::shared_ptr<GlyphSet> glyphs = std::make_shared<GlyphSet>();
    FontInstance() = default;
    FontInstance(const FontInstance&) = delete;
    FontInstance& operator=(const FontInstance&) = delete;
    ~FontInstance() {
        if (size) FT_Done_Size(size);
    }
    const Glyph& glyph(unsigned char c);
};

namespace {

constexpr const char* kLiberation = "/usr/share/fonts/truetype/liberation/";
constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/";
// Heights beyond this are cut to it: a huge height from a caller must not ask FreeType for enormous bitmaps.
constexpr int kMaxFontPixels = 1000;
// The size a font that asks for height 0 gets: the classic dialog font's 8 points at 96 dpi, the size the pages'
// captions that name no size were laid out for.
constexpr int kDefaultEmPixels = 11;
// The classic dialog face is narrower than Liberation Sans at the same pixel height: its 8-point size averages 6 x 13
// pixels a letter over A-Z and a-z (the dialog base units every template is laid out in), which Liberation Sans gives
// at 10 pixels instead of 11. Sizes asked of the dialog face are scaled by this ratio so that texts fit the boxes
// made for it.
constexpr int kDialogScaleNumerator = 10;
constexpr int kDialogScaleDenominator = 11;
// The classic dialog face's 8-point cell (ascent plus descent), in which Liberation Sans draws at 10 pixels.
constexpr int kClassicDialogCell = 13;
// How wide, in percent, the classic faces' letters are beside Liberation Sans's of the same height, for the texts
// asked for by cell height: the window library's captions ("Sequence" in 45 pixels, "Change every" in 63).
constexpr int kClassicNarrowing = 90;

bool regularFile(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool faceIs(const char* face, std::initializer_list<const char*> names) {
    for (const char* n : names) {
        if (strcasecmp(face, n) == 0) return true;
    }
    return false;
}

// The names of the classic dialog face; an empty name asks for the default face, which is the same.
bool isDialogFace(const char* face) {
    return face[0] == '\0' || faceIs(face, {"MS Sans Serif", "Microsoft Sans Serif", "MS Shell Dlg", "MS Shell Dlg 2"});
}

// The faces drawn with Liberation Sans besides the dialog face.
bool isSansFace(const char* face) {
    return faceIs(face, {"Arial", "Helvetica", "Tahoma", "Verdana"});
}

int scaledToDialog(int em) {
    return (em * kDialogScaleNumerator + kDialogScaleDenominator / 2) / kDialogScaleDenominator;
}

std::string fontFile(const char* face, bool bold, bool italic) {
    std::string family;
    if (faceIs(face, {"Arial Narrow"})) {
        // Debian's Liberation Sans Narrow has no upright regular weight: DejaVu Sans Condensed stands in for it.
        const char* narrowStyle = bold ? (italic ? "-BoldItalic" : "-Bold") : (italic ? "-Italic" : "");
        std::string narrow = std::string(kLiberation) + "LiberationSansNarrow" + narrowStyle + ".ttf";
        if (*narrowStyle && regularFile(narrow)) return narrow;
        const char* condensedStyle = bold ? (italic ? "-BoldOblique" : "-Bold") : (italic ? "-Oblique" : "");
        std::string condensed = std::string(kDejaVu) + "DejaVuSansCondensed" + condensedStyle + ".ttf";
        if (regularFile(condensed)) return condensed;
    }
    if (isDialogFace(face) || isSansFace(face) || faceIs(face, {"System"}))
        family = "LiberationSans";
    else if (faceIs(face, {"Times New Roman", "Times", "MS Serif"}))
        family = "LiberationSerif";
    else if (faceIs(face, {"Courier New", "Courier", "Fixedsys"}))
        family = "LiberationMono";
    if (!family.empty()) {
        const char* style = bold ? (italic ? "-BoldItalic" : "-Bold") : (italic ? "-Italic" : "-Regular");
        std::string path = std::string(kLiberation) + family + style + ".ttf";
        if (regularFile(path)) return path;
    }
    const char* style = bold ? (italic ? "-BoldOblique" : "-Bold") : (italic ? "-Oblique" : "");
    std::string path = std::string(kDejaVu) + "DejaVuSans" + style + ".ttf";
    if (regularFile(path)) return path;
    return std::string(kDejaVu) + "DejaVuSans.ttf";
}

std::shared_ptr<Library> library() {
    GdiState& g = gdi();
    if (!g.fonts) g.fonts = std::make_shared<Library>();
    return std::static_pointer_cast<Library>(g.fonts);
}

// The characters of bytes 0x80 to 0x9F in the ANSI code page (Windows-1252), where Latin-1 has control codes;
// 0 for the five bytes the code page leaves undefined. Texts of the system use a few of them (the bullet 0x95 of
// the pop-up menus' marks).
constexpr FT_ULong kAnsiHighCharacters[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

FT_ULong ansiCharacter(unsigned char c) {
    return c >= 0x80 && c <= 0x9F ? kAnsiHighCharacters[c - 0x80] : c;
}

} // namespace

const Glyph& FontInstance::glyph(unsigned char c) {
    auto it = glyphs->find(c);
    if (it != glyphs->end()) return it->second;
    Glyph& g = (*glyphs)[c];
    if (!face || FT_Activate_Size(size)) return g;
    // Bytes are characters of the ANSI code page: Latin-1 but for 0x80 to 0x9F.
    FT_Int32 flags = FT_LOAD_RENDER | (mono ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL);
    if (FT_Load_Char(face, ansiCharacter(c), flags)) return g;
    FT_GlyphSlot slot = face->glyph;
    g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.width = static_cast<int>(slot->bitmap.width);
    g.rows = static_cast<int>(slot->bitmap.rows);
    g.coverage.assign(static_cast<size_t>(g.width) * g.rows, 0);
    for (int y = 0; y < g.rows; ++y) {
        const unsigned char* src = slot->bitmap.buffer + static_cast<ptrdiff_t>(y) * slot->bitmap.pitch;
        for (int x = 0; x < g.width; ++x) {
            uint8_t v =
                slot->bitmap.pixel_mode == FT_PIXEL_MODE_MONO ? ((src[x >> 3] >> (7 - (x & 7))) & 1 ? 255 : 0) : src[x];
            g.coverage[static_cast<size_t>(y) * g.width + x] = v;
        }
    }
    return g;
}

std::shared_ptr<FontInstance> openFont(const char* face, int height, int weight, bool italic, DWORD quality,
                                       int width) {
    auto f = std::make_shared<FontInstance>();
    f->library = library();
    f->mono = quality == NONANTIALIASED_QUALITY;
    bool bold = weight >= 600 || (weight == FW_DONTCARE && strcasecmp(face, "System") == 0);
    std::string path = fontFile(face, bold, italic);
    f->face = f->library->face(path);
    if (f->face && (FT_New_Size(f->face, &f->size) || FT_Activate_Size(f->size))) {
        if (f->size) FT_Done_Size(f->size);
        f->size = nullptr;
        f->face = nullptr;
    }
    if (!f->face) {
        f->ascent = std::max(1, std::abs(height));
        return f;
    }
    int em = kDefaultEmPixels;
    int narrowEm = 0; // the em's width when the glyphs are narrowed
    if (height < 0) {
        em = -height;
        if (isDialogFace(face)) em = scaledToDialog(std::max(em, kDefaultEmPixels));
    } else if (height > 0 && (isDialogFace(face) || isSansFace(face))) {
        // A positive height is the cell. The window library asks for its captions, menus and labels by cell height,
        // on pages laid out with the classic faces: those come in whole sizes, the largest whose cell is not taller
        // than the one asked for, and their 8-point cell of 13 pixels holds the letters Liberation Sans draws at 10.
        // Their lower-case letters are narrower still: the glyphs are narrowed to the classic face's proportions.
        em = height * kDialogScaleNumerator / kClassicDialogCell;
        // Like the classic face, whose smallest size is its 8 points, the dialog face never draws smaller.
        if (isDialogFace(face)) em = std::max(em, scaledToDialog(kDefaultEmPixels));
        narrowEm = std::max(1, em * kClassicNarrowing / 100);
    } else if (height > 0) {
        // A positive height is the cell: ascent plus descent of the face's Windows metrics.
        int cell = f->face->ascender - f->face->descender;
        em = cell > 0 ? static_cast<int>((static_cast<int64_t>(height) * f->face->units_per_EM + cell / 2) / cell)
                      : height;
    } else if (isDialogFace(face)) {
        em = scaledToDialog(em);
    }
    em = std::clamp(em, 1, kMaxFontPixels);
    FT_Set_Pixel_Sizes(f->face, static_cast<FT_UInt>(narrowEm), static_cast<FT_UInt>(em));
    f->glyphs = f->library->glyphSet({path, static_cast<FT_UInt>(narrowEm), static_cast<FT_UInt>(em), f->mono});
    f->ascent = static_cast<int>((f->face->size->metrics.ascender + 63) >> 6);
    f->descent = static_cast<int>((-f->face->size->metrics.descender + 63) >> 6);
    if (width > 0) {
        // An average width asked for narrows or widens the glyphs: the em's width scales by the ratio of the width
        // asked for to the face's own average width at this height.
        int own = fontMetrics(*f).averageWidth;
        if (own > 0) {
            int emWidth = std::clamp((em * std::min(width, kMaxFontPixels) + own / 2) / own, 1, kMaxFontPixels);
            FT_Set_Pixel_Sizes(f->face, static_cast<FT_UInt>(emWidth), static_cast<FT_UInt>(em));
            f->glyphs = f->library->glyphSet({path, static_cast<FT_UInt>(emWidth), static_cast<FT_UInt>(em), f->mono});
        }
    }
    return f;
}

TextMetrics fontMetrics(FontInstance& f) {
    TextMetrics m{f.ascent, f.descent, 0, 0};
    int sum = 0, count = 0;
    for (unsigned char c = 'a'; c <= 'z'; ++c) {
        sum += f.glyph(c).advance;
        ++count;
    }
    m.averageWidth = count ? (sum + count / 2) / count : 0;
    for (int c = 32; c < 127; ++c) m.maxWidth = std::max(m.maxWidth, f.glyph(static_cast<unsigned char>(c)).advance);
    return m;
}

int textWidth(FontInstance& f, const char* text, int length) {
    int w = 0;
    for (int i = 0; i < length; ++i) w += f.glyph(static_cast<unsigned char>(text[i])).advance;
    return w;
}

void drawText(Device& d, FontInstance& f, int x, int yTop, const char* text, int length, const Rects& clip) {
    if (!d.surface) return;
    uint32_t color = rgbOf(d.textColor);
    int baseline = yTop + f.ascent;
    Rects area = intersectRects(clip, effectiveClip(d));
    if (d.bkMode == OPAQUE) {
        Rects cell{RECT{x, yTop, x + textWidth(f, text, length), yTop + f.ascent + f.descent}};
        for (const RECT& r : intersectRects(cell, area)) {
            for (int y = r.top; y < r.bottom; ++y) d.surface->fillSpan(y, r.left, r.right, rgbOf(d.bkColor));
        }
    }
    int pen = x;
    for (int i = 0; i < length; ++i) {
        const Glyph& g = f.glyph(static_cast<unsigned char>(text[i]));
        int gx = pen + g.left, gy = baseline - g.top;
        RECT box{gx, gy, gx + g.width, gy + g.rows};
        for (const RECT& r : intersectRects(Rects{box}, area)) {
            for (int y = r.top; y < r.bottom; ++y) {
                for (int xx = r.left; xx < r.right; ++xx) {
                    uint32_t a = g.coverage[static_cast<size_t>(y - gy) * g.width + (xx - gx)];
                    if (!a) continue;
                    uint32_t dst = d.surface->get(xx, y);
                    uint32_t out = 0;
                    for (int shift = 0; shift <= 16; shift += 8) {
                        uint32_t s = (color >> shift) & 0xFF, t = (dst >> shift) & 0xFF;
                        out |= ((t * (255 - a) + s * a + 127) / 255) << shift;
                    }
                    d.surface->put(xx, y, out);
                }
            }
        }
        pen += g.advance;
    }
}

FontInstance& fontOf(Device& d) {
    GdiObject* o = findObject(d.font);
    if (!o || o->kind != GdiObject::Font || !o->font) o = findObject(GetStockObject(SYSTEM_FONT));
    return *o->font;
}

} // namespace detail

using namespace detail;

namespace {
int textLength(LPCSTR text, int length) {
    return length < 0 ? static_cast<int>(std::strlen(text)) : length;
}

void uniteInk(RECT& into, const RECT& r) {
    if (r.right <= r.left || r.bottom <= r.top) return;
    if (into.right <= into.left) {
        into = r;
        return;
    }
    into = RECT{std::min(into.left, r.left), std::min(into.top, r.top), std::max(into.right, r.right),
                std::max(into.bottom, r.bottom)};
}

// Default tab stops: every eight average character widths.
int tabbedWidth(FontInstance& f, const char* text, int length, int tabCount, const int* tabStops) {
    int avg = fontMetrics(f).averageWidth;
    int x = 0;
    int stop = 0;
    for (int i = 0; i < length; ++i) {
        if (text[i] != '\t') {
            x += f.glyph(static_cast<unsigned char>(text[i])).advance;
            continue;
        }
        int next;
        if (tabCount == 1 && tabStops) {
            int step = std::max(tabStops[0], 1);
            next = (x / step + 1) * step;
        } else if (tabCount > 1 && tabStops) {
            while (stop < tabCount && tabStops[stop] <= x) ++stop;
            next = stop < tabCount ? tabStops[stop] : x;
        } else {
            int step = std::max(8 * avg, 1);
            next = (x / step + 1) * step;
        }
        x = next;
    }
    return x;
}

// The box of the pixels a line's glyphs cover, its cell's top-left corner at (x, y); empty for a line of blanks.
RECT inkOf(FontInstance& f, int x, int y, const std::string& line) {
    RECT ink{0, 0, 0, 0};
    int pen = x;
    for (char c : line) {
        const Glyph& g = f.glyph(static_cast<unsigned char>(c));
        if (g.width > 0 && g.rows > 0) {
            RECT box{pen + g.left, y + f.ascent - g.top, pen + g.left + g.width, y + f.ascent - g.top + g.rows};
            uniteInk(ink, box);
        }
        pen += g.advance;
    }
    return ink;
}

} // namespace

void watchTextOverflows(bool on) {
    GdiState& g = gdi();
    g.watchingText = on;
    if (on) g.textOverflows.clear();
}

std::vector<TextOverflow> textOverflows() {
    return gdi().textOverflows;
}

BOOL TextOutA(HDC hdc, int x, int y, LPCSTR text, int length) {
    Device* d = findDevice(hdc);
    if (!d || !text) return FALSE;
    POINT p = toDevice(*d, x, y);
    drawText(*d, fontOf(*d), p.x, p.y, text, textLength(text, length), d->visible);
    return TRUE;
}

BOOL GetTextExtentPoint32A(HDC hdc, LPCSTR text, int length, SIZE* out) {
    Device* d = findDevice(hdc);
    if (!d || !text || !out || length < 0) return FALSE;
    FontInstance& f = fontOf(*d);
    *out = SIZE{textWidth(f, text, length), f.ascent + f.descent};
    return TRUE;
}

DWORD GetTabbedTextExtentA(HDC hdc, LPCSTR text, int length, int tabCount, const int* tabStops) {
    Device* d = findDevice(hdc);
    if (!d || !text || length < 0) return 0;
    FontInstance& f = fontOf(*d);
    return static_cast<DWORD>(MAKELONG(static_cast<WORD>(tabbedWidth(f, text, length, tabCount, tabStops)),
                                       static_cast<WORD>(f.ascent + f.descent)));
}

BOOL GetTextMetricsA(HDC hdc, TEXTMETRICA* out) {
    Device* d = findDevice(hdc);
    if (!d || !out) return FALSE;
    FontInstance& f = fontOf(*d);
    TextMetrics m = fontMetrics(f);
    *out = TEXTMETRICA{};
    out->tmHeight = m.ascent + m.descent;
    out->tmAscent = m.ascent;
    out->tmDescent = m.descent;
    out->tmAveCharWidth = m.averageWidth;
    out->tmMaxCharWidth = m.maxWidth;
    out->tmWeight = FW_NORMAL;
    out->tmDigitizedAspectX = out->tmDigitizedAspectY = desktop().config.dpi;
    out->tmFirstChar = 32;
    out->tmLastChar = 255;
    out->tmDefaultChar = '?';
    out->tmBreakChar = ' ';
    return TRUE;
}

// DrawTextA: lines split at "\r\n" and "\n" (unless DT_SINGLELINE) and, with DT_WORDBREAK, between words where the
// next word would pass the right edge (a word longer than the line stays whole). DT_VCENTER and DT_BOTTOM act only
// with DT_SINGLELINE. Answers the height of the text drawn.
int DrawTextA(HDC hdc, LPCSTR text, int length, RECT* rect, UINT format) {
    Device* d = findDevice(hdc);
    if (!d || !text || !rect) return 0;
    FontInstance& f = fontOf(*d);
    std::string s(text, static_cast<size_t>(textLength(text, length)));
    if (!(format & DT_NOPREFIX)) {
        std::string t;
        for (size_t i = 0; i < s.size(); ++i) {
            if (s[i] == '&' && i + 1 < s.size()) {
                t.push_back(s[++i]);
                continue;
            }
            if (s[i] != '&') t.push_back(s[i]);
        }
        s.swap(t);
    }
    int lineHeight = f.ascent + f.descent;
    int maxWidth = rect->right - rect->left;
    std::vector<std::string> lines;
    auto measure = [&](const std::string& line) {
        return (format & DT_EXPANDTABS) ? tabbedWidth(f, line.data(), static_cast<int>(line.size()), 0, nullptr)
                                        : textWidth(f, line.data(), static_cast<int>(line.size()));
    };
    std::vector<std::string> paragraphs;
    if (format & DT_SINGLELINE) {
        std::string one;
        for (char c : s) {
            if (c != '\r' && c != '\n') one.push_back(c);
        }
        paragraphs.push_back(one);
    } else {
        std::string cur;
        for (size_t i = 0; i < s.size(); ++i) {
            if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') continue;
            if (s[i] == '\n' || s[i] == '\r') {
                paragraphs.push_back(cur);
                cur.clear();
            } else {
                cur.push_back(s[i]);
            }
        }
        paragraphs.push_back(cur);
    }
    for (const std::string& p : paragraphs) {
        if (!(format & DT_WORDBREAK) || (format & DT_SINGLELINE)) {
            lines.push_back(p);
            continue;
        }
        std::string line;
        size_t i = 0;
        while (i < p.size()) {
            size_t j = i;
            while (j < p.size() && p[j] != ' ') ++j;
            std::string word = p.substr(i, j - i);
            std::string candidate = line.empty() ? word : line + " " + word;
            if (!line.empty() && measure(candidate) > maxWidth) {
                lines.push_back(line);
                line = word;
            } else {
                line = candidate;
            }
            i = j;
            while (i < p.size() && p[i] == ' ') ++i;
        }
        lines.push_back(line);
    }
    int total = lineHeight * static_cast<int>(lines.size());
    if (format & DT_CALCRECT) {
        int widest = 0;
        for (const std::string& l : lines) widest = std::max(widest, measure(l));
        rect->right = rect->left + widest;
        rect->bottom = rect->top + total;
        return total;
    }
    int y = rect->top;
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            y = rect->top + ((rect->bottom - rect->top) - lineHeight) / 2;
        else if (format & DT_BOTTOM)
            y = rect->bottom - lineHeight;
    }
    Rects clip = d->visible;
    if (!(format & DT_NOCLIP)) {
        POINT a = toDevice(*d, rect->left, rect->top), b = toDevice(*d, rect->right, rect->bottom);
        clip = intersectRects(clip, Rects{RECT{a.x, a.y, b.x, b.y}});
    }
    RECT ink{0, 0, 0, 0};
    for (const std::string& l : lines) {
        int w = measure(l);
        int x = rect->left;
        if (format & DT_CENTER)
            x = rect->left + (maxWidth - w) / 2;
        else if (format & DT_RIGHT)
            x = rect->right - w;
        POINT p = toDevice(*d, x, y);
        std::string drawn = l;
        if (format & DT_EXPANDTABS) std::replace(drawn.begin(), drawn.end(), '\t', ' ');
        drawText(*d, f, p.x, p.y, drawn.data(), static_cast<int>(drawn.size()), clip);
        if (gdi().watchingText && !(format & DT_EXPANDTABS)) uniteInk(ink, inkOf(f, x, y, drawn));
        y += lineHeight;
    }
    GdiState& g = gdi();
    if (g.watchingText && !(format & DT_NOCLIP) && ink.right > ink.left &&
        (ink.left < rect->left || ink.top < rect->top || ink.right > rect->right || ink.bottom > rect->bottom))
        g.textOverflows.push_back(TextOverflow{d->hwnd, s, *rect, ink});
    return total;
}

} // namespace win32
