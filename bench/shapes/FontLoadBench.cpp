// Font-loading figures: a font read by FontFile (for TrueType the glyphs that codes 0 to 255 reach, composites
// assembled, re-keyed by character code; for Type 1 every charstring) with every kept glyph converted into profile
// curves, beside FreeType loading the same glyphs unscaled and unhinted. font_load_ratio (bench/fonts) prints the
// load alone beside FreeType's as one ratio per font.
#include "shapes/fonts/ConvertGlyphOutline.h"
#include "shapes/fonts/FontFile.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#ifdef QX_HAVE_FREETYPE
#include <ft2build.h>
#include FT_FREETYPE_H
#endif

namespace {

const char* const kTrueType = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// NimbusSans as ".pfb", made once from the installed font with t1binary; empty when that is not possible.
const std::string& type1Font() {
    static const std::string path = [] {
        std::string source = "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1";
        std::string target = (std::filesystem::temp_directory_path() / "qx-bench-NimbusSans-Regular.pfb").string();
        if (!std::filesystem::exists(source)) return std::string();
        std::string command = "t1binary '" + source + "' '" + target + "' 2>/dev/null";
        return std::system(command.c_str()) == 0 ? target : std::string();
    }();
    return path;
}

void loadWithFontFile(benchmark::State& state, const std::string& path) {
    if (path.empty() || !std::filesystem::exists(path)) {
        state.SkipWithError("font not installed");
        return;
    }
    int64_t points = 0;
    for (auto _ : state) {
        qx::FontFile font(path.c_str(), 0);
        float scale = 100.0f / static_cast<float>(font.bboxHeight());
        for (int32_t i = 0; i < font.glyphCount(); ++i) {
            qx::InputProfile2 profile;
            qx::convertGlyphOutline(font, font.glyphAt(i), profile, scale);
            points += profile.curveCount();
        }
        benchmark::DoNotOptimize(points);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_FontFileTrueType(benchmark::State& state) {
    loadWithFontFile(state, kTrueType);
}
BENCHMARK(BM_FontFileTrueType)->Unit(benchmark::kMillisecond);

void BM_FontFileType1(benchmark::State& state) {
    loadWithFontFile(state, type1Font());
}
BENCHMARK(BM_FontFileType1)->Unit(benchmark::kMillisecond);

#ifdef QX_HAVE_FREETYPE
// FreeType opening the font and loading every glyph (allGlyphs) or the glyphs of codes 0 to 255.
void loadWithFreeType(benchmark::State& state, const std::string& path, bool allGlyphs) {
    if (path.empty() || !std::filesystem::exists(path)) {
        state.SkipWithError("font not installed");
        return;
    }
    FT_Library library;
    FT_Init_FreeType(&library);
    int64_t points = 0;
    for (auto _ : state) {
        FT_Face face;
        if (FT_New_Face(library, path.c_str(), 0, &face) != 0) break;
        FT_Long n = allGlyphs ? face->num_glyphs : 256;
        for (FT_Long i = 0; i < n; ++i) {
            FT_UInt gi = allGlyphs ? static_cast<FT_UInt>(i) : FT_Get_Char_Index(face, static_cast<FT_ULong>(i));
            if (FT_Load_Glyph(face, gi, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0)
                points += face->glyph->outline.n_points;
        }
        benchmark::DoNotOptimize(points);
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    state.SetItemsProcessed(state.iterations());
}

void BM_FreeTypeTrueTypeAllGlyphs(benchmark::State& state) {
    loadWithFreeType(state, kTrueType, true);
}
BENCHMARK(BM_FreeTypeTrueTypeAllGlyphs)->Unit(benchmark::kMillisecond);

void BM_FreeTypeTrueTypeCodes0To255(benchmark::State& state) {
    loadWithFreeType(state, kTrueType, false);
}
BENCHMARK(BM_FreeTypeTrueTypeCodes0To255)->Unit(benchmark::kMillisecond);

void BM_FreeTypeType1AllGlyphs(benchmark::State& state) {
    loadWithFreeType(state, type1Font(), true);
}
BENCHMARK(BM_FreeTypeType1AllGlyphs)->Unit(benchmark::kMillisecond);
#endif

} // namespace
