# Makes midpoints.ttf: a TrueType font whose glyphs have contours without any on-curve point, the implied start
# between their last and first control points lying on half units. Run once with Debian's python3-fonttools:
#   python3 make-midpoints.py
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib.tables._g_l_y_f import GlyphCoordinates
from array import array


def off_curve_loop(pen, points):
    # A closed quadratic spline of control points only: qCurveTo with None as its last point, then closePath.
    pen.qCurveTo(*points, None)
    pen.closePath()


def glyph_o():
    pen = TTGlyphPen(None)
    off_curve_loop(pen, [(51, 0), (449, 1), (500, 351), (450, 700), (50, 701), (0, 351)])
    off_curve_loop(pen, [(150, 201), (150, 500), (350, 501), (351, 200)])
    return pen.glyph()


def glyph_c():
    # Begins with a control point but has on-curve points: it turns to begin at the first of them.
    pen = TTGlyphPen(None)
    pen.moveTo((450, 100))
    pen.qCurveTo((251, -1), (51, 351), (250, 701), (450, 600))
    pen.lineTo((450, 500))
    pen.qCurveTo((151, 351), (450, 200))
    pen.closePath()
    glyph = pen.glyph()
    # The pen starts contours on the curve; turned by one point, the stored contour starts on a control point.
    points = list(glyph.coordinates)
    flags = list(glyph.flags)
    glyph.coordinates = GlyphCoordinates(points[1:] + points[:1])
    glyph.flags = array("B", flags[1:] + flags[:1])
    return glyph


def glyph_empty():
    return TTGlyphPen(None).glyph()


fb = FontBuilder(1000, isTTF=True)
order = [".notdef", "space", "c", "o"]
fb.setupGlyphOrder(order)
fb.setupCharacterMap({32: "space", 99: "c", 111: "o"})
fb.setupGlyf({".notdef": glyph_empty(), "space": glyph_empty(), "c": glyph_c(), "o": glyph_o()})
fb.setupHorizontalMetrics({".notdef": (500, 0), "space": (250, 0), "c": (500, 51), "o": (501, 0)})
fb.setupHorizontalHeader(ascent=800, descent=-200)
fb.setupNameTable({"familyName": "Midpoints", "styleName": "Regular"})
fb.setupOS2()
fb.setupPost()
fb.save("midpoints.ttf")
