// font_load_ratio: the time of opening a font with FontFile beside FreeType opening it and loading the same glyphs
// unscaled and unhinted (FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING), one core, the two interleaved round by round.
//
//   build-rel/font_load_ratio                       every font below, 15 rounds; prints the median ratio
//   build-rel/font_load_ratio --rounds 31
//   build-rel/font_load_ratio --only ours|freetype FONT [LOADS]
//                                                   LOADS loads of one side only (default 200), for instruction
//                                                   counts: run each under valgrind --tool=callgrind and divide
//                                                   (bench/fonts/font_load_instructions.sh does, for every font)
//
// "The same glyphs": for a TrueType font, the glyphs that the character codes 0 to 255 reach through the character
// map and the components of the composites among them, each loaded once, which is the set FontFile decodes (codes
// that share a glyph load it once; FontFile still keeps a glyph per code); for a Type 1
// font, every glyph of the font, since FontFile draws every charstring (accented characters are drawn from their
// parts). The Type 1 font is NimbusSans made binary (".pfb") with t1binary into the temporary folder.
#include "shapes/fonts/FontFile.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

struct FontCase {
    const char* label;
    std::string path;
    bool type1;
};

std::string type1Font() {
    std::string source = "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1";
    std::string target = (std::filesystem::temp_directory_path() / "qx-bench-NimbusSans-Regular.pfb").string();
    if (!std::filesystem::exists(source)) return std::string();
    if (std::filesystem::exists(target)) return target;
    std::string command = "t1binary '" + source + "' '" + target + "' 2>/dev/null";
    return std::system(command.c_str()) == 0 ? target : std::string();
}

std::vector<FontCase> fonts() {
    return {{"DejaVu Sans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", false},
            {"DejaVu Serif", "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf", false},
            {"FreeSerif", "/usr/share/fonts/truetype/freefont/FreeSerif.ttf", false},
            {"Nimbus Sans (Type 1)", type1Font(), true}};
}

volatile int64_t sink = 0;

// The machine's load over the last minute, printed beside the figures: on a busy machine the times spread widely.
std::string loadAverage() {
    std::FILE* f = std::fopen("/proc/loadavg", "r");
    if (!f) return "unknown";
    char text[64] = {};
    bool got = std::fscanf(f, "%63s", text) == 1;
    std::fclose(f);
    return got ? text : "unknown";
}

int64_t loadOurs(const std::string& path) {
    qx::FontFile font(path.c_str(), 0);
    int64_t points = font.failed() ? -1 : 0;
    for (int32_t i = 0; i < font.glyphCount(); ++i) points += font.glyphAt(i).pointCount();
    return points;
}

// The glyph indices FreeType loads for the font (see the top of the file).
std::vector<FT_UInt> glyphsToLoad(FT_Library library, const FontCase& f) {
    std::vector<FT_UInt> out;
    FT_Face face;
    if (FT_New_Face(library, f.path.c_str(), 0, &face) != 0) return out;
    if (f.type1) {
        for (FT_Long i = 0; i < face->num_glyphs; ++i) out.push_back(static_cast<FT_UInt>(i));
    } else {
        std::set<FT_UInt> seen;
        std::vector<FT_UInt> pending;
        for (FT_ULong c = 0; c < 256; ++c)
            if (seen.insert(FT_Get_Char_Index(face, c)).second) pending.push_back(FT_Get_Char_Index(face, c));
        // A composite's parts are found without loading them: FreeType then names them instead of placing them.
        while (!pending.empty()) {
            FT_UInt gi = pending.back();
            pending.pop_back();
            if (FT_Load_Glyph(face, gi, FT_LOAD_NO_SCALE | FT_LOAD_NO_RECURSE) != 0 ||
                face->glyph->format != FT_GLYPH_FORMAT_COMPOSITE)
                continue;
            for (FT_UInt k = 0; k < face->glyph->num_subglyphs; ++k) {
                FT_Int part = 0, arg1 = 0, arg2 = 0;
                FT_UInt flags = 0;
                FT_Matrix transform;
                if (FT_Get_SubGlyph_Info(face->glyph, k, &part, &flags, &arg1, &arg2, &transform) == 0 &&
                    part >= 0 && part < face->num_glyphs && seen.insert(static_cast<FT_UInt>(part)).second)
                    pending.push_back(static_cast<FT_UInt>(part));
            }
        }
        out.assign(seen.begin(), seen.end());
    }
    FT_Done_Face(face);
    return out;
}

int64_t loadFreeType(FT_Library library, const std::string& path, const std::vector<FT_UInt>& glyphs) {
    FT_Face face;
    if (FT_New_Face(library, path.c_str(), 0, &face) != 0) return -1;
    int64_t points = 0;
    for (FT_UInt gi : glyphs)
        if (FT_Load_Glyph(face, gi, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0)
            points += face->glyph->outline.n_points;
    FT_Done_Face(face);
    return points;
}

template <class F>
double secondsPerLoad(int32_t loads, F&& load) {
    auto start = std::chrono::steady_clock::now();
    for (int32_t i = 0; i < loads; ++i) sink = sink + load();
    std::chrono::duration<double> d = std::chrono::steady_clock::now() - start;
    return d.count() / loads;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    int32_t rounds = 15;
    std::string only, onlyFont;
    int32_t onlyLoads = 200;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--rounds") && i + 1 < argc) {
            rounds = std::max(1, std::atoi(argv[++i]));
        } else if (!std::strcmp(argv[i], "--only") && i + 2 < argc) {
            only = argv[++i];
            onlyFont = argv[++i];
            if (i + 1 < argc) onlyLoads = std::max(1, std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr, "usage: %s [--rounds N] [--only ours|freetype FONT [LOADS]]\n", argv[0]);
            return 2;
        }
    }
    FT_Library library;
    if (FT_Init_FreeType(&library) != 0) return 1;

    if (!only.empty()) {
        std::string ext = std::filesystem::path(onlyFont).extension().string();
        FontCase f{"", onlyFont, ext == ".pfb" || ext == ".pfa"};
        std::vector<FT_UInt> glyphs = glyphsToLoad(library, f);
        for (int32_t i = 0; i < onlyLoads; ++i)
            sink = sink + (only == "ours" ? loadOurs(f.path) : loadFreeType(library, f.path, glyphs));
        std::printf("%d loads of %s by %s, %zu glyphs for FreeType\n", onlyLoads, f.path.c_str(), only.c_str(),
                    glyphs.size());
        FT_Done_FreeType(library);
        return 0;
    }

    std::printf("load average %s at start\n", loadAverage().c_str());
    std::printf("%-22s %7s %12s %12s %8s %8s %8s\n", "font", "glyphs", "ours us", "FreeType us", "ratio", "min", "max");
    for (const FontCase& f : fonts()) {
        if (f.path.empty() || !std::filesystem::exists(f.path)) {
            std::printf("%-22s not installed\n", f.label);
            continue;
        }
        std::vector<FT_UInt> glyphs = glyphsToLoad(library, f);
        if (loadOurs(f.path) < 0) {
            std::printf("%-22s FontFile fails to read %s\n", f.label, f.path.c_str());
            continue;
        }
        // Enough loads for some 20 ms a side per round.
        double once = secondsPerLoad(3, [&] { return loadFreeType(library, f.path, glyphs); });
        int32_t loads = std::clamp(static_cast<int32_t>(0.02 / std::max(once, 1e-7)), 3, 2000);
        std::vector<double> ours, theirs, ratios;
        for (int32_t r = 0; r < rounds; ++r) {
            double a = 0, b = 0;
            // Which side goes first alternates, so that neither always runs on a warmer cache.
            if (r % 2 == 0) {
                a = secondsPerLoad(loads, [&] { return loadOurs(f.path); });
                b = secondsPerLoad(loads, [&] { return loadFreeType(library, f.path, glyphs); });
            } else {
                b = secondsPerLoad(loads, [&] { return loadFreeType(library, f.path, glyphs); });
                a = secondsPerLoad(loads, [&] { return loadOurs(f.path); });
            }
            ours.push_back(a);
            theirs.push_back(b);
            ratios.push_back(a / b);
        }
        std::printf("%-22s %7zu %12.1f %12.1f %8.2f %8.2f %8.2f\n", f.label, glyphs.size(), median(ours) * 1e6,
                    median(theirs) * 1e6, median(ratios), *std::min_element(ratios.begin(), ratios.end()),
                    *std::max_element(ratios.begin(), ratios.end()));
    }
    std::printf("load average %s at the end\n", loadAverage().c_str());
    FT_Done_FreeType(library);
    return 0;
}
