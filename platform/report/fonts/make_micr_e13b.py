#!/usr/bin/env python3
"""Builds the "MICR E13B" TrueType font of the report engine (run at build time).

    make_micr_e13b.py OUTPUT.ttf

E-13B draws its fourteen characters on a grid of 0.013 inch squares: every character is at most
7 squares wide and 9 squares (0.117 inch) tall, the On-Us and Dash symbols are shorter, and the
characters stand at a fixed pitch of 8 to the inch. The outlines below are written on that grid
(in half squares where a stroke needs it) and scaled so that the font set at 12 points gives
exactly that pitch and height: the em is 1/6 inch = 1000 units, so one square is 78 units and
one character cell 750 units. Every glyph ends 102 units before the end of its cell, so the
pitch measured from one character's right edge to the next is the cell width whatever the
character's own width.

Character map: the digits; the symbols on the letters used by check templates (A transit,
B amount, C on-us, D dash, in either case), on the Unicode code points that carry them (U+2446
transit, U+2447 amount, U+2448 on-us, U+2449 dash: the OCR block's annotations, not its older
character names) and the dash also on "-"; the space is one blank cell.
"""
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen

UPM = 1000
SQUARE = 78          # 0.013 in at 12 pt (1 em = 1/6 in)
CELL = 750           # 1/8 in
RIGHT_EDGE = CELL - (CELL - 7 * SQUARE) // 2  # where every glyph ends inside its cell

# Each glyph: width in squares and the rectangles (x0, y0, x1, y1) that make it, in squares
# from the bottom-left corner of the character, in steps of half a square.
GLYPHS = {
    "zero": (6, [(0, 0, 6, 1), (0, 8, 6, 9), (0, 0, 1, 9), (5, 0, 6, 9), (1, 1, 2, 4),
                 (4, 1, 5, 4)]),
    "one": (4, [(1.5, 0, 3, 9), (0, 7.5, 1.5, 9), (0.5, 0, 4, 3)]),
    "two": (5, [(0, 8, 5, 9), (4, 4, 5, 9), (0, 4, 5, 5), (0, 0, 1.5, 5), (0, 0, 5, 2)]),
    "three": (6, [(1, 8, 6, 9), (5, 5, 6, 9), (2, 4, 6, 5), (4, 0, 6, 5), (0, 0, 6, 1)]),
    "four": (7, [(0, 3, 1, 9), (0, 3, 7, 4.5), (4, 0, 6, 6)]),
    "five": (6, [(0, 8, 6, 9), (0, 4, 1, 9), (0, 4, 6, 5), (4, 0, 6, 5), (0, 0, 6, 1)]),
    "six": (6, [(0, 0, 1, 9), (0, 8, 5, 9), (0, 4, 6, 5), (4, 0, 6, 5), (0, 0, 6, 1.5),
                (0, 0, 2, 5)]),
    "seven": (5, [(0, 8, 5, 9), (4, 5, 5, 9), (3, 0, 5, 5.5)]),
    "eight": (6, [(1, 4, 5, 5), (1, 8, 5, 9), (1, 4, 2, 9), (4, 4, 5, 9), (0, 0, 6, 1),
                  (0, 0, 2, 5), (4, 0, 6, 5)]),
    "nine": (6, [(0, 8, 6, 9), (0, 4, 1, 9), (5, 4, 6, 9), (0, 4, 6, 5), (4, 0, 6, 5)]),
    "transit": (7, [(0, 0, 1.5, 9), (3.5, 0, 7, 3), (3.5, 6, 7, 9)]),
    "amount": (7, [(0, 6, 2, 9), (3, 0, 4.5, 9), (5.5, 0, 7, 3), (0, 0, 2, 2)]),
    "onus": (7, [(0, 1.5, 1.5, 8), (2.5, 1.5, 4, 8), (5, 1.5, 7, 3.5)]),
    "dash": (7, [(0, 3.5, 3, 5.5), (4, 3.5, 7, 5.5)]),
}

CMAP = {
    ord("0"): "zero", ord("1"): "one", ord("2"): "two", ord("3"): "three", ord("4"): "four",
    ord("5"): "five", ord("6"): "six", ord("7"): "seven", ord("8"): "eight", ord("9"): "nine",
    ord("A"): "transit", ord("a"): "transit", 0x2446: "transit",
    ord("B"): "amount", ord("b"): "amount", 0x2447: "amount",
    ord("C"): "onus", ord("c"): "onus", 0x2448: "onus",
    ord("D"): "dash", ord("d"): "dash", 0x2449: "dash", ord("-"): "dash",
    ord(" "): "space",
}


def cells(rects):
    """The half squares that the rectangles cover."""
    filled = set()
    for x0, y0, x1, y1 in rects:
        for i in range(int(x0 * 2), int(x1 * 2)):
            for j in range(int(y0 * 2), int(y1 * 2)):
                filled.add((i, j))
    return filled


def outline(filled):
    """Closed contours around the cells, clockwise around ink (y up), as TrueType wants."""
    edges = {}
    for i, j in filled:
        # Each cell clockwise: up the left side, along the top, down the right, back along
        # the bottom. An edge shared by two cells cancels against its reverse.
        corners = [(i, j), (i, j + 1), (i + 1, j + 1), (i + 1, j)]
        for k in range(4):
            a, b = corners[k], corners[(k + 1) % 4]
            if (b, a) in edges:
                del edges[(b, a)]
            else:
                edges[(a, b)] = True
    outgoing = {}
    for a, b in edges:
        outgoing.setdefault(a, []).append(b)
    contours = []
    while outgoing:
        start = next(iter(outgoing))
        contour = [start]
        prev, point = None, start
        while True:
            choices = outgoing[point]
            nxt = choices.pop(0) if prev is None or len(choices) == 1 else turn_right(
                prev, point, choices)
            if not choices:
                del outgoing[point]
            prev, point = point, nxt
            if point == start:
                break
            contour.append(point)
        contours.append(simplify(contour))
    return contours


def turn_right(prev, point, choices):
    """Where two contours touch at a corner, keep to the ink of the one we walk around."""
    dx, dy = point[0] - prev[0], point[1] - prev[1]
    right = (dy, -dx)
    for c in choices:
        if (c[0] - point[0], c[1] - point[1]) == right:
            choices.remove(c)
            return c
    return choices.pop(0)


def simplify(contour):
    """Drops points in the middle of straight runs."""
    out = []
    n = len(contour)
    for k in range(n):
        a, b, c = contour[k - 1], contour[k], contour[(k + 1) % n]
        if (b[0] - a[0]) * (c[1] - b[1]) != (b[1] - a[1]) * (c[0] - b[0]):
            out.append(b)
    return out


def glyph(width_squares, rects):
    left = RIGHT_EDGE - width_squares * SQUARE
    pen = TTGlyphPen(None)
    for contour in outline(cells(rects)):
        pts = [(round(left + x * SQUARE / 2), round(y * SQUARE / 2)) for x, y in contour]
        pen.moveTo(pts[0])
        for p in pts[1:]:
            pen.lineTo(p)
        pen.closePath()
    return pen.glyph(), left


def build(path):
    order = [".notdef", "space"] + list(GLYPHS)
    glyphs, metrics = {}, {}
    empty = TTGlyphPen(None)
    glyphs[".notdef"] = empty.glyph()
    metrics[".notdef"] = (CELL, 0)
    glyphs["space"] = TTGlyphPen(None).glyph()
    metrics["space"] = (CELL, 0)
    for name, (width, rects) in GLYPHS.items():
        glyphs[name], left = glyph(width, rects)
        metrics[name] = (CELL, left)

    fb = FontBuilder(UPM, isTTF=True)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap(CMAP)
    fb.setupGlyf(glyphs)
    fb.setupHorizontalMetrics(metrics)
    fb.setupHorizontalHeader(ascent=750, descent=-250)
    fb.setupNameTable({
        "familyName": "MICR E13B",
        "styleName": "Regular",
        "uniqueFontIdentifier": "Ledgerwick: MICR E13B Regular",
        "fullName": "MICR E13B",
        "psName": "MICRE13B-Regular",
        "version": "Version 1.000",
    })
    fb.setupOS2(sTypoAscender=750, sTypoDescender=-250, sTypoLineGap=0, usWinAscent=750,
                usWinDescent=250, sxHeight=9 * SQUARE, sCapHeight=9 * SQUARE,
                fsType=0, achVendID="LDGW")
    fb.setupPost(isFixedPitch=1)
    fb.save(path)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: make_micr_e13b.py OUTPUT.ttf")
    build(sys.argv[1])
