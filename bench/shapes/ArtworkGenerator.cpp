/*
 * Builds Illustrator artwork as one growing string and optionally saves it. The generator moves a
 * shared writer's offset from grid cell to grid cell, and the contour functions append path
 * operators in glyph units, which the writer scales and shifts as it formats them. The offset must
 * therefore be set before a cell's contours are written. Cells are added until enough contours are
 * counted, then the layer is closed.
 */
#include "bench/shapes/ArtworkGenerator.h"

#include "shapes/fonts/FontFile.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

namespace qx::bench {

namespace {

const char kFont[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

struct Writer {
    std::string text;
    double dx = 0, dy = 0, scale = 0.05;

    void point(double x, double y) {
        char b[64];
        std::snprintf(b, sizeof(b), "%.3f %.3f", dx + x * scale, dy + y * scale);
        text += b;
    }
    void op(double x, double y, const char* name) {
        point(x, y);
        text += " ";
        text += name;
        text += "\n";
    }
    void cubic(double x1, double y1, double x2, double y2, double x3, double y3) {
        point(x1, y1);
        text += " ";
        point(x2, y2);
        text += " ";
        point(x3, y3);
        text += " c\n";
    }
};

// One TrueType contour (on- and off-curve points, off-curve pairs with an implied on-curve point between them).
void writeContour(Writer& w, const GlyphContour& c) {
    // Needs a closed loop without its end repeated, so a last point equal to the first is dropped
    // before a start is chosen.
    const int32_t n = c.count();
    if (n < 2) return;
    std::vector<GlyphPoint> pts;
    for (int32_t i = 0; i < n; ++i) pts.push_back(c[i]);
    if (pts.size() > 1 && pts.front() == pts.back()) pts.pop_back();
    const size_t m = pts.size();
    size_t start = 0;
    while (start < m && !pts[start].onCurve) ++start;
    double sx, sy;
    if (start == m) {
        sx = (pts[0].x + pts[1 % m].x) / 2.0;
        sy = (pts[0].y + pts[1 % m].y) / 2.0;
        start = 0;
    } else {
        sx = pts[start].x;
        sy = pts[start].y;
        ++start;
    }
    w.op(sx, sy, "m");
    double cx = sx, cy = sy;
    bool haveControl = false;
    double qx = 0, qy = 0;
    // Raises a quadratic piece to a cubic by placing each handle two thirds of the way from an end
    // to the control point: ends 0 and 6 with control 3 give handles 2 and 4. It then moves the
    // current point, which the next piece starts from.
    auto quad = [&](double ex, double ey) {
        w.cubic(cx + 2.0 / 3.0 * (qx - cx), cy + 2.0 / 3.0 * (qy - cy), ex + 2.0 / 3.0 * (qx - ex),
                ey + 2.0 / 3.0 * (qy - ey), ex, ey);
        cx = ex;
        cy = ey;
    };
    // With an on-curve start, the m steps begin at the point after it and wrap round to the start
    // itself, so the last step draws the closing piece.
    for (size_t k = 0; k < m; ++k) {
        const GlyphPoint& p = pts[(start + k) % m];
        if (p.onCurve) {
            if (haveControl)
                quad(p.x, p.y);
            else {
                w.op(p.x, p.y, "l");
                cx = p.x;
                cy = p.y;
            }
            haveControl = false;
        } else {
            // Two controls in a row end the piece halfway between them: 0 and 10 give an end at 5.
            if (haveControl) quad((qx + p.x) / 2.0, (qy + p.y) / 2.0);
            qx = p.x;
            qy = p.y;
            haveControl = true;
        }
    }
    if (haveControl)
        quad(sx, sy);
    else
        w.op(sx, sy, "l");
    w.text += "f\n";
}

// Spans 1000 units, which the default scale of 0.05 makes 50, well inside the 120 cell pitch.
void writeSquare(Writer& w) {
    w.op(0, 100, "m");
    w.op(0, 900, "l");
    w.cubic(0, 955, 45, 1000, 100, 1000);
    w.op(900, 1000, "l");
    w.cubic(955, 1000, 1000, 955, 1000, 900);
    w.op(1000, 100, "l");
    w.text += "f\n";
}

} // namespace

std::string generateArtwork(int32_t paths) {
    Writer w;
    w.text = "%!PS-Adobe-3.0 \n%%Creator: Adobe Illustrator(R) 8.0\n%%AI8_CreatorVersion: 8.0.1\n"
             "%%Title: (generated.ai)\n%AI5_FileFormat 4.0\n%%EndComments\n%%BeginProlog\n%%EndProlog\n"
             "%%BeginSetup\n%%EndSetup\n%AI5_BeginLayer\n1 1 1 1 0 0 0 79 128 255 0 50 Lb\n(Glyphs) Ln\n";
    FontFile font(kFont, 0);
    const bool haveFont = !font.failed() && font.glyphCount() > 0;
    int32_t written = 0, cell = 0;
    // Each cell adds at least one to the count, so the loop ends; a glyph is finished once begun,
    // so the count can pass the target. Zero or less yields an empty layer.
    while (written < paths) {
        // Forty cells make a row: cell 41 lands at 120, 120.
        w.dx = (cell % 40) * 120.0;
        w.dy = (cell / 40) * 120.0;
        char colour[64];
        std::snprintf(colour, sizeof(colour), "%.2f %.2f %.2f 0 k\n", (cell % 10) / 10.0, (cell % 7) / 7.0,
                      (cell % 3) / 3.0);
        w.text += colour;
        w.text += "*u\n";
        // Cycles through codes 33 to 126; a missing or empty glyph falls back to the square.
        const GlyphOutline* g = haveFont ? font.glyph(33 + cell % 94) : nullptr;
        if (g && g->contours.count() > 0) {
            for (int32_t c = 0; c < g->contours.count(); ++c, ++written) writeContour(w, g->contours[c]);
        } else {
            writeSquare(w);
            ++written;
        }
        w.text += "*U\n";
        ++cell;
    }
    w.text += "LB\n%AI5_EndLayer--\n%%PageTrailer\n%%Trailer\n%%EOF\n";
    return w.text;
}

// The caller deletes the file. Equal counts within one process share a name, so a later call
// overwrites the earlier file.
std::string writeArtworkFile(int32_t paths) {
    std::error_code ec;
    const std::filesystem::path path =
        // Named by process as well, so that benchmark runs side by side do not remove each other's file.
        std::filesystem::temp_directory_path(ec) /
        ("qx-artwork-" + std::to_string(paths) + "-" + std::to_string(getpid()) + ".ai");
    if (ec) return {};
    std::ofstream out(path, std::ios::binary);
    const std::string text = generateArtwork(paths);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    return out ? path.string() : std::string();
}

} // namespace qx::bench
