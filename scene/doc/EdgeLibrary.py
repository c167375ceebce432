#!/usr/bin/env python3
"""Writes EdgeLibraryData.inc: the stored scene text of the edge library.

Run from this folder: python3 EdgeLibrary.py > EdgeLibraryData.inc

Edge profiles are drawn with y across the object's depth, from the front face (0) to the back face (100), and x
the distance outwards from the face outline (negative: inwards). Every profile is one open chain from (0, 0) to
(0, 100), except the chiseled ones, which run from (0, 0) forwards and inwards to a ridge below and to the left.
Lines of the stored text are never empty: an empty line ends a built-in text.
"""

import math

# ---------------------------------------------------------------------------------------------------------------
# Chains


class Chain:
    def __init__(self, x=0.0, y=0.0):
        self.segments = []  # (type, [points])
        self.cur = (x, y)

    def line(self, *pts):
        if self.segments and self.segments[-1][0] == "Linear":
            self.segments[-1][1].extend(pts)
        else:
            self.segments.append(("Linear", [self.cur] + list(pts)))
        self.cur = pts[-1]
        return self

    def bez(self, c1, c2, p):
        self.segments.append(("Bezier", [self.cur, c1, c2, p]))
        self.cur = p
        return self

    def arc(self, cx, cy, r, a0, a1):
        """Circular arc about (cx, cy) from angle a0 to a1 (degrees), in cubic pieces of at most 90 degrees."""
        n = max(1, int(math.ceil(abs(a1 - a0) / 90.0 - 1e-9)))
        step = (a1 - a0) / n
        for i in range(n):
            t0 = math.radians(a0 + i * step)
            t1 = math.radians(a0 + (i + 1) * step)
            k = 4.0 / 3.0 * math.tan((t1 - t0) / 4.0)
            p0 = (cx + r * math.cos(t0), cy + r * math.sin(t0))
            p3 = (cx + r * math.cos(t1), cy + r * math.sin(t1))
            c1 = (p0[0] - k * r * math.sin(t0), p0[1] + k * r * math.cos(t0))
            c2 = (p3[0] + k * r * math.sin(t1), p3[1] - k * r * math.cos(t1))
            self.bez(c1, c2, p3)
        return self

    def kinds(self):
        return {t for t, _ in self.segments}


def chain(*pts):
    c = Chain(*pts[0])
    c.line(*pts[1:])
    return c


def bevel(size, front_only=False):
    if front_only:
        return chain((0, 0), (size, size), (size, 100), (0, 100))
    return chain((0, 0), (size, size), (size, 100 - size), (0, 100))


def round_edges(r, grooves=()):
    c = Chain()
    c.bez((r * 0.552, 0), (r, r - r * 0.552), (r, r))
    for g in grooves:
        c.line((r, g - 2))
        c.bez((r - 2.2, g - 2), (r - 2.2, g + 2), (r, g + 2))
    c.line((r, 100 - r))
    c.bez((r, 100 - r + r * 0.552), (r * 0.552, 100), (0, 100))
    return c


def stripped(c):
    """Drops zero-length points that a builder may leave where a segment starts a line."""
    out = []
    for t, pts in c.segments:
        clean = [pts[0]]
        for p in pts[1:]:
            if t == "Linear" and abs(p[0] - clean[-1][0]) < 1e-9 and abs(p[1] - clean[-1][1]) < 1e-9:
                continue
            clean.append(p)
        if len(clean) >= 2:
            out.append((t, clean))
    c.segments = out
    return c


def zigzag(n, depth, x0=0.0, y0=0.0, y1=100.0):
    pts = [(x0, y0)]
    h = (y1 - y0) / n
    for k in range(n):
        pts.append((x0 + depth, y0 + h * (k + 0.5)))
        pts.append((x0, y0 + h * (k + 1)))
    return chain(*pts)


def fins(count, width, stepped):
    pts = [(0, 0)]
    h = 100.0 / count
    for k in range(count):
        w = width * (k + 1) / count if stepped else width
        y = h * k
        pts += [(w, y + h * 0.15), (w, y + h * 0.45), (0, y + h * 0.6)]
        pts.append((0, y + h))
    return chain(*pts)


def semicircle_bead(y_mid, r, start=0.0, end=100.0):
    c = Chain(0, start)
    c.line((0, y_mid - r))
    c.arc(0, y_mid, r, -90, 90)
    c.line((0, end))
    return c


def half_ellipse(w, y0=0.0, y1=100.0):
    c = Chain(0, y0)
    h = (y1 - y0) / 2
    m = y0 + h
    c.bez((w * 0.552, y0), (w, m - h * 0.552), (w, m))
    c.bez((w, m + h * 0.552), (w * 0.552, y1), (0, y1))
    return c


def waves(n, amp, y0=0.0, y1=100.0):
    c = Chain(0, y0)
    h = (y1 - y0) / n
    for k in range(n):
        a = y0 + h * k
        c.bez((amp * 1.33, a + h * 0.2), (amp * 1.33, a + h * 0.8), (0, a + h))
    return c


def edges():
    e = {}
    e[0] = chain((0, 0.0049), (0, 99.996101))
    e[1] = chain((0, 0.0024), (2.501, 2.5039), (2.501, 97.502403), (0.0044, 99.999496))
    c = Chain()
    c.arc(0, 5, 5, -90, 90)
    c.line((0, 90))
    c.arc(0, 95, 5, -90, 90)
    e[2] = c
    e[3] = semicircle_bead(50, 15)
    e[4] = semicircle_bead(50, 7)
    e[5] = bevel(5, True)
    e[6] = bevel(5)
    e[7] = bevel(10, True)
    e[8] = bevel(10)
    e[9] = bevel(20, True)
    e[10] = bevel(20)
    e[11] = chain((0, 0), (12, 6), (15, 15), (15, 85), (0, 100))
    e[12] = chain((0, 0), (12, 6), (15, 15), (15, 30), (12, 33), (15, 36), (15, 50), (12, 53), (15, 56),
                  (15, 85), (0, 100))
    e[13] = chain((0, 0), (15, 5), (15, 95), (0, 100))
    e[14] = chain((0, 0), (20, 3), (20, 97), (0, 100))
    e[15] = chain((0, 0), (10, 5), (6, 10), (10, 15), (10, 85), (6, 90), (10, 95), (0, 100))
    e[16] = chain((0, 0), (10, 10), (15, 15), (10, 20), (10, 80), (15, 85), (10, 90), (0, 100))
    c = Chain()
    c.bez((0, 7), (3, 10), (10, 10))
    c.line((10, 90))
    c.bez((3, 90), (0, 93), (0, 100))
    e[17] = c
    c = Chain()
    c.bez((8, 10), (22, 30), (22, 50))
    c.bez((22, 70), (8, 90), (0, 100))
    e[18] = c
    c = Chain()
    c.bez((0, 12), (8, 20), (20, 20))
    c.line((20, 100), (0, 100))
    e[19] = c
    e[20] = chain((0, 0), (0, 40), (20, 40), (20, 60), (0, 60), (0, 100))
    c = Chain()
    c.line((3, 10))
    c.bez((25, 20), (25, 80), (3, 90))
    c.line((0, 100))
    e[21] = c
    c = Chain()
    c.bez((20, 0), (20, 60), (5, 70))
    c.line((5, 90), (0, 100))
    e[22] = c
    # Chiseled: from the outline forwards and inwards to the ridge.
    e[23] = chain((0, 0), (-20, -20))
    e[24] = chain((0, 0), (-3, -2), (-20, -20))
    e[25] = chain((0, 0), (-10, -5), (-20, -20))
    e[26] = chain((0, 0), (0, -2), (-2, -2), (-20, -20))
    e[27] = chain((0, 0), (0, -4), (-4, -4), (-20, -20))
    e[28] = chain((0, 0), (0, -7), (-7, -7), (-20, -20))
    c = Chain()
    c.bez((-1, -11), (-9, -19), (-20, -20))
    e[29] = c
    e[30] = chain((0, 0), (0, -5), (-5, -5), (-5, -10), (-10, -10), (-10, -15), (-15, -15), (-15, -20),
                  (-20, -20))
    c = Chain()
    c.arc(5, 0, 5, 180, 360)  # the rim stands out in front of the face
    c.line((10, 100), (0, 100))
    e[31] = c
    c = Chain()
    c.bez((13, 25), (13, 75), (0, 100))
    e[32] = c
    c = Chain()
    c.line((0, 5))
    c.bez((13, 30), (13, 70), (0, 95))
    c.line((0, 100))
    e[33] = c
    c = Chain()
    c.line((10, 10))
    c.bez((4, 30), (4, 70), (10, 90))
    c.line((0, 100))
    e[34] = c
    e[35] = chain((0, 0), (10, 0), (10, 20), (5, 25), (5, 75), (10, 80), (10, 100), (0, 100))
    e[36] = chain((0, 0), (5, 5), (15, 5), (15, 30), (8, 37), (8, 63), (15, 70), (15, 95), (5, 95), (0, 100))
    e[37] = waves(5, 4)
    e[38] = chain((0, 0), (8, 0), (8, 8), (12, 8), (12, 92), (8, 92), (8, 100), (0, 100))
    e[39] = chain((0, 0), (4, 4), (8, 4), (12, 8), (12, 92), (8, 96), (4, 96), (0, 100))
    e[40] = fins(6, 8, False)
    e[41] = fins(6, 8, True)
    e[42] = fins(4, 14, False)
    e[43] = fins(4, 14, True)
    e[44] = fins(3, 22, False)
    e[45] = fins(3, 22, True)
    c = Chain()
    c.bez((0, 60), (10, 90), (25, 100))
    c.line((0, 100))
    e[46] = c
    e[47] = chain((0, 0), (0, 50), (25, 100), (0, 100))
    e[48] = chain((0, 0), (5, 5), (5, 30), (2, 33), (5, 36), (5, 48), (2, 51), (5, 54), (5, 66), (2, 69),
                  (5, 72), (5, 95), (0, 100))
    for idx, r in ((49, 2.0), (50, 5.0)):
        c = Chain()
        c.line((5 + r, 5))
        for g in (30, 50, 70):
            c.line((5 + r, g - r))
            c.arc(5 + r, g, r, -90, -270)
        c.line((5 + r, 95), (0, 100))
        e[idx] = c
    e[51] = chain((0, 0), (5, 5), (5, 25), (3, 25), (3, 32), (5, 32), (5, 47), (3, 47), (3, 54), (5, 54),
                  (5, 69), (3, 69), (3, 76), (5, 76), (5, 95), (0, 100))
    c = Chain()
    c.bez((0, -6), (5, -8), (10, -8))
    c.bez((14, -8), (15, -4), (15, 0))
    c.bez((15, 40), (10, 90), (0, 100))
    e[52] = c
    c = Chain()
    c.bez((2, -10), (15, -8), (15, 5))
    c.line((15, 100), (0, 100))
    e[53] = c
    c = Chain()
    c.bez((2, -8), (12, -8), (12, 0))
    c.line((15, 5), (15, 100), (0, 100))
    e[54] = c
    e[55] = chain((0, 0), (0, -5), (5, -5), (5, 100), (0, 100))
    e[56] = chain((0, 0), (0, -6), (8, -6), (8, 100), (0, 100))
    e[57] = chain((0, 0), (2, -6), (8, -6), (10, 0), (10, 100), (0, 100))
    c = Chain()
    c.line((0, -3))
    c.bez((0, -5), (1, -6), (3, -6))
    c.line((5, -6))
    c.bez((7, -6), (8, -5), (8, -3))
    c.line((8, 100), (0, 100))
    e[58] = c
    c = Chain()
    c.arc(0, 50, 50, -90, 90)
    e[59] = c
    for idx, r in ((60, 6.0), (61, 10.0)):
        c = Chain()
        c.arc(r, 0, r, 180, 450)  # round the corner: forward, outward, back and in to (r, r)
        c.line((r, 100), (0, 100))
        e[idx] = c
    e[62] = zigzag(2, 10)
    e[63] = zigzag(3, 10)
    e[64] = zigzag(4, 10)
    e[65] = zigzag(10, 6)
    e[66] = chain((0, 0), (0, 40), (8, 50), (0, 60), (0, 100))
    e[67] = chain((0, 0), (0, 30), (15, 50), (0, 70), (0, 100))
    e[68] = chain((0, 0), (0, 10), (15, 50), (0, 90), (0, 100))
    e[69] = chain((0, 0), (25, 50), (0, 100))
    e[70] = round_edges(10, (50,))
    e[71] = round_edges(5)
    e[72] = round_edges(15)
    e[73] = round_edges(10, (35, 50, 65))
    c = Chain()
    c.bez((0, -8), (10, -8), (10, 0))
    c.bez((10, 4), (6, 6), (6, 10))
    c.line((6, 90))
    c.bez((6, 94), (10, 96), (10, 100))
    c.line((0, 100))
    e[74] = c
    c = Chain()
    c.bez((2.8, 0), (5, 2.2), (5, 5))
    c.bez((20, 20), (20, 80), (5, 95))
    c.bez((5, 97.8), (2.8, 100), (0, 100))
    e[75] = c
    c = Chain()
    c.bez((0, -10), (12, -10), (12, 0))
    c.bez((12, 6), (4, 6), (4, 12))
    c.bez((4, 40), (4, 60), (4, 88))
    c.bez((4, 94), (12, 94), (12, 100))
    c.bez((12, 104), (6, 104), (0, 100))
    e[76] = c
    c = Chain()
    c.arc(0, 25, 25, -90, 90)
    c.arc(0, 75, 25, -90, 90)
    e[77] = c
    e[78] = half_ellipse(15)
    c = Chain()
    c.bez((0, -10), (20, -10), (20, 0))
    c.bez((20, 6), (12, 10), (8, 10))
    c.line((8, 100), (0, 100))
    e[79] = c
    c = Chain()
    c.bez((11, 0), (20, 9), (20, 20))
    c.line((20, 100), (0, 100))
    e[80] = c
    for idx, n in ((81, 2), (82, 3)):
        c = Chain()
        h = 100.0 / n
        for k in range(n):
            a = h * k
            c.bez((3, a + h * 0.3), (9, a + h * 0.45), (15, a + h * 0.5))
            c.bez((9, a + h * 0.55), (3, a + h * 0.7), (0, a + h))
        e[idx] = c
    c = Chain()
    c.line((20, 0))
    c.bez((5, 25), (5, 75), (20, 100))
    c.line((0, 100))
    e[83] = c
    c = Chain()
    c.line((15, 0))
    c.bez((5, 15), (5, 40), (15, 50))
    c.line((15, 100), (0, 100))
    e[84] = c
    e[85] = half_ellipse(25)
    for idx, stripes in ((86, 4), (87, 6)):
        # The stripes are shallow notches across the flat of the round.
        h = 50.0 / (stripes + 1)
        c2 = Chain()
        c2.bez((13.8, 0), (25, 11.2), (25, 25))
        for k in range(stripes):
            y = 25 + h * (k + 1)
            c2.line((25, y - 1), (23.5, y), (25, y + 1))
        c2.line((25, 75))
        c2.bez((25, 88.8), (13.8, 100), (0, 100))
        e[idx] = c2
    c = Chain()
    c.bez((13.8, 0), (25, 11.2), (25, 25))
    c.bez((25, 35), (24, 42), (22, 47))
    c.bez((20, 49), (20, 51), (22, 53))
    c.bez((24, 58), (25, 65), (25, 75))
    c.bez((25, 88.8), (13.8, 100), (0, 100))
    e[88] = c
    c = Chain()
    c.bez((13.8, 0), (25, 11.2), (25, 25))
    c.bez((18, 35), (18, 65), (25, 75))
    c.bez((25, 88.8), (13.8, 100), (0, 100))
    e[89] = c
    c = Chain()
    c.bez((0, 5), (3, 10), (8, 10))
    c.bez((6, 40), (6, 60), (8, 90))
    c.bez((3, 90), (0, 95), (0, 100))
    e[90] = c
    e[91] = chain((0, 0), (12, -8), (8, 5), (8, 100), (0, 100))
    e[92] = chain((0, 0), (15, -12), (10, 8), (10, 92), (15, 112), (0, 100))
    e[93] = chain((0, 0), (12, 25), (6, 50), (12, 75), (0, 100))
    e[94] = chain((0, 0), (20, 10), (8, 20), (20, 30), (8, 40), (20, 50), (8, 60), (20, 70), (8, 80), (20, 90),
                  (0, 100))
    e[95] = chain((0, 0), (5, 0), (5, 10), (10, 10), (10, 20), (15, 20), (15, 100), (0, 100))
    e[96] = chain((0, 0), (7, 4), (4, 11), (12, 17), (9, 28), (15, 36), (10, 47), (14, 58), (8, 66), (13, 77),
                  (6, 85), (9, 93), (0, 100))
    e[97] = zigzag(20, 3)
    e[98] = chain((0, 0), (5, 5), (5, 30), (10, 35), (10, 60), (15, 65), (15, 95), (0, 100))
    c = Chain()
    c.bez((2.8, 0), (5, 2.2), (5, 5))
    c.line((5, 30))
    c.bez((7.8, 30), (10, 32.2), (10, 35))
    c.line((10, 60))
    c.bez((12.8, 60), (15, 62.2), (15, 65))
    c.line((15, 95), (0, 100))
    e[99] = c
    e[100] = chain((0, 0), (5, 5), (5, 35), (15, 40), (15, 60), (5, 65), (5, 95), (0, 100))
    e[101] = chain((0, 0), (5, 5), (5, 42), (10, 42), (10, 58), (5, 58), (5, 95), (0, 100))
    e[102] = chain((0, 0), (5, 5), (5, 30), (18, 30), (18, 70), (5, 70), (5, 95), (0, 100))
    c = Chain()
    c.bez((15, 10), (15, 40), (8, 50))
    c.bez((2, 60), (2, 90), (0, 100))
    e[103] = c
    c = Chain()
    c.bez((18, 5), (18, 30), (10, 40))
    c.bez((0, 55), (2, 75), (6, 85))
    c.bez((8, 92), (4, 100), (0, 100))
    e[104] = c
    c = Chain()
    c.line((6, 3), (3, 12))
    c.bez((12, 20), (2, 30), (10, 40))
    c.line((14, 52), (7, 60))
    c.bez((16, 70), (4, 85), (9, 92))
    c.line((0, 100))
    e[105] = c
    e[106] = waves(3, 6)
    return e


NAMES = [
    "Basic, Flat Sides", "Basic, Highlight Edges", "Bead, Double Edge", "Bead, Medium", "Bead, Small",
    "Bevel, Small Front", "Bevel, Small", "Bevel, Medium Front", "Bevel, Medium", "Bevel, Large Front",
    "Bevel, Large", "Bevel, Power", "Bevel, Power Grooves", "Bevel, Flat", "Bevel, Flatter", "Bevel with In-Point",
    "Bevel with Point", "Bevel with Scoop", "Bowl, Crescent", "Bowl, L", "Bowl, T", "Bulb, Holiday", "Bulb, Light",
    "Chiseled", "Chiseled, Beveled", "Chiseled, Double", "Chiseled, Small Lip", "Chiseled, Medium Lip",
    "Chiseled, Large Lip", "Chiseled, Rounded", "Chiseled, Steps", "Circle, Rim", "Circle, Shallow",
    "Circle, Shallow Flanged", "Circle, Shallow Scooped", "Constructionist 1", "Constructionist 2", "Corrugated",
    "Deco 1", "Deco 2", "Fins, Thin", "Fins, Thin Stepped", "Fins, Medium", "Fins, Medium Stepped", "Fins, Large",
    "Fins, Large Stepped", "Flare, Curved", "Flare, Straight", "Grooves, Beveled", "Grooves, Small",
    "Grooves, Large", "Grooves, 3 Inlaid", "Halo", "Heart", "Heart, Clipped", "Outline", "Outline, Box",
    "Outline, Pressed Box", "Outline, Rounded Box", "Pipe, Full", "Piping, Small", "Piping, Large", "Pleats, 2",
    "Pleats, 3", "Pleats, 4", "Pleats, 10", "Point, Small", "Point, Medium", "Point, Wide", "Point, Full",
    "Round & Grooved", "Round Edges, Small", "Round Edges, Large", "Round Edges + 3 Grooves", "Round, Bubble Rims",
    "Round, Bumper", "Round, Butterfly Rims", "Round, Double", "Round, Half", "Round, Mushroom Cap",
    "Round, Quarter", "Scallops, 2 Point", "Scallops, 3 Point", "Scoop, Full", "Scoop, Half", "Semicircle",
    "Semicircle, 4 Stripe", "Semicircle, 6 Stripe", "Semicircle, Grooved", "Semicircle, Scooped", "Shrinkwrap",
    "Star, Overhang", "Star, Overhanging", "Star, Shallow", "Star, Sharp", "Steps", "Thrashed", "Threads",
    "Tiers, Beveled", "Tiers, Rounded", "Tongue, Beveled", "Tongue, Small", "Tongue, Large", "VexCave",
    "VexCave, Pouting", "Wacko", "Wavey",
]


def num(v):
    if abs(v) < 5e-7:
        v = 0.0
    return "%f" % v


def profile_lines(name, c):
    out = ["begin ProfileI", 'name "%s"' % name, 'filename ",0,0"', 'layer ""', "begin InputProfile2",
           "begin CompositeCurve2", "closed 0"]
    last = len(c.segments) - 1
    for i, (t, pts) in enumerate(c.segments):
        out.append("begin Curve2")
        out.append("type %s" % t)
        for p in pts:
            out.append("p %s %s" % (num(p[0]), num(p[1])))
        # Every entry is one open chain: its segments carry the attachment flags, so that the chain flattens into one
        # outline and the sweep gets the whole wall from it, not the first segment alone.
        if i > 0:
            out.append("attachedHead 1")
        if i < last:
            out.append("attachedTail 1")
        out.append("end Curve2")
    out += ["end CompositeCurve2", "end InputProfile2", "end ProfileI"]
    return out


# ---------------------------------------------------------------------------------------------------------------
# Meshes


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def norm(a):
    l = math.sqrt(dot(a, a))
    return (a[0] / l, a[1] / l, a[2] / l)


class Mesh:
    def __init__(self):
        self.v, self.n, self.t, self.faces = [], [], [], []

    def vert(self, p, nrm):
        self.v.append(p)
        self.n.append(norm(nrm))
        return len(self.v) - 1

    def face(self, idx, tex=None):
        """Adds a face, turned so that it winds anticlockwise seen from the side its normals point to."""
        a, b, c = (self.v[i] for i in idx[:3])
        fn = cross(sub(b, a), sub(c, a))
        avg = [sum(self.n[i][k] for i in idx) for k in range(3)]
        if dot(fn, avg) < 0:
            idx = list(reversed(idx))
            tex = list(reversed(tex)) if tex else tex
        self.faces.append((list(idx), list(tex) if tex else None))

    def lines(self, name):
        out = ["begin ObjectP", 'name "%s"' % name]
        for slot in range(6):
            out.append('material %d "defaultMtl"' % slot)
        out.append("begin GeometryCmd")
        for p in self.v:
            out.append("v %s %s %s" % (num(p[0]), num(p[1]), num(p[2])))
        for uv in self.t:
            # Blocks store a texture point (u, v) as (1 - v, u).
            out.append("vt %s %s 0.000000" % (num(1.0 - uv[1]), num(uv[0])))
        for p in self.n:
            out.append("vn %s %s %s" % (num(p[0]), num(p[1]), num(p[2])))
        for idx, tex in self.faces:
            kw = {3: "f3", 4: "f4"}[len(idx)]
            if tex:
                corners = " ".join("%d/%d/%d" % (i, t, i) for i, t in zip(idx, tex))
            else:
                corners = " ".join("%d//%d" % (i, i) for i in idx)
            out.append("%s 0 %s" % (kw, corners))
        out += ["end GeometryCmd", "end ObjectP"]
        return out


def sphere():
    """Unit sphere, poles on y: 20 bands of 9 degrees and 40 segments of 9 degrees."""
    m = Mesh()
    bands, segs = 20, 40
    top = m.vert((0, 1, 0), (0, 1, 0))
    rings = []
    for i in range(1, bands):
        th = math.radians(9.0 * i)
        ring = []
        for j in range(segs):
            ph = math.radians(9.0 * j)
            p = (math.sin(th) * math.sin(ph), math.cos(th), math.sin(th) * math.cos(ph))
            ring.append(m.vert(p, p))
        rings.append(ring)
    bottom = m.vert((0, -1, 0), (0, -1, 0))
    # Texture points: a pole point each, and 41 per ring so that the seam has both u = 0 and u = 1.
    m.t.append((0.5, 1.0))
    tex_rings = []
    for i in range(1, bands):
        row = []
        for j in range(segs + 1):
            row.append(len(m.t))
            m.t.append((j / float(segs), 1.0 - i / float(bands)))
        tex_rings.append(row)
    m.t.append((0.5, 0.0))
    tb = len(m.t) - 1
    for j in range(segs):
        k = (j + 1) % segs
        m.face([top, rings[0][j], rings[0][k]], [0, tex_rings[0][j], tex_rings[0][j + 1]])
    for i in range(bands - 2):
        for j in range(segs):
            k = (j + 1) % segs
            m.face([rings[i][j], rings[i + 1][j], rings[i + 1][k], rings[i][k]],
                   [tex_rings[i][j], tex_rings[i + 1][j], tex_rings[i + 1][j + 1], tex_rings[i][j + 1]])
    for j in range(segs):
        k = (j + 1) % segs
        m.face([bottom, rings[-1][k], rings[-1][j]], [tb, tex_rings[-1][j + 1], tex_rings[-1][j]])
    return m


def light_icon():
    """A spotlight shining along -z: back cap, round housing, flared hood, lens, a yoke on top and an arrow."""
    m = Mesh()
    n = 12
    ang = [2 * math.pi * j / n for j in range(n)]
    R, H = 10.0, 20.0
    # Back cap (z = H), facing +z.
    c = m.vert((0, 0, H), (0, 0, 1))
    ring = [m.vert((R * math.cos(a), R * math.sin(a), H), (0, 0, 1)) for a in ang]
    for j in range(n):
        m.face([c, ring[j], ring[(j + 1) % n]])
    # Housing, smooth.
    back = [m.vert((R * math.cos(a), R * math.sin(a), H), (math.cos(a), math.sin(a), 0)) for a in ang]
    front = [m.vert((R * math.cos(a), R * math.sin(a), 0), (math.cos(a), math.sin(a), 0)) for a in ang]
    for j in range(n):
        k = (j + 1) % n
        m.face([back[j], front[j], front[k], back[k]])
    # Hood flaring from R at z = 0 to 1.6 R at z = -10, one flat facet per segment.
    R2, Z2 = 16.0, -10.0
    for j in range(n):
        k = (j + 1) % n
        pts = [(R * math.cos(ang[j]), R * math.sin(ang[j]), 0), (R2 * math.cos(ang[j]), R2 * math.sin(ang[j]), Z2),
               (R2 * math.cos(ang[k]), R2 * math.sin(ang[k]), Z2), (R * math.cos(ang[k]), R * math.sin(ang[k]), 0)]
        mid = (ang[j] + ang[k]) / 2
        out = (math.cos(mid) * 10.0, math.sin(mid) * 10.0, (R2 - R))
        m.face([m.vert(p, out) for p in pts])
    # Lens at the housing's front, facing -z.
    c = m.vert((0, 0, 0), (0, 0, -1))
    ring = [m.vert((R * math.cos(a), R * math.sin(a), 0), (0, 0, -1)) for a in ang]
    for j in range(n):
        m.face([c, ring[j], ring[(j + 1) % n]])
    # Yoke over the housing: two plates sharing their top edge.
    y0, y1 = R, R + 8
    a = m.vert((-4, y0, 4), (0, 1, -1))
    b = m.vert((4, y0, 4), (0, 1, -1))
    t0 = m.vert((-4, y1, 10), (0, 1, 0))
    t1 = m.vert((4, y1, 10), (0, 1, 0))
    d = m.vert((-4, y0, 16), (0, 1, 1))
    e = m.vert((4, y0, 16), (0, 1, 1))
    m.face([a, b, t1, t0])
    m.face([t0, t1, e, d])
    # Arrow head in front of the lens, pointing along the beam, seen from above and below.
    for up in (1, -1):
        m.face([m.vert((-5, 0, -14), (0, up, 0)), m.vert((5, 0, -14), (0, up, 0)), m.vert((0, 0, -24), (0, up, 0))])
    return m


def c_lines(name, lines):
    out = ["const char* const %s[] = {" % name]
    for l in lines:
        assert l.strip(), "stored lines are never empty"
        out.append('    "%s",' % l.replace("\\", "\\\\").replace('"', '\\"'))
    out.append("    nullptr,")
    out.append("};")
    return out


def main():
    e = edges()
    assert len(e) == 107 and sorted(e) == list(range(107))
    lines = []
    for i in range(107):
        lines += profile_lines(NAMES[i], stripped(e[i]))
    s = sphere()
    icon = light_icon()
    assert (len(s.v), len(s.t), len(s.faces)) == (762, 781, 800)
    assert (len(icon.v), sum(len(f[0]) == 4 for f in icon.faces), sum(len(f[0]) == 3 for f in icon.faces)) == (
        110, 26, 26)
    out = ["// Generated by EdgeLibrary.py: the edge library's stored scene text. Edit the generator, not this file.",
           "// clang-format off"]
    out += c_lines("kEdgeProfileText", lines)
    out += c_lines("kSphereText", s.lines("sphere"))
    out += c_lines("kLightIconText", icon.lines("lightIcon"))
    out.append("// clang-format on")
    print("\n".join(out))
    kinds = [tuple(sorted(stripped(e[i]).kinds())) for i in range(107)]
    import sys
    for k in set(kinds):
        print(k, kinds.count(k), [i for i in range(107) if kinds[i] == k], file=sys.stderr)


if __name__ == "__main__":
    main()
