/* Writes flattened glyph outlines of installed fonts as loop fixtures for the loop kernel tests, with FreeType.
 *
 *   cc -O2 make_glyph_outlines.c $(pkg-config --cflags --libs freetype2) -o make_glyph_outlines
 *   ./make_glyph_outlines FONT OUTPUT TEXT...     (TEXT in UTF-8; each TEXT is set as one line, kerned)
 *
 * Coordinates are unscaled, unhinted font units; quadratic and cubic arcs are cut into 8 straight pieces each.
 * Output: a comment line, then per contour a line "loop" followed by one "x y" line per point. */
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static FILE* out;
static double penX, lastX, lastY;
static int open;

static void point(double x, double y) {
    fprintf(out, "%.6f %.6f\n", x + penX, y);
    lastX = x;
    lastY = y;
}
static int moveTo(const FT_Vector* to, void* u) {
    (void)u;
    fprintf(out, "loop\n");
    open = 1;
    point(to->x, to->y);
    return 0;
}
static int lineTo(const FT_Vector* to, void* u) {
    (void)u;
    point(to->x, to->y);
    return 0;
}
static int conicTo(const FT_Vector* c, const FT_Vector* to, void* u) {
    (void)u;
    double x0 = lastX, y0 = lastY;
    for (int i = 1; i <= 8; ++i) {
        double t = i / 8.0, s = 1 - t;
        point(s * s * x0 + 2 * s * t * c->x + t * t * to->x, s * s * y0 + 2 * s * t * c->y + t * t * to->y);
    }
    return 0;
}
static int cubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* u) {
    (void)u;
    double x0 = lastX, y0 = lastY;
    for (int i = 1; i <= 8; ++i) {
        double t = i / 8.0, s = 1 - t;
        point(s * s * s * x0 + 3 * s * s * t * c1->x + 3 * s * t * t * c2->x + t * t * t * to->x,
              s * s * s * y0 + 3 * s * s * t * c1->y + 3 * s * t * t * c2->y + t * t * t * to->y);
    }
    return 0;
}

static unsigned nextCode(const unsigned char** p) {
    const unsigned char* s = *p;
    unsigned c = *s++;
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    if (extra) c &= 0x3F >> extra;
    while (extra-- > 0 && *s) c = (c << 6) | (*s++ & 0x3F);
    *p = s;
    return c;
}

int main(int argc, char** argv) {
    if (argc < 4) return 2;
    FT_Library lib;
    FT_Face face;
    if (FT_Init_FreeType(&lib) || FT_New_Face(lib, argv[1], 0, &face)) return 1;
    out = fopen(argv[2], "w");
    if (!out) return 1;
    const char* base = strrchr(argv[1], '/');
    fprintf(out, "# %s:", base ? base + 1 : argv[1]);
    for (int a = 3; a < argc; ++a) fprintf(out, " \"%s\"", argv[a]);
    fprintf(out, " (FreeType %d.%d.%d, font units, arcs in 8 pieces)\n", FREETYPE_MAJOR, FREETYPE_MINOR, FREETYPE_PATCH);
    FT_Outline_Funcs funcs = {moveTo, lineTo, conicTo, cubicTo, 0, 0};
    for (int a = 3; a < argc; ++a) {
        penX = 0;
        FT_UInt previous = 0;
        for (const unsigned char* p = (const unsigned char*)argv[a]; *p;) {
            FT_UInt glyph = FT_Get_Char_Index(face, nextCode(&p));
            if (previous) {
                FT_Vector kern;
                if (!FT_Get_Kerning(face, previous, glyph, FT_KERNING_UNSCALED, &kern)) penX += kern.x;
            }
            if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING)) return 1;
            FT_Outline_Decompose(&face->glyph->outline, &funcs, 0);
            penX += face->glyph->advance.x;
            previous = glyph;
        }
    }
    fclose(out);
    return 0;
}
